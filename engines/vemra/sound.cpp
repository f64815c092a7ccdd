// The audio front: sound effects from the module's raw samples on the host mixer, the music
// front, the host's two volume settings and the game's own levels, which fade a step at a time
// towards their targets; and the movie front.

#include "vemra/vemra.h"

#include "vemra/midi.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "video/video_decoder.h"

namespace Vemra {

namespace {

const int kSampleRate = 11025;

// 256 plays the game's levels as they are; a setting edited by hand past it plays them so too,
// rather than past the loudest and round to a quiet one.
uint16 volumeSetting(const char *key) {
	return ConfMan.hasKey(key) ? (uint16)CLIP(ConfMan.getInt(key), 0, 256) : 256;
}

} // End of anonymous namespace

uint8 VemraEngine::sfxVolume() const {
	return (uint8)((sfxLevel * sfxVolumeSetting) >> 8);
}

uint8 VemraEngine::musicVolume() const {
	return (uint8)((musicLevel * musicVolumeSetting) >> 8);
}

void VemraEngine::playSound(uint32 id) {
	if (id >= sounds.size() || sounds[id].empty())
		return;
	Audio::AudioStream *stream =
	    Audio::makeRawStream(sounds[id].data(), sounds[id].size(), kSampleRate, Audio::FLAG_UNSIGNED, DisposeAfterUse::NO);
	// The effects' type carries the effective volume (and its fades, at once): the sound itself
	// plays at full volume, or the volume would be heard twice.
	_mixer->playStream(Audio::Mixer::kSFXSoundType, nullptr, stream, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::YES);
}

void VemraEngine::stopSounds() {
	_mixer->stopAll();
}

bool VemraEngine::playMidiTrack(uint32 track) {
	if (runningScreenInit)
		return true;
	stopMidi();
	if (!musicEnabled)
		return true;
	currentMidiTrack = track;
	if (track >= midiTracks.size()) {
		warnOnce(kFaultMidiTrack, "MIDI track %u of %u", track, midiTracks.size());
		return false;
	}
	return playMidi(&midiTracks[track]);
}

bool VemraEngine::playMidi(Common::Array<byte> *track) {
	stopMidi();
	midiPlaying = playMusic(track);
	return midiPlaying;
}

void VemraEngine::stopMidi() {
	stopMusic();
	midiPlaying = false;
}

void VemraEngine::stopCDAudio() {
	cdTrack = 255;
}

void VemraEngine::stopMedia() {
	stopMidi();
	stopCDAudio();
	stopSounds();
}

int VemraEngine::stepVolume(uint8 current, uint8 target) const {
	if (current == target)
		return 0;
	// A rate of 0 never reaches here from the main data; it would count as 1.
	const int limit = 255 / (fps ? fps : 1);
	const int d = (int)target - (int)current;
	return d < 0 ? MAX(d, -limit) : MIN(d, limit);
}

void VemraEngine::changeVolume() {
	const int s = stepVolume(sfxLevel, sfxTarget);
	if (s) {
		sfxLevel = (uint8)(sfxLevel + s);
		_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, sfxVolume());
	}
	const int m = stepVolume(musicLevel, musicTarget);
	if (m) {
		musicLevel = (uint8)(musicLevel + m);
		setMusicVolume(musicVolume());
	}
}

void VemraEngine::readVolumeSettings() {
	sfxVolumeSetting = volumeSetting("sfx_volume");
	musicVolumeSetting = volumeSetting("music_volume");
}

void VemraEngine::applyVolumes() {
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, sfxVolume());
	setMusicVolume(musicVolume());
}

void VemraEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	const uint16 sfx = volumeSetting("sfx_volume"), music = volumeSetting("music_volume");
	// The host's settings set the effects' type to the setting alone: it is given the game's
	// level again even when the setting did not change.
	sfxVolumeSetting = sfx;
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, sfxVolume());
	if (music != musicVolumeSetting) {
		musicVolumeSetting = music;
		setMusicVolume(musicVolume());
	}
}

void VemraEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	if (music)
		music->pause(pause);
	if (activeVideo)
		activeVideo->pauseVideo(pause);
}

bool VemraEngine::playIntro() {
	if (movieCount != 0 && playIntroMovie == 1)
		return playMovie(0);
	return true;
}

bool VemraEngine::playMovie(uint32 id) {
	if (!moviesEnabled)
		return true;
	movieDepth++;
	const bool result = moviePlayerPlay(id);
	movieDepth--;
	return result;
}

bool VemraEngine::playMusic(Common::Array<byte> *track) {
	return music->playMusic(track);
}

void VemraEngine::stopMusic() {
	music->stopMusic();
}

void VemraEngine::setMusicVolume(uint8 volume) {
	music->setVolume(volume);
}

bool VemraEngine::moviePlayerPlay(uint32 id) {
	if (id >= movieOffsets.size()) {
		warnOnce(kFaultMovie, "Movie %u of %u", id, movieOffsets.size());
		return false;
	}
	return moviePlayer.playMovie(&gameFile, movieOffsets[id], this);
}

} // End of namespace Vemra
