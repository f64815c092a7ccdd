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
		uint8 envPhase; // attack, decay, sustain, release, off
		uint8 keyCode;  // of the frequency the operator plays
		uint8 egRate;   // of the envelope's phase, 0-63
		uint16 env;     // attenuation, 0 loudest to 1023 silent
		uint16 atten;   // the envelope's and the total level's
		uint32 phase;   // a cycle is 2^26
		uint32 inc;     // phase step a chip sample
		int32 out;
	};
	struct FMChannel {
		Operator ops[4]; // in the order S1, S2, S3, S4
		uint16 fnum;
		uint8 block;
		uint8 fnumLatch;
		uint8 algorithm, feedback;
		uint8 ams, pms;
		bool left, right;
		int32 fb[2];
		int pmLevel; // the vibrato step the phase steps were worked out for
	};
	struct PCMChannel {
		bool playing;
		uint32 pos;   // address x 2048
		uint16 loop;
		uint16 step;
		uint32 carry; // the step's remainder, in 2048ths times the output rate
		uint8 pan, volume;
		uint16 bufferStart, bufferSize;
		Common::SharedPtr<Common::ReadStream> stream;
	};

	void generate(int16 *buffer, int frames);
	void writeOperatorReg(FMChannel &ch, int op, uint8 reg, uint8 value);
	void keyOnOff(uint8 value);
	void updateIncrements(FMChannel &ch, int pmLevel);
	void stepEnvelopes();
	static void setEnvPhase(Operator &op, uint8 phase);
	int32 fmChannelSample(FMChannel &ch, int amLevel);
	void renderChipSample();
	void stepIdleClocks(uint32 n);
	uint32 pcmAdvance(PCMChannel &ch) const;
	int pcmSample(PCMChannel &ch);
	void runTimers();
	int gainFor(int maskBit) const;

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
	uint32 _timerACount, _timerBCount;
	// Channel 3's own frequencies for S1-S3 (0x27 bits 6-7 not both clear).
	uint8 _ch3Mode;
	uint16 _ch3Fnum[3];
	uint8 _ch3Block[3];
	uint8 _ch3Latch;
	// The LFO of 0x22 (a cycle is 2^32) and the envelope clock, every third chip sample.
	bool _lfoOn;
	uint8 _lfoRate;
	uint32 _lfoPhase;
	uint32 _egCounter;
	uint8 _egDivider;
	// The last two chip samples (left, right) and the output's place between them (the output
	// rate a chip sample).
	int32 _chipPrev[2], _chipCur[2];
	uint32 _chipFrac, _fracScale;
	uint8 _fmActive; // a bit for each channel with an operator not at the end of its release
	int _fmGain[kFMChannels];

	uint8 _pcmMemory[kPCMMemorySize];
	PCMChannel _pcm[kPCMChannels];

	int _sfxMask;
	int _musicVolume, _sfxVolume;
};

#endif
