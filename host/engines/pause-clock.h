#ifndef ENGINES_PAUSE_CLOCK_H
#define ENGINES_PAUSE_CLOCK_H

#include "common/types.h"

// The host's millisecond clock less the time a game was held paused: what the game's timers run
// on, so that the host's menu or a dialog opened over the game takes none of their time. The
// engine tells it each pause and resume (from pauseEngineIntern) with the host's clock then; a
// second pause or resume in a row is taken once.
class PauseClock {
public:
	void pause(bool pause, uint32 now) {
		if (pause && !_paused) {
			_pauseStart = now;
			_paused = true;
		} else if (!pause && _paused) {
			_pausedMillis += now - _pauseStart;
			_paused = false;
		}
	}
	uint32 millis(uint32 now) const {
		return now - _pausedMillis - (_paused ? now - _pauseStart : 0);
	}

private:
	bool _paused = false;
	uint32 _pauseStart = 0, _pausedMillis = 0;
};

#endif
