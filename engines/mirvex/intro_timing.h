#ifndef MIRVEX_INTRO_TIMING_H
#define MIRVEX_INTRO_TIMING_H

// The step timer of the intro and ending sequences. A sequence advances in fixed logical steps
// (stars move, a text line scrolls, a ring is drawn by a fixed amount); IntroAnimation decides
// when the drawing is shown and sleeps until the next step is due, so a sequence lasts the same
// wall-clock time on every machine and a slow one draws several steps per shown frame.
//
//   IntroAnimation anim(g_system, renderer, 16);
//   for (int i = 0; i < steps; i++) {
//       if (checkSkipRequested()) return 1;   // a skipped phase drops the object
//       anim.nextStep();
//       drawStep(i);
//   }
//   anim.finish();

#include "common/types.h"
#include "graphics/framelimiter.h"

class Engine;
class OSystem;

namespace Mirvex {

// The clock of the game's timed steps and sounds: the engine's unpaused clock, which stands still
// while the engine is paused (the host's menu open) and a load does not set back, or the host
// clock without an engine.
uint32 gameClock(OSystem *system, const Engine *engine);

class Renderer;

// The arithmetic of the schedule on the host's 32-bit millisecond clock. Every comparison takes
// the 32-bit difference as signed, so the clock's wrap is harmless.
struct IntroTiming {
	uint32 nextStepTime; // clock value at which the next step is due
	uint32 stepDuration; // milliseconds a step; greater than 0

	IntroTiming(uint32 start, uint32 duration);
	// The steps due at `now`: 0 before nextStepTime, else 1 plus the whole steps since then.
	uint32 stepsDue(uint32 now) const;
	// Milliseconds until nextStepTime; 0 when it has come.
	uint32 timeToNextStep(uint32 now) const;
	void advance() { nextStepTime += stepDuration; }
};

class IntroAnimation {
public:
	// The most time of steps one shown frame catches up: more than the slowest machine's frame.
	static const uint32 kMaxCatchUpMillis = 500;

	// The first step is due at once: the schedule starts with the clock read here. With an
	// engine, the clock is its unpaused clock, which stands still while the engine is paused (the
	// host's menu open): the steps after a pause keep their pace instead of catching up.
	IntroAnimation(OSystem *system, Renderer *renderer, uint32 stepDuration, const Engine *engine = nullptr);

	// Called once before drawing each logical step.
	void nextStep();
	// Called once after a phase's last step: shows what is unshown and waits for the next step time.
	void finish();

	// The halves of nextStep and finish.
	void present();
	void waitForNextStep();

	const IntroTiming &timing() const { return _timing; }
	int32 pendingSteps() const { return _pendingSteps; }

private:
	uint32 now() const;

	OSystem *_system;
	const Engine *_engine;
	Renderer *_renderer;
	IntroTiming _timing;
	Graphics::FrameLimiter _limiter;
	int32 _pendingSteps;
	bool _dirty;
};

} // End of namespace Mirvex

#endif
