#ifndef QUORVAINE_CHEATS_H
#define QUORVAINE_CHEATS_H

#include "common/keyboard.h"
#include "common/str.h"

namespace Quorvaine {

class QuorvaineEngine;
class Script;
struct InteractionResult;
struct ScriptExecutionContext;

// What a completed cheat phrase did; all false until a phrase completes.
struct CheatActivation {
	bool activated = false;          // the cheat was available and ran
	bool inventoryChanged = false;   // at least one object went into the inventory
	bool playerStateChanged = false; // health, ammunition or invincibility changed
	bool clearSelection = false;     // the room input drops the item selected on the cursor
	bool interaction = false;        // the script produced a result the room is to carry out
};

// Watches the letters typed in a room and recognises the eight cheat phrases. The typed buffer
// only ever holds the beginning of some phrase (or nothing), so it needs no limit of its own.
// The buffer and the invincibility flag survive room changes and loads; reset empties both.
class CheatSystem {
public:
	enum CheatId {
		kCheatMaxHealth = 0,
		kCheatAllWeapons = 1,
		kCheatAllItems = 2,
		kCheatLodgeLevel2 = 3,
		kCheatLodgeLevel3 = 4,
		kCheatLodgeFinalLevel = 5,
		kCheatInvincibility = 6,
		kCheatLodgeLevel1 = 7
	};

	// What matchKey and processKey answer.
	enum MatchState {
		kMatchNone = 0,
		kMatchPartial = 1,
		kMatchComplete = 2
	};

	explicit CheatSystem(QuorvaineEngine &engine);

	// Feeds one key press: resets result and activation, matches the key's character and runs a
	// completed cheat. Returns a MatchState.
	int processKey(const Common::KeyState &keyState, Script &script, const ScriptExecutionContext &context,
	               InteractionResult &result, CheatActivation &activation);
	// The matching step alone; sets id on kMatchComplete.
	int matchKey(uint16 ascii, int &id);
	// Applies a completed cheat; an unavailable one only logs (activated stays false).
	void execute(int id, Script &script, const ScriptExecutionContext &context, InteractionResult &result,
	             CheatActivation &activation);
	void reset();
	bool isPlayerDamageDisabled() const { return _damageDisabled; }
	const Common::String &getTypedBuffer() const { return _typed; }

	static const char *describe(int id);

	static const char *const kCheatSoundPath; // "1:/sound/effects/shotgun2.wav"
	static const char *const kBladeObjectId;  // "QUORVAN_BLADE"

private:
	QuorvaineEngine &_engine;
	Common::String _typed;
	bool _damageDisabled;
};

} // End of namespace Quorvaine

#endif
