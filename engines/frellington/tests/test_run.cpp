/*
 * Plays the engine from start to quit on scripted input, and tests its input handling piece by
 * piece. The run tests write the needed game files to a test host, choose a save slot through the
 * configuration, let runEngine play a limited number of frames and then look at the fields the
 * engine still holds. The input tests skip run: they queue events or set fields, call one handler
 * and compare the result. The clock they measure waits with is the host's own.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/intro_files.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e(type);
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

// Sets the key code alone, without modifiers; the tests that need Ctrl build their event
// themselves.
Common::Event keyEvent(Common::EventType type, Common::KeyCode code) {
	Common::Event e(type);
	e.kbd.keycode = code;
	return e;
}

TEST(FrellingtonEngineRun, PlaysTheMainLoopOnScriptedEventsAndEndsOnTheHostQuit) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	// A game whose story has started, chosen in the launcher: a new one would open the menu.
	ASSERT_TRUE(writeStartedGameSave(host, 3));
	// The setting lives in the global configuration and not in the host, so it is removed again
	// after the run.
	ConfMan.setInt("save_slot", 3);
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	ASSERT_TRUE((bool)engine);
	// Start-up shows a few frames; the walk started by the first click takes about 70.
	host.clickAfterFrame(20, 200, 100);
	// By frame 200 the walk is over. y = 190 lies below the 150 rows of the room, so this click is
	// recorded but leaves Bexel at (200, 100).
	host.clickAfterFrame(200, 100, 190);
	host.keyAfterFrame(210, Common::KEYCODE_a);
	// The host asks the engine to quit after 400 frames. That ends the run without an error.
	const Common::Error result = host.runEngine(engine.get(), 400);
	ConfMan.removeKey("save_slot");
	EXPECT_EQ(result.getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 400u);
	// The engine object outlives its run, so its plain fields can still be read while the parts
	// made by run are gone.
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_TRUE(fe->_isGameStarted);
	EXPECT_EQ(fe->_gameState, kStateRoom);
	EXPECT_EQ(fe->_currentRoomNumber, 0);
	EXPECT_EQ(fe->_mouseClickX, 100);
	EXPECT_EQ(fe->_mouseClickY, 190);
	EXPECT_EQ(fe->getBexelInventoryItemQuantity(28), 5);
	EXPECT_EQ(fe->getFennickInventoryItemQuantity(38), 1);
	EXPECT_EQ(fe->getFennickInventoryItemQuantity(28), 0);
	// The click into the room walked Bexel there.
	EXPECT_EQ(fe->_bexelX, 200);
	EXPECT_EQ(fe->_bexelY, 100);
	EXPECT_EQ(fe->_verbNumber2, 2);
	EXPECT_FALSE(fe->_introRunning);
	// Everything made by run is released again.
	EXPECT_FALSE((bool)fe->_screen);
	EXPECT_FALSE((bool)fe->_fontQJ);
	EXPECT_FALSE((bool)fe->_m00Gxl);
	EXPECT_FALSE((bool)fe->_logic);
}

// Without a save named at start, the intro plays and a new game opens the menu in the basement.
// A start slot past the game's 0 to 99, or one that is no number, is no save either: the player
// is told once, naming the value, and the new game begins as without it.
TEST(FrellingtonEngineRun, ANewGameOpensTheMenuInTheBasement) {
	// A slot of -1 means the same as none and is passed over silently; a number above 99 or a word
	// is reported.
	const struct {
		const char *slot; // null: none
		bool told;
	} cases[] = { { nullptr, false }, { "-1", false }, { "100", true }, { "2147483647", true }, { "third", true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.slot ? c.slot : "none");
		Testing::TestHost host;
		ASSERT_TRUE(writeStartupFiles(host));
		ASSERT_TRUE(writeMenuArchive(host));
		ASSERT_TRUE(writeIntroFiles(host, kIntroFilesFull));
		if (c.slot)
			ConfMan.set("save_slot", c.slot);
		FrellingtonMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
		// The error log is shared by all runs, so it is emptied first; otherwise messages of an
		// earlier case would be counted.
		GUI::GuiManager::instance().clearRecords();
		host.keyAfterFrame(1, Common::KEYCODE_ESCAPE); // the intro ends at its next test
		host.runEngine(engine.get(), 200);
		ConfMan.removeKey("save_slot");
		FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
		EXPECT_EQ(fe->_currentRoomNumber, 0);
		EXPECT_EQ(fe->_gameState, kStateMenu);
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		EXPECT_EQ(c.told ? 1u : 0u, told.size());
		if (c.told && told.size() == 1) {
			// The message must quote the setting as it was written, for instance "third" with its
			// quotation marks.
			EXPECT_TRUE(told[0].encode().contains(Common::String("\"") + c.slot + "\"")) << told[0].encode().c_str();
		}
	}
}

// A save named at start that cannot be loaded (missing, cut short, damaged) is told once, naming
// its file, and a new game begins in the basement.
TEST(FrellingtonEngineRun, ASaveRefusedAtStartIsToldAsInPlayNamingItsFile) {
	// Each case takes a good save, sets one byte and cuts it to a size.
	struct Case {
		const char *what;
		int size; // of the save file; -1: none
		uint32 at;
		byte value;
		const char *told;
	};
	// The first three fail on the file's presence or length. The last has the full 1135 bytes, and
	// its one changed byte gets 0x20, the bit that gameEnded looks for.
	const Case cases[] = {
		{ "missing", -1, 0, 0, "Can't read savegame slot 3: there is no saved game qj03.sav." },
		{ "cut to 1000 bytes", 1000, 0, 0,
		  "qj03.sav is too short for a saved game: it holds 1000 of the 1135 bytes of one." },
		{ "cut to nothing", 0, 0, 0, "qj03.sav is too short for a saved game: it holds 0 of the 1135 bytes of one." },
		{ "an ended game", 1135, 1124, 0x20, "qj03.sav is damaged: it holds a game that has ended." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ASSERT_TRUE(writeStartupFiles(host));
		ASSERT_TRUE(writeMenuArchive(host));
		if (c.size >= 0) {
			Bytes save = writePayload(PayloadFields());
			// The byte is set while the save still has its full length. After a cut to 0 bytes
			// even index 0 would be out of range.
			save[c.at] = c.value;
			save.resize(c.size);
			ASSERT_TRUE(writeSaveFile(host, "qj03.sav", save));
		}
		ConfMan.setInt("save_slot", 3);
		FrellingtonMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
		GUI::GuiManager::instance().clearRecords();
		// No intro files are written and no Escape is sent: a run with a slot named goes straight
		// to the game, so 20 frames are enough to reach the menu.
		host.runEngine(engine.get(), 20);
		ConfMan.removeKey("save_slot");
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		// Stops the test unless there is exactly one message, as the next line reads the first.
		ASSERT_EQ(1u, told.size());
		EXPECT_TRUE(told[0].encode().contains(c.told)) << told[0].encode().c_str();
		FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
		EXPECT_EQ(fe->_currentRoomNumber, 0);
		EXPECT_EQ(fe->_gameState, kStateMenu); // a new game's menu
	}
}

TEST(FrellingtonEngineRun, ADemoEditionEndsAfterItsIntro) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeIntroFiles(host, kIntroFilesDemoMaker));
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription(kEditionDemo)));
	ASSERT_TRUE((bool)engine);
	host.keyAfterFrame(1, Common::KEYCODE_ESCAPE);
	// The limit is far beyond what the intro needs. Zero frames at the quit request means that the
	// host never had to ask: the engine ended by itself.
	EXPECT_EQ(host.runEngine(engine.get(), 100000).getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u);
	EXPECT_FALSE(static_cast<FrellingtonEngine *>(engine.get())->_isGameStarted);
}

TEST(FrellingtonEngineRun, MissingFontsStopTheGame) {
	Testing::TestHost host;
	ConfMan.setInt("save_slot", 0); // no intro: the game starts at once
	// No start-up files are written here, so loading the font is the first thing to fail.
	FrellingtonEngine engine(g_system, frellingtonGameDescription());
	EXPECT_TRUE(Testing::expectFatalError([&] { engine.run(); }, "GFTFont::loadFromFile() Could not open qj.gft"));
	ConfMan.removeKey("save_slot");
}

TEST(FrellingtonEngineRun, TheSaveSlotSettingIsTakenOnlyInsideZeroToNinetyNine) {
	// Both ends of the range are accepted and their neighbours 100 and -1 become -1. No save file
	// exists for 0, 42 or 99, and the number is kept all the same.
	const int values[] = { 0, 42, 99, 100, -1 };
	for (int v : values) {
		Testing::TestHost host;
		ASSERT_TRUE(writeStartupFiles(host));
		// Needed for 100 and -1, which count as no slot and so play the intro.
		ASSERT_TRUE(writeIntroFiles(host, kIntroFilesFull));
		ConfMan.setInt("save_slot", v);
		FrellingtonMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
		host.runEngine(engine.get(), 3);
		EXPECT_EQ(static_cast<FrellingtonEngine *>(engine.get())->_loadSaveSlot, v >= 0 && v <= 99 ? v : -1) << v;
	}
}

// Makes only the screen and the game logic. Tests that need a game state, positions or a verb set
// the fields themselves.
class FrellingtonInput : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_logic.reset(new GameLogic(engine.get()));
	}
	// The event waits in the host's queue until updateEvents or one of the engine's waits fetches
	// it.
	void queue(const Common::Event &e) { host->system().queueEvent(e); }
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonInput, RandomNumbersStayBelowTheMaximum) {
	// A maximum of 0 or less gives 0, as does 1, whose only possible result is 0.
	EXPECT_EQ(engine->getRandom(0), 0);
	EXPECT_EQ(engine->getRandom(1), 0);
	EXPECT_EQ(engine->getRandom(-5), 0);
	bool seen[2] = { false, false };
	// With a fair choice, 200 draws miss one of two values with a chance of 1 in 2^199, so a
	// failure here points at the generator.
	for (int i = 0; i < 200; i++) {
		const int r = engine->getRandom(2);
		// Has to stop the test, because r is the index into seen.
		ASSERT_TRUE(r == 0 || r == 1);
		seen[r] = true;
	}
	EXPECT_TRUE(seen[0] && seen[1]);
	for (int i = 0; i < 200; i++) {
		const int r = engine->getRandom(7);
		ASSERT_TRUE(r >= 0 && r < 7);
	}
}

TEST_F(FrellingtonInput, TheMouseStaysInsideItsBoundsAndPressesOutsideAreDropped) {
	// Right and bottom are exclusive: the pointer may be at x 40 to 279 and y 30 to 169. A move to
	// (10, 199) is therefore pulled to (40, 169).
	engine->_mouseBounds = Common::Rect(40, 30, 280, 170);
	queue(mouseEvent(Common::EVENT_MOUSEMOVE, 10, 199));
	engine->updateEvents();
	EXPECT_EQ(engine->_mouseX, 40);
	EXPECT_EQ(engine->_mouseY, 169);
	queue(mouseEvent(Common::EVENT_MOUSEMOVE, 300, 20));
	engine->updateEvents();
	EXPECT_EQ(engine->_mouseX, 279);
	EXPECT_EQ(engine->_mouseY, 30);

	queue(mouseEvent(Common::EVENT_LBUTTONDOWN, 280, 100)); // right edge is outside
	// One row above the bounds. Moves are pulled inside, but presses outside are dropped as a
	// whole.
	queue(mouseEvent(Common::EVENT_RBUTTONDOWN, 100, 29));
	engine->updateEvents();
	EXPECT_EQ(engine->_mouseClickButtons, 0);
	queue(mouseEvent(Common::EVENT_LBUTTONDOWN, 40, 30));
	// Letting go of the button does not take back the press, which stays until it is handled.
	queue(mouseEvent(Common::EVENT_LBUTTONUP, 40, 30));
	engine->updateEvents();
	EXPECT_EQ(engine->_mouseClickButtons, 1);
	EXPECT_EQ(engine->_mouseClickX, 40);
	queue(mouseEvent(Common::EVENT_RBUTTONDOWN, 279, 169));
	engine->updateEvents();
	// Bit 1 is the left button and bit 2 the right. Nothing has handled the left press yet, so
	// both are set.
	EXPECT_EQ(engine->_mouseClickButtons, 3);
	EXPECT_EQ(engine->_mouseClickY, 169);

	queue(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a));
	engine->updateEvents();
	EXPECT_EQ(engine->_keyCode, (int)Common::KEYCODE_a);
	queue(keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_a));
	engine->updateEvents();
	// Only a key that is held has a code; releasing it brings back 0.
	EXPECT_EQ(engine->_keyCode, 0);
}

TEST_F(FrellingtonInput, BothPressesInOnePassRunLeftFirstAndBusyStatesOnlyWarn) {
	engine->_gameState = kStateBusy;
	// Both button bits are set, so one call has to handle two presses, and the order of the
	// warnings shows which came first.
	engine->_mouseClickButtons = 3;
	Testing::WarningLog log;
	engine->handleMouseClick();
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_TRUE(log.messages[0].contains("handleMouseLeftClick - Unhandled game state 7"));
	EXPECT_TRUE(log.messages[1].contains("handleMouseRightClick - Unhandled game state 7"));
	// Mouse movement while busy looks the object up and shows nothing.
	engine->_mouseX = 100;
	engine->_mouseY = 100;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, -1);
}

TEST_F(FrellingtonInput, EscapeEndsWaitsOnlyDuringTheIntro) {
	engine->_introRunning = true;
	queue(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_ESCAPE));
	// The clock does not start at 0, so every wait is measured from a reading taken just before
	// it.
	uint32 start = host->millis();
	engine->waitMillis(1000);
	EXPECT_LT(host->millis() - start, 100u);
	EXPECT_TRUE(engine->_escapePressed);
	start = host->millis();
	// _escapePressed stays set, and while the intro runs it is enough to end a wait without a new
	// key.
	engine->waitMillis(1000); // every later wait of the intro ends at once too
	EXPECT_LT(host->millis() - start, 20u);

	engine->_introRunning = false;
	// The flag has to be cleared by hand, or the check at the end of this part would see the
	// earlier press.
	engine->_escapePressed = false;
	queue(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_ESCAPE));
	start = host->millis();
	// Outside the intro the same key is taken during the wait without shortening it.
	engine->waitSeconds(1);
	EXPECT_GE(host->millis() - start, 1000u);
	EXPECT_FALSE(engine->_escapePressed);

	// The host's quit ends a wait at once.
	queue(Common::Event(Common::EVENT_QUIT));
	start = host->millis();
	engine->waitMillis(5000);
	EXPECT_LT(host->millis() - start, 100u);
	EXPECT_TRUE(Engine::shouldQuit());
	// A quit sets the Escape flag too, even though no intro is running.
	EXPECT_TRUE(engine->_escapePressed);
}

// The host's menu opened during a wait and read for 2 s takes none of the wait's time.
TEST_F(FrellingtonInput, AWaitStandsStillWhileTheHostsMenuIsOpen) {
	Common::Event menuKey(Common::EVENT_KEYDOWN);
	// Ctrl+F5 opens the host's menu as soon as the wait fetches events.
	menuKey.kbd = Common::KeyState(Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	queue(menuKey);
	Testing::HeldDialogs menu(host->system(), 2000);
	const uint32 start = host->millis();
	engine->waitMillis(1000);
	EXPECT_EQ(menu.held, 1u);
	// 1000 ms of waiting plus 2000 ms of menu make at least 3000 on the clock; the 100 above that
	// leave room for the wait's own steps.
	EXPECT_GE(host->millis() - start, 3000u);
	EXPECT_LT(host->millis() - start, 3100u);
}

TEST_F(FrellingtonInput, LoadingAndSavingOnlyInRoomPlayAndTheMenu) {
	// Of the eight states only 0 and 4 allow loading and saving, and even those only once a game
	// has started.
	for (int state = 0; state <= 7; state++) {
		engine->_gameState = state;
		engine->_isGameStarted = false;
		EXPECT_FALSE(engine->canLoadGameStateCurrently()) << state;
		EXPECT_FALSE(engine->canSaveGameStateCurrently()) << state;
		engine->_isGameStarted = true;
		EXPECT_EQ(engine->canLoadGameStateCurrently(), state == 0 || state == 4) << state;
		EXPECT_EQ(engine->canSaveGameStateCurrently(), state == 0 || state == 4) << state;
		// Where they refuse, the player is told why.
		Common::U32String whyNotLoad, whyNotSave;
		// The reason is filled in exactly when the answer is no, so an empty text always goes with
		// permission.
		const bool canLoad = engine->canLoadGameStateCurrently(&whyNotLoad);
		const bool canSave = engine->canSaveGameStateCurrently(&whyNotSave);
		EXPECT_EQ(canLoad, whyNotLoad.empty()) << state;
		EXPECT_EQ(canSave, whyNotSave.empty()) << state;
	}
	// While a scene waits (a line said, a walk, a pause), no game can be loaded: the scene would
	// go on over the loaded game when the wait ends. The player is told why. Saving goes on.
	engine->_isGameStarted = true;
	for (int state : { 0, 4 }) {
		engine->_gameState = state;
		{
			// Loading is blocked for as long as this object lives, and its destructor lifts the
			// block at the end of the scope.
			FrellingtonEngine::SceneWait wait(*engine);
			Common::U32String whyNotLoad, whyNotSave;
			EXPECT_FALSE(engine->canLoadGameStateCurrently(&whyNotLoad)) << state;
			EXPECT_TRUE(engine->canSaveGameStateCurrently(&whyNotSave)) << state;
			EXPECT_EQ("The game cannot be loaded while a scene plays; it can be once the scene is over.",
			          whyNotLoad.encode());
			EXPECT_TRUE(whyNotSave.empty());
			// Waits may nest, as when a scene's pause calls another. Once both have ended, loading
			// must be possible again.
			FrellingtonEngine::SceneWait nested(*engine);
		}
		EXPECT_TRUE(engine->canLoadGameStateCurrently()) << state;
		EXPECT_TRUE(engine->canSaveGameStateCurrently()) << state;
	}
	// The engine claims none of the host features numbered 0 to 5.
	for (int f = 0; f <= 5; f++)
		EXPECT_FALSE(engine->hasFeature((EngineFeature)f)) << f;
}

TEST_F(FrellingtonInput, ActorsAreHitInsideTheirScaledBox) {
	struct Case {
		int x, y, scale;
		int px, py;
		bool hit;
	};
	// The box is centred on x and stands on the feet line y, 13 to either side and 48 high at
	// scale 100, edges included: x 87 to 113, y 72 to 120. At scale 50 the 13 becomes 6.5 and is
	// cut to 6, which gives x 94 to 106 and y 96 to 120.
	const Case cases[] = {
		{ 100, 120, 100, 87, 72, true },   // left edge, top edge: 13 and 48
		{ 100, 120, 100, 86, 100, false },
		{ 100, 120, 100, 113, 120, true }, // right edge on the feet line
		{ 100, 120, 100, 100, 121, false },
		{ 100, 120, 100, 100, 71, false },
		{ 100, 120, 50, 106, 96, true },   // 6 and 24
		{ 100, 120, 50, 107, 100, false },
		{ 100, 120, 50, 100, 95, false },
	};
	for (const Case &c : cases) {
		// Both actors get the same place and scale, so one table serves for the two hit tests.
		engine->_bexelX = engine->_fennickX = c.x;
		engine->_bexelY = engine->_fennickY = c.y;
		engine->_bexelScale = engine->_fennickScale = c.scale;
		EXPECT_EQ(engine->isPointAtBexel(c.px, c.py), c.hit) << c.px << "," << c.py << " at scale " << c.scale;
		EXPECT_EQ(engine->isPointAtFennick(c.px, c.py), c.hit) << c.px << "," << c.py << " at scale " << c.scale;
	}
}

TEST_F(FrellingtonInput, TheOtherActorIsOfferedOnTheVerbLine) {
	engine->_gameState = kStateRoom;
	engine->_verbNumber = 2;
	engine->_currentActorNum = 1; // Bexel
	engine->_mouseX = engine->_fennickX;
	// Ten pixels above the feet is well inside the actor's box.
	engine->_mouseY = engine->_fennickY - 10;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, kObjectFennick);
	// The current actor is never a target of its own verbs.
	engine->_mouseX = engine->_bexelX;
	engine->_mouseY = engine->_bexelY - 10;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, kObjectNone);
	// The pointer stays on Bexel and only the current actor changes, so now he is the one offered.
	engine->_currentActorNum = 0;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, kObjectBexel);
}

TEST_F(FrellingtonInput, TheDialogLineFollowsTheMouse) {
	engine->_gameState = kStateDialog;
	engine->setDialogChoices(-1, -1, -1, -1, -1);
	// The first choice starts at y = 151 and each is 9 pixels high: (160 - 151) / 9 = 1 is the
	// second, -12, and (187 - 151) / 9 = 4 the fifth, -15. The fifth also takes the rows left over
	// down to 199, and above 151 the result is -10.
	const struct {
		int y;
		int choice;
	} cases[] = { { 0, -10 }, { 150, -10 }, { 151, -11 }, { 159, -11 }, { 160, -12 }, { 169, -13 }, { 178, -14 }, { 186, -14 }, { 187, -15 }, { 199, -15 } };
	for (const auto &c : cases) {
		engine->_mouseY = c.y;
		engine->updateMouseMove();
		EXPECT_EQ(engine->_selectedDialogChoice, c.choice) << c.y;
	}
}

TEST_F(FrellingtonInput, TheGameEndsOnBitTwentyOfRoomEight) {
	EXPECT_FALSE(engine->gameEnded());
	// Sets all five bits below 0x20, which must not end the game; the flag 0x20 alone does.
	engine->_logic->_r8_flags = 0x1F;
	EXPECT_FALSE(engine->gameEnded());
	engine->_logic->_r8_flags = 0x20;
	EXPECT_TRUE(engine->gameEnded());
}

} // End of anonymous namespace
