// Sound slots: the sound effects that scripts load, play once or in a loop, and set the volume of.

#include "audio/audiostream.h"
#include "audio/mixer.h"

#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

// A slot is in use while its resourceSlot is not -1. The range check comes first, so an index
// outside the array gives false instead of reading past it.
bool TormvaleEngine::isSoundSlotUsed(int16 soundIndex) const {
	return soundIndex >= 0 && soundIndex < _soundSlots.count() && _soundSlots[soundIndex].resourceSlot != -1;
}

int16 TormvaleEngine::loadSound(const Common::String &pakName, int16 pakSlot, bool moduleSound) {
	const int16 index = _soundSlots.getFreeSlot();
	SoundSlot &slot = _soundSlots[index];
	slot.resourceSlot = _res->load<SoundResource>(pakName, pakSlot, 12);
	// The slot may have held another sound before, so its flags start afresh. With volumeSet
	// false, the old volume left in the slot is replaced by 100 at the first play.
	slot.moduleSound = moduleSound;
	slot.endless = false;
	slot.volumeSet = false;
	return index;
}

void TormvaleEngine::unloadSound(int16 soundIndex) {
	if (soundIndex < 0 || soundIndex >= _soundSlots.count())
		return;
	// The playing stream reads the resource's bytes in place, so it has to end before the resource
	// is unloaded.
	stopSound(soundIndex);
	SoundSlot &slot = _soundSlots[soundIndex];
	if (slot.resourceSlot != -1)
		_res->unload(slot.resourceSlot);
	slot.resourceSlot = -1;
	clearActorFrameSoundsBySoundIndex(soundIndex);
}

// With all false, slots loaded as module sounds are kept and go on playing.
void TormvaleEngine::unloadSounds(bool all) {
	for (int i = 0; i < _soundSlots.count(); i++) {
		SoundSlot &slot = _soundSlots[i];
		if (slot.resourceSlot == -1 || (!all && slot.moduleSound))
			continue;
		stopSound(i);
		_res->unload(slot.resourceSlot);
		slot.resourceSlot = -1;
	}
}

void TormvaleEngine::startSoundStream(int16 soundIndex, Audio::AudioStream *stream) {
	// A sound the host cannot decode plays nothing.
	if (!stream || !_mixer)
		return;
	SoundSlot &slot = _soundSlots[soundIndex];
	_mixer->playStream(Audio::Mixer::kSFXSoundType, &slot.soundHandle, stream, -1, toMixerVolume(slot.volume), 0,
	                   DisposeAfterUse::YES, false, false);
}

void TormvaleEngine::playSound(int16 soundIndex) {
	playLoopingSound(soundIndex, 1);
	if (isSoundSlotUsed(soundIndex))
		_soundSlots[soundIndex].endless = false;
}

void TormvaleEngine::playLoopingSound(int16 soundIndex, int16 loops) {
	if (!isSoundSlotUsed(soundIndex))
		return;
	// Ends an earlier run of the same slot, as it has one handle. It also clears endless, so it
	// must come before endless is set below.
	stopSound(soundIndex);
	SoundSlot &slot = _soundSlots[soundIndex];
	if (!slot.volumeSet)
		setSoundVolume(soundIndex, 100);
	slot.endless = loops == 0;
	const BaseSoundResource *sound = _res->get<SoundResource>(slot.resourceSlot);
	// One pass needs no looping wrapper. Otherwise 3 plays three times, 0 repeats for ever and a
	// negative count such as -2 plays once.
	if (loops == 1)
		startSoundStream(soundIndex, sound->createAudioStream());
	else
		startSoundStream(soundIndex, sound->createLoopingAudioStream(loops < 0 ? 1 : (uint)loops));
}

void TormvaleEngine::stopSound(int16 soundIndex) {
	if (soundIndex < 0 || soundIndex >= _soundSlots.count())
		return;
	SoundSlot &slot = _soundSlots[soundIndex];
	if (_mixer && _mixer->isSoundHandleActive(slot.soundHandle))
		_mixer->stopHandle(slot.soundHandle);
	slot.endless = false;
}

bool TormvaleEngine::isSoundPlaying(int16 soundIndex) const {
	if (soundIndex < 0 || soundIndex >= _soundSlots.count() || !_mixer)
		return false;
	return _mixer->isSoundHandleActive(_soundSlots[soundIndex].soundHandle);
}

void TormvaleEngine::setSoundVolume(int16 soundIndex, uint volume) {
	if (soundIndex < 0 || soundIndex >= _soundSlots.count())
		return;
	SoundSlot &slot = _soundSlots[soundIndex];
	// Kept even when the slot is silent, since startSoundStream takes the volume of the next play
	// from here.
	slot.volume = volume;
	slot.volumeSet = true;
	if (_mixer && _mixer->isSoundHandleActive(slot.soundHandle))
		_mixer->setChannelVolume(slot.soundHandle, toMixerVolume(volume));
}

void TormvaleEngine::suspendSounds() {
	for (int i = 0; i < _soundSlots.count(); i++) {
		if (_soundSlots[i].resourceSlot == -1)
			continue;
		// stopSound clears endless, so the flag is carried across the call; resumeSounds restarts
		// by it. Sounds with a finite count stay stopped.
		const bool endless = _soundSlots[i].endless;
		stopSound(i);
		_soundSlots[i].endless = endless;
	}
}

void TormvaleEngine::resumeSounds() {
	for (int i = 0; i < _soundSlots.count(); i++) {
		if (_soundSlots[i].resourceSlot == -1 || !_soundSlots[i].endless)
			continue;
		// Marks the volume as set, so playLoopingSound keeps a stored 40, say, and does not put
		// 100 in its place.
		setSoundVolume(i, _soundSlots[i].volume);
		playLoopingSound(i, 0);
	}
}

} // End of namespace Tormvale
