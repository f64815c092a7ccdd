#ifndef QUORVAINE_ROOM_GAME_CLOCK_H
#define QUORVAINE_ROOM_GAME_CLOCK_H

#include "common/types.h"

namespace Quorvaine {

// The game clock: hundredths of a second that advance only in whole ticks of the PC's
// programmable interval timer (1193180 Hz / 65536, about 18.2 ticks a second, 54.925 ms each).
// Animations, script timers, fades, double clicks and status texts all measure time with it, so
// it never reads values between two timer ticks: 0, 5, 10, 16, 21, 27, ...
// Returns 0 while there is no host system object.
uint32 getRuntimeClockTicks();

// The same conversion for a given host millisecond count (the clock is this of getMillis()).
uint32 runtimeClockTicksFromMillis(uint32 millis);

} // End of namespace Quorvaine

#endif
