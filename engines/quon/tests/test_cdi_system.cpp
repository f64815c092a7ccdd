/*
 * Runs a CD-i game session in a headless test host and checks its signal slots, field interrupt,
 * heartbeat, device paths and controller input. Time passes under the tests' control: they advance
 * the host clock or queue host events, then call pumpSignals(), which runs the fields that are due
 * and hands the events to the pointer. Controller reads then turn the pointer's state into
 * movement and button values. Signal handlers and interrupt nodes are plain functions that cannot
 * capture, so they report through file-level counters, which each test resets before relying on
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backends/headless/event-script.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"
#include "fixtures/cdi_game.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/rtf_writer.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// Display tables whose first row raises the armed signal, with videoSig taking it, as the
// display start-up leaves them.
void startFieldInterrupt(QuonEngine &engine) {
	CdiDisplay display(*engine._cdiCompositor);
	display.line(0, 0, 1, 0x60000000);
	engine.initInterrupts();
	// The slot must be taken before dcSsig(), because the code that addSignal() returns is what
	// the compositor is armed with.
	engine._videoSignal = engine.addSignal(videoSigCb, 0);
	engine._cdiCompositor->dcSsig(kCdiVideoPath, engine._videoSignal, 0);
}

// Host input for the next heartbeat.
void hostEvent(Testing::TestHost &host, int type, int keycode = 0, int x = 0, int y = 0) {
	Backends::ScriptEvent e;
	// Stamped with the current host time, so the event is already due when the next pumpSignals()
	// looks for input.
	e.atMillis = host.millis();
	e.type = type;
	e.keycode = keycode;
	e.x = x;
	e.y = y;
	// Whether x and y count is decided by the numeric order of the event types: EVENT_MOUSEMOVE
	// and everything above it carries a position.
	e.hasMouse = type >= Common::EVENT_MOUSEMOVE;
	host.events().add(e);
}

TEST(QuonCDiSignals, SlotsCodesAndWarnings) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		// The table has 16 slots and a code is 0x100 plus four times the slot number, so slot 15
		// gives 0x13C and 0x140 is the first code past the end.
		for (int s = 0; s < 16; s++)
			EXPECT_EQ(engine.addSignal(videoSigCb, 0), 0x100 + 4 * s);
		// With all slots taken the result is 0, which can never be a valid code since those start
		// at 0x100.
		EXPECT_EQ(engine.addSignal(videoSigCb, 0), 0);
		// Frees slot 1, since (0x104 - 0x100) / 4 = 1. The dispatch cases below need an empty
		// slot, and the last check needs it to be handed out again.
		engine.removeSignal(0x104);

		// Dispatching gives the same warning for an empty slot (0x104), a code between two slots
		// (0x101) and one past the table (0x140). Removing tells them apart: a code below 0x100 is
		// ignored silently, while a misaligned or too large one is out of range.
		struct Case {
			bool dispatch;
			int32 code;
			const char *warning; // null: no word
		} const cases[] = {
			{ true, 0x104, "The signal code 0x104 has no handler" },
			{ true, 0x101, "The signal code 0x101 has no handler" },
			{ true, 0x140, "The signal code 0x140 has no handler" },
			{ false, 0x80, nullptr },
			{ false, 0x102, "The signal code 0x102 is out of range" },
			{ false, 0x140, "The signal code 0x140 is out of range" },
		};
		for (const Case &c : cases) {
			// A new log for each case, so that the count of one message belongs to this call
			// alone.
			Testing::WarningLog log("QuonEngine::");
			if (c.dispatch)
				engine.dispatchSignal(c.code);
			else
				engine.removeSignal(c.code);
			if (c.warning) {
				// Must be an ASSERT, because the next line indexes the first message.
				ASSERT_EQ(log.messages.size(), 1u) << c.code;
				EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
			} else {
				EXPECT_TRUE(log.messages.empty()) << c.code;
			}
		}
		// The freed slot is the first free one again.
		EXPECT_EQ(engine.addSignal(videoSigCb, 0), 0x104);
	});
}

// State shared with selfDispatching(). g_nested and g_code are its input, g_runs and g_arguments
// its results; the test sets them anew for each case.
int g_runs;
int g_nested;
int32 g_code;
int32 g_arguments;

// Dispatches its own signal g_nested times while its slot is still busy, then sums the arguments
// it was given.
void selfDispatching(int32 argument) {
	g_runs++;
	g_arguments += argument;
	// Just the first run dispatches. If the deferred runs did so too, each would owe further runs
	// and the count would no longer be 1 + g_nested.
	if (g_runs == 1) {
		for (int i = 0; i < g_nested; i++)
			Quon::g_engine->dispatchSignal(g_code);
	}
}

// A slot can owe eight runs. Two nested dispatches give 1 + 2 = 3 runs and eight give 9; with
// nine, the last is dropped with a warning, so the total stays at 9.
TEST(QuonCDiSignals, RunsOwedWhileBusyFollowInTurn) {
	struct Case {
		int nested;
		int runs;
		bool full;
	} const cases[] = { { 2, 3, false }, { 8, 9, false }, { 9, 9, true } };
	for (const Case &c : cases) {
		inCDiGame([&](QuonEngine &engine, Testing::TestHost &) {
			// Pushes the handler under test into slot 1, the number that the warning text and
			// _signals[1] are checked against.
			engine.addSignal(videoSigCb, 0); // slot 0 taken
			g_code = engine.addSignal(selfDispatching, 7);
			ASSERT_EQ(g_code, 0x104);
			g_runs = 0;
			g_arguments = 0;
			g_nested = c.nested;
			Testing::WarningLog log("QuonEngine::dispatchSignal()");
			engine.dispatchSignal(g_code);
			// The owed runs have already happened here: the outer dispatchSignal() works them off
			// before it returns.
			EXPECT_EQ(g_runs, c.runs) << c.nested;
			EXPECT_EQ(g_arguments, 7 * c.runs) << "the handler gets its argument, not the code";
			ASSERT_EQ(log.messages.size(), c.full ? 1u : 0u) << c.nested;
			if (c.full) {
				EXPECT_NE(strstr(log.messages[0].c_str(), "queue of the slot 1 is full"), nullptr);
			}
			// The slot has to end idle with nothing owed, or a later dispatch would be deferred
			// instead of run.
			EXPECT_FALSE(engine._signals[1].busy);
			EXPECT_EQ(engine._signals[1].deferred, 0);
		});
	}
}

int g_nodeRuns[3];
void nodeA() { g_nodeRuns[0]++; }
void nodeB() { g_nodeRuns[1]++; }
void nodeC() { g_nodeRuns[2]++; }

TEST(QuonCDiInterrupts, NodesRunByTheirFlagsAndCountdowns) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		// The nodes are locals that the engine links through their next pointers, so none may
		// remain in its list when this scope ends.
		IntNode every, fifth, off, empty;
		every.callback = nodeA;
		every.flags = IntNode::kFlagEveryField;
		fifth.callback = nodeB;
		// Without the every-field flag the reload value sets the pace: a run on the first field,
		// then one every five, so 1, 6 and 11 out of eleven fields.
		fifth.reload = 5;
		off.callback = nodeC;
		// The disabled flag wins over the every-field flag, so this node stays linked but never
		// runs.
		off.flags = IntNode::kFlagDisabled | IntNode::kFlagEveryField;
		empty.flags = IntNode::kFlagEveryField;
		// Nodes are appended, so the list keeps this order; the checks of the next pointers below
		// depend on it.
		for (IntNode *n : { &every, &fifth, &off, &empty })
			engine.addIntNode(n);
		// A null node is ignored and does not break the chain.
		engine.addIntNode(nullptr);
		memset(g_nodeRuns, 0, sizeof(g_nodeRuns));
		// Called after the nodes are added, and they still run, so it leaves the node list in
		// place.
		engine.initInterrupts();
		Testing::WarningLog log("QuonEngine::videoSig()");
		for (int f = 0; f < 11; f++)
			engine.videoSig();
		EXPECT_EQ(g_nodeRuns[0], 11);
		EXPECT_EQ(g_nodeRuns[1], 3); // fields 1, 6 and 11
		EXPECT_EQ(g_nodeRuns[2], 0);
		EXPECT_EQ(log.messages.size(), 11u); // the node without a function, each field
		EXPECT_EQ(engine._intState.ticks, 11);
		EXPECT_EQ(engine._intState.count, 11);
		EXPECT_EQ(engine._intState.fieldCount, 11);

		// Removing the head moves _intList on to the second node. Repeating it, or passing null,
		// leaves the list as it is.
		engine.deleteIntNode(&every);
		engine.deleteIntNode(&every); // not in the list any more
		engine.deleteIntNode(nullptr);
		EXPECT_EQ(engine._intList, &fifth);
		EXPECT_EQ(fifth.next, &off);
		EXPECT_EQ(off.next, &empty);
		EXPECT_EQ(empty.next, nullptr);
		// Drops the three remaining nodes at once, before they go out of scope.
		engine._intList = nullptr;
	});
}

bool g_armedByNestedField;
// Runs as a node inside the field interrupt and dispatches the video signal again, as if the next
// field had arrived early. It notes at once whether the compositor was rearmed, before the outer
// handler can do so itself.
void fieldInsideField() {
	QuonEngine &engine = *Quon::g_engine;
	engine.dispatchSignal(engine._videoSignal);
	g_armedByNestedField = engine._cdiCompositor->signalArmed();
}

TEST(QuonCDiInterrupts, FieldArrivingDuringTheFieldInterruptIsRearmedNotQueued) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		startFieldInterrupt(engine);
		IntNode node;
		node.callback = fieldInsideField;
		node.flags = IntNode::kFlagEveryField;
		engine.addIntNode(&node);
		g_armedByNestedField = false;
		// Latching the field returns the armed signal's code and disarms it, so the signal is good
		// for one field until something arms it again.
		int32 code = engine._cdiCompositor->latchField();
		ASSERT_EQ(code, engine._videoSignal);
		EXPECT_FALSE(engine._cdiCompositor->signalArmed());
		engine.dispatchSignal(code);
		EXPECT_TRUE(g_armedByNestedField);
		// A count of one shows that the nested dispatch neither ran a second field nor left one
		// owed, unlike the ordinary signals, whose nested dispatches are run afterwards.
		EXPECT_EQ(engine._intState.fieldCount, 1);
		// The node is a local, so it must leave the engine's list before the scope ends.
		engine.deleteIntNode(&node);
	});
}

// A flip completes on the field where the countdown runs out, and the countdown then restarts from
// the interval. Starting at 2, the first field leaves the flip pending and the second completes
// it; starting at 0 or -1, the first field completes it.
TEST(QuonCDiInterrupts, PendingFlipCompletesAfterTheInterval) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		struct Case {
			int16 interval;
			int16 countdown;
			int fieldsPending; // fields that pass with the flip still pending
		} const cases[] = { { 1, 0, 0 }, { 2, 2, 1 }, { 3, -1, 0 } };
		for (const Case &c : cases) {
			engine._intState.countdownReload = c.interval;
			engine._intState.countdown = c.countdown;
			engine._flipPending = true;
			for (int f = 0; f < c.fieldsPending; f++) {
				engine.videoSig();
				EXPECT_TRUE(engine._flipPending) << c.interval;
			}
			engine.videoSig();
			EXPECT_FALSE(engine._flipPending) << c.interval;
			EXPECT_EQ(engine._intState.countdown, c.interval);
		}
	});
}

TEST(QuonCDiHeartbeat, FieldsDueOnTheClock) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		// PAL runs 50 fields a second, so a field is due every 20 ms; the times below are built on
		// that.
		engine._palMode = true;
		startFieldInterrupt(engine);
		uint32 start = host.millis();
		uint32 frames = host.frameCount();
		engine.pumpSignals(); // starts the field clock; no field is due: 1 ms sleep
		EXPECT_EQ(host.millis(), start + 1);
		EXPECT_EQ(host.frameCount(), frames);
		EXPECT_EQ(engine._intState.fieldCount, 0);

		// Together with the 1 ms slept above, this makes 1000 ms since the field clock started, or
		// 50 fields due in one call.
		host.advanceTime(999);
		engine.pumpSignals();
		// _fieldsRun accounts for all 50 fields, but the interrupt ran for just six of them. The
		// rest are not made up later: 20 ms more adds a single interrupt.
		EXPECT_EQ(engine._intState.fieldCount, 6);
		EXPECT_EQ(engine._fieldsRun, 50u);
		EXPECT_EQ(host.frameCount(), frames + 1); // rendered once
		host.advanceTime(20);
		engine.pumpSignals();
		EXPECT_EQ(engine._intState.fieldCount, 7);
		EXPECT_EQ(host.frameCount(), frames + 2);
		// Every heartbeat must leave its nesting depth as it found it.
		EXPECT_EQ(engine._heartbeatDepth, 0);

		int16 count = engine._intState.count;
		uint32 now = host.millis();
		// Waiting for zero frames returns without letting any time pass.
		engine.waitFrame(0);
		EXPECT_EQ(host.millis(), now);
		engine.waitFrame(2);
		EXPECT_EQ(engine._intState.count, count + 2);
		now = host.millis();
		engine.waitMilliseconds(30);
		EXPECT_GE(host.millis(), now + 30);
		// The wait advances in steps, so it may run 1 ms over but must not fall short.
		EXPECT_LE(host.millis(), now + 31);
	});
}

// The fields, and the disc's play they carry, are due on the game's clock: a host pause (its
// menu open) runs none of them afterwards, and the next field comes when it would have.
TEST(QuonCDiHeartbeat, AHostPauseRunsNoFieldsAfterwards) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		engine._palMode = true;
		startFieldInterrupt(engine);
		engine.pumpSignals(); // starts the field clock, then sleeps 1 ms
		// 1 + 99 = 100 ms on the field clock, which is five PAL fields.
		host.advanceTime(99);
		engine.pumpSignals();
		EXPECT_EQ(engine._fieldsRun, 5u);
		const int16 fields = engine._intState.fieldCount;
		{
			// The engine is paused for as long as the token lives, so the inner block bounds the
			// pause. The 3000 ms inside it would otherwise be 150 fields.
			PauseToken pause = engine.pauseEngine();
			host.advanceTime(3000);
		}
		engine.pumpSignals(); // sleeps 1 ms
		EXPECT_EQ(engine._fieldsRun, 5u);
		EXPECT_EQ(engine._intState.fieldCount, fields);
		// The 1 ms slept after the pause plus these 19 complete the 20 ms that the sixth field
		// needs, so the time counted before the pause still holds.
		host.advanceTime(19);
		engine.pumpSignals();
		EXPECT_EQ(engine._fieldsRun, 6u);
		EXPECT_EQ(engine._intState.fieldCount, fields + 1);
	});
}

// The disc plays on the same clock: the sectors of a host pause are not read in a burst on
// resume, and the next one comes when it would have.
TEST(QuonCDiHeartbeat, AHostPauseHoldsTheDiscPlay) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		RtfWriter w;
		w.header(dataRecord(1, {}));
		// 200 sectors last about 2.7 seconds of play, well past the 18 read here, so the end of
		// the file does not come into it.
		w.sectors(200, RtfWriter::kData, 1);
		host.writeGameFile("held.rtf", w.bytes().data(), w.bytes().size());
		CdiStreamPlayer &player = *engine._cdiStreamPlayer;
		const int32 path = player.openPath("held.rtf");
		ASSERT_GE(path, 0);
		// The test follows the play position alone, so all the buffer lists stay null.
		DsPcl *video[32] = {}, *audio[16] = {}, *data[32] = {};
		DsPcb pcb;
		pcb.records = 1;
		pcb.channels = 1u << 1;
		pcb.videoList = video;
		pcb.audioList = audio;
		pcb.dataList = data;
		ASSERT_EQ(player.ssPlay(path, &pcb), 0);
		// 200 ms at 75 sectors a second is 15 sectors.
		host.advanceTime(200);
		engine.pumpSignals();
		const uint32 at = player.currentSector();
		EXPECT_EQ(at, 15u); // 75 sectors a second
		{
			PauseToken pause = engine.pauseEngine();
			host.advanceTime(3000);
		}
		engine.pumpSignals();
		EXPECT_EQ(player.currentSector(), at);
		// 40 ms more is 40 * 75 / 1000 = 3 sectors; the 3000 ms of the pause would have been 225.
		host.advanceTime(40);
		engine.pumpSignals();
		EXPECT_EQ(player.currentSector(), at + 3);
	});
}

TEST(QuonCDiHeartbeat, HostEventsFeedThePointer) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		auto event = [&](int type, int keycode = 0, int x = 0, int y = 0) { hostEvent(host, type, keycode, x, y); };
		CdiPointer &pointer = *engine._cdiPointer;
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_UP);
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_RIGHT);
		// A key that is no arrow must not show up among the pad keys.
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_a);
		engine.pumpSignals();
		EXPECT_EQ(pointer.padKeys(), (uint32)(CdiPointer::kPadUp | CdiPointer::kPadRight));
		event(Common::EVENT_KEYUP, Common::KEYCODE_UP);
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_LEFT);
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_DOWN);
		engine.pumpSignals();
		// Right is still held from before, and opposite directions are reported together; they do
		// not cancel out here.
		EXPECT_EQ(pointer.padKeys(), (uint32)(CdiPointer::kPadRight | CdiPointer::kPadLeft | CdiPointer::kPadDown));

		// Escape is the pad button; a press survives its release until it is read.
		event(Common::EVENT_KEYDOWN, Common::KEYCODE_ESCAPE);
		event(Common::EVENT_KEYUP, Common::KEYCODE_ESCAPE);
		engine.pumpSignals();
		EXPECT_EQ(pointer.getButtons(), 1);
		EXPECT_EQ(pointer.getButtons(), 0);

		event(Common::EVENT_RBUTTONDOWN, 0, 10, 20);
		event(Common::EVENT_LBUTTONDOWN, 0, 10, 20);
		event(Common::EVENT_LBUTTONUP, 0, 10, 20);
		engine.pumpSignals();
		// _hostButtons holds what is down now, so the left button, already released, is gone from
		// it. The pointer still owes its press.
		EXPECT_EQ(engine._hostButtons, (uint32)QuonEngine::kHostRightButton);
		// Button 1 is bit 0 and button 2 bit 1. The latched left click and the held right button
		// read as 1 + 2 = 3; the read uses up the click, which leaves 2.
		EXPECT_EQ(pointer.getButtons(), 3);
		EXPECT_EQ(pointer.getButtons(), 2);
		EXPECT_TRUE(pointer.hostMoved());

		// Right, Left and Down were never released in this test, so losing the focus has to clear
		// the pad keys as well as the mouse button.
		event(Common::EVENT_FOCUS_LOST);
		engine.pumpSignals();
		EXPECT_EQ(engine._hostButtons, 0u);
		EXPECT_EQ(pointer.getButtons(), 0);
		EXPECT_EQ(pointer.padKeys(), 0u);
	});
}

TEST(QuonCDiSystem, DeviceNamesAndPaths) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		EXPECT_EQ(engine.csdDevname(2, 1), "/audio");
		EXPECT_EQ(engine.csdDevname(3, 1), "/video");
		EXPECT_EQ(engine.csdDevname(5, 1), "/pointer");
		EXPECT_EQ(engine.csdDevname(5, 2), "");
		EXPECT_EQ(engine.csdDevname(4, 1), "");
		engine._palMode = false;
		EXPECT_EQ(engine.csdDevparam("/video"), "TV");
		engine._palMode = true;
		EXPECT_EQ(engine.csdDevparam("/video"), "TV 625");
		EXPECT_EQ(engine.csdDevparam("/audio"), "");

		engine.termMpeg();
		EXPECT_EQ(engine.csdDevnameMem('Z', 1), "");
		// Each device has its own fixed path number, and an unknown name fails with -1.
		struct Case {
			const char *name;
			int32 path;
		} const opens[] = { { "/mv", 6 }, { "/ma", 7 }, { "/audio", 4 }, { "/video", 3 }, { "/pointer", 5 }, { "/disk", -1 } };
		for (const Case &c : opens)
			EXPECT_EQ(engine.osOpen(c.name, 3), c.path) << c.name;
		EXPECT_EQ(engine.osClose(6), 0);
		EXPECT_EQ(engine.osClose(4), 0);

		CdiCompositor &compositor = *engine._cdiCompositor;
		// errno is cleared before each failing call, so that the error left by an earlier one
		// cannot satisfy the check.
		compositor.setErrno(0);
		EXPECT_EQ(engine.osLseek(5, 0, 0), -1);
		EXPECT_EQ(compositor.getErrno(), kCdiErrBadPath);
		compositor.setErrno(0);
		// Attenuation belongs to the audio path, 4. The video path, 3, is refused and sets errno.
		EXPECT_EQ(engine.scAtten(3, 0x10101010), -1);
		EXPECT_EQ(compositor.getErrno(), kCdiErrBadPath);
		EXPECT_EQ(engine.scAtten(4, 0x10101010), 0);
		EXPECT_EQ(engine._cdiAudio->attenuation(), 0x10101010u);
	});
}

Common::Point hostMouse() {
	// The cast is unchecked and relies on the test host installing a system derived from
	// BaseSystem.
	return static_cast<Backends::BaseSystem *>(g_system)->mousePos();
}

// The controller inputs as the game starts them, with the cursor at (x, y) and shown or not.
void startInput(QuonEngine &engine, bool cursorShown, int x = 100, int y = 50) {
	CdiCompositor &c = *engine._cdiCompositor;
	c.openPath("/video");
	// gcPos() takes coordinates at twice the scale of the host mouse, so a cursor at (100, 50) is
	// set as (200, 100).
	c.gcPos(kCdiVideoPath, 2 * x, 2 * y);
	if (cursorShown)
		c.gcShow(kCdiVideoPath);
	else
		c.gcHide(kCdiVideoPath);
	ASSERT_TRUE(engine.initInput());
	ASSERT_EQ(engine._controllerCount, 1);
}

TEST(QuonCDiInput, ButtonsLatchAndRelease) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		startInput(engine, true);
		ControllerRecord r;
		// Each read also moves the button on to its next state, so the order of these calls
		// matters. A press reads 5 the first time and 4 while held, the release reads 2 once, and
		// idle is 0.
		auto button1 = [&]() {
			EXPECT_TRUE(engine.readController(8, &r));
			return r.button1;
		};
		// A click between two reads counts as down once.
		hostEvent(host, Common::EVENT_LBUTTONDOWN, 0, 100, 50);
		hostEvent(host, Common::EVENT_LBUTTONUP, 0, 100, 50);
		engine.pumpSignals();
		// The press and release both came before this read, yet neither is lost: the press reads 5
		// now and the release 2 on the next read.
		EXPECT_EQ(button1(), 5);
		EXPECT_EQ(button1(), 2);
		EXPECT_EQ(button1(), 0);
		// Escape held, then let go.
		hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_ESCAPE);
		engine.pumpSignals();
		EXPECT_EQ(button1(), 5);
		EXPECT_EQ(button1(), 4);
		EXPECT_EQ(button1(), 4);
		hostEvent(host, Common::EVENT_KEYUP, Common::KEYCODE_ESCAPE);
		engine.pumpSignals();
		EXPECT_EQ(button1(), 2);
		// The right button is button 2.
		hostEvent(host, Common::EVENT_RBUTTONDOWN, 0, 100, 50);
		engine.pumpSignals();
		EXPECT_TRUE(engine.readController(0, &r)); // 0 and 8 read the same controller
		EXPECT_EQ(r.button2, 5);
		EXPECT_EQ(r.button1, 0);
		EXPECT_EQ(r.spare[0] | r.spare[1], 0);

		// Set to a stale value to show that a failed read clears the record; direction becomes 0
		// then, not the -1 of a read without movement.
		r.dx = 5;
		EXPECT_FALSE(engine.readController(9, &r));
		EXPECT_EQ(r.dx, 0);
		EXPECT_EQ(r.direction, 0);
		EXPECT_EQ(r.button2, 0);
	});
}

TEST(QuonCDiInput, CursorFollowsTheHostMouseWithDirections) {
	// The flag bits are 1 right, 2 left, 4 down and 8 up, and directions count clockwise in
	// eighths from 0 for up. The lesser axis is dropped when it is a third of the other: (6, 2) is
	// plain right, 2, while (3, 2) sets 1 + 4 = 5 and gives down-right, 3.
	struct Case {
		int dx, dy;
		int16 flags, direction;
	} const cases[] = {
		{ 10, 0, 1, 2 }, { 6, 2, 1, 2 }, { 3, 2, 5, 3 }, { 1, 3, 4, 4 }, { -4, -4, 10, 7 },
		{ -3, 1, 2, 6 }, { 0, -5, 8, 0 }, { 0, 0, 0, -1 },
	};
	inCDiGame([&](QuonEngine &engine, Testing::TestHost &host) {
		startInput(engine, true);
		for (const Case &c : cases) {
			// The cursor is not moved between cases, so each offset is measured from (100, 50) and
			// they do not add up.
			hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 100 + c.dx, 50 + c.dy);
			engine.pumpSignals();
			ControllerRecord r;
			ASSERT_TRUE(engine.readController(8, &r));
			EXPECT_EQ(r.dx, c.dx);
			EXPECT_EQ(r.dy, c.dy);
			EXPECT_EQ(r.directionBits, c.flags) << c.dx << "," << c.dy;
			EXPECT_EQ(r.direction, c.direction) << c.dx << "," << c.dy;
		}
		// Once the game has moved the cursor there, nothing is left to move.
		engine._cdiCompositor->gcPos(kCdiVideoPath, 2 * 100, 2 * 50);
		ControllerRecord r;
		engine.readController(8, &r);
		EXPECT_EQ(r.dx, 0);
		EXPECT_EQ(r.direction, -1);
	});
}

TEST(QuonCDiInput, ArrowKeysMoveAShownCursorByTime) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		startInput(engine, true);
		hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_RIGHT);
		engine.pumpSignals();
		ControllerRecord r;
		// The first read after the press gives 3 pixels, later ones 12 per 50 ms. A gap of 1000 ms
		// would make 240 at that rate but gives 24, so a late read cannot fling the cursor across
		// the screen.
		struct Step {
			uint32 after;
			int16 dx;
		} const steps[] = { { 0, 3 }, { 50, 12 }, { 50, 12 }, { 1000, 24 } };
		for (const Step &s : steps) {
			host.advanceTime(s.after);
			engine.readController(8, &r);
			EXPECT_EQ(r.dx, s.dx) << s.after;
			EXPECT_EQ(r.dy, 0);
		}
	});
}

// A shown cursor the arrow keys moved stays where they left it until the host mouse moves: a
// host pause (the main menu opened and closed) or the window losing the input lets go of what
// was held, but does not send the cursor back to the host mouse.
TEST(QuonCDiInput, ACursorMovedByTheArrowsStaysOverAPause) {
	const struct {
		const char *what;
		bool pause; // else the window loses the input
	} cases[] = { { "the host's menu", true }, { "the input lost", false } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		inCDiGame([&](QuonEngine &engine, Testing::TestHost &host) {
			startInput(engine, true);
			ControllerRecord r;
			// Puts the host mouse on the cursor first, so that the distance between them later
			// comes from the arrow key alone.
			hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 100, 50);
			engine.pumpSignals();
			engine.readController(8, &r);
			engine._cdiCompositor->gcPos(kCdiVideoPath, 2 * 100, 2 * 50);
			hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_RIGHT);
			engine.pumpSignals();
			engine.readController(8, &r);
			ASSERT_EQ(r.dx, 3);
			// Does the game's part by applying the 3 pixels just read. The cursor is now at 103
			// and the host mouse still at 100, so a read that followed the mouse would give -3.
			engine._cdiCompositor->gcPos(kCdiVideoPath, 2 * 103, 2 * 50);
			hostEvent(host, Common::EVENT_KEYUP, Common::KEYCODE_RIGHT);
			engine.pumpSignals();
			engine.readController(8, &r);
			EXPECT_EQ(r.dx, 0);
			if (c.pause) {
				PauseToken pause = engine.pauseEngine();
				host.advanceTime(5000);
			} else {
				hostEvent(host, Common::EVENT_FOCUS_LOST);
			}
			engine.pumpSignals();
			engine.readController(8, &r);
			EXPECT_EQ(r.dx, 0);
			EXPECT_EQ(r.dy, 0);
			// The host mouse moved: the cursor follows it again.
			hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 90, 50);
			engine.pumpSignals();
			engine.readController(8, &r);
			// Measured from where the arrows left the cursor: 90 - 103 = -13.
			EXPECT_EQ(r.dx, -13);
		});
	}
}

TEST(QuonCDiInput, SteeringCapturesTheHostMouse) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		// Gives the pointer a known host position before the inputs start, with the cursor hidden
		// as it is while steering.
		hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 50, 60);
		engine.pumpSignals();
		startInput(engine, false);
		CdiPointer &pointer = *engine._cdiPointer;
		ControllerRecord r;

		// Not allowed: neither mouse nor arrows move, buttons still count.
		hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 70, 60);
		hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_UP);
		hostEvent(host, Common::EVENT_LBUTTONDOWN, 0, 70, 60);
		engine.pumpSignals();
		engine.readController(8, &r);
		EXPECT_EQ(r.dx | r.dy, 0);
		EXPECT_EQ(r.button1, 5);
		EXPECT_FALSE(pointer.captured());
		hostEvent(host, Common::EVENT_KEYUP, Common::KEYCODE_UP);
		engine.pumpSignals();

		pointer.setSteeringAllowed(true);
		// The read performs the capture, not setSteeringAllowed(): it moves the host mouse to the
		// capture point, (192, 120).
		engine.readController(8, &r);
		EXPECT_EQ(r.dx | r.dy, 0); // the capture itself is no movement
		EXPECT_TRUE(pointer.captured());
		EXPECT_EQ(hostMouse(), Common::Point(192, 120));
		engine.pumpSignals(); // the warp's own move
		engine.readController(8, &r);
		EXPECT_EQ(r.dx | r.dy, 0);

		hostEvent(host, Common::EVENT_MOUSEMOVE, 0, 200, 110);
		engine.pumpSignals();
		engine.readController(8, &r);
		// Movement is the distance from the capture point: 200 - 192 = 8 and 110 - 120 = -10. The
		// read then puts the mouse back there, so the next one starts from zero.
		EXPECT_EQ(r.dx, 8);
		EXPECT_EQ(r.dy, -10);
		EXPECT_EQ(hostMouse(), Common::Point(192, 120));
		// Delivers the move event caused by putting the mouse back; counted as movement, it would
		// undo the steering just read.
		engine.pumpSignals();
		engine.readController(8, &r);
		EXPECT_EQ(r.dx | r.dy, 0);

		// Each arrow held adds 12 pixels per read.
		hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_LEFT);
		hostEvent(host, Common::EVENT_KEYDOWN, Common::KEYCODE_DOWN);
		engine.pumpSignals();
		engine.readController(8, &r);
		EXPECT_EQ(r.dx, -12);
		EXPECT_EQ(r.dy, 12);

		// Unlike the capture, the release takes effect at once, without a read.
		pointer.setSteeringAllowed(false);
		EXPECT_FALSE(pointer.captured());
	});
}

TEST(QuonCDiInput, CaptureEchoIsNoMovement) {
	inCDiGame([](QuonEngine &, Testing::TestHost &) {
		// Captured before any host position was known: the first position seen is the
		// warp's echo at the capture point.
		CdiPointer pointer;
		pointer.setSteeringAllowed(true);
		int32 dx, dy;
		// Called for its side effect, the capture; the deltas it returns are not looked at.
		pointer.getDelta(false, 0, 0, &dx, &dy);
		ASSERT_TRUE(pointer.captured());
		pointer.setHostPointer(CdiPointer::kCaptureX, CdiPointer::kCaptureY);
		EXPECT_FALSE(pointer.hostMoved());
		// One pixel off the capture point is real movement, so just the exact echo is swallowed.
		pointer.setHostPointer(CdiPointer::kCaptureX + 1, CdiPointer::kCaptureY);
		EXPECT_TRUE(pointer.hostMoved());
		pointer.getDelta(false, 0, 0, &dx, &dy);
		EXPECT_EQ(dx, 1);
		EXPECT_EQ(dy, 0);
	});
}

} // End of anonymous namespace
