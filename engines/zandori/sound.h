#ifndef ZANDORI_SOUND_H
#define ZANDORI_SOUND_H

// Sound effects from the sound pack on fifteen channels, and the music tracks through the
// host's CD-audio manager with pausing and resuming.

#include "audio/mixer.h"
#include "common/array.h"
#include "common/hashmap.h"
#include "common/hash-str.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "zandori/decoders.h"

class AudioCDManager;

namespace Common {
class RandomSource;
}

namespace Zandori {

static const int kNumSfxChannels = 15;
static const int kNumSoundNames = 97;

extern const char *const SOUND_FILENAMES[kNumSoundNames];

struct SonidoFile {
	Common::String _name;
	uint32 _offset = 0;
	uint32 _size = 0;
};

enum SoundFormat {
	kSoundRaw = 0,
	kSoundHeaderA = 1,
	kSoundHeaderB = 2,
	kSoundWave = 3,
	kSoundUnknown = 4
};

class SoundManager {
public:
	// cd null: the host's CD-audio manager. random null: the engine's random source.
	explicit SoundManager(Audio::Mixer *mixer, AudioCDManager *cd = nullptr, Common::RandomSource *random = nullptr);
	~SoundManager();

	void loadSoundIndex();
	// Reads a pack directory; false when the magic is wrong.
	bool loadSoundIndex(Common::SeekableReadStream &pack);

	void playSound(const char *name, int channel, int loop);
	int playSound(const SonidoFile &file, int channel, int loop);
	int playSound(uint8 index, int channel, int loop);
	// Unsigned 8-bit mono samples at 11025 Hz, played once on channel.
	void playSound(ByteBuffer data, int channel);
	// Decodes one sound of the pack (its bytes in data) and starts it; -1 when nothing started.
	int playSoundData(const SonidoFile &file, ByteBuffer &data, int channel, int loop);

	static SoundFormat detectFormat(const byte *data, uint32 size);
	static uint32 getSampleRate(const byte *data, uint32 size, SoundFormat format);

	int findFreeChannel();
	bool isSoundIndexPlaying(uint8 index);
	bool isPlaying(int channel);
	bool isPlaying();
	void stopSound(int channel);
	void stopAllSounds();

	void setVolumeSfx(int volume);
	void setVolumeMusic(int volume);
	void setVolumeMaster(int volume);
	int getVolumeSfx() const;
	int getVolumeMusic() const;
	int getVolumeMaster() const;

	void playMusicTrack(int track, bool loop);
	void pauseMusic();
	void stopMusic();
	bool isMusicPlaying() const;
	bool isPaused() const { return _musicPaused != 0; }
	byte getCurrentMusicTrack() const { return _currentMusicTrack; }

	int tickAmbientSound(unsigned long frameCount);
	void playClick();
	void playClonk();

	Audio::Mixer *_mixer;
	int32 _sfxChannelVolume;
	Audio::SoundHandle _sfxHandles[kNumSfxChannels];
	byte _channelSoundIndex[kNumSfxChannels];
	Common::HashMap<Common::String, SonidoFile> _soundIndex;
	byte _musicPaused;
	byte _currentMusicTrack;
	uint32 _musicStartFrame;
	uint32 _musicDuration;
	uint32 _musicStartMillis;

private:
	// Tells, once for the pack, that one of its sounds is left out and why.
	static void warnSound(const SonidoFile &file, const Common::String &why);
	uint randomNumber(uint max);
	void applySoundSettings();
	// Stops what plays on channel so that its handle can take a new sound.
	void freeChannel(int channel);

	AudioCDManager *_cd;
	Common::RandomSource *_random;
};

} // End of namespace Zandori

#endif
