#include "quorvaine/room/game_clock.h"

#include "common/clock.h"
#include "common/system.h"
#include "engines/engine.h"

namespace Quorvaine {

namespace {

// The milliseconds getRuntimeClockTicks counts for the engine running (null: none).
struct CountedClock {
	const void *owner = nullptr;
	Common::ClockExtender millis;
};
CountedClock s_counted;

} // End of anonymous namespace

uint32 runtimeClockTicksFromMillis(uint64 millis) {
	// Whole timer ticks first, then those ticks in hundredths of a second; 64-bit so that the
	// products cannot overflow for any millisecond count below 2^40 (34 years).
	const uint64 ticks = ((uint64)millis * 1193180ULL) / 65536000ULL;
	return (uint32)((ticks * 6553600ULL) / 1193180ULL);
}

uint32 getRuntimeMillis() {
	if (::g_engine)
		return ::g_engine->getUnpausedMillis();
	return g_system ? g_system->getMillis() : 0;
}

uint32 getRuntimeClockTicks() {
	if (!g_system)
		return 0;
	const uint32 now = getRuntimeMillis();
	// Another engine, or a clock set back (a new host), counts from the clock as it is.
	if (s_counted.owner != ::g_engine || s_counted.millis.goesBack(now)) {
		s_counted.owner = ::g_engine;
		s_counted.millis.restart();
	}
	return runtimeClockTicksFromMillis(s_counted.millis.extend(now));
}

} // End of namespace Quorvaine
