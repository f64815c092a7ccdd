#include "quorvaine/room/actor_placement.h"

#include <math.h>

#include "quorvaine/room/entity.h"

namespace Quorvaine {

float computeRoomDepthScale(const RoomSetupState &setup, float depth) {
	if (setup.depthScaleSlope == 0.0f)
		return 1.0f;
	const float scale = 1.0f - (depth - (float)setup.fullScaleDepth) * setup.depthScaleSlope;
	return scale < 0.0f ? 1.0f : scale;
}

bool applyRoomActorPlacement(const RoomSetupState &setup, Entity &actor, int x, int y, float depth,
                             const Common::String *label) {
	(void)label;
	int w = 0, h = 0, ox = 0, oy = 0;
	if (!actor.getCurrentFrameMetrics(w, h, ox, oy))
		return false;
	const float anchorDepth = depth - floorf(MAX(actor.getZExtent(), 0.0f) * 0.5f);
	actor.setAnchorMode(kEntityAnchorTopLeft);
	actor.setPosition(x - ox - w / 2, y - oy - h, anchorDepth);
	actor.setDepthScale(computeRoomDepthScale(setup, anchorDepth));
	if (!actor.getCurrentFrameMetrics(w, h, ox, oy))
		return false;
	actor.setPosition(x - ox - w / 2, y - oy - h, anchorDepth);
	return true;
}

} // End of namespace Quorvaine
