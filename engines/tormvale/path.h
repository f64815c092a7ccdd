#ifndef TORMVALE_PATH_H
#define TORMVALE_PATH_H

// The walkable ground of a scene: nodes carrying an actor scale, edges between two nodes and
// triangles (polygons) whose three sides are edges. Inside an enabled polygon an actor walks in
// straight lines, elsewhere only along edges. The scene's scripts build the graph; the system adds
// temporary edges between the corners of polygons wherever a straight line stays on walkable
// ground, and the path search turns a start and a goal into a short list of route points.

#include "common/types.h"

#include "tormvale/objectstorage.h"

namespace Common {
class Serializer;
}

namespace Tormvale {

// The game's own distance: the larger of |dx| and |dy| plus half the smaller one (1.5 times when
// they are equal), 16-bit throughout.
uint16 calcDistance(int16 x1, int16 y1, int16 x2, int16 y2);

// The direction from point 1 to point 2, clockwise from up (0 up, 2 right, 4 down, 6 left); -1 for
// identical points.
int16 calcDirection(int16 x1, int16 y1, int16 x2, int16 y2);

// The scale at `at` on the way from an anchor point to another, as the game works it out:
// anchorScale - (anchorAt - at) * (anchorScale - otherScale) / (anchorAt - otherAt), the product
// in 32 bits (wrapping where it does not fit), divided toward zero, the result kept in 16 bits;
// the anchor's scale where both points stand at the same place.
int16 interpolateScale(int32 anchorScale, int32 anchorAt, int32 at, int32 otherScale, int32 otherAt);

struct PathNodeConnection {
	bool used;
	int16 node;
	int16 edge;
	uint16 distance;
	bool enabled;

	PathNodeConnection() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		node = edge = -1;
		distance = 0;
		enabled = false;
	}
};

struct PathNode {
	enum { kConnectionCount = 30 };
	bool used;
	bool temporary;
	int16 x, y;
	int16 scale;
	int16 connectionCount;
	ObjectStorage<PathNodeConnection, kConnectionCount> connections;

	PathNode() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = temporary = false;
		x = y = scale = 0;
		connectionCount = 0;
		connections.clear();
	}
};

struct PathEdge {
	bool used;
	bool enabled;
	int16 temporary;    // 1 for an edge the system made, 0 for a script edge
	int16 polygonCount; // enabled polygons that have this edge as a side
	int16 node1, node2;
	uint16 distance;

	PathEdge() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = enabled = false;
		temporary = polygonCount = 0;
		node1 = node2 = -1;
		distance = 0;
	}
	bool hasNode(int16 n) const { return node1 == n || node2 == n; }
};

struct PathPolygon {
	bool used;
	bool enabled;
	int16 node1, node2, node3;
	int16 edge1, edge2, edge3; // node1-node2, node2-node3, node3-node1

	PathPolygon() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = enabled = false;
		node1 = node2 = node3 = -1;
		edge1 = edge2 = edge3 = -1;
	}
	bool hasEdge(int16 e) const { return edge1 == e || edge2 == e || edge3 == e; }
	bool hasNode(int16 n) const { return node1 == n || node2 == n || node3 == n; }
};

// A place where a queried point may land on the graph.
struct PathHelper {
	int16 edge; // the point lies inside this edge; -1 for a node or a free point
	int16 node; // the point stands for this node; -1 otherwise
	int16 x, y;
	uint16 distance0; // from the queried point (the sort key)
	uint16 distance1; // to the edge's node1
	uint16 distance2; // to the edge's node2

	PathHelper() : edge(-1), node(-1), x(0), y(0), distance0(0), distance1(0), distance2(0) {}
};

struct PathNodeHelper {
	int16 level;
	bool open;
	uint16 cost;
	int16 previous;

	PathNodeHelper() : level(-1), open(false), cost(0xFFFF), previous(-1) {}
};

// One point of a route.
struct PathResultItem {
	int16 x, y;
	int16 edge;
	int16 node;
	int16 polygon;
	int16 direction;
	int16 scale;

	PathResultItem() : x(0), y(0), edge(-1), node(-1), polygon(-1), direction(-1), scale(100) {}
};

class PathSystem {
public:
	enum {
		kNodeCount = 50,
		kEdgeCount = 450,
		kPolygonCount = 50,
		kHelperCount = 450,
		kResultCount = 452
	};

	PathSystem();

	// Building the graph from the scene's scripts. Indexes outside the tables, slots already in use
	// and ends that are not nodes are refused with a warning.
	void addPathNode(int16 nodeIndex, int16 x, int16 y, int16 scale);
	void addPathEdge(int16 edgeIndex, int16 nodeIndex1, int16 nodeIndex2, bool enabled);
	bool addPathPolygon(int16 polyIndex, int16 nodeIndex1, int16 nodeIndex2, int16 nodeIndex3, bool enabled);
	void setPathEdgeOrPolygonEnabled(int16 type, int16 index, bool enabled);
	void togglePathSystem(int16 flag);
	void setPathSystemBuilt(bool built) { _pathSystemBuilt = built; }
	bool isPathSystemBuilt() const { return _pathSystemBuilt; }
	void clearPathWalker();

	bool isNodeUsed(int16 n) const { return n >= 0 && n < kNodeCount && _nodes[n].used; }
	bool isEdgeUsed(int16 e) const { return e >= 0 && e < kEdgeCount && _edges[e].used; }
	bool isPolygonUsed(int16 p) const { return p >= 0 && p < kPolygonCount && _polygons[p].used; }
	const PathNode &getNode(int16 n) const { return _nodes[n]; }
	const PathEdge &getEdge(int16 e) const { return _edges[e]; }
	const PathPolygon &getPolygon(int16 p) const { return _polygons[p]; }
	int16 getWorkNodeCount() const { return _workNodeCount; }
	int16 getEdgeCount() const { return _edgeCount; }
	int16 getPolygonCount() const { return _polygonCount; }

	// The edge of the first connection of node a that leads to b, enabled or not; -1 when none.
	int16 findPathConnectionEdge(int16 a, int16 b) const;
	uint16 calcPathNodesDistance(int16 a, int16 b) const;

	void setPathEdgeEnabled(int16 index, bool enabled);
	void setPathPolygonEnabled(int16 index, bool enabled);
	void buildPathSystem();
	void clearPathSystem();
	bool insertPathEdge(int16 a, int16 b);
	bool addWorkPathEdge(int16 a, int16 b, int16 minCrossings, int16 excludedEdge1, int16 excludedEdge2);
	static bool path24D5B(int16 x1, int16 y1, int16 x2, int16 y2, int16 x3, int16 y3, int16 x4, int16 y4);
	void removePathNode(int16 n);
	void removePathEdge(int16 e);
	void removePathEdgeByPathNodeIndex(int16 n);
	void unlinkPathNodeConnection(int16 a, int16 b);

	// The route from the start to the goal (or to the nearest reachable point of the graph).
	bool findPath(int16 startX, int16 startY, int16 goalX, int16 goalY);
	const PathResultItem *getPathResults() const { return _pathResults; }
	int16 getPathResultsCount() const { return _pathResultsCount; }

	static bool calcPathHelperEdge(int16 x1, int16 y1, int16 &x, int16 &y, int16 x2, int16 y2);
	int16 findPathPolygonAtPos(int16 x, int16 y) const;
	int16 findPathNodeAtPos(int16 x, int16 y, bool flag) const;
	uint16 adjustToClosestPointOnLine(int16 &x, int16 &y, int16 nodeA, int16 nodeB) const;
	void findClosestPointOnEdge(int16 x, int16 y, bool includeDisabled, bool flag, int16 skipNode);
	int16 findPathPolygonByEdges(int16 e1, int16 e2) const;
	int16 findPathPolygonByNodes(int16 a, int16 b) const;
	int16 findPathPolygonByNodeAndEdge(int16 node, int16 edge) const;
	int16 calcPathEdgeScale(int16 y, int16 edge) const;
	int16 calcPathPolygonScale(int16 y, int16 polygon) const;
	const PathHelper *getPathHelpers() const { return _pathHelpers; }
	int16 getPathHelperCount() const { return _pathHelperCount; }

	// The graph's section of a saved game. Loading reads into a staging copy and keeps the running
	// graph when the section does not hold together (an index outside its table, a connection
	// without its edge, counts that disagree with the records); it then returns false.
	bool syncState(Common::Serializer &s);

private:
	bool findPathCore(int16 startNode, int16 startEdge, int16 startPolygon, int16 goalX, int16 goalY);
	int16 addTemporaryNode(int16 x, int16 y, int16 edge, int16 polygon);
	bool linkStartAndGoal(int16 s, int16 sE, int16 sP, int16 g, int16 gE, int16 gP);
	void addConnection(int16 node, int16 other, int16 edge, uint16 distance, bool enabled);
	void addHelper(const PathHelper &helper);
	void calcPathSegment(int16 startNode, uint16 startCost, int16 excludedNode1, int16 excludedNode2);
	void clearPathNodeHelpers();
	void processResultNode(int16 node);
	void cleanupPathResult();
	void deletePathResultItem(int16 index);
	void appendResult(const PathResultItem &item);
	bool isValidState() const;

	bool _pathSystemBuilt;
	ObjectStorage<PathNode, kNodeCount> _nodes;
	int16 _workNodeCount;
	ObjectStorage<PathEdge, kEdgeCount> _edges;
	int16 _edgeCount;
	ObjectStorage<PathPolygon, kPolygonCount> _polygons;
	int16 _polygonCount;

	PathHelper _pathHelpers[kHelperCount];
	int16 _pathHelperCount;
	PathNodeHelper _pathNodeHelpers[kNodeCount];
	int16 _openNodeCount;
	PathResultItem _pathResults[kResultCount];
	int16 _pathResultsCount;
	int16 _currentPathResult;
};

} // End of namespace Tormvale

#endif
