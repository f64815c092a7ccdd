// The step timer of the intro and ending sequences on the host's fake clock.

#include <gtest/gtest.h>

#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/mirvex_fixtures.h"
#include "mirvex/intro_timing.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

TEST(MirvexIntroTiming, StepsDueAndWaitAcrossTheClockWrap) {
	struct Case {
		uint32 next, duration, now;
		uint32 due, wait;
	} cases[] = {
	    {1000, 16, 999, 0, 1},         // just before
	    {1000, 16, 1000, 1, 0},        // at the step time: one due
	    {1000, 16, 1015, 1, 0},
	    {1000, 16, 1016, 2, 0},
	    {1000, 16, 1040, 3, 0},        // 40 ms late
	    {1000, 33, 990, 0, 10},
	    {0xFFFFFFF8u, 16, 0xFFFFFFF0u, 0, 8},  // before the wrap
	    {0xFFFFFFF8u, 16, 0x00000010u, 2, 0},  // the clock wrapped: 24 ms late
	    {0x00000008u, 16, 0xFFFFFFF8u, 0, 16}, // the step lies past the wrap
	};
	for (const Case &c : cases) {
		IntroTiming t(c.next, c.duration);
		EXPECT_EQ(c.due, t.stepsDue(c.now)) << c.next << " at " << c.now;
		EXPECT_EQ(c.wait, t.timeToNextStep(c.now)) << c.next << " at " << c.now;
	}
	IntroTiming t(0xFFFFFFF8u, 16);
	t.advance();
	EXPECT_EQ(8u, t.nextStepTime);
}

// An animation on the fake clock: frames shown are the renderer's screen copies, sleeps the clock's moves.
class MirvexIntroClock : public ::testing::Test {
protected:
	MirvexIntroClock() : _renderer(320, 200, nullptr) {}
	// One call, with whether it showed a frame and how long it slept.
	void expectStep(IntroAnimation &a, bool shows, uint32 sleeps, const char *what) {
		const int copies = _renderer.screenCopies;
		const uint32 before = _host.millis();
		a.nextStep();
		EXPECT_EQ(shows ? 1 : 0, _renderer.screenCopies - copies) << what;
		EXPECT_EQ(sleeps, _host.millis() - before) << what;
	}
	Testing::TestHost _host;
	RecordingRenderer _renderer;
};

TEST_F(MirvexIntroClock, FirstStepAtOnceLateFramesDrawSeveralSteps) {
	_host.advanceTime(500);
	IntroAnimation a(&_host.system(), &_renderer, 16);
	_host.advanceTime(10); // within the first step's 16 ms
	expectStep(a, false, 0, "first step: nothing drawn yet, due at once");
	EXPECT_EQ(0, a.pendingSteps());
	EXPECT_EQ(516u, a.timing().nextStepTime - _host.system().clockStart());

	_host.advanceTime(46); // now 556: 40 ms past the step at 516
	expectStep(a, true, 0, "late: shown, three steps due");
	EXPECT_EQ(2, a.pendingSteps());
	expectStep(a, false, 0, "second of the three");
	expectStep(a, false, 0, "third of the three");
	// The next step is due at 564, but the frame began at 556: the 60-a-second limiter holds the
	// frame to 573, past the step time, so there is no further sleep.
	expectStep(a, true, 17, "on time again");
	EXPECT_EQ(0, a.pendingSteps());
}

// The host's menu pauses the engine: the time it is open is no animation time, so the steps
// after it are not drawn at once to catch up.
TEST_F(MirvexIntroClock, TimeWhileTheEngineIsPausedIsNotAnimationTime) {
	struct PlainEngine : Engine {
		explicit PlainEngine(OSystem *system) : Engine(system) {}
		Common::Error run() override { return Common::kNoError; }
	} engine(&_host.system());
	IntroAnimation a(&_host.system(), &_renderer, 16, &engine);
	a.nextStep();
	a.nextStep();
	{
		PauseToken pause = engine.pauseEngine();
		_host.advanceTime(5000);
	}
	const uint32 resumed = _host.millis();
	const int copies = _renderer.screenCopies;
	for (int i = 0; i < 3; i++) {
		a.nextStep();
		EXPECT_EQ(0, a.pendingSteps()) << "no steps left to draw unseen for the menu's time, step " << i;
	}
	EXPECT_EQ(copies + 3, _renderer.screenCopies);
	// Three steps of 16 ms from the one that was due when the menu opened.
	EXPECT_GE(_host.millis() - resumed, 2u * 16);
}

// The whole program held (a machine suspended for an hour, a disk holding it for a minute)
// between two steps: the sequence catches up a bounded stretch of steps and goes on at its
// pace, instead of drawing the rest of the phase unseen. A slow machine's frames (300 ms)
// still draw all the steps that fell due.
TEST_F(MirvexIntroClock, AfterTheProgramStalledASequenceCatchesUpABoundedStretch) {
	struct Case {
		uint32 stallMs;
		int32 due;
	} cases[] = {
	    { 300, (300 - 15) / 16 + 1 },
	    { 60000, IntroAnimation::kMaxCatchUpMillis / 16 + 1 },
	    { 3600000, IntroAnimation::kMaxCatchUpMillis / 16 + 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stallMs);
		IntroAnimation a(&_host.system(), &_renderer, 16);
		a.nextStep();
		a.nextStep();
		EXPECT_EQ(0, a.pendingSteps());
		// Now 17 ms in (the limiter's frame), the next step due at 32: the stall leaves it
		// c.stallMs - 15 late.
		_host.system().stall(c.stallMs);
		const int copies = _renderer.screenCopies;
		a.nextStep();
		EXPECT_EQ(copies + 1, _renderer.screenCopies);
		EXPECT_EQ(c.due - 1, a.pendingSteps());
		for (int32 i = 1; i < c.due; i++)
			a.nextStep();
		EXPECT_EQ(0, a.pendingSteps());
		// Then one step each 16 ms.
		const uint32 resumed = _host.millis();
		for (int i = 0; i < 10; i++)
			a.nextStep();
		a.finish();
		EXPECT_GE(_host.millis() - resumed, 9u * 16);
		EXPECT_LE(_host.millis() - resumed, 11u * 17);
	}
}

TEST_F(MirvexIntroClock, FinishShowsTheLastStepAndWaitsForTheSchedule) {
	IntroAnimation a(&_host.system(), &_renderer, 16);
	const uint32 start = _host.millis();
	for (int i = 0; i < 5; i++)
		a.nextStep();
	const int copies = _renderer.screenCopies;
	a.finish();
	EXPECT_EQ(copies + 1, _renderer.screenCopies);
	EXPECT_GE(_host.millis(), start + 5 * 16);
	EXPECT_EQ(start + 5 * 16, a.timing().nextStepTime - _host.system().clockStart());
	// Nothing new drawn: a second finish shows nothing.
	a.finish();
	EXPECT_EQ(copies + 1, _renderer.screenCopies);
}

TEST_F(MirvexIntroClock, AFixedNumberOfStepsLastsStepsTimesTheDuration) {
	// With 8 ms steps about two fall into a shown frame of the 60-a-second limiter, and 100 steps take
	// about 800 ms whatever the frame rate.
	IntroAnimation a(&_host.system(), &_renderer, 8);
	const uint32 start = _host.millis();
	for (int i = 0; i < 100; i++)
		a.nextStep();
	a.finish();
	// The last frame may hold the end for the limiter's slot (17 ms).
	EXPECT_GE(_host.millis(), start + 800);
	EXPECT_LE(_host.millis(), start + 800 + 17);
	EXPECT_LE(_renderer.screenCopies, 800 / 17 + 1);
	EXPECT_GE(_renderer.screenCopies, 40);
}

} // namespace
