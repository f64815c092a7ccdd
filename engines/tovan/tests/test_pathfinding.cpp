#include <gtest/gtest.h>

#include "tovan/pathfinding.h"

using Tovan::Pathfinding;
using Tovan::PathfindingPoint;
using Tovan::PathRoute;

namespace {

// A 60 x 40 walk map of flat ground (height 0) with helpers to paint blocks and add nodes.
struct WalkMap {
	Pathfinding pf;

	WalkMap(int16 w = 60, int16 h = 40) { pf.createMap(w, h); }

	void set(int16 x, int16 y, byte v) { *(byte *)pf.walkMap.getBasePtr(x, y) = v; }
	void fill(int16 x0, int16 y0, int16 x1, int16 y1, byte v) {
		for (int16 y = y0; y <= y1; ++y)
			for (int16 x = x0; x <= x1; ++x)
				set(x, y, v);
	}
	void addNode(int16 x, int16 y, std::initializer_list<byte> neighbours) {
		PathfindingPoint p;
		p.index = (byte)pf.nodes.size();
		p.position = Common::Point(x, y);
		for (byte n : neighbours)
			p.neighbours.push_back(n);
		pf.nodes.push_back(p);
		pf.numNodes = (uint16)pf.nodes.size();
	}
};

TEST(PathfindingMap, WalkAndAreaValuesFollowZonesOverridesAndRemaps) {
	WalkMap m;
	m.set(1, 1, 37);
	m.set(2, 1, 205);
	m.set(3, 1, 245);
	Pathfinding &pf = m.pf;

	EXPECT_EQ(37, pf.walkabilityAt(1, 1));
	EXPECT_EQ(255, pf.walkabilityAt(1, 2)); // zone without override blocks
	EXPECT_EQ(245, pf.walkabilityAt(1, 3));
	EXPECT_EQ(0, pf.walkabilityAt(-1, 0));  // outside: walkable ground
	EXPECT_TRUE(Pathfinding::isWalkabilityWalkable(pf.walkabilityAt(-1, 0)));

	pf.setWalkOverride(205, 10);
	EXPECT_EQ(10, pf.walkabilityAt(1, 2));
	pf.setWalkOverride(205, 12); // replaces, does not stack
	EXPECT_EQ(1u, pf.walkOverrides.size());
	EXPECT_EQ(12, pf.walkabilityAt(1, 2));
	pf.removeWalkOverride(205);
	EXPECT_EQ(255, pf.walkabilityAt(1, 2));

	// An override value read as a negative 16-bit number counts as walkable.
	EXPECT_TRUE(Pathfinding::isWalkabilityWalkable(0x8000));
	EXPECT_TRUE(Pathfinding::isWalkabilityBlocking(200));

	const struct {
		uint16 remap;
		uint16 expected;
	} areaCases[] = { { 230, 230 }, { 200, 200 }, { 199, 205 }, { 0, 205 }, { 150, 205 } };
	for (const auto &c : areaCases) {
		pf.areaRemap[5] = c.remap;
		EXPECT_EQ(c.expected, pf.areaAt(2, 1)) << "remap " << c.remap;
		EXPECT_EQ(245, pf.areaAt(3, 1));
	}
	EXPECT_EQ(0, pf.areaAt(60, 0));
}

TEST(PathfindingMap, LineTestSkipsTheStartPixelAndStepsTheLongAxis) {
	const struct {
		int16 blockX, blockY;
		int16 fromX, fromY, toX, toY;
		bool walkable;
	} cases[] = {
		{ 0, 0, 0, 0, 3, 0, true },   // blocking start pixel is not tested
		{ 3, 0, 0, 0, 3, 0, false },  // the end pixel is
		{ 2, 0, 0, 0, 3, 0, false },
		{ 5, 5, 5, 5, 5, 5, false },  // a line of length 0 tests its one pixel
		{ 10, 10, 0, 0, 20, 20, false },
		{ 10, 11, 0, 0, 20, 20, true }, // off the diagonal
	};
	for (const auto &c : cases) {
		WalkMap m;
		m.set(c.blockX, c.blockY, 250);
		// Line stepped from (from) to (to): the row argument comes first, the end point first.
		EXPECT_EQ(c.walkable, m.pf.isLineWalkable(c.toY, c.toX, c.fromY, c.fromX))
			<< "block (" << c.blockX << "," << c.blockY << ") line (" << c.fromX << "," << c.fromY << ")->(" << c.toX
			<< "," << c.toY << ")";
	}
}

// Lines between points far outside the map (a node, a saved position or a script's placing of
// an object at the ends of the 16-bit range) end at their end point like any other: one whose
// spans add up past 65535 steps along both axes to it, testing the map's pixels it crosses.
TEST(PathfindingMap, ALineAcrossTheWholeCoordinateRangeEnds) {
	const struct {
		int16 fromX, fromY, toX, toY;
	} lines[] = {
		{ 32767, 0, -32768, 2 },
		{ -32768, 2, 32767, 0 },
		{ 0, -32768, 2, 32767 },
		{ -32768, -32768, 32767, 32767 },
		{ 32767, 1, -32768, 39 },
	};
	for (const auto &l : lines) {
		for (bool wall : { false, true }) {
			WalkMap m;
			// A wall across the map where a line over its width (or down its height) must pass.
			if (wall) {
				m.fill(30, 0, 30, 39, 250);
				m.fill(0, 20, 59, 20, 250);
			}
			// Every one of these lines crosses the column or the row inside the map.
			EXPECT_EQ(!wall, m.pf.isLineWalkable(l.toY, l.toX, l.fromY, l.fromX))
			    << l.fromX << "," << l.fromY << " -> " << l.toX << "," << l.toY << (wall ? " over the wall" : "");
		}
	}
}

TEST(PathfindingMap, DistanceEstimates) {
	WalkMap m(300, 40);
	Pathfinding &pf = m.pf;
	EXPECT_EQ(5, pf.euclideanDistance(Common::Point(0, 0), Common::Point(3, 4)));
	EXPECT_EQ(1280, pf.euclideanDistance(Common::Point(0, 0), Common::Point(2000, 0)));

	m.addNode(10, 10, { 2 });
	m.addNode(110, 10, { 1 });
	EXPECT_EQ(98, pf.walkableDistance(1, 2)); // bisection value for 100 pixels
	m.fill(60, 0, 60, 39, 250);
	EXPECT_EQ(1280, pf.walkableDistance(1, 2));
}

TEST(PathfindingRoute, WallWithOneNodeSeenFromBothSides) {
	// A wall at x = 30 from the top down to row 29; a gap below it where node 1 stands.
	WalkMap m;
	m.fill(30, 0, 30, 29, 250);
	m.addNode(30, 35, {});
	const Common::Point from(10, 5), to(50, 5);

	PathRoute r = m.pf.calculateRoute(from, to);
	ASSERT_TRUE(r.success);
	ASSERT_EQ(1u, r.nodes.size());
	EXPECT_EQ(1, r.nodes[0]);
	EXPECT_EQ(0, r.startIndex);
	EXPECT_EQ(Common::Point(30, 35), r.waypoint);
	EXPECT_EQ(0u, m.pf.searchDepth);
}

TEST(PathfindingRoute, ChainOfNodesAroundTwoWallsAndFailures) {
	// Two walls; the route must go down through node 1, across to node 2 and up to the target.
	WalkMap m;
	m.fill(20, 0, 20, 29, 250);
	m.fill(40, 10, 40, 39, 250);
	m.addNode(20, 35, { 2 });
	m.addNode(40, 5, { 1 });
	PathRoute r = m.pf.calculateRoute(Common::Point(5, 5), Common::Point(55, 30));
	ASSERT_TRUE(r.success);
	ASSERT_EQ(2u, r.nodes.size());
	EXPECT_EQ(1, r.nodes[0]);
	EXPECT_EQ(2, r.nodes[1]);
	EXPECT_EQ(Common::Point(20, 35), r.waypoint);

	// No node seen from the start.
	WalkMap closed;
	closed.fill(0, 0, 59, 10, 250);
	closed.addNode(30, 35, {});
	PathRoute none = closed.pf.calculateRoute(Common::Point(30, 20), Common::Point(30, 5));
	EXPECT_FALSE(none.success);
	EXPECT_EQ(1, none.startIndex);
	EXPECT_TRUE(none.nodes.empty());
}

// A line of nodes, each naming the next (once, or in all four of its entries), the last one
// seeing the target behind a wall's gap. A neighbour named again gives the cost it gave the first
// time, so the route is the same; the search tries it once, not four times at every node of
// every chain (4^15 chains for a walk along 16 such nodes: the game stood still).
TEST(PathfindingRoute, ANeighbourNamedAgainIsSearchedOnce) {
	const struct {
		uint nodes, entries;
	} cases[] = { { 10, 1 }, { 10, 4 }, { 16, 4 } };
	for (const auto &c : cases) {
		WalkMap m;
		m.fill(50, 0, 53, 18, 250);
		m.fill(50, 22, 53, 39, 250);
		for (uint i = 1; i <= c.nodes; i++) {
			const byte next = (byte)(i < c.nodes ? i + 1 : 0);
			PathfindingPoint p;
			p.position = i < c.nodes ? Common::Point((int16)(2 * i), 2) : Common::Point(45, 20);
			p.neighbours = Common::Array<byte>(c.entries, next);
			m.pf.nodes.push_back(p);
		}
		m.pf.numNodes = (uint16)c.nodes;
		const PathRoute r = m.pf.calculateRoute(Common::Point(1, 2), Common::Point(57, 20));
		ASSERT_TRUE(r.success) << c.nodes << " " << c.entries;
		ASSERT_EQ(c.nodes, r.nodes.size());
		for (uint i = 0; i < c.nodes; i++)
			EXPECT_EQ(i + 1, r.nodes[i]);
		EXPECT_LE(m.pf.searchSteps, c.nodes * c.nodes) << c.nodes << " " << c.entries;
		EXPECT_EQ(0u, m.pf.searchDepth);
	}
}

TEST(PathfindingMap, SnapMovesAClickOntoGround) {
	// Ground shown 5 pixels high in rows 20..39; blocking above.
	WalkMap m;
	m.fill(0, 0, 59, 19, 250);
	m.fill(0, 20, 59, 39, 5);
	int16 y = 10, x = 30;
	m.pf.snapToWalkable(y, x, 30, 30);
	// The first row whose shown point (row - height) lies at or below the click is 20; a
	// lower row whose shown point is exactly the click is row 15 + 5 -- none, so row 20 stays.
	EXPECT_EQ(30, x);
	EXPECT_TRUE(Pathfinding::isWalkabilityWalkable(m.pf.walkabilityAt(y, x)));
	EXPECT_GE(y, 20);

	int16 y2 = 30, x2 = 25;
	m.pf.snapToWalkable(y2, x2, 30, 25);
	EXPECT_EQ(35, y2); // row 35 shows its ground point at row 30, the clicked row
}

} // namespace
