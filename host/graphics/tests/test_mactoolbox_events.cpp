#include <gtest/gtest.h>

#include "common/events.h"
#include "engines/engine.h"
#include "graphics/mactoolbox/toolbox.h"
#include "testing/testing.h"

using namespace Graphics::MacToolbox;

namespace {

// The kinds GetNextEvent hands out for a mask, until it answers false.
Common::Array<uint16> drain(Toolbox &tb, int32 mask) {
	Common::Array<uint16> kinds;
	EventRecord ev;
	while (tb.GetNextEvent(mask, ev))
		kinds.push_back(ev.what);
	return kinds;
}

// A mouse press at (50, 100), its release and the key 'a', all due at once.
const char *kPressReleaseKey = "0 ldown 50 100\n0 lup 50 100\n0 key 'a'\n";

} // End of anonymous namespace

// Masks pick kinds; what a mask leaves stays queued, in order, for a later call.
TEST(MacToolboxEvents, MasksTakeTheirKindsAndLeaveTheRest) {
	const struct {
		int32 mask;
		Common::Array<uint16> first;   // taken with mask
		Common::Array<uint16> rest;    // then taken with everyEvent
	} cases[] = {
		{ everyEvent, { mouseDown, mouseUp, keyDown }, {} },
		{ 2, { mouseDown }, { mouseUp, keyDown } },
		{ 4, { mouseUp }, { mouseDown, keyDown } },
		{ 8, { keyDown }, { mouseDown, mouseUp } },
		{ 10, { mouseDown, keyDown }, { mouseUp } },
		{ 0, {}, { mouseDown, mouseUp, keyDown } },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(host.loadEventScript(kPressReleaseKey));
		Toolbox tb;
		EXPECT_EQ(c.first, drain(tb, c.mask)) << "mask " << c.mask;
		EXPECT_EQ(c.rest, drain(tb, everyEvent)) << "mask " << c.mask;
	}
}

// With nothing to take, the null event still tells where the mouse is and whether its button is
// held, even while the press itself waits in the queue.
TEST(MacToolboxEvents, NullEventsBringMouseAndButtonUpToDate) {
	Testing::TestHost host;
	ASSERT_TRUE(host.loadEventScript("0 move 30 40\n100 ldown 60 70\n200 lup 61 71\n"));
	Toolbox tb;
	EventRecord ev;
	EXPECT_FALSE(tb.GetNextEvent(0, ev));
	EXPECT_EQ(nullEvent, ev.what);
	EXPECT_EQ(Common::Point(30, 40), ev.where);
	EXPECT_EQ(btnState, ev.modifiers & btnState);

	host.advanceTime(100);
	EXPECT_FALSE(tb.GetNextEvent(0, ev));
	EXPECT_EQ(Common::Point(60, 70), ev.where);
	EXPECT_EQ(0, ev.modifiers & btnState);

	host.advanceTime(100);
	ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
	EXPECT_EQ(mouseDown, ev.what);
	EXPECT_EQ(Common::Point(60, 70), ev.where);
	EXPECT_EQ(0, ev.modifiers & btnState);   // as it was when pressed
	ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
	EXPECT_EQ(mouseUp, ev.what);
	EXPECT_EQ(btnState, ev.modifiers & btnState);
	EXPECT_EQ(Common::Point(61, 71), ev.where);
	EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev));
	EXPECT_EQ(btnState, ev.modifiers & btnState);
}

// A press in the menu-bar strip keeps its screen position: y 19 and above go to the menu bar.
TEST(MacToolboxEvents, PointsAreGlobal) {
	Testing::TestHost host;
	ASSERT_TRUE(host.loadEventScript("0 click 5 10\n0 click 600 19\n"));
	Toolbox tb;
	EventRecord ev;
	ASSERT_TRUE(tb.GetNextEvent(2, ev));
	EXPECT_EQ(Common::Point(5, 10), ev.where);
	ASSERT_TRUE(tb.GetNextEvent(2, ev));
	EXPECT_EQ(Common::Point(600, 19), ev.where);
}

TEST(MacToolboxEvents, KeyMessagesAndModifiers) {
	const struct {
		int keycode;
		uint16 ascii;
		uint8 flags;
		uint32 charCode;
		uint16 modifiers;   // besides btnState
	} cases[] = {
		{ 'a', 'a', 0, 'a', 0 },
		{ 'q', 'q', Common::KBD_META, 'q', cmdKey },
		{ 'n', 'n', Common::KBD_CTRL, 'n', controlKey },
		{ 'A', 'A', Common::KBD_SHIFT, 'A', shiftKey },
		{ 'x', 'x', Common::KBD_ALT | Common::KBD_SHIFT, 'x', optionKey | shiftKey },
		{ 'c', 'c', Common::KBD_CAPS, 'c', alphaLock },
		{ Common::KEYCODE_RETURN, 13, 0, 13, 0 },
		{ Common::KEYCODE_LEFT, 0, 0, 28, 0 },
		{ Common::KEYCODE_RIGHT, 0, 0, 29, 0 },
		{ Common::KEYCODE_UP, 0, 0, 30, 0 },
		{ Common::KEYCODE_DOWN, 0, 0, 31, 0 },
		{ 0xE9, 0xE9, 0, 0x8E, 0 },   // e acute in the Mac's character set
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		host.events().addKey(0, c.keycode, c.ascii, c.flags);
		Toolbox tb;
		EventRecord ev;
		ASSERT_TRUE(tb.GetNextEvent(8, ev)) << c.keycode;
		EXPECT_EQ(keyDown, ev.what);
		EXPECT_EQ(c.charCode, ev.message & 0xFF) << c.keycode;
		EXPECT_EQ(c.modifiers | btnState, ev.modifiers) << c.keycode;
		EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev)) << "key-up events are not posted";
	}
}

TEST(MacToolboxEvents, RepeatedKeysAreAutoKeyEvents) {
	Testing::TestHost host;
	Common::Event down(Common::EVENT_KEYDOWN);
	down.kbd = Common::KeyState(Common::KEYCODE_SPACE, ' ');
	host.system().queueEvent(down);
	down.kbdRepeat = true;
	host.system().queueEvent(down);
	Toolbox tb;
	EXPECT_EQ(Common::Array<uint16>({ keyDown, autoKey }), drain(tb, everyEvent));
}

TEST(MacToolboxEvents, FlushEventsDropsItsKindsUpToTheStopKind) {
	const struct {
		int32 which, stop;
		Common::Array<uint16> left;
	} cases[] = {
		{ everyEvent, 0, {} },
		{ 2 | 4, 0, { keyDown } },
		{ everyEvent, 8, { keyDown } },
		{ everyEvent, 4, { mouseUp, keyDown } },
		{ 8, 0, { mouseDown, mouseUp } },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(host.loadEventScript(kPressReleaseKey));
		Toolbox tb;
		tb.FlushEvents(c.which, c.stop);
		EXPECT_EQ(c.left, drain(tb, everyEvent)) << c.which << " " << c.stop;
	}
}

// A remade screen asks for the window to be drawn again: its update event comes after the other
// events and comes back until BeginUpdate takes it.
TEST(MacToolboxEvents, UpdateEventsUntilBeginUpdate) {
	Testing::TestHost host;
	host.system().queueEvent(Common::Event(Common::EVENT_SCREEN_CHANGED));
	ASSERT_TRUE(host.loadEventScript("0 key 'a'\n"));
	Toolbox tb;
	EventRecord ev;
	ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
	EXPECT_EQ(keyDown, ev.what);
	for (int i = 0; i < 2; ++i) {
		ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
		EXPECT_EQ(updateEvt, ev.what);
		EXPECT_EQ(tb.gameWindow(), ev.window);
	}
	WindowRecord *window = ev.window;
	EXPECT_FALSE(tb.GetNextEvent(2 | 8, ev)) << "not in the mask";
	tb.BeginUpdate(window);
	tb.EndUpdate(window);
	EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev));
}

// Each request of the host to quit reaches the game once, as kind 24 (quit) or 25 (return to
// the launcher), though the host hands a pending quit out again at every drain; a flush leaves
// it queued.
TEST(MacToolboxEvents, HostQuitRequestsArriveOnce) {
	const struct {
		const char *script;
		bool engineQuit; // asked through the engine (the host's main menu) instead
		uint16 kind;
	} cases[] = {
		{ "0 quit\n", false, kHostQuitEvt },
		{ "0 rtl\n", false, kHostReturnToLauncherEvt },
		{ "", true, kHostQuitEvt },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.script);
		Testing::TestHost host;
		ASSERT_TRUE(host.loadEventScript(c.script));
		if (c.engineQuit)
			Engine::quitGame();
		Toolbox tb;
		EventRecord ev;
		EXPECT_FALSE(tb.GetNextEvent(2 | 8, ev)) << "masked off: stays queued";
		tb.FlushEvents(everyEvent, 0);
		tb.Delay(3);
		EXPECT_TRUE(tb.hostQuitPending());
		ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
		EXPECT_EQ(c.kind, ev.what);
		tb.Delay(3);
		EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev));
		Engine::resetQuitState();
	}
}

// A request the game turns down is withdrawn: the next one (the window closed again) arrives
// as the first did; so does another quit event while one is pending.
TEST(MacToolboxEvents, EveryNewQuitRequestArrives) {
	Testing::TestHost host;
	ASSERT_TRUE(host.loadEventScript("0 quit\n100 quit\n200 quit\n"));
	Toolbox tb;
	EventRecord ev;
	ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev));
	EXPECT_EQ(kHostQuitEvt, ev.what);
	tb.cancelHostQuit();
	EXPECT_FALSE(tb.hostQuitPending());
	EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev));
	for (int request = 2; request <= 3; request++) {
		host.advanceTime(100);
		ASSERT_TRUE(tb.GetNextEvent(everyEvent, ev)) << request;
		EXPECT_EQ(kHostQuitEvt, ev.what) << request;
		tb.Delay(1);
		EXPECT_FALSE(tb.GetNextEvent(everyEvent, ev)) << request;
	}
	Engine::resetQuitState();
}

TEST(MacToolboxEvents, TickCountCountsSixtiethsOfTheHostClock) {
	const struct {
		uint32 millis;
		uint32 ticks;
	} cases[] = {
		{ 0, 0 }, { 16, 0 }, { 17, 1 }, { 1000, 60 }, { 1016, 60 }, { 1017, 61 }, { 90000, 5400 },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		host.system().setClockStart(0);  // the ticks at these values of the host's clock
		host.advanceTime(c.millis - host.millis());
		Toolbox tb;
		EXPECT_EQ(c.ticks, tb.TickCount()) << c.millis;
	}
}

// The ticks go on across the wrap of the host's 32-bit milliseconds: a second's wait in ticks
// that spans it lasts a second (not the 49 days back to where the ticks were), and the pace of a
// pass stays a tick.
TEST(MacToolboxEvents, TicksGoOnAcrossTheWrapOfTheHostClock) {
	const uint32 starts[] = { 0, 0xFFFFFFFFu - 500, 0xFFFFFFFFu - 999, 0xFFFFFFFFu };
	for (uint32 start : starts) {
		SCOPED_TRACE(start);
		TickClock clock;
		const uint32 first = clock.ticksAt(start);
		const uint32 end = first + 60;
		uint32 millis = start, waited = 0;
		while (!Common::timeReached(clock.ticksAt(millis), end) && waited < 100000) {
			const uint32 step = clock.millisToNextTickAt(millis);
			EXPECT_GE(step, 1u);
			EXPECT_LE(step, 17u);
			millis += step;
			waited += step;
		}
		EXPECT_GE(waited, 984u);  // 59 whole ticks at least: the first one may be under way
		EXPECT_LE(waited, 1000u);
		// Two hours later, across the wrap or not, 432000 ticks more.
		const uint32 before = clock.ticksAt(millis);
		EXPECT_EQ(clock.ticksAt(millis + 7200000u) - before, 432000u);
	}

	// A clock that went back is standing still: the ticks neither jump nor go back.
	TickClock clock;
	const uint32 at = clock.ticksAt(5000);
	EXPECT_EQ(clock.ticksAt(4000), at);
	EXPECT_EQ(clock.ticksAt(5017), at + 1);
}

// Delay(0) is one pass: one frame presented, the host's events served, at most a tick gone.
// Delay(n) lasts n ticks, a pass a tick.
TEST(MacToolboxEvents, DelayPresentsFramesAndServesEvents) {
	Testing::TestHost host;
	ASSERT_TRUE(host.loadEventScript("5 move 200 150\n"));
	Toolbox tb;
	uint32 frames = host.frameCount();
	uint32 t0 = tb.TickCount();
	tb.Delay(0);
	EXPECT_EQ(frames + 1, host.frameCount());
	EXPECT_LE(tb.TickCount() - t0, 1u);
	EventRecord ev;
	tb.GetNextEvent(0, ev);
	EXPECT_EQ(Common::Point(200, 150), ev.where);

	const uint32 waits[] = { 1, 10, 45 };
	for (uint32 n : waits) {
		frames = host.frameCount();
		t0 = tb.TickCount();
		uint32 final = 0;
		tb.Delay(n, &final);
		EXPECT_EQ(final, tb.TickCount());
		EXPECT_GE(final - t0, n);
		EXPECT_LE(final - t0, n + 1);
		EXPECT_GE(host.frameCount() - frames, n);
		EXPECT_LE(host.frameCount() - frames, n + 1);
	}
}

TEST(MacToolboxEvents, PresenterTakesOverThePresentation) {
	Testing::TestHost host;
	Toolbox tb;
	int calls = 0;
	tb.setPresenter([](void *refCon) { ++*(int *)refCon; }, &calls);
	uint32 frames = host.frameCount();
	tb.Delay(0);
	tb.Delay(0);
	EXPECT_EQ(2, calls);
	EXPECT_EQ(frames, host.frameCount());
}
