#ifndef QUORVAINE_ROOM_ACTOR_PLACEMENT_H
#define QUORVAINE_ROOM_ACTOR_PLACEMENT_H

#include "common/str.h"

#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class Entity;

// The largest scale a figure is drawn at. A room's slope, or a depth far outside the room,
// would otherwise ask for frames of any size.
const float kMaxRoomDepthScale = 4.0f;

// The room's perspective scale for an actor at `depth`: 1.0 without a slope, else
// 1 - (depth - fullScaleDepth) * slope, with 1.0 for a negative result (or one that is not a
// number), and at most kMaxRoomDepthScale.
float computeRoomDepthScale(const RoomSetupState &setup, float depth);

// Whether a figure may stand at (x, y, depth) in the room: x and y no further than a screen
// beyond its edges, the depth no further from the room's depths (near, far, full scale,
// entrance) than their span, or 100 units when they span less. What a saved game places
// outside this is damage.
bool roomAllowsPlacement(const RoomSetupState &setup, int32 x, int32 y, int32 depth);

// Brings x and the depth to the nearest the room allows (as roomAllowsPlacement), so that a
// figure sent beyond them stands where a saved game may hold it.
void keepPlacementInRoom(const RoomSetupState &setup, int32 &x, int32 &depth);

// A position made from a placement and a frame's size and offsets, kept within 32 bits so
// that adding the offsets back cannot overflow.
int32 placedCoordinate(int64 v);

// Stands the actor's current frame with its bottom centre on (x, y) at the anchor depth
// depth - floor(max(extent, 0) / 2), scaled for that depth. False when the actor has no
// current frame; `label` is not read.
bool applyRoomActorPlacement(const RoomSetupState &setup, Entity &actor, int x, int y, float depth,
                             const Common::String *label);

} // End of namespace Quorvaine

#endif
