#ifndef QUORVAINE_ROOM_GAME_CLOCK_H
#define QUORVAINE_ROOM_GAME_CLOCK_H

#include "common/types.h"

namespace Quorvaine {

// The game clock: hundredths of a second that advance only in whole ticks of the PC's
// programmable interval timer (1193180 Hz / 65536, about 18.2 ticks a second, 54.925 ms each).
// Animations, script timers, fades, double clicks and status texts all measure time with it, so
// it never reads values between two timer ticks: 0, 5, 10, 16, 21, 27, ...
// Returns 0 while there is no host system object. The milliseconds are counted on past the
// wrap of the host's clock at 2^32 (after 49.7 days of a machine's uptime), so that the ticks
// go on by the time passed there too and wrap only past 2^32 of their own. They count the
// milliseconds of getRuntimeMillis.
uint32 getRuntimeClockTicks();

// The same conversion for a given millisecond count (the clock is this of getRuntimeMillis()).
uint32 runtimeClockTicksFromMillis(uint64 millis);

// The game's milliseconds: the running engine's unpaused clock, which stands still while the
// host's menu and dialogs are open and which a load does not set back, so that nothing the game
// times runs on while the player is in them. Every wait of the game (pages, fades, movies,
// prompts) measures with it. The host's clock without an engine, 0 without a host system.
// A leap of that clock between two readings (the machine suspended and woken, the program held
// by a debugger or a slow disk) counts as kLongestClockStep: a timer, a text or a wait running
// across it goes on where it was at the wake instead of ending at once.
uint32 getRuntimeMillis();

// The most a leap of the clock between two readings of the game's clock counts.
const uint32 kLongestClockStep = 1000;

} // End of namespace Quorvaine

#endif
