#include "quorvaine/room/game_clock.h"

#include "common/game-clock.h"
#include "common/system.h"
#include "engines/engine.h"

namespace Quorvaine {

namespace {

// The game's milliseconds, counted for the engine running (null: none) from its clock.
struct CountedClock {
	const void *owner = nullptr;
	Common::GameClock millis{kLongestClockStep};
};
CountedClock s_counted;

// The engine's unpaused clock; the host's without an engine.
uint32 engineMillis() {
	if (::g_engine)
		return ::g_engine->getUnpausedMillis();
	return g_system ? g_system->getMillis() : 0;
}

uint64 countedMillis() {
	const uint32 now = engineMillis();
	// Another engine, or a clock set back (a new host), counts from the clock as it is.
	if (s_counted.owner != ::g_engine || s_counted.millis.goesBack(now)) {
		s_counted.owner = ::g_engine;
		s_counted.millis.restart();
	}
	return s_counted.millis.count(now);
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
