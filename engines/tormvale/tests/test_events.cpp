/*
 * Feeds scripted host events to a started engine and checks what the game makes of them: clicks,
 * keys, the menu, the pointer, the frame loop and the texts picked for interactions. An event
 * first waits in the host's queue; updateEvents() turns the queue into raw fields such as
 * _mouseButtons and _keyCode, and getInputStatus() gives the game's view, which hides handled
 * input until its release. handleInput() acts on the input, and runFrame() does the polling as
 * well. The number of polls matters, since a press and its release may fall into the same one.
 */
#include <gtest/gtest.h>

#include "common/keyboard.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

class TormvaleInput : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Types 1 and 2 are key down and up, 4 and 5 the left button, 6 and 7 the right one. The event
	// is only queued: the engine's fields change at the next updateEvents() or runFrame().
	void event(int type, int keycode = 0, int x = 0, int y = 0, uint8 flags = 0) {
		Backends::ScriptEvent ev;
		ev.type = type;
		ev.keycode = keycode;
		ev.x = x;
		ev.y = y;
		// Key events carry the position (0, 0), which must not be taken for a pointer position.
		ev.hasMouse = type >= 3 && type <= 7;
		ev.flags = flags;
		host().events().add(ev);
	}
	void keyDown(int keycode, uint8 flags = 0) { event(1, keycode, 0, 0, flags); }
	void keyUp(int keycode) { event(2, keycode); }
	// The input as the game sees it now.
	uint16 buttons() {
		int32 key;
		uint16 b;
		// While a wait for release is on this reads 0, even if the raw _mouseButtons is still set.
		engine->getInputStatus(key, b);
		return b;
	}
	int32 key() {
		int32 k;
		uint16 b;
		engine->getInputStatus(k, b);
		return k;
	}
	// A game in progress in scene 0, input allowed.
	TormvaleEngine &inGame() {
		// This changes the fixture's one engine and resets nothing else, so wait flags and cursor
		// state carry over from case to case. Loops that call it clear the flags they depend on.
		engine->_menuActive = false;
		engine->_gameStarted = true;
		engine->_currSceneNum = 0;
		engine->_inputReady = true;
		return *engine;
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleInput, AClickBetweenPollsLastsOneFrame) {
	TormvaleEngine &e = *engine;
	// The click holds both press and release, so the state after the poll would be "up" if the
	// engine did not keep the press until the next poll.
	host().events().addClick(0, 100, 200);
	e.updateEvents();
	EXPECT_EQ(1, e._mouseButtons);
	EXPECT_EQ(100, e._mouseX);
	EXPECT_EQ(200, e._mouseY);
	EXPECT_EQ(1, buttons());
	e.updateEvents();
	EXPECT_EQ(0, e._mouseButtons);

	// A button held over several polls stays down until it goes up.
	event(6, 0, 10, 10); // right down
	e.updateEvents();
	e.updateEvents();
	EXPECT_EQ(2, e._mouseButtons);
	event(7, 0, 10, 10);
	e.updateEvents();
	EXPECT_EQ(0, e._mouseButtons);
}

TEST_F(TormvaleInput, AHeldKeyActsOnce) {
	TormvaleEngine &e = *engine;
	keyDown('a');
	e.updateEvents();
	EXPECT_EQ('a', key());
	// From here the key reads as 0 through further polls, until a poll has seen it go up; only
	// then can the same key act again.
	e.inpKeybSetWaitRelease(true); // the game handled it
	EXPECT_EQ(0, key());
	e.updateEvents();
	EXPECT_EQ(0, key());
	keyUp('a');
	e.updateEvents();
	EXPECT_FALSE(e._keybWaitRelease);
	EXPECT_EQ(0, key());
	keyDown('a');
	e.updateEvents();
	EXPECT_EQ('a', key());

	// Down and up in one poll: the key shows for that frame only.
	host().events().addKey(0, 'b');
	e.updateEvents();
	EXPECT_EQ('b', e._keyCode);
	e.updateEvents();
	EXPECT_EQ(0, e._keyCode);
}

// A key or click handled in one frame, and another pressed and let go in the poll just after
// (a quick typist, a double click on a slow frame): the first was let go, so the second acts.
TEST_F(TormvaleInput, APressInThePollAfterAShortOneActs) {
	TormvaleEngine &e = *engine;
	host().events().addKey(0, 'a');
	e.updateEvents();
	EXPECT_EQ('a', key());
	e.inpKeybSetWaitRelease(true); // the game handled it
	// The wait set for 'a' is still on when this key arrives. It has to end because 'a' was
	// already let go, or Return would be lost.
	host().events().addKey(0, Common::KEYCODE_RETURN);
	e.updateEvents();
	EXPECT_EQ(Common::KEYCODE_RETURN, key());

	host().events().addClick(0, 5, 5);
	e.updateEvents();
	EXPECT_EQ(1, buttons());
	e.inpMouseSetWaitRelease(true);
	host().events().addClick(0, 6, 6, true);
	e.updateEvents();
	EXPECT_EQ(2, buttons());
	// A button still held keeps the wait.
	event(4, 0, 5, 5);
	// The left button goes down and is not let go, so the short right click that follows must not
	// end the wait, neither in its own poll nor in the next.
	e.updateEvents();
	e.inpMouseSetWaitRelease(true);
	host().events().addClick(0, 6, 6, true);
	e.updateEvents();
	e.updateEvents();
	EXPECT_EQ(0, buttons());
}

TEST_F(TormvaleInput, ButtonKeysClickOncePerPress) {
	// These keys stand in for mouse buttons: 277 and 256 give button 1, 127 and 266 give button 2,
	// and the key itself is reported as 0.
	const struct {
		int keycode;
		uint16 button;
	} cases[] = { { 277, 1 }, { 256, 1 }, { 127, 2 }, { 266, 2 } };
	for (const auto &c : cases) {
		TormvaleEngine &e = *engine;
		keyDown(c.keycode);
		e.updateEvents();
		EXPECT_TRUE(e.waitForInput()) << c.keycode;
		int32 k;
		uint16 b;
		e.getInputStatus(k, b);
		EXPECT_EQ(c.button, b) << c.keycode;
		EXPECT_EQ(0, k) << c.keycode;
		// The key is still down, yet the click is gone: holding it does not click again.
		e.updateEvents();
		EXPECT_EQ(0, buttons()) << c.keycode;
		keyUp(c.keycode);
		e.updateEvents();
		EXPECT_EQ(0, key());
		EXPECT_FALSE(e.waitForInput());
	}
}

TEST_F(TormvaleInput, MouseWaitRelease) {
	TormvaleEngine &e = *engine;
	event(4, 0, 5, 5);
	e.updateEvents();
	EXPECT_EQ(1, buttons());
	e.inpMouseSetWaitRelease(true);
	e.updateEvents();
	EXPECT_EQ(0, buttons());
	EXPECT_TRUE(e.waitForInput()); // the raw state
	event(5, 0, 5, 5);
	e.updateEvents();
	EXPECT_FALSE(e._mouseWaitRelease);
	event(4, 0, 5, 5);
	e.updateEvents();
	EXPECT_EQ(1, buttons());
}

TEST_F(TormvaleInput, TheMenuCorner) {
	const struct {
		const char *name;
		bool gameStarted, click;
		int x;
		bool menu;
	} cases[] = {
		{ "click in the corner", true, true, 620, true },
		{ "no click", true, false, 620, false },
		{ "no game", false, true, 620, false },
		{ "left of the corner", true, true, 610, false },
	};
	for (const auto &c : cases) {
		TormvaleEngine &e = inGame();
		e._gameStarted = c.gameStarted;
		// The first case leaves the wait on, as opening the menu sets it; a click in a later case
		// would then be hidden and the case would pass or fail for the wrong reason.
		e._mouseWaitRelease = false;
		if (c.click)
			host().events().addClick(0, c.x, 40);
		else
			host().events().addMove(0, c.x, 40);
		e.updateEvents();
		e.handleInput((int16)e._mouseX, (int16)e._mouseY);
		EXPECT_EQ(c.menu, e._menuActive) << c.name;
		// The click that opens the menu is also marked as handled, so that it cannot press
		// something in the menu as well.
		EXPECT_EQ(c.menu, e._mouseWaitRelease) << c.name;
		// One more poll ends the short click, so the next case starts with the buttons up.
		e.updateEvents();
	}
}

TEST_F(TormvaleInput, EscapeOpensAndClosesTheMenu) {
	// With the menu open, Escape closes it only from the main screen, state 2; from the screens
	// below it the menu stays active. Closed, it opens.
	const struct {
		const char *name;
		bool menuOpen;
		int8 menuState;
		bool menuAfter;
	} cases[] = {
		{ "game screen", false, 2, true },
		{ "main menu", true, 2, false },
		{ "volume screen", true, 3, true },
		{ "text and music screen", true, 4, true },
		{ "display settings", true, 11, true },
	};
	for (const auto &c : cases) {
		TormvaleEngine &e = inGame();
		e._menuActive = c.menuOpen;
		e._menuState = c.menuState;
		e._keybWaitRelease = false;
		host().events().addKey(0, 27);
		e.updateEvents();
		e.handleInput(300, 300);
		EXPECT_EQ(c.menuAfter, e._menuActive) << c.name;
		e.updateEvents();
	}
}

TEST_F(TormvaleInput, ArrowKeysMoveThePointerInsideTheScreen) {
	// Each press moves the pointer one pixel and stops at the screen's edges, 0 to 639 across and
	// 0 to 479 down: 478 goes to 479, and 479 stays.
	const struct {
		int keycode;
		int x, y;
		int toX, toY;
	} cases[] = {
		{ 275, 5, 5, 6, 5 },     { 275, 639, 5, 639, 5 }, { 276, 0, 5, 0, 5 },   { 276, 5, 5, 4, 5 },
		{ 274, 5, 479, 5, 479 }, { 274, 5, 478, 5, 479 }, { 273, 5, 0, 5, 0 },   { 273, 5, 1, 5, 0 },
	};
	for (const auto &c : cases) {
		TormvaleEngine &e = inGame();
		e._currMouseCursor = 4;
		e._keybWaitRelease = false;
		e._mouseX = c.x;
		e._mouseY = c.y;
		host().events().addKey(0, c.keycode);
		e.updateEvents();
		e.handleInput((int16)e._mouseX, (int16)e._mouseY);
		EXPECT_EQ(c.toX, e._mouseX) << c.keycode << " at " << c.x << "," << c.y;
		EXPECT_EQ(c.toY, e._mouseY) << c.keycode << " at " << c.x << "," << c.y;
		e.updateEvents();
	}
	// With Shift and the walking cursor the key walks the main actor instead.
	TormvaleEngine &e = inGame();
	e._currMouseCursor = 0;
	e._mouseX = e._mouseY = 5;
	keyDown(275, Common::KBD_SHIFT);
	e.updateEvents();
	e.handleInput(5, 5);
	EXPECT_TRUE(e._walkKeyActive);
	EXPECT_TRUE(e._walkKeyFirstPress);
	EXPECT_EQ(275, e._walkKeyCode);
	// The pointer has to stay put, since the key press was used up for walking.
	EXPECT_EQ(5, e._mouseX);
}

TEST_F(TormvaleInput, TheGameScreenTakesInputOnlyInAScene) {
	TormvaleEngine &e = inGame();
	// No scene is current, so runFrame() must ignore an Escape that would otherwise open the menu.
	e._currSceneNum = -1;
	host().events().addKey(0, 27);
	e.runFrame();
	EXPECT_FALSE(e._menuActive);

	// Entering a scene costs one frame of input.
	e._currSceneNum = 0;
	e._inputReady = false;
	e._keybWaitRelease = false;
	// Only the press is queued, with no release. The first frame just raises _inputReady, and the
	// key, still down, opens the menu in the second.
	keyDown(27);
	e.runFrame();
	EXPECT_FALSE(e._menuActive);
	EXPECT_TRUE(e._inputReady);
	e.runFrame();
	EXPECT_TRUE(e._menuActive);
}

TEST_F(TormvaleInput, TheLoopRunsFramesOnTheClock) {
	TormvaleEngine &e = *engine;
	// Starts the timing afresh, so that the 30 ms below are all the time the frame sees: 3 ticks
	// of 10 ms.
	e.resetFrameValues();
	const uint32 frames = host().frameCount();
	host().advanceTime(30);
	e.runFrame();
	EXPECT_EQ(3, e._frameTicks);
	EXPECT_EQ(3, e._animationFrameTicks);
	EXPECT_EQ(frames + 1, host().frameCount());
	// The menu shows over a cleared screen with the start palette.
	EXPECT_TRUE(e._cursorOverride);
	EXPECT_EQ(13, e._cursorOverrideIndex);
	EXPECT_FALSE(e._paletteChanged);
	// Bytes 3 to 5 are the second palette entry, packed into one number: 255, 0, 0.
	EXPECT_EQ(0xFF0000u, host().lastFrame().palette[3] << 16 | host().lastFrame().palette[4] << 8 |
	                         host().lastFrame().palette[5]);

	// Out of the menu the cursor override ends.
	inGame();
	e.runFrame();
	EXPECT_FALSE(e._cursorOverride);
	EXPECT_EQ(-1, e._cursorOverrideIndex);
}

TEST_F(TormvaleInput, InteractionMessages) {
	TormvaleEngine &e = *engine;
	// An item's own text has the prefix, "O" and its two-digit number: "DR" and 3 give "DRO03".
	// Without one the prefix's "OBJ" text is used, and if that is missing too, a general text from
	// "E_TZQTXT", with the prefix "D" and a number.
	const struct {
		const char *name;
		int16 type, item;
		const char *prefix;
		const char *key;
		bool global;
	} cases[] = {
		{ "look", -1, -1, "DR", "DRLOOK", false },
		{ "item with its own text", 3, 3, "DR", "DRO03", false },
		{ "item without", 4, 4, "DR", "DROBJ", false },
		{ "act without a text, no count", -6, -1, "DR", "DACT00", true },
		{ "item, count 0", 4, 4, "WALL", "DOBJ00", true },
	};
	for (const auto &c : cases) {
		e._fallbackZoneActionValue = c.type;
		e._inventoryItemCursor = c.item;
		Common::String pak = "X_TDOOR";
		int16 slot = -1;
		Common::String key;
		e.getInteractMessage(pak, 0, c.prefix, slot, key);
		EXPECT_EQ(c.key, key) << c.name;
		Common::String slotPak;
		int16 pakSlot;
		e._res->getSlotInfo(slot, slotPak, pakSlot);
		EXPECT_EQ(c.global ? "E_TZQTXT" : "E_TDOOR", slotPak) << c.name;
		EXPECT_EQ(1, e._res->getRefCount(slot)) << c.name;
		// The caller owns the one reference it gets back. Kept, it would make the count 2 when a
		// later case loads the same text file.
		e._res->unload(slot);
	}
	// A look without its text: one of DLOOK00 to DLOOK04 (the count text says 5).
	bool seen[5] = {};
	e._fallbackZoneActionValue = -1;
	// If the five texts are equally likely, a given one is missed in all 60 draws with a chance of
	// 0.8 to the 60th power, below two in a million.
	for (int i = 0; i < 60; i++) {
		Common::String pak = "X_TDOOR", key;
		int16 slot;
		e.getInteractMessage(pak, 0, "WALL", slot, key);
		ASSERT_TRUE(key.hasPrefix("DLOOK0")) << key.c_str();
		const int n = key[6] - '0';
		// The digit is used as an index into seen, so it is checked first, with an assertion that
		// ends the test.
		ASSERT_TRUE(n >= 0 && n < 5) << key.c_str();
		seen[n] = true;
		e._res->unload(slot);
	}
	for (int n = 0; n < 5; n++)
		EXPECT_TRUE(seen[n]) << n;
}
