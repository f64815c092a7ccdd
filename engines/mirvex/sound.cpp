#include "mirvex/sound.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/system.h"

namespace Mirvex {

// The base player has no sounds: nothing plays.
void Sound::play(int id, bool loop) {
	(void)id;
	(void)loop;
	stop();
}

void Sound::stop() {
}

bool Sound::isPlaying() {
	return false;
}

namespace {

const int kRate = 22050;
const int8 kLevel = 40;

} // End of anonymous namespace

SpeakerSound::SpeakerSound(OSystem *system, const bool *enabled) : _system(system), _enabled(enabled) {
}

SpeakerSound::~SpeakerSound() {
	stop();
}

Common::Array<SpeakerSound::Note> SpeakerSound::tune(int id) {
	typedef Common::Array<Note> T;
	switch (id) {
	case 1: // the airlock's lever
		return T({ { 220, 60 }, { 0, 20 }, { 180, 120 } });
	case 4: // the player fires
		return T({ { 1400, 30 }, { 1000, 30 }, { 700, 40 } });
	case 5: // a tank fires
		return T({ { 300, 40 }, { 200, 60 } });
	case 7: // a bump
		return T({ { 90, 50 } });
	case 9: // a hit, the crash
		return T({ { 120, 80 }, { 0, 20 }, { 100, 80 }, { 0, 20 }, { 80, 150 } });
	case 10: // the elevator
		return T({ { 440, 80 }, { 550, 80 } });
	case 12: // a slide
		return T({ { 660, 50 } });
	case 13: // a key, the dashboard
		return T({ { 1200, 25 } });
	case 17: // a failure
		return T({ { 200, 100 }, { 150, 150 } });
	case 18: // the teleporter
		return T({ { 300, 40 }, { 500, 40 }, { 700, 40 }, { 900, 40 }, { 1100, 40 } });
	case 25: // a door opens
		return T({ { 330, 60 }, { 392, 60 }, { 494, 90 } });
	default:
		return T();
	}
}

Common::Array<int8> SpeakerSound::samples(const Common::Array<Note> &notes, int rate) {
	Common::Array<int8> out;
	for (const Note &n : notes) {
		const uint32 count = (uint32)rate * n.ms / 1000;
		for (uint32 i = 0; i < count; i++) {
			// A square wave: the first half of each period high.
			const bool high = n.hz && (uint64)i * n.hz * 2 / (uint32)rate % 2 == 0;
			out.push_back(n.hz ? (high ? kLevel : (int8)-kLevel) : 0);
		}
	}
	return out;
}

void SpeakerSound::play(int id, bool loop) {
	stop();
	if (_enabled && !*_enabled)
		return;
	const Common::Array<Note> notes = tune(id);
	Audio::Mixer *mixer = _system ? _system->getMixer() : nullptr;
	if (notes.empty() || !mixer || !mixer->isReady())
		return;
	const Common::Array<int8> wave = samples(notes, kRate);
	// The raw stream frees its buffer with free().
	byte *buffer = (byte *)malloc(wave.size());
	if (!buffer)
		throw std::bad_alloc();
	memcpy(buffer, wave.data(), wave.size());
	Audio::SeekableAudioStream *raw = Audio::makeRawStream(buffer, wave.size(), kRate, 0, DisposeAfterUse::YES);
	Audio::AudioStream *stream = loop ? Audio::makeLoopingAudioStream(raw, Audio::Timestamp(), Audio::Timestamp(), 0) : raw;
	if (!stream)
		return;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &_handle, stream);
	_started = true;
	_loop = loop;
	// The tune's length is that of its samples, which the mixer's played time reaches exactly
	// at every output rate (the notes' milliseconds are whole frames at some rates, not others).
	_length = Audio::Timestamp((int)(wave.size() / kRate), (int)(wave.size() % kRate), kRate);
}

void SpeakerSound::stop() {
	if (_started && _system && _system->getMixer())
		_system->getMixer()->stopHandle(_handle);
	_started = false;
}

bool SpeakerSound::isPlaying() {
	if (!_started)
		return false;
	// What the mixer has played of the tune, not the clock since it began: after the program
	// stood still (the machine suspended, a disk holding it) the tune goes on where it was,
	// and a scene waiting for it waits for what is heard.
	Audio::Mixer *mixer = _system ? _system->getMixer() : nullptr;
	if (!mixer || !mixer->isSoundHandleActive(_handle) || (!_loop && mixer->getElapsedTime(_handle) >= _length))
		_started = false;
	return _started;
}

} // End of namespace Mirvex
