// The keyboard half of the room input: key-map actions turned into synthetic keys or held
// flags, plain keys, the room menu and help keys, and typed cheat phrases.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "fixtures/room_key_services.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/game_actions.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The input parts of one room, wired as the scene wires them.
struct KeyRig {
	// Members are built in the order they are declared, and overlay and keys are constructed from
	// the ones above them, with keys taking overlay as well. Keep those two last, in this order.
	SceneState sceneState;
	Player player;
	InputState inputState;
	RoomPresentationState presentation;
	InventorySystem inventory;
	CheatSystem cheats;
	RecordingKeyServices services;
	InventoryOverlayInput overlay;
	RoomKeyInput keys;

	explicit KeyRig(QuorvaineEngine &engine)
	    : inventory(engine), cheats(engine),
	      overlay(engine, sceneState, player, inputState, presentation, inventory, services,
	              engine.getFlow()->getMenuTextConfig()),
	      keys(engine, sceneState, player, inputState, presentation, inventory, cheats, services, overlay) {
		sceneState.setup.roomName = "HALL";
		sceneState.setup.hasEntrance = true;
	}
};

// The held keys as words, in a fixed order.
Common::String heldFlags(const InputState &s) {
	// The order of this table, not the order of the key presses, sets the order of the words, so
	// an expected string has to list its names the same way.
	const struct {
		bool held;
		const char *name;
	} flags[] = {
		{ s.moveLeftHeld, "left" }, { s.moveRightHeld, "right" }, { s.moveUpHeld, "up" }, { s.moveDownHeld, "down" },
		{ s.attackModifierHeld, "attack" }, { s.evadeModifierHeld, "evade" }, { s.speedUpHeld, "speedup" },
		{ s.highAttackHeld, "high" }, { s.mediumAttackHeld, "medium" }, { s.lowAttackHeld, "low" },
		{ s.duckHeld, "duck" }, { s.jumpHeld, "jump" },
	};
	Common::String out;
	// A space goes in front of every name but the first. With high attack and jump held, out
	// becomes "high" and then "high jump".
	for (const auto &f : flags)
		if (f.held)
			out += out.empty() ? f.name : Common::String(" ") + f.name;
	return out;
}

// One input: 'S'/'E' start or end of action `value`; 'D'/'U' a plain key press or release.
struct Step {
	char kind;
	// A kGameAction id for 'S' and 'E', a key code for the other kinds.
	int value;
};

struct ActionCase {
	const char *name;
	bool overlayOpen;
	bool inspectShowing;
	Common::Array<Step> steps;
	const char *held;  // the held flags after the last step
	// Joined with '|' between calls; an empty string means that the case must ask the room for
	// nothing at all.
	const char *calls; // what the room was asked for, in order
	bool leaves;       // the last step leaves the room (cleanly)
	bool overlayOpenAfter;
};

// Runs inside the engine as a callback. The flag behind refCon is raised first, because a failed
// ASSERT only returns from this function and the test still has to know that it was entered.
void actionSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	// KeyRig's constructor calls through getFlow() without a check, so a missing flow has to stop
	// the session here.
	ASSERT_TRUE(engine.getFlow() && engine.getScreen());
	const Common::KeyCode rctrl = Common::KEYCODE_RCTRL;
	// Each row is a sequence of steps and the state after its last one. In the "high jump" row,
	// high attack, duck and jump are started and duck is ended, so two words remain. In the row
	// before the plain key press, starting Right both clears the speed-up and sets its own flag,
	// which leaves just "right".
	const ActionCase cases[] = {
		{ "arrows set and clear their flags", false, false,
		  { { 'S', kGameActionLeft }, { 'S', kGameActionUp }, { 'E', kGameActionLeft } }, "up", "", false, false },
		{ "attack release clears the modifier", false, false,
		  { { 'S', kGameActionAttack }, { 'S', kGameActionEvade }, { 'E', kGameActionAttack } }, "evade", "", false, false },
		{ "a plain right-Control release changes nothing", false, false,
		  { { 'S', kGameActionAttack }, { 'U', rctrl } }, "attack", "", false, false },
		{ "speed-up held until another key", false, false, { { 'S', kGameActionSpeedUp } }, "speedup", "", false, false },
		{ "another action ends the speed-up", false, false,
		  { { 'S', kGameActionSpeedUp }, { 'S', kGameActionRight } }, "right", "", false, false },
		{ "any key press ends the speed-up", false, false,
		  { { 'S', kGameActionSpeedUp }, { 'D', Common::KEYCODE_x } }, "", "", false, false },
		{ "attack, duck and jump are held flags", false, false,
		  { { 'S', kGameActionHighAttack }, { 'S', kGameActionDuck }, { 'S', kGameActionJump }, { 'E', kGameActionDuck } },
		  "high jump", "", false, false },
		{ "held flags are not set while the overlay is open", true, false,
		  { { 'S', kGameActionLowAttack }, { 'S', kGameActionMediumAttack } }, "", "", false, true },
		{ "held flags are not set while an inspect text shows", false, true,
		  { { 'S', kGameActionJump } }, "", "", false, false },
		{ "ids from 15 on do nothing", false, false, { { 'S', 15 }, { 'S', 99 } }, "", "", false, false },
		{ "MENU opens the room menu", false, false, { { 'S', kGameActionMenu } }, "",
		  "clearPendingRegion|captureSaveState|roomMenu 640x480 save=1|resetCursor|resetIdleState", false, false },
		{ "a plain Escape is no menu key", false, false, { { 'D', Common::KEYCODE_ESCAPE } }, "", "", false, false },
		{ "MENU closes the open overlay", true, false, { { 'S', kGameActionMenu } }, "", "", false, false },
		{ "HELP runs the help screen and clears held keys", false, false,
		  { { 'S', kGameActionLeft }, { 'S', kGameActionHelp } }, "", "help 1.0", false, false },
		{ "INVENTORY opens the overlay", false, false, { { 'S', kGameActionInventory } }, "", "clearPendingRegion", false,
		  true },
		{ "a typed i is no inventory key", false, false, { { 'D', Common::KEYCODE_i } }, "", "", false, false },
		{ "INVENTORY closes the open overlay", true, false, { { 'S', kGameActionInventory } }, "", "", false, false },
		{ "Return leaves through the exit commands", false, false, { { 'D', Common::KEYCODE_RETURN } }, "",
		  "runRoomExitCommands", true, false },
		{ "keypad Enter leaves the same way", false, false, { { 'D', Common::KEYCODE_KP_ENTER } }, "",
		  "runRoomExitCommands", true, false },
		{ "keys do nothing while an inspect text shows", false, true, { { 'D', Common::KEYCODE_RETURN } }, "", "", false,
		  false },
	};
	for (const ActionCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A new rig for each case, so that held flags, an open overlay and recorded calls can't
		// carry over; the engine itself is shared by all cases.
		KeyRig rig(engine);
		if (c.overlayOpen) {
			// Opened on the inventory itself and not through the INVENTORY action, which would
			// record clearPendingRegion and spoil the rows that expect no calls.
			ASSERT_TRUE(rig.inventory.open());
		}
		rig.presentation.inspectTextActive = c.inspectShowing;
		// Overwritten by each step, so the checks below see the answer to the final step alone.
		InputResult last;
		for (const Step &s : c.steps) {
			bool redraw = false;
			switch (s.kind) {
			case 'S':
			case 'E':
				last = rig.keys.handleGameAction(s.value, s.kind == 'S', redraw);
				break;
			case 'D':
				last = rig.keys.handleKeyDown(Common::KeyState((Common::KeyCode)s.value), redraw, false);
				break;
			default:
				rig.keys.handleKeyUp(Common::KeyState((Common::KeyCode)s.value), false);
				// The release gives no result to judge here, so a default one replaces that of an
				// earlier step and the case counts as staying in the room.
				last = InputResult();
				break;
			}
		}
		EXPECT_STREQ(heldFlags(rig.inputState).c_str(), c.held);
		EXPECT_STREQ(rig.services.joined().c_str(), c.calls);
		EXPECT_EQ(last.leavesRoom, c.leaves);
		if (c.leaves) {
			EXPECT_EQ(last.error.getCode(), Common::kNoError);
		}
		EXPECT_EQ(rig.inventory.isOpen(), c.overlayOpenAfter);
	}

	// Escape through MENU arms the dismissal of an inspect text and opens nothing.
	{
		KeyRig rig(engine);
		rig.presentation.inspectTextActive = true;
		bool redraw = false;
		rig.keys.handleGameAction(kGameActionMenu, true, redraw);
		// Only the armed state is checked: the action stands in for the button release that has to
		// come before a dismissal.
		EXPECT_TRUE(rig.presentation.inspectButtonReleased);
		EXPECT_TRUE(rig.services.calls.empty());
	}
	// With an item selected, Escape clears the selection, INVENTORY clears it and opens.
	{
		KeyRig rig(engine);
		rig.inventory.selectItem("KEY");
		bool redraw = false;
		// The action is used up by clearing the selection: a redraw is asked for, and the empty
		// call list shows that the room menu did not open as well.
		rig.keys.handleGameAction(kGameActionMenu, true, redraw);
		EXPECT_FALSE(rig.inventory.hasSelection());
		EXPECT_TRUE(redraw);
		EXPECT_TRUE(rig.services.calls.empty());
		// Selected again because the MENU action above has just cleared it.
		rig.inventory.selectItem("KEY");
		redraw = false;
		rig.keys.handleGameAction(kGameActionInventory, true, redraw);
		EXPECT_FALSE(rig.inventory.hasSelection());
		EXPECT_TRUE(rig.inventory.isOpen());
	}
	// Failures leave the room with their error.
	{
		KeyRig rig(engine);
		// One rig serves all three failures, each with its own error code, so a result left from
		// the step before would not match.
		rig.services.exitError = Common::kPathDoesNotExist;
		bool redraw = false;
		InputResult r = rig.keys.handleKeyDown(Common::KeyState(Common::KEYCODE_RETURN), redraw, false);
		EXPECT_TRUE(r.leavesRoom);
		EXPECT_EQ(r.error.getCode(), Common::kPathDoesNotExist);
		rig.services.stowResult = false;
		r = rig.keys.handleGameAction(kGameActionInventory, true, redraw);
		EXPECT_TRUE(r.leavesRoom);
		EXPECT_EQ(r.error.getCode(), Common::kReadingFailed);
		// Stowing must work again before the menu is tried, so that the error can come from
		// menuError alone. exitError is still set, which also shows that MENU does not run the
		// exit commands.
		rig.services.stowResult = true;
		rig.services.menuError = Common::kUserCanceled;
		r = rig.keys.handleGameAction(kGameActionMenu, true, redraw);
		EXPECT_TRUE(r.leavesRoom);
		EXPECT_EQ(r.error.getCode(), Common::kUserCanceled);
	}
}

TEST(RoomGameActions, KeyMapActionsAndKeys) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, roomActorGame(Common::Array<int>(), Common::Array<Common::String>()),
	                            actionSession, &ran));
	// Without this, a session that was never entered would pass, as none of its expectations would
	// have run.
	EXPECT_TRUE(ran);
}

// Cheat phrases typed as key events reach the cheat system; their letters do nothing else.
struct CheatProbe {
	// The session gets a single pointer, so the host travels in the probe; it is needed for
	// counting the played sounds.
	Testing::TestHost *host;
	bool ran = false;
};

Common::Event keyEvent(Common::EventType type, char c) {
	Common::Event e;
	e.type = type;
	// tolower is undefined for negative values other than EOF, hence the cast to unsigned char
	// first.
	const char lower = (char)tolower((unsigned char)c);
	// The key code is that of the lower-case letter while the ASCII value keeps the typed case:
	// 'P' gives key code 'p' with ASCII 'P'.
	e.kbd = Common::KeyState((Common::KeyCode)(unsigned char)(c == ' ' ? ' ' : lower), (uint16)(unsigned char)c);
	return e;
}

void cheatSession(QuorvaineEngine &engine, void *refCon) {
	CheatProbe &probe = *(CheatProbe *)refCon;
	probe.ran = true;
	Script *script = engine.getScript();
	ASSERT_TRUE(script);
	const struct {
		const char *typed;
		int hitPointsAfter;
		uint sounds;
	} cases[] = {
		{ "plum", 30, 1 },  // lower case counts as upper case
		{ "PLUM", 30, 1 },
		{ "PLUX", 12, 0 },  // a broken phrase fires nothing
		{ "PL", 12, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		// The rig brings its own CheatSystem, so letters left from one phrase can't complete the
		// next.
		KeyRig rig(engine);
		// The script outlives each case, and a phrase that worked leaves 30 points behind, so the
		// starting value is set anew.
		script->setPlayerCurrentHitPoints(12);
		// The host's list grows over the whole session, so a case counts only what it added: the
		// second phrase may start at 1 and end at 2.
		const uint before = probe.host->playedSounds().size();
		// Shared by every press and release of the phrase, so a redraw asked for by one event must
		// survive the events after it.
		bool redraw = false;
		for (const char *p = c.typed; *p; p++) {
			InputResult r = rig.keys.handleEvent(keyEvent(Common::EVENT_KEYDOWN, *p), redraw);
			EXPECT_FALSE(r.leavesRoom);
			rig.keys.handleEvent(keyEvent(Common::EVENT_KEYUP, *p), redraw);
		}
		EXPECT_EQ(script->getPlayerCurrentHitPoints(), c.hitPointsAfter);
		EXPECT_EQ(probe.host->playedSounds().size() - before, c.sounds);
		EXPECT_EQ(redraw, c.sounds != 0);
		EXPECT_FALSE(rig.inventory.isOpen()); // no letter reached the gameplay keys
	}
}

TEST(RoomGameActions, TypedCheatPhrases) {
	Testing::TestHost host;
	CheatProbe probe;
	// Must be set before the engine runs, since the session reads the host through the probe.
	probe.host = &host;
	Common::Array<Common::String> sounds;
	// The built game is given the cheat's sound path, as the session expects one played sound for
	// each phrase that works.
	sounds.push_back(CheatSystem::kCheatSoundPath);
	EXPECT_TRUE(runInRoomEngine(host, roomActorGame(Common::Array<int>(), sounds), cheatSession, &probe));
	EXPECT_TRUE(probe.ran);
}

} // End of anonymous namespace
