// The emulated 100 Hz timer: the host's milliseconds turned into periods of the 1193182 Hz
// interval timer divided by 11931, with the exact remainder carried from frame to frame, and
// the tick counts of the last four frames.

#include "common/system.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint64 kClockTimesThousand = 1193182000ULL;
const uint64 kPeriod = 11931000000ULL; // 11931 x 10^6

} // End of anonymous namespace

void NibraEngine::timerInit() {
	if (_timerReady)
		return;
	_timerAccumulator = 0;
	_timerLastMillis = g_system->getMillis();
	_timerReady = 1;
}

void NibraEngine::timerShutdown() {
	_timerReady = 0;
}

uint32 NibraEngine::timerAdvance() {
	const uint32 now = g_system->getMillis();
	const uint32 elapsed = now - _timerLastMillis;
	_timerLastMillis = now;
	_timerAccumulator += (uint64)elapsed * kClockTimesThousand;
	const uint64 periods = _timerAccumulator / kPeriod;
	_timerAccumulator %= kPeriod;
	return (uint32)MIN<uint64>(periods, 0xFFFF);
}

uint16 NibraEngine::timerTick() {
	uint32 periods = timerAdvance();
	if (periods >= 1 && shouldQuit())
		return 0;
	_frameTicks[3] = _frameTicks[2];
	_frameTicks[2] = _frameTicks[1];
	_frameTicks[1] = _frameTicks[0];
	_frameTicks[0] = midiTick(periods);
	return _frameTicks[0];
}

uint16 NibraEngine::midiTick(uint32 periods) {
	// Without a MIDI driver whose counter could pace the frame, the emulated timer itself
	// does: the frame waits, taking in the host's events, until at least one period passed.
	while (periods == 0) {
		processEvents();
		if (shouldQuit())
			return 0;
		g_system->delayMillis(1);
		periods = timerAdvance();
	}
	_lastMidiTime += periods;
	return (uint16)periods;
}

} // End of namespace Nibra
