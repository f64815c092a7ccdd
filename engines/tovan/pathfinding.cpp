/*
 * Finds ground to stand on and routes to walk, on a map of one byte per pixel and a graph of nodes
 * joined by neighbour lists. Two tables change what map values 200 to 239 mean: one for walking,
 * one for areas. The straight-line test underlies the route code: it decides which nodes see the
 * start, the target and each other. Node numbers run from 1, so node n is nodes[n - 1]. A route
 * search keeps its chain and depth in members, so two searches must not overlap on one object.
 */
#include "tovan/pathfinding.h"

#include "common/debug.h"

namespace Tovan {

Pathfinding::Pathfinding() {
	for (uint i = 0; i < 40; ++i)
		areaRemap[i] = 0;
	for (uint i = 0; i < 17; ++i)
		searchChain[i] = 0;
}

Pathfinding::~Pathfinding() {
}

// Fills the new map with 0. The walk overrides and the area remapping are left as they were.
void Pathfinding::createMap(int16 width, int16 height) {
	walkMap.free();
	walkMap.create(width, height);
	if (width > 0 && height > 0) {
		for (int y = 0; y < height; ++y) {
			byte *row = (byte *)walkMap.getBasePtr(0, y);
			for (int x = 0; x < width; ++x)
				row[x] = 0;
		}
	}
}

// Does no bounds check; both callers test the coordinates first.
byte Pathfinding::pixelAt(int16 x, int16 y) const {
	return *(const byte *)walkMap.getBasePtr(x, y);
}

// Takes y before x. Outside the map the value is 0; values 200 to 239 are zones, which give their
// active override or else 255, and other values stand for themselves.
uint16 Pathfinding::walkabilityAt(int16 y, int16 x) const {
	if (x < 0 || y < 0 || x >= walkMap.w || y >= walkMap.h)
		return 0;
	byte v = pixelAt(x, y);
	if (v < 200 || v > 239)
		return v;
	uint16 value;
	if (getWalkOverride(v, value))
		return value;
	return 255;
}

uint16 Pathfinding::areaAt(uint16 x, uint16 y) const {
	// The sizes are tested for being positive before the casts, and a negative coordinate arrives
	// here as a large unsigned one and fails the comparison.
	if (walkMap.w <= 0 || walkMap.h <= 0 || x >= (uint16)walkMap.w || y >= (uint16)walkMap.h)
		return 0;
	byte v = pixelAt((int16)x, (int16)y);
	if (v < 200 || v >= 250)
		return v;
	// Values 240 to 249 have no remap slot and get 0 here, so they keep their own value, as does a
	// zone remapped to anything below 200.
	uint16 r = areaOverrideAt(v);
	return r >= 200 ? r : v;
}

bool Pathfinding::getWalkOverride(uint16 zone, uint16 &value) const {
	for (uint i = 0; i < walkOverrides.size(); ++i) {
		if (walkOverrides[i].active && walkOverrides[i].areaId == zone) {
			value = walkOverrides[i].overrideValue;
			return true;
		}
	}
	return false;
}

// Drops the zone's old entries before adding the new one, so that getWalkOverride, which takes the
// first active match, cannot return an outdated value.
void Pathfinding::setWalkOverride(uint16 zone, uint16 value) {
	for (uint i = 0; i < walkOverrides.size();) {
		if (walkOverrides[i].areaId == zone)
			walkOverrides.remove_at(i);
		else
			++i;
	}
	PathfindingAreaOverride o;
	o.active = true;
	o.areaId = zone;
	o.overrideValue = value;
	walkOverrides.push_back(o);
}

void Pathfinding::removeWalkOverride(uint16 zone) {
	for (uint i = 0; i < walkOverrides.size(); ++i) {
		if (walkOverrides[i].areaId == zone) {
			walkOverrides.remove_at(i);
			return;
		}
	}
}

// Resets the area remapping only; the walk overrides stay in force.
void Pathfinding::clearAreaOverrides() {
	for (uint i = 0; i < 40; ++i)
		areaRemap[i] = 0;
}

uint16 Pathfinding::areaOverrideAt(uint16 zone) const {
	if (zone < 200 || zone > 239)
		return 0;
	return areaRemap[zone - 200];
}

// Pushes the point away from blocked pixels up to two away on each axis. With both pixels to the
// right blocked and the left free, cx is -2 and x moves up to two pixels left; blocks on both
// sides cancel out.
void Pathfinding::nudgeFromEdges(int16 &x, int16 &y) const {
	int cx = 0, cy = 0;
	for (int d = 1; d <= 2; ++d) {
		if (isWalkabilityBlocking(walkabilityAt(y, (int16)(x + d))))
			--cx;
		if (isWalkabilityBlocking(walkabilityAt(y, (int16)(x - d))))
			++cx;
		if (isWalkabilityBlocking(walkabilityAt((int16)(y + d), x)))
			--cy;
		if (isWalkabilityBlocking(walkabilityAt((int16)(y - d), x)))
			++cy;
	}
	while (cx != 0 || cy != 0) {
		if (cx != 0) {
			int s = cx > 0 ? 1 : -1;
			int16 nx = (int16)(x + s);
			if (isWalkabilityWalkable(walkabilityAt(y, nx)))
				x = nx;
			// Counts down even when the step was refused, otherwise the loop would not end beside
			// an obstacle.
			cx -= s;
		}
		if (cy != 0) {
			int s = cy > 0 ? 1 : -1;
			int16 ny = (int16)(y + s);
			if (isWalkabilityWalkable(walkabilityAt(ny, x)))
				y = ny;
			cy -= s;
		}
	}
}

void Pathfinding::snapToWalkable(int16 &y, int16 &x, int16 fallbackY, int16 fallbackX) const {
	const int16 W = walkMap.w, H = walkMap.h;
	if (W <= 0 || H <= 0)
		return;
	const int16 y0 = y;
	if (y < 0)
		y = 0;
	// Walk down the clicked column to the first ground point shown at or below the click.
	while (y < H - 1) {
		uint16 v = walkabilityAt(y, x);
		// The walkability value also serves as the number of rows the point is shown above its map
		// row: for a click at row 100, value 20 at row 120 fits, since 120 - 20 = 100.
		if (isWalkabilityWalkable(v) && (int)y - (int)v >= (int)y0)
			break;
		++y;
	}
	// A lower row whose shown point is exactly the clicked row wins.
	for (int i = y; i < H; ++i) {
		// There is no break, so the lowest matching row is kept.
		if ((int)i - (int)walkabilityAt(i, x) == (int)y0)
			y = i;
	}
	// The walk down ran out of map on a blocked pixel: climb to the nearest row that is not
	// blocked.
	if (y == H - 1 && isWalkabilityBlocking(walkabilityAt(y, x))) {
		while (y > 0 && isWalkabilityBlocking(walkabilityAt(y, x)))
			--y;
	}
	// The column gave nothing, so search the clicked row sideways towards the fallback, or to the
	// right when both share a column. If that ends blocked at the map's edge, the fallback point
	// is taken.
	if (isWalkabilityBlocking(walkabilityAt(y, x))) {
		y = y0;
		int s = fallbackX < x ? -1 : 1;
		while (x >= 0 && x < W && !isWalkabilityWalkable(walkabilityAt(y, x))) {
			int16 nx = (int16)(x + s);
			if (nx < 0 || nx >= W)
				break;
			x = nx;
		}
		if (isWalkabilityBlocking(walkabilityAt(y, x))) {
			x = fallbackX;
			y = fallbackY;
		}
	}
	nudgeFromEdges(x, y);
}

// Steps from the second point to the first, so swapping the ends can test different pixels. The
// starting pixel is not tested unless both points are equal.
bool Pathfinding::isLineWalkable(int16 y1, int16 x1, int16 y2, int16 x2) const {
	int16 x = x2, y = y2;
	// The error term is wide: it stays below dx + dy, which for points at the ends of the 16-bit
	// range passes 65535, where a 16-bit term would wrap and the line might never end. Below
	// that it takes the same values.
	const uint32 dx = (uint32)(x2 > x1 ? x2 - x1 : x1 - x2);
	const uint32 dy = (uint32)(y2 > y1 ? y2 - y1 : y1 - y2);
	uint32 e = 0;
	bool result = true;
	do {
		bool yStep;
		if (e >= dx) {
			yStep = true;
			if (y < y1)
				++y;
			else if (y > y1)
				--y;
			e -= dx;
		} else {
			yStep = false;
			if (x < x1)
				++x;
			else if (x > x1)
				--x;
			e += dy;
		}
		// Only pixels reached by a step on the longer axis count. With dx 4 and dy 2 the steps are
		// x, x, y, x, x, y, and the pixels after the two y steps, the end point among them, are
		// not tested.
		bool longAxis = yStep ? (dx <= dy) : (dx > dy);
		if (longAxis && isWalkabilityBlocking(walkabilityAt(y, x)))
			result = false;
	} while (x != x1 || y != y1);
	return result;
}

// The square root rounded up, capped at kNoLine: a squared distance of 10 gives 4.
int Pathfinding::euclideanDistance(const Common::Point &a, const Common::Point &b) const {
	const uint64 d2 = a.sqrDist(b);
	for (uint64 i = 0; i < (uint64)kNoLine; ++i) {
		if (i * i >= d2)
			return (int)i;
	}
	return kNoLine;
}

// Bisection towards the distance whose square is d2, from r with a first half-step of s / 2.
static int bisectDistance(uint64 d2, int r, int s) {
	// The result is approximate. From 640 with s 640 the steps are 320, 160, 80, 40, 20, 10, 5, 2,
	// 1, so it lies between 2 and 1278; a true distance of 100 gives 98.
	do {
		s /= 2;
		if (d2 <= (uint64)r * (uint64)r)
			r -= s;
		else
			r += s;
	} while (s > 1);
	return r;
}

int Pathfinding::walkableDistance(uint16 m, uint16 n) const {
	if (!validNode(m) || !validNode(n))
		return kNoLine;
	const Common::Point &pm = nodePos(m), &pn = nodePos(n);
	// Line (node n) -> (node m).
	if (!isLineWalkable(pm.y, pm.x, pn.y, pn.x))
		return kNoLine;
	return bisectDistance(pm.sqrDist(pn), 640, 640);
}

// True when entry i of a neighbour list names a node an earlier entry names. The search passes
// such an entry over: it would give the cost the first one gave, which a later equal cost does
// not replace, and trying it again at every node of a chain multiplies the chains searched (four
// entries naming one node, along a line of 16 nodes, are 4^15 chains for one walk).
static bool namedBefore(const Common::Array<byte> &nb, uint i) {
	for (uint k = 0; k < i; ++k) {
		if (nb[k] == nb[i])
			return true;
	}
	return false;
}

void Pathfinding::floodFillConnectedNodes(int n, bool *reached, int count) const {
	// The range test must come before reached[n] is read, and the mark is what ends the recursion
	// on cycles. Links are followed only in the direction they are listed.
	if (n < 1 || n > count || !validNode(n) || reached[n])
		return;
	reached[n] = true;
	const Common::Array<byte> &nb = nodes[n - 1].neighbours;
	for (uint i = 0; i < nb.size(); ++i)
		floodFillConnectedNodes(nb[i], reached, count);
}

bool Pathfinding::canNodeConnectSourceToTarget(int n, const Common::Point &target, const Common::Point &source,
		const bool *reach, int count) const {
	if (!validNode(n))
		return false;
	const Common::Point &pn = nodePos(n);
	if (!isLineWalkable(pn.y, pn.x, source.y, source.x))
		return false;
	bool reached[kMaxNodes + 1] = {};
	floodFillConnectedNodes(n, reached, count > (int)kMaxNodes ? (int)kMaxNodes : count);
	bool fromSource = false, toTarget = false;
	for (int i = 1; i <= (int)kMaxNodes; ++i) {
		if (!reached[i])
			continue;
		const Common::Point &pi = nodePos(i);
		if (!fromSource && isLineWalkable(pi.y, pi.x, source.y, source.x))
			fromSource = true;
		// A given reach table already holds this same line test for each node, which saves walking
		// the lines again for every candidate.
		if (!toTarget && (reach ? reach[i] : isLineWalkable(target.y, target.x, pi.y, pi.x)))
			toTarget = true;
	}
	return fromSource && toTarget;
}

// Depth-first search for the cheapest chain from node n to a node that sees the target. A node
// with reach set ends its chain, and nodes already on the chain are skipped, so cycles cannot
// recur.
int Pathfinding::computeMinCostToReachable(int n, int from, const bool *reach, int count, const Common::Point &target) {
	// The depth test keeps the chain index below from passing kMaxNodes. Returning here is fine
	// only because searchDepth has not been raised yet.
	if (!validNode(n) || n > count || searchDepth >= kMaxNodes)
		return kUnreachable;
	++searchDepth;
	++searchSteps;
	searchChain[searchDepth] = (uint32)n;
	int cost;
	const Common::Point &pn = nodePos(n);
	if (reach[n]) {
		// Line target -> (node n).
		if (isLineWalkable(pn.y, pn.x, target.y, target.x))
			cost = bisectDistance(pn.sqrDist(target), 640, 320);
		else
			cost = kNoLine;
	} else {
		int best = kUnreachable, via = 0;
		const Common::Array<byte> &nb = nodes[n - 1].neighbours;
		for (uint i = 0; i < nb.size(); ++i) {
			int m = nb[i];
			if (m == from || m == n || !validNode(m) || m > count || namedBefore(nb, i))
				continue;
			bool inChain = false;
			for (uint32 k = 1; k < searchDepth; ++k) {
				if (searchChain[k] == (uint32)m)
					inChain = true;
			}
			if (inChain)
				continue;
			int c = computeMinCostToReachable(m, n, reach, count, target);
			if (c < best) {
				best = c;
				via = m;
			}
		}
		cost = best < kUnreachable ? best + walkableDistance((uint16)via, (uint16)n) : kUnreachable;
	}
	--searchDepth;
	return cost;
}

PathRoute Pathfinding::calculateRoute(const Common::Point &from, const Common::Point &to) {
	PathRoute route;
	route.waypoint = to;
	searchSteps = 0;
	int N = nodeCount();
	if (N > (int)nodes.size())
		N = (int)nodes.size();
	if (N > (int)kMaxNodes)
		N = (int)kMaxNodes;

	bool reach[kMaxNodes + 1] = {};
	for (int i = 1; i <= N; ++i) {
		const Common::Point &p = nodePos(i);
		reach[i] = isLineWalkable(to.y, to.x, p.y, p.x); // line (node i) -> to
	}

	int best = kUnreachable, entry = 0;
	for (int j = 1; j <= N; ++j) {
		int d = euclideanDistance(nodePos(j), to) + euclideanDistance(nodePos(j), from);
		// The straight distances are compared first because the connection test floods the graph.
		// On equal sums the lower node number wins.
		if (d < best && canNodeConnectSourceToTarget(j, to, from, reach, N)) {
			best = d;
			entry = j;
		}
	}
	if (!entry) {
		// Both failures return no nodes and the target as waypoint; startIndex is 1 when no entry
		// node exists and 0 when a leg is blocked.
		route.startIndex = 1;
		return route;
	}

	route.nodes.push_back((uint16)entry);
	int cur = entry;
	// Searches afresh from each node reached. If no neighbour qualifies, cur stays the same and
	// the limit of 17 entries ends the loop.
	while (!reach[cur] && route.nodes.size() < 17) {
		int next = cur, bestCost = kUnreachable;
		const Common::Array<byte> &nb = nodes[cur - 1].neighbours;
		for (uint i = 0; i < nb.size(); ++i) {
			int m = nb[i];
			if (!validNode(m) || m > N || namedBefore(nb, i))
				continue;
			// 0x7FFF matches no neighbour, as the lists hold bytes, so no node is excluded as the
			// previous one.
			int c = computeMinCostToReachable(m, 0x7FFF, reach, N, to);
			if (c >= kUnreachable)
				continue;
			c += walkableDistance((uint16)m, (uint16)cur);
			if (c < bestCost) {
				bestCost = c;
				next = m;
			}
		}
		cur = next;
		route.nodes.push_back((uint16)cur);
	}

	for (uint k = 0; k + 1 < route.nodes.size(); ++k) {
		const Common::Point &a = nodePos(route.nodes[k]), &b = nodePos(route.nodes[k + 1]);
		if (!isLineWalkable(b.y, b.x, a.y, a.x)) {
			route.nodes.clear();
			route.startIndex = 0;
			route.waypoint = to;
			return route;
		}
	}

	// Skips leading nodes while the next one is in a straight line from the start. For nodes 3, 5,
	// 8 with 5 visible and 8 not, startIndex is 1 and the waypoint is node 5; node 3 stays in the
	// list.
	route.startIndex = 0;
	while ((uint)(route.startIndex + 1) < route.nodes.size()) {
		const Common::Point &p = nodePos(route.nodes[route.startIndex + 1]);
		if (!isLineWalkable(p.y, p.x, from.y, from.x))
			break;
		++route.startIndex;
	}
	route.waypoint = nodePos(route.nodes[route.startIndex]);
	route.success = true;
	return route;
}

} // namespace Tovan
