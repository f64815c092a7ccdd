#ifndef AUDIO_SEGAAUDIO_H
#define AUDIO_SEGAAUDIO_H

// The console's sound chips, played as one stereo stream on the host mixer: a six-channel
// four-operator FM synthesizer in two register parts with its two timers, and an eight-channel
// PCM player over its own 64 KB sample memory.

#include "audio/mixer.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/types.h"

namespace Audio {
class AudioStream;
}

// The code that drives the FM chip from its timers. The callbacks run on the audio side with
// the interface's lock held.
class SegaAudioPluginDriver {
public:
	virtual ~SegaAudioPluginDriver() {}
	virtual void timerCallback60Hz() {}
	virtual void timerCallbackA() {}
	virtual void timerCallbackB() {}
};

class SegaAudioInterface {
public:
	// Holds the interface's lock while it lives.
	class MutexLock {
	public:
		explicit MutexLock(Common::Mutex &mutex) : _mutex(&mutex) { _mutex->lock(); }
		MutexLock(MutexLock &&other) : _mutex(other._mutex) { other._mutex = nullptr; }
		~MutexLock() {
			if (_mutex)
				_mutex->unlock();
		}
		MutexLock(const MutexLock &) = delete;
		MutexLock &operator=(const MutexLock &) = delete;

	private:
		Common::Mutex *_mutex;
	};

	enum {
		kFMChannels = 6,
		kPCMChannels = 8,
		kPCMMemorySize = 0x10000,
		// Channel mask bits: 0-5 the FM channels, 8-15 the PCM channels.
		kMaskPCMShift = 8
	};

	// driver: none for an interface used for PCM only.
	SegaAudioInterface(Audio::Mixer *mixer, SegaAudioPluginDriver *driver);
	virtual ~SegaAudioInterface();

	// Starts the chips on the mixer; false when there is no mixer to play them on.
	virtual bool init();

	// part 0: global registers and channels 0-2; part 1: channels 3-5.
	virtual void writeReg(uint8 part, uint8 reg, uint8 value);
	virtual MutexLock stackLockMutex();

	// The channels (mask bits above) that follow the sound-effect volume instead of the music volume.
	virtual void setSoundEffectChanMask(int mask);
	// 0 to 255.
	virtual void setMusicVolume(int level);
	virtual void setSoundEffectVolume(int level);

	virtual void loadPCMData(uint16 address, const uint8 *data, uint16 length);
	// Plays from start x 256; an end mark (0xFF) continues at loop. step: 0x800 plays one
	// sample a chip sample. pan: left level in the low nibble, right in the high one.
	virtual void playPCMChannel(uint8 channel, uint8 start, uint16 loop, uint16 step, uint8 pan, uint8 volume);
	// Plays the stream's samples (the chip's format) until it ends, through bufferSize bytes of
	// sample memory at start x 256.
	virtual void playPCMStream(const Common::SharedPtr<Common::ReadStream> &stream, uint8 start, uint16 bufferSize,
	                           uint8 channel, uint16 step, uint8 pan, uint8 volume);
	virtual void stopPCMChannel(uint8 channel);
	virtual bool isPCMChannelPlaying(uint8 channel) const;

	// The chips' own sample rates.
	static const int kFMRate = 53267;
	static const int kPCMRate = 32552;

protected:
	// For a recording stand-in that plays nothing.
	SegaAudioInterface();

private:
	class Stream;
	friend class Stream;

	struct Operator {
		uint8 dt, mul, tl, ks, ar, dr, sr, sl, rr, am;
		bool keyOn;
		int envPhase; // 0 attack, 1 decay, 2 sustain, 3 release, 4 off
		double env;   // attenuation, 0 loudest to 1023 silent
		double phase; // cycles
		double out;
	};
	struct FMChannel {
		Operator ops[4]; // in the order S1, S2, S3, S4
		uint16 fnum;
		uint8 block;
		uint8 fnumLatch;
		uint8 algorithm, feedback;
		bool left, right;
		double fb[2];
	};
	struct PCMChannel {
		bool playing;
		uint32 pos;   // address x 2048
		uint16 loop;
		uint16 step;
		uint8 pan, volume;
		uint16 bufferStart, bufferSize;
		Common::SharedPtr<Common::ReadStream> stream;
	};

	void generate(int16 *buffer, int frames);
	void writeOperatorReg(FMChannel &ch, int op, uint8 reg, uint8 value);
	void keyOnOff(uint8 value);
	double operatorSample(FMChannel &ch, Operator &op, double modulation, double rateScale);
	void stepEnvelope(FMChannel &ch, Operator &op, double rateScale);
	double fmChannelSample(FMChannel &ch, double rateScale);
	int pcmSample(PCMChannel &ch, double stepScale);
	void runTimers(double chipSamples);
	double gainFor(int maskBit) const;

	Audio::Mixer *_mixer;
	SegaAudioPluginDriver *_driver;
	Common::Mutex _mutex;
	Common::ScopedPtr<Stream> _stream;
	Audio::SoundHandle _handle;
	bool _running;
	int _rate;

	FMChannel _fm[kFMChannels];
	uint8 _regs[2][256];
	uint16 _timerA;
	uint8 _timerB;
	uint8 _timerControl;
	double _timerACount, _timerBCount;

	uint8 _pcmMemory[kPCMMemorySize];
	PCMChannel _pcm[kPCMChannels];

	int _sfxMask;
	int _musicVolume, _sfxVolume;
};

#endif
