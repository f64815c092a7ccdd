#ifndef COMMON_GAME_CLOCK_H
#define COMMON_GAME_CLOCK_H

#include "common/clock.h"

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
class GameClock : public ClockExtender {
public:
	explicit GameClock(uint32 longestStep) : ClockExtender(longestStep) {}

	// The count at this reading.
	uint64 count(uint32 reading) { return extend(reading); }
};

} // End of namespace Common

#endif
