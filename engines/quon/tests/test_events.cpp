#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "common/events.h"
#include "common/system.h"

#include "fixtures/fake_stream.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"
#include "testing/memory_bound.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

class QuonEvents : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp = rig.startPlatform();

	void hostEvent(Common::EventType type, int x = 0, int y = 0, int key = 0, uint32 custom = 0) {
		Common::Event ev;
		ev.type = type;
		ev.mouse = Common::Point((int16)x, (int16)y);
		ev.kbd.keycode = (Common::KeyCode)key;
		ev.customType = custom;
		rig.host().system().queueEvent(ev);
	}
	void key(int code, bool down) { hostEvent(down ? Common::EVENT_KEYDOWN : Common::EVENT_KEYUP, 0, 0, code); }
	// The types of the queued events, oldest first.
	Common::Array<int> queuedTypes() const {
		Common::Array<int> types;
		for (const XPEvent *e = xp.queueHead(); e; e = e->next)
			types.push_back(e->type);
		return types;
	}
	Common::Array<uint32> takeAll(int16 type) {
		Common::Array<uint32> values;
		uint32 v;
		int16 got;
		while ((got = xp.getEvent(type, v, nullptr)) != kXPEventNone && (type == kXPEventNone || got == type))
			values.push_back(v);
		return values;
	}
	static uint32 joy(int x, int y) { return ((uint32)(uint16)x << 16) | (uint16)y; }
	// Lets ms pass the way a game's event loop does: a peek every 10 ms.
	void pumpFor(uint32 ms) {
		uint32 end = rig.host().millis() + ms;
		uint32 v;
		while (rig.host().millis() < end) {
			rig.host().advanceTime(10);
			xp.peekEvent(kXPEventNone, v, nullptr);
		}
	}
};

TEST(QuonEventPool, FullPoolDropsOrRecycles) {
	struct Case {
		const char *label;
		int16 first;       // the type of the oldest queued event
		int16 newType;
		bool added;
		int16 lostType;    // the type whose record was taken (0: none)
	};
	const Case cases[] = {
		{ "button onto buttons", kXPEventButtonDown, kXPEventButtonDown, false, 0 },
		{ "timer onto buttons", kXPEventButtonDown, kXPEventTimer, true, kXPEventButtonDown },
		{ "sound onto a timer and buttons", kXPEventTimer, kXPEventSoundDone, true, kXPEventTimer },
	};
	for (const Case &c : cases) {
		QuonRig local(kEditionFestrelPC);
		XpLib &x = local.startPlatform();
		x.postEvent(c.first, 100, nullptr);
		for (int i = 1; i < XpLib::kEventPoolSize; i++)
			x.postEvent(kXPEventButtonDown, i, nullptr);
		ASSERT_EQ(x.queuedEventCount(), XpLib::kEventPoolSize) << c.label;
		byte buffer[1];
		x.postEvent(c.newType, 7, &buffer[0]);
		EXPECT_EQ(x.queuedEventCount(), XpLib::kEventPoolSize) << c.label;
		const XPEvent *newest = x.queueHead();
		while (newest->next)
			newest = newest->next;
		if (c.added) {
			EXPECT_EQ(newest->type, c.newType) << c.label;
			EXPECT_EQ(newest->value, 7u) << c.label;
			EXPECT_EQ(newest->data, c.newType == kXPEventSoundDone ? buffer : nullptr) << c.label;
			// The oldest queued event was the one given up.
			EXPECT_EQ(x.queueHead()->value, 1u) << c.label;
		} else {
			EXPECT_EQ(newest->value, (uint32)XpLib::kEventPoolSize - 1) << c.label;
			EXPECT_EQ(x.queueHead()->value, 100u) << c.label;
		}
	}
}

TEST_F(QuonEvents, NewestDroppableEventIsRecycledFirst) {
	xp.postEvent(kXPEventTimer, 1, nullptr);
	xp.postEvent(kXPEventTimer, 2, nullptr);
	for (int i = 2; i < XpLib::kEventPoolSize; i++)
		xp.postEvent(kXPEventButtonUp, i, nullptr);
	xp.postEvent(kXPEventInactivity, 0, nullptr);
	Common::Array<int> types = queuedTypes();
	EXPECT_EQ(types[0], kXPEventTimer);
	EXPECT_EQ(xp.queueHead()->value, 1u);
	EXPECT_EQ(types[1], kXPEventButtonUp);
	EXPECT_EQ(types.back(), kXPEventInactivity);
}

TEST_F(QuonEvents, CursorMovesCoalesce) {
	ASSERT_TRUE(xp.showCursor());
	takeAll(kXPEventNone);
	hostEvent(Common::EVENT_MOUSEMOVE, 10, 10);
	hostEvent(Common::EVENT_MOUSEMOVE, 20, 20);
	hostEvent(Common::EVENT_MOUSEMOVE, 30, 30);
	uint32 value = 0;
	EXPECT_EQ(xp.peekEvent(kXPEventNone, value, nullptr), kXPEventCursorMoved);
	EXPECT_EQ(xp.queuedEventCount(), 1);
	// The pointer followed the host mouse after the pump: (30, 30) on screen.
	EXPECT_EQ(xp.cursorX(), 30);
	int16 x, y;
	ASSERT_TRUE(xp.readCursor(nullptr, x, y));
	EXPECT_EQ(x, 30 + 32);
	EXPECT_EQ(y, 30 + 20);
	// A value equal to the last one posted is dropped; the newest queued one takes a new one.
	xp.postEvent(kXPEventCursorMoved, value, nullptr);
	xp.postEvent(kXPEventCursorMoved, 0x00050006, nullptr);
	EXPECT_EQ(xp.queuedEventCount(), 1);
	EXPECT_EQ(xp.queueHead()->value, 0x00050006u);
}

TEST_F(QuonEvents, EscapeIsButtonZero) {
	ASSERT_TRUE(xp.showCursor());
	takeAll(kXPEventNone);
	xp.postEvent(kXPEventCursorMoved, 0x00010001, nullptr);
	takeAll(kXPEventNone);
	key(Common::KEYCODE_ESCAPE, true);
	key(Common::KEYCODE_ESCAPE, true);
	key(Common::KEYCODE_a, true);
	uint32 v;
	xp.peekEvent(kXPEventNone, v, nullptr);
	// In mouse mode the position comes first (once: it is the last one posted afterwards).
	EXPECT_EQ(queuedTypes(), Common::Array<int>({ kXPEventCursorMoved, kXPEventButtonDown }));
	EXPECT_EQ(xp.getButtonState(), 1);
	key(Common::KEYCODE_ESCAPE, false);
	takeAll(kXPEventCursorMoved);
	EXPECT_EQ(takeAll(kXPEventButtonDown), Common::Array<uint32>({ 0 }));
	EXPECT_EQ(takeAll(kXPEventButtonUp), Common::Array<uint32>({ 0 }));
	EXPECT_EQ(xp.getButtonState(), 0);
}

TEST_F(QuonEvents, ButtonsInEveryMode) {
	struct Case {
		Common::EventType down, up;
		uint32 button;
	};
	const Case cases[] = { { Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP, 0 },
		                   { Common::EVENT_RBUTTONDOWN, Common::EVENT_RBUTTONUP, 1 },
		                   { Common::EVENT_MBUTTONDOWN, Common::EVENT_MBUTTONUP, 2 } };
	for (const Case &c : cases) {
		hostEvent(c.down, 5, 5);
		EXPECT_EQ(takeAll(kXPEventButtonDown), Common::Array<uint32>({ c.button }));
		EXPECT_EQ(xp.getButtonState(), 1 << c.button);
		hostEvent(c.up, 5, 5);
		EXPECT_EQ(takeAll(kXPEventButtonUp), Common::Array<uint32>({ c.button }));
	}
	EXPECT_TRUE(takeAll(kXPEventCursorMoved).empty()); // mode 0: no position
}

TEST_F(QuonEvents, ControllerFromKeys) {
	ASSERT_TRUE(xp.enableController());
	takeAll(kXPEventNone);
	key(Common::KEYCODE_RIGHT, true);
	key(Common::KEYCODE_RIGHT, true);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(1, 0) }));
	key(Common::KEYCODE_UP, true);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(1, -1) }));
	key(Common::KEYCODE_RIGHT, false);
	key(Common::KEYCODE_UP, false);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(0, -1), joy(0, 0) }));
	key(Common::KEYCODE_LEFT, true);
	key(Common::KEYCODE_DOWN, true);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(-1, 0), joy(-1, 1) }));
}

// What is held when the host's menu opens is let go: the releases made while it is open go to
// the menu, never to the game, which would walk on and take the next press as none. The
// engine's pause, and a window losing the focus, release the arrows (the controller back to the
// centre), Escape and the mouse buttons with their events; a press after it counts again.
TEST_F(QuonEvents, HeldInputIsLetGoWhenTheGameIsPausedOrLosesTheFocus) {
	for (bool pause : { true, false }) {
		ASSERT_TRUE(xp.enableController());
		takeAll(kXPEventNone);
		key(Common::KEYCODE_RIGHT, true);
		key(Common::KEYCODE_UP, true);
		key(Common::KEYCODE_ESCAPE, true);
		hostEvent(Common::EVENT_RBUTTONDOWN);
		EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(1, 0), joy(1, -1) })) << pause;
		EXPECT_EQ(takeAll(kXPEventButtonDown), Common::Array<uint32>({ 0, 1 })) << pause;
		EXPECT_EQ(xp.getButtonState(), 3) << pause;
		if (pause) {
			PauseToken token = rig.engine().pauseEngine();
		} else {
			hostEvent(Common::EVENT_FOCUS_LOST);
		}
		EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(0, -1), joy(0, 0) })) << pause;
		EXPECT_EQ(takeAll(kXPEventButtonUp), Common::Array<uint32>({ 1, 0 })) << pause;
		EXPECT_EQ(xp.getButtonState(), 0) << pause;
		key(Common::KEYCODE_RIGHT, true);
		hostEvent(Common::EVENT_LBUTTONDOWN);
		EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(1, 0) })) << pause;
		EXPECT_EQ(takeAll(kXPEventButtonDown), Common::Array<uint32>({ 0 })) << pause;
		key(Common::KEYCODE_RIGHT, false);
		hostEvent(Common::EVENT_LBUTTONUP);
		takeAll(kXPEventNone);
		xp.disableController();
	}
}

TEST_F(QuonEvents, ControllerFromTheMouse) {
	ASSERT_TRUE(xp.enableController());
	takeAll(kXPEventNone);
	// Game x 170 is screen x 138 in 320 x 200 mode.
	hostEvent(Common::EVENT_MOUSEMOVE, 170 - 32, 100 - 20);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(1, 0) }));
	int16 x, y;
	xp.readJoystick(x, y);
	EXPECT_EQ(x, 160);
	EXPECT_EQ(y, 100);
	// No motion for 100 ms: the direction is released.
	rig.host().advanceTime(101);
	EXPECT_EQ(takeAll(kXPEventJoystick), Common::Array<uint32>({ joy(0, 0) }));
	// Small motions stay inside the dead zone.
	hostEvent(Common::EVENT_MOUSEMOVE, 164 - 32, 97 - 20);
	EXPECT_TRUE(takeAll(kXPEventJoystick).empty());
}

TEST_F(QuonEvents, InputModes) {
	EXPECT_EQ(xp.inputMode(), XpLib::kInputNone);
	EXPECT_TRUE(xp.showCursor());
	EXPECT_EQ(xp.inputMode(), XpLib::kInputMouse);
	EXPECT_FALSE(xp.enableController());
	EXPECT_EQ(xp.inputMode(), XpLib::kInputMouse);
	xp.hideCursor();
	EXPECT_EQ(xp.inputMode(), XpLib::kInputNone);
	// Hidden twice: one show is not enough.
	xp.hideCursor();
	EXPECT_EQ(xp.cursorHideCount(), 2);
	EXPECT_FALSE(xp.showCursor());
	EXPECT_EQ(xp.cursorHideCount(), 1);
	int16 x, y;
	EXPECT_FALSE(xp.readCursor(nullptr, x, y));
	EXPECT_TRUE(xp.showCursor());
	EXPECT_TRUE(xp.showCursor());
	EXPECT_EQ(xp.cursorHideCount(), 0);
}

// Booth code that hides the cursor more often than it shows it holds the count at the most it
// keeps: the cursor stays hidden, never shown again by the count wrapping below zero.
TEST_F(QuonEvents, HidesPastTheCountKeepTheCursorHidden) {
	ASSERT_TRUE(xp.showCursor());
	for (int i = 0; i < 40000; i++)
		xp.hideCursor();
	EXPECT_EQ(xp.cursorHideCount(), INT16_MAX);
	EXPECT_EQ(xp.inputMode(), XpLib::kInputNone);
	EXPECT_FALSE(xp.showCursor());
	int16 x, y;
	EXPECT_FALSE(xp.readCursor(nullptr, x, y));
	while (xp.cursorHideCount() > 1)
		EXPECT_FALSE(xp.showCursor());
	EXPECT_TRUE(xp.showCursor());
	EXPECT_EQ(xp.inputMode(), XpLib::kInputMouse);
}

TEST_F(QuonEvents, TimerIdsAndExpiry) {
	EXPECT_EQ(xp.startTimer(1000), 1u);
	EXPECT_EQ(xp.startTimer(500), 2u);
	EXPECT_TRUE(xp.killTimer(1));
	EXPECT_FALSE(xp.killTimer(1));
	rig.host().advanceTime(500);
	EXPECT_EQ(takeAll(kXPEventTimer), Common::Array<uint32>({ 2 }));
	// A host timer event carries its id in the custom type.
	hostEvent(Common::EVENT_TIMER, 0, 0, 0, 77);
	EXPECT_EQ(takeAll(kXPEventTimer), Common::Array<uint32>({ 77 }));
}

// While the host pauses the game (its menu open) the game's clock stands still: a timer runs
// out as many milliseconds of play after its start as it was set to, the pause left out.
TEST_F(QuonEvents, AHostPauseStopsTheTimers) {
	EXPECT_EQ(xp.startTimer(500), 1u);
	rig.host().advanceTime(300);
	EXPECT_TRUE(takeAll(kXPEventTimer).empty());
	{
		PauseToken pause = rig.engine().pauseEngine();
		rig.host().advanceTime(5000);
	}
	EXPECT_TRUE(takeAll(kXPEventTimer).empty()) << "the time in the menu is no time of play";
	rig.host().advanceTime(150);
	EXPECT_TRUE(takeAll(kXPEventTimer).empty());
	rig.host().advanceTime(60);
	EXPECT_EQ(takeAll(kXPEventTimer), Common::Array<uint32>({ 1 }));
}

// The program standing still while a timer runs (the machine suspended, a disk holding it) does
// not end it at the wake: a leap of the clock counts as a second at most, so the picture or the
// colour cycle held by a three-second timer stays up about two seconds of play after it.
TEST_F(QuonEvents, ATimerGoesOnWhereItWasAfterTheProgramStalls) {
	for (uint32 stall : { 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		const uint32 id = xp.startTimer(3000);
		ASSERT_NE(0u, id);
		rig.host().advanceTime(500);
		EXPECT_TRUE(takeAll(kXPEventTimer).empty());
		rig.host().system().stall(stall);
		EXPECT_TRUE(takeAll(kXPEventTimer).empty()) << "the timer does not end at the wake";
		pumpFor(1400);
		EXPECT_TRUE(takeAll(kXPEventTimer).empty());
		pumpFor(150);
		EXPECT_EQ(takeAll(kXPEventTimer), Common::Array<uint32>({ id }));
	}
}

TEST(QuonTimers, IdsWrapAndSlotsRunOut) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = rig.startPlatform();
	for (uint32 i = 1; i < 65535; i++) {
		uint32 id = xp.startTimer(10);
		ASSERT_EQ(id, i);
		xp.killTimer(id);
	}
	EXPECT_EQ(xp.startTimer(10), 65535u);
	EXPECT_EQ(xp.startTimer(10), 1u);
	for (int i = 2; i < XpLib::kTimerCount; i++)
		EXPECT_NE(xp.startTimer(10), 0u);
	EXPECT_EQ(xp.startTimer(10), 0u);
}

// Past the wrap of the ids, after long play, a new timer never takes the id of one still
// running: a booth's long timer started early keeps its events and its stop its own however
// many short timers came and went since.
TEST(QuonTimers, AfterTheWrapANewTimerPassesOverTheIdsStillRunning) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = rig.startPlatform();
	const uint32 longOne = xp.startTimer(0x7FFFFFFF), other = xp.startTimer(0x7FFFFFFF);
	ASSERT_EQ(longOne, 1u);
	ASSERT_EQ(other, 2u);
	for (uint32 i = 3; i <= 65535; i++)
		ASSERT_TRUE(xp.killTimer(xp.startTimer(10))) << i;
	const uint32 next = xp.startTimer(10);
	EXPECT_EQ(next, 3u);
	EXPECT_TRUE(xp.killTimer(next));
	EXPECT_TRUE(xp.killTimer(longOne));
	EXPECT_TRUE(xp.killTimer(other));
}

// A timer runs out as long after its start at any time of play: started before the host's
// millisecond clock wraps past 2^32 (after 49.7 days of a machine's uptime) and after it, and
// with a time longer than 16 bits of milliseconds hold (a gift-shuffle interval of 2475 ticks)
// both in the first half minute of play and after it.
TEST(QuonTimers, RunOutAsLongAfterTheirStartAtAnyTime) {
	const struct Case {
		uint32 clockStart, ms;
	} cases[] = {
		{ 0u - 100, 500 }, { 0u - 1, 500 }, { 0u - 600, 500 }, { 0, 41250 }, { 40000, 41250 }, { 0u - 2000, 41250 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.clockStart << " + " << c.ms);
		QuonRig rig(kEditionFestrelPC);
		rig.host().system().setClockStart(c.clockStart);
		XpLib &xp = rig.startPlatform();
		const uint32 start = rig.host().millis();
		ASSERT_EQ(xp.startTimer(c.ms), 1u);
		uint32 v;
		while (rig.host().millis() - start < c.ms - 10) {
			rig.host().advanceTime(10);
			ASSERT_EQ(xp.peekEvent(kXPEventTimer, v, nullptr), kXPEventNone) << rig.host().millis() - start;
		}
		rig.host().advanceTime(20);
		EXPECT_EQ(xp.getEvent(kXPEventTimer, v, nullptr), kXPEventTimer);
		EXPECT_EQ(v, 1u);
	}
}

// Frames are paced at the frame rate however long the machine has been up: the host's clock at
// 0, past 2^31 ms (24.9 days) and wrapping past 2^32 meanwhile.
TEST(QuonTimers, FramesArePacedAtAnyTime) {
	for (uint32 clockStart : { 0u, 3000000000u, 0u - 30 }) {
		SCOPED_TRACE(clockStart);
		QuonRig rig(kEditionFestrelPC);
		rig.host().system().setClockStart(clockStart);
		XpLib &xp = rig.startPlatform();
		xp.setFrameRate(20);
		const uint32 start = rig.host().millis();
		for (int i = 0; i < 3; i++)
			xp.updateDisplay();
		// Two frame times of 50 ms after the first frame, waited in steps of 16 ms; the first
		// waits a frame time at most.
		EXPECT_GE(rig.host().millis() - start, 100u);
		EXPECT_LE(rig.host().millis() - start, 150u + 16);
	}
}

TEST_F(QuonEvents, InactivityAfterThirtyTicks) {
	EXPECT_EQ(xp.setInactivityTimer(30), 0);
	pumpFor(29900);
	EXPECT_EQ(xp.queuedEventCount(), 0);
	pumpFor(700);
	uint32 v;
	EXPECT_EQ(xp.peekEvent(kXPEventInactivity, v, nullptr), kXPEventInactivity);
	EXPECT_EQ(xp.queuedEventCount(), 1);
	// Setting it again takes the queued one away.
	EXPECT_EQ(xp.setInactivityTimer(30), 30);
	EXPECT_EQ(xp.queuedEventCount(), 0);
}

TEST_F(QuonEvents, ScreenSaverDimsAndInputRestores) {
	byte grey[3] = { 200, 200, 200 };
	xp.setPalette(1, 10, grey);
	xp.setScreenSaverTimer(3);
	pumpFor(3100);
	EXPECT_TRUE(xp.screenSaverActive());
	EXPECT_EQ(rig.host().palette()[30], 200 / 4);
	hostEvent(Common::EVENT_MOUSEMOVE, 1, 1);
	pumpFor(10);
	EXPECT_FALSE(xp.screenSaverActive());
	EXPECT_EQ(rig.host().palette()[30], 200);
	// The countdown starts again from its time-out.
	pumpFor(2000);
	EXPECT_FALSE(xp.screenSaverActive());
	pumpFor(1200);
	EXPECT_TRUE(xp.screenSaverActive());
}

class QuonSound : public ::testing::Test {
protected:
	FakeSoundOutput fake;
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp = rig.startPlatform();

	// The buffers reported in sound-done events so far.
	Common::Array<byte *> reported() {
		Common::Array<byte *> out;
		uint32 v;
		byte *data;
		while (xp.getEvent(kXPEventSoundDone, v, &data) == kXPEventSoundDone)
			out.push_back(data);
		return out;
	}
};

TEST_F(QuonSound, ReportedAfterItsDeadlineAndItsPlay) {
	Common::Array<byte> second(22050, 0x80);
	ASSERT_NE(fake.stream(), nullptr);
	ASSERT_TRUE(xp.playSound(second.data(), second.size(), 22050));
	uint32 start = rig.host().millis();
	EXPECT_EQ(xp.soundDeadline() - rig.host().system().clockStart(), start + 1000);
	// Played early: not reported before its deadline.
	fake.stream()->play(1);
	while (rig.host().millis() < start + 990) {
		ASSERT_TRUE(reported().empty()) << rig.host().millis() - start;
	}
	rig.host().advanceTime(20);
	EXPECT_EQ(reported(), Common::Array<byte *>({ second.data() }));

	// Deadline passed but not played yet: it waits for the stream.
	ASSERT_TRUE(xp.playSound(second.data(), second.size(), 22050));
	rig.host().advanceTime(1500);
	EXPECT_TRUE(reported().empty());
	fake.stream()->play(1);
	EXPECT_EQ(reported(), Common::Array<byte *>({ second.data() }));
	EXPECT_EQ(xp.queuedSounds(), 0);
}

TEST_F(QuonSound, NextDeadlinesArePulledIn) {
	Common::Array<byte> half(11025 + 2, 0x80);
	byte *copies[3] = { half.data(), half.data() + 1, half.data() + 2 };
	for (byte *p : copies)
		ASSERT_TRUE(xp.playSound(p, 11025, 22050));
	uint32 first = xp.soundDeadline();
	fake.stream()->play(3);
	rig.host().advanceTime(500);
	byte *buffer = nullptr;
	EXPECT_TRUE(xp.pollSound(&buffer));
	EXPECT_EQ(buffer, copies[0]);
	EXPECT_EQ(xp.soundDeadline(), first + 490);
	EXPECT_EQ(reported().size(), 0u);
}

// A sound that memory cannot copy fails as any allocation does (the program ends, telling it),
// rather than be left out without a word, the film it belongs to running on without it.
TEST_F(QuonSound, ASoundThatMemoryCannotCopyThrows) {
	// 96 MB of sound, mapped outside the allocator that is bounded.
	const uint32 size = 96u << 20;
	void *data = MAP_FAILED;
	Testing::expectOutOfMemory(
	    64,
	    [&] {
		    data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		    if (data == MAP_FAILED)
			    return false;
		    memset(data, 0x80, size);
		    return true;
	    },
	    [&] { xp.playSound((const byte *)data, size, 22050); });
}

TEST_F(QuonSound, RefusalsLimitsAndStop) {
	Common::Array<byte> data(2205, 0x80);
	EXPECT_FALSE(xp.playSound(data.data(), data.size(), 11025));
	EXPECT_EQ(fake.stream()->totalQueued(), 0u);

	for (int i = 0; i < XpLib::kMaxQueuedSounds; i++)
		ASSERT_TRUE(xp.playSound(data.data(), data.size(), 22050));
	// The 51st waits until the stream has room; here it never gets any.
	Testing::WarningLog log("XpLib::playSound()");
	uint32 before = rig.host().millis();
	EXPECT_FALSE(xp.playSound(data.data(), data.size(), 22050));
	EXPECT_EQ(log.messages.size(), 1u);
	EXPECT_GE(rig.host().millis() - before, 5000u);
	EXPECT_EQ(fake.stream()->totalQueued(), (uint32)XpLib::kMaxQueuedSounds);

	// Reports already queued go with the stop; the next buffer gets a fresh deadline.
	fake.stream()->play(10);
	rig.host().advanceTime(1000);
	uint32 v;
	xp.peekEvent(kXPEventNone, v, nullptr);
	ASSERT_GT(xp.queuedEventCount(), 0);
	EXPECT_TRUE(xp.stopSound());
	EXPECT_EQ(xp.queuedEventCount(), 0);
	EXPECT_EQ(fake.streamsMade(), 2);
	ASSERT_TRUE(xp.playSound(data.data(), data.size(), 22050));
	EXPECT_EQ(xp.soundDeadline(), rig.host().system().getMillis() + 100);
}

// A sound of a second is reported a second of play after it started, however long the host
// paused the game meanwhile: the animation it paces keeps to its sound.
TEST_F(QuonSound, AHostPauseHoldsTheDeadline) {
	Common::Array<byte> second(22050, 0x80);
	ASSERT_TRUE(xp.playSound(second.data(), second.size(), 22050));
	fake.stream()->play(1);
	rig.host().advanceTime(300);
	EXPECT_TRUE(reported().empty());
	{
		PauseToken pause = rig.engine().pauseEngine();
		rig.host().advanceTime(3000);
	}
	rig.host().advanceTime(690);
	EXPECT_TRUE(reported().empty()) << "990 ms of play";
	rig.host().advanceTime(20);
	EXPECT_EQ(reported(), Common::Array<byte *>({ second.data() }));
}

TEST_F(QuonSound, PauseHoldsReports) {
	Common::Array<byte> data(22050, 0x80);
	ASSERT_TRUE(xp.playSound(data.data(), data.size(), 22050));
	uint32 deadline = xp.soundDeadline();
	xp.pauseSound();
	uint32 pausedAt = rig.host().millis();
	fake.stream()->play(1);
	rig.host().advanceTime(2000);
	EXPECT_TRUE(reported().empty());
	xp.resumeSound();
	EXPECT_EQ(xp.soundDeadline(), deadline + (rig.host().millis() - pausedAt));
	EXPECT_GE(rig.host().millis() - pausedAt, 2000u);
	EXPECT_TRUE(reported().empty());
	rig.host().advanceTime(1000);
	EXPECT_EQ(reported(), Common::Array<byte *>({ data.data() }));
}

} // End of anonymous namespace
