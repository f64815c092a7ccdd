// The title scene: its animation, the start menu, the load window and the options window with
// the light-gun calibration; and a new game from the title through the opening into the game.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/scenes.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class VeltrinkTitle : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGameFiles(host()));
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		_engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
		_engine->loadModule(FIO::kFileDataD2);
		ASSERT_TRUE(_engine->module()->hasSceneHandler());
	}
	Scene_D2 &scene() { return *static_cast<Scene_D2 *>(sceneHandler()); }
	SceneHandler *sceneHandler() { return _engine->module()->sceneHandler(); }
	// One frame of the scene with these buttons pressed.
	void frame(uint16 pressed = 0) {
		state.inputState.pressed = pressed;
		_engine->module()->run(state);
	}
	void runUntil(int16 proc, int limit = 400) {
		for (int i = 0; i < limit && state.frameProc != proc; i++)
			frame();
		ASSERT_EQ(proc, state.frameProc);
	}
	RecordingGraphics &gfx() { return *provider.gfx; }
	RecordingSound &snd() { return *provider.sound; }

	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
	GameState state;
};

TEST_F(VeltrinkTitle, AnimationThenTheSingleEntryMenu) {
	state.config.disableStereo = 1;
	frame();
	EXPECT_EQ("fm 243 0 0", snd().calls[snd().calls.size() - 2]);
	EXPECT_EQ("pcm 252 -1", snd().calls.back());
	frame();
	snd().playOnRequest = false;
	frame();
	EXPECT_EQ("cdaPlay 2", snd().calls.back());
	frame();
	EXPECT_EQ(1, state.frameProc); // the track has not started
	snd().cdaPlaying = true;
	frame();
	EXPECT_EQ(2, state.frameProc);
	frame();
	EXPECT_EQ(24, state.countdown);
	EXPECT_EQ("runScript 0x28010 0", gfx().calls.back());
	// Without a save file procedure 8 runs before the menu.
	runUntil(8);
	runUntil(9);
	frame();
	EXPECT_EQ(2, state.frameProcStep); // one entry
	frame(0x80);
	EXPECT_EQ(11, state.frameProc);
	EXPECT_EQ(0, state.resumeGame);
	EXPECT_EQ("fm 56 0 2", snd().calls.back());
}

TEST_F(VeltrinkTitle, TheTwoEntryMenu) {
	const struct {
		long cursorStep;
		int16 proc, resume;
	} cases[] = { { 0, 10, 1 }, { 3, 11, 0 } };
	for (const auto &c : cases) {
		state.saveInfo.usedSlots = 0x5;
		state.frameProc = 9;
		state.frameProcStep = 0;
		frame();
		EXPECT_EQ(1, state.frameProcStep);
		gfx().animParams[17][16] = c.cursorStep;
		frame(0x80);
		EXPECT_EQ(c.proc, state.frameProc);
		EXPECT_EQ(c.resume, state.resumeGame);
	}
}

TEST_F(VeltrinkTitle, LoadWindowCursorOnlyRestsOnUsedSlots) {
	state.saveInfo.usedSlots = 0x5; // slots 1 and 3
	state.frameProc = 10;
	for (int i = 0; i < 21; i++)
		frame();
	EXPECT_EQ(21, state.countdown);
	// The slot lines are written on the window's fourth frame.
	bool dialog = false;
	for (const Common::String &c : gfx().calls)
		dialog = dialog || c == "saveLoadDialog 0x5";
	EXPECT_TRUE(dialog);
	const struct {
		uint16 pressed;
		int16 cursor;
	} moves[] = { { 0x02, 2 }, { 0x02, 0 }, { 0x01, 2 }, { 0x03, 2 }, { 0, 2 } };
	for (const auto &m : moves) {
		frame(m.pressed);
		EXPECT_EQ(m.cursor, scene().slotCursor()) << m.pressed;
		EXPECT_EQ(m.cursor * 4, gfx().animParams[24][16]);
	}
	// Choosing slot 3: a load request, the window closes over 20 frames, the options follow.
	frame(0x80);
	EXPECT_EQ(3, state.loadRequest);
	for (int i = 0; i < 20; i++)
		frame();
	frame();
	EXPECT_EQ(11, state.frameProc);

	// Entering with the cursor on an empty slot: it comes to rest on a used one at once.
	state.saveInfo.usedSlots = 0x2;
	state.frameProc = 10;
	state.frameProcStep = 0;
	state.countdown = 21;
	frame();
	EXPECT_EQ(1, scene().slotCursor());
	// Cancelling goes back to the start menu's two entries.
	frame(0x10);
	for (int i = 0; i < 21; i++)
		frame();
	EXPECT_EQ(2, state.frameProcStep);
	frame();
	frame();
	EXPECT_EQ(9, state.frameProc);
	EXPECT_EQ(1, state.frameProcStep);
	EXPECT_EQ(0, gfx().animParams[17][16]);
}

TEST_F(VeltrinkTitle, OptionsWindow) {
	state.frameProc = 11;
	for (int i = 0; i < 24; i++)
		frame();
	EXPECT_EQ(24, state.countdown);
	// Without the light gun the calibration entry is passed over both ways.
	const struct {
		uint16 pressed;
		int16 cursor;
	} moves[] = { { 0x02, 1 }, { 0x02, 2 }, { 0x02, 4 }, { 0x01, 2 }, { 0x02, 4 }, { 0x02, 0 } };
	for (const auto &m : moves) {
		frame(m.pressed);
		EXPECT_EQ(m.cursor, scene().optionCursor());
	}
	// The button layout wraps over 0 to 4.
	frame(0x02);
	state.config.controllerConf = 4;
	frame(0x08);
	EXPECT_EQ(0, state.config.controllerConf);
	frame(0x04);
	EXPECT_EQ(4, state.config.controllerConf);
	// A, B or C do nothing on entry 1; turning the light gun on opens entry 3.
	frame(0x20);
	EXPECT_EQ(0, state.frameProcStep);
	frame(0x01);
	frame(0x08);
	EXPECT_EQ(1, state.config.lightGunUsage);
	frame(0x01);
	EXPECT_EQ(4, scene().optionCursor());
	frame(0x01);
	EXPECT_EQ(3, scene().optionCursor());
	// Start on entry 3 calibrates; on the light-gun start button it ends after 180 frames.
	frame(0x80);
	EXPECT_EQ(1, state.frameProcStep);
	EXPECT_EQ("pcm 58 -1", snd().calls.back());
	for (int i = 0; i < 10; i++)
		frame();
	EXPECT_EQ(2, state.frameProcStep);
	frame();
	EXPECT_TRUE(_engine->lightGunEnabled());
	frame();      // sub-state 0: slot 18 blinks
	frame(0x100); // the trigger
	EXPECT_EQ(2, state.countdown);
	frame();
	EXPECT_EQ(117, gfx().animParams[16][3]);
	frame(0x200);
	EXPECT_FALSE(_engine->lightGunEnabled());
	for (int i = 0; i < 179; i++)
		frame();
	EXPECT_EQ(3, state.frameProcStep);
	frame();
	EXPECT_EQ(4, state.frameProcStep);

	// With the light gun turned off from outside while the cursor stands on entry 3, the cursor
	// moves off it without waiting for a press.
	state.frameProcStep = 0;
	state.countdown = 24;
	state.config.lightGunUsage = 0;
	frame();
	EXPECT_EQ(4, scene().optionCursor());
	// Start on entry 4 leaves: ten frames, then the scene is done.
	frame(0x80);
	EXPECT_EQ(12, state.frameProc);
	for (int i = 0; i < 10; i++)
		frame();
	EXPECT_EQ(1, state.moduleDone);
}

TEST_F(VeltrinkTitle, BlinkingSlotsStopAfterSixChanges) {
	gfx().animParams[18][19] = 1;
	gfx().animParams[18][21] = 5;
	for (int i = 0; i < 16; i++)
		scene().updateAnimBlink();
	// One more change of phase, and the slot stops blinking; the phase shows from the next frame.
	EXPECT_EQ(1, gfx().animParams[18][22]);
	EXPECT_EQ(0, gfx().animParams[18][19]);
	EXPECT_EQ(3, gfx().animParams[18][13]);
	scene().updateAnimBlink();
	EXPECT_EQ(1, gfx().animParams[18][13]);
	EXPECT_EQ(0, gfx().animParams[18][20]);
}

// A new game: Return on the start menu and in the options window, the opening plays at its CD
// times, and the game proper begins.
TEST(VeltrinkNewGame, FromTheTitleIntoTheGame) {
	Testing::TestHost host;
	ASSERT_TRUE(writeGameFiles(host));
	GameDescription d = veltrinkGameDescription()->game;
	d.platform = Common::kPlatformConsoleCD;
	RecordingProvider provider;
	VeltrinkEngine engine(&host.system(), d);
	engine.setPresentationProvider(&provider);
	ASSERT_EQ(Common::kNoError, engine.startUp().getCode());
	GameState state;
	VeltrinkEngine::FrameClock clock;
	Common::Array<int16> states;
	bool pressedMenu = false, pressedOptions = false;
	for (int i = 0; i < 2000 && state.moduleState != 5; i++) {
		if (states.empty() || states.back() != state.moduleState)
			states.push_back(state.moduleState);
		const bool inMenu = state.moduleState == 1 && state.frameProc == 9 && state.frameProcStep == 2;
		const bool inOptions = state.moduleState == 1 && state.frameProc == 11 && state.countdown > 23;
		if ((inMenu && !pressedMenu) || (inOptions && !pressedOptions)) {
			Common::Event e;
			e.type = Common::EVENT_KEYDOWN;
			e.kbd = Common::KeyState(Common::KEYCODE_RETURN);
			host.system().queueEvent(e);
			e.type = Common::EVENT_KEYUP;
			host.system().queueEvent(e);
			(inMenu ? pressedMenu : pressedOptions) = true;
		}
		engine.runFrame(state, clock);
	}
	states.push_back(state.moduleState);
	const int16 expected[] = { 0, 1, 2, 7, 5 };
	ASSERT_EQ(ARRAYSIZE(expected), (int)states.size());
	for (int i = 0; i < ARRAYSIZE(expected); i++)
		EXPECT_EQ(expected[i], states[i]);
	EXPECT_EQ(-1, state.gameMode);
	EXPECT_EQ(0, state.resumeGame);
}

} // End of anonymous namespace
