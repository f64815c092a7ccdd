#include "mirvex/intro_timing.h"

#include <assert.h>

#include "common/system.h"
#include "engines/engine.h"

#include "mirvex/renderer.h"

namespace Mirvex {

uint32 gameClock(OSystem *system, const Engine *engine) {
	return engine ? engine->getUnpausedMillis() : system->getMillis();
}

IntroTiming::IntroTiming(uint32 start, uint32 duration) : nextStepTime(start), stepDuration(duration) {
	assert(stepDuration > 0);
}

uint32 IntroTiming::stepsDue(uint32 now) const {
	const uint32 late = now - nextStepTime;
	if ((int32)late < 0)
		return 0;
	return late / stepDuration + 1;
}

uint32 IntroTiming::timeToNextStep(uint32 now) const {
	const uint32 wait = nextStepTime - now;
	return (int32)wait > 0 ? wait : 0;
}

IntroAnimation::IntroAnimation(OSystem *system, Renderer *renderer, uint32 stepDuration, const Engine *engine)
	: _system(system), _engine(engine), _renderer(renderer), _timing(now(), stepDuration), _limiter(system, 60, false),
	  _pendingSteps(0), _dirty(false) {
}

uint32 IntroAnimation::now() const {
	return gameClock(_system, _engine);
}

void IntroAnimation::nextStep() {
	if (_pendingSteps == 0) {
		present();
		waitForNextStep();
		_limiter.startFrame();
		// A slow machine's frames draw the steps that fell due meanwhile; after the whole
		// program stood still (a machine suspended, a disk holding it) the sequence catches up
		// no more than kMaxCatchUpMillis of steps and goes on from there, rather than drawing
		// the rest of the phase unseen.
		const uint32 t = now();
		if ((int32)(t - _timing.nextStepTime) > (int32)kMaxCatchUpMillis)
			_timing.nextStepTime = t - kMaxCatchUpMillis;
		_pendingSteps = (int32)_timing.stepsDue(t);
	}
	_pendingSteps--;
	_timing.advance();
	_dirty = true;
}

void IntroAnimation::present() {
	if (!_dirty)
		return;
	_limiter.delayBeforeSwap();
	if (_renderer)
		_renderer->copyToScreen();
	_dirty = false;
}

void IntroAnimation::waitForNextStep() {
	for (;;) {
		const uint32 t = _timing.timeToNextStep(now());
		if (t == 0)
			return;
		_system->delayMillis(t);
	}
}

void IntroAnimation::finish() {
	present();
	waitForNextStep();
}

} // End of namespace Mirvex
