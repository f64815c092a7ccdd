#ifndef TOVAN_PATHFINDING_H
#define TOVAN_PATHFINDING_H

// The scene's walk map and route nodes.
//
// Every pixel of the 8-bit walk map is at once a walkability and a height: 0..199 is walkable
// ground standing that many pixels high, 200..239 are zones whose walk value a script sets (255,
// blocking, while no override is active), 240..255 block. Up to 16 route nodes with up to four
// neighbours each lead walks around obstacles. Coordinates are signed 16-bit; note that
// walkabilityAt and isLineWalkable take the row before the column.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

namespace Tovan {

struct PathfindingPoint {
	byte index = 0;                   // 0-based place in the scene's node table
	Common::Point position;
	Common::Array<byte> neighbours;   // 1-based node numbers

	PathfindingPoint() {}
	PathfindingPoint(const PathfindingPoint &) = default;
	PathfindingPoint(PathfindingPoint &&) = default;
	PathfindingPoint &operator=(const PathfindingPoint &) = default;
	PathfindingPoint &operator=(PathfindingPoint &&) = default;
	~PathfindingPoint() {}
};

struct PathfindingAreaOverride {
	bool active = false;
	uint16 areaId = 0;        // zone 200..239
	uint16 overrideValue = 0; // walk value the zone takes
};

struct PathRoute {
	Common::Array<uint16> nodes; // 1-based node numbers
	int16 startIndex = 0;        // first entry of nodes to walk to
	Common::Point waypoint;      // where the walk goes first
	bool success = false;
};

class Pathfinding {
public:
	// Cost of a node from which the target cannot be reached, and of a pair of points that
	// have no straight walkable line.
	static const int kUnreachable = 30583;
	static const int kNoLine = 1280;
	static const uint kMaxNodes = 16;

	Graphics::ManagedSurface walkMap;
	Common::Array<PathfindingPoint> nodes;
	Common::Array<PathfindingAreaOverride> walkOverrides;
	uint16 areaRemap[40];
	uint16 numNodes = 0;
	uint32 searchChain[17];
	uint32 searchDepth = 0;
	// The chains the last route search evaluated (scratch state like the two above).
	uint32 searchSteps = 0;

	Pathfinding();
	~Pathfinding();

	void createMap(int16 width, int16 height);

	uint16 walkabilityAt(int16 y, int16 x) const;
	uint16 walkabilityAt(const Common::Point &p) const { return walkabilityAt(p.y, p.x); }
	uint16 areaAt(uint16 x, uint16 y) const;
	static bool isWalkabilityBlocking(uint16 value) { return (int16)value >= 200; }
	static bool isWalkabilityWalkable(uint16 value) { return (int16)value < 200; }

	bool getWalkOverride(uint16 zone, uint16 &value) const;
	void setWalkOverride(uint16 zone, uint16 value);
	void removeWalkOverride(uint16 zone);
	void clearWalkOverrides() { walkOverrides.clear(); }
	void clearAreaOverrides();
	uint16 areaOverrideAt(uint16 zone) const;
	uint16 nodeCount() const { return numNodes; }

	// Moves a clicked point onto walkable ground, falling back towards (fallbackX, fallbackY).
	void snapToWalkable(int16 &y, int16 &x, int16 fallbackY, int16 fallbackX) const;
	// Whether the straight line stepped from (x2, y2) to (x1, y1) touches no blocking pixel.
	bool isLineWalkable(int16 y1, int16 x1, int16 y2, int16 x2) const;
	int euclideanDistance(const Common::Point &a, const Common::Point &b) const;
	int walkableDistance(uint16 m, uint16 n) const;

	void floodFillConnectedNodes(int n, bool *reached, int count) const;
	bool canNodeConnectSourceToTarget(int n, const Common::Point &target, const Common::Point &source,
		const bool *reach, int count) const;
	int computeMinCostToReachable(int n, int from, const bool *reach, int count, const Common::Point &target);

	PathRoute calculateRoute(const Common::Point &from, const Common::Point &to);

	// Pushes (x, y) one pixel at a time away from blocking pixels within two pixels of it,
	// each step only onto walkable ground. Shared with the characters' arrival.
	void nudgeFromEdges(int16 &x, int16 &y) const;

private:
	const Common::Point &nodePos(int n) const { return nodes[n - 1].position; }
	bool validNode(int n) const { return n >= 1 && n <= (int)numNodes && n <= (int)nodes.size(); }
	byte pixelAt(int16 x, int16 y) const;
};

} // namespace Tovan

#endif
