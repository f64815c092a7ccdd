/*
 * Feeds unsigned 8-bit mono samples to a queuing stream and reports each buffer as it finishes.
 * playSound gives the stream a copy but remembers the caller's pointer, which pollSound hands back
 * in order for the sound event. A buffer counts as finished when the stream has let go of it and
 * its computed deadline has passed, in either order. _soundQueued, _soundDurations and
 * _soundBuffers describe the same queue and have to change together.
 */
#include <stdlib.h>
#include <new>
#include <string.h>

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const int kSoundRate = 22050;
const int kDrainWaits = 5000;

Audio::QueuingAudioStream *makeHostStream() {
	return Audio::makeQueuingAudioStream(kSoundRate, false);
}

XpLib::SoundStreamFactory g_streamFactory = makeHostStream;

} // End of anonymous namespace

void XpLib::setSoundStreamFactory(SoundStreamFactory factory) {
	// Null brings back the default. A stream already running is not replaced until the next
	// startSoundStream.
	g_streamFactory = factory ? factory : makeHostStream;
}

void XpLib::startSoundStream() {
	_soundStream.reset(g_streamFactory());
	if (_soundStream && _engine->_mixer)
		_engine->_mixer->playStream(Audio::Mixer::kSFXSoundType, &_soundHandle, _soundStream.get(), -1, 255, 0,
		                            DisposeAfterUse::NO, false, false);
}

bool XpLib::initSound() {
	_soundQueued = 0;
	_soundCompleted = 0;
	_soundState = 0;
	_soundPaused = 0;
	startSoundStream();
	return true;
}

void XpLib::shutdownSound() {
	// The mixer plays the stream without owning it, so it must stop before the reset frees it.
	if (_engine->_mixer)
		_engine->_mixer->stopHandle(_soundHandle);
	_soundStream.reset();
	_soundDurations.clear();
	_soundBuffers.clear();
	_soundQueued = 0;
}

bool XpLib::playSound(const byte *data, uint32 size, int16 rate) {
	if (!_soundStream || rate != kSoundRate)
		return false;
	OSystem *system = _engine->_system;
	int waits = 0;
	while (_soundStream->numQueuedStreams() >= (uint32)kMaxQueuedSounds) {
		byte *finished = nullptr;
		// Sounds that finish during the wait are posted here, because pollSound reports each one
		// only once.
		if (pollSound(&finished))
			postEvent(kXPEventSoundDone, 0, finished);
		system->delayMillis(1);
		if (++waits > kDrainWaits) {
			warning("XpLib::playSound(): drain timeout");
			return false;
		}
	}
	// The stream disposes of the copy with free(), so it has to come from malloc.
	byte *copy = (byte *)malloc(size ? size : 1);
	if (!copy)
		throw std::bad_alloc();
	memcpy(copy, data, size);
	_soundStream->queueBuffer(copy, size, DisposeAfterUse::YES, Audio::FLAG_UNSIGNED);
	// 11025 bytes last 500 ms. The product is 64-bit because size * 1000 passes 32 bits beyond
	// about 4.29 million bytes.
	uint32 duration = (uint32)((uint64)size * 1000 / rate);
	// Only the first buffer sets the deadline here; pollSound derives those that follow.
	if (_soundQueued == 0) {
		uint32 now = gameMillis();
		_soundStartTime = now;
		_soundDeadline = now + duration;
		// For a sound queued during a pause, resumeSound must add only the time since now.
		if (_soundPaused)
			_soundPauseTime = now;
	}
	_soundQueued++;
	_soundDurations.push_back(duration);
	_soundBuffers.push_back(const_cast<byte *>(data));
	return true;
}

bool XpLib::pollSound(byte **buffer) {
	if (buffer)
		*buffer = nullptr;
	if (_soundQueued == 0 || _soundPaused || !_soundStream)
		return false;
	int32 active = (int32)_soundStream->numQueuedStreams();
	_soundCompleted = MAX<int32>(_soundCompleted, _soundQueued - active);
	uint32 now = gameMillis();
	debug(5, "pollSound: queued=%d active=%d completed=%d state=%d deadline=%u now=%u", _soundQueued, active,
	      _soundCompleted, _soundState, _soundDeadline, now);
	bool ready = false;
	// State 1 means the stream finished first, 2 that the deadline passed first, and 0 neither.
	// The second sign completes the pair, and both can arrive in one call.
	if (_soundCompleted > 0) {
		if (_soundState == 0) {
			_soundState = 1;
		} else if (_soundState == 2) {
			_soundState = 0;
			ready = true;
		}
	}
	if (!ready && Common::timeReached(now, _soundDeadline)) {
		if (_soundState == 0) {
			_soundState = 2;
		} else if (_soundState == 1) {
			_soundState = 0;
			ready = true;
		}
	}
	if (!ready)
		return false;

	byte *front = nullptr;
	if (!_soundBuffers.empty())
		front = _soundBuffers.remove_at(0);
	if (buffer)
		*buffer = front;
	_soundCompleted--;
	_soundQueued--;
	if (!_soundDurations.empty())
		_soundDurations.remove_at(0);
	if (_soundQueued == 0)
		return true;
	int32 next = _soundDurations.empty() ? 0 : (int32)_soundDurations[0];
	int32 span = (int32)(_soundDeadline - _soundStartTime);
	// The next duration is shortened by the smaller of a tenth of itself and a fiftieth of the
	// last span: 500 ms after a span of 1000 adds 500 - 20 = 480.
	if (span > 0)
		_soundDeadline = _soundDeadline + next - MIN<int32>(next / 10, span / 50);
	else
		_soundDeadline = _soundStartTime + next;
	_soundStartTime = gameMillis();
	return true;
}

bool XpLib::pauseSound() {
	// A second pause must not move the start time, or resumeSound would make up too little.
	if (_soundPaused)
		return true;
	_soundPaused = 1;
	_soundPauseTime = gameMillis();
	if (_engine->_mixer)
		_engine->_mixer->pauseHandle(_soundHandle, true);
	return true;
}

bool XpLib::resumeSound() {
	// Only a pause moves the deadline: without one there is no time to make up for.
	if (_soundQueued > 0 && _soundPaused)
		_soundDeadline += gameMillis() - _soundPauseTime;
	_soundPaused = 0;
	if (_engine->_mixer)
		_engine->_mixer->pauseHandle(_soundHandle, false);
	return true;
}

bool XpLib::stopSound() {
	if (_engine->_mixer)
		_engine->_mixer->stopHandle(_soundHandle);
	_soundQueued = 0;
	_soundPaused = 0;
	_soundCompleted = 0;
	_soundState = 0;
	_soundPauseTime = 0;
	_soundDurations.clear();
	_soundBuffers.clear();
	uint32 value;
	byte *data;
	// getEvent pumps and so polls the sound; with the count already 0 no new sound event can
	// appear while the old ones are drained.
	while (getEvent(kXPEventSoundDone, value, &data) == kXPEventSoundDone) {
	}
	startSoundStream();
	return true;
}

} // End of namespace Quon
