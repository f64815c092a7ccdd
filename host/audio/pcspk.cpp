/*
 * Generates one tone at a time as an endless mono stream. play() and stop() turn times into sample
 * counts, and readBuffer counts them down while it computes the waveform, so a tone advances only
 * as it is read. The mixer does not own the stream, so the destructor has to withdraw it through
 * quit().
 */
#include "audio/pcspk.h"
#include "common/system.h"

#include <math.h>

namespace Audio {

PCSpeaker::PCSpeaker(int rate, Mixer *mixer)
	: _rate(rate > 0 ? rate : 44100), _mixer(mixer), _started(false), _wave(kWaveFormSquare), _phase(0),
	  _phaseStep(0), _remaining(0), _stopAfter(-1), _volume(255) {
}

PCSpeaker::~PCSpeaker() {
	quit();
}

bool PCSpeaker::init() {
	if (_started)
		return true;
	if (!_mixer)
		_mixer = g_system ? g_system->getMixer() : nullptr;
	if (!_mixer || !_mixer->isReady())
		return false;
	_mixer->playStream(Mixer::kPlainSoundType, &_handle, this, -1, Mixer::kMaxChannelVolume, 0, DisposeAfterUse::NO, true);
	_started = true;
	return true;
}

void PCSpeaker::quit() {
	// _mutex is not held here: readBuffer takes it while the mixer holds its own mutex, and the
	// opposite order could deadlock.
	if (_started && _mixer)
		_mixer->stopHandle(_handle);
	_started = false;
}

void PCSpeaker::play(WaveForm wave, float freq, int32 length) {
	Common::StackLock lock(_mutex);
	_wave = wave;
	_phase = 0;
	_phaseStep = freq > 0 ? (double)freq / _rate : 0;
	// 1000 microseconds at 44100 Hz give 44 samples; the product needs 64 bits, as 100000 * 44100
	// already exceeds 32.
	_remaining = length < 0 ? -1 : (int64)length * _rate / 1000000;
	_stopAfter = -1;
}

void PCSpeaker::stop(int32 delay) {
	Common::StackLock lock(_mutex);
	if (delay <= 0)
		_remaining = 0;
	else
		_stopAfter = (int64)delay * _rate / 1000000;
}

void PCSpeaker::setVolume(byte volume) {
	Common::StackLock lock(_mutex);
	_volume = volume;
}

bool PCSpeaker::isPlaying() const {
	Common::StackLock lock(_mutex);
	return _remaining != 0;
}

int PCSpeaker::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	const double amp = _volume * 64.0;
	for (int i = 0; i < numSamples; ++i) {
		// Tested before the countdown, so a delay of n samples still lets n more through.
		if (_stopAfter == 0) {
			_remaining = 0;
			_stopAfter = -1;
		}
		if (_stopAfter > 0)
			--_stopAfter;
		if (_remaining == 0 || _phaseStep <= 0) {
			buffer[i] = 0;
			continue;
		}
		double v;
		switch (_wave) {
		case kWaveFormSquare: v = _phase < 0.5 ? 1.0 : -1.0; break;
		case kWaveFormSine: v = sin(_phase * 2 * M_PI); break;
		case kWaveFormSaw: v = 2 * _phase - 1; break;
		case kWaveFormTriangle: v = _phase < 0.5 ? 4 * _phase - 1 : 3 - 4 * _phase; break;
		// kWaveFormSilence lands here: the output is zero, but the tone's length still counts
		// down.
		default: v = 0; break;
		}
		buffer[i] = (int16)(v * amp);
		_phase += _phaseStep;
		_phase -= floor(_phase);
		if (_remaining > 0)
			--_remaining;
	}
	return numSamples;
}

} // End of namespace Audio
