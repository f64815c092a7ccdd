// The instructions of the animation file's frames, the media mode and the newest runtime's
// settings of the wave output and of the next animation request.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

// Handles the instructions for animation frames, the media mode and, in version 3 only, a group of
// output settings. The settings and the frame requests meet in _animFrameOffset and
// _animFrameOwner: a script stores them first and the next load request uses them up. Instructions
// that the running version or data set does not have go to opUnknown.
int NibraEngine::opAnimationFrame(Actor *actor, uint32 &pc) {
	if (!_hasAnimationFile)
		return opUnknown(actor, pc);
	const byte operation = scriptReadByte(pc);
	pc += 1;
	switch (operation) {
	case 0:
		animFrameShutdown(true);
		break;
	case 1: {
		int16 frame = _engineVersion == 3 ? (int16)scriptReadStringIndex(pc) : (int16)scriptReadWord(pc);
		const uint16 key = scriptReadWord(pc + 2);
		pc += 4;
		if (_scriptFault)
			break;
		if (_engineVersion == 3) {
			// The offset serves one request: a stored 10 makes frame 5 load as 15. It is cleared
			// even if a frame is already active and the load is passed over.
			frame = (int16)(frame + _animFrameOffset);
			_animFrameOffset = 0;
			if (!animFrameIsActive()) {
				// An owner of 0 means none was set, so the running actor's scene is used. Unlike
				// the offset, the owner stays stored when an active frame blocks the load.
				if (_animFrameOwner == 0 && actor)
					_animFrameOwner = actor->scene;
				animFileLoadFrame((uint16)frame, key, _animFrameOwner);
				_animFrameOwner = 0;
			}
		} else {
			animFileLoadFrame((uint16)frame, key, actor ? actor->scene : 0);
		}
		break;
	}
	case 2:
		animFrameSetReady(true);
		break;
	case 3:
		animFrameSetReady(false);
		break;
	case 4:
	case 5:
		break;
	case 6:
		if (_engineVersion == 3)
			animFrameInvalidateActorRect();
		break;
	default:
		scriptError("Unknown script opcode 0x30 subopcode 0x%02X at script PC 0x%08X", (uint)operation, _opcodeAddress);
	}
	return 0;
}

// The operation byte is stepped over inside each case, because the length depends on the
// operation.
int NibraEngine::opMediaMode(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte operation = scriptReadByte(pc);
	switch (operation) {
	case 1:
		setMediaMode(1);
		pc += 1;
		break;
	case 2:
		setMediaMode(2);
		_mediaRequest = false;
		pc += 1;
		break;
	// Operation 3 takes 5 bytes, 4 takes 7 and 5 takes 9, the operation byte included.
	case 3:
	case 4:
	case 5:
		// Operands the runtime reads and does not use.
		pc += 1 + 4 + 2 * (operation - 3);
		_mediaRequest = true;
		// A media mode that is already on is left as it is.
		if (!_mediaModeOn)
			setMediaMode(1);
		break;
	default:
		scriptError("Unknown script opcode 0x36 subopcode 0x%02X at script PC 0x%08X", (uint)operation, _opcodeAddress);
	}
	return 0;
}

int NibraEngine::opSettings(Actor *actor, uint32 &pc) {
	if (_engineVersion != 3)
		return opUnknown(actor, pc);
	const byte operation = scriptReadByte(pc);
	pc += 1;
	if (operation == 0 || operation > 8)
		scriptError("Unknown script opcode 0x46 subopcode 0x%02X at script PC 0x%08X", (uint)operation, _opcodeAddress);
	// Operation 6 has no operand, so it must leave before the word is read.
	if (operation == 6)
		return 0;
	const uint16 value = operation == 3 ? scriptReadWord(pc) : (uint16)scriptReadStringIndex(pc);
	pc += 2;
	if (_scriptFault)
		return 0;
	switch (operation) {
	case 1:
		_animFrameOffset = (int16)value;
		break;
	case 2:
		setWaveBalancePercent(value);
		break;
	case 3:
		_animFrameOwner = value;
		break;
	case 4:
		setWaveLeftPercent(value);
		break;
	case 5:
		setWaveRightPercent(value);
		break;
	case 7:
		setMediaRangePercent(value);
		break;
	// Only operation 8 gets here: 0 and values above 8 were refused, and 6 has returned.
	default:
		setMixerVolumePercent(value);
		break;
	}
	return 0;
}

} // End of namespace Nibra
