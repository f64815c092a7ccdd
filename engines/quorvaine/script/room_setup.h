#ifndef QUORVAINE_SCRIPT_ROOM_SETUP_H
#define QUORVAINE_SCRIPT_ROOM_SETUP_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"

namespace Quorvaine {

// One room ready to be set up: which room and entrance, where the player appears, the room's
// palette, background, music, depth band and brightness, and copies of its run-time records.
// Changing a copy here changes nothing in the script database.
struct RoomSetupState {
	Common::String entranceName;
	Common::String roomName;
	Common::String backgroundObjectId;
	Common::String palettePath;
	Common::String backgroundSpritePath;
	Common::String musicPath;
	uint32 discNumber = 0;
	int32 nearDepth = 0;
	int32 farDepth = 0;
	int32 walkBandTopY = 0;
	int32 walkBandBottomY = 0;
	int32 fullScaleDepth = 0;
	int32 farScalePercent = 100;
	float depthScaleSlope = 0.0f;
	float depthStep = 1.0f;
	bool hasEntrance = false;
	int32 spawnX = 0;
	int32 spawnY = 0;
	int32 spawnZ = 0;
	int32 spawnFacing = -1;
	float brightness = 1.0f; // 0.6 for a day-lit room at night
	Common::Array<ObjectRecord> activeObjects; // filled by the room runtime, after roomObjects
	Common::Array<ObjectRecord> roomObjects;
	Common::Array<AnimRecord> roomAnims;
	Common::Array<NpcRecord> roomNpcs;
	Common::Array<MonsterRecord> roomMonsters;
	Common::Array<TimerRecord> roomTimers;
	Common::Array<RegionRecord> roomRegions; // enabled regions only
	Common::Array<AudioCommand> audioCommands; // kept by the room runtime across rebuilds
};

} // namespace Quorvaine

#endif
