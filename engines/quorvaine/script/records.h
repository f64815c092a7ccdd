#ifndef QUORVAINE_SCRIPT_RECORDS_H
#define QUORVAINE_SCRIPT_RECORDS_H

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/types.h"

// The sixteen record kinds of the town script. Each is a plain value type: default construction
// gives the defaults the town script format assumes for a missing column, and copies are
// member-wise. Fields that no code interprets ("carried") are kept so that saves and reloads
// reproduce the record exactly.

namespace Quorvaine {

// FLAG: a named truth value.
struct FlagRecord {
	Common::String name;
	bool value = false;
};

// COMMAND: one step of a command chain; argument4 is also the default next tag.
struct CommandRecord {
	Common::String tag;
	Common::String opcode;
	Common::String argument1;
	Common::String argument2;
	Common::String argument3;
	Common::String argument4;
};

// EXEC_LIST: a named list of action tags run one after another.
struct ExecListRecord {
	Common::String name;
	Common::StringArray entries;
};

// TEXT: a text shown in one of the text boxes "BOX1" to "BOX4".
struct TextRecord {
	Common::String name;
	Common::String textbox;
	Common::String text; // underscores already turned into blanks
};

// HEAD: a speaker portrait (path without extension).
struct HeadRecord {
	Common::String name;
	Common::String path;
};

// USEITEM: what an inventory item does when used on an object.
struct UseItemRecord {
	Common::String useName;
	Common::String extra;
	Common::String targetId;
	Common::String action;
};

// ENTRANCE: a named way into a room with the player's spawn point.
struct EntranceRecord {
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 facing = -1; // 0 front, 1 left, 2 right, 3 back, -1 none
	Common::String facingName;
	Common::String room;
	Common::String name;
};

// MAP_ENTRANCE: a named way onto the town map.
struct MapEntranceRecord {
	int32 number1 = 0;
	int32 number2 = 0;
	int32 panel = 0;
	Common::String name;
};

// MAP_LOCATION: a clickable place on one panel of the town map (all edges inclusive).
struct MapLocationRecord {
	int32 left = 0;
	int32 top = 0;
	int32 right = 0;
	int32 bottom = 0;
	int32 panel = 0;
	int32 labelX = 0;
	int32 labelY = 0;
	Common::String label;
	Common::String destination;
};

// ROOM: one room with its walk band and depth scale.
struct RoomRecord {
	int32 nearDepth = 0;
	int32 farDepth = 0;
	int32 walkBandTopY = 0;
	int32 walkBandBottomY = 0;
	int32 fullScaleDepth = 0;
	int32 farScalePercent = 100;
	float depthScaleSlope = 0.0f;
	float depthStep = 1.0f;
	Common::String name;
	Common::String music;
	Common::String extra1;
	Common::String extra2;
	Common::String extra3;
	Common::String palette;
	Common::String enterTag;
	Common::String exitTag;
	bool dayLit = false;
};

// OBJECT: a hotspot, picture, pickup or background. base* is what the script declares, the
// unprefixed position and owner what the game has made of it.
struct ObjectRecord {
	int32 baseX = 0;
	int32 baseY = 0;
	int32 baseZ = 0;
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 right = 0;
	int32 bottom = 0;
	int32 depthExtent = 0;
	Common::String action;
	Common::String sprite;
	Common::String alt;
	Common::String id;
	Common::String extra1;
	Common::String ident;
	Common::String owner;
	Common::String extra2;
	Common::String tooltip;
	Common::String baseOwner;
	Common::String label;
	bool operatable = false;
	bool visible = false;
	bool runtimeVisible = false;
	bool identShown = false;
};

// ANIM: a scene animation placed in a room.
struct AnimRecord {
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 rate = 0;
	Common::String room;
	Common::String path;
	Common::String name;
	bool animating = false;
	bool shown = false;
	bool looping = false;
	bool backwards = false;
	bool pingPong = false;
	bool extraFlag = false;
	bool runtimeAnimating = false;
	bool runtimeShown = false;
	int32 resumeFrame = -1;
};

// NPC: one of the town's characters.
struct NpcRecord {
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 frameDelay = 0;
	Common::String onDeath;
	Common::String model;
	Common::String name;
	Common::String monsterfyTarget;
	Common::String room;
	bool deathOrMonsterfy = false;
	bool spawned = false;
	int32 runtimeState = -1;
	bool active = false;
	bool visible = false;
	bool savedVisible = false;
	int32 damageType = 0; // 0 none, 1 bludgeon, 2 slash, 4 projectile
	Common::String deathSound;
	Common::String label;
};

// MONSTER: a hostile creature.
struct MonsterRecord {
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 engage = 0;
	int32 maxHp = 0;
	int32 hp = 0;
	int32 damage = 0;
	int32 damageType = 0;
	int32 facing = -1;
	Common::String room;
	Common::String name;
	Common::String model;
	Common::String extra1;
	Common::String extra2;
	Common::String extra3;
	Common::String extra4;
	Common::String attackSound1;
	Common::String attackSound2;
	Common::String attackSound3;
	Common::String hitSound1;
	Common::String hitSound2;
	Common::String hitSound3;
	Common::String extraSound1;
	Common::String extraSound2;
	Common::String deathSound;
	Common::String onDeath;
	int32 baseIndex = -1; // position in the base monster table, -1 when unknown
	bool active = false;
	bool visible = false;
	bool savedVisible = false;
	bool spawned = false;
	int32 runtimeState = -1;
	int32 screenBoundsMin = 20;
	int32 screenBoundsMax = 619;
	int32 attackSoundFrame = 0;
	int32 hitSoundFrame = 0;
	int32 extraNumber1 = 0;
	int32 extraNumber2 = 0;
};

// TIMER: a countdown that runs an action tag.
struct TimerRecord {
	int32 initial = 0;
	int32 current = 0;
	Common::String name;
	Common::String room;
	Common::String action;
	bool enabled = false;
	bool loop = false;
	bool global = false;
};

// REGION: a floor area the player walks to (right and bottom exclusive).
struct RegionRecord {
	int32 left = 0;
	int32 top = 0;
	int32 right = 0;
	int32 bottom = 0;
	int32 zMin = 0;
	int32 zMax = 0;
	int32 facing = -1; // -1: any facing
	Common::String name;
	Common::String facingName;
	Common::String room;
	Common::String action;
	bool enabled = false;
	bool clickable = false;
};

// How dialogue text is shown: 0 speech only, 1 text with speech, 2 text and wait for a click.
enum StartupDialogueTextMode {
	kDialogueTextNone = 0,
	kDialogueTextShown = 1,
	kDialogueTextClick = 2
};

// The name a record is known by in its table: an object's id, every other record's name.
inline const Common::String &recordName(const ObjectRecord &r) {
	return r.id;
}

template<class T>
const Common::String &recordName(const T &r) {
	return r.name;
}

} // namespace Quorvaine

#endif
