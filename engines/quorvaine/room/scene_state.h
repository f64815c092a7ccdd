#ifndef QUORVAINE_ROOM_SCENE_STATE_H
#define QUORVAINE_ROOM_SCENE_STATE_H

#include "common/array.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

// The loaded state of the current room: its set-up, palette, visible objects (each owner and
// name once), shown animations, regions and palette brightness.
struct SceneState {
	RoomSetupState setup;
	byte palette[kPaletteBytes];
	Common::Array<ObjectRecord> objects;
	Common::Array<AnimRecord> anims;
	Common::Array<RegionRecord> regions;
	float brightness;

	SceneState();
	SceneState(const SceneState &other) = default;
	SceneState &operator=(const SceneState &other) = default;
	// Moves the set-up and the three lists, copies the palette and the brightness.
	SceneState &operator=(SceneState &&other);
	~SceneState() {}

	// The context naming this room, in which the script's command chains run. It borrows the
	// set-up's room name, so it is valid while this state lives unchanged.
	ScriptExecutionContext executionContext() const { return ScriptExecutionContext(setup.roomName); }
};

} // End of namespace Quorvaine

#endif
