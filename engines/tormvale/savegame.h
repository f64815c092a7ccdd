#ifndef TORMVALE_SAVEGAME_H
#define TORMVALE_SAVEGAME_H

// The saved game's payload, read into this state first: the running game is only replaced once
// the whole payload has been read and found to hold together.
//
// Every number is little-endian. The payload starts with a uint32 version (3), then the scene
// numbers, the background, camera, script variables, palettes, palette tasks (from version 3
// with where each stands: the tasks' countdowns, the fade's ticks per step and level, the
// alarm's level and its step), the walk graph,
// scene items, the inventory, frame sounds, actors with their walks, alternate animations,
// zones and zone actions, lip-sync, the two script programs, the dialogs and their panel, the
// text colours, screen texts, music slots and sound slots. A field holding a resource slot is
// followed by the resource's pak name (uint8 length, bytes), pak slot and type (int16 each); an
// empty record is its marker alone.

#include "common/array.h"
#include "common/str.h"

#include "tormvale/actor.h"
#include "tormvale/dialog.h"
#include "tormvale/music.h"
#include "tormvale/objectstorage.h"
#include "tormvale/path.h"
#include "tormvale/script.h"

namespace Common {
class SeekableReadStream;
class Serializer;
}

namespace Tormvale {

class TormvaleEngine;
struct ScreenText;
struct PaletteTask;
struct FontColorDef;
struct LipSyncChannelStatus;

enum { kSaveVersion = 3 };

// Where a resource came from: the pak name, pak slot and type of a resource-manager slot.
struct PakRef {
	Common::String pakName;
	int16 pakSlot;
	int16 type;

	PakRef() : pakSlot(-1), type(-1) {}
};

// One script of a saved program, its code position as an offset.
struct SavedScript {
	byte status;
	uint32 codeOffset;
	int16 soundIndex, zoneIndex;
	bool zoneWaitFlag;
	int16 textIndex;
	int32 waitTicks;
	int16 waitScriptIndex, speakerIndex, actorIndex, waitValue, waitFrameIndex;

	SavedScript()
	    : status(0), codeOffset(0), soundIndex(-1), zoneIndex(-1), zoneWaitFlag(false), textIndex(-1), waitTicks(0),
	      waitScriptIndex(-1), speakerIndex(-1), actorIndex(-1), waitValue(-1), waitFrameIndex(-1) {}
};

struct SavedProgram {
	int16 resourceIndex;
	PakRef ref;
	SavedScript scripts[ScriptProgram::kScriptCount];
	// Loading only: how many scripts the program's resource holds.
	int16 scriptCount;

	SavedProgram() : resourceIndex(-1), scriptCount(0) {}
};

struct SavedDialog {
	bool used;
	Common::String pakName;
	int16 pakSlot;
	Common::Array<byte> enabled; // one flag per keyword

	SavedDialog() : used(false), pakSlot(-1) {}
};

struct SavedSound {
	int16 resourceIndex;
	PakRef ref;
	bool volumeSet;
	uint32 volume;
	bool loopForever, keepLoaded;

	SavedSound() : resourceIndex(-1), volumeSet(false), volume(100), loopForever(false), keepLoaded(false) {}
};

struct SavedPalette {
	bool active;
	int16 reserved, value1, value2, value3;
	int16 countdown; // from version 3

	SavedPalette() : active(false), reserved(-1), value1(0), value2(0), value3(0), countdown(0) {}
};

struct SavedColor {
	byte ink, outline;

	SavedColor() : ink(0), outline(0) {}
};

struct SavedScreenText {
	bool used;
	byte mode;
	Common::String identifier;
	int16 x, y;
	bool centered;
	int16 textSlot, actorIndex;
	uint32 talkieEndTicks;
	int16 talkieIndex, chunkCount, chunkIndex;
	bool lookText;
	int16 textIndex, fontIndex, color1, color2, drawX, drawY, lineCount, width, height, fontHeight;
	PakRef ref;

	SavedScreenText()
	    : used(false), mode(0), x(0), y(0), centered(false), textSlot(-1), actorIndex(-1), talkieEndTicks(0),
	      talkieIndex(-1), chunkCount(0), chunkIndex(0), lookText(false), textIndex(-1), fontIndex(0), color1(0),
	      color2(0), drawX(0), drawY(0), lineCount(0), width(0), height(0), fontHeight(0) {}
};

struct SaveState {
	int16 currModuleNum, currSceneNum, newModuleNum, newSceneNum, prevModuleNum, prevSceneNum;
	int16 queuedZoneActionType;
	int16 backgroundResourceIndex;
	PakRef background;
	int16 cameraX, cameraY;
	bool cameraLocked;
	int16 cameraFollowActor;
	int16 backgroundObjectsResourceIndex;
	PakRef backgroundObjects;
	int16 globalVars[250];
	int16 moduleVars[300];
	bool scenePaletteSet, screenPaletteSet;
	byte scenePalette[768], screenPalette[768];
	SavedPalette paletteTasks[5];
	// Where the tasks stand (from version 3; a save without them restarts its running tasks).
	bool paletteProgressSaved = false;
	int16 fadeTicksPerStep = 0, fadeLevel = 0, alarmLevel = 10, alarmLevelStep = 15;
	Common::Array<byte> pathSection; // the walk graph's bytes, checked by the path system
	ObjectStorage<SceneItem, 10> sceneItems;
	ObjectStorage<InventoryItemCombination, 10> combinations;
	int16 inventoryItemCursor, inventoryItemsCount;
	ObjectStorage<InventoryItem, 50> inventoryItems;
	PakRef inventoryItemRefs[50];
	int16 inventorySlotElement, inventoryItemsAnimation;
	PakRef inventoryAnimation;
	int16 actorFrameSoundsCount;
	ObjectStorage<ActorFrameSound, 30> actorFrameSounds;
	bool zoneActionFlag;
	int16 mainActorIndex;
	bool mainActorSet;
	int16 cameraFollowOffsetX, cameraFollowOffsetY;
	ObjectStorage<ActorSprite, 20> actorSprites;
	ObjectStorage<Actor, 20> actors;
	PakRef actorRefs[20];
	Common::Array<PathResultItem> actorRoutes[20];
	ObjectStorage<AltActorAnimation, 5> altAnimations;
	PakRef altAnimationRefs[5];
	ObjectStorage<Zone, 50> zones;
	PakRef zoneRefs[50];
	int16 currZoneIndex;
	bool savedMainActorWalking;
	int16 savedMainActorWalkX, savedMainActorWalkY;
	ZoneAction savedZoneAction, currZoneAction;
	ObjectStorage<ZoneAction, 70> zoneActions;
	int16 queuedZoneActionIndex;
	int16 lipSyncX, lipSyncY, lipSyncScriptIndex, lipSyncActorIndex, lipSyncResourceIndex;
	PakRef lipSync;
	Common::Array<int16> lipSyncChannels; // two values a channel: ticks left, items begun
	int16 enterSceneScriptIndex, enterSceneScriptProgram, leaveSceneScriptIndex, leaveSceneScriptProgram;
	SavedProgram programs[2];
	SavedDialog dialogs[3];
	int16 dialogKeywordIndices[50];
	int16 dialogKeywordsCount, currDialogIndex, dialogMaxKeywordWidth, dialogKeywordHeight, dialogSelectedKeyword;
	bool dialogActive, dialogEnded;
	int16 userInputCounter;
	SavedColor textColors[6]; // in stream order: text displays 2, 4, 5, 1, 0, 3
	SavedScreenText screenTexts[3];
	bool screenTextShowing, screenTextFlag;
	MusicSlot musicSlots[3];
	PakRef musicRefs[3];
	SavedSound sounds[25];

	SaveState();
};

// Reads or writes the sections after the version. Reading checks each count before it is used
// and stops at the first value that cannot be right; why then names it. The dialogs' keyword
// counts come from their text resources, which the engine's resource manager reads.
// in is the stream being read (null when saving).
bool syncSaveState(Common::Serializer &s, SaveState &state, TormvaleEngine &vm, Common::SeekableReadStream *in,
                   Common::String &why);

} // End of namespace Tormvale

#endif
