#ifndef ZANDORI_WALK_H
#define ZANDORI_WALK_H

// Walking over the room's walk boxes: the target is clamped into the nearest box, a chain of
// touching boxes is found by depth-first search, and the chain becomes a few straight steps.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"

#include "zandori/records.h"

namespace Zandori {

static const uint8 kNoBox = 255;
static const int kMaxRoute = 100;

enum MovementFlag {
	kMoveRight = 1 << 0,
	kMoveLeft = 1 << 1,
	kMoveDown = 1 << 2,
	kMoveUp = 1 << 3
};

struct MovementStep {
	byte flags = 0;
	uint16 dx = 0;
	uint16 dy = 0;
};

struct PathContext {
	Common::Array<byte> route;          // box numbers, ended by 255
	Common::Array<MovementStep> steps;
	uint16 routeLength = 0;
	uint16 stepCount = 0;
};

bool isPointInWalkbox(const WalkBox &box, int x, int y);
uint8 findWalkboxForPoint(const Common::Array<WalkBox> &boxes, int x, int y);
bool areWalkboxesAdjacent(const WalkBox &a, const WalkBox &b);
void clearVisitedFlags(Common::Array<WalkBox> &boxes);
uint8 getAdjacentWalkbox(Common::Array<WalkBox> &boxes, uint8 current);
// Returns the route length, 0 when there is no route.
uint16 buildWalkboxPath(Common::Array<WalkBox> &boxes, uint8 start, uint8 destination, Common::Array<byte> &route);
void calculateMovementToTarget(int x, int y, const WalkBox &box, MovementStep &step);
uint16 generateMovementSteps(const Common::Array<WalkBox> &boxes, const Common::Array<byte> &route, uint16 routeLength,
                             int startX, int startY, int targetX, int targetY, Common::Array<MovementStep> &steps);
// The point to walk to for (x, y), or for the bottom centre of the hot spot when one is given.
Common::Point calculateWalkTarget(const Common::Array<WalkBox> &boxes, int x, int y, const HotSpot *hotSpot);
bool findPath(int startX, int startY, int targetX, int targetY, Common::Array<WalkBox> &boxes, PathContext &path);
// Moves a sprite by an animation's movement word.
void applyMovement(int16 &x, int16 &y, uint8 &z, uint16 movementFlags);

} // End of namespace Zandori

#endif
