#ifndef QUORVAINE_SAVE_GAME_H
#define QUORVAINE_SAVE_GAME_H

#include "common/array.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/records.h"

namespace Quorvaine {

class ResourceManager;
class Script;

// The saved-game payload: "QSAV" (read as a big-endian number), then the version as a
// little-endian 32-bit number. Only version 1 exists.
const uint32 kSaveMagic = 0x51534156;
const uint32 kSaveVersion = 1;

// Debug channel masks of the saved-game traces.
const uint32 kSaveDebugRoomState = 0x80;
const uint32 kSaveDebugDiscResolution = 4;

// The run-time half of the script database as a save carries it: the seven run-time tables
// and the player's stats. Loading reads into one of these first and hands it to the script
// database only when the whole payload proved good, so a damaged save never reaches the
// running game.
struct RuntimeSaveState {
	Common::Array<FlagRecord> flags;
	Common::Array<ObjectRecord> objects;
	Common::Array<AnimRecord> anims;
	Common::Array<RegionRecord> regions;
	Common::Array<NpcRecord> npcs;
	Common::Array<MonsterRecord> monsters;
	Common::Array<TimerRecord> timers;
	int32 playerHitPoints = 30;
	int32 playerCombatLoadout = 0;
	bool playerControlPaused = false;
	int32 nails = 0;
	int32 shells = 0;
	int32 bullets9 = 0;
	int32 bullets38 = 0;
	int32 gas = 0;

	// Copies of the script database's run-time tables and stats, and back.
	static RuntimeSaveState capture(const Script &script);
	void applyTo(Script &script) const;
};

// ---- the run-time section of the payload (these work on the script database's public
// tables, as its own operations would) ----

// Writes the section from the script's run-time tables (after the "saving" dump) or reads it
// into them, replacing them wholesale (the saved-game loader hands a scratch copy of the
// script database, never the live one). Loading re-derives the monsters' base indices from the script's base monster table, clamps
// the stats, checks the loadout against the loaded objects and writes the "loaded" dump.
// Every count read is checked against the bytes left in the stream (each record needs at
// least a few bytes): a count that cannot fit fails the read at once instead of sizing a table
// from damaged data. False when the stream failed or a count was impossible.
// `bytesAvailable` is what the stream still holds when the section starts (negative: no bound,
// as when saving).
bool syncRuntimeSaveState(Script &script, Common::Serializer &s, int64 bytesAvailable = -1);

// Reads the town script of the active disc again and parses it while keeping the whole
// run-time state (laid over the fresh tables by the seven restores). False, with nothing
// changed, when the town script cannot be read.
bool reloadTownWorld(Script &script, ResourceManager &resources);

void restoreRuntimeFlags(Script &script, const Common::Array<FlagRecord> &saved);
void restoreRuntimeObjects(Script &script, const Common::Array<ObjectRecord> &saved);
void restoreRuntimeAnimations(Script &script, const Common::Array<AnimRecord> &saved);
void restoreRuntimeRegions(Script &script, const Common::Array<RegionRecord> &saved);
void restoreRuntimeNpcs(Script &script, const Common::Array<NpcRecord> &saved);
void restoreRuntimeMonsters(Script &script, const Common::Array<MonsterRecord> &saved);
void restoreRuntimeTimers(Script &script, const Common::Array<TimerRecord> &saved);

// Gives each monster of `monsters` the base index of its partner in the base monster table:
// the base monster at the same position when name and room match, else the first with the
// same name and room, else -1.
void rederiveMonsterBaseIndices(const Script &script, Common::Array<MonsterRecord> &monsters);

// The diagnostic dump: a summary line, then one line per run-time record that differs from
// its base record (flags, objects, characters, monsters, timers).
void logRuntimeSaveState(const Script &script, const char *label);
void logRuntimeSaveFlags(const Script &script, const char *label);
void logRuntimeSaveObjects(const Script &script, const char *label);
void logRuntimeSaveNpcs(const Script &script, const char *label);
void logRuntimeSaveMonsters(const Script &script, const char *label);
void logRuntimeSaveTimers(const Script &script, const char *label);

} // End of namespace Quorvaine

#endif
