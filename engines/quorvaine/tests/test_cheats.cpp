// Typed cheat phrases: matching of key sequences and the effect of each completed phrase.

#include <gtest/gtest.h>

#include <functional>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/wav_writer.h"
#include "quorvaine/cheats.h"
#include "quorvaine/detection.h"
#include "quorvaine/flow.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;

namespace {

// Turns a typed text into key presses; "<U>" is the up arrow, "<F>" the F1 key.
Common::Array<Common::KeyState> keysFor(const char *typed) {
	// Walks the text once. A character that does not open a three-character token becomes an
	// ordinary key press.
	Common::Array<Common::KeyState> keys;
	for (const char *p = typed; *p; p++) {
		// The test for p[1] comes before p[2] is read, so a '<' at the very end of the text does
		// not lead past the terminator; it is then typed as a plain character. Any letter other
		// than U between the brackets gives F1.
		if (p[0] == '<' && p[1] && p[2] == '>') {
			keys.push_back(Common::KeyState(p[1] == 'U' ? Common::KEYCODE_UP : Common::KEYCODE_F1));
			// Together with the loop's own step this passes the three characters of the token.
			p += 2;
			continue;
		}
		// The character serves as key code and as character code. Going through unsigned char
		// keeps a value above 127 from turning negative where char is signed.
		keys.push_back(Common::KeyState((Common::KeyCode)(unsigned char)*p, (uint16)(unsigned char)*p));
	}
	return keys;
}

// Places the object in HALL, the room in which typeKeys() runs its phrases, so it starts outside
// the inventory.
ObjectRecord roomObject(const char *id) {
	ObjectRecord o;
	o.id = id;
	o.owner = "HALL";
	o.baseOwner = "HALL";
	return o;
}

// A script with the weapons and items of both halves in a room, the lodge tags, 10 hit points
// and, when asked, the blade already carried.
void fillScript(Script &script, bool holdsBlade) {
	// Weapons and items for both sides of the blade condition are present in every script. A cheat
	// that picked from the wrong half would therefore find its object, and the checks for absent
	// objects would notice.
	static const char *const ids[] = { "9GUN", "WRENCH", "SHOTGUN", "CHAINSAW", "BROOMKEY", "CLUE", "SHOVEL" };
	for (const char *id : ids)
		script.runtimeObjects.push_back(roomObject(id));
	// The blade always exists; holdsBlade decides only who owns it. This is the condition that the
	// lodge, weapon and item phrases depend on.
	ObjectRecord blade = roomObject(CheatSystem::kBladeObjectId);
	if (holdsBlade)
		blade.owner = Script::kInventoryOwnerName;
	script.runtimeObjects.push_back(blade);
	// Each tag leads to a different room, so the room requested in the interaction result tells
	// which tag a lodge phrase has run.
	const char *const lodgeTags[][2] = {
		{ "FOUNTAIN_ART1", "LODGE2" }, { "3RD_2_3RDNTRYR", "LODGE3" }, { "L2_M1", "LODGE_FINAL" }, { "WARP_TO_LODGE", "LODGE1" }
	};
	for (const auto &t : lodgeTags) {
		CommandRecord c;
		c.tag = t[0];
		c.opcode = "CHANGE_ROOM";
		c.argument1 = t[1];
		script.commands.push_back(c);
	}
	// Below the 30 points that the health phrase gives, so a completed phrase shows as 30 and an
	// unfinished one as 10.
	script.setPlayerCurrentHitPoints(10);
}

// What a typed text led to. The activation and the result keep their defaults unless some key
// completed a phrase.
struct Outcome {
	// Stays -1 if the text held no key at all, a value that no row of the table expects.
	int lastState = -1;
	bool completed = false; // some key answered 2
	CheatActivation activation;
	InteractionResult result;
};

// Feeds the text to the cheat system key by key and keeps the answer to the last key. If several
// phrases complete in one text, the activation and result of the last one remain.
Outcome typeKeys(CheatSystem &cheats, Script &script, const char *typed) {
	const Common::String room("HALL");
	const ScriptExecutionContext context(room);
	Outcome out;
	for (const Common::KeyState &key : keysFor(typed)) {
		// New objects for each key, so the outcome holds what the completing key caused and
		// nothing from the keys before it.
		InteractionResult result;
		CheatActivation activation;
		out.lastState = cheats.processKey(key, script, context, result, activation);
		if (out.lastState == CheatSystem::kMatchComplete) {
			out.completed = true;
			out.activation = activation;
			out.result = result;
		}
	}
	return out;
}

bool inInventory(const Script &script, const char *id) {
	return script.isObjectInInventory(id);
}

// Types one text per case and compares the last answer, the activation, the buffer left behind
// and, where given, the effect on script and cheats.
TEST(QuorvaineCheats, TypedSequences) {
	struct Case {
		const char *what;
		const char *typed;
		bool holdsBlade;
		// The answer to the last key: 0 when the buffer begins no phrase, 1 when it is the start
		// of one, 2 when it completes one.
		int lastState;
		// Separate from the state, because a completed phrase can still be refused: "marble" with
		// the blade answers 2 but activates nothing.
		bool activated;
		// The buffer holds upper-case letters whatever was typed. For "PL7UM" the digit empties
		// it, U begins no phrase, and M begins "MARBLE", so "M" and state 1 remain.
		const char *bufferAfter;
		std::function<void(const Script &, const Outcome &, const CheatSystem &)> check;
	};
	// For "marquilt", MAR is the start of "MARBLE", but MARQ fits nothing; the Q is then kept as a
	// new start and QUILT completes. In "PLX" the last letter starts no phrase either, so nothing
	// is kept.
	const Case cases[] = {
		{ "lower case completes", "plum", false, 2, true, "",
		  [](const Script &s, const Outcome &o, const CheatSystem &) {
			  EXPECT_EQ(s.getPlayerCurrentHitPoints(), 30);
			  EXPECT_TRUE(o.activation.playerStateChanged);
			  EXPECT_FALSE(o.activation.clearSelection);
		  } },
		{ "leading and doubled spaces are ignored", "  red  in   mud", false, 2, true, "",
		  [](const Script &s, const Outcome &o, const CheatSystem &) {
			  EXPECT_TRUE(o.activation.inventoryChanged);
			  // Without the blade the phrase hands out the items of the earlier half. CLUE lies in
			  // the same room but must stay there.
			  EXPECT_TRUE(inInventory(s, "BROOMKEY"));
			  EXPECT_TRUE(inInventory(s, "SHOVEL"));
			  EXPECT_FALSE(inInventory(s, "CLUE")); // an item of the later half
		  } },
		{ "a wrong start ending in the first letter falls back to it", "marquilt", false, 2, true, "",
		  [](const Script &, const Outcome &o, const CheatSystem &c) {
			  EXPECT_TRUE(c.isPlayerDamageDisabled());
			  EXPECT_TRUE(o.activation.clearSelection);
			  EXPECT_TRUE(o.activation.playerStateChanged);
		  } },
		{ "a digit in the middle empties the buffer", "PL7UM", false, 1, false, "M",
		  [](const Script &s, const Outcome &o, const CheatSystem &) {
			  EXPECT_FALSE(o.completed);
			  EXPECT_EQ(s.getPlayerCurrentHitPoints(), 10);
		  } },
		{ "punctuation in the middle empties the buffer", "QUI.", false, 0, false, "", nullptr },
		{ "arrow and function keys leave the buffer alone", "PL<U>U<F>M", false, 2, true, "",
		  [](const Script &s, const Outcome &, const CheatSystem &) { EXPECT_EQ(s.getPlayerCurrentHitPoints(), 30); } },
		{ "an unfinished phrase is kept", "tangi", false, 1, false, "TANGI", nullptr },
		{ "a dead end empties the buffer", "PLX", false, 0, false, "", nullptr },
		{ "lodge level 1 is refused with the blade", "marble", true, 2, false, "",
		  [](const Script &, const Outcome &o, const CheatSystem &) {
			  // The phrase matched, but its blade condition failed: no room is requested, the
			  // selection stays, and the buffer is emptied all the same.
			  EXPECT_TRUE(o.result.nextRoom.empty());
			  EXPECT_FALSE(o.activation.clearSelection);
		  } },
		{ "lodge level 1 runs its tag without the blade", "marble", false, 2, true, "",
		  [](const Script &, const Outcome &o, const CheatSystem &) {
			  EXPECT_TRUE(o.activation.interaction);
			  EXPECT_TRUE(o.activation.clearSelection);
			  EXPECT_EQ(o.result.nextRoom, "LODGE1");
		  } },
		{ "lodge level 2 is refused without the blade", "purple waterfall", false, 2, false, "",
		  [](const Script &, const Outcome &o, const CheatSystem &) { EXPECT_FALSE(o.activation.interaction); } },
		{ "lodge level 2 runs its tag with the blade", "purple waterfall", true, 2, true, "",
		  [](const Script &, const Outcome &o, const CheatSystem &) {
			  EXPECT_TRUE(o.activation.interaction);
			  // Unlike the first lodge level, this one leaves the selection alone.
			  EXPECT_FALSE(o.activation.clearSelection);
			  EXPECT_EQ(o.result.nextRoom, "LODGE2");
		  } },
		{ "lodge level 3 needs the blade", "copper kettles", true, 2, true, "",
		  [](const Script &, const Outcome &o, const CheatSystem &) { EXPECT_EQ(o.result.nextRoom, "LODGE3"); } },
		{ "final lodge level needs the blade", "winter gardens", false, 2, false, "", nullptr },
		{ "weapons before the blade", "tangible", false, 2, true, "",
		  [](const Script &s, const Outcome &o, const CheatSystem &) {
			  EXPECT_TRUE(o.activation.inventoryChanged);
			  EXPECT_TRUE(o.activation.playerStateChanged);
			  EXPECT_TRUE(inInventory(s, "9GUN"));
			  EXPECT_FALSE(inInventory(s, "CHAINSAW"));
			  // The earlier weapons bring 8 of resource 4 and 6 of resource 5. Resource 3 belongs
			  // to the weapons after the blade and must stay at 0.
			  EXPECT_EQ(s.getPlayerCombatResourceCount(4), 8);
			  EXPECT_EQ(s.getPlayerCombatResourceCount(5), 6);
			  EXPECT_EQ(s.getPlayerCombatResourceCount(3), 0);
		  } },
		{ "weapons after the blade", "tangible", true, 2, true, "",
		  [](const Script &s, const Outcome &o, const CheatSystem &) {
			  EXPECT_TRUE(o.activation.inventoryChanged);
			  EXPECT_TRUE(inInventory(s, "CHAINSAW"));
			  EXPECT_TRUE(inInventory(s, "SHOTGUN"));
			  EXPECT_FALSE(inInventory(s, "9GUN"));
			  // With the blade, resources 2, 3 and 14 are filled to 16, while resource 4 of the
			  // earlier weapons stays empty.
			  EXPECT_EQ(s.getPlayerCombatResourceCount(2), 16);
			  EXPECT_EQ(s.getPlayerCombatResourceCount(3), 16);
			  EXPECT_EQ(s.getPlayerCombatResourceCount(14), 16);
			  EXPECT_EQ(s.getPlayerCombatResourceCount(4), 0);
		  } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Host, engine, script and cheat system are made anew for each case, so neither a
		// half-typed buffer nor the damage switch reaches the next one.
		Testing::TestHost host;
		QuorvaineEngine engine(&host.system(), quorvaineGameDescription());
		Script script;
		fillScript(script, c.holdsBlade);
		CheatSystem cheats(engine);
		const Outcome out = typeKeys(cheats, script, c.typed);
		EXPECT_EQ(out.lastState, c.lastState);
		EXPECT_EQ(out.activation.activated, c.activated);
		EXPECT_EQ(cheats.getTypedBuffer(), c.bufferAfter);
		if (c.check)
			c.check(script, out, cheats);
	}
}

// Keeps one cheat system over several phrases, to see what carries over between them and what
// reset() removes. The steps build on each other, so their order matters.
TEST(QuorvaineCheats, RepeatsAndReset) {
	Testing::TestHost host;
	QuorvaineEngine engine(&host.system(), quorvaineGameDescription());
	Script script;
	fillScript(script, false);
	CheatSystem cheats(engine);

	// Invincibility toggles; every completion clears the selection.
	for (bool expected : { true, false, true }) {
		const Outcome out = typeKeys(cheats, script, "quilt");
		EXPECT_TRUE(out.activation.activated);
		EXPECT_TRUE(out.activation.clearSelection);
		EXPECT_EQ(cheats.isPlayerDamageDisabled(), expected);
	}

	// Adding what the inventory already holds is no change; no item at all is no change either.
	EXPECT_TRUE(typeKeys(cheats, script, "red in mud").activation.inventoryChanged);
	// The phrase still counts as activated when nothing is left to add; only the report of a
	// changed inventory is missing.
	const Outcome again = typeKeys(cheats, script, "red in mud");
	EXPECT_TRUE(again.activation.activated);
	EXPECT_FALSE(again.activation.inventoryChanged);

	// Health already at 30 reports no state change.
	typeKeys(cheats, script, "plum");
	// The line before took the health from 10 to 30, so this second phrase finds nothing to raise.
	EXPECT_FALSE(typeKeys(cheats, script, "plum").activation.playerStateChanged);

	// Leaves the first half of "tangible" in the buffer. If reset() kept it, the "ible" typed
	// below would complete the phrase and answer 2 instead of 0.
	typeKeys(cheats, script, "tang");
	cheats.reset();
	EXPECT_TRUE(cheats.getTypedBuffer().empty());
	// The loop above ended with the damage switch on, so this shows that reset() turns it off.
	EXPECT_FALSE(cheats.isPlayerDamageDisabled());
	EXPECT_EQ(typeKeys(cheats, script, "ible").lastState, 0);
}

TEST(QuorvaineCheats, Descriptions) {
	const char *const names[] = { "max_health", "all_weapons", "all_items", "lodge_level_2", "lodge_level_3",
	                              "lodge_final_level", "invincibility", "lodge_level_1" };
	// The numbers 0 to 7 follow the order of this array, which is not the order of the lodge
	// levels: level 1 comes last.
	for (int id = 0; id < 8; id++)
		EXPECT_STREQ(CheatSystem::describe(id), names[id]);
	// The first number past the end and a negative one both give the fallback text.
	EXPECT_STREQ(CheatSystem::describe(8), "unknown");
	EXPECT_STREQ(CheatSystem::describe(-1), "unknown");
}

// The cheat sound goes through the engine's media manager: run the engine over the small game and
// type the invincibility phrase twice inside the flow.
struct SoundProbe {
	// Carries the host into the run handler and the counts back out, since the handler gets
	// nothing but the flow and one untyped pointer.
	Testing::TestHost *host = nullptr;
	uint32 soundsBefore = 0;
	uint32 soundsAfter = 0;
	bool toggledBack = false;
};

// Takes the place of the normal flow while the engine runs. The pointer must be the SoundProbe
// given to setRunHandler().
Common::Error typeInsideFlow(Flow &flow, void *refCon) {
	SoundProbe &probe = *(SoundProbe *)refCon;
	QuorvaineEngine &engine = flow.getEngine();
	if (!engine.getScript())
		return Common::kUnknownError;
	// A cheat system of the test's own, built on the running engine so that its sound goes to the
	// host that counts it.
	CheatSystem cheats(engine);
	probe.soundsBefore = probe.host->playedSounds().size();
	typeKeys(cheats, *engine.getScript(), "quilt");
	typeKeys(cheats, *engine.getScript(), "quilt");
	probe.toggledBack = !cheats.isPlayerDamageDisabled();
	probe.soundsAfter = probe.host->playedSounds().size();
	return Common::kNoError;
}

TEST(QuorvaineCheats, CompletedPhrasePlaysTheCheatSound) {
	Testing::TestHost host;
	QuorvaineFixtures::GameBuilder game = QuorvaineFixtures::GameBuilder::standardGame();
	// A tenth of a second of sound, 2205 samples at 22050 Hz, stored under the path of the cheat
	// sound. The file must be in place before the game is written to the host.
	game.addFile("SOUND/EFFECTS/SHOTGUN2.WAV", QuorvaineFixtures::writeWav16(Common::Array<int16>(2205, 1000), 22050));
	ASSERT_TRUE(game.writeTo(host));
	SoundProbe probe;
	probe.host = &host;
	// The probe is passed by address and has to live until the run is over. The handler must be
	// set before runEngine() for the typing to happen.
	Flow::setRunHandler(typeInsideFlow, &probe);
	QuorvaineMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, quorvaineGameDescription()));
	ASSERT_TRUE(engine);
	const Common::Error e = host.runEngine(engine.get(), 400);
	// The handler is global to Flow, so it is taken back before the probe goes out of scope and
	// before another test runs the engine.
	Flow::setRunHandler(nullptr, nullptr);
	EXPECT_EQ(e.getCode(), Common::kNoError);
	// One sound for each completed phrase: switching invincibility off again plays it just as
	// switching it on does.
	EXPECT_EQ(probe.soundsAfter - probe.soundsBefore, 2u);
	EXPECT_TRUE(probe.toggledBack);
}

} // End of anonymous namespace
