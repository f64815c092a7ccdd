// Script opcodes of the sample, the sound-effect and speech files, the two music slots of the
// game's own songs (with their fades) and the MIDI files played by name.

#include "common/file.h"
#include "common/textconsole.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

namespace {

// Slots count from 1, so a song sits at index slot - 1 of _musicSlots, and 0 in _activeMusicSlot
// stands for no active slot. Check a script's slot number here before it becomes an index.
bool validMusicSlot(uint16 slot) {
	return slot == 1 || slot == 2;
}

} // End of anonymous namespace

// Tries the two folders in order, so a name present in both resolves to MUSICGS. The name is used
// as given, extension included, unlike resolveAudioFilePath, which strips it. An empty result
// means that the name was empty or that neither folder holds the file.
Common::String ScriptExecutor::resolveMidiFilePath(const Common::String &name) const {
	if (name.empty())
		return Common::String();
	static const char *const kFolders[2] = {"MUSICGS", "MUSICOPL"};
	for (const char *folder : kFolders) {
		const Common::String path = Common::String(folder) + "/" + name;
		if (Common::File::exists(Common::Path(path)))
			return path;
	}
	return Common::String();
}

// Starts the song of the slot that scriptPlayMusicSlot left active, which may have been chosen
// while music was off. It plays at full volume whatever fade was set before. False means that
// nothing was started, and the fade state is then untouched.
bool ScriptExecutor::resumeActiveMusic() {
	Music *music = _engine->getMusic();
	if (!_musicEnabled || !_audioEnabled || !validMusicSlot(_activeMusicSlot))
		return false;
	const Common::Array<byte> &song = _musicSlots[_activeMusicSlot - 1];
	if (song.empty() || !music || !music->playSongData(song))
		return false;
	_musicFadeMode = _musicFadeSpeed = _musicAttenuation = 0;
	music->setVolume(_engine->scaledMusicVolume(0));
	return true;
}

// --- The sample ---

int ScriptExecutor::scriptLoadPcmSound() {
	const byte index = readByte();
	Common::Array<byte> data;
	int rate = 8000, skip = 2;
	// On failure the handler returns before setCurrentSoundData, so a sample loaded earlier stays
	// the current one.
	if (!loadSoundResource(data, index, rate, skip)) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "Opcode 0x3E: failed to load PCM sound resource %u",
		                (uint)index);
		return 0;
	}
	_engine->setCurrentSoundData(data, rate, skip);
	return 0;
}

// Playback is stopped before the data is dropped, so that no sample is still playing when its data
// goes.
int ScriptExecutor::scriptFreePcmSound() {
	if (_soundEnabled)
		_engine->stopSample();
	_engine->clearCurrentSoundData();
	return 0;
}

int ScriptExecutor::scriptPlayPcmSound() {
	// Sound being off is tested first, so a script run without sound raises no fault over a
	// missing sample.
	if (!_soundEnabled)
		return 0;
	if (!_engine->hasCurrentSoundData()) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "Opcode 0x40: playPcmSound with no loaded sound data");
		return 0;
	}
	_engine->playSample();
	return 0;
}

// With sound or audio off there is nothing to wait for and the script runs on. Otherwise the 2
// goes with the wait flag just set, as in the other waiting handlers.
int ScriptExecutor::scriptWaitForSound() {
	if (!_soundEnabled || !_audioEnabled)
		return 0;
	_soundWait = true;
	enterBlockingWaitCursor();
	return 2;
}

int ScriptExecutor::scriptStopPcmSound() {
	if (_soundEnabled)
		_engine->stopSample();
	return 0;
}

// --- Music slots ---

int ScriptExecutor::scriptLoadMusicSlot() {
	const uint16 slot = scriptReadValue16();
	const byte index = readByte();
	clearScriptError();
	if (!validMusicSlot(slot)) {
		setScriptError(39);
		return 0;
	}
	// The active slot may not be overwritten: error 40 tells the script to stop or free it first.
	if (slot == _activeMusicSlot) {
		setScriptError(40);
		return 0;
	}
	// The song goes into a local array first, so a failed load leaves the slot's earlier song in
	// place.
	Common::Array<byte> song;
	if (loadMusicResource(song, index))
		_musicSlots[slot - 1] = song;
	return 0;
}

// Switches to the given slot, either at full volume or with a fade in. Attenuation runs from 0,
// the loudest, to 63, the quietest.
int ScriptExecutor::scriptPlayMusicSlot() {
	const uint16 slot = scriptReadValue16();
	const uint16 atOnce = scriptReadValue16();
	const uint16 step = scriptReadValue16();
	clearScriptError();
	if (!validMusicSlot(slot)) {
		setScriptError(39);
		return 0;
	}
	Music *music = _engine->getMusic();
	if (_musicEnabled && _audioEnabled) {
		// Whatever slot is active is stopped first, even when it is the one asked for, so playing
		// the same slot again restarts it.
		if (_activeMusicSlot && music) {
			music->stopMusic();
			_activeMusicSlot = 0;
		}
		const Common::Array<byte> &song = _musicSlots[slot - 1];
		if (song.empty()) {
			tellScriptFault(kFaultOpcode + _currentOpcode, "Opcode 0x44: playMusicSlot with empty slot %u",
			                (uint)slot);
		} else if (!music || !music->playSongData(song)) {
			_musicFadeMode = _musicFadeSpeed = _musicAttenuation = 0;
		} else if (atOnce) {
			_musicFadeMode = _musicFadeSpeed = _musicAttenuation = 0;
			music->setVolume(_engine->scaledMusicVolume(0));
		} else {
			// Mode 1 is the fade in. The volume goes to the quietest level right here, so the song
			// is not heard at its former loudness before the fade takes its first step.
			_musicFadeMode = 1;
			_musicFadeSpeed = step;
			_musicAttenuation = 63;
			music->setVolume(_engine->scaledMusicVolume(63));
		}
	}
	// Active even when nothing plays, so that turning music on later resumes this slot.
	_activeMusicSlot = slot;
	return 0;
}

// Stops the active slot at once or by a fade out. A valid slot that is not the active one is left
// alone without an error.
int ScriptExecutor::scriptStopMusicSlot() {
	const uint16 slot = scriptReadValue16();
	const uint16 atOnce = scriptReadValue16();
	const uint16 step = scriptReadValue16();
	clearScriptError();
	if (!validMusicSlot(slot)) {
		setScriptError(39);
		return 0;
	}
	// With music or audio off nothing has to be silenced. Forgetting the slot keeps
	// resumeActiveMusic from starting it later.
	if (!_musicEnabled || !_audioEnabled) {
		_activeMusicSlot = 0;
		return 0;
	}
	if (slot != _activeMusicSlot)
		return 0;
	if (atOnce) {
		if (Music *music = _engine->getMusic())
			music->stopMusic();
		_activeMusicSlot = 0;
	} else {
		// Mode 2 is the fade out, starting from attenuation 0. The slot stays active here because
		// its song goes on sounding while it fades, so scriptLoadMusicSlot still refuses to
		// overwrite it.
		_musicFadeMode = 2;
		_musicFadeSpeed = step;
		_musicAttenuation = 0;
	}
	return 0;
}

int ScriptExecutor::scriptFreeMusicSlot() {
	const uint16 slot = scriptReadValue16();
	clearScriptError();
	if (!validMusicSlot(slot)) {
		setScriptError(39);
		return 0;
	}
	// The active song is stopped and the slot given up before its data is cleared. Freeing the
	// other slot does not disturb the music.
	if (slot == _activeMusicSlot) {
		Music *music = _engine->getMusic();
		if (_musicEnabled && _audioEnabled && music)
			music->stopMusic();
		_activeMusicSlot = 0;
	}
	_musicSlots[slot - 1].clear();
	return 0;
}

int ScriptExecutor::scriptWaitForMusic() {
	if (!_audioEnabled || !_musicEnabled)
		return 0;
	_musicWait = true;
	enterBlockingWaitCursor();
	return 2;
}

int ScriptExecutor::scriptWaitForAdlib() {
	if (!_audioEnabled || !_musicEnabled)
		return 0;
	_adlibWait = true;
	enterBlockingWaitCursor();
	return 2;
}

// --- Files played by name ---

int ScriptExecutor::scriptPlaySfx() {
	const Common::String name = scriptReadFixedFileName();
	scriptSkipOpcodeRemainder(_currentOpcode);
	if (name.empty() || !_soundEnabled)
		return 0;
	const Common::String path = resolveAudioFilePath(name, false);
	if (path.empty()) {
		// A script may ask for the same missing file again and again, so the warning is given just
		// the first time.
		if (firstTellOfFile("playSfx " + name))
			warning("playSfx: missing %s (looked in SOUNDFX/SPEECH)", name.c_str());
		return 0;
	}
	// The folder that held the file decides its kind: a name found as SPEECH/DOOR lowercases to
	// speech/door and is played as speech, one found in SOUNDFX as an effect.
	Common::String lower = path;
	lower.toLowercase();
	_engine->playAudioFile(Common::Path(path), lower.hasPrefix("speech/"));
	return 0;
}

// Plays a MIDI file by name in place of a loaded song. The three failure exits leave the active
// slot and the fade state as they were.
int ScriptExecutor::scriptPlaySong() {
	const Common::String name = scriptReadFixedFileName();
	scriptSkipOpcodeRemainder(_currentOpcode);
	Music *music = _engine->getMusic();
	if (name.empty() || !_musicEnabled || !music)
		return 0;
	const Common::String path = resolveMidiFilePath(name);
	if (path.empty()) {
		if (firstTellOfFile("playSong " + name))
			warning("playSong: missing %s (looked in MUSICGS/MUSICOPL)", name.c_str());
		return 0;
	}
	if (!music->playMidiFile(Common::Path(path), false)) {
		if (firstTellOfFile("play " + path))
			warning("playSong: failed to play %s", path.c_str());
		return 0;
	}
	// A named song counts as slot 1. While it is active, scriptLoadMusicSlot refuses slot 1 with
	// error 40, and scriptStopMusicSlot can end the song through that number.
	_activeMusicSlot = 1;
	_musicFadeMode = _musicAttenuation = 0;
	music->setSmfVolumeFromAttenuation(0);
	return 0;
}

int ScriptExecutor::scriptStopSong() {
	scriptSkipOpcodeRemainder(_currentOpcode);
	_activeMusicSlot = 0;
	_musicFadeMode = 0;
	_adlibWait = false;
	if (Music *music = _engine->getMusic())
		music->stopMusic();
	return 0;
}

// --- Volumes ---

int ScriptExecutor::scriptSetMidiVolume() {
	const uint16 volume = scriptReadValue16();
	clearScriptError();
	if (volume > 100) {
		setScriptError(48);
		return 0;
	}
	_musicAttenuation = (uint16)((6300 - 63 * volume) / 100);
	if (Music *music = _engine->getMusic()) {
		// Slot songs and MIDI files take their volume through separate calls, so both are set,
		// whichever is playing.
		music->setVolume(_engine->scaledMusicVolume(_musicAttenuation));
		music->setSmfVolumeFromAttenuation(_musicAttenuation);
	}
	return 0;
}

int ScriptExecutor::scriptSetWaveVolume() {
	const uint16 volume = scriptReadValue16();
	clearScriptError();
	if (volume > 100) {
		setScriptError(48);
		return 0;
	}
	_engine->_waveVolume = volume;
	if (Audio::Mixer *mixer = _engine->_mixer) {
		// Scales the percentage to the mixer's range of 0 to 255: 50 becomes 127 and 100 becomes
		// 255. The percentage itself is kept in _waveVolume, which scriptTalkTo passes on when it
		// ducks the music.
		const int v = volume * 255 / 100;
		mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, v);
		mixer->setVolumeForSoundType(Audio::Mixer::kSpeechSoundType, v);
	}
	return 0;
}

// --- Delta animation range and frame sounds ---

int ScriptExecutor::scriptSetDeltaRange() {
	TovanEngine::DeltaAnimState &d = _engine->_deltaAnim;
	d.clipLeft = scriptReadValue16();
	d.clipTop = scriptReadValue16();
	d.clipRight = scriptReadValue16();
	d.clipBottom = scriptReadValue16();
	scriptSkipOpcodeRemainder(_currentOpcode);
	return 0;
}

// Opens the range to the whole picture, from 0, 0 to the last screen width and game height.
int ScriptExecutor::scriptClearDeltaRange() {
	scriptSkipOpcodeRemainder(_currentOpcode);
	TovanEngine::DeltaAnimState &d = _engine->_deltaAnim;
	d.clipLeft = d.clipTop = 0;
	d.clipRight = (uint16)_engine->screenWidthLast();
	d.clipBottom = (uint16)_engine->gameHeightLast();
	return 0;
}

// Queues a sound file for a frame of the delta animation. The event is read in full before the
// limit is checked, so a 33rd one is dropped with error 51 while the stream stays in step.
int ScriptExecutor::scriptAddDeltaSfx() {
	static const uint kMaxDeltaSfx = 32;
	TovanEngine::DeltaSfxEvent event;
	event.frame = scriptReadValue16();
	event.file = scriptReadFixedFileName();
	event.duck = scriptReadValue16() != 0;
	scriptSkipOpcodeRemainder(_currentOpcode);
	Common::Array<TovanEngine::DeltaSfxEvent> &events = _engine->_deltaAnim.sfxEvents;
	if (events.size() >= kMaxDeltaSfx) {
		setScriptError(51);
		return 0;
	}
	events.push_back(event);
	return 0;
}

int ScriptExecutor::scriptClearDeltaSfxList() {
	scriptSkipOpcodeRemainder(_currentOpcode);
	_engine->_deltaAnim.sfxEvents.clear();
	return 0;
}

} // namespace Script
} // namespace Tovan
