#ifndef AUDIO_TTS_H
#define AUDIO_TTS_H

#include "common/array.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/str.h"

namespace Audio {
class Mixer;
class QueuingAudioStream;
class SoundHandle;
}

namespace Common {

struct TTSVoice {
	enum Gender { MALE = 0, FEMALE = 1, UNKNOWN_GENDER = 2 };
	String name;
	String language;
	Gender gender;
};

// Speech from text, played as speech on a mixer. When no speech engine data is installed the
// manager still works: every call succeeds and nothing is ever spoken (isSpeaking stays false).
class TextToSpeechManager {
public:
	enum Action {
		INTERRUPT = 0,           // stop what is being said, say this
		QUEUE = 1,               // say this after what is being said
		DROP = 2,                // say this only when nothing is being said
		INTERRUPT_NO_REPEAT = 3, // as INTERRUPT, unless this very text is being said
		QUEUE_NO_REPEAT = 4      // as QUEUE, unless this text was the last one queued
	};

	// Null: the host mixer (if any).
	explicit TextToSpeechManager(Audio::Mixer *mixer = nullptr);
	virtual ~TextToSpeechManager();

	// The text is UTF-8.
	virtual bool say(const String &text, Action action = INTERRUPT);
	virtual bool stop();
	virtual bool pause();
	virtual bool resume();
	virtual bool isSpeaking();
	virtual bool isPaused() const { return _paused; }
	// Whether speech can be produced at all.
	bool isReady() const { return _ready; }

	virtual void setVoice(uint index);
	uint getVoiceIndex() const { return _voice; }
	const Array<TTSVoice> &getVoicesArray() const { return _voices; }
	// -100..100 (0 normal); values outside are clamped.
	virtual void setRate(int rate);
	int getRate() const { return _rate; }
	// -100..100 (0 normal).
	virtual void setPitch(int pitch);
	int getPitch() const { return _pitch; }
	// 0..100.
	virtual void setVolume(uint volume);
	uint getVolume() const { return _volume; }

private:
	Audio::QueuingAudioStream *ensureStream();

	Mutex _mutex;
	Audio::Mixer *_mixer;
	ScopedPtr<Audio::SoundHandle> _handle;
	Audio::QueuingAudioStream *_stream;
	bool _ready;
	bool _paused;
	int _sampleRate;
	Array<TTSVoice> _voices;
	uint _voice;
	int _rate;
	int _pitch;
	uint _volume;
	String _lastText;
};

} // End of namespace Common

#endif
