// The emulated 100 Hz timer: the host's milliseconds turned into periods of the 1193182 Hz
// interval timer divided by 11931, with the exact remainder carried from frame to frame, and
// the tick counts of the last four frames.

#include "common/system.h"
#include "common/util.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint64 kClockTimesThousand = 1193182000ULL;
const uint64 kPeriod = 11931000000ULL; // 11931 x 10^6
// The ticks any frame may count (500 ms: a slow machine's heavy frame or a disk read, which
// counts in full, and as much as the host's timers make up after a stall), and the factor over
// the longest of the last four frames that a run of slower frames grows the limit by.
const uint32 kFrameTicksAlways = 50;
const uint32 kFrameTicksGrowth = 2;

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

uint32 NibraEngine::frameTickLimit() const {
	uint32 longest = 0;
	for (uint16 t : _frameTicks)
		longest = MAX<uint32>(longest, t);
	return MIN<uint32>(MAX<uint32>(kFrameTicksAlways, longest * kFrameTicksGrowth), 0x7FFF);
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

bool NibraEngine::midiPlyrStart() {
	if (!_midiFile)
		return false;
	midiPlyrStop();
	_midiDriver.reset(new MidiPlyrDriver(_engineVersion == 3 ? 1 : 0));
	if (!_midiDriver->musicStart(_midiFileVariant)) {
		_midiDriver.reset();
		return false;
	}
	_midiTime = _lastMidiTime = 0;
	_midiDriver->setTimeCounter(0);
	return true;
}

void NibraEngine::midiPlyrStop() {
	if (!_midiDriver)
		return;
	_midiDriver->musicEnd();
	_midiDriver.reset();
}

void NibraEngine::midiSetTimeScale(int16 scale) {
	if (scale == 0) {
		_midiTimeScale = 1024;
		return;
	}
	_midiTimeScale = CLIP<int32>((scale * _midiTimeScale) >> 10, 100, 10000);
}

// The frame's time step: the MIDI driver's 10 ms counter paces the frames. The frame waits,
// taking in the host's events every millisecond, until the counter moved (the milliseconds in
// which neither an event nor the driver's timer can come are passed at once). The MIDI timer
// queue's due key bits are raised at the new time.
uint16 NibraEngine::midiTick(uint32 periods) {
	const uint32 previous = _lastMidiTime;
	if (!_midiDriver) {
		// Without a MIDI driver the emulated timer itself paces the frame.
		for (bool waited = false; periods == 0; waited = true) {
			if (waited ? processEventsAgain() : processEvents())
				return 0;
			g_system->delayMillis(1);
			periods = timerAdvance();
		}
		periods = MIN<uint32>(periods, frameTickLimit());
		_midiTime = _lastMidiTime = previous + periods;
		return midiTickFinish(previous);
	}
	if (_engineVersion == 3) {
		// The wave output's drift is paid out a step a tick on both driver counters.
		const int16 step = midiGetCounterAdjustment();
		if (step != 0)
			_midiDriver->adjustCounters(step);
	}
	for (bool waited = false;; waited = true) {
		_midiTime = _midiDriver->getTimeCounter();
		if (_engineVersion == 3 ? _midiTime > previous : _midiTime != previous)
			break;
		if (waited ? processEventsAgain() : processEvents())
			return 0;
		g_system->delayMillis(waitStepMillis());
	}
	_lastMidiTime = _midiTime;
	return midiTickFinish(previous);
}

uint16 NibraEngine::midiTickFinish(uint32 previous) {
	_eventQueue.baseTime = (int32)_lastMidiTime;
	// The driver's counter moved on by every tick of a stall (the music went on with it); the
	// frame counts at most the limit of them.
	const int32 moved = (int32)(_lastMidiTime - previous);
	int16 elapsed = moved <= 0 ? 1 : (int16)MIN<uint32>((uint32)moved, frameTickLimit());
	if (_midiTimeScale != 1024) {
		int16 scaled = (int16)(((int32)elapsed * _midiTimeScale) >> 10);
		if (scaled == 0)
			scaled = 1;
		if (scaled != elapsed) {
			_midiTime += scaled - elapsed;
			if (_midiDriver)
				_midiDriver->setTimeCounter(_midiTime);
			_lastMidiTime += scaled - elapsed;
			_eventQueue.baseTime = (int32)_lastMidiTime;
			elapsed = scaled;
		}
	}
	midiQueueFireDue(_eventQueue, (int32)_lastMidiTime);
	return (uint16)elapsed;
}

} // End of namespace Nibra
