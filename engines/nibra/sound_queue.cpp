// The sound request queue: a ring of requests, each naming a sound and the key bits to raise
// at its markers and at its end, started one after another as the sounds play.

#include "nibra/nibra.h"

namespace Nibra {

bool NibraEngine::vocQueuePush(uint16 sound, uint16 flags, uint32 listAddress) {
	const uint16 capacity = _soundQueueCapacity;
	const uint16 next = (uint16)((_soundQueueTail + 1) % capacity);
	if (next == _soundQueueHead)
		return false;
	VocQueueEntry &e = _soundQueue[_soundQueueTail % capacity];
	e = VocQueueEntry();
	e.sound = sound;
	e.state = 0xFFFF;
	if (_engineVersion == 3) {
		e.exclusive = (flags & 0x80) != 0;
		e.count = MIN<uint16>(flags & 0x3F, 12);
	} else {
		e.count = MIN<uint16>(flags, 10);
	}
	for (uint i = 0; i < e.count; i++)
		e.keys[i] = scriptReadWord(listAddress + 2 * i);
	_soundQueueTail = next;
	keyBitSet(1);
	keyBitSet(4);
	keyBitClear(2);
	keyBitClear(3);
	return true;
}

void NibraEngine::vocQueuePlayAll() {
	soundStopAllAndReset();
	const uint16 capacity = _soundQueueCapacity;
	for (uint16 i = _soundQueueHead; i != _soundQueueTail; i = (uint16)((i + 1) % capacity)) {
		const VocQueueEntry &e = _soundQueue[i];
		for (uint k = 0; k < e.count; k++)
			keyBitSet(e.keys[k]);
	}
	_soundQueueTail = _soundQueueHead;
	keyBitClear(1);
	keyBitClear(4);
	keyBitSet(3);
	keyBitSet(2);
}

void NibraEngine::sceneTickEvent() {
	soundAdvanceTick();
	if (_soundQueueHead == _soundQueueTail)
		return;
	VocQueueEntry &e = _soundQueue[_soundQueueHead % _soundQueueCapacity];
	uint16 cue = _currentSoundCue;
	// A request for the animation's sound waits while the animation is held.
	if (e.state == 0xFFFF && (e.sound != 0xFFFF || !animFrameIsReady())) {
		e.state = 0;
		_currentSoundCue = 0xFFFF;
		soundPlayEntry(e.sound);
		keyBitSet(1);
		keyBitSet(4);
		keyBitClear(2);
		keyBitClear(3);
		cue = 0xFFFF;
	} else if (cue != 0xFFFF && cue != _lastSoundCue) {
		if (cue == 0) {
			if (e.count != 0)
				keyBitSet(e.keys[0]);
			_soundQueueHead = (uint16)((_soundQueueHead + 1) % _soundQueueCapacity);
			if (_soundQueueHead == _soundQueueTail) {
				keyBitClear(1);
				keyBitClear(4);
				keyBitSet(2);
				keyBitSet(3);
			}
		} else if (cue == 1) {
			keyBitSet(3);
			keyBitClear(4);
		} else if (cue == 2) {
			keyBitSet(4);
			keyBitClear(3);
		} else if (cue - 1u <= e.count) {
			if (_engineVersion == 3 && e.exclusive)
				for (uint k = 0; k < e.count; k++)
					keyBitClear(e.keys[k]);
			keyBitSet(e.keys[cue - 2]);
		}
	}
	_lastSoundCue = cue;
}

int NibraEngine::opQueueSound(Actor *actor, uint32 &pc) {
	(void)actor;
	if (_environmentSaveMask != 0) {
		pc = _opcodeAddress;
		return 1;
	}
	const uint16 sound = scriptReadWord(pc);
	const byte countByte = scriptReadByte(pc + 2);
	// The newest runtime's count byte holds a six-bit count and a flag: the list the
	// instruction steps over is the one the queue reads.
	const uint32 listWords = _engineVersion == 3 ? (countByte & 0x3F) : countByte;
	if (!_scriptFault)
		vocQueuePush(sound, countByte, pc + 3);
	pc += 3 + 2 * listWords;
	return 0;
}

int NibraEngine::opReplaceCueKeys(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 count = (uint16)scriptReadStringIndex(pc);
	const uint32 list = pc + 2;
	pc += 2 + 2 * (uint32)count;
	// Only while the animation frame on show carries a sound; the newest cue is the one
	// behind the write index.
	if (_scriptFault || !_animHasSound || _soundQueueCapacity == 0)
		return 0;
	const uint16 newest = _soundQueueTail == 0 ? (uint16)(_soundQueueCapacity - 1) : (uint16)(_soundQueueTail - 1);
	VocQueueEntry &e = _soundQueue[newest % _soundQueueCapacity];
	e.count = MIN<uint16>(count, _engineVersion == 3 ? 12 : 10);
	for (uint i = 0; i < e.count; i++)
		e.keys[i] = scriptReadWord(list + 2 * i);
	return 0;
}

int NibraEngine::opPlayQueuedSounds(Actor *actor, uint32 &pc) {
	(void)actor;
	(void)pc;
	vocQueuePlayAll();
	return 0;
}

} // End of namespace Nibra
