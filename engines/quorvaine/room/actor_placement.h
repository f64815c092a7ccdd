#ifndef QUORVAINE_ROOM_ACTOR_PLACEMENT_H
#define QUORVAINE_ROOM_ACTOR_PLACEMENT_H

#include "common/str.h"

#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class Entity;

// The room's perspective scale for an actor at `depth`: 1.0 without a slope, else
// 1 - (depth - fullScaleDepth) * slope, with 1.0 for a negative result.
float computeRoomDepthScale(const RoomSetupState &setup, float depth);

// Stands the actor's current frame with its bottom centre on (x, y) at the anchor depth
// depth - floor(max(extent, 0) / 2), scaled for that depth. False when the actor has no
// current frame; `label` is not read.
bool applyRoomActorPlacement(const RoomSetupState &setup, Entity &actor, int x, int y, float depth,
                             const Common::String *label);

} // End of namespace Quorvaine

#endif
