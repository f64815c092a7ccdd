// Room depth: the mapping between screen rows of the walk band and depth, the scale that depth
// gives to actors and the size of one walk step.

#include <math.h>

#include "common/util.h"

#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"

namespace Quorvaine {

// A band one row high passes, since the bottom may equal the top. The clamps and mappings below
// test this first and return their input or the spawn position when it fails.
bool Player::supportsMovementBand(const RoomSetupState &setup) {
	return setup.walkBandTopY >= 0 && setup.walkBandBottomY >= setup.walkBandTopY;
}

float Player::computeDepthScale(const RoomSetupState &setup, float z) {
	return computeRoomDepthScale(setup, z);
}

int PlayerMovement::clampRoomMovementY(const RoomSetupState &setup, int y) {
	if (!Player::supportsMovementBand(setup))
		return y;
	return CLIP<int>(y, setup.walkBandTopY, setup.walkBandBottomY);
}

float PlayerMovement::clampRoomDepth(const RoomSetupState &setup, float z) {
	if (!Player::supportsMovementBand(setup))
		return z;
	// The near depth may be the larger or the smaller one, so the limits are sorted.
	const float lo = (float)MIN(setup.nearDepth, setup.farDepth);
	const float hi = (float)MAX(setup.nearDepth, setup.farDepth);
	return z < lo ? lo : (z > hi ? hi : z);
}

float PlayerMovement::mapRoomScreenYToDepth(const RoomSetupState &setup, int y) {
	if (!Player::supportsMovementBand(setup))
		return (float)setup.spawnZ;
	const int top = setup.walkBandTopY, bottom = setup.walkBandBottomY;
	if (y <= top)
		return (float)setup.farDepth;
	if (y >= bottom)
		return (float)setup.nearDepth;
	// Here top < y < bottom, so the divisor is positive; 64-bit so that wide depths cannot
	// overflow the product.
	const int64 span = (int64)setup.farDepth - setup.nearDepth;
	// With rows 100 to 200, far depth 50 and near depth 10, row 125 gives 40 * 25 / 100 = 10,
	// hence depth 40.
	const int64 offset = span * (y - top) / (bottom - top);
	return (float)((int64)setup.farDepth - offset);
}

int PlayerMovement::mapRoomDepthToScreenY(const RoomSetupState &setup, float z) {
	if (!Player::supportsMovementBand(setup))
		return setup.spawnY;
	// Equal depths would make the divisor below zero, so the spawn row stands in.
	if (setup.farDepth == setup.nearDepth)
		return clampRoomMovementY(setup, setup.spawnY);
	const float zc = clampRoomDepth(setup, z);
	// Inverse of mapRoomScreenYToDepth: with the same numbers, depth 40 gives 10 * 100 / 40 = 25,
	// hence row 125.
	const float t = ((float)setup.farDepth - zc) * (float)(setup.walkBandBottomY - setup.walkBandTopY) /
	                (float)(setup.farDepth - setup.nearDepth);
	// Halves round away from zero.
	const int rounded = t > 0.0f ? (int)floorf(t + 0.5f) : (int)ceilf(t - 0.5f);
	return clampRoomMovementY(setup, setup.walkBandTopY + rounded);
}

int PlayerMovement::computeRoomPlayerHorizontalStep(const RoomSetupState &setup, float renderZ) {
	// Scale 0.5 gives 4 pixels; below 0.125 the product truncates to 0 and the minimum of 1
	// applies.
	return MAX(1, (int)(Player::computeDepthScale(setup, renderZ) * 8.0f));
}

float PlayerMovement::computeRoomPlayerDepthStep(const RoomSetupState &setup) {
	return setup.depthStep > 0.0f ? setup.depthStep : 1.0f;
}

float PlayerMovement::computePlayerRenderZ(const RoomPlayerState &state) {
	return state.entity ? state.entity->getZ() : state.z;
}

float PlayerMovement::clampPlayerMovementDepth(const RoomSetupState &setup, const RoomPlayerState &state, float z) {
	// The limits apply to the rendered depth. With state.z 30, entity depth 25 and limits 10 to
	// 50, a z of 60 becomes 55, is clamped to 50 and comes back as 55.
	const float offset = state.z - computePlayerRenderZ(state);
	return clampRoomDepth(setup, z - offset) + offset;
}

} // End of namespace Quorvaine
