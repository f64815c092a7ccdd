/*
 * Plays music, effects and speech through the host mixer and holds the screen, art and text
 * objects. Each kind of voice has its own sound handle or set of handles, and starting a sound on
 * a handle first stops what played there. Paths are opened or bytes decoded into a stream, which
 * startStream hands to the mixer. The stored paths tell which track or effect a handle was last
 * given, so that repeats can be recognised.
 */
#include "quorvaine/media/media_manager.h"

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "quorvaine/fcmp.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/text.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/script/interaction_result.h"

namespace Quorvaine {

namespace {

Audio::Mixer *hostMixer() {
	// Null without a host system. The callers test for it, so play requests then return false and
	// stops do nothing.
	return g_system ? g_system->getMixer() : nullptr;
}

int clampLevel(int level) {
	return CLIP(level, 0, 9);
}

// Starts a decoded stream on the handle with the settings every voice of the game uses.
void startStream(Audio::Mixer *mixer, Audio::Mixer::SoundType type, Audio::SoundHandle &handle, Audio::AudioStream *stream) {
	// The mixer takes ownership and deletes the stream when it ends or is stopped, so callers must
	// not use the stream after this call.
	mixer->playStream(type, &handle, stream, -1, Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES, false, false);
}

} // End of anonymous namespace

// A last slot of -1 makes the first playSound use slot 0.
MediaManager::MediaManager(ResourceManager &resources)
	: _resources(resources), _runtimeEntities(new EntityManager(resources)), _displayWidth(0), _displayHeight(0),
	  _roomFadeAfterMovieRequested(false), _roomPaletteFadePending(false), _nativeResponseSearch(true),
	  _lastSoundSlot(-1) {
}

MediaManager::~MediaManager() {
	// Sounds are stopped before the members go, because a voice of a loaded slot still reads from
	// that slot's byte array.
	stopMusic();
	stopSound();
}

void MediaManager::resetScreen(int width, int height) {
	// The new Screen takes its size from the current host mode, so the mode must be set first;
	// width and height are only recorded. The old screen is destroyed, and pointers taken from
	// getScreen before this call are no longer valid.
	_screen.reset(new Graphics::Screen());
	_displayWidth = width;
	_displayHeight = height;
}

bool MediaManager::loadArt() {
	// Loading into a fresh object and moving it in only on success is what keeps the old art when
	// the load fails.
	Common::ScopedPtr<Art> art(new Art());
	if (!art->load(_resources))
		return false;
	_art = std::move(art);
	return true;
}

bool MediaManager::loadText() {
	Common::ScopedPtr<Text> text(new Text());
	// The setting is handed over before the load, so a later change of it has no effect until
	// loadText is called again.
	text->setNativeResponseSearch(_nativeResponseSearch);
	if (!text->load(_resources))
		return false;
	_text = std::move(text);
	return true;
}

bool MediaManager::loadQuickTipsResources(bool alternatePanel) {
	return _art && _art->loadQuickTipsResources(_resources, alternatePanel);
}

void MediaManager::drawWaitFrame() const {
	if (_art && _screen)
		_art->drawWaitFrame(*_screen);
}

int MediaManager::mapLevelToMixerVolume(int level) {
	// Adding 4 rounds to the nearest value: level 2 gives 516 / 9 = 57, where plain division would
	// give 56.
	return (clampLevel(level) * Audio::Mixer::kMaxMixerVolume + 4) / 9;
}

float MediaManager::mapGammaLevelToBrightnessScale(int level) {
	return 1.0f + 0.1f * (float)clampLevel(level);
}

void MediaManager::applyMixerLevels(int fxLevel, int musicLevel) {
	Audio::Mixer *mixer = hostMixer();
	if (!mixer)
		return;
	// The volumes belong to sound types, so voices already playing change as well. Speech has its
	// own type and is not touched by either level.
	mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, mapLevelToMixerVolume(fxLevel));
	mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, mapLevelToMixerVolume(musicLevel));
	if (mixer->isSoundHandleActive(_musicHandle))
		mixer->pauseHandle(_musicHandle, clampLevel(musicLevel) == 0);
}

bool MediaManager::playMusic(const Common::String &path) {
	Audio::Mixer *mixer = hostMixer();
	if (path.empty() || !mixer)
		return false;
	const Common::String normalized = _resources.normalizeResourcePath(path);
	// Asking for the track that is already on lets it go on instead of starting it over. The path
	// alone is not enough, since a track that has ended leaves its path behind.
	if (_currentMusicPath.equalsIgnoreCase(normalized) && mixer->isSoundHandleActive(_musicHandle))
		return true;

	Audio::AudioStream *decoded = openStartupAudioStream(_resources, path, kFcmpWarmupMusic);
	if (!decoded) {
		warning("Quorvaine: unable to decode startup music '%s'%s", path.c_str(), _resources.sourceNote(path).c_str());
		return false;
	}
	Audio::AudioStream *stream = decoded;
	// A count of 0 loops without end. A stream that cannot be rewound is played once.
	if (Audio::RewindableAudioStream *rewindable = dynamic_cast<Audio::RewindableAudioStream *>(decoded))
		stream = Audio::makeLoopingAudioStream(rewindable, 0);
	// The old track is stopped only now that the new one is decoded, so a failed request leaves
	// the music as it was. stopMusic also clears the path, which is why the new one is stored
	// after it.
	stopMusic();
	startStream(mixer, Audio::Mixer::kMusicSoundType, _musicHandle, stream);
	_currentMusicPath = normalized;
	return true;
}

void MediaManager::pauseMusic(bool paused) {
	if (Audio::Mixer *mixer = hostMixer())
		mixer->pauseHandle(_musicHandle, paused);
}

void MediaManager::stopMusic() {
	stopSoundHandle(_musicHandle);
	_currentMusicPath.clear();
}

bool MediaManager::isMusicPlaying() const {
	Audio::Mixer *mixer = hostMixer();
	return mixer && mixer->isSoundHandleActive(_musicHandle);
}

bool MediaManager::playSound(const Common::String &path) {
	Audio::Mixer *mixer = hostMixer();
	if (path.empty() || !mixer)
		return false;
	const Common::String normalized = _resources.normalizeResourcePath(path);
	// An effect that is asked for again is cut off and restarted rather than layered. If slot 0
	// holds it and slot 1 was used last, slot 0 is emptied and the effect starts in slot 2.
	for (uint32 i = 0; i < kSoundRingSize; i++) {
		if (_soundPaths[i].equalsIgnoreCase(normalized)) {
			stopSoundHandle(_soundHandles[i]);
			_soundPaths[i].clear();
		}
	}
	// Slots are taken in turn, 7 being followed by 0, so a ninth effect replaces the oldest. The
	// slot is used up even when decoding then fails.
	_lastSoundSlot = (_lastSoundSlot + 1) % (int32)kSoundRingSize;
	stopSoundHandle(_soundHandles[_lastSoundSlot]);

	Audio::AudioStream *stream = openStartupAudioStream(_resources, path, kFcmpWarmupSound);
	if (!stream) {
		warning("Quorvaine: unable to decode startup sound '%s'%s", path.c_str(), _resources.sourceNote(path).c_str());
		return false;
	}
	startStream(mixer, Audio::Mixer::kSFXSoundType, _soundHandles[_lastSoundSlot], stream);
	_soundPaths[_lastSoundSlot] = normalized;
	return true;
}

bool MediaManager::playOnHandle(Audio::SoundHandle &handle, Audio::Mixer::SoundType type, const Common::String &path,
                                const char *failureMessage) {
	Audio::Mixer *mixer = hostMixer();
	if (path.empty() || !mixer)
		return false;
	// Unlike playMusic, the old sound is stopped before the new one is decoded, so a failure
	// leaves the handle silent.
	stopSoundHandle(handle);
	Audio::AudioStream *stream = openStartupAudioStream(_resources, path, kFcmpWarmupSound);
	if (!stream) {
		// The message is used as a format string and must hold exactly one %s, for the path.
		warning("%s%s", Common::String::format(failureMessage, path.c_str()).c_str(), _resources.sourceNote(path).c_str());
		return false;
	}
	startStream(mixer, type, handle, stream);
	return true;
}

bool MediaManager::playSingleSound(const Common::String &path) {
	return playOnHandle(_singleSoundHandle, Audio::Mixer::kSFXSoundType, path, "Quorvaine: unable to decode startup sound '%s'");
}

void MediaManager::stopSingleSound() {
	stopSoundHandle(_singleSoundHandle);
}

bool MediaManager::isSingleSoundPlaying() const {
	Audio::Mixer *mixer = hostMixer();
	return mixer && mixer->isSoundHandleActive(_singleSoundHandle);
}

bool MediaManager::playSpeech(const Common::String &path) {
	return playOnHandle(_speechHandle, Audio::Mixer::kSpeechSoundType, path, "Quorvaine: unable to decode startup speech '%s'");
}

void MediaManager::stopSpeech() {
	stopSoundHandle(_speechHandle);
}

bool MediaManager::isSpeechPlaying() const {
	Audio::Mixer *mixer = hostMixer();
	return mixer && mixer->isSoundHandleActive(_speechHandle);
}

bool MediaManager::loadSound(int slot, const Common::String &path) {
	if (!validateLoadedSoundSlot(slot) || path.empty())
		return false;
	// A voice of this slot may still be reading the old bytes, so it has to stop before they are
	// cleared or replaced. If the load fails, the slot stays empty.
	stopSoundHandle(_loadedSoundHandles[slot]);
	_loadedSoundPaths[slot].clear();
	_loadedSoundData[slot].clear();
	if (!_resources.loadFile(path, _loadedSoundData[slot])) {
		_loadedSoundData[slot].clear();
		warning("Quorvaine: unable to load startup sound '%s'%s into slot %d", path.c_str(), _resources.sourceNote(path).c_str(),
		        slot);
		return false;
	}
	_loadedSoundPaths[slot] = _resources.normalizeResourcePath(path);
	return true;
}

bool MediaManager::playLoadedSound(int slot) {
	Audio::Mixer *mixer = hostMixer();
	if (!validateLoadedSoundSlot(slot) || !mixer || _loadedSoundData[slot].empty())
		return false;
	stopSoundHandle(_loadedSoundHandles[slot]);
	const Common::Array<byte> &bytes = _loadedSoundData[slot];
	// The stream reads the slot's array in place without owning it. The bytes can thus be played
	// again, but must stay unchanged while the voice is active.
	Common::SeekableReadStream *file = new Common::MemoryReadStream(bytes.data(), bytes.size(), DisposeAfterUse::NO);
	Audio::AudioStream *stream = decodeStartupAudioStream(file, kFcmpWarmupSound);
	if (!stream) {
		warning("Quorvaine: unable to decode startup sound slot %d ('%s'%s)", slot, _loadedSoundPaths[slot].c_str(),
		        _resources.sourceNote(_loadedSoundPaths[slot]).c_str());
		return false;
	}
	startStream(mixer, Audio::Mixer::kSFXSoundType, _loadedSoundHandles[slot], stream);
	return true;
}

bool MediaManager::deleteLoadedSound(int slot) {
	if (!validateLoadedSoundSlot(slot))
		return false;
	// The voice goes first because it reads the bytes cleared below. Deleting an empty slot also
	// succeeds.
	stopSoundHandle(_loadedSoundHandles[slot]);
	_loadedSoundPaths[slot].clear();
	_loadedSoundData[slot].clear();
	return true;
}

const Common::String &MediaManager::getLoadedSoundPath(int slot) const {
	// The result is a reference, so a bad slot needs a string that outlives the call.
	static const Common::String empty;
	return validateLoadedSoundSlot(slot) ? _loadedSoundPaths[slot] : empty;
}

void MediaManager::stopSound() {
	stopSingleSound();
	stopSpeech();
	for (uint32 i = 0; i < kSoundRingSize; i++) {
		stopSoundHandle(_soundHandles[i]);
		_soundPaths[i].clear();
	}
	// The loaded slots lose their bytes too, so they have to be filled with loadSound again before
	// playLoadedSound can succeed.
	for (uint32 i = 0; i < kLoadedSoundSlots; i++) {
		stopSoundHandle(_loadedSoundHandles[i]);
		_loadedSoundPaths[i].clear();
		_loadedSoundData[i].clear();
	}
	_lastSoundSlot = -1;
}

void MediaManager::stopSoundHandle(Audio::SoundHandle &handle) {
	if (Audio::Mixer *mixer = hostMixer())
		mixer->stopHandle(handle);
}

// The result is that of the method called, and a kind not listed here gives false.
bool MediaManager::executeAudioCommand(const AudioCommand &command) {
	switch (command.kind) {
	case AudioCommand::kPlaySound:
		return playSound(command.fileName);
	case AudioCommand::kPlaySingleSound:
		return playSingleSound(command.fileName);
	case AudioCommand::kLoadSound:
		return loadSound(command.slot, command.fileName);
	case AudioCommand::kPlayLoadedSound:
		return playLoadedSound(command.slot);
	case AudioCommand::kDeleteLoadedSound:
		return deleteLoadedSound(command.slot);
	default:
		return false;
	}
}

} // End of namespace Quorvaine
