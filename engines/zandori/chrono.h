#ifndef ZANDORI_CHRONO_H
#define ZANDORI_CHRONO_H

// The frame clock: a frame is due every 55 ms (13 ms in fast mode); frames are counted while
// the clock is not paused.

#include "common/types.h"

namespace Zandori {

class ChronoManager {
public:
	static const uint32 kFrameMillis = 55;

	void updateChrono();
	uint32 getFrameCount() const { return _frameCount; }
	void changeSpeed() { _speed = _speed == 1 ? 4 : 1; }
	void pauseCounter() { _paused = true; }
	void resumeCounter() { _paused = false; }
	// The game's clock in milliseconds (the engine's, which stands still while the host's menu
	// is open; the host's without an engine).
	static uint32 now();
	// Waits about ms / speed milliseconds while keeping the screen alive.
	void delay(uint32 ms);

	uint32 _lastTick = 0;
	uint32 _speed = 1;
	uint32 _frameCount = 0;
	bool _paused = false;
	bool _tickReady = false;
};

} // End of namespace Zandori

#endif
