#include <gtest/gtest.h>

#include "common/events.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "fixtures/vr_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// Two warps; the engine stands at the first (as after entering it).
const char *const kTwoWarps =
	"[bool]=hit\n"
	"[bool]=miss\n"
	"[bool]=done\n"
	"[warp]=a.vr\n"
	"[test]=-1\n"
	"[test]=99\n"
	"[warp]=b.vr\n"
	"[test]=-1\n";

// The engine of the two-warp game, started and standing at its first warp; null when it does
// not start.
SelvariumEngine *startAtTheFirstWarp(Testing::TestHost &host) {
	GameBuilder game(host);
	game.text("first.lst", kTwoWarps);
	// The first picture has an animation "door" of six frames that draw nothing, for waits.
	VRFileWriter a;
	a.addPicture(false, 100, uniformBlocks(false, 0, 0, 0));
	a.addAnimation("door", 6, Common::Array<Common::Array<byte> >(6), -1);
	game.bytes("a.vr", a.finish());
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	if (!engine || engine->startUp().getCode() != Common::kNoError)
		return nullptr;
	engine->tick(0.0f);
	return engine.release();
}

Common::Event keyDown(Common::KeyCode code) {
	Common::Event e(Common::EVENT_KEYDOWN);
	e.kbd = Common::KeyState(code);
	return e;
}

} // End of anonymous namespace

// The timer counts down in frames; when it runs out while armed it fires once: the warp it
// names is entered, or test 99 is scheduled. Pausing stops the count, disarming the firing.
TEST(SelvariumTimer, CountsDownAndFiresOnce) {
	struct Step {
		enum Kind { kTick, kPause } kind;
		float dt;         // kTick
		bool paused, disarmed; // kPause
	};
	struct Case {
		const char *what;
		const char *warp;
		Common::Array<Step> steps;
		float left;
		int scheduled, nextWarp, flags;
	} cases[] = {
		{ "ten seconds of frames run test 99", "", { { Step::kTick, 0.5f, false, false } }, 0.0f, 99, -1, 0 },
		{ "a warp name is entered instead", "b.vr", { { Step::kTick, 0.5f, false, false } }, 0.0f, -1, 1, 0 },
		{ "a paused timer keeps its time and stays armed", "",
		  { { Step::kPause, 0, true, false }, { Step::kTick, 0.5f, false, false } }, 10.0f, -1, -1, 7 },
		{ "a disarmed timer runs to 0 without firing", "",
		  { { Step::kPause, 0, false, true }, { Step::kTick, 0.5f, false, false } }, 0.0f, -1, -1, 1 },
		{ "arming a run-out timer fires it at the next frame", "",
		  { { Step::kPause, 0, false, true }, { Step::kTick, 0.5f, false, false }, { Step::kPause, 0, true, false },
		    { Step::kTick, 0.0f, false, false } },
		  0.0f, 99, -1, 0 },
	};
	for (const Case &c : cases) {
		ScriptEngine se(1);
		se.loadEngineScript(kTwoWarps);
		SelvariumEngine &engine = se.engine();
		engine.startTimer(10.0f, true, c.warp);
		EXPECT_EQ(5, engine.timerFlags()) << c.what;
		for (const Step &s : c.steps) {
			if (s.kind == Step::kPause) {
				engine.pauseTimer(s.paused, s.disarmed);
				continue;
			}
			// Twenty frames of the step: ten seconds at 0.5 s.
			for (int i = 0; i < 20; i++)
				engine.tickTimer(s.dt);
		}
		EXPECT_FLOAT_EQ(c.left, engine.timerLeft()) << c.what;
		EXPECT_EQ(c.scheduled, engine.scheduledTest()) << c.what;
		EXPECT_EQ(c.nextWarp, engine.nextWarp()) << c.what;
		EXPECT_EQ(c.flags, engine.timerFlags()) << c.what;
		EXPECT_EQ(c.flags != 0, engine.timerShown()) << c.what;
	}
}

// One long frame ends the timer in that frame at exactly 0; the main frame step counts it.
TEST(SelvariumTimer, LongFrameEndsItAtZero) {
	ScriptEngine se(1);
	se.loadEngineScript(kTwoWarps);
	SelvariumEngine &engine = se.engine();
	engine.startTimer(0.05f, false);
	engine.tickTimer(0.06666667f);
	EXPECT_EQ(0.0f, engine.timerLeft());
	EXPECT_EQ(0, engine.timerFlags());
	EXPECT_EQ(99, engine.scheduledTest());

	engine.startTimer(1.0f, false);
	engine.tick(0.06666667f);
	EXPECT_FLOAT_EQ(1.0f - 0.06666667f, engine.timerLeft());
	engine.killTimer();
	EXPECT_EQ(0, engine.timerFlags());
	engine.pauseTimer(true, false);
	EXPECT_EQ(0, engine.timerFlags()) << "pausing no timer makes none";
}

// The timed target test: the time into the repeating period must lie strictly inside one of
// the windows, read in pairs up to a start of 0.
TEST(SelvariumTimer, CibleWindows) {
	struct Case {
		const char *what;
		int32 period;
		Common::Array<int32> windows;
		uint32 atMs;
		int hit;
	} cases[] = {
		{ "inside the first window", 10, { 2, 4, 6, 8 }, 3500, 1 },
		{ "the end is outside", 10, { 2, 4, 6, 8 }, 4000, 0 },
		{ "between the windows", 10, { 2, 4, 6, 8 }, 5000, 0 },
		{ "the second window, one period on", 10, { 2, 4, 6, 8 }, 17000, 1 },
		{ "the start is outside", 10, { 2, 4, 6, 8 }, 2000, 0 },
		{ "a start of 0 ends the list", 10, { 0, 4, 6, 8 }, 7000, 0 },
		{ "an odd last element is ignored", 10, { 2, 4, 6 }, 7000, 0 },
		{ "no period, no hit", 0, { 2, 4 }, 3000, 0 },
		{ "a period too long for 32-bit milliseconds", 3000000, { 2, 4 }, 3000, 1 },
	};
	for (const Case &c : cases) {
		ScriptEngine se(1);
		se.loadEngineScript(kTwoWarps);
		SelvariumEngine &engine = se.engine();
		engine.startCible("target", c.period, c.windows);
		se.host().advanceTime(c.atMs);
		engine.testCible("hit", "miss");
		EXPECT_EQ(c.hit, engine.getVariable("hit")) << c.what;
		EXPECT_EQ(1 - c.hit, engine.getVariable("miss")) << c.what;
	}

	// Before the test starts and after it stops, no variable changes.
	ScriptEngine se(1);
	se.loadEngineScript(kTwoWarps);
	SelvariumEngine &engine = se.engine();
	engine.setVariable("hit", 5);
	engine.setVariable("miss", 6);
	engine.testCible("hit", "miss");
	engine.startCible("target", 10, { 2, 4 });
	engine.stopCible();
	se.host().advanceTime(3000);
	engine.testCible("hit", "miss");
	EXPECT_EQ(5, engine.getVariable("hit"));
	EXPECT_EQ(6, engine.getVariable("miss"));
	// A new script's state reset ends it too.
	engine.startCible("target", 10, { 2, 4 });
	engine.resetState();
	EXPECT_FALSE(engine.cibleActive());
}

// The target's windows keep their place in its period while the host's menu holds the game
// paused: a second in, the menu open a while, two seconds more are three seconds of play, in
// the window from 2 to 4 s.
TEST(SelvariumTimer, CibleWindowsDoNotMoveWhileTheHostsMenuIsOpen) {
	// Five seconds, and an hour and five seconds: the time of the menu is no whole period.
	for (uint32 openFor : { 5000u, 3605000u }) {
		SCOPED_TRACE(openFor);
		ScriptEngine se(1);
		se.loadEngineScript(kTwoWarps);
		SelvariumEngine &engine = se.engine();
		engine.startCible("target", 10, { 2, 4 });
		se.host().advanceTime(1000);
		{
			PauseToken menu = engine.pauseEngine();
			se.host().advanceTime(openFor);
		}
		se.host().advanceTime(2000);
		engine.testCible("hit", "miss");
		EXPECT_EQ(1, engine.getVariable("hit"));
		EXPECT_EQ(0, engine.getVariable("miss"));
	}
}

// wait renders frames for its time; until returns at once when the variable already holds
// the value; neither runs the frame step's timer.
TEST(SelvariumTimer, WaitingLoops) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine(startAtTheFirstWarp(host));
	ASSERT_TRUE(engine);
	engine->startTimer(0.1f, false);

	struct Case {
		const char *what;
		float seconds;
		double ms;
	} cases[] = {
		{ "half a second", 0.5f, 500.0 },
		{ "no time", 0.0f, 0.0 },
		{ "a negative time waits none", -2.0f, 0.0 },
	};
	for (const Case &c : cases) {
		uint32 start = host.millis(), frames = host.frameCount();
		engine->wait(c.seconds);
		EXPECT_NEAR(c.ms, (double)(host.millis() - start), 20.0) << c.what;
		EXPECT_NEAR(c.ms / 1000.0 * 60.0, (double)(host.frameCount() - frames), 2.0) << c.what;
	}
	EXPECT_EQ(5, engine->timerFlags()) << "the timer does not run while waiting";

	engine->setVariable("done", 3);
	uint32 frames = host.frameCount();
	engine->until("done", 3);
	EXPECT_EQ(frames, host.frameCount());
}

// The host's menu opened during a wait pauses the engine: the wait still lasts its time of
// play once the menu is closed.
TEST(SelvariumTimer, AWaitDoesNotRunOnWhileTheEngineIsPaused) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine(startAtTheFirstWarp(host));
	ASSERT_TRUE(engine);
	struct Menu {
		SelvariumEngine *engine;
		Testing::TestHost *host;
		uint frames = 0;
		uint32 closedAt = 0;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Menu *m = (Menu *)refCon;
			// Five frames into the wait, the menu stays open for five seconds.
			if (++m->frames != 5)
				return;
			PauseToken pause = m->engine->pauseEngine();
			m->host->advanceTime(5000);
			m->closedAt = m->host->millis();
		}
	} menu;
	menu.engine = engine.get();
	menu.host = &host;
	host.system().setFrameHook(&Menu::hook, &menu);
	const uint32 start = host.millis();
	engine->wait(0.5f);
	host.system().setFrameHook(nullptr, nullptr);
	ASSERT_NE(0u, menu.closedAt);
	EXPECT_NEAR(5500.0, (double)(host.millis() - start), 20.0);
	EXPECT_GT(host.millis() - menu.closedAt, 300u) << "the rest of the wait after the menu";
}

// The host's menu, opened a few frames into a fade, a cross fade or a turn of the view and left
// open a while, pauses the game: the effect takes up where it was when the menu closes and shows
// as many frames, over as much time of play, as it does with no menu.
TEST(SelvariumTimer, AnEffectDoesNotRunOnWhileTheHostsMenuIsOpen) {
	struct Menu {
		SelvariumEngine *engine;
		uint32 openFor;
		uint frames = 0;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Menu *m = (Menu *)refCon;
			if (++m->frames != 3 || !m->openFor)
				return;
			PauseToken pause = m->engine->pauseEngine();
			system.advanceTime(m->openFor);
		}
	};
	const struct {
		const char *what;
		void (*run)(SelvariumEngine &);
	} cases[] = {
		{ "fade", [](SelvariumEngine &e) { e.fade(0, 255, 1); } },
		{ "cross fade", [](SelvariumEngine &e) { e.transFade(20); } },
		{ "turn of the view", [](SelvariumEngine &e) { e.interpolateAngle(1.0f, 0.5f, 20.0f, 0.0f); } },
	};
	for (const auto &c : cases) {
		uint frames[2] = { 0, 0 };
		uint32 took[2] = { 0, 0 };
		for (uint32 openFor : { 0u, 5000u, 3600000u }) {
			SCOPED_TRACE(testing::Message() << c.what << " with the menu open for " << openFor << " ms");
			Testing::TestHost host;
			Common::ScopedPtr<SelvariumEngine> engine(startAtTheFirstWarp(host));
			ASSERT_TRUE(engine);
			Menu menu;
			menu.engine = engine.get();
			menu.openFor = openFor;
			host.system().setFrameHook(&Menu::hook, &menu);
			const uint32 start = host.millis();
			c.run(*engine);
			host.system().setFrameHook(nullptr, nullptr);
			const uint32 played = host.millis() - start - openFor;
			if (!openFor) {
				frames[0] = menu.frames;
				took[0] = played;
				ASSERT_GT(frames[0], 10u) << "the effect runs frames of its own";
				continue;
			}
			frames[1] = menu.frames;
			took[1] = played;
			EXPECT_NEAR((double)frames[0], (double)frames[1], 1.0);
			EXPECT_NEAR((double)took[0], (double)took[1], 20.0);
		}
	}
}

// The program standing still during a wait (the machine suspended, a disk holding it) does not
// end it at the wake: the wait goes on where it was and lasts about its time of play.
TEST(SelvariumTimer, AWaitGoesOnWhereItWasAfterTheProgramStalls) {
	for (uint32 stall : { 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		Testing::TestHost host;
		Common::ScopedPtr<SelvariumEngine> engine(startAtTheFirstWarp(host));
		ASSERT_TRUE(engine);
		Backends::HeadlessSystem &system = host.system();
		const uint32 start = system.playMillis(), frames = host.frameCount();
		// Half a second into a two-second wait.
		system.addStall(start + 500, stall);
		engine->wait(2.0f);
		EXPECT_GE(system.elapsedMillis() - system.playMillis(), stall) << "the stall came";
		const uint32 took = system.playMillis() - start;
		EXPECT_GE(took, 950u) << "the wait went on after the wake";
		EXPECT_LE(took, 2030u);
		EXPECT_GE(host.frameCount() - frames, 50u) << "the frames of the wait";
	}
}

// While a command runs frames of its own, which the host's menu may open in, the menu cannot
// load a game (the rest of the command's test would run on in it) and says why; the game
// loads again once the command is done.
TEST(SelvariumTimer, TheMenuCannotLoadWhileACommandRunsFrames) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine(startAtTheFirstWarp(host));
	ASSERT_TRUE(engine);
	EXPECT_TRUE(engine->canLoadGameStateCurrently());

	struct Seen {
		SelvariumEngine *engine;
		uint frames = 0, loadable = 0;
		Common::U32String why;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Seen *seen = (Seen *)refCon;
			seen->frames++;
			Common::U32String why;
			if (seen->engine->canLoadGameStateCurrently(&why))
				seen->loadable++;
			else
				seen->why = why;
		}
	};
	const struct {
		const char *what;
		void (*run)(SelvariumEngine &);
	} cases[] = {
		{ "wait", [](SelvariumEngine &e) { e.wait(0.2f); } },
		{ "until", [](SelvariumEngine &e) {
			 e.playAnimation("door", "done", 1, 25.0f);
			 e.until("done", 1);
		 } },
		{ "fade", [](SelvariumEngine &e) { e.fade(0, 255, 1); } },
		{ "cross fade", [](SelvariumEngine &e) { e.transFade(20); } },
		{ "turn of the view", [](SelvariumEngine &e) { e.interpolateAngle(1.0f, 0.5f, 200.0f, 0.0f); } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		engine->setVariable("done", 0);
		Seen seen;
		seen.engine = engine.get();
		host.system().setFrameHook(&Seen::hook, &seen);
		c.run(*engine);
		host.system().setFrameHook(nullptr, nullptr);
		EXPECT_GT(seen.frames, 1u);
		EXPECT_EQ(0u, seen.loadable);
		EXPECT_TRUE(seen.why.encode().contains("cannot load")) << seen.why.encode().c_str();
		EXPECT_TRUE(engine->canLoadGameStateCurrently());
	}
}

// Escape, F1 to F10, Return and Tab select the lock-key slots 0 to 12; a bound key enters
// its warp remembering the current one, which blocks the keys until resetLockKey.
TEST(SelvariumTimer, LockKeys) {
	ScriptEngine se(1);
	se.loadEngineScript(kTwoWarps);
	SelvariumEngine &engine = se.engine();
	struct Key {
		Common::KeyCode code;
		int slot;
	} keys[] = {
		{ Common::KEYCODE_ESCAPE, 0 }, { Common::KEYCODE_F1, 1 }, { Common::KEYCODE_F10, 10 },
		{ Common::KEYCODE_RETURN, 11 }, { Common::KEYCODE_TAB, 12 },
	};
	for (const Key &k : keys) {
		engine.lockKey(k.slot, "b.vr");
		engine.handleEvent(keyDown(k.code));
		EXPECT_EQ(1, engine.nextWarp()) << k.slot;
		EXPECT_EQ(0, engine.prevWarp()) << k.slot;
		engine.lockKey(k.slot, "");
		engine.resetLockKey();
		EXPECT_EQ(-1, engine.prevWarp());
		// An emptied slot does nothing.
		engine.goToWarp("a.vr", false);
		engine.handleEvent(keyDown(k.code));
		EXPECT_EQ(-1, engine.prevWarp()) << k.slot;
	}

	// While a previous warp is remembered the keys do nothing; h still toggles the outlines.
	engine.lockKey(2, "b.vr");
	engine.goToWarp("b.vr", true);
	engine.goToWarp("a.vr", false);
	engine.handleEvent(keyDown(Common::KEYCODE_F2));
	EXPECT_EQ(0, engine.nextWarp());
	engine.handleEvent(keyDown(Common::KEYCODE_h));
	EXPECT_TRUE(engine.showRegions());
	EXPECT_EQ("b.vr", engine.lockKeyWarp(2)) << "resetting keeps the bindings";

	// Slots outside 0..12 are refused.
	WarningLog log;
	for (int slot : { -1, 13, 1000 }) {
		engine.lockKey(slot, "a.vr");
		EXPECT_EQ("", engine.lockKeyWarp(slot));
	}
	EXPECT_EQ(3u, log.messages().size());
}
