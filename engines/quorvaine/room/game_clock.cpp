#include "quorvaine/room/game_clock.h"

#include "common/system.h"
#include "engines/engine.h"

namespace Quorvaine {

uint32 runtimeClockTicksFromMillis(uint32 millis) {
	// Whole timer ticks first, then those ticks in hundredths of a second; 64-bit so that the
	// products cannot overflow for any 32-bit millisecond count.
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
	return runtimeClockTicksFromMillis(getRuntimeMillis());
}

} // End of namespace Quorvaine
