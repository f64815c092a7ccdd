// Sound cues: each marker the decoder reads becomes a cue with the sample at which it was
// decoded and the time at which it will be heard; once a tick the due cues are published in
// the current sound cue. Also the drift between the wave output and the music driver's sound
// clock, and the sound side's per-tick entry.

#include "audio/mixer.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

const uint kCuesNewest = 39;
const uint kCuesOlder = 19;

} // End of anonymous namespace

uint NibraEngine::soundCueCapacity() const {
	return _engineVersion == 3 ? kCuesNewest : kCuesOlder;
}

uint32 NibraEngine::soundClockNow() {
	if (_midiDriver)
		return _midiDriver->getVocCounter();
	if (!_mixer)
		return 0;
	return (_mixer->getSoundElapsedTime(_soundHandle) + 9) / 10;
}

void NibraEngine::soundPushCue(uint16 id, int32 position) {
	if (_engineVersion == 3) {
		if (_soundCues.size() >= kCuesNewest)
			_soundCues.pop_back();
		if (!_soundCues.empty() && _soundCues.back().id == id)
			return;
	} else if (_soundCues.size() >= kCuesOlder) {
		return;
	}
	_soundSampleRate = soundCurrentRate();
	SoundCue cue;
	cue.id = id;
	cue.position = position;
	cue.time = _soundSampleRate ? (int32)((int64)position * 100 / (int64)_soundSampleRate) : 0;
	_soundCues.push_back(cue);
}

void NibraEngine::soundCueTick() {
	const int32 limit = (int32)soundClockNow() - 2;
	bool fired = false;
	while (!_soundCues.empty() && _soundCues[0].time < limit && (_soundCues[0].id == 1 || _soundCues[0].id == 2)) {
		_currentSoundCue = _soundCues[0].id;
		_soundCues.remove_at(0);
		fired = true;
	}
	if (fired || _soundCues.empty() || _soundCues[0].time >= limit)
		return;
	_currentSoundCue = _soundCues[0].id;
	if (_currentSoundCue != 0) {
		_soundCues.remove_at(0);
		return;
	}
	// The end of the sound.
	if (_engineVersion == 3)
		soundPrepareQueuePlayback();
	else if (_gulvernMode)
		soundStopPlayback();
	else
		waveOutReset();
	_soundStreamer->setStopped(true);
	_soundCues.clear();
}

void NibraEngine::soundAdvanceTick() {
	if (_engineVersion == 3) {
		if (_soundTimingActive)
			soundUpdateVocTiming();
		soundServiceWaveBuffers();
	} else if (_gulvernMode) {
		soundUpdateVocTiming();
		soundServiceWaveBuffers();
	} else {
		soundUnprepareHeader();
	}
	soundCueTick();
}

void NibraEngine::soundUpdateVocTiming() {
	if (_soundTimingSuspended || (_engineVersion == 3 && !_soundTimingActive) || !_midiDriver)
		return;
	uint32 snapshot = 0;
	uint16 blocks = 0;
	_midiDriver->vocSrGetCounters(snapshot, blocks);
	if (blocks == 0)
		return;
	_soundBlocksPlayed = (uint16)(_soundBlocksPlayed + blocks);
	const uint32 elapsed = snapshot - _soundClockBase;
	_midiDriver->vocSrResetBlockNo();
	const uint32 rate = soundCurrentRate();
	if (rate == 0)
		return;
	// The hundredths of a second that this many 16000-byte buffers last.
	const uint32 expected = (uint32)_soundBlocksPlayed * 1600000u / rate;
	if (_engineVersion == 3)
		_midiCounterAdjust = (int16)(uint16)(expected - elapsed);
}

int16 NibraEngine::midiGetCounterAdjustment() {
	if (_midiCounterAdjust == 0)
		return 0;
	int16 step = _midiCounterAdjust > 0 ? 1 : -1;
	if (_midiCounterAdjust > 5 || _midiCounterAdjust < -5)
		step *= 2;
	_midiCounterAdjust -= step;
	return step;
}

} // End of namespace Nibra
