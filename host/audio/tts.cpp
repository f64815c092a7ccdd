#include "audio/tts.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/system.h"

#include <espeak-ng/speak_lib.h>
#include <mutex>
#include <stdlib.h>
#include <string.h>

namespace Common {
namespace {

// The speech engine is one per process; it is set up once and used under this lock.
std::mutex g_engineMutex;
int g_engineRate = -1; // -1 not tried, 0 unavailable
Array<int16> *g_collect = nullptr;

int synthCallback(short *wav, int numSamples, espeak_EVENT *events) {
	(void)events;
	if (wav && numSamples > 0 && g_collect) {
		for (int i = 0; i < numSamples; ++i)
			g_collect->push_back(wav[i]);
	}
	return 0;
}

int engineRate() {
	if (g_engineRate < 0) {
		int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0);
		g_engineRate = rate > 0 ? rate : 0;
		if (g_engineRate)
			espeak_SetSynthCallback(synthCallback);
	}
	return g_engineRate;
}

Audio::SoundHandle &handleOf(void *p) {
	return *static_cast<Audio::SoundHandle *>(p);
}

} // End of anonymous namespace

TextToSpeechManager::TextToSpeechManager(Audio::Mixer *mixer)
	: _mixer(mixer), _handle(new Audio::SoundHandle()), _stream(nullptr), _ready(false), _paused(false),
	  _sampleRate(0), _voice(0), _rate(0), _pitch(0), _volume(100) {
	if (!_mixer)
		_mixer = g_system ? g_system->getMixer() : nullptr;
	std::lock_guard<std::mutex> lock(g_engineMutex);
	_sampleRate = engineRate();
	_ready = _sampleRate > 0;
	if (_ready) {
		const espeak_VOICE **list = espeak_ListVoices(nullptr);
		for (int i = 0; list && list[i]; ++i) {
			TTSVoice v;
			v.name = list[i]->name ? list[i]->name : "";
			// The languages field is a priority byte followed by a language name.
			v.language = (list[i]->languages && list[i]->languages[0]) ? list[i]->languages + 1 : "";
			v.gender = list[i]->gender == 1 ? TTSVoice::MALE : (list[i]->gender == 2 ? TTSVoice::FEMALE : TTSVoice::UNKNOWN_GENDER);
			_voices.push_back(v);
		}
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
	delete &handleOf(_handle);
}

Audio::QueuingAudioStream *TextToSpeechManager::ensureStream() {
	if (!_mixer)
		return nullptr;
	if (_stream && _mixer->isSoundHandleActive(handleOf(_handle)))
		return _stream;
	_stream = Audio::makeQueuingAudioStream(_sampleRate, false);
	if (_stream)
		_mixer->playStream(Audio::Mixer::kSpeechSoundType, &handleOf(_handle), _stream, -1,
		                   Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES);
	if (_paused)
		_mixer->pauseHandle(handleOf(_handle), true);
	return _stream;
}

void TextToSpeechManager::applySettings() {
	// Called with the engine lock held.
	if (_voice < _voices.size())
		espeak_SetVoiceByName(_voices[_voice].name.c_str());
	espeak_SetParameter(espeakRATE, 175 + _rate * 175 / 200, 0); // 87..262 words a minute
	espeak_SetParameter(espeakPITCH, 50 + _pitch / 2, 0);          // 0..100
	espeak_SetParameter(espeakVOLUME, (int)_volume, 0);
}

bool TextToSpeechManager::say(const String &text, Action action) {
	StackLock lock(_mutex);
	if (!_ready || !_mixer || text.empty())
		return true;
	bool speaking = _stream && _mixer->isSoundHandleActive(handleOf(_handle)) && _stream->numQueuedStreams() > 0;
	if (action == DROP && speaking)
		return true;
	if ((action == INTERRUPT_NO_REPEAT || action == QUEUE_NO_REPEAT) && speaking && text == _lastText)
		return true;
	if (action == INTERRUPT || action == INTERRUPT_NO_REPEAT) {
		if (_stream)
			_mixer->stopHandle(handleOf(_handle));
		_stream = nullptr;
	}

	Array<int16> pcm;
	{
		std::lock_guard<std::mutex> engine(g_engineMutex);
		applySettings();
		g_collect = &pcm;
		espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
		espeak_Synchronize();
		g_collect = nullptr;
	}
	_lastText = text;
	if (pcm.empty())
		return true;
	Audio::QueuingAudioStream *s = ensureStream();
	if (!s)
		return true;
	uint32 bytes = pcm.size() * 2;
	byte *buf = (byte *)malloc(bytes);
	for (uint32 i = 0; i < pcm.size(); ++i)
		WRITE_LE_UINT16(buf + 2 * i, (uint16)pcm[i]);
	s->queueBuffer(buf, bytes, DisposeAfterUse::YES, Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN);
	return true;
}

bool TextToSpeechManager::stop() {
	StackLock lock(_mutex);
	if (_mixer && _stream)
		_mixer->stopHandle(handleOf(_handle));
	_stream = nullptr;
	_paused = false;
	return true;
}

bool TextToSpeechManager::pause() {
	StackLock lock(_mutex);
	_paused = true;
	if (_mixer && _stream)
		_mixer->pauseHandle(handleOf(_handle), true);
	return true;
}

bool TextToSpeechManager::resume() {
	StackLock lock(_mutex);
	_paused = false;
	if (_mixer && _stream)
		_mixer->pauseHandle(handleOf(_handle), false);
	return true;
}

bool TextToSpeechManager::isSpeaking() {
	StackLock lock(_mutex);
	return _mixer && _stream && _mixer->isSoundHandleActive(handleOf(_handle)) && _stream->numQueuedStreams() > 0;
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
