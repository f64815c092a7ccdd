#ifndef COMMON_CLOCK_H
#define COMMON_CLOCK_H

#include "common/types.h"

namespace Common {

// Readings of a 32-bit clock that wraps (the host's milliseconds, which wrap after some 49.7 days,
// or ticks counted from them) compared by their signed difference, so that the comparisons hold
// across the wrap for two readings less than 2^31 apart. Two readings exactly 2^31 apart count as
// the first before the second.

// now is at or past due.
inline bool timeReached(uint32 now, uint32 due) {
	return (int32)(now - due) >= 0;
}

// later comes after earlier, not at the same time.
inline bool timeAfter(uint32 later, uint32 earlier) {
	return (int32)(later - earlier) > 0;
}

// At least span (below 2^31) has passed from since to now.
inline bool timeElapsed(uint32 now, uint32 since, uint32 span) {
	return (int32)(now - since) >= (int32)span;
}

// Carries successive readings of a 32-bit clock on in 64 bits across its wrap. The count starts at
// the first reading and goes on by the time each reading moved on from the last one counted. A
// reading a little behind the last one counted (a clock that went back, by up to
// kMaxStepBackMillis) leaves the count as it was, and the clock counts on from that last reading
// again: the count never falls back. Any other reading is the clock moved on, by up to 2^32 less
// that: a machine suspended for weeks (more than 2^31 ms, some 24.8 days) comes back to a count
// gone on by the weeks, not to one standing still until the clock has come round again. Given a
// longest step, a leap between two readings counts as that step (see GameClock).
class ClockExtender {
public:
	// The longest step back that reads as one (some 4.7 hours).
	static const uint32 kMaxStepBackMillis = 1u << 24;

	explicit ClockExtender(uint32 longestStep = 0xFFFFFFFF) : _longestStep(longestStep) {}

	// The count at this reading.
	uint64 extend(uint32 reading) {
		if (!_started) {
			_started = true;
			_count = reading;
			_last = reading;
		} else if (!goesBack(reading)) {
			const uint32 step = reading - _last;
			_count += step < _longestStep ? step : _longestStep;
			_last = reading;
		}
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
