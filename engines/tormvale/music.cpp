// The music slots: songs loaded by the scripts, played through the MIDI player or as digital
// recordings on the mixer, suspended around interruptions and switched between the two kinds.

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/ptr.h"

#include "tormvale/midi_player.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// Loads, plays, stops and suspends songs held in music slots, each either a digital recording on
// the mixer or a MIDI song on the one shared player. Loading goes to slot 0 and picks the kind
// from the engine's current setting; the slot then remembers its kind, and later calls branch on
// that. Calls on an empty or out-of-range slot do nothing. Stopping clears both the playing and
// the resume flags, so callers that need the earlier state read it first.
enum { kDigitalMusicType = 12, kMidiMusicType = 13 };

} // End of anonymous namespace

void TormvaleEngine::initializeMidi() {
	const MidiDriver::DeviceHandle device =
	    MidiDriver::detectDevice(MDT_ADLIB | MDT_MIDI | MDT_PREFER_MT32);
	const bool nativeMT32 = ConfMan.hasKey("native_mt32") && ConfMan.getBool("native_mt32");
	MidiDriver *driver = MidiDriver::createMidi(device);
	// The mask 1022 is 0x3FE: bits 1 to 9 set, bit 0 and those from 10 up clear.
	if (driver && nativeMT32)
		driver->property(MidiDriver::PROP_CHANNEL_MASK, 1022);
	_midiPlayer.reset(new MidiPlayer(driver));
	_midiPlayer->setGM(true);
	_midiPlayer->setNativeMT32(nativeMT32);
}

bool TormvaleEngine::isMusicSlotUsed(int16 musicIndex) const {
	return musicIndex >= 0 && musicIndex < _musicSlots.count() && !_musicSlots[musicIndex].isEmpty();
}

int16 TormvaleEngine::loadMusic(const Common::String &pakName, int16 pakSlot, bool keepLoaded) {
	if (!_musicSlots[0].isEmpty())
		unloadMusic(0);
	MusicSlot &slot = _musicSlots[0];
	slot.clear();
	slot.digital = _digitalMusic;
	if (slot.digital) {
		// The name is changed in a copy: the digital pak differs from the MIDI one only in its
		// first letter. An empty name has no letter to replace.
		Common::String digitalPak = pakName;
		if (!digitalPak.empty())
			digitalPak.setChar('W', 0);
		slot.resourceIndex = _res->load<SoundResource>(digitalPak, pakSlot, kDigitalMusicType);
	} else {
		slot.resourceIndex = _res->load<MidiResource>(pakName, pakSlot, kMidiMusicType);
	}
	slot.keepLoaded = keepLoaded;
	return 0;
}

void TormvaleEngine::unloadMusic(int16 musicIndex) {
	if (!isMusicSlotUsed(musicIndex))
		return;
	// Must come before resourceIndex becomes -1: stopMusic ignores an empty slot, and the song
	// would play on.
	stopMusic(musicIndex);
	MusicSlot &slot = _musicSlots[musicIndex];
	_res->unload(slot.resourceIndex);
	slot.resourceIndex = -1;
}

void TormvaleEngine::unloadMusics(bool all) {
	for (int i = 0; i < _musicSlots.count(); i++) {
		if (!_musicSlots[i].isEmpty() && (all || !_musicSlots[i].keepLoaded))
			unloadMusic(i);
	}
}

void TormvaleEngine::playMusic(int16 musicIndex, bool loop, int16 loopCount) {
	if (!isMusicSlotUsed(musicIndex))
		return;
	stopMusic(musicIndex);
	MusicSlot &slot = _musicSlots[musicIndex];
	if (!slot.volumeSet)
		setMusicVolume(musicIndex, 100);
	slot.playing = true;
	slot.resumeAfterSuspend = false;
	slot.loop = loop;
	slot.loopCount = loopCount;
	if (slot.digital) {
		// Total plays, with 0 for endless: no loop gives 1, a loop with loopCount 3 gives 4, a
		// loop with loopCount 0 gives 0. The MIDI player gets only the loop flag.
		const uint plays = !loop ? 1 : (loopCount > 0 ? (uint)loopCount + 1 : 0);
		Common::ScopedPtr<Audio::AudioStream> stream(_res->get<SoundResource>(slot.resourceIndex)->createLoopingAudioStream(plays));
		if (stream && _mixer)
			_mixer->playStream(Audio::Mixer::kMusicSoundType, &slot.soundHandle, stream.release(), -1,
			                   toMixerVolume(slot.volume), 0, DisposeAfterUse::YES, false, false);
	} else if (_midiPlayer) {
		_midiPlayer->playMusic(_res->get<MidiResource>(slot.resourceIndex), (int32)slot.volume, loop);
	}
}

void TormvaleEngine::stopMusic(int16 musicIndex) {
	if (!isMusicSlotUsed(musicIndex))
		return;
	MusicSlot &slot = _musicSlots[musicIndex];
	if (slot.digital) {
		if (_mixer && _mixer->isSoundHandleActive(slot.soundHandle))
			_mixer->stopHandle(slot.soundHandle);
	} else if (_midiPlayer) {
		// The player is shared, so this silences it whichever MIDI slot is named.
		_midiPlayer->stopMusic();
	}
	slot.playing = false;
	slot.resumeAfterSuspend = false;
}

void TormvaleEngine::stopMusics() {
	for (int i = 0; i < _musicSlots.count(); i++) {
		if (!_musicSlots[i].isEmpty() && _musicSlots[i].playing)
			stopMusic(i);
	}
}

bool TormvaleEngine::isMusicPlaying(int16 musicIndex) const {
	if (!isMusicSlotUsed(musicIndex))
		return false;
	const MusicSlot &slot = _musicSlots[musicIndex];
	if (slot.digital)
		return _mixer && _mixer->isSoundHandleActive(slot.soundHandle);
	// A song that has reached its end is over although the slot was not stopped.
	return slot.playing && _midiPlayer && _midiPlayer->isPlaying();
}

void TormvaleEngine::setMusicVolume(int16 musicIndex, uint volume) {
	if (!isMusicSlotUsed(musicIndex))
		return;
	MusicSlot &slot = _musicSlots[musicIndex];
	// Stored even when the slot is silent, so that playMusic starts with it.
	slot.volume = volume;
	slot.volumeSet = true;
	if (!slot.playing)
		return;
	if (slot.digital) {
		if (_mixer && _mixer->isSoundHandleActive(slot.soundHandle))
			_mixer->setChannelVolume(slot.soundHandle, toMixerVolume(volume));
	} else if (_midiPlayer) {
		_midiPlayer->setVolume((int)volume);
	}
}

void TormvaleEngine::suspendMusics() {
	for (int i = 0; i < _musicSlots.count(); i++) {
		if (_musicSlots[i].isEmpty())
			continue;
		// Asked before stopMusic, which ends the sound, and stored after it, because stopMusic
		// clears resumeAfterSuspend.
		const bool wasPlaying = isMusicPlaying(i);
		stopMusic(i);
		_musicSlots[i].resumeAfterSuspend = wasPlaying;
	}
}

void TormvaleEngine::resumeMusics() {
	for (int i = 0; i < _musicSlots.count(); i++) {
		const MusicSlot &slot = _musicSlots[i];
		if (slot.isEmpty() || !slot.resumeAfterSuspend)
			continue;
		setMusicVolume(i, slot.volume);
		// Starts the song again from its beginning; playMusic also clears the resume flag, so a
		// second call does not restart it.
		playMusic(i, slot.loop, slot.loopCount);
	}
}

void TormvaleEngine::switchMusicType(bool digital) {
	for (int i = 0; i < _musicSlots.count(); i++) {
		// A copy, because unloading and loading overwrite the slot while its volume, loop and
		// keepLoaded values are still needed.
		const MusicSlot slot = _musicSlots[i];
		if (slot.isEmpty())
			continue;
		Common::String pakName;
		int16 pakSlot;
		_res->getSlotInfo(slot.resourceIndex, pakName, pakSlot);
		// Brings the name back to its MIDI form; loadMusic puts the W in again when the new kind
		// is digital.
		if (!pakName.empty())
			pakName.setChar('M', 0);
		const bool wasPlaying = isMusicPlaying(i);
		unloadMusic(i);
		// Set before loadMusic, which reads it to choose the pak and resource type. The assignment
		// after the loop covers the case where no slot is in use.
		_digitalMusic = digital;
		const int16 index = loadMusic(pakName, pakSlot, slot.keepLoaded);
		if (slot.volumeSet)
			setMusicVolume(index, slot.volume);
		if (wasPlaying)
			playMusic(index, slot.loop, slot.loopCount);
	}
	_digitalMusic = digital;
}

} // End of namespace Tormvale
