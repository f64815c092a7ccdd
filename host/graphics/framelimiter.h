#ifndef GRAPHICS_FRAMELIMITER_H
#define GRAPHICS_FRAMELIMITER_H

#include "common/types.h"

class OSystem;

namespace Graphics {

// Paces a loop to a number of frames a second using only the system's getMillis and delayMillis,
// so a fake clock drives it in tests. Call startFrame() at the start of each frame and
// delayBeforeSwap() before presenting it.
//
// deferToVsync: true means the display's vertical sync is trusted to pace the frames when the
// back end has it; the host's back ends present without waiting for vertical sync, so the limiter
// still sleeps with either value. The flag is kept so callers state their intent.
class FrameLimiter {
public:
	FrameLimiter(OSystem *system, uint framesPerSecond, bool deferToVsync = true);

	// Starts a frame; returns the milliseconds since the previous frame start (0 the first time).
	uint startFrame();
	// Sleeps the rest of the frame's time slot (nothing when the frame already took longer).
	void delayBeforeSwap();
	// Milliseconds the last frame took from its start to delayBeforeSwap (before sleeping).
	uint getLastFrameDuration() const { return _lastFrameDuration; }
	// Milliseconds the frame start returned last.
	uint getLastDelta() const { return _lastDelta; }
	void setFramerate(uint framesPerSecond);
	bool deferToVsync() const { return _deferToVsync; }

private:
	OSystem *_system;
	uint _frameLimit; // milliseconds a frame; 0 = no limit
	bool _deferToVsync;
	bool _started;
	uint32 _frameStart;
	uint _lastDelta;
	uint _lastFrameDuration;
};

} // End of namespace Graphics

#endif
