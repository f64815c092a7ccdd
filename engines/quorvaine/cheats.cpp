/*
 * Collects typed letters until they spell a cheat phrase, then carries that cheat out. processKey
 * is the entry for each key: matchKey keeps the buffer and yields an id, and execute checks
 * whether the cheat is available, plays the sound, and changes the player, the inventory or the
 * damage switch, or runs an action tag. What happened is reported through the activation and
 * interaction results. The typed buffer and the damage switch last between keys until reset clears
 * them.
 */
#include "quorvaine/cheats.h"

#include "common/debug.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

const char *const CheatSystem::kCheatSoundPath = "1:/sound/effects/shotgun2.wav";
// Holding this object decides which weapon and item lists are handed out and which of the lodge
// cheats work.
const char *const CheatSystem::kBladeObjectId = "QUORVAN_BLADE";

namespace {

struct CheatPhrase {
	const char *phrase;
	int id;
};

// Searched in this order; every phrase is upper-case letters and single inner spaces.
const CheatPhrase kCheatPhrases[] = {
	{ "PLUM", CheatSystem::kCheatMaxHealth },
	{ "TANGIBLE", CheatSystem::kCheatAllWeapons },
	{ "RED IN MUD", CheatSystem::kCheatAllItems },
	{ "PURPLE WATERFALL", CheatSystem::kCheatLodgeLevel2 },
	{ "COPPER KETTLES", CheatSystem::kCheatLodgeLevel3 },
	{ "WINTER GARDENS", CheatSystem::kCheatLodgeFinalLevel },
	{ "QUILT", CheatSystem::kCheatInvincibility },
	{ "MARBLE", CheatSystem::kCheatLodgeLevel1 }
};

const char *const kWeaponsWithBlade[] = {
	"CLEAVER", "NAILGUN", "SHOTGUN", "FLAIL", "WRENCH", "SCYTHE", "SWORD", "CHAINSAW", "BAT", "POOLSTICK"
};
const char *const kWeaponsWithoutBlade[] = {
	"9GUN", "WRENCH", "PITCHFORK", "SHOVEL", "FIREAXE", "BAT"
};
const char *const kItemsWithBlade[] = {
	"WATERGLASFUL", "BARCASHFIVE", "CHUNK_O_MEAT", "CHUNK_O_MEAT2", "BARKEY", "FOUNTKEY", "WEEDKILLER",
	"ARTKEY", "KEWPIE_KEY", "KEWPIE", "CHESSKEY", "DRFIREWOOD", "SUPLY2_BOILKEY", "STAG_PLANK1",
	"STAG_PLANK2", "STAG_PLANK3", "FLAGA", "FLAGB", "BARCASH200", "CLUE"
};
const char *const kItemsWithoutBlade[] = {
	"BROOMKEY", "GOOJF_CARD", "PC_PEN", "NEWSPAPER", "FLATHEAD", "ST_ASPRIN", "ST_COUGHMED", "ST_VITAMN", "SHOVEL"
};

// Weapon-loadout numbers whose ammunition the weapons cheat fills.
const int kNailgunLoadout = 2;
const int kShotgunLoadout = 3;
const int kNineGunLoadout = 4;
const int kRevolverLoadout = 5;
const int kChainsawLoadout = 14;

// N is taken from the array itself, so a list can grow or shrink without a separate count to keep
// in step.
template<size_t N>
bool addObjectsToInventory(Script &script, const char *const (&ids)[N]) {
	bool added = false;
	for (size_t i = 0; i < N; i++) {
		// Every object is tried, also after one was added.
		if (script.addRuntimeObjectToInventory(ids[i]))
			added = true;
	}
	return added;
}

// An empty text would count as a prefix and give true; matchKey never passes one, because its
// tails hold at least one character.
bool isPhrasePrefix(const Common::String &text) {
	for (const CheatPhrase &row : kCheatPhrases) {
		if (Common::String(row.phrase).hasPrefix(text))
			return true;
	}
	return false;
}

} // End of anonymous namespace

CheatSystem::CheatSystem(QuorvaineEngine &engine) : _engine(engine), _damageDisabled(false) {
}

// Both outputs are wiped on each key, so after a partial match or a miss they hold defaults and
// not the previous cheat's outcome. kMatchComplete says only that a phrase was typed: a cheat that
// is unavailable returns it too, so the caller has to look at the activation.
int CheatSystem::processKey(const Common::KeyState &keyState, Script &script, const ScriptExecutionContext &context,
                            InteractionResult &result, CheatActivation &activation) {
	result = InteractionResult();
	activation = CheatActivation();
	int id = -1;
	const int state = matchKey(keyState.ascii, id);
	if (state == kMatchComplete)
		execute(id, script, context, result, activation);
	return state;
}

int CheatSystem::matchKey(uint16 ascii, int &id) {
	// Keys without a printable character (function keys, arrows) leave the buffer alone.
	if (ascii < 32 || ascii > 126)
		return kMatchNone;
	// The range check leaves 32 to 126, so nothing is lost in the narrowing.
	char c = (char)ascii;
	if (c >= 'a' && c <= 'z') {
		c = (char)(c - 'a' + 'A');
	} else if (!(c >= 'A' && c <= 'Z') && c != ' ') {
		// Digits and punctuation break any phrase.
		_typed.clear();
		return kMatchNone;
	}

	// Leading and repeated spaces are dropped, so "RED IN MUD" still matches when typed with two
	// spaces between words.
	if (c != ' ' || (!_typed.empty() && _typed.lastChar() != ' '))
		_typed += c;

	for (const CheatPhrase &row : kCheatPhrases) {
		// Comparing the whole buffer is enough even after mistyped text, because the previous key
		// already cut it down to the beginning of a phrase.
		if (_typed == row.phrase) {
			id = row.id;
			debugC(3, kDebugStartup, "Quorvaine: cheat input matched phrase='%s'", row.phrase);
			_typed.clear();
			return kMatchComplete;
		}
	}

	// The longest tail that still begins a phrase survives, so a phrase that starts inside
	// mistyped text is not lost.
	for (uint32 start = 0; start < _typed.size(); start++) {
		// Example: "PLU" followed by another P gives "PLUP". The tails "PLUP", "LUP" and "UP"
		// begin no phrase, but "P" does, so the buffer becomes "P" and typing LUM completes the
		// cheat. The cut also keeps the buffer shorter than the longest phrase.
		const Common::String tail = _typed.substr(start);
		if (isPhrasePrefix(tail)) {
			_typed = tail;
			debugC(3, kDebugStartup, "Quorvaine: cheat input partial='%s'", _typed.c_str());
			return kMatchPartial;
		}
	}

	_typed.clear();
	return kMatchNone;
}

void CheatSystem::execute(int id, Script &script, const ScriptExecutionContext &context, InteractionResult &result,
                          CheatActivation &activation) {
	// Read once before anything is handed out, so the availability test and the choice of lists
	// rest on the same answer.
	const bool hasBlade = script.isObjectInInventory(kBladeObjectId);
	bool available = true;
	if (id == kCheatLodgeLevel2 || id == kCheatLodgeLevel3 || id == kCheatLodgeFinalLevel)
		available = hasBlade;
	else if (id == kCheatLodgeLevel1)
		available = !hasBlade;
	// Example: PURPLE WATERFALL without the blade stops here, with no sound, no action tag and
	// activated not set.
	if (!available) {
		debugC(2, kDebugStartup, "Quorvaine: cheat unavailable id='%s' quorvan_blade=%d", describe(id), hasBlade ? 1 : 0);
		return;
	}

	activation.activated = true;
	// A sound that fails to play is only logged; the cheat still takes effect.
	if (!_engine.playSound(kCheatSoundPath))
		debugC(1, kDebugStartup, "Quorvaine: cheat sound failed path='%s'", kCheatSoundPath);

	const char *tag = nullptr;
	switch (id) {
	case kCheatMaxHealth:
		activation.playerStateChanged = script.setPlayerCurrentHitPoints(30);
		break;
	case kCheatAllWeapons: {
		bool changed = false;
		if (hasBlade) {
			// The |= form calls each setter whatever the earlier ones returned; a short-circuiting
			// || would skip the remaining counts after the first true.
			changed |= script.setPlayerCombatResourceCount(kNailgunLoadout, 16);
			changed |= script.setPlayerCombatResourceCount(kShotgunLoadout, 16);
			changed |= script.setPlayerCombatResourceCount(kChainsawLoadout, 16);
			activation.inventoryChanged = addObjectsToInventory(script, kWeaponsWithBlade);
		} else {
			changed |= script.setPlayerCombatResourceCount(kNineGunLoadout, 8);
			changed |= script.setPlayerCombatResourceCount(kRevolverLoadout, 6);
			activation.inventoryChanged = addObjectsToInventory(script, kWeaponsWithoutBlade);
		}
		activation.playerStateChanged = changed;
		break;
	}
	case kCheatAllItems:
		activation.inventoryChanged = hasBlade ? addObjectsToInventory(script, kItemsWithBlade)
		                                       : addObjectsToInventory(script, kItemsWithoutBlade);
		break;
	case kCheatLodgeLevel2:
		tag = "FOUNTAIN_ART1";
		break;
	case kCheatLodgeLevel3:
		tag = "3RD_2_3RDNTRYR";
		activation.clearSelection = true;
		break;
	case kCheatLodgeFinalLevel:
		tag = "L2_M1";
		activation.clearSelection = true;
		break;
	case kCheatInvincibility:
		// A toggle: typing QUILT a second time turns damage back on. The switch lives in this
		// class, so the change is reported without asking the script.
		_damageDisabled = !_damageDisabled;
		activation.clearSelection = true;
		activation.playerStateChanged = true;
		break;
	case kCheatLodgeLevel1:
		tag = "WARP_TO_LODGE";
		activation.clearSelection = true;
		break;
	default:
		break;
	}

	// Only the four lodge cases set a tag; after the others, result stays as processKey cleared
	// it.
	if (tag) {
		activation.interaction = script.executeActionTag(tag, result, true, context);
		if (!activation.interaction)
			debugC(1, kDebugStartup, "Quorvaine: cheat action tag produced no interaction id='%s' room='%s'", describe(id),
			       context.roomName());
	}

	debugC(2, kDebugStartup,
	       "Quorvaine: cheat activated id='%s' inventory_changed=%d player_state_changed=%d interaction=%d damage_disabled=%d",
	       describe(id), activation.inventoryChanged ? 1 : 0, activation.playerStateChanged ? 1 : 0,
	       activation.interaction ? 1 : 0, _damageDisabled ? 1 : 0);
}

// Drops a half-typed phrase along with the switch, so letters typed before the reset cannot help
// complete a cheat after it.
void CheatSystem::reset() {
	_typed.clear();
	_damageDisabled = false;
}

// Names for the debug output. An id without a case gives "unknown", so the %s in those messages
// always has a string.
const char *CheatSystem::describe(int id) {
	switch (id) {
	case kCheatMaxHealth:
		return "max_health";
	case kCheatAllWeapons:
		return "all_weapons";
	case kCheatAllItems:
		return "all_items";
	case kCheatLodgeLevel2:
		return "lodge_level_2";
	case kCheatLodgeLevel3:
		return "lodge_level_3";
	case kCheatLodgeFinalLevel:
		return "lodge_final_level";
	case kCheatInvincibility:
		return "invincibility";
	case kCheatLodgeLevel1:
		return "lodge_level_1";
	default:
		return "unknown";
	}
}

} // End of namespace Quorvaine
