/*
 * Starts a scene state with defined palette and brightness values, and lets a finished state
 * replace another without copying its lists.
 */
#include "quorvaine/room/scene_state.h"

#include <string.h>

namespace Quorvaine {

SceneState::SceneState() : brightness(1.0f) {
	memset(palette, 0, sizeof(palette));
}

SceneState &SceneState::operator=(SceneState &&other) {
	if (this == &other)
		return *this;
	// Inside the function `other` is an lvalue, so without these casts the assignments would copy.
	setup = static_cast<RoomSetupState &&>(other.setup);
	memcpy(palette, other.palette, sizeof(palette));
	objects = static_cast<Common::Array<ObjectRecord> &&>(other.objects);
	anims = static_cast<Common::Array<AnimRecord> &&>(other.anims);
	regions = static_cast<Common::Array<RegionRecord> &&>(other.regions);
	brightness = other.brightness;
	return *this;
}

} // End of namespace Quorvaine
