#ifndef COMMON_STEADY_CLOCK_H
#define COMMON_STEADY_CLOCK_H

#include "common/types.h"

namespace Common {

// A game's own milliseconds, counted from successive readings of a host clock: they go on by
// the time each reading moved on from the last, except that one leap between two readings (the
// machine suspended, the program held by a debugger or a slow disk) counts as longestStep at
// most. Timed texts, holds and waits counted on it go on where they were after such a leap
// instead of ending at the wake, while a slow machine's frames (100 to 300 ms) count in full.
// It must be read at least every frame while something is timed on it; the first reading starts
// the count at that reading's value. The differences are unsigned, so the host clock's wrap is
// one more step forward.
class SteadyClock {
public:
	static const uint32 kLongestStep = 1000;

	explicit SteadyClock(uint32 longestStep = kLongestStep) : _longestStep(longestStep) {}

	// The count at this reading.
	uint32 read(uint32 reading) {
		if (!_started) {
			_started = true;
			_count = reading;
		} else {
			_count += MIN<uint32>(reading - _last, _longestStep);
		}
		_last = reading;
		return _count;
	}

private:
	uint32 _longestStep;
	bool _started = false;
	uint32 _last = 0, _count = 0;
};

} // End of namespace Common

#endif
