#ifndef ZANDORI_CHRONO_H
#define ZANDORI_CHRONO_H

// The frame clock: a frame is due every 55 ms (13 ms in fast mode); frames are counted while
// the clock is not paused.

#include "common/game-clock.h"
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
	// The game's clock in milliseconds: the running engine's gameMillis; the host's clock
	// without an engine.
	static uint32 now();
	// The milliseconds the game has run, for its frames, dialogue pages, long presses and the
	// place in a paused track: the engine's unpaused clock, which stands still while the host's
	// menu is open, except that a leap of it between two readings (the machine suspended and
	// woken, the program held by a debugger or a slow disk) counts as kLongestClockStep, so that
	// a page of text goes on where it was at the wake instead of ending at once, and a paused
	// track resumes where its sound had got to. The frames of a slow machine count in full.
	uint32 gameMillis(uint32 engineMillis);
	static const uint32 kLongestClockStep = 1000;
	// Waits about ms / speed milliseconds while keeping the screen alive.
	void delay(uint32 ms);

	uint32 _lastTick = 0;
	uint32 _speed = 1;
	uint32 _frameCount = 0;
	bool _paused = false;
	bool _tickReady = false;

private:
	Common::GameClock _clock{kLongestClockStep};
};

} // End of namespace Zandori

#endif
