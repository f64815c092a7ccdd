/*
 * Turns text into 16-bit samples with two functions looked up in a host module, and plays them
 * through a queuing stream on the mixer. The constructor starts the engine and picks a voice;
 * say() synthesizes while holding _mutex, then queues the samples on the stream from
 * ensureStream(). The setters only store values for the next say(), so speech already queued keeps
 * its sound. Without an engine or mixer, say() returns true and nothing is spoken.
 */
#include "audio/tts.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/host-module.h"
#include "common/system.h"

#include <new>
#include <stdlib.h>
#include <string.h>

namespace Common {
namespace {

// The synthesizer lives in the host module "espeak" (see tts-espeak.cpp).
typedef int (*SpeechStart)(Array<TTSVoice> *voices);
typedef void (*SpeechSay)(const char *voice, int wordsPerMinute, int pitch, int volume, const String *text,
                          Array<int16> *pcm);

SpeechSay speechSay() {
	// Looked up once; a null result is kept too.
	static const SpeechSay say = findHostModuleFunction<SpeechSay>("espeak", "tavrinoSpeechSay");
	return say;
}

} // End of anonymous namespace

TextToSpeechManager::TextToSpeechManager(Audio::Mixer *mixer)
	: _mixer(mixer), _handle(new Audio::SoundHandle()), _stream(nullptr), _ready(false), _paused(false),
	  _sampleRate(0), _voice(0), _rate(0), _pitch(0), _volume(100) {
	if (!_mixer)
		_mixer = g_system ? g_system->getMixer() : nullptr;
	SpeechStart start = findHostModuleFunction<SpeechStart>("espeak", "tavrinoSpeechStart");
	// Both functions must be found before the engine starts, so say() can call speechSay() without
	// a null test once _ready is set.
	_sampleRate = start && speechSay() ? start(&_voices) : 0;
	_ready = _sampleRate > 0;
	if (_ready) {
		// The first English voice wins; without one, index 0 stays.
		for (uint i = 0; i < _voices.size(); ++i) {
			if (_voices[i].language == "en" || _voices[i].language == "en-gb") {
				_voice = i;
				break;
			}
		}
		if (_voices.empty())
			_ready = false;
	}
}

TextToSpeechManager::~TextToSpeechManager() {
	stop();
}

Audio::QueuingAudioStream *TextToSpeechManager::ensureStream() {
	if (!_mixer)
		return nullptr;
	// The mixer owns the stream and deletes it when playback ends, so the handle is checked before
	// _stream is used again.
	if (_stream && _mixer->isSoundHandleActive(*_handle))
		return _stream;
	_stream = Audio::makeQueuingAudioStream(_sampleRate, false);
	if (_stream)
		_mixer->playStream(Audio::Mixer::kSpeechSoundType, _handle.get(), _stream, -1,
		                   Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES);
	// Text said during a pause stays silent until resume().
	if (_paused)
		_mixer->pauseHandle(*_handle, true);
	return _stream;
}

bool TextToSpeechManager::say(const String &text, Action action) {
	StackLock lock(_mutex);
	if (!_ready || !_mixer || text.empty())
		return true;
	bool speaking = _stream && _mixer->isSoundHandleActive(*_handle) && _stream->numQueuedStreams() > 0;
	if (action == DROP && speaking)
		return true;
	if ((action == INTERRUPT_NO_REPEAT || action == QUEUE_NO_REPEAT) && speaking && text == _lastText)
		return true;
	if (action == INTERRUPT || action == INTERRUPT_NO_REPEAT) {
		if (_stream)
			_mixer->stopHandle(*_handle);
		_stream = nullptr;
	}

	Array<int16> pcm;
	const char *voice = _voice < _voices.size() ? _voices[_voice].name.c_str() : nullptr;
	// The division truncates toward zero: rate -100 gives 88 words a minute, 0 gives 175 and 100
	// gives 262. Pitch -100..100 becomes 0..100.
	speechSay()(voice, 175 + _rate * 175 / 200, 50 + _pitch / 2, (int)_volume, &text, &pcm);
	_lastText = text;
	if (pcm.empty())
		return true;
	Audio::QueuingAudioStream *s = ensureStream();
	if (!s)
		return true;
	uint32 bytes = pcm.size() * 2;
	byte *buf = (byte *)malloc(bytes);
	if (!buf)
		throw std::bad_alloc();
	// Stored low byte first on any host, to match the flags given to queueBuffer().
	for (uint32 i = 0; i < pcm.size(); ++i)
		WRITE_LE_UINT16(buf + 2 * i, (uint16)pcm[i]);
	// The stream takes over buf and frees it after playing.
	s->queueBuffer(buf, bytes, DisposeAfterUse::YES, Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN);
	return true;
}

bool TextToSpeechManager::stop() {
	StackLock lock(_mutex);
	if (_mixer && _stream)
		_mixer->stopHandle(*_handle);
	_stream = nullptr;
	// Unlike an interrupting say(), stop() also ends a pause.
	_paused = false;
	return true;
}

bool TextToSpeechManager::pause() {
	StackLock lock(_mutex);
	_paused = true;
	if (_mixer && _stream)
		_mixer->pauseHandle(*_handle, true);
	return true;
}

bool TextToSpeechManager::resume() {
	StackLock lock(_mutex);
	_paused = false;
	if (_mixer && _stream)
		_mixer->pauseHandle(*_handle, false);
	return true;
}

bool TextToSpeechManager::isSpeaking() {
	StackLock lock(_mutex);
	return _mixer && _stream && _mixer->isSoundHandleActive(*_handle) && _stream->numQueuedStreams() > 0;
}

void TextToSpeechManager::setVoice(uint index) {
	StackLock lock(_mutex);
	if (index < _voices.size())
		_voice = index;
}

void TextToSpeechManager::setRate(int rate) {
	StackLock lock(_mutex);
	_rate = rate < -100 ? -100 : (rate > 100 ? 100 : rate);
}

void TextToSpeechManager::setPitch(int pitch) {
	StackLock lock(_mutex);
	_pitch = pitch < -100 ? -100 : (pitch > 100 ? 100 : pitch);
}

void TextToSpeechManager::setVolume(uint volume) {
	StackLock lock(_mutex);
	_volume = volume > 100 ? 100 : volume;
}

} // End of namespace Common
