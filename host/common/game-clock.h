#ifndef COMMON_GAME_CLOCK_H
#define COMMON_GAME_CLOCK_H

#include "common/types.h"
#include "common/util.h"

namespace Common {

// The milliseconds a game counts for what it times (a page of text, a script's timer, a hold of a
// cutscene), from successive readings of a millisecond clock (an engine's unpaused clock, which
// stands still while the host's menu is open). The count starts at the first reading and goes on
// by the time each reading moved on from the last one, in 64 bits across the clock's wrap, except
// that a leap between two readings (the machine suspended and woken, the program held by a
// debugger or a slow disk) counts as the longest step given, so that what the game times goes on
// where it was at the wake instead of ending at once. The frames of a slow machine, up to that
// step, count in full. A reading a little behind the last one (a clock that went back, by up to
// kMaxStepBackMillis) leaves the count as it was.
class GameClock {
public:
	// The longest step back that reads as one (some 4.7 hours).
	static const uint32 kMaxStepBackMillis = 1u << 24;

	explicit GameClock(uint32 longestStep) : _longestStep(longestStep) {}

	// The count at this reading.
	uint64 count(uint32 reading) {
		if (!_started) {
			_started = true;
			_count = reading;
		} else if (!goesBack(reading)) {
			_count += MIN<uint32>(reading - _last, _longestStep);
		} else {
			return _count;
		}
		_last = reading;
		return _count;
	}

	// Whether this reading lies behind the last one counted.
	bool goesBack(uint32 reading) const {
		return _started && reading != _last && _last - reading <= kMaxStepBackMillis;
	}

	// Forgets the readings: the next one starts the count again at its own value.
	void restart() {
		_started = false;
	}

private:
	uint32 _longestStep;
	bool _started = false;
	uint32 _last = 0;
	uint64 _count = 0;
};

} // End of namespace Common

#endif
