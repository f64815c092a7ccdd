/*
 * Finds walking routes over a graph of nodes, edges and triangles. Building the system adds
 * shortcut edges between the corners of enabled triangles where a straight line stays inside the
 * walkable area. A search ties start and goal to the graph, with temporary nodes where they are
 * not on one, spreads costs from the start, and writes the chain of nodes as result items, which
 * are then shortened and given directions. Temporary nodes go again before the search returns.
 * Edges are mirrored in the connection lists of both their nodes, so the two must change together.
 */
#include "tormvale/path.h"

#include "common/algorithm.h"
#include "common/debug.h"
#include "common/ptr.h"
#include "common/serializer.h"
#include "common/textconsole.h"
#include "common/util.h"

namespace Tormvale {

namespace {

// Subtracts in 32 bits, since two 16-bit values can lie up to 65535 apart, which still fits the
// unsigned result.
uint16 absDiff(int16 a, int16 b) {
	const int32 d = (int32)a - (int32)b;
	return (uint16)(d < 0 ? -d : d);
}

struct ComparePathHelperByDistance0 {
	bool operator()(const PathHelper &a, const PathHelper &b) const {
		return a.distance0 < b.distance0;
	}
};

} // End of anonymous namespace

// Linear scale at a position, measured back from the anchor. With scale 100 at 200 and 50 at 100,
// position 150 gives 50 * 50 / 100 = 25, so 75. Positions outside the two ends are extrapolated,
// not clipped.
int16 interpolateScale(int32 anchorScale, int32 anchorAt, int32 at, int32 otherScale, int32 otherAt) {
	const int32 span = anchorAt - otherAt;
	if (span == 0)
		return (int16)anchorScale; // a level side with two scales: the anchor's own
	// The factors are differences of 16-bit values; their product wraps in 32 bits.
	const int32 product = (int32)((uint32)(anchorAt - at) * (uint32)(anchorScale - otherScale));
	// The one quotient 32 bits cannot hold wraps back to itself.
	const int32 quotient = span == -1 ? (int32)(0u - (uint32)product) : product / span;
	return (int16)(uint16)((uint32)anchorScale - (uint32)quotient);
}

// Estimates the length without a square root, as the longer side plus half the shorter: sides 3
// and 4 give 4 + 1 = 5, sides 10 and 10 give 15.
uint16 calcDistance(int16 x1, int16 y1, int16 x2, int16 y2) {
	const uint16 dx = absDiff(x1, x2);
	const uint16 dy = absDiff(y1, y2);
	if (dx < dy)
		return (uint16)(dy + dx / 2);
	if (dx > dy)
		return (uint16)(dx + dy / 2);
	return (uint16)((uint32)dx * 3 / 2);
}

// Directions run clockwise from 0 (up) through 2 (right), 4 (down) and 6 (left), with the odd
// numbers as diagonals; y grows downward. The same point twice gives -1.
int16 calcDirection(int16 x1, int16 y1, int16 x2, int16 y2) {
	const int32 dx = absDiff(x1, x2);
	const int32 dy = absDiff(y1, y2);
	if (x1 == x2 && y1 == y2)
		return -1;
	if (x1 == x2)
		return y2 > y1 ? 4 : 0;
	// Sideways needs at least six times more x than y, while up or down needs only more y than x:
	// 60 by 10 is sideways, 59 by 10 diagonal, 30 by 40 vertical.
	if (dx >= 6 * dy)
		return x2 >= x1 ? 2 : 6;
	if (dx < dy)
		return y2 >= y1 ? 4 : 0;
	if (y2 >= y1)
		return x2 >= x1 ? 3 : 5;
	return x2 >= x1 ? 1 : 7;
}

PathSystem::PathSystem()
    : _pathSystemBuilt(false), _workNodeCount(0), _edgeCount(0), _polygonCount(0), _pathHelperCount(0),
      _openNodeCount(0), _pathResultsCount(0), _currentPathResult(0) {
}

// Building.

void PathSystem::addConnection(int16 node, int16 other, int16 edge, uint16 distance, bool enabled) {
	PathNode &n = _nodes[node];
	// Records one direction only; callers add the mirrored connection on the other node
	// themselves.
	PathNodeConnection &c = n.connections[n.connections.getFreeSlot()];
	c.used = true;
	c.node = other;
	c.edge = edge;
	c.distance = distance;
	c.enabled = enabled;
	n.connectionCount++;
}

// An index in use is refused and its node left alone, so nodes cannot be moved by adding them
// again.
void PathSystem::addPathNode(int16 nodeIndex, int16 x, int16 y, int16 scale) {
	if (nodeIndex < 0 || nodeIndex >= kNodeCount || _nodes[nodeIndex].used) {
		warning("PathSystem::addPathNode() Node %d is outside the table or in use", nodeIndex);
		return;
	}
	PathNode &n = _nodes[nodeIndex];
	n.clear();
	n.used = true;
	n.temporary = false;
	n.x = x;
	n.y = y;
	n.scale = scale;
}

void PathSystem::addPathEdge(int16 edgeIndex, int16 nodeIndex1, int16 nodeIndex2, bool enabled) {
	debug(8, "addPathEdge(%d, %d, %d, %d)", edgeIndex, nodeIndex1, nodeIndex2, enabled ? 1 : 0);
	// Both nodes must already exist, so nodes are added before edges, and edges before the
	// polygons built on them.
	if (edgeIndex < 0 || edgeIndex >= kEdgeCount || _edges[edgeIndex].used || !isNodeUsed(nodeIndex1) ||
	    !isNodeUsed(nodeIndex2) || nodeIndex1 == nodeIndex2) {
		warning("PathSystem::addPathEdge() Edge %d from %d to %d does not fit the graph", edgeIndex, nodeIndex1,
		        nodeIndex2);
		return;
	}
	PathEdge &e = _edges[edgeIndex];
	e.used = true;
	e.enabled = enabled;
	// 0 marks a permanent edge. Only these survive clearPathSystem and count as walls or inner
	// borders in the line tests.
	e.temporary = 0;
	e.polygonCount = 0;
	e.node1 = nodeIndex1;
	e.node2 = nodeIndex2;
	e.distance = calcPathNodesDistance(nodeIndex1, nodeIndex2);
	_edgeCount++;
	addConnection(nodeIndex1, nodeIndex2, edgeIndex, e.distance, enabled);
	addConnection(nodeIndex2, nodeIndex1, edgeIndex, e.distance, enabled);
}

bool PathSystem::addPathPolygon(int16 polyIndex, int16 nodeIndex1, int16 nodeIndex2, int16 nodeIndex3, bool enabled) {
	if (polyIndex < 0 || polyIndex >= kPolygonCount || _polygons[polyIndex].used) {
		warning("PathSystem::addPathPolygon() Polygon %d is outside the table or in use", polyIndex);
		return false;
	}
	const int16 edge1 = findPathConnectionEdge(nodeIndex1, nodeIndex2);
	const int16 edge2 = findPathConnectionEdge(nodeIndex2, nodeIndex3);
	const int16 edge3 = findPathConnectionEdge(nodeIndex3, nodeIndex1);
	// A polygon needs all three of its sides as edges already; if one is missing, nothing has been
	// changed yet.
	if (edge1 == -1 || edge2 == -1 || edge3 == -1)
		return false;
	PathPolygon &p = _polygons[polyIndex];
	p.used = true;
	p.enabled = enabled;
	p.node1 = nodeIndex1;
	p.node2 = nodeIndex2;
	p.node3 = nodeIndex3;
	p.edge1 = edge1;
	p.edge2 = edge2;
	p.edge3 = edge3;
	// polygonCount counts enabled polygons only. An edge with 0 or 1 of them is an outer border,
	// one with 2 lies inside the walkable area.
	if (enabled) {
		_edges[edge1].polygonCount++;
		_edges[edge2].polygonCount++;
		_edges[edge3].polygonCount++;
	}
	_polygonCount++;
	return true;
}

// Type 0 switches an edge, type 1 a polygon. A request that changes nothing must return early, or
// a polygon's edges would be counted up or down twice.
void PathSystem::setPathEdgeOrPolygonEnabled(int16 type, int16 index, bool enabled) {
	if (type == 0) {
		if (!isEdgeUsed(index) || _edges[index].enabled == enabled)
			return;
	} else if (type == 1) {
		if (!isPolygonUsed(index) || _polygons[index].enabled == enabled)
			return;
	} else {
		return;
	}
	// The shortcuts depend on which polygons are enabled, so they are removed before the change
	// and built again after it. _pathSystemBuilt stays set in between, which is how the second
	// test knows to rebuild.
	if (_pathSystemBuilt)
		clearPathSystem();
	if (type == 0)
		setPathEdgeEnabled(index, enabled);
	else
		setPathPolygonEnabled(index, enabled);
	if (_pathSystemBuilt)
		buildPathSystem();
}

// The flag reads backwards: 1 takes the shortcuts away and 0 builds them. Other values, and a
// state already reached, do nothing.
void PathSystem::togglePathSystem(int16 flag) {
	if (flag == 1) {
		if (_pathSystemBuilt) {
			clearPathSystem();
			_pathSystemBuilt = false;
		}
	} else if (flag == 0) {
		if (!_pathSystemBuilt) {
			buildPathSystem();
			_pathSystemBuilt = true;
		}
	}
}

void PathSystem::clearPathWalker() {
	_nodes.clear();
	_edges.clear();
	_polygons.clear();
	_workNodeCount = _edgeCount = _polygonCount = 0;
	_pathResultsCount = 0;
}

// Looks through the connections of the first node only, which is enough because each edge is
// entered at both ends. Disabled connections are found as well.
int16 PathSystem::findPathConnectionEdge(int16 a, int16 b) const {
	if (!isNodeUsed(a))
		return -1;
	const PathNode &n = _nodes[a];
	for (int k = 0; k < PathNode::kConnectionCount; k++) {
		if (n.connections[k].used && n.connections[k].node == b)
			return n.connections[k].edge;
	}
	return -1;
}

uint16 PathSystem::calcPathNodesDistance(int16 a, int16 b) const {
	return calcDistance(_nodes[a].x, _nodes[a].y, _nodes[b].x, _nodes[b].y);
}

void PathSystem::setPathEdgeEnabled(int16 index, bool enabled) {
	PathEdge &e = _edges[index];
	e.enabled = enabled;
	// The search reads the enabled flag from the connections, not from the edge, so the copies at
	// both ends have to follow.
	const int16 ends[2][2] = { { e.node1, e.node2 }, { e.node2, e.node1 } };
	for (int i = 0; i < 2; i++) {
		PathNode &n = _nodes[ends[i][0]];
		for (int k = 0; k < PathNode::kConnectionCount; k++) {
			if (n.connections[k].used && n.connections[k].node == ends[i][1]) {
				n.connections[k].enabled = enabled;
				break;
			}
		}
	}
}

void PathSystem::setPathPolygonEnabled(int16 index, bool enabled) {
	PathPolygon &p = _polygons[index];
	p.enabled = enabled;
	const int16 step = enabled ? 1 : -1;
	_edges[p.edge1].polygonCount += step;
	_edges[p.edge2].polygonCount += step;
	_edges[p.edge3].polygonCount += step;
}

void PathSystem::buildPathSystem() {
	if (_edgeCount <= 0)
		return;
	for (int16 i = 0; i < kPolygonCount && _edgeCount < kEdgeCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (!p.used || !p.enabled)
			continue;
		const int16 cornersP[3] = { p.node1, p.node2, p.node3 };
		// Starting at i + 1 takes each pair of polygons once.
		for (int16 j = i + 1; j < kPolygonCount && _edgeCount < kEdgeCount; j++) {
			const PathPolygon &q = _polygons[j];
			if (!q.used || !q.enabled)
				continue;
			const int16 cornersQ[3] = { q.node1, q.node2, q.node3 };
			for (int a = 0; a < 3; a++) {
				// At least one inner edge must be crossed, so the shortcut really leads through
				// neighbouring polygons. For two triangles sharing a side, this links the two
				// corners opposite that side if the line crosses it.
				for (int b = 0; b < 3; b++)
					addWorkPathEdge(cornersP[a], cornersQ[b], 1, -1, -1);
			}
		}
	}
}

// Nodes go first and take their own edges with them; the second loop then removes the temporary
// edges between permanent nodes.
void PathSystem::clearPathSystem() {
	if (_workNodeCount > 0) {
		for (int16 n = 0; n < kNodeCount; n++) {
			if (_nodes[n].used && _nodes[n].temporary)
				removePathNode(n);
		}
	}
	if (_edgeCount > 0) {
		for (int16 e = 0; e < kEdgeCount; e++) {
			if (_edges[e].used && _edges[e].temporary == 1)
				removePathEdge(e);
		}
	}
}

// Links two nodes without any line test. An existing link counts as success and is not doubled, so
// callers may offer the same corner more than once.
bool PathSystem::insertPathEdge(int16 a, int16 b) {
	if (findPathConnectionEdge(a, b) != -1)
		return true;
	const int16 edgeIndex = _edges.getFreeSlot();
	PathEdge &e = _edges[edgeIndex];
	e.enabled = true;
	e.temporary = 1;
	e.polygonCount = 0;
	e.node1 = a;
	e.node2 = b;
	e.distance = calcPathNodesDistance(a, b);
	e.used = true;
	_edgeCount++;
	addConnection(a, b, edgeIndex, e.distance, true);
	addConnection(b, a, edgeIndex, e.distance, true);
	return true;
}

// Adds an edge only if the straight line between the nodes crosses no border and at least
// minCrossings inner edges. The excluded edges are those the end points lie on, which would
// otherwise count as crossed.
bool PathSystem::addWorkPathEdge(int16 a, int16 b, int16 minCrossings, int16 excludedEdge1, int16 excludedEdge2) {
	if (_edgeCount >= kEdgeCount || a == b || a == -1 || b == -1)
		return false;
	if (findPathConnectionEdge(a, b) != -1)
		return true;
	const PathNode &na = _nodes[a];
	const PathNode &nb = _nodes[b];
	int16 crossings = 0;
	for (int16 i = 0; i < kEdgeCount; i++) {
		const PathEdge &e = _edges[i];
		if (!e.used || e.temporary != 0 || i == excludedEdge1 || i == excludedEdge2)
			continue;
		// An edge that starts at one of the two nodes always touches the line there, so it must
		// not count as a crossing.
		if (e.hasNode(a) || e.hasNode(b)) {
			if (e.hasNode(a) && e.hasNode(b))
				return true;
			continue;
		}
		const PathNode &n1 = _nodes[e.node1];
		const PathNode &n2 = _nodes[e.node2];
		// Crossing an outer border would leave the walkable area, so one such crossing rejects the
		// line.
		if (e.polygonCount <= 1) {
			if (path24D5B(na.x, na.y, nb.x, nb.y, n1.x, n1.y, n2.x, n2.y))
				return false;
		} else if (e.polygonCount == 2) {
			if (path24D5B(na.x, na.y, nb.x, nb.y, n1.x, n1.y, n2.x, n2.y))
				crossings++;
		}
	}
	if (crossings >= minCrossings)
		return insertPathEdge(a, b);
	return false;
}

// Tells whether two segments meet, with no division: s / d and t / d are the places along the
// first and the second. For (0,0)-(10,10) and (0,10)-(10,0) they come to 100 / 200 each, the
// middle. Touching at an end counts.
bool PathSystem::path24D5B(int16 x1, int16 y1, int16 x2, int16 y2, int16 x3, int16 y3, int16 x4, int16 y4) {
	const int32 lhs = ((int32)y3 - y4) * ((int32)x1 - x2);
	const int32 rhs = ((int32)y1 - y2) * ((int32)x3 - x4);
	// Parallel segments count as not meeting, even when they lie on the same line.
	if (lhs == rhs)
		return false;
	int32 d = lhs - rhs;
	int32 s = ((int32)x1 - x3) * ((int32)y3 - y4) - ((int32)y1 - y3) * ((int32)x3 - x4);
	int32 t = ((int32)y1 - y3) * ((int32)x2 - x1) + ((int32)x1 - x3) * ((int32)y1 - y2);
	// Makes the divisor positive, so that comparing with 0 and d below works for both signs.
	if (d < 0) {
		d = -d;
		s = -s;
		t = -t;
	}
	return s >= 0 && t >= 0 && s <= d && t <= d;
}

// For temporary nodes only: the count of work nodes drops with every call.
void PathSystem::removePathNode(int16 n) {
	if (n == -1)
		return;
	_workNodeCount--;
	if (_nodes[n].connectionCount > 0)
		removePathEdgeByPathNodeIndex(n);
	_nodes[n].used = false;
}

void PathSystem::removePathEdgeByPathNodeIndex(int16 n) {
	for (int16 e = 0; e < kEdgeCount; e++) {
		if (_edges[e].used && _edges[e].hasNode(n))
			removePathEdge(e);
	}
}

void PathSystem::removePathEdge(int16 e) {
	if (e == -1)
		return;
	_edgeCount--;
	// Clears the connections at both ends as well; left behind, they would lead the search along
	// an edge slot that may since hold another edge.
	unlinkPathNodeConnection(_edges[e].node1, _edges[e].node2);
	_edges[e].used = false;
}

void PathSystem::unlinkPathNodeConnection(int16 a, int16 b) {
	PathNode &na = _nodes[a];
	PathNode &nb = _nodes[b];
	for (int k = 0; k < PathNode::kConnectionCount; k++) {
		if (na.connections[k].used && na.connections[k].node == b) {
			na.connections[k].used = false;
			na.connectionCount--;
		}
		if (nb.connections[k].used && nb.connections[k].node == a) {
			nb.connections[k].used = false;
			nb.connectionCount--;
		}
	}
}

// Geometry.

bool PathSystem::calcPathHelperEdge(int16 x1, int16 y1, int16 &x, int16 &y, int16 x2, int16 y2) {
	const int32 dx = (int32)x2 - x1;
	const int32 dy = (int32)y2 - y1;
	// On a level or upright edge, or at an end, the point needs no correction and stays as it is.
	if (dx == 0 || dy == 0 || (x == x1 && y == y1) || (x == x2 && y == y2))
		return false;
	// Keeps the coordinate along the longer axis and computes the other from it. On an edge from
	// (0,0) to (10,5), the point (4,3) becomes (4,2).
	if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy))
		y = (int16)(y1 + ((int32)x - x1) * dy / dx);
	else
		x = (int16)(x1 + ((int32)y - y1) * dx / dy);
	return true;
}

// A point is inside when the three cross products share a sign, whichever way round the corners
// run. One on a side gives 0 and is not inside. Disabled polygons are found too, so callers check
// for that.
int16 PathSystem::findPathPolygonAtPos(int16 x, int16 y) const {
	for (int16 i = 0; i < kPolygonCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (!p.used)
			continue;
		const PathNode &v1 = _nodes[p.node1];
		const PathNode &v2 = _nodes[p.node2];
		const PathNode &v3 = _nodes[p.node3];
		const int32 ax = (int32)v1.x - x, ay = (int32)v1.y - y;
		const int32 bx = (int32)v2.x - x, by = (int32)v2.y - y;
		const int32 cx = (int32)v3.x - x, cy = (int32)v3.y - y;
		const int32 c1 = ax * by - ay * bx;
		const int32 c2 = bx * cy - by * cx;
		const int32 c3 = cx * ay - cy * ax;
		if ((c1 < 0 && c2 < 0 && c3 < 0) || (c1 > 0 && c2 > 0 && c3 > 0))
			return i;
	}
	return -1;
}

int16 PathSystem::findPathNodeAtPos(int16 x, int16 y, bool flag) const {
	if (flag)
		return -1;
	for (int16 i = 0; i < kNodeCount; i++) {
		if (_nodes[i].used && _nodes[i].x == x && _nodes[i].y == y)
			return i;
	}
	return -1;
}

// Moves x, y to the nearest point of the segment by halving it, and returns how far the point was
// moved.
uint16 PathSystem::adjustToClosestPointOnLine(int16 &x, int16 &y, int16 nodeA, int16 nodeB) const {
	const PathNode &b = _nodes[nodeB];
	int32 loX = _nodes[nodeA].x, loY = _nodes[nodeA].y;
	int32 hiX = b.x, hiY = b.y;
	bool roundX = false, roundY = false;
	int32 d1 = 0, d2 = 0;
	int32 mx = loX, my = loY;
	// The bisection halves the segment each step, so it settles long before this bound; the
	// bound only keeps a cycle of rounding from spinning.
	for (int step = 0; step < 64; step++) {
		int32 sx = loX + hiX;
		int32 sy = loY + hiY;
		// Odd sums lose their half in one step and are rounded up in the next, so the error does
		// not keep pulling the same way.
		if (sx & 1) {
			if (roundX) {
				sx++;
				roundX = false;
			} else {
				roundX = true;
			}
		}
		if (sy & 1) {
			if (roundY) {
				sy++;
				roundY = false;
			} else {
				roundY = true;
			}
		}
		mx = sx / 2;
		my = sy / 2;
		// The product is compared in full: cut to 16 bits it would point the wrong way for
		// points far from the segment.
		const int32 dot = ((int32)x - mx) * ((int32)b.x - mx) + ((int32)y - my) * ((int32)b.y - my);
		// 0 means the middle is square to the point or has arrived at node B. The same value as
		// two steps ago means that rounding has begun to alternate.
		if (dot == 0 || dot == d2)
			break;
		d2 = d1;
		d1 = dot;
		// A positive product puts the nearest point on node B's side, so the half next to node A
		// is dropped.
		if (dot > 0) {
			loX = mx;
			loY = my;
		} else {
			hiX = mx;
			hiY = my;
		}
	}
	const uint16 moved = calcDistance((int16)mx, (int16)my, x, y);
	x = (int16)mx;
	y = (int16)my;
	return moved;
}

void PathSystem::addHelper(const PathHelper &helper) {
	// More candidates than the table holds: the later edges' ones are left out.
	if (_pathHelperCount < kHelperCount)
		_pathHelpers[_pathHelperCount++] = helper;
}

// Collects candidate points on the permanent edges, nearest first after the sort. The start is
// searched with disabled edges included, the goal without them.
void PathSystem::findClosestPointOnEdge(int16 x, int16 y, bool includeDisabled, bool, int16 skipNode) {
	for (int16 i = 0; i < kEdgeCount; i++) {
		const PathEdge &e = _edges[i];
		if (!e.used || (!e.enabled && !includeDisabled) || e.temporary != 0 || e.hasNode(skipNode))
			continue;
		const PathNode &n1 = _nodes[e.node1];
		const PathNode &n2 = _nodes[e.node2];
		PathHelper h;
		h.x = x;
		h.y = y;
		h.distance0 = adjustToClosestPointOnLine(h.x, h.y, e.node1, e.node2);
		h.distance1 = calcDistance(h.x, h.y, n1.x, n1.y);
		h.distance2 = calcDistance(h.x, h.y, n2.x, n2.y);
		// The nearest point lies between the ends of a usable edge, so it is offered as a point on
		// that edge with no node.
		if (h.distance1 != 0 && h.distance2 != 0 && e.enabled) {
			h.edge = i;
			h.node = -1;
			calcPathHelperEdge(n1.x, n1.y, h.x, h.y, n2.x, n2.y);
			addHelper(h);
		} else if (includeDisabled) {
			h.edge = -1;
			h.node = h.distance1 == 0 ? e.node1 : e.node2;
			const PathNode &n = _nodes[h.node];
			h.distance0 = calcDistance(x, y, n.x, n.y);
			addHelper(h);
		} else {
			// The nearest point was one of the ends. Both are offered as nodes with their true
			// distances, so the farther one can serve if no route leads to the nearer.
			PathHelper h1;
			h1.x = n1.x;
			h1.y = n1.y;
			h1.node = e.node1;
			h1.distance1 = 0;
			h1.distance2 = e.distance;
			h1.distance0 = calcDistance(x, y, n1.x, n1.y);
			addHelper(h1);
			PathHelper h2;
			h2.x = n2.x;
			h2.y = n2.y;
			h2.node = e.node2;
			h2.distance1 = e.distance;
			h2.distance2 = 0;
			h2.distance0 = calcDistance(x, y, n2.x, n2.y);
			addHelper(h2);
		}
	}
	Common::sort(_pathHelpers, _pathHelpers + _pathHelperCount, ComparePathHelperByDistance0());
}

int16 PathSystem::findPathPolygonByEdges(int16 e1, int16 e2) const {
	if (e1 == -1 || e2 == -1)
		return -1;
	for (int16 i = 0; i < kPolygonCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (!p.used || !p.enabled)
			continue;
		if ((p.edge1 == e1 && (p.edge2 == e2 || p.edge3 == e2)) || (p.edge2 == e1 && (p.edge1 == e2 || p.edge3 == e2)) ||
		    (p.edge3 == e1 && (p.edge1 == e2 || p.edge2 == e2)))
			return i;
	}
	return -1;
}

int16 PathSystem::findPathPolygonByNodes(int16 a, int16 b) const {
	if (a == -1 || b == -1 || a == b)
		return -1;
	for (int16 i = 0; i < kPolygonCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (p.used && p.enabled && p.hasNode(a) && p.hasNode(b))
			return i;
	}
	return -1;
}

// The result only means found or not: when the node lies on the edge, the edge's index comes back
// in place of a polygon's. Compare it with -1 and nothing else.
int16 PathSystem::findPathPolygonByNodeAndEdge(int16 node, int16 edge) const {
	if (node == -1 || edge == -1)
		return -1;
	if (_edges[edge].hasNode(node))
		return edge;
	for (int16 i = 0; i < kPolygonCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (p.used && p.enabled && p.hasNode(node) && p.hasEdge(edge))
			return i;
	}
	return -1;
}

int16 PathSystem::calcPathEdgeScale(int16 y, int16 edge) const {
	const PathNode &a = _nodes[_edges[edge].node1];
	const PathNode &b = _nodes[_edges[edge].node2];
	if (a.scale == b.scale)
		return a.scale;
	// The end lower on the screen is the anchor, whichever way round the edge was entered.
	if (a.y > b.y)
		return interpolateScale(a.scale, a.y, y, b.scale, b.y);
	return interpolateScale(b.scale, b.y, y, a.scale, a.y);
}

// Uses only the highest and the lowest corner on the screen. With corners at y 100, 150 and 200
// and scales 50, 90 and 100, y 150 gives 75; the middle corner's 90 plays no part.
int16 PathSystem::calcPathPolygonScale(int16 y, int16 polygon) const {
	const PathPolygon &p = _polygons[polygon];
	int32 y1 = _nodes[p.node1].y, s1 = _nodes[p.node1].scale;
	int32 y2 = _nodes[p.node2].y, s2 = _nodes[p.node2].scale;
	int32 y3 = _nodes[p.node3].y, s3 = _nodes[p.node3].scale;
	if (s1 == s2 && s2 == s3)
		return (int16)s1;
	if (y1 > y2) {
		Common::swap(y1, y2);
		Common::swap(s1, s2);
	}
	if (y1 > y3) {
		Common::swap(y1, y3);
		Common::swap(s1, s3);
	}
	// After the swaps corner 1 has the smallest y; this puts the largest of the other two into
	// corner 3.
	if (y3 < y2) {
		y3 = y2;
		s3 = s2;
	}
	return interpolateScale(s3, y3, y, s1, y1);
}

// The search.

int16 PathSystem::addTemporaryNode(int16 x, int16 y, int16 edge, int16 polygon) {
	const int16 index = _nodes.getFreeSlot();
	PathNode &n = _nodes[index];
	n.clear();
	n.used = true;
	n.temporary = true;
	n.x = x;
	n.y = y;
	// The node lies either on an edge or inside a polygon, so when edge is -1 the polygon must be
	// valid.
	n.scale = edge != -1 ? calcPathEdgeScale(y, edge) : calcPathPolygonScale(y, polygon);
	_workNodeCount++;
	if (edge == -1) {
		const PathPolygon &p = _polygons[polygon];
		insertPathEdge(index, p.node1);
		insertPathEdge(index, p.node2);
		insertPathEdge(index, p.node3);
	} else if (_edges[edge].polygonCount >= 1) {
		for (int16 i = 0; i < kPolygonCount; i++) {
			const PathPolygon &p = _polygons[i];
			if (p.used && p.enabled && p.hasEdge(edge)) {
				insertPathEdge(index, p.node1);
				insertPathEdge(index, p.node2);
				insertPathEdge(index, p.node3);
			}
		}
	} else {
		insertPathEdge(index, _edges[edge].node1);
		insertPathEdge(index, _edges[edge].node2);
	}
	return index;
}

// Leaves the route in _pathResults. When the start is off the graph, the route begins at the
// nearest point on it instead.
bool PathSystem::findPath(int16 startX, int16 startY, int16 goalX, int16 goalY) {
	debug(8, "PathSystem::findPath(%d, %d, %d, %d)", startX, startY, goalX, goalY);
	_pathResultsCount = 0;
	if (_edgeCount == 0)
		return false;
	int16 startPolygon = findPathPolygonAtPos(startX, startY);
	// A disabled polygon cannot be walked in, so the start is handled as if it were outside.
	if (startPolygon != -1 && !_polygons[startPolygon].enabled)
		startPolygon = -1;
	int16 startNode = findPathNodeAtPos(startX, startY, false);
	int16 startEdge = -1;
	// A start on a node without connections succeeds with no result items, so callers must check
	// the count as well as the return value.
	if (startNode != -1 && _nodes[startNode].connectionCount == 0)
		return true;
	if (startNode == -1 && startPolygon == -1) {
		_pathHelperCount = 0;
		findClosestPointOnEdge(startX, startY, true, false, -1);
		if (_pathHelperCount == 0)
			return false;
		const PathHelper &h = _pathHelpers[0];
		startEdge = h.edge;
		if (h.node == -1) {
			startX = h.x;
			startY = h.y;
		} else {
			startNode = h.node;
			startX = _nodes[startNode].x;
			startY = _nodes[startNode].y;
		}
	}
	bool startTemporary = false;
	if (startNode == -1) {
		startNode = addTemporaryNode(startX, startY, startEdge, startPolygon);
		startTemporary = true;
	}
	const bool result = findPathCore(startNode, startEdge, startPolygon, goalX, goalY);
	if (startTemporary) {
		// The temporary start node is about to go and its slot may be used again, so items naming
		// it get the edge instead. In a route of one item both pointers name the same one, which
		// does no harm.
		if (_pathResultsCount > 0) {
			PathResultItem *ends[2] = { &_pathResults[0], &_pathResults[_pathResultsCount - 1] };
			for (PathResultItem *item : ends) {
				if (item->node == startNode) {
					item->node = -1;
					item->edge = startEdge;
				}
			}
		}
		removePathNode(startNode);
	}
	return result;
}

void PathSystem::appendResult(const PathResultItem &item) {
	if (_pathResultsCount < kResultCount)
		_pathResults[_pathResultsCount++] = item;
}

// Joins start and goal directly if possible. Where they share a polygon or an edge no line test is
// needed; otherwise the line must pass the test in addWorkPathEdge.
bool PathSystem::linkStartAndGoal(int16 s, int16 sE, int16 sP, int16 g, int16 gE, int16 gP) {
	bool direct = false;
	if (gP != -1) {
		if (sP == -1 && sE == -1)
			direct = _polygons[gP].hasNode(s);
	} else if (sP != -1) {
		direct = gE != -1 ? _polygons[sP].hasEdge(gE) : _polygons[sP].hasNode(g);
	} else {
		direct = (sE == gE && sE != -1) || findPathPolygonByEdges(sE, gE) != -1 || findPathPolygonByNodes(s, g) != -1 ||
		         (gE != -1 && _edges[gE].hasNode(s)) || findPathPolygonByNodeAndEdge(s, gE) != -1 ||
		         findPathPolygonByNodeAndEdge(g, sE) != -1;
	}
	if (direct)
		return insertPathEdge(s, g);
	return addWorkPathEdge(s, g, 1, sE, gE);
}

bool PathSystem::findPathCore(int16 startNode, int16 startEdge, int16 startPolygon, int16 goalX, int16 goalY) {
	const PathNode &start = _nodes[startNode];
	int16 goalPolygon = findPathPolygonAtPos(goalX, goalY);
	if (goalPolygon != -1 && !_polygons[goalPolygon].enabled)
		goalPolygon = -1;

	// Inside one polygon nothing can be in the way, so the route is a straight line: two items, or
	// one if start and goal are the same point.
	if (goalPolygon != -1 && goalPolygon == startPolygon) {
		PathResultItem first;
		first.x = start.x;
		first.y = start.y;
		first.polygon = startPolygon;
		first.direction = calcDirection(start.x, start.y, goalX, goalY);
		first.scale = calcPathPolygonScale(start.y, goalPolygon);
		appendResult(first);
		if (goalX != start.x || goalY != start.y) {
			PathResultItem last;
			last.x = goalX;
			last.y = goalY;
			last.polygon = startPolygon;
			last.direction = -1;
			last.scale = calcPathPolygonScale(goalY, startPolygon);
			appendResult(last);
		}
		return true;
	}

	_pathHelperCount = 0;
	int16 skipNode = -1;
	if (goalPolygon != -1) {
		int16 goalNode = findPathNodeAtPos(goalX, goalY, false);
		if (goalNode != -1 && _nodes[goalNode].connectionCount == 0) {
			skipNode = goalNode;
			goalNode = -1;
		}
		// The wanted point itself is a candidate, with neither node nor edge set; the loop below
		// knows it by that.
		if (goalNode == -1) {
			PathHelper h;
			h.x = goalX;
			h.y = goalY;
			addHelper(h);
		}
	}
	findClosestPointOnEdge(goalX, goalY, false, false, skipNode);
	if (_pathHelperCount == 0)
		return false;

	// Takes the goal candidates from the nearest on and stops at the first that can be reached, so
	// an unreachable goal still yields a route to a place close by.
	for (int c = 0; c < _pathHelperCount; c++) {
		const PathHelper h = _pathHelpers[c];
		int16 goalNode = h.node;
		const int16 goalEdge = h.edge;
		const int16 gP = (goalNode == -1 && goalEdge == -1) ? goalPolygon : -1;
		if (goalNode == -1 && goalEdge == -1 && gP == -1)
			continue;
		bool goalTemporary = false;
		if (goalNode == -1) {
			goalNode = addTemporaryNode(h.x, h.y, goalEdge, gP);
			goalTemporary = true;
		}
		_pathResultsCount = 0;
		if (goalNode == startNode) {
			const PathNode &g = _nodes[goalNode];
			PathResultItem item;
			item.x = g.x;
			item.y = g.y;
			item.edge = startEdge;
			item.node = goalNode;
			item.polygon = startPolygon;
			item.direction = -1;
			item.scale = startPolygon != -1 ? calcPathPolygonScale(g.y, startPolygon) : g.scale;
			appendResult(item);
		} else {
			// Without a direct link, start and goal are joined to every corner they can see,
			// except those of the polygon they are in, since addTemporaryNode has linked these
			// already.
			if (!linkStartAndGoal(startNode, startEdge, startPolygon, goalNode, goalEdge, gP)) {
				for (int16 j = 0; j < kPolygonCount && _edgeCount <= kEdgeCount - 1; j++) {
					const PathPolygon &p = _polygons[j];
					if (!p.used || !p.enabled)
						continue;
					const int16 corners[3] = { p.node1, p.node2, p.node3 };
					if (j != startPolygon) {
						for (int k = 0; k < 3; k++)
							addWorkPathEdge(corners[k], startNode, 1, startEdge, -1);
					}
					if (j != gP) {
						for (int k = 0; k < 3; k++)
							addWorkPathEdge(corners[k], goalNode, 1, goalEdge, -1);
					}
				}
			}
			calcPathSegment(startNode, 0, -1, -1);
			// A goal without a previous node was not reached; the start cannot get here, as that
			// case is handled above.
			if (_pathNodeHelpers[goalNode].previous != -1) {
				_currentPathResult = 0;
				processResultNode(goalNode);
				cleanupPathResult();
			}
		}
		// The node's edges are still needed by cleanupPathResult, so it is removed only after
		// that. The index is used below for comparison alone.
		if (goalTemporary)
			removePathNode(goalNode);
		if (_pathResultsCount > 0) {
			if (goalTemporary) {
				PathResultItem *ends[2] = { &_pathResults[0], &_pathResults[_pathResultsCount - 1] };
				for (PathResultItem *item : ends) {
					if (item->node == goalNode) {
						item->node = -1;
						item->edge = goalEdge;
					}
				}
			}
			return true;
		}
	}
	return false;
}

void PathSystem::clearPathNodeHelpers() {
	for (int16 i = 0; i < kNodeCount; i++) {
		_pathNodeHelpers[i].open = false;
		_pathNodeHelpers[i].level = -1;
		// The highest cost stands for not reached, so a route is usable only while its cost stays
		// below 65535.
		_pathNodeHelpers[i].cost = 0xFFFF;
		_pathNodeHelpers[i].previous = -1;
	}
	_openNodeCount = 0;
}

// Spreads out from the start in passes, one connection further each time. A node reached again
// more cheaply is opened again, and since costs only ever fall, the loop ends.
void PathSystem::calcPathSegment(int16 startNode, uint16 startCost, int16 excludedNode1, int16 excludedNode2) {
	clearPathNodeHelpers();
	_pathNodeHelpers[startNode].open = true;
	_pathNodeHelpers[startNode].level = 0;
	_pathNodeHelpers[startNode].cost = startCost;
	_openNodeCount = 1;
	int16 pass = 0;
	while (_openNodeCount > 0) {
		for (int16 n = 0; n < kNodeCount; n++) {
			PathNodeHelper &h = _pathNodeHelpers[n];
			// Nodes opened during this pass carry the next level, so those with a higher index
			// wait instead of being handled in the same pass.
			if (!h.open || h.level != pass)
				continue;
			h.open = false;
			_openNodeCount--;
			const PathNode &node = _nodes[n];
			for (int k = 0; k < PathNode::kConnectionCount; k++) {
				const PathNodeConnection &c = node.connections[k];
				if (!c.used || !c.enabled)
					continue;
				const int16 m = c.node;
				if (m < 0 || m >= kNodeCount || m == h.previous || m == excludedNode1 || m == excludedNode2)
					continue;
				// Added in 32 bits so that a long route cannot wrap to a cheap one: 40000 + 30000
				// stays 70000 and is refused.
				const uint32 sum = (uint32)h.cost + c.distance;
				PathNodeHelper &mh = _pathNodeHelpers[m];
				if (sum < mh.cost) {
					if (!mh.open) {
						mh.open = true;
						_openNodeCount++;
					}
					mh.level = pass + 1;
					mh.cost = (uint16)sum;
					mh.previous = n;
				}
			}
		}
		pass++;
	}
}

void PathSystem::processResultNode(int16 node) {
	// The chain of previous nodes from the goal back to the start, written in walking order.
	int16 chain[kNodeCount];
	int16 length = 0;
	for (int16 n = node; n != -1 && length < kNodeCount; n = _pathNodeHelpers[n].previous)
		chain[length++] = n;
	while (length > 0) {
		const int16 n = chain[--length];
		if (_currentPathResult >= kResultCount)
			break;
		const int16 previous = _pathNodeHelpers[n].previous;
		PathResultItem &item = _pathResults[_currentPathResult];
		item.x = _nodes[n].x;
		item.y = _nodes[n].y;
		item.scale = _nodes[n].scale;
		item.node = n;
		// The edge is the one walked to get here, so the first item has none. Temporary edges are
		// left out, because their index means nothing once they are removed.
		item.edge = previous == -1 ? -1 : findPathConnectionEdge(n, previous);
		if (item.edge != -1 && _edges[item.edge].temporary != 0)
			item.edge = -1;
		item.polygon = -1;
		item.direction = -1;
		_pathResultsCount++;
		_currentPathResult++;
	}
}

void PathSystem::deletePathResultItem(int16 index) {
	for (int16 i = index; i + 1 < _pathResultsCount; i++)
		_pathResults[i] = _pathResults[i + 1];
	_pathResultsCount--;
}

// Shortens the route and sets each item's direction toward the next one. It needs the connections
// of the temporary nodes, so it must run before they are removed.
void PathSystem::cleanupPathResult() {
	if (_pathResultsCount == 0)
		return;
	int16 i = 0;
	while (i < _pathResultsCount - 2) {
		// If an item is linked straight to the one after next, the item between is a detour and
		// goes. The scan starts over because the removal makes new neighbours, and directions
		// already set may have changed.
		if (findPathConnectionEdge(_pathResults[i].node, _pathResults[i + 2].node) != -1) {
			deletePathResultItem(i + 1);
			i = 0;
		} else {
			_pathResults[i].direction =
			    calcDirection(_pathResults[i].x, _pathResults[i].y, _pathResults[i + 1].x, _pathResults[i + 1].y);
			i++;
		}
	}
	if (_pathResultsCount == 2 && _pathResults[0].x == _pathResults[1].x && _pathResults[0].y == _pathResults[1].y)
		_pathResultsCount = 1;
	if (_pathResultsCount > 1) {
		PathResultItem &a = _pathResults[_pathResultsCount - 2];
		const PathResultItem &b = _pathResults[_pathResultsCount - 1];
		a.direction = calcDirection(a.x, a.y, b.x, b.y);
	}
	// The last item has nowhere to go on to, so it has no direction.
	_pathResults[_pathResultsCount - 1].direction = -1;
}

// The saved game's section.

namespace {

// Saves and loads through the same calls, so their order is the saved format. An unused slot is
// stored as its flag alone, which is why the tables are cleared before loading.
void syncTables(Common::Serializer &s, bool &built, ObjectStorage<PathNode, PathSystem::kNodeCount> &nodes,
                int16 &workNodeCount, ObjectStorage<PathEdge, PathSystem::kEdgeCount> &edges, int16 &edgeCount,
                ObjectStorage<PathPolygon, PathSystem::kPolygonCount> &polygons, int16 &polygonCount) {
	s.syncAsByte(built);
	if (s.isLoading())
		nodes.clear();
	s.syncAsSint16LE(workNodeCount);
	for (int i = 0; i < PathSystem::kNodeCount; i++) {
		PathNode &n = nodes[i];
		s.syncAsByte(n.used);
		if (!n.used)
			continue;
		s.syncAsByte(n.temporary);
		s.syncAsSint16LE(n.x);
		s.syncAsSint16LE(n.y);
		s.syncAsSint16LE(n.scale);
		s.syncAsUint16LE(n.connectionCount);
		for (int k = 0; k < PathNode::kConnectionCount; k++) {
			PathNodeConnection &c = n.connections[k];
			s.syncAsByte(c.used);
			if (!c.used)
				continue;
			s.syncAsSint16LE(c.node);
			s.syncAsSint16LE(c.edge);
			s.syncAsUint16LE(c.distance);
			s.syncAsByte(c.enabled);
		}
	}
	if (s.isLoading())
		edges.clear();
	s.syncAsSint16LE(edgeCount);
	for (int i = 0; i < PathSystem::kEdgeCount; i++) {
		PathEdge &e = edges[i];
		s.syncAsByte(e.used);
		if (!e.used)
			continue;
		// The edge's flag takes 16 bits in the saved game, unlike the single bytes elsewhere, so
		// it passes through a variable of that width.
		uint16 enabled = e.enabled ? 1 : 0;
		s.syncAsUint16LE(enabled);
		e.enabled = enabled != 0;
		s.syncAsSint16LE(e.temporary);
		s.syncAsSint16LE(e.polygonCount);
		s.syncAsSint16LE(e.node1);
		s.syncAsSint16LE(e.node2);
		s.syncAsUint16LE(e.distance);
	}
	if (s.isLoading())
		polygons.clear();
	s.syncAsSint16LE(polygonCount);
	for (int i = 0; i < PathSystem::kPolygonCount; i++) {
		PathPolygon &p = polygons[i];
		s.syncAsByte(p.used);
		if (!p.used)
			continue;
		s.syncAsByte(p.enabled);
		s.syncAsSint16LE(p.node1);
		s.syncAsSint16LE(p.node2);
		s.syncAsSint16LE(p.node3);
		s.syncAsSint16LE(p.edge1);
		s.syncAsSint16LE(p.edge2);
		s.syncAsSint16LE(p.edge3);
	}
}

} // End of anonymous namespace

// Checks loaded tables before they are used: every index must name a used slot, and the stored
// counts must match what is really there, since the other methods use both without checking again.
bool PathSystem::isValidState() const {
	int16 workNodes = 0, edgesUsed = 0;
	for (int16 i = 0; i < kEdgeCount; i++) {
		const PathEdge &e = _edges[i];
		if (!e.used)
			continue;
		edgesUsed++;
		if (!isNodeUsed(e.node1) || !isNodeUsed(e.node2) || e.node1 == e.node2)
			return false;
	}
	for (int16 i = 0; i < kNodeCount; i++) {
		const PathNode &n = _nodes[i];
		if (!n.used)
			continue;
		if (n.temporary)
			workNodes++;
		int16 used = 0;
		for (int k = 0; k < PathNode::kConnectionCount; k++) {
			const PathNodeConnection &c = n.connections[k];
			if (!c.used)
				continue;
			used++;
			// Every connection stands for an edge between this node and the other one.
			if (!isNodeUsed(c.node) || !isEdgeUsed(c.edge) || !_edges[c.edge].hasNode(i) ||
			    !_edges[c.edge].hasNode(c.node))
				return false;
		}
		if (used != n.connectionCount)
			return false;
	}
	for (int16 i = 0; i < kPolygonCount; i++) {
		const PathPolygon &p = _polygons[i];
		if (!p.used)
			continue;
		if (!isNodeUsed(p.node1) || !isNodeUsed(p.node2) || !isNodeUsed(p.node3) || !isEdgeUsed(p.edge1) ||
		    !isEdgeUsed(p.edge2) || !isEdgeUsed(p.edge3))
			return false;
	}
	return workNodes == _workNodeCount && edgesUsed == _edgeCount;
}

bool PathSystem::syncState(Common::Serializer &s) {
	if (s.isSaving()) {
		syncTables(s, _pathSystemBuilt, _nodes, _workNodeCount, _edges, _edgeCount, _polygons, _polygonCount);
		return !s.err();
	}
	// Loads into a separate object first, so a damaged or cut-off section leaves the current graph
	// as it was.
	Common::ScopedPtr<PathSystem> staging(new PathSystem());
	syncTables(s, staging->_pathSystemBuilt, staging->_nodes, staging->_workNodeCount, staging->_edges,
	           staging->_edgeCount, staging->_polygons, staging->_polygonCount);
	if (s.err() || !staging->isValidState())
		return false;
	_pathSystemBuilt = staging->_pathSystemBuilt;
	_nodes = staging->_nodes;
	_workNodeCount = staging->_workNodeCount;
	_edges = staging->_edges;
	_edgeCount = staging->_edgeCount;
	_polygons = staging->_polygons;
	_polygonCount = staging->_polygonCount;
	// Old results name nodes and edges of the graph just replaced, so they are dropped. The
	// temporary edges came with the saved tables, so nothing has to be built again.
	_pathResultsCount = 0;
	return true;
}

} // End of namespace Tormvale
