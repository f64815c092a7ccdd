/*
 * Checks where the part dispatcher sends each game code: to a room script, to an engine routine or
 * to a fatal error. Two tests play a whole run through rig.run; the others set _currentPart and
 * the state around it by hand and call one dispatcher method or routine. Results are read back
 * from the engine's fields and from roomScripts, where the fixture engine records the rooms asked
 * for. A routine returns only when its part is over, so clicks, keys and quits have to be queued
 * on the host before the call.
 */
#include <gtest/gtest.h>

#include "gui/dialogs.h"
#include "testing/testing.h"

#include <unistd.h>

#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The resources are made for one version of the game, so callers give the same number here and to
// description().
VoskFixture standardFixture(int version) {
	VoskFixture f(6);
	f.startupResources(version);
	return f;
}

TEST(VoskDispatcher, NewGameWalksTheOpeningAndTheLogoToPartSix) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), standardFixture(4));
	ASSERT_EQ(rig.run(5000).getCode(), Common::kNoError);
	FixtureEngine &e = rig.engine();
	// The opening and the logo are engine routines and leave no record here. The one entry is the
	// first room, and its game part is the code without the last digit: 61 gives 6.
	ASSERT_EQ(e.roomScripts.size(), 1u);
	EXPECT_EQ(e.roomScripts[0].code, 61);
	EXPECT_EQ(e.roomScripts[0].gamePart, 6);
	EXPECT_FALSE(e.roomScripts[0].floppy);
	// What the logo leaves for game part 6.
	EXPECT_EQ(e._walkData[0].x, 155);
	EXPECT_EQ(e._walkData[0].y, 121);
	EXPECT_EQ(e._walkData[0].facing, 4);
	EXPECT_EQ(e._walkData[0].scale, 50);
	EXPECT_EQ(e._screenOffsetY, 0);
	EXPECT_TRUE(e._saveAllowed);
	const Common::Array<byte> palette = rig.host().palette();
	// Three bytes to a colour: colours 208 to 254 are black. The loop stops before 255, which is
	// checked apart because it is lit.
	for (int i = 208 * 3; i < 255 * 3; i++)
		ASSERT_EQ(palette[i], 0) << i;
	EXPECT_EQ(palette[255 * 3], 255);
	// A new game's objects: 21 and 49 set; the hero carries 1, 2 and 4.
	EXPECT_EQ(e._objectsState[21], 1);
	EXPECT_EQ(e._objectsState[49], 1);
	EXPECT_EQ(e._inventoryInfo[0], 1);
	EXPECT_EQ(e._inventoryInfo[2], 4);
	// The entry at 35 plus an object's number holds its place counted from one: object 4 lies at
	// index 2, so the entry reads 3. The entry at 73 agrees with the three objects carried.
	EXPECT_EQ(e._inventoryInfo[35 + 4], 3);
	EXPECT_EQ(e._inventoryInfo[73], 3);
	// Five opening pages and the logo, a second each, then the logo's slide.
	EXPECT_GE(rig.host().millis(), 6000u);
}

TEST(VoskDispatcher, QuitDuringTheOpeningLeavesTheCode255) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), standardFixture(4));
	// Pages last a second, so this quit falls within the second one. The run has to end before
	// that page would, hence the bound of 2000 below, and no room may have been entered.
	rig.host().events().addQuit(1500);
	ASSERT_EQ(rig.run(5000).getCode(), Common::kNoError);
	EXPECT_EQ(rig.engine()._currentPart, 255);
	EXPECT_TRUE(rig.engine()._quitRequested);
	EXPECT_TRUE(rig.engine().roomScripts.empty());
	EXPECT_LT(rig.host().millis(), 2000u);
}

TEST(VoskDispatcher, DispatchTableEdges) {
	struct Case {
		int version;
		int16 code;
		bool fatal;
		int gamePart; // the room script asked for (-1: an engine routine)
		bool floppy;
	};
	// The game part is the code divided by ten, so 313 gives 31. Version 3 accepts 151 and 201,
	// which are fatal in version 4, and takes floppy scripts for some rooms but not for 220.
	const Case cases[] = {
		{ 4, 0, false, 0, false },    { 4, 62, false, 6, false },   { 4, 150, false, 15, false },
		{ 3, 150, false, 15, true },  { 4, 151, true, 0, false },   { 3, 151, false, 15, true },
		{ 4, 200, true, 0, false },   { 4, 201, true, 0, false },   { 3, 201, false, 20, true },
		{ 3, 220, false, 22, false }, { 3, 313, false, 31, true },  { 4, 680, false, 68, false },
		{ 4, 990, true, 0, false },   { 4, 3, true, 0, false },     { 4, 290, true, 0, false },
		{ 4, 520, true, 0, false },   { 4, 905, true, 0, false },
	};
	for (const Case &c : cases) {
		VoskRig rig(VoskFixture::description(c.version, 0), VoskFixture());
		FixtureEngine &e = rig.engine();
		e._currentPart = c.code;
		if (c.fatal) {
			// The expected text carries the code, as in "partMain() Unhandled part 151".
			EXPECT_TRUE(Testing::expectFatalError([&] { e.partMainDispatch(c.code); },
			                                      Common::String::format("partMain() Unhandled part %d", c.code).c_str()))
			    << c.code;
			continue;
		}
		e.partMainDispatch(c.code);
		// A new rig for each case keeps the list at one entry. The assertion also guards the index
		// below.
		ASSERT_EQ(e.roomScripts.size(), 1u) << c.code;
		EXPECT_EQ(e.roomScripts[0].gamePart, c.gamePart) << c.code;
		EXPECT_EQ(e.roomScripts[0].floppy, c.floppy) << c.code;
	}

	VoskRig rig(VoskFixture::description(4, 0), VoskFixture());
	FixtureEngine &e = rig.engine();
	struct RoutineCase {
		int16 code;
		VoskEngine::PartRoutine routine;
	};
	// These codes lead to engine routines, so the route is only looked up and its member pointer
	// compared; nothing is played.
	const RoutineCase routines[] = {
		{ 970, &VoskEngine::partCredits }, { 910, &VoskEngine::partCredits }, { 980, &VoskEngine::part90 },
		{ 904, &VoskEngine::part90 },      { 850, &VoskEngine::partMainLogo }, { 521, &VoskEngine::partMaze },
		{ 671, &VoskEngine::partMaze },    { 721, &VoskEngine::part72 },      { 791, &VoskEngine::part79 },
	};
	for (const RoutineCase &r : routines) {
		const VoskEngine::PartRoute *route = e.findPartRoute(r.code);
		ASSERT_TRUE(route) << r.code;
		EXPECT_TRUE(route->routine == r.routine) << r.code;
	}
}

TEST(VoskDispatcher, MeanwhileRuleCodes) {
	struct Case {
		int16 code;
		bool applies;
	};
	// The rule decides on single codes and not on whole game parts: 24 is refused but 25 counts,
	// and 60 is refused but 61 counts.
	const Case cases[] = {
		{ 14, false }, { 270, false }, { 281, true }, { 770, true }, { 9, true },   { 10, false },
		{ 24, false }, { 25, true },   { 51, false }, { 60, false }, { 102, false }, { 110, false },
		{ 340, false }, { 351, false }, { 750, false }, { 122, false }, { 255, false }, { 61, true },
	};
	for (const Case &c : cases)
		EXPECT_EQ(VoskEngine::meanwhileApplies(c.code), c.applies) << c.code;
}

TEST(VoskDispatcher, SixthQualifyingReturnPlaysTheInterlude) {
	struct Case {
		uint8 episode;
		bool counts;
	};
	// The episode in _objectsState[110] counts from 1 to 7, and 0 and 8 are the values just
	// outside. With 7, five returns raise the counter to 5, and the sixth clears it and moves the
	// episode to 8.
	const Case cases[] = { { 0, false }, { 1, true }, { 7, true }, { 8, false } };
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		// The rule accepts code 25, so the episode alone decides each case.
		e._currentPart = 25;
		e._objectsState[110] = c.episode;
		for (int i = 1; i <= 5; i++) {
			e.partMainCheckMeanwhile();
			EXPECT_EQ(e._gameState.meanwhileCounter, c.counts ? i : 0) << i;
		}
		EXPECT_EQ(e._objectsState[110], c.episode);
		e.partMainCheckMeanwhile();
		EXPECT_EQ(e._gameState.meanwhileCounter, 0);
		EXPECT_EQ(e._objectsState[110], c.counts ? c.episode + 1 : c.episode) << (int)c.episode;
		if (c.counts) {
			EXPECT_EQ(e._gameState.musicNum, 8); // the CD editions' interlude cue
		}
	}
}

TEST(VoskDispatcher, ExecuteActionRoutesBySlot) {
	VoskRig rig(VoskFixture::description(4, 0), VoskFixture());
	FixtureEngine &e = rig.engine();
	// A pointer to a member of the derived class does not turn into one of the base by itself,
	// hence the cast. The call through it is valid because the engine object is a FixtureEngine.
	e.partMainSetExecuteAction(0, static_cast<VoskEngine::ActionCallback>(&FixtureEngine::fixtureGlobalAction));
	e.partMainSetExecuteAction(1, static_cast<VoskEngine::ActionCallback>(&FixtureEngine::fixtureExecuteAction));
	e.partMainSetExecuteAction(2, nullptr); // ignored
	// 100 is the last code of slot 0 and 101 the first of slot 1.
	for (int code : { 1, 100, 101, 199 })
		e.executeAction(code);
	EXPECT_EQ(e.globalActions, Common::Array<int>({ 1, 100 }));
	EXPECT_EQ(e.partActions, Common::Array<int>({ 101, 199 }));
}

TEST(VoskStandIns, OpeningCreditsAndCutscenesLeaveTheirCodes) {
	struct Case {
		int16 code;
		uint8 creditsState;
		int16 next;
		uint8 creditsAfter;
	};
	// The credits go round twice: 970 first leads back to 910 and sets the state to 1, then leads
	// on to the opening at 900 with the state at 2.
	const Case cases[] = {
		{ 900, 0, 901, 0 }, { 903, 0, 904, 0 }, { 904, 0, 850, 0 }, { 980, 0, 850, 0 }, { 910, 0, 920, 0 },
		{ 960, 0, 970, 0 }, { 970, 0, 910, 1 }, { 970, 1, 900, 2 }, { 730, 0, 40, 0 },  { 750, 0, 122, 0 },
		{ 780, 0, 281, 0 }, { 740, 0, 620, 0 }, { 800, 0, 620, 0 }, { 790, 0, 791, 0 },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		e._previousPart = 620;
		e._currentPart = c.code;
		e._creditsState = c.creditsState;
		// Starts at 1 so that the change to 2 made by 740 can be seen.
		e._gameState.enableLight = 1;
		e.partMainDispatch(c.code);
		EXPECT_EQ(e._currentPart, c.next) << c.code;
		EXPECT_EQ(e._creditsState, c.creditsAfter) << c.code;
		EXPECT_TRUE(e._saveAllowed) << c.code;
		EXPECT_FALSE(e._loadAllowed) << c.code;
		EXPECT_EQ(e._screenOffsetY, 0) << c.code;
		if (c.code == 740) {
			EXPECT_EQ(e._gameState.enableLight, 2);
		}
	}
}

TEST(VoskStandIns, PlaceholderRoomsReturnWhereTheHeroCameFrom) {
	struct Case {
		int16 code;
		int16 before;
		int16 exit;
	};
	const Case cases[] = {
		{ 690, 680, 680 }, { 721, 720, 720 }, { 810, 800, 800 }, { 510, 142, 142 }, { 643, 500, 500 },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		e._previousPart = c.before;
		// Both fields get the same code, so the expected exit holds whichever of them a room
		// reads.
		e._partBeforeMaze = c.before;
		e._currentPart = c.code;
		// Queued ahead of the dispatch, which does not return until the room is left.
		r.rig.host().events().addClick(r.rig.host().millis() + 200, 100, 100);
		e.partMainDispatch(c.code);
		EXPECT_EQ(e._currentPart, c.exit) << c.code;
	}
}

// A routine that gives its room back at once (here a stand-in room entered with a loaded game it
// cannot take up) does not leave the dispatcher spinning: it waits a tick between tries, shows
// the screen and hears a quit.
TEST(VoskDispatcher, ARoomGivenBackAtOnceStillHearsAQuit) {
	StartedRig r;
	FixtureEngine &e = r.e();
	e._currentPart = 690;
	e._gameLoaded = true;
	const uint32 start = r.rig.host().millis();
	r.rig.host().events().addQuit(start + 500);
	alarm(20); // a loop deaf to the quit ends the test program instead of hanging it
	e.partMain();
	// Cancels the pending alarm, which would otherwise end the program during a later test.
	alarm(0);
	EXPECT_EQ(e._currentPart, 255);
	EXPECT_TRUE(e._quitRequested);
	EXPECT_LT(r.rig.host().millis(), start + 1000);
}

// The host's main menu opened over a stand-in room: saving is refused with a reason (a save made
// there could not be loaded), loading is offered; both are as before once the hero leaves.
struct MenuSeen {
	// Each flag starts as the opposite of what the test expects, so a menu that never opens cannot
	// pass.
	bool opened = false, canSave = true, canLoad = false;
	Common::U32String why;
	// Static, so that it can be passed as a plain function pointer; refCon brings back the
	// MenuSeen to fill in.
	static void run(GUI::Dialog &dialog, void *refCon) {
		MenuSeen *m = (MenuSeen *)refCon;
		// Only the main menu is questioned. Another kind of dialog gives null here and is just
		// closed.
		if (GUI::MainMenuDialog *menu = dynamic_cast<GUI::MainMenuDialog *>(&dialog)) {
			m->opened = true;
			m->canSave = menu->getEngine()->canSaveGameStateCurrently(&m->why);
			m->canLoad = menu->getEngine()->canLoadGameStateCurrently();
		}
		if (dialog.isOpen())
			dialog.close();
	}
};

TEST(VoskStandIns, TheMenuDoesNotSaveInAStandInRoomButLoads) {
	StartedRig r;
	FixtureEngine &e = r.e();
	// Saving is allowed and loading is not before the room is entered, so the opposite answers in
	// the menu come from the room itself.
	e._saveAllowed = true;
	e._loadAllowed = false;
	e._previousPart = 680;
	e._currentPart = 690;
	MenuSeen seen;
	g_gui.setDialogRunner(&MenuSeen::run, &seen);
	Backends::ScriptEvent key;
	// The key is timed by frames, two after the present one, while the click that leaves the room
	// is timed 2000 ms ahead, to give the menu its turn first.
	key.afterFrame = (int32)r.rig.host().frameCount() + 2;
	key.keycode = Common::KEYCODE_F5;
	key.flags = Common::KBD_CTRL;
	key.type = Common::EVENT_KEYDOWN;
	r.rig.host().events().add(key);
	key.type = Common::EVENT_KEYUP;
	r.rig.host().events().add(key);
	r.rig.host().events().addClick(r.rig.host().millis() + 2000, 100, 100);
	e.partMainDispatch(690);
	// The runner holds a pointer to the local "seen", so it is taken out before the test returns.
	g_gui.setDialogRunner(nullptr, nullptr);
	EXPECT_EQ(e._currentPart, 680);
	ASSERT_TRUE(seen.opened);
	EXPECT_FALSE(seen.canSave);
	EXPECT_FALSE(seen.why.empty());
	EXPECT_TRUE(seen.canLoad);
	// The room it gave back to saves again once that room plays.
	e.enterPartLoop();
	EXPECT_TRUE(e.canSaveGameStateCurrently());
	EXPECT_FALSE(e._loadAllowed);
}

TEST(VoskStandIns, InterludeAdvancesTheEpisodeByOne) {
	// Episode 8 goes on to 9 here: the upper limit is kept by partMainCheckMeanwhile, not by the
	// interlude.
	for (uint8 episode : { 1, 5, 8 }) {
		StartedRig r;
		FixtureEngine &e = r.e();
		e._objectsState[110] = episode;
		e._saveAllowed = true;
		e.partYsolde();
		EXPECT_EQ(e._objectsState[110], episode + 1);
		EXPECT_TRUE(e._saveAllowed);
	}
}

TEST(VoskStandIns, EndSequenceRunsSevenScreens) {
	VoskRig rig(VoskFixture::description(5, kFeatureSpeech | kFeatureEndSequence), standardFixture(5));
	rig.engine().nextCode = 255;
	const uint32 start = rig.host().millis();
	ASSERT_EQ(rig.run(20000).getCode(), Common::kNoError);
	EXPECT_EQ(rig.engine()._currentPart, 255);
	// The opening, the logo and then the seven screens of the end sequence.
	EXPECT_GE(rig.host().millis() - start, 13000u);
}

} // End of anonymous namespace
