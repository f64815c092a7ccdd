#ifndef AUDIO_PCSPK_H
#define AUDIO_PCSPK_H

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/mutex.h"

namespace Audio {

// The PC speaker: one tone at a time, as a mono audio stream.
class PCSpeaker : public AudioStream {
public:
	enum WaveForm {
		kWaveFormSquare = 0,
		kWaveFormSine,
		kWaveFormSaw,
		kWaveFormTriangle,
		kWaveFormSilence
	};

	// With no mixer given, the host mixer (if any) plays it once init() is called.
	explicit PCSpeaker(int rate = 44100, Mixer *mixer = nullptr);
	~PCSpeaker() override;

	// Starts playing on the mixer; false when the host has no ready mixer. The stream can
	// also be read directly (tests).
	bool init();
	void quit();

	// A tone of freq Hz for length microseconds (-1: until stop or the next play). The new
	// tone replaces the one playing.
	void play(WaveForm wave, float freq, int32 length);
	// Ends the tone after delay microseconds (0: now).
	void stop(int32 delay = 0);
	// 0..255; the default is 255.
	void setVolume(byte volume);
	bool isPlaying() const;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }

private:
	mutable Common::Mutex _mutex;
	const int _rate;
	Mixer *_mixer;
	SoundHandle _handle;
	bool _started;
	WaveForm _wave;
	double _phase;     // 0..1 within the period
	double _phaseStep; // per sample
	int64 _remaining;  // samples left; -1 for no end
	int64 _stopAfter;  // samples until a delayed stop; -1 none
	byte _volume;
};

} // End of namespace Audio

#endif
