// Mouse control of the menus: cells of trace regions, the planned paths of direction presses,
// button events, and their delivery every other frame.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/config-manager.h"

#include "fixtures/mock_presentation.h"
#include "fixtures/verbs_rig.h"
#include "veltrink/input.h"
#include "veltrink/records.h"
#include "veltrink/saveload.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class FixedCursor : public MouseTrackingTarget {
public:
	void mouseTrackingCallback(int id, Common::Point &pos) const override {
		(void)id;
		pos = at;
	}
	Common::Point at;
};

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

class VeltrinkMouse : public ::testing::Test {
protected:
	VeltrinkMouse()
		: handler(320, 224, 320, 224), tracker(&cursor, 1),
		  mapping(0x01, 0x02, 0x04, 0x08, 0x20, 0x10, 0, 0) {}

	// A grid of 4 x 4 cells of 10 x 10 pixels at (100, 50), cursor positions (0, 0) to (3, 3).
	void addGrid(uint8 mode, uint16 gap = 0) {
		handler.addTraceRegion(MouseHandler::TraceRegion(100, 50, 40 + 3 * gap, 40 + 3 * gap, 10, 10, gap, gap, &tracker,
		                                                 mode, 0, 0, 1, 1, &mapping));
	}
	// The buttons of the queued events, delivered every other call.
	Common::Array<uint16> deliver() {
		Common::Array<uint16> out;
		for (int i = 0; i < 40; i++) {
			uint16 pressed = 0, held = 0;
			handler.raiseNextEvent(pressed, held);
			if (pressed)
				out.push_back(pressed);
		}
		return out;
	}

	MouseHandler handler;
	FixedCursor cursor;
	MouseTracker tracker;
	MouseHandler::EventMapping mapping;
};

TEST_F(VeltrinkMouse, PathsOfDirectionPresses) {
	struct Case {
		Common::Point from, to;
		const char *path;
		std::initializer_list<uint16> events;
	};
	const Case cases[] = {
		// The minor axis moves when the accumulator passes 0xFFFF at the second step.
		{ Common::Point(0, 0), Common::Point(3, 1), "R-R-D-R-", { 0x08, 0x0A, 0x08 } },
		{ Common::Point(3, 1), Common::Point(0, 0), "L-L-U-L-", { 0x04, 0x05, 0x04 } },
		{ Common::Point(0, 0), Common::Point(1, 3), "D-D-R-D-", { 0x02, 0x0A, 0x02 } },
		{ Common::Point(0, 0), Common::Point(2, 2), "R-D-R-D-", { 0x0A, 0x0A } },
		{ Common::Point(2, 3), Common::Point(2, 0), "U-U-U-", { 0x01, 0x01, 0x01 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		handler.clearTraceRegions();
		cursor.at = c.from;
		addGrid(MouseHandler::kTrackMove);
		handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 100 + 10 * c.to.x + 5, 50 + 10 * c.to.y + 5));
		EXPECT_EQ(c.path, handler.lastPath());
		Common::Array<uint16> expected;
		for (uint16 b : c.events)
			expected.push_back(b);
		EXPECT_TRUE(deliver() == expected);
	}

	// Five across and one down: the accumulator reaches 0xFFFF exactly at the third step, and
	// the down press waits for the step that passes it.
	handler.clearTraceRegions();
	cursor.at = Common::Point(0, 0);
	handler.addTraceRegion(MouseHandler::TraceRegion(100, 50, 60, 20, 10, 10, 0, 0, &tracker, MouseHandler::kTrackMove,
	                                                 0, 0, 1, 1, &mapping));
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 155, 65));
	EXPECT_EQ("R-R-R-R-D-R-", handler.lastPath());
}

TEST_F(VeltrinkMouse, DeliveryEveryOtherFrame) {
	addGrid(MouseHandler::kTrackMove);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 135, 65)); // cell (3, 1)
	const uint16 expected[] = { 0x08, 0, 0x0A, 0, 0x08, 0, 0 };
	for (uint16 e : expected) {
		uint16 pressed = 0, held = 0;
		handler.raiseNextEvent(pressed, held);
		EXPECT_EQ(e, pressed);
	}
	// The same cell again plans nothing: the cursor is on its way there.
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 136, 66));
	EXPECT_TRUE(handler.events().empty());
}

TEST_F(VeltrinkMouse, GapsClicksAndModes) {
	// A pointer in the gap between cells does nothing.
	addGrid(MouseHandler::kTrackMove, 4);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 112, 55));
	EXPECT_TRUE(handler.events().empty());
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 115, 55)); // cell (1, 0)
	EXPECT_EQ("R-", handler.lastPath());

	// Mode 39: a left click walks to the cell, then sends the left button once until it is up.
	handler.clearTraceRegions();
	addGrid(0x27);
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55)); // cell (2, 0)
	EXPECT_TRUE(deliver() == Common::Array<uint16>({ 0x08, 0x08, 0x20 }));
	cursor.at = Common::Point(2, 0);
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55));
	EXPECT_TRUE(handler.events().empty());
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONUP, 125, 55));
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55));
	EXPECT_TRUE(deliver() == Common::Array<uint16>({ 0x20 }));

	// A region without move tracking does not follow the pointer.
	handler.clearTraceRegions();
	cursor.at = Common::Point(0, 0);
	addGrid(MouseHandler::kTrackLeftClick);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 135, 85));
	EXPECT_TRUE(handler.events().empty());

	// Regions without cells are not kept.
	handler.clearTraceRegions();
	handler.addTraceRegion(MouseHandler::TraceRegion(0, 0, 5, 5, 10, 10, 0, 0, &tracker, 1, 0, 0, 1, 1, &mapping));
	EXPECT_FALSE(handler.isActive());
}

TEST_F(VeltrinkMouse, ReturnToTheLastPosition) {
	addGrid(MouseHandler::kTrackMove | MouseHandler::kTrackReturn);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 115, 75)); // cell (1, 2)
	deliver();
	// The game moved its cursor elsewhere and the menu's regions were laid anew; the walk back
	// to the cell last under the pointer starts after the delay.
	cursor.at = Common::Point(3, 3);
	handler.clearTraceRegions();
	addGrid(MouseHandler::kTrackMove | MouseHandler::kTrackReturn);
	handler.gotoLastPos(3);
	EXPECT_EQ("L-L-U-", handler.lastPath());
	const uint16 expected[] = { 0, 0, 0, 0x04, 0, 0x05, 0 };
	for (uint16 e : expected) {
		uint16 pressed = 0, held = 0;
		handler.raiseNextEvent(pressed, held);
		EXPECT_EQ(e, pressed);
	}
}

// ---------------------------------------------------------------------------------------------
// The input handler

Common::Event keyEvent(Common::EventType type, Common::KeyCode key) {
	Common::Event e;
	e.type = type;
	e.kbd = Common::KeyState(key);
	return e;
}

class VeltrinkInput : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		gfx.reset(new RecordingGraphics(vmInfo));
		input.reset(InputHandler::create(Common::kPlatformConsoleCD, g_system->getEventManager(), gfx.get(), nullptr));
		ASSERT_TRUE((bool)input);
	}
	// One frame with these events.
	void frame(std::initializer_list<Common::Event> events) {
		for (const Common::Event &e : events)
			host().system().queueEvent(e);
		input->update(state);
	}
	VMInfo vmInfo;
	Common::ScopedPtr<RecordingGraphics> gfx;
	Common::ScopedPtr<InputHandler> input;
	GameState state;
};

TEST_F(VeltrinkInput, OnlyTheConsolePlatformHasAHandler) {
	EXPECT_EQ(nullptr, InputHandler::create(Common::kPlatformDOS, g_system->getEventManager(), gfx.get(), nullptr));
}

TEST_F(VeltrinkInput, ButtonConfigurations) {
	// For each layout, the mapped bits of the raw buttons A, B and C.
	const struct {
		int16 conf;
		uint16 a, b, c;
	} layouts[] = { { 0, 0x40, 0x10, 0x20 }, { 1, 0x40, 0x20, 0x10 }, { 2, 0x10, 0x40, 0x20 },
	                { 3, 0x10, 0x20, 0x40 }, { 4, 0x20, 0x10, 0x40 }, { 5, 0x20, 0x40, 0x10 } };
	for (const auto &l : layouts) {
		SCOPED_TRACE(l.conf);
		state.config.controllerConf = l.conf;
		const struct {
			Common::KeyCode key;
			uint16 raw, mapped;
		} keys[] = { { Common::KEYCODE_a, 0x10, l.a }, { Common::KEYCODE_b, 0x20, l.b }, { Common::KEYCODE_c, 0x40, l.c } };
		for (const auto &k : keys) {
			frame({ keyEvent(Common::EVENT_KEYDOWN, k.key) });
			EXPECT_EQ(k.raw, state.inputState.pressed);
			EXPECT_EQ(k.mapped, state.inputState.pressedMapped);
			EXPECT_EQ(k.mapped, state.inputState.heldMapped);
			frame({ keyEvent(Common::EVENT_KEYUP, k.key) });
			EXPECT_EQ(0, state.inputState.held);
			EXPECT_EQ(0, state.inputState.heldMapped);
		}
	}
	// The other bits pass unchanged: Start and the directions.
	state.config.controllerConf = 0;
	frame({ keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_RETURN), keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a) });
	EXPECT_EQ(0x90, state.inputState.pressed);
	EXPECT_EQ(0xC0, state.inputState.pressedMapped);
}

TEST_F(VeltrinkInput, HeldKeysAreNotPressedAgain) {
	frame({ keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_UP) });
	EXPECT_EQ(0x01, state.inputState.pressed);
	// Pressed once, held after.
	frame({ keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_UP) });
	EXPECT_EQ(0, state.inputState.pressed);
	EXPECT_EQ(0x01, state.inputState.held);
	// Keypad 8 is up too: no second press; keypad 7 shares up: no press at all.
	frame({ keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_KP8), keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_KP7) });
	EXPECT_EQ(0, state.inputState.pressed);
	EXPECT_EQ(0x05, state.inputState.held);
	// Releasing keypad 8 clears up although the cursor key is still down; its next repeat presses.
	frame({ keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_KP8) });
	EXPECT_EQ(0x04, state.inputState.held);
	frame({ keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_UP) });
	EXPECT_EQ(0x01, state.inputState.pressed);
	// Pressed words last one frame.
	frame({});
	EXPECT_EQ(0, state.inputState.pressed);
	EXPECT_EQ(0, state.inputState.pressedMapped);
}

TEST_F(VeltrinkInput, TheLightGunFromTheMouse) {
	input->enableLightGun(true);
	frame({});
	EXPECT_EQ(1, gfx->cursor); // the light-gun cursor
	state.config.lightGunBias = Common::Point(10, -16);
	const struct {
		int x, y;
		int16 gunX, gunY;
	} shots[] = { { 100, 50, 90, 66 }, { 5, 230, 0, 246 }, { 300, 250, 255, 255 } };
	for (const auto &s : shots) {
		gfx->vars[7] = 0;
		frame({ mouseEvent(Common::EVENT_LBUTTONDOWN, s.x, s.y) });
		EXPECT_EQ(0x100, state.inputState.pressed);
		EXPECT_EQ(s.gunX, state.inputState.gunPos.x) << s.x;
		EXPECT_EQ(s.gunY, state.inputState.gunPos.y) << s.y;
		EXPECT_EQ(s.x, input->getLightGunLastRealPos().x);
		EXPECT_EQ(4, gfx->vars[7] & 4); // the white frame
		frame({ mouseEvent(Common::EVENT_LBUTTONUP, s.x, s.y) });
	}
	// Mouse buttons are never held; the right button is the light gun's start.
	frame({ mouseEvent(Common::EVENT_RBUTTONDOWN, 10, 10) });
	EXPECT_EQ(0x200, state.inputState.pressed);
	EXPECT_EQ(0, state.inputState.held);
	input->enableLightGun(false);
	frame({ mouseEvent(Common::EVENT_RBUTTONUP, 10, 10) });
	EXPECT_EQ(-1, gfx->cursor);
}

TEST_F(VeltrinkInput, MouseControlOfTheTitleMenus) {
	// The start menu (frame procedure 9) with mouse control: the cursor walks to the item under
	// the pointer, one press every other frame, never in a frame with a new key press.
	state.config.mouseControl = 1;
	state.moduleState = 1;
	state.moduleStep = 2;
	state.frameProc = 9;
	gfx->animParams[17][16] = 3; // the cursor on the first item
	frame({});
	EXPECT_TRUE(input->mouseHandler().isActive());
	frame({});
	EXPECT_EQ(0, gfx->cursor); // the pointer
	frame({ mouseEvent(Common::EVENT_MOUSEMOVE, 100, 180) }); // the second item
	EXPECT_EQ(0x02, state.inputState.pressed);
	frame({});
	EXPECT_EQ(0, state.inputState.pressed);
	// A click is a new press of its own frame: the start button waits for the next.
	gfx->animParams[17][16] = 0;
	frame({ mouseEvent(Common::EVENT_LBUTTONDOWN, 100, 180) });
	EXPECT_EQ(0x100, state.inputState.pressed);
	frame({});
	EXPECT_EQ(0x80, state.inputState.pressed);
	// Leaving the title's menus drops the regions.
	state.moduleStep = 1;
	frame({});
	EXPECT_FALSE(input->mouseHandler().isActive());
}

// The game proper's menus under mouse control: the input handler over the verb interface.
class VeltrinkInputGame : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		reset();
	}
	void reset() {
		input.reset();
		rig.reset(new VerbsRig());
		input.reset(InputHandler::create(Common::kPlatformConsoleCD, g_system->getEventManager(), &rig->gfx, rig->ui.get()));
		state.config.mouseControl = 1;
		state.moduleState = 5;
	}
	// One frame: the input, then the interface with it; true when the prompt has answered.
	bool frame(std::initializer_list<Common::Event> events = {}) {
		for (const Common::Event &e : events)
			host().system().queueEvent(e);
		input->update(state);
		return rig->frame(state.inputState.pressedMapped, state.inputState.heldMapped);
	}
	int32 regionSet() const { return static_cast<SCDInputHandler *>(input.get())->regionSet(); }
	Common::Point tracked(int id) const {
		Common::Point p(-5, -5);
		input->mouseTrackingCallback(id, p);
		return p;
	}

	Common::ScopedPtr<VerbsRig> rig;
	Common::ScopedPtr<InputHandler> input;
	GameState state;
};

TEST_F(VeltrinkInputGame, RegionSetsFollowTheScreenShown) {
	struct Case {
		const char *name;
		int verbs;           // 0: no menu opened
		uint16 mode;
		bool dialog;         // a dialog waits for its button
		bool tabShown;       // the transition manager holds the tab
		bool mouseControl;
		int32 set;
	};
	const Case cases[] = {
		{ "nothing shown", 0, UI::kModeVerbs, false, true, true, -1 },
		{ "the dialog waits", 0, UI::kModeVerbs, true, false, true, 3 },
		{ "the verbs tab", 3, UI::kModeVerbs, false, true, true, 5 },
		{ "the verbs tab still sliding", 3, UI::kModeVerbs, false, false, true, -1 },
		{ "the verbs tab with the flash light", 3, UI::kModeFlashLight, false, true, true, 4 },
		{ "the phone keypad", 9, UI::kModeVerbs, false, true, true, 6 },
		{ "the letter keyboard", 10, UI::kModeVerbs, false, true, true, 7 },
		{ "mouse control off", 3, UI::kModeVerbs, false, true, false, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		state.config.mouseControl = c.mouseControl ? 1 : 0;
		if (c.verbs == 3)
			rig->offer({ "LOOK", "TAKE", "USE" });
		else if (c.verbs == 9)
			rig->offer({ "123", "55", "4444", "5", "6", "7", "8", "9", "10" });
		else if (c.verbs == 10)
			rig->offer({ "OPEN", "TAKE", "LOOK", "USE", "GIVE", "PUSH", "PULL", "TALK", "MOVE", "K" });
		rig->ui->setVerbInterfaceMode(c.mode);
		if (c.verbs)
			rig->settle();
		if (c.dialog) {
			rig->offer({ "Hello", "there" });
			for (int i = 0; i < 30 && rig->ui->dialogStep() != 5; i++)
				rig->ui->displayDialog(2, 0, 0);
			ASSERT_EQ(5, rig->ui->dialogStep());
		}
		rig->gfx.transitionBusy = c.tabShown;
		input->update(state);
		EXPECT_EQ(c.set, regionSet());
		EXPECT_EQ(c.set != -1, input->mouseHandler().isActive());
	}
}

TEST_F(VeltrinkInputGame, AClickOnAVerbWalksTheBarThereAndSelectsIt) {
	rig->offer({ "LOOK", "TAKE", "USE" });
	rig->settle();
	rig->gfx.transitionBusy = true;
	frame();
	ASSERT_EQ(5, regionSet());
	// The third row: the bar goes down twice, every other frame, then the click selects.
	bool done = frame({ mouseEvent(Common::EVENT_LBUTTONDOWN, 100, 143 + 2 * 9 + 4) });
	done = frame({ mouseEvent(Common::EVENT_LBUTTONUP, 100, 143 + 2 * 9 + 4) }) || done;
	Common::Array<int> rows;
	for (int i = 0; i < 20 && !done; i++) {
		done = frame();
		// Chosen, the tab slides out.
		if (rig->ui->getSelectedVerb() != 0)
			rig->gfx.transitionBusy = false;
		if (rows.empty() || rows.back() != rig->ui->hilite())
			rows.push_back(rig->ui->hilite());
	}
	EXPECT_TRUE(done);
	EXPECT_EQ(3, rig->ui->getSelectedVerb());
	EXPECT_TRUE(rows == Common::Array<int>({ 1, 2 }));
}

TEST_F(VeltrinkInputGame, ARightClickBacksOutOfTheSentence) {
	rig->offer({ "LOOK", "TAKE", "USE" });
	rig->sentence.write(0, 4);
	rig->sentence.pos() = 1;
	rig->settle();
	rig->gfx.transitionBusy = true;
	frame();
	// The right button cancels over the page's rows only.
	frame({ mouseEvent(Common::EVENT_RBUTTONDOWN, 100, 143 + 7 * 9 + 2) });
	frame({ mouseEvent(Common::EVENT_RBUTTONUP, 100, 143 + 7 * 9 + 2) });
	for (int i = 0; i < 6; i++)
		frame();
	EXPECT_EQ(0, rig->ui->getSelectedVerb());
	frame({ mouseEvent(Common::EVENT_RBUTTONDOWN, 100, 145) });
	frame({ mouseEvent(Common::EVENT_RBUTTONUP, 100, 145) });
	for (int i = 0; i < 6 && rig->ui->getSelectedVerb() == 0; i++)
		frame();
	EXPECT_EQ(-1, rig->ui->getSelectedVerb());
}

TEST_F(VeltrinkInputGame, TheDialogsButtonsComeAtOnce) {
	// The pointer last rested over the verbs tab; the dialog's wait does not walk back there,
	// so its click is the controller's press of the next frame.
	rig->offer({ "LOOK", "TAKE", "USE" });
	rig->settle();
	rig->gfx.transitionBusy = true;
	frame();
	frame({ mouseEvent(Common::EVENT_MOUSEMOVE, 100, 145) });
	for (int i = 0; i < 30 && rig->ui->dialogStep() != 5; i++)
		rig->ui->displayDialog(2, 0, 0);
	input->update(state);
	ASSERT_EQ(3, regionSet());
	input->update(state);
	host().system().queueEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 100, 100));
	input->update(state);
	EXPECT_EQ(0x100, state.inputState.pressed);
	host().system().queueEvent(mouseEvent(Common::EVENT_LBUTTONUP, 100, 100));
	input->update(state);
	// Raw C, select in the first button layout.
	EXPECT_EQ(0x40, state.inputState.pressed);
	EXPECT_EQ(0x20, state.inputState.pressedMapped);
}

TEST_F(VeltrinkInputGame, TrackersReportTheGameCursors) {
	// The verbs tab: the highlighted row.
	rig->offer({ "LOOK", "TAKE", "USE" });
	rig->settle();
	rig->press(0x02);
	EXPECT_EQ(Common::Point(0, 1), tracked(5));
	// The flash light in cells of two pixels, clipped to its area.
	for (int i = 0; i < 71; i++)
		rig->ui->moveFlashLight(-0x10000, 0);
	for (int i = 0; i < 36; i++)
		rig->ui->moveFlashLight(0, 0x10000);
	EXPECT_EQ(Common::Point(0, 38), tracked(4));
	for (int i = 0; i < 139; i++)
		rig->ui->moveFlashLight(0x10000, 0);
	rig->ui->moveFlashLight(0x8000, 0);
	EXPECT_EQ(Common::Point(70, 38), tracked(4));
	EXPECT_EQ(Common::Point(0, 0), tracked(9));

	struct Case {
		const char *name;
		bool letters;
		char key;
		Common::Point pos;
	};
	const Case cases[] = {
		{ "the letter keyboard's first key", true, 'A', Common::Point(0, 0) },
		{ "the last of the first row", true, 'M', Common::Point(12, 0) },
		{ "the second row", true, 'P', Common::Point(2, 1) },
		{ "the delete key", true, '\t', Common::Point(4, 2) },
		{ "the end key", true, '\b', Common::Point(11, 2) },
		{ "the keypad's 0", false, '0', Common::Point(1, 3) },
		{ "its 1", false, '1', Common::Point(0, 0) },
		{ "its #", false, '#', Common::Point(2, 3) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r;
		if (c.letters)
			r.offer({ "OPEN", "TAKE", "LOOK", "USE", "GIVE", "PUSH", "PULL", "TALK", "MOVE" });
		else
			r.offer({ "123", "55", "4444", "5", "6", "7", "8", "9", "10" });
		r.settle();
		r.goToKey((uint8)c.key, c.letters ? 26 : 6);
		Common::ScopedPtr<InputHandler> h(
		    InputHandler::create(Common::kPlatformConsoleCD, g_system->getEventManager(), &r.gfx, r.ui.get()));
		Common::Point p;
		h->mouseTrackingCallback(c.letters ? 7 : 6, p);
		EXPECT_EQ(c.pos, p);
	}
}

TEST(VeltrinkInputSlots, SlotStepsOfTheLoadScreen) {
	const struct {
		uint16 used;
		int16 steps[4];
	} cases[] = {
		{ 0x9, { 2, 1, 1, 3 } }, // slots 1 and 4: a run of two missing slots is split
		{ 0xF, { 1, 1, 1, 1 } },
		{ 0x5, { 2, 1, 2, 1 } },
		{ 0x2, { 1, 2, 1, 1 } },
	};
	for (const auto &c : cases) {
		int16 steps[4];
		SCDInputHandler::slotSteps(c.used, steps);
		for (int i = 0; i < 4; i++) {
			if (c.used & (1 << i)) {
				EXPECT_EQ(c.steps[i], steps[i]) << c.used << " slot " << i;
			}
		}
	}
}

TEST(VeltrinkInputSettings, ButtonLayoutIsClampedWhenRead) {
	Testing::TestHost host;
	VeltrinkEngine *noEngine = nullptr;
	SaveLoadManager saves(noEngine);
	const struct {
		int stored;
		int16 read;
	} cases[] = { { 9, 5 }, { -3, 0 }, { 4, 4 } };
	for (const auto &c : cases) {
		ConfMan.setInt("controller_conf", c.stored);
		Config config;
		saves.loadSettings(config);
		EXPECT_EQ(c.read, config.controllerConf) << c.stored;
	}
}

} // End of anonymous namespace
