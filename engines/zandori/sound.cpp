// The sound pack "SONIDOS.DAT": the magic "PACK", an entry count, three bytes, then per entry a
// 12-character name, one byte, the offset and the size (little-endian). A sound is raw 8-bit
// samples, one of two headed layouts, or a RIFF WAVE file.

#include "zandori/sound.h"

#include "audio/audiocd.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/wave.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "zandori/zandori.h"

#include <new>

namespace Zandori {

// The place in the table is the sound's number, so entries must not be moved or merged. Some names
// stand twice: "BURGUER1.SMP" is both 29 and 51, and isSoundIndexPlaying() compares numbers, so it
// tells the two apart.
const char *const SOUND_FILENAMES[kNumSoundNames] = {
	"NO_SOUND.SMP", "BUHO_ZZZ.SMP", "BIRD_1_1.SMP", "BIRD_1_2.SMP", "BIRD_1_3.SMP", "DESPERZZ.SMP", "HORN_5ZZ.SMP",
	"HORN_6ZZ.SMP", "HORN_8ZZ.SMP", "PRYXPASS.SMP", "CAT_1ZZZ.SMP", "DOG_01ZZ.SMP", "DOG_02ZZ.SMP", "DOG_04ZZ.SMP",
	"DOG_05ZZ.SMP", "DOG_06ZZ.SMP", "DOG_07ZZ.SMP", "DOG_09ZZ.SMP", "ALARMZZZ.SMP", "AMBULAN1.SMP", "FOUNTAIN.SMP",
	"GRILLOSZ.SMP", "HOJASZZZ.SMP", "FLASHZZZ.SMP", "CUCHI1ZZ.SMP", "KNRRRRRZ.SMP", "PHONE_02.SMP", "PHONE_03.SMP",
	"SSSHTZZZ.SMP", "BURGUER1.SMP", "FLIES_2Z.SMP", "PARRILLA.SMP", "WATER_2Z.SMP", "XIQUETZZ.SMP", "RONQUIZZ.SMP",
	"MOCO1ZZZ.SMP", "MOCO2ZZZ.SMP", "SPRINGZZ.SMP", "MARUJASZ.SMP", "ELECTROZ.SMP", "GLASS1ZZ.SMP", "OPDOORZZ.SMP",
	"CLDOORZZ.SMP", "FXH2ZZZZ.SMP", "BOTEZZZZ.SMP", "ELEC3ZZZ.SMP", "AJARLZZZ.SMP", "BELCHZZZ.SMP", "64ZZZZZZ.SMP",
	"BIRDOWL2.SMP", "BUBBLE2Z.SMP", "BURGUER1.SMP", "CACKLEZZ.SMP", "CERAMIC1.SMP", "CLANG5ZZ.SMP", "CUCHI2ZZ.SMP",
	"CUCHI3ZZ.SMP", "ELEC3ZZZ.SMP", "HOJASZZZ.SMP", "LIMA1ZZZ.SMP", "MOROSZZZ.SMP", "MOROZZZZ.SMP", "MUD1ZZZZ.SMP",
	"PICOZZZZ.SMP", "PICO1XZZ.SMP", "PICO2XZZ.SMP", "PICO3XZZ.SMP", "RIMSHOTZ.SMP", "RONCOZZZ.SMP", "SORBOZZZ.SMP",
	"VIENTO1Z.SMP", "2ZZZZZZZ.SMP", "20ZZZZZZ.SMP", "21ZZZZZZ.SMP", "23ZZZZZZ.SMP", "107ZZZZZ.SMP", "39ZZZZZZ.SMP",
	"81ZZZZZZ.SMP", "88ZZZZZZ.SMP", "92ZZZZZZ.SMP", "SAW_2ZZZ.SMP", "QUAKE2ZZ.SMP", "ROCKSZZZ.SMP", "IN_FIREZ.SMP",
	"BEAMZZZZ.SMP", "GLISSDWN.SMP", "REMATERL.SMP", "FXH1ZZZZ.SMP", "FXH3ZZZZ.SMP", "FXH4ZZZZ.SMP", "MATCHZZZ.SMP",
	"SURF_01Z.SMP", "SURF_02Z.SMP", "SURF_04Z.SMP", "TWANGZZZ.SMP", "LANDCRAS.SMP", "KKKKKKKK.SMP"
};

namespace {

const char *const kPackName = "SONIDOS.DAT";
const uint32 kHeaderSkip = 80;
// findFreeChannel() searches from here, which leaves channels 0 to 2 to callers that name them.
const int kFirstFreeChannel = 3;
const uint32 kCDFramesPerSecond = 75;

// Why a RIFF WAVE sound cannot be played (empty when it can): the same walk over its chunks as
// the host's reader, so that what the host would refuse is told here, naming the sound, and the
// host is handed only what it plays. The game's WAVE sounds are 8- or 16-bit PCM, mono or stereo.
Common::String waveFault(const byte *data, uint32 size) {
	if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
		return "not a RIFF WAVE file";
	bool haveFormat = false;
	uint32 pos = 12;
	for (;;) {
		// pos never passes size, as a chunk that would take it there is refused below, so this
		// unsigned difference cannot wrap.
		if (size - pos < 8)
			return haveFormat ? "a WAVE file with no data chunk" : "a WAVE file with no format chunk";
		const byte *chunk = data + pos;
		const uint32 chunkSize = READ_LE_UINT32(chunk + 4);
		pos += 8;
		if (memcmp(chunk, "fmt ", 4) == 0) {
			// 16 bytes are needed because the last field read, the sample width, sits at offset 14
			// and takes two.
			if (chunkSize < 16 || size - pos < 16)
				return "a WAVE file whose format chunk is cut short";
			const byte *fmt = data + pos;
			const uint16 tag = READ_LE_UINT16(fmt);
			const uint16 channels = READ_LE_UINT16(fmt + 2);
			const int32 rate = (int32)READ_LE_UINT32(fmt + 4);
			const uint16 bits = READ_LE_UINT16(fmt + 14);
			if (tag != 1)
				return Common::String::format("a WAVE file of format %u, not PCM", tag);
			if (channels == 0 || channels > 2)
				return Common::String::format("a WAVE file of %u channels", channels);
			if (rate <= 0 || rate > Audio::kMaxStreamRate)
				return Common::String::format("a WAVE file at %d Hz, a rate no sound device plays", rate);
			if (bits != 8 && bits != 16)
				return Common::String::format("a WAVE file of %u-bit samples", bits);
			haveFormat = true;
		} else if (memcmp(chunk, "data", 4) == 0) {
			if (!haveFormat)
				return "a WAVE file whose data comes before its format";
			return Common::String();
		}
		// Chunks are padded to an even size.
		const uint64 next = (uint64)pos + chunkSize + (chunkSize & 1);
		if (next > size)
			return "a WAVE file with a chunk past its end";
		pos = (uint32)next;
	}
}

} // End of anonymous namespace

void SoundManager::warnSound(const SonidoFile &file, const Common::String &why) {
	Common::fileWarning(Common::String(kPackName) + ": " + file._name, "%s (%u bytes at %u); the sound is left out",
	                    why.c_str(), file._size, file._offset);
}

SoundManager::SoundManager(Audio::Mixer *mixer, AudioCDManager *cd, Common::RandomSource *random)
	: _mixer(mixer), _sfxChannelVolume(128), _musicPaused(0), _currentMusicTrack(0), _musicStartFrame(0),
	  _musicDuration(0), _musicStartMillis(0), _cd(cd), _random(random) {
	memset(_channelSoundIndex, 255, sizeof(_channelSoundIndex));
	if (!_cd && g_system)
		_cd = g_system->getAudioCDManager();
	if (_cd)
		_cd->open();
}

SoundManager::~SoundManager() {
	stopAllSounds();
	stopMusic();
}

// Returns false only for a wrong magic; a directory cut short keeps the entries read so far. The
// head takes 8 bytes and an entry 12 + 1 + 4 + 4 = 21, so entry 2, counted from 0, starts at byte
// 50.
bool SoundManager::loadSoundIndex(Common::SeekableReadStream &pack) {
	char magic[4];
	if (pack.read(magic, 4) != 4 || memcmp(magic, "PACK", 4) != 0)
		return false;
	const byte count = pack.readByte();
	pack.skip(3);
	for (int i = 0; i < count; i++) {
		char name[12];
		SonidoFile f;
		const bool whole = pack.read(name, 12) == 12 && pack.skip(1);
		if (whole) {
			// A name of the full 12 characters has no closing zero, hence the bounded length.
			f._name = Common::String(name, strnlen(name, 12));
			f._offset = pack.readUint32LE();
			f._size = pack.readUint32LE();
		}
		// Tested after offset and size are read, so a half-read entry does not reach the index.
		if (!whole || pack.err() || pack.eos()) {
			Common::fileWarning(pack, "the directory lists %d sounds but ends after %d; the others are left out", count,
			                    i);
			break;
		}
		_soundIndex[f._name] = f;
	}
	return true;
}

void SoundManager::loadSoundIndex() {
	Common::File file;
	// The game plays on without its sound effects; the player learns why.
	if (!file.open(kPackName)) {
		warning("Failed to open SONIDOS.DAT: the game has no sound effects");
		return;
	}
	if (!loadSoundIndex(file))
		warning("SONIDOS.DAT has invalid magic: the game has no sound effects");
}

// Goes by the first bytes, so the size test must come before them. Hex 01 2E gives the first
// headed layout and 01 followed by 40 to 7F the second; anything else counts as raw samples, which
// carry no mark, and only above 100 bytes.
SoundFormat SoundManager::detectFormat(const byte *data, uint32 size) {
	if (size <= 15)
		return kSoundUnknown;
	if (memcmp(data, "RIFF", 4) == 0)
		return kSoundWave;
	if (data[0] == 0x01 && data[1] == 0x2E)
		return kSoundHeaderA;
	if (data[0] == 0x01 && data[1] >= 0x40 && data[1] <= 0x7F)
		return kSoundHeaderB;
	return size > 100 ? kSoundRaw : kSoundUnknown;
}

// Gives 0 when the data is too short to hold the field, a rate playSoundData() refuses. The WAVE
// value is read where a leading format chunk puts it and is not used for playback: waveFault() and
// the decoder read the chunks themselves.
uint32 SoundManager::getSampleRate(const byte *data, uint32 size, SoundFormat format) {
	switch (format) {
	case kSoundHeaderA:
		return size >= 32 ? READ_LE_UINT32(data + 28) : 0;
	case kSoundHeaderB:
		return size >= 20 ? READ_LE_UINT32(data + 16) : 0;
	case kSoundWave:
		return size >= 28 ? READ_LE_UINT32(data + 24) : 0;
	default:
		return 11025;
	}
}

int SoundManager::playSound(const SonidoFile &file, int channel, int loop) {
	Common::File pack;
	// The pack read at start may since have gone (removed, or replaced by a folder).
	if (!pack.open(kPackName)) {
		warnSound(file, "the pack cannot be opened");
		return -1;
	}
	// Added in 64 bits: offset and size are 32-bit values from the pack, and their sum could
	// otherwise wrap to a small number that passes.
	if ((int64)file._offset + file._size > pack.size()) {
		warnSound(file, Common::String::format("it passes the end of the pack's %u bytes", (uint32)pack.size()));
		return -1;
	}
	ByteBuffer data;
	data.resize(file._size);
	pack.seek(file._offset, SEEK_SET);
	if (pack.read(data.data(), file._size) != file._size) {
		warnSound(file, "it cannot be read");
		return -1;
	}
	pack.close();
	return playSoundData(file, data, channel, loop);
}

// Returns the channel used, or -1 when nothing plays. Faults are found before the samples are
// copied, and the sound already on the channel is stopped only once the new stream is ready. The
// caller's buffer is emptied after the copy.
int SoundManager::playSoundData(const SonidoFile &file, ByteBuffer &data, int channel, int loop) {
	const SoundFormat format = detectFormat(data.data(), data.size());
	const uint32 rate = getSampleRate(data.data(), data.size(), format);
	const uint32 skip = (format == kSoundHeaderA || format == kSoundHeaderB) ? kHeaderSkip : 0;
	Common::String fault;
	// The order matters: a 60-byte headed sound is recognised yet shorter than its 80-byte header,
	// and the subtraction below would wrap if it passed. A WAVE file is judged by its own chunks,
	// not by the rate found above.
	if (format == kSoundUnknown)
		fault = Common::String::format("of no sound layout the game knows in its %u bytes", data.size());
	else if (skip > data.size())
		fault = Common::String::format("shorter than its %u-byte header", skip);
	else if (format == kSoundWave)
		fault = waveFault(data.data(), data.size());
	else if ((int32)rate <= 0 || (int32)rate > Audio::kMaxStreamRate)
		fault = Common::String::format("at %d Hz, a rate no sound device plays", (int32)rate);
	if (!fault.empty()) {
		warnSound(file, fault);
		return -1;
	}

	// The host streams take buffers from malloc and free them when they end.
	const uint32 n = data.size() - skip;
	// At least one byte is asked for, since malloc(0) may return null, which would be taken for
	// lack of memory.
	byte *samples = (byte *)malloc(n ? n : 1);
	if (!samples)
		throw std::bad_alloc();
	if (n)
		memcpy(samples, data.data() + skip, n);
	data.clear();

	// Owns the stream, and with it the samples, until release() hands it on, so the return for a
	// bad channel below still frees them.
	Common::ScopedPtr<Audio::RewindableAudioStream> stream;
	if (format == kSoundWave)
		stream.reset(Audio::makeWAVStream(new Common::MemoryReadStream(samples, n, DisposeAfterUse::YES), DisposeAfterUse::YES));
	else
		stream.reset(Audio::makeRawStream(samples, n, (int)rate, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	if (!stream) {
		warnSound(file, "it cannot be decoded");
		return -1;
	}

	// When the searched channels are all busy this gives 0, so the new sound cuts off whatever
	// plays there.
	if (channel == -1)
		channel = findFreeChannel();
	if (channel < 0 || channel >= kNumSfxChannels)
		return -1;
	freeChannel(channel);
	Audio::AudioStream *playing;
	// Only -1 repeats the sound, without end; any other value plays it once.
	if (loop == -1)
		playing = Audio::makeLoopingAudioStream(stream.release(), 0);
	else
		playing = stream.release();
	_mixer->playStream(Audio::Mixer::kSFXSoundType, &_sfxHandles[channel], playing, -1, (byte)_sfxChannelVolume, 0,
	                   DisposeAfterUse::YES, false, false);
	return channel;
}

void SoundManager::playSound(const char *name, int channel, int loop) {
	SonidoFile file;
	if (!_soundIndex.tryGetVal(name, file)) {
		debug("Sound file %s not found in sound map", name);
		return;
	}
	playSound(file, channel, loop);
}

int SoundManager::playSound(uint8 index, int channel, int loop) {
	if (index >= kNumSoundNames) {
		warning("SoundManager::playSound(): no sound number %d", index);
		return -1;
	}
	SonidoFile file;
	if (!_soundIndex.tryGetVal(SOUND_FILENAMES[index], file)) {
		debug("Sound file %s not found in sound map", SOUND_FILENAMES[index]);
		return -1;
	}
	const int used = playSound(file, channel, loop);
	if (used >= 0 && used < kNumSfxChannels)
		_channelSoundIndex[used] = index;
	return used;
}

// Plays bare 8-bit samples at 11025 Hz. Unlike the other overloads it needs a real channel: -1 is
// refused rather than replaced by a free one.
void SoundManager::playSound(ByteBuffer data, int channel) {
	if (channel < 0 || channel >= kNumSfxChannels || data.empty())
		return;
	byte *samples = (byte *)malloc(data.size());
	if (!samples)
		throw std::bad_alloc();
	memcpy(samples, data.data(), data.size());
	Audio::SeekableAudioStream *stream = Audio::makeRawStream(samples, data.size(), 11025, Audio::FLAG_UNSIGNED,
	                                                          DisposeAfterUse::YES);
	if (!stream)
		return;
	freeChannel(channel);
	_mixer->playStream(Audio::Mixer::kSFXSoundType, &_sfxHandles[channel], stream, -1, (byte)_sfxChannelVolume, 0,
	                   DisposeAfterUse::YES, false, false);
}

void SoundManager::freeChannel(int channel) {
	if (_mixer->isSoundHandleActive(_sfxHandles[channel]))
		_mixer->stopHandle(_sfxHandles[channel]);
}

int SoundManager::findFreeChannel() {
	for (int c = kFirstFreeChannel; c < kNumSfxChannels; c++)
		if (!_mixer->isSoundHandleActive(_sfxHandles[c]))
			return c;
	return 0;
}

bool SoundManager::isSoundIndexPlaying(uint8 index) {
	// The number stays noted after its sound has ended, so the mixer is asked as well.
	for (int c = 0; c < kNumSfxChannels; c++)
		if (_channelSoundIndex[c] == index && _mixer->isSoundHandleActive(_sfxHandles[c]))
			return true;
	return false;
}

bool SoundManager::isPlaying(int channel) {
	if (channel < 0 || channel >= kNumSfxChannels)
		return false;
	return _mixer->isSoundHandleActive(_sfxHandles[channel]);
}

bool SoundManager::isPlaying() {
	for (int c = 0; c < 8; c++)
		if (_mixer->isSoundHandleActive(_sfxHandles[c]))
			return true;
	return false;
}

void SoundManager::stopSound(int channel) {
	if (channel < 0 || channel >= kNumSfxChannels)
		return;
	_mixer->stopHandle(_sfxHandles[channel]);
}

void SoundManager::stopAllSounds() {
	for (int c = 0; c < kNumSfxChannels; c++)
		_mixer->stopHandle(_sfxHandles[c]);
}

void SoundManager::applySoundSettings() {
	if (g_engine)
		g_engine->syncSoundSettings();
}

// The configuration holds the volume: it is stored there and the engine is told to apply it, while
// _sfxChannelVolume stays as it was.
void SoundManager::setVolumeSfx(int volume) {
	ConfMan.setInt("sfx_volume", volume);
	applySoundSettings();
}

void SoundManager::setVolumeMusic(int volume) {
	ConfMan.setInt("music_volume", volume);
	applySoundSettings();
}

void SoundManager::setVolumeMaster(int volume) {
	ConfMan.setInt("sfx_volume", volume);
	ConfMan.setInt("music_volume", volume);
	ConfMan.setInt("speech_volume", volume);
	applySoundSettings();
}

int SoundManager::getVolumeSfx() const {
	return ConfMan.getInt("sfx_volume");
}

int SoundManager::getVolumeMusic() const {
	return ConfMan.getInt("music_volume");
}

int SoundManager::getVolumeMaster() const {
	// The lower of the two stands for both: effects at 200 and music at 120 give 120. Speech is
	// written by setVolumeMaster() but not looked at here.
	return MIN(getVolumeSfx(), getVolumeMusic());
}

void SoundManager::playMusicTrack(int track, bool loop) {
	if (!_cd)
		return;
	// A repeated request for the track already playing changes nothing, so the music is not
	// started over.
	if (!_musicPaused && track == _currentMusicTrack && _cd->isPlaying())
		return;
	// A paused track resumes where it was paused; any other track starts from its beginning.
	const bool resume = _musicPaused && track == _currentMusicTrack;
	_currentMusicTrack = (byte)track;
	if (!resume) {
		_musicStartFrame = 0;
		_musicDuration = 0;
	}
	_musicPaused = 0;
	_musicStartMillis = ChronoManager::now();
	_cd->stop();
	// Returns when the track starts, and also after a failure unless a looping track was being
	// resumed; only that case goes on to the restart below.
	if (_cd->play(track, loop ? -1 : 1, (int)_musicStartFrame, (int)_musicDuration, false,
	              Audio::Mixer::kMusicSoundType) ||
	    !resume || !loop)
		return;
	// A loop paused after it went round has its place past the track's end: it starts again.
	_musicStartFrame = 0;
	_musicDuration = 0;
	_cd->play(track, -1, 0, 0, false, Audio::Mixer::kMusicSoundType);
}

void SoundManager::pauseMusic() {
	if (!_cd || _musicPaused)
		return;
	// Time since the last start, in CD frames: 4 seconds give 4000 * 75 / 1000 = 300. It is added
	// to the start frame because playMusicTrack() restarts the clock on resuming, so a second
	// pause 2 seconds later reaches 450.
	const uint32 elapsed = (uint32)((ChronoManager::now() - _musicStartMillis) * kCDFramesPerSecond) / 1000;
	_musicStartFrame += elapsed;
	if (_musicDuration != 0)
		_musicDuration = _musicDuration > elapsed ? _musicDuration - elapsed : 0;
	_cd->stop();
	_musicPaused = 1;
}

void SoundManager::stopMusic() {
	// Clearing the pause makes the next playMusicTrack() begin at the start, even for the same
	// track.
	_musicPaused = 0;
	if (_cd)
		_cd->stop();
}

bool SoundManager::isMusicPlaying() const {
	return _cd && _cd->isPlaying();
}

// Uses the given source first, then the engine's; with neither the result is 0, which keeps
// tickAmbientSound() silent.
uint SoundManager::randomNumber(uint max) {
	if (_random)
		return _random->getRandomNumber(max);
	return g_engine ? g_engine->getRandomNumber(max) : 0;
}

int SoundManager::tickAmbientSound(unsigned long frameCount) {
	// Passes when the low five bits are all set, on frames 31, 63, 95 and so on. About half of
	// those then give up, and the others return a number from 0 to 3.
	if ((frameCount & 0x1F) != 0x1F)
		return -1;
	if (randomNumber(1) == 0)
		return -1;
	return (int)randomNumber(3);
}

void SoundManager::playClick() {
	playSound("11ZZZZZZ.SMP", 0, 0);
}

void SoundManager::playClonk() {
	playSound("56ZZZZZZ.SMP", 0, 0);
}

} // End of namespace Zandori
