#include <gtest/gtest.h>

#include <cstdlib>

#include "common/memstream.h"
#include "common/serializer.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/path.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A path system owns large fixed tables; the tests keep theirs on the heap.
Common::ScopedPtr<PathSystem> graph(const PathGraphDef &def, bool build) {
	Common::ScopedPtr<PathSystem> paths(new PathSystem());
	addPathGraph(*paths, def);
	if (build) {
		paths->buildPathSystem();
		paths->setPathSystemBuilt(true);
	}
	return paths;
}

int16 temporaryEdgeCount(const PathSystem &paths) {
	int16 n = 0;
	for (int16 e = 0; e < PathSystem::kEdgeCount; e++) {
		if (paths.getEdge(e).used && paths.getEdge(e).temporary == 1)
			n++;
	}
	return n;
}

Bytes saveBytes(PathSystem &paths) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	EXPECT_TRUE(paths.syncState(s));
	return Bytes(out.getData(), out.getData() + out.size());
}

bool loadBytes(PathSystem &paths, const Bytes &bytes) {
	Common::MemoryReadStream in(bytes.data(), (uint32)bytes.size());
	Common::Serializer s(&in, nullptr);
	return paths.syncState(s);
}

} // End of anonymous namespace

TEST(TormvalePathGeometry, DistanceAndDirection) {
	struct Case {
		int16 x1, y1, x2, y2;
		uint16 distance;
		int16 direction;
	};
	const Case cases[] = {
		{ 0, 0, 3, 4, 5, 4 },      // dx < dy, downward
		{ 0, 0, 4, 4, 6, 3 },      // equal: 1.5 times; down and right
		{ 0, 0, 5, 0, 5, 2 },      // level, right
		{ 7, 7, 7, 7, 0, -1 },     // the same point
		{ 5, 0, 0, 0, 5, 6 },      // level, left
		{ 3, 4, 0, 0, 5, 0 },      // dx < dy, upward
		{ 0, 10, 0, 0, 10, 0 },    // straight up
		{ 0, 0, 0, 10, 10, 4 },    // straight down
		{ 0, 0, 12, 2, 13, 2 },    // dx = 6 dy counts as level
		{ 0, 0, 11, 2, 12, 3 },    // just below: down and right
		{ 0, 0, -11, 2, 12, 5 },   // down and left
		{ 0, 0, 11, -2, 12, 1 },   // up and right
		{ 0, 0, -11, -2, 12, 7 },  // up and left
		{ -3, -4, 0, 0, 5, 4 },    // negative coordinates
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
		EXPECT_EQ(c.distance, calcDistance(c.x1, c.y1, c.x2, c.y2));
		EXPECT_EQ(c.direction, calcDirection(c.x1, c.y1, c.x2, c.y2));
	}
}

TEST(TormvalePathGeometry, SegmentIntersection) {
	struct Case {
		int16 c[8];
		bool meets;
	};
	const Case cases[] = {
		{ { 0, 0, 10, 10, 0, 10, 10, 0 }, true },    // a cross
		{ { 0, 0, 10, 0, 10, 0, 10, 10 }, true },    // touching at an end
		{ { 0, 0, 10, 0, 5, 0, 5, 10 }, true },      // one end on the other segment
		{ { 0, 0, 10, 0, 0, 5, 10, 5 }, false },     // parallel
		{ { 0, 0, 10, 0, 5, 0, 15, 0 }, false },     // collinear, overlapping
		{ { 0, 0, 10, 10, 20, 0, 11, 9 }, false },   // would cross beyond the ends
		{ { 0, 0, 10, 0, 5, 1, 5, 10 }, false },     // stops short
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.meets, PathSystem::path24D5B(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]))
		    << c.c[0] << "," << c.c[1] << "-" << c.c[2] << "," << c.c[3] << " / " << c.c[4] << "," << c.c[5] << "-"
		    << c.c[6] << "," << c.c[7];
	}
}

TEST(TormvalePathGeometry, ScalesInterpolateOverTheTopmostAndLowestCorner) {
	PathGraphDef def;
	def.nodes = { { 0, 100, 100, 50 }, { 1, 300, 200, 100 }, { 2, 200, 150, 80 }, { 3, 400, 100, 60 },
	              { 4, 500, 100, 60 }, { 5, 450, 50, 60 }, { 6, 0, 300, 30 }, { 7, 100, 300, 90 } };
	def.edges = { { 0, 0, 1, true }, { 1, 1, 2, true }, { 2, 2, 0, true }, { 3, 3, 4, true },
	              { 4, 4, 5, true }, { 5, 5, 3, true }, { 6, 1, 0, true }, { 7, 6, 7, true } };
	// The corners in another order, so that the sorting of the corners matters.
	def.polygons = { { 0, 2, 1, 0, true }, { 1, 3, 4, 5, true } };
	Common::ScopedPtr<PathSystem> paths(graph(def, false));
	EXPECT_EQ(75, paths->calcPathPolygonScale(150, 0)); // the middle corner's 80 is left out
	EXPECT_EQ(50, paths->calcPathPolygonScale(100, 0));
	EXPECT_EQ(100, paths->calcPathPolygonScale(200, 0));
	EXPECT_EQ(60, paths->calcPathPolygonScale(-300, 1)); // equal scales at any y
	// Edge 0 from y 100 (50) to y 200 (100): no clamping beyond the ends.
	EXPECT_EQ(75, paths->calcPathEdgeScale(150, 0));
	EXPECT_EQ(125, paths->calcPathEdgeScale(250, 0));
	EXPECT_EQ(25, paths->calcPathEdgeScale(50, 0));
	EXPECT_EQ(75, paths->calcPathEdgeScale(150, 6)); // the same edge with its ends swapped
	// A level edge with two scales would divide by zero; it gives one of its scales.
	const int16 level = paths->calcPathEdgeScale(300, 7);
	EXPECT_TRUE(level == 30 || level == 90) << level;
}

// Nodes as far apart as 16 bits hold, with the scales farthest apart: the products are taken in
// 32 bits, wrapping where they do not fit, divided toward zero and kept in 16 bits.
TEST(TormvalePathGeometry, ScalesFarApartTakeTheirProductsIn32Bits) {
	PathGraphDef def;
	def.nodes = { { 0, 0, 32767, 32767 }, { 1, 0, -32768, -32768 }, { 2, 100, -32768, -32768 } };
	def.edges = { { 0, 0, 1, true }, { 1, 1, 2, true }, { 2, 2, 0, true } };
	def.polygons = { { 0, 0, 1, 2, true } };
	Common::ScopedPtr<PathSystem> paths(graph(def, false));
	struct Case {
		int16 y, scale;
	};
	// From y 32767 (32767) to y -32768 (-32768): 32767 - (32767 - y) * 65535 / 65535.
	const Case cases[] = {
		{ 0, 0 },          // 2147385345, within 32 bits
		{ -2, -1 },        // 2147516415 wraps to -2147450881: -32768, and 32767 + 32768 wraps in 16 bits
		{ -32768, -32767 } // 4294836225 wraps to -131071: -2
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.scale, paths->calcPathEdgeScale(c.y, 0)) << c.y;
		EXPECT_EQ(c.scale, paths->calcPathPolygonScale(c.y, 0)) << c.y;
	}
}

TEST(TormvalePathGeometry, SnappingOntoASegment) {
	Common::ScopedPtr<PathSystem> paths(graph(twoTriangles(), false));
	struct Case {
		int16 x, y, a, b;
		int16 toX, toY;
		int16 slack; // the bisection rounds odd sums
	};
	const Case cases[] = {
		{ 200, 150, 0, 1, 200, 100, 0 }, // above the middle of a level side
		{ 250, 100, 0, 1, 250, 100, 0 }, // a point on the side stays
		{ 200, -50, 2, 0, 200, 0, 1 },   // beyond an end: that end
		{ 0, 200, 2, 0, 100, 100, 1 },   // beyond the other end
		{ 200, 0, 1, 2, 200, 0, 0 },     // at an end
	};
	for (const Case &c : cases) {
		int16 x = c.x, y = c.y;
		const uint16 moved = paths->adjustToClosestPointOnLine(x, y, c.a, c.b);
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " on " << c.a << "-" << c.b << " -> " << x << "," << y);
		EXPECT_LE(std::abs(x - c.toX), c.slack);
		EXPECT_LE(std::abs(y - c.toY), c.slack);
		EXPECT_EQ(calcDistance(c.x, c.y, x, y), moved);
	}
	// Far from a long edge the products pass 16 bits and must still steer toward the nearest point.
	PathGraphDef wide;
	wide.nodes = { { 0, 0, 0, 50 }, { 1, 600, 0, 50 } };
	wide.edges = { { 0, 0, 1, true } };
	Common::ScopedPtr<PathSystem> far(graph(wide, false));
	int16 x = 550, y = 400;
	EXPECT_EQ(400, far->adjustToClosestPointOnLine(x, y, 0, 1));
	EXPECT_EQ(550, x);
	EXPECT_EQ(0, y);

	// Moving a point onto the line along its minor axis.
	int16 px = 150, py = 70;
	EXPECT_TRUE(PathSystem::calcPathHelperEdge(100, 100, px, py, 200, 0));
	EXPECT_EQ(150, px);
	EXPECT_EQ(50, py);
	px = 10, py = 5;
	EXPECT_FALSE(PathSystem::calcPathHelperEdge(0, 0, px, py, 100, 0)); // a level line: unchanged
	EXPECT_EQ(5, py);
}

TEST(TormvalePathGraph, BuildingLinksCornersAcrossSharedSides) {
	struct Case {
		const char *name;
		PathGraphDef def;
		int16 edgeCount;     // after building
		int16 link23;        // -1: corners 2 and 3 not linked
		int16 sharedPolygons; // polygonCount of the shared side
	};
	PathGraphDef noEdges;
	noEdges.nodes = twoTriangles().nodes;
	const Case cases[] = {
		{ "both triangles", twoTriangles(true), 6, 1, 2 },
		{ "second triangle disabled", twoTriangles(false), 5, -1, 1 },
		{ "no edges", noEdges, 0, -1, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<PathSystem> paths(graph(c.def, true));
		EXPECT_EQ(c.edgeCount, paths->getEdgeCount());
		const int16 e = paths->findPathConnectionEdge(2, 3);
		EXPECT_EQ(c.link23, e == -1 ? -1 : paths->getEdge(e).temporary);
		if (e != -1) {
			EXPECT_EQ(e, paths->findPathConnectionEdge(3, 2));
			EXPECT_EQ(calcDistance(200, 0, 200, 200), paths->getEdge(e).distance);
			EXPECT_TRUE(paths->getEdge(e).enabled);
		}
		if (c.edgeCount > 0) {
			EXPECT_EQ(c.sharedPolygons, paths->getEdge(0).polygonCount);
		}
		EXPECT_EQ(c.link23 == -1 ? 0 : 1, temporaryEdgeCount(*paths));
	}
}

TEST(TormvalePathGraph, PolygonsNeedTheirThreeSides) {
	PathGraphDef def = twoTriangles();
	def.polygons.push_back({ 2, 2, 3, 0, true }); // no edge from 2 to 3
	Common::ScopedPtr<PathSystem> paths(graph(def, false));
	EXPECT_FALSE(paths->getPolygon(2).used);
	EXPECT_EQ(2, paths->getPolygonCount());
	EXPECT_TRUE(paths->getPolygon(1).used);
	EXPECT_EQ(0, paths->getPolygon(1).edge1);
	EXPECT_EQ(3, paths->getPolygon(1).edge2);
	EXPECT_EQ(4, paths->getPolygon(1).edge3);
	EXPECT_EQ(1, paths->getEdge(3).polygonCount);
	// Script slots outside the tables or in use are refused, the rest of the graph stands.
	Testing::WarningLog log;
	paths->addPathNode(50, 0, 0, 0);
	paths->addPathNode(1, 9, 9, 9);
	paths->addPathEdge(0, 2, 3, true);
	paths->addPathEdge(9, 2, 42, true);
	EXPECT_EQ(4u, log.messages.size());
	EXPECT_EQ(300, paths->getNode(1).x);
	EXPECT_EQ(5, paths->getEdgeCount());
	EXPECT_EQ(0, paths->getEdge(0).node1);
}

TEST(TormvalePathGraph, SwitchingEdgesPolygonsAndTheSystem) {
	Common::ScopedPtr<PathSystem> paths(graph(walkingGround(false), true));
	// A link between two script nodes made by a query stays until the graph is torn down.
	ASSERT_TRUE(paths->insertPathEdge(5, 7));
	ASSERT_NE(-1, paths->findPathConnectionEdge(5, 7));
	paths->setPathEdgeOrPolygonEnabled(0, 0, true); // already so: no rebuild
	paths->setPathEdgeOrPolygonEnabled(1, 0, true);
	paths->setPathEdgeOrPolygonEnabled(2, 0, false); // no such kind
	EXPECT_NE(-1, paths->findPathConnectionEdge(5, 7));

	// Disabling the second triangle while built: the shared side now has one polygon, the link
	// across it goes.
	paths->setPathEdgeOrPolygonEnabled(1, 1, false);
	EXPECT_EQ(-1, paths->findPathConnectionEdge(5, 7));
	EXPECT_EQ(-1, paths->findPathConnectionEdge(2, 3));
	EXPECT_EQ(1, paths->getEdge(0).polygonCount);
	EXPECT_EQ(0, paths->getEdge(3).polygonCount);
	paths->setPathEdgeOrPolygonEnabled(1, 1, true);
	EXPECT_NE(-1, paths->findPathConnectionEdge(2, 3));
	EXPECT_EQ(2, paths->getEdge(0).polygonCount);

	// An edge's flag is kept in both of its connections.
	paths->setPathEdgeOrPolygonEnabled(0, 5, false);
	EXPECT_FALSE(paths->getEdge(5).enabled);
	for (int16 end = 5; end <= 6; end++) {
		const PathNode &n = paths->getNode(end);
		for (int16 k = 0; k < PathNode::kConnectionCount; k++) {
			if (n.connections[k].used && n.connections[k].edge == 5) {
				EXPECT_FALSE(n.connections[k].enabled) << "node " << end;
			}
		}
	}

	struct Step {
		int16 flag;
		bool built;
		bool linked;
	};
	const Step steps[] = {
		{ 0, true, true },   // built already: nothing
		{ 1, false, false }, // off: the temporary edges go
		{ 1, false, false }, // off again: nothing
		{ 2, false, false }, // other values: nothing
		{ 0, true, true },   // on: built again
	};
	for (const Step &st : steps) {
		paths->togglePathSystem(st.flag);
		SCOPED_TRACE(st.flag);
		EXPECT_EQ(st.built, paths->isPathSystemBuilt());
		EXPECT_EQ(st.linked, paths->findPathConnectionEdge(2, 3) != -1);
	}
}

TEST(TormvalePathGraph, RemovingANodeTakesItsEdges) {
	Common::ScopedPtr<PathSystem> paths(graph(twoTriangles(), false));
	paths->removePathNode(3);
	EXPECT_FALSE(paths->getNode(3).used);
	EXPECT_FALSE(paths->getEdge(3).used); // script edges too
	EXPECT_FALSE(paths->getEdge(4).used);
	EXPECT_EQ(3, paths->getEdgeCount());
	EXPECT_EQ(-1, paths->findPathConnectionEdge(0, 3));
	EXPECT_EQ(-1, paths->findPathConnectionEdge(1, 3));
	EXPECT_EQ(2, paths->getNode(0).connectionCount);
	EXPECT_EQ(2, paths->getNode(1).connectionCount);

	paths->clearPathWalker();
	EXPECT_EQ(0, paths->getEdgeCount());
	EXPECT_EQ(0, paths->getPolygonCount());
	EXPECT_FALSE(paths->getNode(0).used);
}

// Routes as tables: every point with its position, edge, node, polygon, direction and scale.
TEST(TormvalePathSearch, Routes) {
	struct Point {
		int16 x, y, edge, node, polygon, direction, scale;
	};
	struct Case {
		const char *name;
		bool shortcut;
		bool secondTriangle;
		int16 sx, sy, gx, gy;
		bool found;
		Common::Array<Point> points;
	};
	const Case cases[] = {
		// Inside one triangle: a straight line; scales 75 - 50 * 25 / 100 and 75 - 40 * 25 / 100.
		{ "same triangle", false, true, 200, 50, 180, 60, true,
		  { { 200, 50, -1, -1, 0, 5, 63 }, { 180, 60, -1, -1, 0, -1, 65 } } },
		{ "same triangle, same point", false, true, 200, 50, 200, 50, true, { { 200, 50, -1, -1, 0, -1, 63 } } },
		// Two triangles sharing a side: the straight line crosses the shared side only.
		{ "two triangles", false, true, 200, 50, 200, 150, true,
		  { { 200, 50, -1, -1, -1, 4, 63 }, { 200, 150, -1, -1, -1, -1, 88 } } },
		// The goal inside a disabled triangle snaps to the nearest point of an edge.
		{ "disabled triangle", false, false, 200, 50, 200, 120, true,
		  { { 200, 50, -1, -1, -1, 4, 63 }, { 200, 100, 0, -1, -1, -1, 75 } } },
		// A goal exactly on a script node keeps that node.
		{ "goal on a node", false, true, 200, 50, 200, 0, true,
		  { { 200, 50, -1, -1, -1, 0, 63 }, { 200, 0, -1, 2, -1, -1, 50 } } },
		// A start on a lone edge is joined to its two ends only.
		{ "lone edge", false, true, 450, 300, 550, 300, true,
		  { { 450, 300, 5, -1, -1, 2, 50 }, { 550, 300, 5, -1, -1, -1, 50 } } },
		// From the lone edge the triangles cannot be reached: the nearest reachable candidate.
		{ "unreachable goal", false, true, 450, 300, 200, 150, true,
		  { { 450, 300, 5, -1, -1, 6, 50 }, { 400, 300, -1, 5, -1, -1, 50 } } },
		// Along edges, node to node.
		{ "chain", false, true, 0, 400, 100, 300, true,
		  { { 0, 400, -1, 7, -1, 2, 40 }, { 100, 400, 6, 8, -1, 0, 60 }, { 100, 300, 7, 9, -1, -1, 80 } } },
		// A disabled edge is never walked but still straightens the route.
		{ "chain with a disabled shortcut", true, true, 0, 400, 100, 300, true,
		  { { 0, 400, -1, 7, -1, 1, 40 }, { 100, 300, 7, 9, -1, -1, 80 } } },
		{ "isolated start", false, true, 500, 450, 200, 50, true, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PathGraphDef def = walkingGround(c.shortcut);
		def.polygons[1].enabled = c.secondTriangle;
		Common::ScopedPtr<PathSystem> paths(graph(def, true));
		const int16 edgesBefore = paths->getEdgeCount();
		EXPECT_EQ(c.found, paths->findPath(c.sx, c.sy, c.gx, c.gy));
		ASSERT_EQ((int16)c.points.size(), paths->getPathResultsCount());
		for (uint i = 0; i < c.points.size(); i++) {
			const Point &want = c.points[i];
			const PathResultItem &got = paths->getPathResults()[i];
			SCOPED_TRACE(i);
			EXPECT_EQ(want.x, got.x);
			EXPECT_EQ(want.y, got.y);
			EXPECT_EQ(want.edge, got.edge);
			EXPECT_EQ(want.node, got.node);
			EXPECT_EQ(want.polygon, got.polygon);
			EXPECT_EQ(want.direction, got.direction);
			EXPECT_EQ(want.scale, got.scale);
		}
		// The query's temporary nodes and their edges are gone again.
		EXPECT_EQ(0, paths->getWorkNodeCount());
		for (int16 n = 10; n < PathSystem::kNodeCount; n++)
			EXPECT_FALSE(paths->getNode(n).used) << n;
		EXPECT_LE(edgesBefore, paths->getEdgeCount());
	}
}

TEST(TormvalePathSearch, Failures) {
	// No edges at all.
	PathGraphDef nodesOnly;
	nodesOnly.nodes = { { 0, 10, 10, 50 } };
	Common::ScopedPtr<PathSystem> bare(graph(nodesOnly, true));
	EXPECT_FALSE(bare->findPath(0, 0, 10, 10));
	EXPECT_EQ(0, bare->getPathResultsCount());

	// Two lone edges apart: the goal's nearest reachable point is where the start stands.
	PathGraphDef apart;
	apart.nodes = { { 0, 0, 0, 50 }, { 1, 100, 0, 50 }, { 2, 0, 200, 50 }, { 3, 100, 200, 50 } };
	apart.edges = { { 0, 0, 1, true }, { 1, 2, 3, true } };
	Common::ScopedPtr<PathSystem> paths(graph(apart, true));
	ASSERT_TRUE(paths->findPath(50, 0, 50, 200));
	ASSERT_EQ(1, paths->getPathResultsCount());
	EXPECT_EQ(50, paths->getPathResults()[0].x);
	EXPECT_EQ(0, paths->getPathResults()[0].y);

	// With the start's edge disabled the start snaps to its end node, which no goal candidate
	// (on enabled edges only) can be reached from.
	paths->setPathEdgeOrPolygonEnabled(0, 0, false);
	ASSERT_TRUE(paths->findPath(50, 200, 100, 200)); // a route leaves its results...
	EXPECT_EQ(2, paths->getPathResultsCount());
	EXPECT_FALSE(paths->findPath(50, 0, 50, 200)); // ...which a failed query clears
	EXPECT_EQ(0, paths->getPathResultsCount());
	EXPECT_EQ(0, paths->getWorkNodeCount());
	EXPECT_EQ(2, paths->getEdgeCount());
}

TEST(TormvalePathSearch, GoalCandidatesComeNearestFirst) {
	Common::ScopedPtr<PathSystem> paths(graph(walkingGround(false), true));
	paths->findClosestPointOnEdge(200, 150, false, false, -1);
	const PathHelper *h = paths->getPathHelpers();
	ASSERT_LT(0, paths->getPathHelperCount());
	for (int16 i = 1; i < paths->getPathHelperCount(); i++)
		EXPECT_LE(h[i - 1].distance0, h[i].distance0);
	// Lone edge 5's nearest point is its end at node 5: both its ends become node candidates.
	bool node5 = false, node6 = false;
	for (int16 i = 0; i < paths->getPathHelperCount(); i++) {
		node5 = node5 || (h[i].node == 5 && h[i].edge == -1 && h[i].x == 400);
		node6 = node6 || (h[i].node == 6 && h[i].edge == -1 && h[i].distance1 == 200);
	}
	EXPECT_TRUE(node5);
	EXPECT_TRUE(node6);
}

TEST(TormvalePathState, SavedSectionRoundTripsAndRefusesDamage) {
	// Two nodes and one edge: the section's exact layout.
	PathGraphDef tiny;
	tiny.nodes = { { 0, 10, 20, 50 }, { 1, -30, 20, 60 } };
	tiny.edges = { { 0, 0, 1, true } };
	Common::ScopedPtr<PathSystem> small(graph(tiny, true));
	const Bytes b = saveBytes(*small);
	// built, work nodes, 2 x (6 node bytes + 2 count + one 8-byte connection + 29 empty),
	// 48 empty nodes, edge count, one 13-byte edge, 449 empty, polygon count, 50 empty.
	ASSERT_EQ(1u + 2 + 2 * 47 + 48 + 2 + 13 + 449 + 2 + 50, b.size());
	const byte head[] = { 1, 0, 0, 1, 0, 10, 0, 20, 0, 50, 0, 1, 0, 1, 1, 0, 0, 0, 40, 0, 1 };
	for (uint i = 0; i < sizeof(head); i++)
		EXPECT_EQ(head[i], b[i]) << i;
	const uint edgeAt = 1 + 2 + 2 * 47 + 48 + 2;
	const byte edge[] = { 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 40, 0 };
	for (uint i = 0; i < sizeof(edge); i++)
		EXPECT_EQ(edge[i], b[edgeAt + i]) << "edge byte " << i;

	// A built graph with its temporary edge comes back whole.
	Common::ScopedPtr<PathSystem> paths(graph(walkingGround(true), true));
	const Bytes saved = saveBytes(*paths);
	Common::ScopedPtr<PathSystem> loaded(new PathSystem());
	ASSERT_TRUE(loadBytes(*loaded, saved));
	EXPECT_TRUE(loaded->isPathSystemBuilt());
	EXPECT_EQ(paths->getEdgeCount(), loaded->getEdgeCount());
	EXPECT_EQ(paths->getPolygonCount(), loaded->getPolygonCount());
	EXPECT_NE(-1, loaded->findPathConnectionEdge(2, 3));
	EXPECT_FALSE(loaded->getEdge(8).enabled);
	EXPECT_EQ(saved, saveBytes(*loaded));
	ASSERT_TRUE(loaded->findPath(0, 400, 100, 300));
	EXPECT_EQ(2, loaded->getPathResultsCount());

	// Damaged sections leave the running graph as it was.
	struct Damage {
		const char *name;
		uint offset; // into the small section
		byte value;
		bool truncate;
	};
	const Damage damages[] = {
		{ "truncated", 300, 0, true },
		{ "connection to a node outside the table", 15, 60, false },
		{ "connection without its edge", 17, 9, false },
		{ "count of connections", 11, 2, false },
		{ "count of work nodes", 1, 1, false },
		{ "edge to an unused node", edgeAt + 9, 7, false },
		{ "count of edges", edgeAt - 2, 3, false },
	};
	for (const Damage &d : damages) {
		SCOPED_TRACE(d.name);
		Bytes bad = b;
		if (d.truncate)
			bad.resize(d.offset);
		else
			bad[d.offset] = d.value;
		Common::ScopedPtr<PathSystem> running(graph(walkingGround(true), true));
		EXPECT_FALSE(loadBytes(*running, bad));
		EXPECT_EQ(saved, saveBytes(*running));
	}
}

namespace {

class TormvalePathScripts : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvalePathScripts, OpcodesBuildAndSwitchTheGraph) {
	Asm init = pathGraphScript(twoTriangles());
	init.op(k_op_setGlobalVar).w(1).op(k_op_addPathNode).w(12).w(1).w(2).w(3)
	    .op(k_op_setGlobalVar).w(2).op(k_op_addPathPolygon).w(7).w(2).w(3).w(12).w(1) // sides missing
	    .op(k_op_setGlobalVar).w(3).op(k_op_getValue).k(1).k(1)
	    .op(k_op_togglePathSystem).k(0)
	    .op(k_op_path207E6).k(1).k(1).k(0)
	    .op(k_op_setGlobalVar).w(4).op(k_op_getValue).k(1).k(1)
	    .op(k_op_setGlobalVar).w(5).op(k_op_getValue).k(0).k(3)
	    .op(k_op_setGlobalVar).w(6).op(k_op_getValue).k(0).k(40)
	    .op(k_op_stopScript).k(0);
	Common::Array<Bytes> codes;
	codes.push_back(init.bytes());
	ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', { { "SM02", 2, scriptBytes(codes) } }));
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	engine->startUp();
	ASSERT_EQ(1, engine->loadScriptProgram("SM02", 2, 0));
	engine->_frameTicks = 3;
	engine->startScript(0, 0);
	engine->runInitScript(0);

	const PathSystem &paths = *engine->_pathSystem;
	EXPECT_EQ(12, engine->getGlobalScriptVar(1));
	EXPECT_EQ(7, engine->getGlobalScriptVar(2)); // the index, though nothing was added
	EXPECT_FALSE(paths.getPolygon(7).used);
	EXPECT_EQ(1, engine->getGlobalScriptVar(3));
	EXPECT_EQ(0, engine->getGlobalScriptVar(4));
	EXPECT_EQ(1, engine->getGlobalScriptVar(5));
	EXPECT_EQ(0, engine->getGlobalScriptVar(6));
	EXPECT_TRUE(paths.isPathSystemBuilt());
	EXPECT_EQ(1, paths.getEdge(0).polygonCount);
	EXPECT_EQ(-1, paths.findPathConnectionEdge(2, 3)); // rebuilt without the second triangle
	EXPECT_EQ(200, paths.getNode(3).y);
	int16 x = 0, y = 0;
	engine->getPathNodePosition(2, x, y);
	EXPECT_EQ(200, x);
	EXPECT_EQ(0, y);
}
