#include "quorvaine/room/game_clock.h"

#include "common/system.h"

namespace Quorvaine {

uint32 runtimeClockTicksFromMillis(uint32 millis) {
	// Whole timer ticks first, then those ticks in hundredths of a second; 64-bit so that the
	// products cannot overflow for any 32-bit millisecond count.
	const uint64 ticks = ((uint64)millis * 1193180ULL) / 65536000ULL;
	return (uint32)((ticks * 6553600ULL) / 1193180ULL);
}

namespace {

// The host milliseconds spent paused before the current pause, and when that one began.
uint32 g_pausedMillis = 0;
uint32 g_pausedSince = 0;
bool g_paused = false;

} // End of anonymous namespace

uint32 getRuntimeMillis() {
	if (!g_system)
		return 0;
	const uint32 now = g_paused ? g_pausedSince : g_system->getMillis();
	return now - g_pausedMillis;
}

void pauseRuntimeClock(bool paused) {
	if (!g_system || paused == g_paused)
		return;
	const uint32 now = g_system->getMillis();
	if (paused)
		g_pausedSince = now;
	else
		g_pausedMillis += now - g_pausedSince;
	g_paused = paused;
}

void resetRuntimeClock() {
	g_pausedMillis = 0;
	g_pausedSince = 0;
	g_paused = false;
}

uint32 getRuntimeClockTicks() {
	if (!g_system)
		return 0;
	return runtimeClockTicksFromMillis(getRuntimeMillis());
}

} // End of namespace Quorvaine
