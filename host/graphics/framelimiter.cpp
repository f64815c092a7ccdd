#include "graphics/framelimiter.h"
#include "common/system.h"

namespace Graphics {

FrameLimiter::FrameLimiter(OSystem *system, uint framesPerSecond, bool deferToVsync)
	: _system(system), _frameLimit(0), _deferToVsync(deferToVsync), _started(false), _frameStart(0), _lastDelta(0),
	  _lastFrameDuration(0) {
	setFramerate(framesPerSecond);
}

void FrameLimiter::setFramerate(uint framesPerSecond) {
	// Rounded to the nearest millisecond: 60 frames a second gives 17 ms.
	_frameLimit = framesPerSecond ? (1000 + framesPerSecond / 2) / framesPerSecond : 0;
}

uint FrameLimiter::startFrame() {
	if (!_system)
		return 0;
	uint32 now = _system->getMillis();
	// Unsigned difference: correct across a wrap of the clock.
	_lastDelta = _started ? (uint)(uint32)(now - _frameStart) : 0;
	_frameStart = now;
	_started = true;
	return _lastDelta;
}

void FrameLimiter::delayBeforeSwap() {
	if (!_system || !_started)
		return;
	uint32 elapsed = _system->getMillis() - _frameStart;
	_lastFrameDuration = elapsed;
	if (_frameLimit && elapsed < _frameLimit)
		_system->delayMillis(_frameLimit - elapsed);
}

} // End of namespace Graphics
