// The music instructions: key bits raised after a number of frames or MIDI ticks, the removal
// of a key's pending entries, the song channels' playlists, glides and stops, the music
// switch and the MIDI clock's time scale.

#include "common/textconsole.h"

#include "nibra/midi_driver.h"
#include "nibra/nibra.h"

namespace Nibra {

// 0x12: W key, V delay in frames.
int NibraEngine::opFrameKey(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	const int16 delay = (int16)scriptReadStringIndex(pc + 2);
	pc += 4;
	if (!_scriptFault)
		midiAddTrack(key, delay);
	return 0;
}

// 0x6F: W key, V delay in ticks of the MIDI clock.
int NibraEngine::opTickKey(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	const int16 delay = (int16)scriptReadStringIndex(pc + 2);
	pc += 4;
	if (!_scriptFault)
		midiAddEvent(key, delay);
	return 0;
}

// 0x1C: W key.
int NibraEngine::opRemoveTimedKey(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	pc += 2;
	if (!_scriptFault)
		midiRemoveTrack(key);
	return 0;
}

// 0x1D: B code (high nibble the song channel plus one, low nibble the operation), then the
// operation's operands.
int NibraEngine::opSongChannel(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte code = scriptReadByte(pc);
	pc += 1;
	if (_scriptFault)
		return 0;
	const uint16 channel = (byte)((code >> 4) - 1);
	const byte operation = code & 0x0F;
	switch (operation) {
	case 1: {
		const uint16 song = scriptReadWord(pc);
		const uint16 doneKey = scriptReadWord(pc + 2);
		const uint16 count = scriptReadWord(pc + 4);
		pc += 6;
		// Ten markers at most; the words behind them are stepped over.
		uint16 markers[MidiTrackEntry::kMarkers] = {};
		for (uint i = 0; i < MIN<uint>(count, MidiTrackEntry::kMarkers); i++)
			markers[i] = scriptReadWord(pc + 2 * i);
		pc += 2 * (uint32)count;
		if (!_scriptFault)
			midiAddTrackEntry(channel, song, doneKey, 1, count, markers);
		break;
	}
	case 2:
	case 3:
	case 4: {
		// Raw words in the first runtime, value words after it.
		const uint16 value = _engineVersion == 1 ? scriptReadWord(pc) : (uint16)scriptReadStringIndex(pc);
		const uint16 steps = _engineVersion == 1 ? scriptReadWord(pc + 2) : (uint16)scriptReadStringIndex(pc + 2);
		pc += 4;
		if (!_scriptFault)
			midiSetChannelParam(channel, operation, value, steps);
		break;
	}
	case 5:
		if (channel <= 1)
			midiStopAndAdvanceChannel(channel);
		break;
	case 6:
		if (channel <= 1)
			midiStopAndFireKeys(channel);
		break;
	case 7:
	case 8:
		if (_engineVersion == 3 && channel <= 1 && _midiDriver)
			_midiDriver->musicSetLoop(operation == 7 ? 1 : 0, channel);
		break;
	default:
		scriptError("Unknown script opcode 0x1D subopcode 0x%02X at script PC 0x%08X", (uint)operation, _opcodeAddress);
	}
	return 0;
}

// 0x22: B flag; other than 0 pauses the music and the sound output, 0 resumes them.
int NibraEngine::opMusicSwitch(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte flag = scriptReadByte(pc);
	pc += 1;
	if (!_scriptFault)
		musicSetEnabled(flag);
	return 0;
}

// 0x24: V scale (1024 = real time, 0 back to real time).
int NibraEngine::opTimeScale(Actor *actor, uint32 &pc) {
	(void)actor;
	const int16 scale = (int16)scriptReadStringIndex(pc);
	pc += 2;
	if (!_scriptFault)
		midiSetTimeScale(scale);
	return 0;
}

} // End of namespace Nibra
