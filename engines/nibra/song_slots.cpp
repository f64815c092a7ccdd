// The song buffer's slots: a script divides the buffer into equal slots, loads songs of the
// music file into them by song number and plays a slot's song on one of the music driver's six
// song slots (the music channels), with the channel's volume.

#include "common/textconsole.h"

#include "nibra/midi_driver.h"
#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint16 kNoSong = 0xFFFF;

} // End of anonymous namespace

uint32 NibraEngine::songBufferSize() const {
	return _engineVersion == 3 ? 30000 : 20000;
}

void NibraEngine::songBufferOpen() {
	_slotsActive = 0;
	_songSlotCount = 0;
	_songSlotSize = (uint16)songBufferSize();
	if (_songBuffer.empty())
		_songBuffer.assign(songBufferSize(), 0);
	for (uint32 &s : _slotSong)
		s = 0;
}

void NibraEngine::songBufferClose() {
	_songBuffer.clear();
	_slotsActive = 0;
	_songSlotCount = 0;
}

void NibraEngine::sceneEntryInit(uint16 count) {
	if (_midiDriver)
		_midiDriver->musicStopAll(1);
	_slotsActive = 1;
	_songSlotCount = count;
	_songSlotSize = count == 0 ? 0 : (uint16)(songBufferSize() / count);
	for (uint i = 0; i < MIN<uint>(count, kSongSlotsRecorded); i++)
		_slotSong[i] = kNoSong;
	if (_engineVersion == 3 || _gulvernMode) {
		for (uint i = 0; i < kMusicChannels; i++) {
			_channelVolume[i] = 100;
			_channelDoneKey[i] = 0;
		}
	}
}

void NibraEngine::sceneEntryStop() {
	if (_midiDriver)
		_midiDriver->musicStopAll(1);
	_slotsActive = 0;
}

void NibraEngine::sceneEntryReadFromXms(byte *destination, uint16 index, uint16 entrySize) {
	objHdrReadFromXms(destination, _tableOffsets[2], entrySize, index);
}

bool NibraEngine::sceneEntryLoad(uint16 song, uint16 slot) {
	if (!_midiFile || !songListed(song))
		return false;
	// A song that cannot be played is told once, naming the song file.
	const Common::String name = midiFileName();
	byte entry[kMidiEntryBytes];
	sceneEntryReadFromXms(entry, song, kMidiEntryBytes);
	const uint32 length = READ_LE_UINT16(entry);
	const uint32 offset = READ_LE_UINT32(entry + 2);
	const uint32 place = (uint32)_songSlotSize * slot;
	const uint32 size = _songBuffer.size();
	if (place > size || length > size - place) {
		Common::fileWarning(name, "song %u of %u bytes does not fit song slot %u; it is not played", (uint)song, length, (uint)slot);
		return false;
	}
	if (!songInFile(name, song, offset, length))
		return false;
	// A short read leaves the slot as it was.
	Common::Array<byte> bytes(length);
	if (!_midiFile->seek(offset, SEEK_SET) || (length && _midiFile->read(bytes.data(), length) != length)) {
		Common::fileWarning(name, "song %u of %u bytes at %u runs past the end of the file; it is not played", (uint)song, length, offset);
		return false;
	}
	if (length)
		memcpy(_songBuffer.data() + place, bytes.data(), length);
	if (slot < kSongSlotsRecorded)
		_slotSong[slot] = song;
	return true;
}

void NibraEngine::midiPlaySongAtFrame(uint16 channel, uint16 slot) {
	midiStopSong(channel);
	const uint32 place = (uint32)_songSlotSize * slot;
	const uint32 size = _songBuffer.size();
	if (!_midiDriver || channel >= kMusicChannels || place > size || size - place < 6)
		return;
	const uint16 total = (uint16)(READ_LE_UINT16(_songBuffer.data() + place + 4) + 6);
	if (total > size - place)
		return;
	_midiDriver->musicPlaySong(_songBuffer.data() + place, total, channel);
	if (_engineVersion == 3 || _gulvernMode) {
		_midiDriver->musicSetVolume((int16)_channelVolume[channel], channel);
		_channelDoneKey[channel] = 0;
	} else {
		_midiDriver->musicSetVolume(100, channel);
	}
}

void NibraEngine::midiStopSong(uint16 channel) {
	if (_midiDriver && channel < kMusicChannels)
		_midiDriver->musicStopSong(1, channel);
}

void NibraEngine::sceneShutdown() {
	midiPlyrStop();
	_midiFile.reset();
	songBufferClose();
	if (_musicStarted && _engineVersion == 3)
		_waveLeftPercent = _waveRightPercent = 255;
	_musicStarted = 0;
}

Common::String NibraEngine::midiFileName() const {
	return _midiFile && !_midiFile->getStreamName().empty() ? _midiFile->getStreamName() : Common::String("MIDIFILE.DAT");
}

bool NibraEngine::songListed(uint16 song) {
	// The directory in the tables block holds the file's entries only.
	if (song < _midiEntryCount)
		return true;
	Common::fileWarning(midiFileName(), "song %u is not one of the file's %u; it is not played", (uint)song, (uint)_midiEntryCount);
	return false;
}

bool NibraEngine::songInFile(const Common::String &name, uint16 song, uint32 offset, uint32 length) {
	const int64 size = _midiFile ? _midiFile->size() : 0;
	if ((int64)offset + length > size) {
		Common::fileWarning(name, "song %u of %u bytes at %u runs past the end of the file; it is not played", (uint)song, length,
		                    offset);
		return false;
	}
	// The songs follow the entry table: bytes among it are its entries, not a song's.
	const uint32 tableEnd = 4 + (uint32)_midiEntryCount * kMidiEntryBytes;
	if (offset < tableEnd) {
		Common::fileWarning(name, "song %u at %u lies among the file's entry table, which ends at %u; it is not played", (uint)song,
		                    offset, tableEnd);
		return false;
	}
	return true;
}

// The two song channels load their songs at the two ends of the song buffer; a song longer
// than the buffer has no place at either.
byte *NibraEngine::sceneFrameGetPtr(uint16 channel, uint16 length) {
	byte *place = nullptr;
	if (channel == 0 && !_songBuffer.empty() && length <= _songBuffer.size())
		place = _songBuffer.data();
	else if (channel == 1 && length <= _songBuffer.size())
		place = _songBuffer.data() + _songBuffer.size() - length;
	if (place)
		_midiChannels[channel].loadedLength = length;
	return place;
}

byte *NibraEngine::spriteLoadFromFile(uint16 song, uint16 channel) {
	if (!_midiFile || !songListed(song)) {
		midiClearLoadedSong(channel);
		return nullptr;
	}
	byte entry[kMidiEntryBytes];
	sceneEntryReadFromXms(entry, song, kMidiEntryBytes);
	const uint16 length = READ_LE_UINT16(entry);
	const uint32 offset = READ_LE_UINT32(entry + 2);
	if (length == 0)
		return nullptr;
	// A song that cannot be played is told once, naming the song file.
	const Common::String name = midiFileName();
	byte *place = sceneFrameGetPtr(channel, length);
	if (!place && channel <= 1)
		Common::fileWarning(name, "song %u of %u bytes does not fit the %u-byte song buffer; it is not played", (uint)song,
		                    (uint)length, (uint)_songBuffer.size());
	if (!place || !songInFile(name, song, offset, length)) {
		midiClearLoadedSong(channel);
		return nullptr;
	}
	// A short read leaves the buffer as it was.
	Common::Array<byte> bytes(length);
	if (!_midiFile->seek(offset, SEEK_SET) || _midiFile->read(bytes.data(), length) != length) {
		Common::fileWarning(name, "song %u of %u bytes at %u cannot be read; it is not played", (uint)song, (uint)length, offset);
		midiClearLoadedSong(channel);
		return nullptr;
	}
	memcpy(place, bytes.data(), length);
	return place;
}

void NibraEngine::sceneEntrySetVolume(uint16 channel, uint16 volume) {
	if (channel >= kMusicChannels)
		return;
	_channelVolume[channel] = volume;
	if (_midiDriver)
		_midiDriver->musicSetVolume((int16)volume, channel);
}

int NibraEngine::opSongSlots(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte operation = scriptReadByte(pc);
	// Two-byte operands are raw words in the first runtime and value words after it.
	auto operand = [&](uint32 at) -> uint16 {
		return _engineVersion == 1 ? scriptReadWord(at) : (uint16)scriptReadStringIndex(at);
	};
	switch (operation) {
	case 1: {
		const uint16 count = scriptReadWord(pc + 1);
		pc += 3;
		if (!_scriptFault)
			sceneEntryInit(count);
		break;
	}
	case 2:
		pc += 1;
		sceneEntryStop();
		break;
	case 3: {
		const uint16 song = scriptReadWord(pc + 1);
		const uint16 slot = operand(pc + 3);
		pc += 5;
		if (!_scriptFault)
			sceneEntryLoad(song, slot);
		break;
	}
	case 4: {
		const uint16 channel = operand(pc + 1);
		const uint16 slot = operand(pc + 3);
		pc += 5;
		if (!_scriptFault)
			midiPlaySongAtFrame(channel, slot);
		break;
	}
	case 5: {
		const uint16 channel = operand(pc + 1);
		pc += 3;
		if (!_scriptFault)
			midiStopSong(channel);
		break;
	}
	case 6:
		if (_engineVersion == 1) {
			pc += 1;
			break;
		}
		{
			const uint16 channel = (uint16)scriptReadStringIndex(pc + 1);
			const uint16 volume = (uint16)scriptReadStringIndex(pc + 3);
			pc += 7;
			if (!_scriptFault)
				sceneEntrySetVolume(channel, volume);
		}
		break;
	default:
		scriptError("Unknown script opcode 0x2D subopcode 0x%02X at script PC 0x%08X", (uint)operation, _opcodeAddress);
	}
	return 0;
}

} // End of namespace Nibra
