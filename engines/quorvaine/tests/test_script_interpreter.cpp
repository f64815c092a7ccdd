// The command interpreter: every command of the script vocabulary, the entry operations for
// game events, the chain limits and exec lists.

#include <gtest/gtest.h>

#include <functional>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::TownScriptBuilder;

namespace {

// A small world: HALL (the context room of most runs) and YARD, with one record of each kind
// that commands change, in and out of the context room.
TownScriptBuilder worldTown() {
	// Tests reach animations, regions, monsters and timers by their position here: FIRE is
	// animation 0, GATE and PATH are regions 0 and 1, WOLF is monster 0, CLOCK and ALARM are
	// timers 0 and 1. A new record of these kinds belongs after the existing ones.
	TownScriptBuilder b;
	b.line("0 100 200 400 0 50 ROOM HALL m x y z p F HALL_ENTER HALL_EXIT");
	b.line("0 100 200 400 0 50 ROOM YARD m x y z p F \"\" \"\"");
	b.line("0 0 639 479 0 0 OBJECT HALL HALL_BG GRAPHIC/HALL.BM \"\" e \"\" e \"\" F T \"\" \"\"");
	// VASE starts hidden and CUP starts shown. ADD therefore changes the first and leaves the
	// second alone, and DELETE has something to change in CUP.
	b.line("10 10 20 20 0 0 OBJECT HALL VASE GRAPHIC/VASE.BM \"\" e \"\" e \"\" F F \"\" \"\"");
	b.line("10 10 20 20 0 0 OBJECT HALL CUP GRAPHIC/CUP.BM \"\" e \"\" e \"\" F T \"\" \"\"");
	// COIN lies in YARD, so taking it while HALL is the context room changes the state but not the
	// current room.
	b.line("10 10 20 20 0 0 OBJECT YARD COIN GRAPHIC/COIN.BM \"\" e \"\" e COIN_TEXT F F \"\" \"\"");
	b.line("10 10 20 20 0 0 OBJECT HALL KEY GRAPHIC/KEY.BM GRAPHIC/KEY_ALT.BM e \"\" e \"\" F T \"\" \"\"");
	b.line("10 10 20 20 0 0 OBJECT HALL BOOK GRAPHIC/BOOK.BM GRAPHIC/BOOK_ALT.BM e \"\" e \"\" F T READ_BOOK \"\"");
	b.line("10 10 20 20 0 0 OBJECT HALL BELL GRAPHIC/BELL.BM \"\" e \"\" e \"\" T T RING_BELL \"\"");
	b.line("10 10 20 20 0 0 OBJECT HALL DOOR GRAPHIC/DOOR.BM \"\" e \"\" e \"\" T T \"\" \"\"");
	b.line("1 2 3 4 ANIM HALL GRAPHIC/FIRE.ABM FIRE F F F F F F");
	b.line("0 0 10 10 0 10 REGION GATE ANY HALL GATE_ACTION F T");
	b.line("0 0 10 10 0 10 REGION PATH ANY YARD \"\" T T");
	b.line("1 2 3 4 NPC HALL GRAPHIC/BOB.ABM BOB \"\" T T BOB_DEATH \"\" \"\"");
	// The WOLF named here is the monster that MONSTERFY switches on in place of EVE.
	b.line("1 2 3 4 NPC HALL GRAPHIC/EVE.ABM EVE WOLF T T \"\" \"\" \"\"");
	b.line("1 2 3 4 10 2 MONSTER HALL WOLF GRAPHIC/WOLF.ABM a b c d LEFT SLASH \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F F \"\" \"\" \"\"");
	b.line("1 2 3 4 10 2 MONSTER YARD RAT GRAPHIC/RAT.ABM a b c d LEFT SLASH \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F T \"\" \"\" \"\"");
	b.line("50 TIMER CLOCK HALL TICK F F F");
	// ALARM is the timer that starts enabled, and it belongs to YARD. Stopping it from HALL is a
	// change of state outside the current room; stopping CLOCK, which is off already, is no change
	// at all.
	b.line("70 TIMER ALARM YARD RING_BELL T F F");
	b.line("60 TIMER MUTE HALL \"\" T F F");
	b.line("FLAG LAMP_ON T");
	b.line("FLAG DOOR_OPEN F");
	// The underscore becomes a space when the text is shown, so the tests expect "Hello there".
	b.line("TEXT HELLO BOX1 Hello_there");
	b.line("TEXT EMPTY BOX2 \"\"");
	b.line("USEITEM KEY e DOOR OPEN_DOOR");
	b.line("EXEC_LIST LIST L1 L2");
	b.command("L1", "SET_FLAG", "LIST_A", "T");
	b.command("L2", "SET_FLAG", "LIST_B", "T");
	// Markers that tell which way a chain went.
	b.command("AFTER", "MOVE_BM2PCZ", "__CONTINUED");
	// MOVE_BM2PCZ suits as a marker because it writes one field of the result and leaves the
	// script's state alone. A later marker overwrites an earlier one, so the field names the last
	// one reached.
	b.command("YES", "MOVE_BM2PCZ", "__YES");
	b.command("NO", "MOVE_BM2PCZ", "__NO");
	b.command("HALL_ENTER", "SPOOL_MUSIC", "MUSIC/HALL.WAV", "", "", "HALL_ENTER2");
	b.command("HALL_ENTER2", "CHANGE_ROOM", "YARD");
	// Built to meet three rules on leaving a room: the sound is kept, CHANGE_ROOM is passed over,
	// and GODEATHFLIC ends the chain. HALL_EXIT4 must never be reached, and the flag it sets would
	// betray it.
	b.command("HALL_EXIT", "START_WAV", "SOUND/DOOR.WAV", "", "", "HALL_EXIT2");
	b.command("HALL_EXIT2", "CHANGE_ROOM", "YARD", "", "", "HALL_EXIT3");
	b.command("HALL_EXIT3", "GODEATHFLIC", "MOVIES/DIE.FST", "", "", "HALL_EXIT4");
	b.command("HALL_EXIT4", "SET_FLAG", "NEVER", "T");
	b.command("READ_BOOK", "SHOW_TEXT", "HELLO", "", "", "AFTER");
	b.command("RING_BELL", "START_WAV", "SOUND/BELL.WAV");
	// The second argument is the way for a set flag and is empty here; the third is the way for a
	// flag that is not set. With LAMP_ON set the chain just ends, otherwise it goes on to AFTER.
	b.command("GATE_ACTION", "CHECK_FLAG", "LAMP_ON", "", "AFTER");
	b.command("OPEN_DOOR", "SET_FLAG", "DOOR_OPEN", "T");
	b.command("TICK", "SET_FLAG", "TICKED", "T");
	return b;
}

class InterpreterTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		const Common::Array<byte> bytes = worldTown().build();
		ASSERT_TRUE(host().writeGameFile("QUORVAN.SCR", bytes.data(), bytes.size()));
		_resources.reset(new ResourceManager());
		ASSERT_TRUE(_script.load(*_resources));
		// Remembers where the town's own commands end, so that tests can cut off what they added
		// and keep the world intact.
		_commandCount = _script.commands.size();
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	// Replaces the test command RUN (and anything added after the town's commands).
	void setRun(const char *opcode, const char *a1, const char *a2, const char *a3, const char *a4) {
		// Cutting back to the town's commands first keeps a single RUN in the table. It also drops
		// whatever `addCommand` put there, so helpers for a run have to be added after this call.
		_script.commands.resize(_commandCount);
		CommandRecord c;
		c.tag = "RUN";
		c.opcode = opcode;
		c.argument1 = a1;
		c.argument2 = a2;
		c.argument3 = a3;
		c.argument4 = a4;
		_script.commands.push_back(c);
	}

	// Leaves the second and third arguments empty. A SET_FLAG added this way creates its flag with
	// the value false, which is why the limit tests ask whether the flag record exists and not
	// what its value is.
	void addCommand(const char *tag, const char *opcode, const char *a1 = "", const char *a4 = "") {
		CommandRecord c;
		c.tag = tag;
		c.opcode = opcode;
		c.argument1 = a1;
		c.argument4 = a4;
		_script.commands.push_back(c);
	}

	const Common::String _hall = "HALL";
	Common::ScopedPtr<ResourceManager> _resources;
	Script _script;
	uint32 _commandCount = 0;
};

// Each row runs with AFTER as its fourth argument, and the marker decides: "__CONTINUED" means the
// chain went on, an empty field means it stopped.
enum Flow {
	kContinues, // the chain went on with a4 (AFTER)
	kStops,     // the chain ended after the command
	kAnyFlow    // the row checks the way itself
};

// One run of one command with all it must leave behind. Both change marks are compared exactly, so
// a row with no `check`, such as ADD HALL CUP, still proves that the command reported no change.
struct CommandCase {
	const char *opcode;
	const char *a1, *a2, *a3;
	Flow flow;
	bool stateChanged;
	// Set when the change touches a record of HALL, the context room. KILL_TIMER ALARM changes the
	// state but not this, because the timer belongs to YARD.
	bool roomChanged;
	// Runs after the state was reset and before the command; null where the town's own state will
	// do.
	std::function<void(Script &)> setup;
	std::function<void(const Script &, const InteractionResult &)> check;
};

TEST_F(InterpreterTest, EveryCommandAgainstStateAndResult) {
	typedef const Script &S;
	typedef const InteractionResult &R;
	// The branch rows leave nothing to chance: CHECK_PERC takes the YES way for 50 and 150, and
	// the NO way for 0 and for "many", which is no number. SET_FLAG takes "T" and "on" as true,
	// but "YES" as false.
	const CommandCase cases[] = {
		// Branches.
		{ "CHECK_FLAG", "LAMP_ON", "YES", "NO", kAnyFlow, false, false, nullptr, [](S, R r) { EXPECT_EQ("__YES", r.moveBitmapToPlayerZ); } },
		{ "CHECK_FLAG", "MISSING", "YES", "NO", kAnyFlow, false, false, nullptr, [](S s, R r) {
			  // Asking for an unknown flag takes the NO way and must not create a record as a side
			  // effect.
			  EXPECT_EQ("__NO", r.moveBitmapToPlayerZ);
			  EXPECT_EQ(nullptr, s.findRuntimeFlag("MISSING"));
		  } },
		{ "CHECK_PERC", "50", "YES", "NO", kAnyFlow, false, false, nullptr, [](S, R r) { EXPECT_EQ("__YES", r.moveBitmapToPlayerZ); } },
		{ "CHECK_PERC", "0", "YES", "NO", kAnyFlow, false, false, nullptr, [](S, R r) { EXPECT_EQ("__NO", r.moveBitmapToPlayerZ); } },
		{ "CHECK_PERC", "150", "YES", "NO", kAnyFlow, false, false, nullptr, [](S, R r) { EXPECT_EQ("__YES", r.moveBitmapToPlayerZ); } },
		{ "CHECK_PERC", "many", "YES", "NO", kAnyFlow, false, false, nullptr, [](S, R r) { EXPECT_EQ("__NO", r.moveBitmapToPlayerZ); } },
		{ "SET_FLAG", "LAMP_ON", "T", "", kContinues, false, false, nullptr, [](S s, R) { EXPECT_TRUE(s.getFlagValue("LAMP_ON")); } },
		{ "SET_FLAG", "DOOR_OPEN", "on", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_TRUE(s.getFlagValue("DOOR_OPEN")); } },
		{ "SET_FLAG", "LAMP_ON", "YES", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_FALSE(s.getFlagValue("LAMP_ON")); } },
		{ "SET_FLAG", "NEW_FLAG", "", "", kContinues, true, false, nullptr, [](S s, R) {
			  // An empty value creates the flag as false. The new record counts as a change of
			  // state, although a flag that is missing already reads as not set.
			  ASSERT_NE(nullptr, s.findRuntimeFlag("NEW_FLAG"));
			  EXPECT_FALSE(s.findRuntimeFlag("NEW_FLAG")->value);
		  } },
		// Audio and disc.
		{ "SPOOL_MUSIC", "MUSIC/A.WAV", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_EQ("MUSIC/A.WAV", r.music); } },
		{ "START_WAV", "SOUND/A.WAV", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  // The sound commands share one list and differ by `kind`: 0 START_WAV, 1
			  // START_SINGLE_WAV, 2 LOAD_WAV, 3 PLAY_WAV, 4 DELETE_WAV. Slot -1 means that no slot
			  // was given.
			  ASSERT_EQ(1u, r.audioCommands.size());
			  EXPECT_EQ(0, r.audioCommands[0].kind);
			  EXPECT_EQ("SOUND/A.WAV", r.audioCommands[0].fileName);
			  EXPECT_EQ(-1, r.audioCommands[0].slot);
		  } },
		{ "START_SINGLE_WAV", "SOUND/B.WAV", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  ASSERT_EQ(1u, r.audioCommands.size());
			  EXPECT_EQ(1, r.audioCommands[0].kind);
		  } },
		{ "LOAD_WAV", "SOUND/C.WAV", "2", "", kContinues, false, false, nullptr, [](S, R r) {
			  ASSERT_EQ(1u, r.audioCommands.size());
			  EXPECT_EQ(2, r.audioCommands[0].kind);
			  EXPECT_EQ(2, r.audioCommands[0].slot);
		  } },
		{ "LOAD_WAV", "SOUND/C.WAV", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_EQ(-1, r.audioCommands[0].slot); } },
		{ "PLAY_WAV", "3", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  // PLAY_WAV works from the slot alone, so its file name stays empty. A slot that is
			  // no number becomes 0 here, while a LOAD_WAV with an empty slot gets -1.
			  ASSERT_EQ(1u, r.audioCommands.size());
			  EXPECT_EQ(3, r.audioCommands[0].kind);
			  EXPECT_EQ(3, r.audioCommands[0].slot);
			  EXPECT_TRUE(r.audioCommands[0].fileName.empty());
		  } },
		{ "PLAY_WAV", "x", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_EQ(0, r.audioCommands[0].slot); } },
		{ "DELETE_WAV", "1", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ(4, r.audioCommands[0].kind);
			  EXPECT_EQ(1, r.audioCommands[0].slot);
		  } },
		{ "CHANGE_CD", "2", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_EQ(2, r.cdChangeDisc); } },
		{ "CHANGE_CD", "0", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_EQ(0, r.cdChangeDisc); } },
		// Objects.
		{ "ADD", "HALL", "VASE", "", kContinues, true, true, nullptr, [](S s, R) {
			  const ObjectRecord *o = s.findRuntimeObject("HALL", "VASE");
			  EXPECT_TRUE(o->visible && o->runtimeVisible);
		  } },
		{ "ADD", "HALL", "CUP", "", kContinues, false, false, nullptr, nullptr },
		{ "ADD", "HALL", "NOTHING", "", kContinues, false, false, nullptr, nullptr },
		{ "DELETE", "HALL", "CUP", "", kContinues, true, true, nullptr, [](S s, R) {
			  const ObjectRecord *o = s.findRuntimeObject("HALL", "CUP");
			  EXPECT_FALSE(o->visible || o->runtimeVisible);
		  } },
		{ "ADD2INV", "COIN", "", "", kContinues, true, false, nullptr, [](S s, R) {
			  // The search leaves the owner empty because the command has just changed it. The
			  // coin was hidden in YARD and must be shown once it is held.
			  const ObjectRecord *o = s.findRuntimeObject("", "COIN");
			  EXPECT_EQ(Script::kInventoryOwnerName, o->owner);
			  EXPECT_TRUE(o->visible && o->runtimeVisible && o->identShown);
		  } },
		{ "ADD2INV", "NOTHING", "", "", kContinues, false, false, nullptr, nullptr },
		// Animation, regions, characters, monsters, timers.
		{ "SET_ANIM", "FIRE", "T", "T", kContinues, true, true, nullptr, [](S s, R) {
			  // An animation that was hidden starts from frame 0 when it is shown.
			  const AnimRecord &a = s.runtimeAnims[0];
			  EXPECT_TRUE(a.animating && a.runtimeAnimating && a.shown && a.runtimeShown);
			  EXPECT_EQ(0, a.resumeFrame);
		  } },
		{ "SET_ANIM", "FIRE", "F", "T", kContinues, true, true, [](Script &s) {
			  // The animation is already shown and stands at frame 7. SET_ANIM then stops it but
			  // keeps it shown, so nothing may send it back to frame 0.
			  s.runtimeAnims[0].animating = s.runtimeAnims[0].runtimeAnimating = true;
			  s.runtimeAnims[0].shown = s.runtimeAnims[0].runtimeShown = true;
			  s.runtimeAnims[0].resumeFrame = 7;
		  }, [](S s, R) { EXPECT_EQ(7, s.runtimeAnims[0].resumeFrame) << "kept shown: the frame stays"; } },
		{ "SET_REGION", "GATE", "", "", kContinues, true, true, nullptr, [](S s, R) { EXPECT_TRUE(s.runtimeRegions[0].enabled); } },
		{ "SET_REGION", "PATH", "f", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_FALSE(s.runtimeRegions[1].enabled); } },
		{ "SET_NPC", "BOB", "F", "F", kContinues, true, true, nullptr, [](S s, R) {
			  EXPECT_FALSE(s.findRuntimeNpcRecord("BOB")->active);
			  EXPECT_FALSE(s.findRuntimeNpcRecord("BOB")->visible);
		  } },
		{ "SET_NPC", "NOBODY", "T", "T", kContinues, false, false, nullptr, nullptr },
		{ "KILL_NPC", "BOB", "SLASH", "", kContinues, true, true, nullptr, [](S s, R) {
			  // Without deferral the death is carried out at once: the character is hidden, made
			  // inactive and marked. The damage word is stored as a number; the rows fix FIRE as
			  // 0, BLUDGE as 1, SLASH as 2 and PROJ as 4.
			  const NpcRecord *n = s.findRuntimeNpcRecord("BOB");
			  EXPECT_TRUE(n->deathOrMonsterfy);
			  EXPECT_FALSE(n->visible || n->active);
			  EXPECT_EQ(2, n->damageType);
		  } },
		{ "KILL_NPC", "BOB", "PROJ", "", kContinues, true, true, [](Script &s) { s.pushDeferredLiveNpcDeathTransitions(); }, [](S s, R) {
			  // With deferral on, only the damage type is recorded and the character stays as it
			  // was, yet the run still reports a change in the room.
			  const NpcRecord *n = s.findRuntimeNpcRecord("BOB");
			  EXPECT_TRUE(n->active && n->visible) << "a live character's death is left to the room";
			  EXPECT_FALSE(n->deathOrMonsterfy);
			  EXPECT_EQ(4, n->damageType);
		  } },
		{ "MONSTERFY", "EVE", "", "", kContinues, true, true, nullptr, [](S s, R) {
			  EXPECT_TRUE(s.findRuntimeNpcRecord("EVE")->deathOrMonsterfy);
			  const MonsterRecord &wolf = s.runtimeMonsters[0];
			  EXPECT_TRUE(wolf.active && wolf.visible);
		  } },
		{ "SET_MONSTER", "WOLF", "T", "F", kContinues, true, true, [](Script &s) { s.runtimeMonsters[0].hp = 0; }, [](S s, R) {
			  // Activating overrides the F given for visibility and refills the hit points, here
			  // from 0 to the 10 in the town's record.
			  const MonsterRecord &m = s.runtimeMonsters[0];
			  EXPECT_TRUE(m.active && m.visible) << "an active monster is shown";
			  EXPECT_EQ(10, m.hp);
		  } },
		{ "SET_MONSTER", "RAT", "F", "T", kContinues, false, false, nullptr, nullptr }, // not in HALL
		{ "SET_TIMER", "CLOCK", "ON", "", kContinues, true, true, [](Script &s) { s.runtimeTimers[0].current = 5; }, [](S s, R r) {
			  // Switching the timer on also restarts it: `current` goes from 5 to the initial 50.
			  // The result carries the old values, so a caller can still see where the timer
			  // stood.
			  EXPECT_TRUE(s.runtimeTimers[0].enabled);
			  EXPECT_EQ(50, s.runtimeTimers[0].current);
			  ASSERT_EQ(1u, r.timerChanges.size());
			  EXPECT_FALSE(r.timerChanges[0].enabled) << "the copy is taken before the change";
			  EXPECT_EQ(5, r.timerChanges[0].current);
		  } },
		{ "SET_TIMER", "ALARM", "T", "", kContinues, true, false, nullptr, [](S s, R r) {
			  // Unlike SET_FLAG, this command does not take "T" as on. The word turns the running
			  // ALARM off, which is why the row expects a change.
			  EXPECT_FALSE(s.runtimeTimers[1].enabled) << "only ON enables";
			  ASSERT_EQ(1u, r.timerChanges.size());
		  } },
		{ "KILL_TIMER", "CLOCK", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_TRUE(r.timerChanges.empty()); } },
		{ "KILL_TIMER", "ALARM", "", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_FALSE(s.runtimeTimers[1].enabled); } },
		// Exec list.
		{ "EXEC_LIST", "LIST", "", "", kContinues, true, false, nullptr, [](S s, R) {
			  EXPECT_TRUE(s.getFlagValue("LIST_A"));
			  EXPECT_TRUE(s.getFlagValue("LIST_B"));
		  } },
		{ "EXEC_LIST", "NO_LIST", "", "", kContinues, false, false, nullptr, nullptr },
		// Modal commands.
		{ "START_DIALOG", "BOB", "", "", kStops, false, false, nullptr, [](S, R r) {
			  // The chain stops for the dialogue and the next tag is handed back in
			  // `afterDialogueTag`; the other modal commands use `continuationTag`. The caller has
			  // to run that tag to finish the chain.
			  EXPECT_EQ("BOB", r.dialogueNpc);
			  EXPECT_EQ("AFTER", r.afterDialogueTag);
		  } },
		{ "START_DIALOG", "", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_TRUE(r.afterDialogueTag.empty()); } },
		{ "GOFLIC", "MOVIES/A.FST", "", "", kStops, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ("MOVIES/A.FST", r.cutscene);
			  EXPECT_EQ("AFTER", r.continuationTag);
		  } },
		{ "SHOW_TEXT", "hello", "", "", kStops, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ("BOX1", r.text.textbox);
			  EXPECT_EQ("Hello there", r.text.displayText);
			  EXPECT_EQ("AFTER", r.continuationTag);
		  } },
		{ "SHOW_TEXT", "EMPTY", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  // With no words to show there is nothing to wait for, so the chain goes on by itself
			  // and no continuation is handed back, even though the text box name is filled in.
			  EXPECT_EQ("BOX2", r.text.textbox);
			  EXPECT_TRUE(r.continuationTag.empty());
		  } },
		{ "SHOW_TEXT", "MISSING", "", "", kContinues, false, false, nullptr, nullptr },
		{ "CHANGE_LIGHTING", "DIM", "", "", kStops, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ(1, r.lightingMode);
			  EXPECT_EQ("AFTER", r.continuationTag);
		  } },
		{ "CHANGE_LIGHTING", "fade_in", "", "", kStops, false, false, nullptr, [](S, R r) { EXPECT_EQ(4, r.lightingMode); } },
		{ "CHANGE_LIGHTING", "BLINK", "", "", kStops, false, false, nullptr, [](S, R r) {
			  // An unknown lighting word gives mode 0 but still stops the chain, so the caller has
			  // to continue from the tag here too.
			  EXPECT_EQ(0, r.lightingMode);
			  EXPECT_EQ("AFTER", r.continuationTag);
		  } },
		// Player.
		{ "HEAL_PC", "5", "", "", kContinues, false, false, nullptr, [](S s, R) { EXPECT_EQ(30, s.getPlayerCurrentHitPoints()); } },
		{ "ADJ_HP", "-10", "", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_EQ(20, s.getPlayerCurrentHitPoints()); } },
		{ "ADD_NAILS", "20", "", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_EQ(15, s.nails); } },
		{ "ADD_SHOTGUN_SHELLS", "3", "", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_EQ(3, s.shells); } },
		{ "ADD_GASCANS", "-2", "", "", kContinues, false, false, nullptr, [](S s, R) { EXPECT_EQ(0, s.gas); } },
		{ "PC_CHANGE_WEAPON", "25", "", "", kContinues, true, true, nullptr, [](S s, R) { EXPECT_EQ(20, s.getPlayerCombatLoadout()); } },
		{ "KILL_PC", "FIRE", "", "", kContinues, true, false, nullptr, [](S s, R r) {
			  EXPECT_TRUE(r.killPlayer);
			  EXPECT_EQ(0, r.playerDeathDamageType);
			  EXPECT_EQ(0, s.getPlayerCurrentHitPoints());
		  } },
		{ "KILL_PC", "BLUDGE", "", "", kContinues, false, false, [](Script &s) { s.playerHitPoints = 0; }, [](S, R r) {
			  // The player is already at 0 hit points, so no state changes, but the death and its
			  // damage type are still reported.
			  EXPECT_TRUE(r.killPlayer);
			  EXPECT_EQ(1, r.playerDeathDamageType);
		  } },
		{ "PAUSE_PC", "", "", "", kContinues, true, false, nullptr, [](S s, R) { EXPECT_TRUE(s.isPlayerControlPaused()); } },
		{ "RESUME_PC", "", "", "", kContinues, false, false, nullptr, [](S s, R) { EXPECT_FALSE(s.isPlayerControlPaused()); } },
		// Movement.
		{ "MOVE_BM2PCZ", "CRATE", "", "", kAnyFlow, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ("__CONTINUED", r.moveBitmapToPlayerZ) << "written, then overwritten by AFTER";
		  } },
		{ "PC_GOTO_XZ", "100", "40", "", kContinues, false, false, nullptr, [](S, R r) {
			  // `playerGotoZ` is shared by PC_GOTO_XZ and PC_GOTO_Z. The two request marks tell
			  // which of them was meant, and the X value belongs to the first alone.
			  EXPECT_TRUE(r.playerGotoXZRequested);
			  EXPECT_EQ(100, r.playerGotoX);
			  EXPECT_EQ(40, r.playerGotoZ);
			  EXPECT_FALSE(r.playerGotoZRequested);
		  } },
		{ "PC_GOTO_Z", "55", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  EXPECT_TRUE(r.playerGotoZRequested);
			  EXPECT_EQ(55, r.playerGotoZ);
		  } },
		// Transitions.
		{ "GODEATHFLIC", "MOVIES/DIE.FST", "", "", kStops, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ("MOVIES/DIE.FST", r.deathCutscene);
			  EXPECT_TRUE(r.returnToMainMenu);
		  } },
		{ "END_DEMO", "", "", "", kStops, false, false, nullptr, [](S, R r) { EXPECT_TRUE(r.endDemo); } },
		{ "CLOSEUP", "DESK", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  // CLOSEUP and CHANGE_ROOM both fill `nextRoom` and are told apart by the kind, 2 and
			  // 1. Neither ends the chain, so commands after a transition still run.
			  EXPECT_EQ("DESK", r.nextRoom);
			  EXPECT_EQ(2, r.transitionKind);
		  } },
		{ "CHANGE_ROOM", "YARD", "", "", kContinues, false, false, nullptr, [](S, R r) {
			  EXPECT_EQ("YARD", r.nextRoom);
			  EXPECT_EQ(1, r.transitionKind);
		  } },
		{ "EXIT_CLOSEUP", "", "", "", kContinues, false, false, nullptr, [](S, R r) { EXPECT_TRUE(r.exitCloseup); } },
		// A word outside the vocabulary is skipped.
		{ "DANCE", "", "", "", kContinues, false, false, nullptr, nullptr },
	};

	Common::Array<Common::String> covered;
	for (const CommandCase &c : cases) {
		SCOPED_TRACE(Common::String::format("%s %s %s %s", c.opcode, c.a1, c.a2, c.a3).c_str());
		// Every row starts from the town's state, with 30 hit points and no ammunition. That
		// explains the numbers: ADJ_HP -10 ends at 20, HEAL_PC 5 changes nothing, and ADD_NAILS 20
		// stops at the limit of 15.
		_script.resetRuntimeState();
		// One row turns on the deferral of deaths and never turns it off, so the depth is cleared
		// here before the next row.
		_script.deferredLiveNpcDeathDepth = 0;
		setRun(c.opcode, c.a1, c.a2, c.a3, "AFTER");
		if (c.setup)
			c.setup(_script);
		InteractionResult result;
		// A leftover value that the run has to clear. SPOOL_MUSIC is left out of the check below
		// because it fills this field itself.
		result.music = "stale";
		_script.executeActionTag("RUN", result, true, ScriptExecutionContext(_hall));
		if (c.flow == kContinues) {
			EXPECT_EQ("__CONTINUED", result.moveBitmapToPlayerZ);
		} else if (c.flow == kStops) {
			EXPECT_TRUE(result.moveBitmapToPlayerZ.empty());
		}
		EXPECT_EQ(c.stateChanged, result.stateChanged);
		EXPECT_EQ(c.roomChanged, result.currentRoomChanged);
		if (strcmp(c.opcode, "SPOOL_MUSIC")) {
			EXPECT_TRUE(result.music.empty()) << "every run starts from an empty result";
		}
		if (c.check)
			c.check(_script, result);
		// Words are counted once however many rows they have, and DANCE is not counted since it is
		// no known word. A new command word therefore needs a row of its own and a higher total
		// below.
		if (Script::isKnownOpcode(c.opcode) && !covered.contains(c.opcode))
			covered.push_back(c.opcode);
	}
	EXPECT_EQ(43u, covered.size()) << "one row at least for every command word";
}

TEST_F(InterpreterTest, TransitionsFollowContextAndPolicy) {
	// Room exit: sounds stay, room changes are skipped, GODEATHFLIC records nothing but stops.
	InteractionResult result;
	// Room names are matched ignoring case; the town spells this one HALL.
	ASSERT_TRUE(_script.executeRoomExitCommands("hall", result));
	EXPECT_EQ(1u, result.audioCommands.size());
	EXPECT_TRUE(result.nextRoom.empty());
	EXPECT_TRUE(result.deathCutscene.empty());
	EXPECT_FALSE(result.returnToMainMenu);
	EXPECT_FALSE(_script.getFlagValue("NEVER"));

	// An action tag without transitions skips them too; with transitions they are recorded.
	setRun("CHANGE_ROOM", "YARD", "", "", "AFTER");
	// The third argument is the policy: false leaves the room change unrecorded, but the chain
	// still goes on to AFTER.
	EXPECT_TRUE(_script.executeActionTag("RUN", result, false, ScriptExecutionContext()));
	EXPECT_TRUE(result.nextRoom.empty());
	EXPECT_EQ("__CONTINUED", result.moveBitmapToPlayerZ);
	setRun("GODEATHFLIC", "MOVIES/DIE.FST", "", "", "AFTER");
	_script.executeActionTag("RUN", result, false, ScriptExecutionContext());
	EXPECT_FALSE(result.returnToMainMenu);
	EXPECT_TRUE(result.moveBitmapToPlayerZ.empty());

	// Room entry runs its chain with transitions.
	ASSERT_TRUE(_script.executeRoomEnterCommands("HALL", result));
	EXPECT_EQ("MUSIC/HALL.WAV", result.music);
	EXPECT_EQ("YARD", result.nextRoom);
	EXPECT_TRUE(_script.executeRoomEnterCommands("YARD", result)) << "an empty enter tag runs nothing";
	EXPECT_TRUE(result.music.empty());
	// False means that there is no such room. A known room answers true even if it has nothing to
	// run, so true does not mean that a command was carried out.
	EXPECT_FALSE(_script.executeRoomEnterCommands("NOWHERE", result));
	EXPECT_FALSE(_script.executeRoomExitCommands("", result));
}

TEST_F(InterpreterTest, ObjectRegionUseItemAndTimerEntries) {
	const ScriptExecutionContext hall(_hall);
	InteractionResult result;

	// A pickup without action: into the inventory; the second click on the same record finds
	// it held already.
	const ObjectRecord key = *_script.findRuntimeObject("HALL", "KEY");
	// `key` is a copy taken before the first click and still names HALL as its owner. The second
	// call can refuse only by looking at the live record, not at the one it is given.
	EXPECT_TRUE(_script.resolveObjectInteraction(key, result, hall));
	EXPECT_TRUE(result.stateChanged);
	EXPECT_TRUE(result.currentRoomChanged);
	// Looking under HALL still finds the key although its owner is now the inventory.
	const ObjectRecord *held = _script.findRuntimeObject("HALL", "KEY");
	EXPECT_EQ(Script::kInventoryOwnerName, held->owner);
	EXPECT_TRUE(held->identShown);
	EXPECT_FALSE(_script.resolveObjectInteraction(key, result, hall));
	EXPECT_FALSE(result.stateChanged);

	// Without a context room the object's owner serves.
	const ObjectRecord book = *_script.findRuntimeObject("HALL", "BOOK");
	// The book is picked up and its action runs in the same call. SHOW_TEXT changes no room
	// record, as its row in the command table says, so the change mark comes from the pickup.
	EXPECT_TRUE(_script.resolveObjectInteraction(book, result, ScriptExecutionContext()));
	EXPECT_TRUE(result.currentRoomChanged);
	EXPECT_EQ("Hello there", result.text.displayText);
	EXPECT_EQ("AFTER", result.continuationTag);

	// A plain object with an action and one without.
	EXPECT_TRUE(_script.resolveObjectInteraction(*_script.findRuntimeObject("HALL", "BELL"), result, hall));
	EXPECT_EQ(1u, result.audioCommands.size());
	EXPECT_FALSE(_script.resolveObjectInteraction(*_script.findRuntimeObject("HALL", "DOOR"), result, hall));

	// Regions: no action, an action that only branches into nothing, an effect.
	RegionRecord path = _script.runtimeRegions[1];
	EXPECT_FALSE(_script.resolveRegionInteraction(path, result, hall));
	RegionRecord gate = _script.runtimeRegions[0];
	EXPECT_FALSE(_script.resolveRegionInteraction(gate, result, hall)) << "LAMP_ON is set: the empty branch ends the chain";
	// Clearing the flag sends GATE_ACTION the other way, to AFTER. A chain that merely tests a
	// flag counts as not handled; the marker command makes the difference.
	_script.setRuntimeFlagValue("LAMP_ON", false);
	EXPECT_TRUE(_script.resolveRegionInteraction(gate, result, hall));
	EXPECT_EQ("__CONTINUED", result.moveBitmapToPlayerZ);

	// Use-items: matched by item name and target id, ignoring case.
	const ObjectRecord door = *_script.findRuntimeObject("HALL", "DOOR");
	EXPECT_FALSE(_script.resolveUseItemInteraction("COIN", door, result, hall));
	EXPECT_TRUE(_script.resolveUseItemInteraction("key", door, result, hall));
	EXPECT_TRUE(_script.getFlagValue("DOOR_OPEN"));
	// Asks whether a pairing exists without running its action.
	EXPECT_TRUE(_script.hasUseItemInteraction("KEY", door));

	// Timers.
	EXPECT_FALSE(_script.executeTimerAction("", result, true, hall));
	EXPECT_FALSE(_script.executeTimerAction("NO_TIMER", result, true, hall));
	// MUTE does exist but has no action, and that is answered just like a timer that cannot be
	// found.
	EXPECT_FALSE(_script.executeTimerAction("MUTE", result, true, hall));
	// CLOCK is switched off in the town, yet its action runs: the call goes by name and leaves it
	// to the caller to decide whether the timer is due.
	EXPECT_TRUE(_script.executeTimerAction("clock", result, true, ScriptExecutionContext()));
	EXPECT_TRUE(_script.getFlagValue("TICKED"));
	EXPECT_TRUE(result.currentRoomChanged == false) << "TICKED is no room record";
	EXPECT_TRUE(_script.executeTimerAction("ALARM", result, true, hall));
	EXPECT_EQ(1u, result.audioCommands.size());
}

TEST_F(InterpreterTest, ActionTagAnswersAndTheDebugCommand) {
	InteractionResult result;
	result.endDemo = true;
	EXPECT_FALSE(_script.executeActionTag("", result, true, ScriptExecutionContext()));
	EXPECT_FALSE(result.endDemo) << "the result is reset even when nothing runs";

	// A flag set to the value it has changes nothing, yet the run counts as handled.
	setRun("SET_FLAG", "LAMP_ON", "T", "", "");
	EXPECT_TRUE(_script.executeActionTag("RUN", result, true, ScriptExecutionContext()));
	EXPECT_FALSE(result.stateChanged);
	// A chain that only branches does not; nor does a tag without a command.
	setRun("CHECK_FLAG", "LAMP_ON", "", "", "");
	EXPECT_FALSE(_script.executeActionTag("RUN", result, true, ScriptExecutionContext()));
	EXPECT_FALSE(_script.executeActionTag("NO_SUCH_TAG", result, true, ScriptExecutionContext()));

	setRun("START_WAV", "SOUND/X.WAV", "", "", "");
	// The same answer is given twice, as the return value and in `nestedActionHandled`, and a
	// later run that finds nothing has to clear the mark again.
	EXPECT_TRUE(_script.executeNestedActionTag("RUN", result, true));
	EXPECT_TRUE(result.nestedActionHandled);
	EXPECT_FALSE(_script.executeNestedActionTag("NO_SUCH_TAG", result, true));
	EXPECT_FALSE(result.nestedActionHandled);

	// The debug command runs under the first free name and leaves the table as it was.
	addCommand("__DEBUG_COMMAND_0", "SET_FLAG", "WRONG_ONE");
	const Common::Array<CommandRecord> before = _script.commands;
	CommandRecord debugCommand;
	debugCommand.opcode = "SET_FLAG";
	debugCommand.argument1 = "FROM_CONSOLE";
	debugCommand.argument2 = "T";
	debugCommand.argument4 = "AFTER";
	// The name __DEBUG_COMMAND_0 is taken, so the command has to run under another one; otherwise
	// the search by tag could find the planted command and set WRONG_ONE.
	EXPECT_TRUE(_script.executeDebugCommand(debugCommand, result, true));
	EXPECT_TRUE(_script.getFlagValue("FROM_CONSOLE"));
	EXPECT_FALSE(_script.getFlagValue("WRONG_ONE"));
	EXPECT_EQ("__CONTINUED", result.moveBitmapToPlayerZ) << "a4 continues into the town's chain";
	EXPECT_EQ(before.size(), _script.commands.size());
	EXPECT_EQ("__DEBUG_COMMAND_0", _script.commands.back().tag);
	// A command without a word is refused, even with its arguments still filled in.
	debugCommand.opcode.clear();
	EXPECT_FALSE(_script.executeDebugCommand(debugCommand, result, true));
}

TEST_F(InterpreterTest, ChainAndNestingLimits) {
	InteractionResult result;

	// A command that names itself runs 128 times and the chain ends.
	addCommand("LOOP", "START_WAV", "SOUND/LOOP.WAV", "LOOP");
	// Each step adds one sound, so the number of sounds is the number of steps the chain was
	// allowed.
	_script.executeActionTag("LOOP", result, true, ScriptExecutionContext());
	EXPECT_EQ(128u, result.audioCommands.size());

	// An unknown word in the middle is skipped; the chain goes on.
	addCommand("MIXED", "SPOOL_MUSIC", "MUSIC/M.WAV", "MIXED2");
	addCommand("MIXED2", "JUGGLE", "", "MIXED3");
	addCommand("MIXED3", "START_WAV", "SOUND/Z.WAV");
	_script.executeActionTag("MIXED", result, true, ScriptExecutionContext());
	EXPECT_EQ("MUSIC/M.WAV", result.music);
	EXPECT_EQ(1u, result.audioCommands.size());

	// After a room change, an exec list stops after its first entry and the outer chain stops.
	addCommand("GO", "CHANGE_ROOM", "YARD", "GO2");
	// L1 still runs, because the list checks for a pending room change only after an entry. That
	// leaves LIST_A set, while L2 and GO3 are not reached.
	addCommand("GO2", "EXEC_LIST", "LIST", "GO3");
	addCommand("GO3", "SET_FLAG", "OUTER_AFTER");
	_script.executeActionTag("GO", result, true, ScriptExecutionContext());
	EXPECT_TRUE(_script.getFlagValue("LIST_A"));
	EXPECT_FALSE(_script.getFlagValue("LIST_B"));
	EXPECT_EQ(nullptr, _script.findRuntimeFlag("OUTER_AFTER"));
	// Without transitions nothing defers, so every entry and the outer chain run.
	_script.resetRuntimeState();
	// CHANGE_ROOM records nothing this time, so no room change is pending when the list runs. The
	// state was reset before, so the flags found now come from this run.
	_script.executeActionTag("GO", result, false, ScriptExecutionContext());
	EXPECT_TRUE(_script.getFlagValue("LIST_B"));
	EXPECT_NE(nullptr, _script.findRuntimeFlag("OUTER_AFTER"));

	// An exec list that contains itself: every level plays one sound until the nesting limit
	// stops the whole run; the next run is not affected.
	ExecListRecord self;
	self.name = "SELF";
	self.entries.push_back("SELF_1");
	self.entries.push_back("SELF_2");
	_script.execLists.push_back(self);
	// One level plays its sound and then opens the same list again one level deeper. SELF_2 would
	// run only if a level carried on after the inner list came back, which the limit must prevent.
	addCommand("SELF_1", "START_WAV", "SOUND/S.WAV", "SELF_1B");
	addCommand("SELF_1B", "EXEC_LIST", "SELF");
	addCommand("SELF_2", "SET_FLAG", "SECOND_ENTRY");
	addCommand("START_SELF", "EXEC_LIST", "SELF", "AFTER");
	_script.executeActionTag("START_SELF", result, true, ScriptExecutionContext());
	// One sound for each level, so the count equals the nesting limit exactly.
	EXPECT_EQ(Script::kMaxExecListNesting, result.audioCommands.size());
	EXPECT_EQ(nullptr, _script.findRuntimeFlag("SECOND_ENTRY"));
	EXPECT_TRUE(result.moveBitmapToPlayerZ.empty()) << "the outer chain stops too";
	// Neither the depth nor the stop may carry over into a new run: MIXED plays its one sound as
	// before.
	_script.executeActionTag("MIXED", result, true, ScriptExecutionContext());
	EXPECT_EQ(1u, result.audioCommands.size());
}

TEST_F(InterpreterTest, NestedChainsShareOneRunsSteps) {
	// Chains that run exec lists of chains would multiply their steps at every level (128 steps
	// of lists of 128 steps); the run stops after a few thousand in all, with a warning naming
	// the town script, and the next run has its full count again.
	struct Case {
		const char *detail;
		Common::Array<const char *> entries;
	} cases[] = {
		{ "a chain of lists of chains", { "SOUND" } },
		{ "a list of many long chains", Common::Array<const char *>(64, "SOUND") },
	};
	// Without a common limit both cases would play thousands of sounds. In the first, OUTER
	// repeats 128 times and each time runs a chain of 128 sounds, 16384 in all; in the second, one
	// list runs 64 such chains, 8192 in all.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.detail);
		_script.commands.resize(_commandCount);
		// Keeps the town's LIST and drops the INNER of the pass before, so that the name stands
		// for one list only.
		_script.execLists.resize(1);
		ExecListRecord inner;
		inner.name = "INNER";
		for (const char *entry : c.entries)
			inner.entries.push_back(entry);
		_script.execLists.push_back(inner);
		addCommand("SOUND", "START_WAV", "SOUND/S.WAV", "SOUND");
		addCommand("OUTER", "EXEC_LIST", "INNER", c.entries.size() == 1 ? "OUTER" : "");
		// Both passes expect a warning about the same town script, so what is remembered of
		// earlier file warnings is cleared before each.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		InteractionResult result;
		_script.executeActionTag("OUTER", result, true, ScriptExecutionContext());
		// More than 128 sounds show that a second chain began, so it was the limit for the whole
		// run and not the one for a single chain that ended it.
		EXPECT_GT(result.audioCommands.size(), 128u);
		EXPECT_LE(result.audioCommands.size(), 4096u);
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].contains("QUORVAN.SCR")) << warnings.messages[0].c_str();
		EXPECT_TRUE(warnings.messages[0].contains("runs more than")) << warnings.messages[0].c_str();
		_script.executeActionTag("SOUND", result, true, ScriptExecutionContext());
		EXPECT_EQ(128u, result.audioCommands.size());
	}
}

TEST_F(InterpreterTest, TimerChangesKeepTheFirstCopy) {
	addCommand("T1", "SET_TIMER", "CLOCK", "T2");
	// `addCommand` takes no second argument, so it is filled in afterwards, while T1 is still the
	// last command in the table.
	_script.commands.back().argument2 = "ON";
	addCommand("T2", "KILL_TIMER", "clock", "T3");
	addCommand("T3", "KILL_TIMER", "ALARM");
	InteractionResult result;
	_script.executeActionTag("T1", result, true, ScriptExecutionContext(_hall));
	ASSERT_EQ(2u, result.timerChanges.size());
	EXPECT_EQ("CLOCK", result.timerChanges[0].name);
	// CLOCK changes twice, on in T1 and off in T2, but is listed once, as it was before T1. A copy
	// taken at T2 would say enabled.
	EXPECT_FALSE(result.timerChanges[0].enabled);
	EXPECT_EQ("ALARM", result.timerChanges[1].name);
	// The copy dates from before T3 stopped the timer, so it still says enabled.
	EXPECT_TRUE(result.timerChanges[1].enabled);

	// Copies and moves of results carry their lists.
	InteractionResult copy;
	copy = result;
	EXPECT_EQ(2u, copy.timerChanges.size());
	InteractionResult moved;
	moved = std::move(copy);
	EXPECT_EQ(2u, moved.timerChanges.size());
	// A move has to leave the source's list empty, not merely unspecified.
	EXPECT_TRUE(copy.timerChanges.empty());
}

} // namespace
