// Sounds and music: the sound table, music, positioned and random sounds, the global pan and
// the host's volume settings.

#include "selvarium/selvarium.h"

#include <math.h>

#include "audio/audiostream.h"
#include "audio/decoders/wave.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include "selvarium/subtitles.h"

namespace Selvarium {

int8 SelvariumEngine::panBalance(int32 pan) {
	return (int8)((CLIP<int32>(pan, 0, 255) * 254 + 127) / 255 - 127);
}

void SelvariumEngine::playSound(const Common::String &name, Audio::Mixer::SoundType type, uint8 volume, int32 loops,
                                bool spatial, float angle) {
	const bool music = type == Audio::Mixer::kMusicSoundType;
	debug("play sound %s %d %d, music: %d, 3d: %d, angle: %g", name.c_str(), volume, loops, music, spatial, angle);
	if (_sounds.contains(name)) {
		debug("already playing, skipping...");
		return;
	}
	if (_unplayableSounds.contains(name))
		return;
	bool damaged = false;
	Common::SeekableReadStream *file = open(name, nullptr, &damaged);
	if (!file) {
		// A damaged file was told once, naming it; a missing one is told once until it is found.
		if (!damaged && !_missingSounds.contains(name)) {
			_missingSounds.setVal(name, true);
			warning("can't load sound %s", name.c_str());
		}
		return;
	}
	_missingSounds.erase(name);
	Audio::RewindableAudioStream *wav = Audio::makeWAVStream(file, DisposeAfterUse::YES);
	if (!wav) {
		// The WAV reader told what is wrong with the file, naming it. The sound is not tried
		// again, and changes nothing: the music plays on.
		_unplayableSounds.setVal(name, true);
		return;
	}
	if (music) {
		if (!_currentMusic.empty())
			stopSound(_currentMusic);
		_currentMusic = name;
		_musicVolume = volume;
	}
	Common::ScopedPtr<Audio::AudioStream> stream(loops < 0 || music ? Audio::makeLoopingAudioStream(wav, 0) : wav);
	Sound sound;
	if (_mixer)
		_mixer->playStream(type, &sound.handle, stream.release(), -1, volume, spatial ? 0 : panBalance(_globalPan),
		                   DisposeAfterUse::YES);
	sound.spatial = spatial;
	sound.angle = angle;
	sound.volume = volume;
	sound.loops = loops;
	if (!music)
		sound.subtitles = loadSubtitles(name);
	_sounds.setVal(name, sound);
}

void SelvariumEngine::playRandomSound(const Common::String &name, Audio::Mixer::SoundType type, uint8 volume,
                                      int32 probability, int32 loops) {
	debug("register random sound %s %d %d, probability: %d", name.c_str(), volume, loops, probability);
	RandomSound snd;
	snd.name = name;
	snd.type = type;
	snd.volume = volume;
	snd.probability = probability;
	snd.loops = loops;
	// The same sound may be registered more than once, each registration adding to its chance. A
	// test the player can run again and again (a click, a timer) registers it each time: copies
	// past kMostRandomSoundCopies are not kept, so the list and the chance stop growing with the
	// clicks until the next warp empties it.
	uint copies = 0;
	for (const RandomSound &kept : _randomSounds)
		if (kept.name == snd.name && kept.type == snd.type && kept.volume == snd.volume &&
		    kept.probability == snd.probability && kept.loops == snd.loops)
			copies++;
	if (copies >= kMostRandomSoundCopies)
		return;
	_randomSounds.push_back(snd);
}

void SelvariumEngine::stopSound(const Common::String &soundName) {
	// A copy: the name may be the current music's, which is cleared here.
	const Common::String name = soundName;
	debug("stop sound %s", name.c_str());
	if (name == _currentMusic)
		_currentMusic.clear();
	SoundTable::iterator it = _sounds.find(name);
	if (it == _sounds.end())
		return;
	if (_mixer)
		_mixer->stopHandle(it->second.handle);
	if (it->second.subtitles)
		it->second.subtitles->clearSubtitle();
	_sounds.erase(it);
}

void SelvariumEngine::stopAllSounds() {
	debug("stop all sounds");
	if (_mixer)
		_mixer->stopAll();
	_currentMusic.clear();
	for (SoundTable::iterator it = _sounds.begin(); it != _sounds.end(); ++it)
		if (it->second.subtitles)
			it->second.subtitles->clearSubtitle();
	_sounds.clear();
	_randomSounds.clear();
}

void SelvariumEngine::setGlobalVolume(int32 volume) {
	// The mixer plays at most its full volume; a script's larger value kept in the settings would
	// be one the launcher refuses at the next start.
	volume = CLIP<int32>(volume, 0, Audio::Mixer::kMaxMixerVolume);
	ConfMan.setInt("music_volume", volume);
	ConfMan.setInt("sfx_volume", volume);
	syncSoundSettings();
}

void SelvariumEngine::setGlobalPan(int32 pan) {
	_globalPan = CLIP<int32>(pan, 0, 255);
	if (!_mixer)
		return;
	for (SoundTable::iterator it = _sounds.begin(); it != _sounds.end(); ++it)
		if (!it->second.spatial && _mixer->isSoundHandleActive(it->second.handle))
			_mixer->setChannelBalance(it->second.handle, panBalance(_globalPan));
}

void SelvariumEngine::syncSoundSettings() {
	// A volume the player never set plays at the mixer's full volume, as the host's own settings
	// leave it: opening the options and closing them unchanged changes nothing.
	const auto setting = [](const char *key) {
		return ConfMan.hasKey(key) ? ConfMan.getInt(key) : (int)Audio::Mixer::kMaxMixerVolume;
	};
	const int music = setting("music_volume"), sfx = setting("sfx_volume");
	debug("syncSoundSettings, music: %d, sfx: %d", music, sfx);
	const bool mute = ConfMan.hasKey("mute") && ConfMan.getBool("mute");
	if (!_mixer)
		return;
	_mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, mute ? 0 : music);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, mute ? 0 : sfx);
}

void SelvariumEngine::updateSounds(float dt) {
	Common::Array<Common::String> ended;
	for (SoundTable::iterator it = _sounds.begin(); it != _sounds.end(); ++it) {
		Sound &sound = it->second;
		if (!_mixer || !_mixer->isSoundHandleActive(sound.handle)) {
			if (_mixer)
				_mixer->stopHandle(sound.handle);
			ended.push_back(it->first);
		} else if (sound.spatial) {
			_mixer->setChannelBalance(sound.handle, (int8)truncToInt(sinf(sound.angle - _angleX.angle()) * 127.0f));
		}
	}
	for (const Common::String &name : ended) {
		debug("sound %s stopped", name.c_str());
		SoundTable::iterator it = _sounds.find(name);
		if (it == _sounds.end())
			continue;
		if (it->second.subtitles)
			it->second.subtitles->clearSubtitle();
		_sounds.erase(it);
	}

	for (uint i = 0; i < _randomSounds.size(); i++) {
		const RandomSound snd = _randomSounds[i];
		// The divisor is computed in 64 bits: large probabilities would wrap it in 32.
		uint64 divisor = (uint64)15360 * (uint64)(uint32)snd.probability + 262144;
		uint32 r = (uint32)(getRandomNumber(0xFFFFFFFFu) / divisor);
		uint32 t = (uint32)(dt * 1000.0f);
		if (r < t) {
			debug("random sound %s triggered: rnd: %d -> %d < %u", snd.name.c_str(), snd.probability, r, t);
			playSound(snd.name, snd.type, (uint8)snd.volume, snd.loops, false, 0.0f);
		}
	}
}

} // End of namespace Selvarium
