/*
 * Places figures in a room: turns a depth into a drawing scale, says which positions a room
 * accepts, and stands an actor on a floor point. roomAllowsPlacement and keepPlacementInRoom share
 * placementDepths, so a clamped x and depth pass the check, while y is left to the caller.
 */
#include "quorvaine/room/actor_placement.h"

#include <math.h>

#include "quorvaine/room/entity.h"

namespace Quorvaine {

namespace {

const int32 kScreenWidth = 640;
const int32 kScreenHeight = 480;

} // namespace

int32 placedCoordinate(int64 v) {
	return (int32)CLIP<int64>(v, INT32_MIN / 2, INT32_MAX / 2);
}

float computeRoomDepthScale(const RoomSetupState &setup, float depth) {
	if (setup.depthScaleSlope == 0.0f)
		return 1.0f;
	// With full scale at 100 and a slope of 0.002, depth 300 gives 1 - 200 * 0.002 = 0.6.
	const float scale = 1.0f - (depth - (float)setup.fullScaleDepth) * setup.depthScaleSlope;
	if (scale < 0.0f || isnan(scale))
		return 1.0f;
	return scale > kMaxRoomDepthScale ? kMaxRoomDepthScale : scale;
}

namespace {

// The depths a figure may stand at in the room: the span of its depths (near, far, full scale,
// entrance), widened on each side by that span, or by 100 units when they span less.
void placementDepths(const RoomSetupState &setup, int64 &lo, int64 &hi) {
	const int64 depths[] = { setup.nearDepth, setup.farDepth, setup.fullScaleDepth, setup.spawnZ };
	lo = hi = depths[0];
	for (int64 d : depths) {
		lo = MIN(lo, d);
		hi = MAX(hi, d);
	}
	// Depths 0, 200, 50 and 20 span 200, so the limits become -200 and 400.
	const int64 margin = MAX<int64>(hi - lo, 100);
	lo -= margin;
	hi += margin;
}

} // namespace

bool roomAllowsPlacement(const RoomSetupState &setup, int32 x, int32 y, int32 depth) {
	if (x < -kScreenWidth || x >= 2 * kScreenWidth || y < -kScreenHeight || y >= 2 * kScreenHeight)
		return false;
	int64 lo, hi;
	placementDepths(setup, lo, hi);
	return depth >= lo && depth <= hi;
}

void keepPlacementInRoom(const RoomSetupState &setup, int32 &x, int32 &depth) {
	x = CLIP<int32>(x, -kScreenWidth, 2 * kScreenWidth - 1);
	int64 lo, hi;
	placementDepths(setup, lo, hi);
	depth = (int32)CLIP<int64>(depth, lo, hi);
}

bool applyRoomActorPlacement(const RoomSetupState &setup, Entity &actor, int x, int y, float depth,
                             const Common::String *label) {
	(void)label;
	int w = 0, h = 0, ox = 0, oy = 0;
	if (!actor.getCurrentFrameMetrics(w, h, ox, oy))
		return false;
	const float anchorDepth = depth - floorf(MAX(actor.getZExtent(), 0.0f) * 0.5f);
	actor.setAnchorMode(kEntityAnchorTopLeft);
	actor.setPosition(placedCoordinate((int64)x - ox - w / 2), placedCoordinate((int64)y - oy - h), anchorDepth);
	actor.setDepthScale(computeRoomDepthScale(setup, anchorDepth));
	// The metrics are read again because the new depth scale may change them. The second placement
	// uses the values that hold at that scale; a failure here leaves the actor already moved and
	// scaled.
	if (!actor.getCurrentFrameMetrics(w, h, ox, oy))
		return false;
	actor.setPosition(placedCoordinate((int64)x - ox - w / 2), placedCoordinate((int64)y - oy - h), anchorDepth);
	return true;
}

} // End of namespace Quorvaine
