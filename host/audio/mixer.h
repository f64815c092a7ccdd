#ifndef AUDIO_MIXER_H
#define AUDIO_MIXER_H

#include "common/types.h"
#include "common/array.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "audio/timestamp.h"

#include <atomic>

namespace Audio {

class AudioStream;
class Channel;
class MixerImpl;

// Names one playing sound. A default-constructed handle is idle: it names no sound, and every
// query on it answers as for a sound that has ended. A handle stays tied to its sound; once the
// sound ends the handle is simply inactive (it never comes to name a later sound).
class SoundHandle {
	friend class MixerImpl;
	uint32 _val;
public:
	SoundHandle() : _val(0xFFFFFFFF) {}
	bool operator==(const SoundHandle &h) const { return _val == h._val; }
	bool operator!=(const SoundHandle &h) const { return _val != h._val; }
	bool isIdle() const { return _val == 0xFFFFFFFF; }
};

// The sound mixer that engines play their streams on. All operations are thread-safe (one
// mutex, the one mutex() returns) and may be called from the engine thread while the back end
// pulls samples on its audio thread.
class Mixer {
public:
	// The numbers are part of the plug-in interface.
	enum SoundType {
		kPlainSoundType = 0,
		kMusicSoundType = 1,
		kSFXSoundType = 2,
		kSpeechSoundType = 3
	};
	static const int kNumSoundTypes = 4;

	enum {
		kMaxChannelVolume = 255,
		kMaxMixerVolume = 256
	};

	virtual ~Mixer() {}

	// False when the mixer has no working output; playing then still works but nothing is heard.
	virtual bool isReady() const = 0;
	virtual Common::Mutex &mutex() = 0;

	// Starts a stream on a free channel. handle (may be null) receives the sound's handle; it
	// is set idle when the sound cannot start (null stream, a rate checkStreamRate refuses, or
	// every channel in use: an owned stream is then deleted at once, with a warning). id -1 means none; several sounds may share an id.
	// volume 0..255, balance -127 (left only) .. 127 (right only). With autofreeStream YES the
	// mixer deletes the stream when the sound ends or is stopped. A permanent sound is not ended
	// by stopAll(). reverseStereo swaps the channels of a stereo stream.
	virtual void playStream(SoundType type, SoundHandle *handle, AudioStream *stream, int id = -1,
	                        byte volume = kMaxChannelVolume, int8 balance = 0,
	                        DisposeAfterUse::Flag autofreeStream = DisposeAfterUse::YES,
	                        bool permanent = false, bool reverseStereo = false) = 0;

	// Ends every sound that is not permanent.
	virtual void stopAll() = 0;
	// Ends every sound with this id (permanent ones too).
	virtual void stopID(int id) = 0;
	virtual void stopHandle(SoundHandle handle) = 0;

	// Pausing: each sound has its own pause flag (set and cleared by pauseHandle and pauseID,
	// not counted: one call with false resumes however often it was paused), and pauseAll sets
	// a separate mixer-wide flag that holds every sound, permanent ones included, without
	// touching their own flags. A paused sound stays active and its elapsed time stands still.
	virtual void pauseAll(bool paused) = 0;
	virtual void pauseID(int id, bool paused) = 0;
	virtual void pauseHandle(SoundHandle handle, bool paused) = 0;

	virtual bool isSoundIDActive(int id) = 0;
	// The id the sound was started with; -1 when none or when the handle is inactive.
	virtual int getSoundID(SoundHandle handle) = 0;
	// True from playStream until the sound ends or is stopped, paused or not.
	virtual bool isSoundHandleActive(SoundHandle handle) = 0;
	// Whether any sound of the type plays (paused ones count).
	virtual bool hasActiveChannelOfType(SoundType type) = 0;

	// No effect on an inactive handle; the getters then give 0.
	virtual void setChannelVolume(SoundHandle handle, byte volume) = 0;
	virtual byte getChannelVolume(SoundHandle handle) = 0;
	virtual void setChannelBalance(SoundHandle handle, int8 balance) = 0;
	virtual int8 getChannelBalance(SoundHandle handle) = 0;

	// Time of the sound's samples actually mixed so far (pauses and underruns excluded), in
	// frames of the output rate; 0 for an inactive handle.
	virtual Timestamp getElapsedTime(SoundHandle handle) = 0;
	// The same in milliseconds.
	uint32 getSoundElapsedTime(SoundHandle handle) { return (uint32)getElapsedTime(handle).msecs(); }

	// Muting keeps the type's volume setting; a muted type is mixed silently (time goes on).
	virtual void muteSoundType(SoundType type, bool mute) = 0;
	virtual bool isSoundTypeMuted(SoundType type) const = 0;
	// 0..256 (kMaxMixerVolume is full volume); values outside are clamped. Each type starts
	// at 256.
	virtual void setVolumeForSoundType(SoundType type, int volume) = 0;
	virtual int getVolumeForSoundType(SoundType type) const = 0;

	// Output sample frames per second.
	virtual uint getOutputRate() const = 0;
	// Output frames mixed since the mixer was made, silent ones included: the sound card's own
	// time, which stands still while the whole program does (a suspended machine) and goes on
	// while only the game is slow. False when the mixer does not count them.
	virtual bool getOutputFrames(uint64 &frames) const { (void)frames; return false; }
};

// The software mixer. Back ends create it with their output rate, call setReady(true) once their
// output runs, and call mixCallback from their audio thread.
//
// A sound's loudness: sample * channelVolume * typeVolume / (255 * 256), so channel 255 with type
// 256 passes samples unchanged; balance b > 0 scales the left side by (127 - b) / 127, b < 0 the
// right side by (127 + b) / 127. Mono streams go to both sides. Sounds are summed in 32 bits and
// saturated to 16 bits at the end. Streams at another rate are converted by linear interpolation.
class MixerImpl : public Mixer {
public:
	static const int kNumChannels = 32;

	explicit MixerImpl(uint sampleRate);
	~MixerImpl() override;

	// Fills samples with len bytes of signed 16-bit stereo output in native byte order,
	// interleaved left, right (len / 4 frames); silence where no sound plays. Ended sounds are
	// removed (and deleted when the mixer owns them) during the call.
	void mixCallback(byte *samples, uint len);
	void setReady(bool ready);
	// Mixes at rate (above 0) from now on: only while no sound plays (false otherwise).
	bool setOutputRate(uint rate);

	// What tests (and debug views) can see of each active sound.
	struct ChannelInfo {
		SoundHandle handle;
		SoundType type;
		int id;
		byte volume;
		int8 balance;
		bool paused;      // its own pause flag (pauseAll not included)
		bool permanent;
		uint64 framesMixed; // output frames of this sound mixed so far
	};
	// The active sounds in channel order.
	Common::Array<ChannelInfo> listActiveChannels();

	bool isReady() const override;
	Common::Mutex &mutex() override { return _mutex; }
	void playStream(SoundType type, SoundHandle *handle, AudioStream *stream, int id = -1,
	                byte volume = kMaxChannelVolume, int8 balance = 0,
	                DisposeAfterUse::Flag autofreeStream = DisposeAfterUse::YES,
	                bool permanent = false, bool reverseStereo = false) override;
	void stopAll() override;
	void stopID(int id) override;
	void stopHandle(SoundHandle handle) override;
	void pauseAll(bool paused) override;
	void pauseID(int id, bool paused) override;
	void pauseHandle(SoundHandle handle, bool paused) override;
	bool isSoundIDActive(int id) override;
	int getSoundID(SoundHandle handle) override;
	bool isSoundHandleActive(SoundHandle handle) override;
	bool hasActiveChannelOfType(SoundType type) override;
	void setChannelVolume(SoundHandle handle, byte volume) override;
	byte getChannelVolume(SoundHandle handle) override;
	void setChannelBalance(SoundHandle handle, int8 balance) override;
	int8 getChannelBalance(SoundHandle handle) override;
	Timestamp getElapsedTime(SoundHandle handle) override;
	void muteSoundType(SoundType type, bool mute) override;
	bool isSoundTypeMuted(SoundType type) const override;
	void setVolumeForSoundType(SoundType type, int volume) override;
	int getVolumeForSoundType(SoundType type) const override;
	uint getOutputRate() const override { return _sampleRate; }
	bool getOutputFrames(uint64 &frames) const override;

private:
	Channel *findChannel(SoundHandle handle);
	void freeChannel(int index);
	void channelGains(const Channel &chan, int &left, int &right) const;

	mutable Common::Mutex _mutex;
	std::atomic<uint> _sampleRate;
	bool _ready;
	bool _pausedAll;
	uint32 _handleSeed;
	Common::ScopedPtr<Channel> _channels[kNumChannels];
	// Read and set without the mutex: a caller holding a lock of its own (a music player's,
	// which its stream's reads take on the audio thread while the mixer holds its mutex) can
	// ask for the music volume without waiting for a mix that waits for it.
	std::atomic<int> _typeVolume[kNumSoundTypes];
	std::atomic<bool> _typeMuted[kNumSoundTypes];
	Common::Array<int32> _accum;
	uint64 _outputFrames = 0; // under the mutex
};

} // End of namespace Audio

#endif
