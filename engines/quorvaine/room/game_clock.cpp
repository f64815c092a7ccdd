#include "quorvaine/room/game_clock.h"

#include "common/clock.h"
#include "common/system.h"
#include "common/util.h"
#include "engines/engine.h"

namespace Quorvaine {

namespace {

// The game's milliseconds, counted for the engine running (null: none) from its clock.
struct CountedClock {
	const void *owner = nullptr;
	bool started = false;
	Common::ClockExtender millis; // the engine's clock carried on past its wrap
	uint64 lastReading = 0;       // that count at the last reading
	uint64 gameMillis = 0;        // the game's milliseconds then
};
CountedClock s_counted;

// The engine's unpaused clock; the host's without an engine.
uint32 engineMillis() {
	if (::g_engine)
		return ::g_engine->getUnpausedMillis();
	return g_system ? g_system->getMillis() : 0;
}

// The game's milliseconds now: the engine's clock, except that a leap of it between two readings
// (the machine suspended, the program held by a debugger or a slow disk) counts as
// kLongestClockStep, so that a script timer, a status text or a wait goes on where it was at the
// wake instead of ending at once. Frames of a slow machine (a few hundred milliseconds) count in
// full.
uint64 countedMillis() {
	const uint32 now = engineMillis();
	// Another engine, or a clock set back (a new host), counts from the clock as it is.
	if (!s_counted.started || s_counted.owner != ::g_engine || s_counted.millis.goesBack(now)) {
		s_counted.started = true;
		s_counted.owner = ::g_engine;
		s_counted.millis.restart();
		s_counted.lastReading = s_counted.gameMillis = s_counted.millis.extend(now);
		return s_counted.gameMillis;
	}
	const uint64 reading = s_counted.millis.extend(now);
	s_counted.gameMillis += MIN<uint64>(reading - s_counted.lastReading, kLongestClockStep);
	s_counted.lastReading = reading;
	return s_counted.gameMillis;
}

} // End of anonymous namespace

uint32 runtimeClockTicksFromMillis(uint64 millis) {
	// Whole timer ticks first, then those ticks in hundredths of a second; 64-bit so that the
	// products cannot overflow for any millisecond count below 2^40 (34 years).
	const uint64 ticks = ((uint64)millis * 1193180ULL) / 65536000ULL;
	return (uint32)((ticks * 6553600ULL) / 1193180ULL);
}

uint32 getRuntimeMillis() {
	if (!::g_engine && !g_system)
		return 0;
	return (uint32)countedMillis();
}

uint32 getRuntimeClockTicks() {
	if (!g_system)
		return 0;
	return runtimeClockTicksFromMillis(countedMillis());
}

} // End of namespace Quorvaine
