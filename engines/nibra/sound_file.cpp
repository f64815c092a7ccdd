// The sound file VOCFILE.DAT: "C", the kind ("V" plain, "W" compressed), the entry count and
// a directory of 8-byte entries (stored length, file offset). It is read through a paged
// file; its directory is copied into emulated extended memory with the scene's tables.

#include "common/textconsole.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

// Opens the sound file, checks its header and directory, and turns a sound's index into a started
// decoder. Opening the file records the entry count and whether its sounds are compressed; opening
// an entry later relies on both. Entries are looked up in the directory copy in extended memory,
// so that copy must be in place before any sound is opened by index. Each place taken from the
// directory is checked against the file before its bytes are read.
const uint32 kVocDirectoryEntry = 8;

} // End of anonymous namespace

void NibraEngine::soundEntryRefused(uint16 index, const char *why) {
	const Common::String name = _vocFile && _vocFile->stream && !_vocFile->stream->getStreamName().empty()
	                                ? _vocFile->stream->getStreamName()
	                                : Common::String("VOCFILE.DAT");
	Common::fileWarning(name, "sound %u %s; it is not played", (uint)index, why);
}

// A file already open is closed first, and the refusals after a successful open close the new one,
// so a failed call leaves no rejected file in use.
bool NibraEngine::soundOpenVocFile() {
	soundCloseVocFile();
	const uint32 budget = sysGetExtMemKB() < kXmsTotalKB ? 131072 : 262144;
	Common::String why;
	_vocFile = objFileOpen(Common::Path("VOCFILE.DAT", '/'), 0x8000, budget, &why);
	if (!_vocFile)
		return assetsRefuse("%s", why.c_str());
	byte head[4] = {};
	objFileReadField(head, 0, 4, _vocFile);
	const uint16 count = READ_LE_UINT16(head + 2);
	const uint32 size = _vocFile->fileSize;
	if (size < 4 || head[0] != 'C' || (head[1] != 'V' && head[1] != 'W')) {
		soundCloseVocFile();
		return assetsRefuse("VOCFILE.DAT does not begin with \"CV\" or \"CW\" and its entry count");
	}
	// The directory must lie inside the file: the scene copies it whole.
	if (4 + (uint64)count * kVocDirectoryEntry > size) {
		// Example: 100 sounds need 4 + 800 = 804 bytes. The sum is made in 64 bits, as is the
		// comparison with the size.
		soundCloseVocFile();
		return assetsRefuse("VOCFILE.DAT counts %u sounds, whose %u-byte directory runs past the file's %u bytes",
		                    (uint)count, (uint)count * kVocDirectoryEntry, size);
	}
	// In this mode the sounds are read as plain even when the file's kind is "W".
	_vocCompressed = head[1] == 'W' && !_gulvernMode;
	_soundFromMemory = false;
	_vocEntryCount = count;
	return true;
}

void NibraEngine::soundCloseVocFile() {
	objFileClose(_vocFile);
}

// Either pointer may be null when the caller wants only the other value.
void NibraEngine::soundGetTileParams(uint16 *count, uint16 *size) const {
	if (count)
		*count = _vocEntryCount;
	if (size)
		*size = kVocDirectoryEntry;
}

const byte *NibraEngine::soundReadTiledData() {
	if (!_vocFile)
		return nullptr;
	return objFileReadTiled(4, (uint32)_vocEntryCount * kVocDirectoryEntry, _vocFile);
}

// The index is not checked here; soundEntryPlace does that before it calls.
void NibraEngine::soundReadHeader(byte *destination, uint16 index, uint16 size) {
	objHdrReadFromXms(destination, _tableOffsets[4], size, index);
}

// The file must be open, since its size is read without a check; both callers here test that
// first. The outputs may already be set when the answer is false.
bool NibraEngine::soundEntryPlace(uint16 index, uint32 &offset, uint32 &length) {
	if (index >= _vocEntryCount) {
		soundEntryRefused(index, Common::String::format("is not one of the file's %u", (uint)_vocEntryCount).c_str());
		return false;
	}
	byte entry[kVocDirectoryEntry];
	soundReadHeader(entry, index, kVocDirectoryEntry);
	length = READ_LE_UINT32(entry);
	offset = READ_LE_UINT32(entry + 4);
	// Testing the offset first keeps the subtraction from wrapping, and no sum of offset and
	// length is needed.
	if (offset > _vocFile->fileSize || length > _vocFile->fileSize - offset) {
		soundEntryRefused(index, Common::String::format("of %u bytes at %u runs past the file's %u bytes", length, offset, _vocFile->fileSize).c_str());
		return false;
	}
	// The sounds' bytes follow the directory: bytes among it are its entries, not a sound's.
	const uint32 directoryEnd = 4 + (uint32)_vocEntryCount * kVocDirectoryEntry;
	// An empty sound has no bytes to confuse with the directory, so its offset may point there.
	if (length != 0 && offset < directoryEnd) {
		soundEntryRefused(index, Common::String::format("at %u lies among the file's directory, which ends at %u", offset, directoryEnd).c_str());
		return false;
	}
	return true;
}

// The two bytes read are dropped; the answer tells only whether the file is open and the entry's
// place was accepted.
bool NibraEngine::soundLoadEntry(uint16 index) {
	uint32 offset = 0, length = 0;
	if (!_vocFile || !soundEntryPlace(index, offset, length))
		return false;
	byte first[2];
	objFileReadField(first, offset, 2, _vocFile);
	return true;
}

// Gives the rate code the sound starts with, or 0 with the fault set when it is refused. Index
// 0xFFFF stands for the sound of the current animation frame, which needs no sound file.
byte NibraEngine::soundOpenEntry(uint16 index) {
	SoundStreamer &s = *_soundStreamer;
	s.setFault(false);
	s.clearWindow();
	_soundFromMemory = index == 0xFFFF;
	const uint32 chunk = _blockSound ? 16000 : 20000;
	if (_soundFromMemory) {
		const uint32 length = animFrameSoundLength();
		if (length == 0) {
			s.setFault(true);
			return 0;
		}
		_soundDataOffset = 0;
		_soundHeaderValue = _soundLength = length;
		_soundCompressed = false;
		s.soundStart(length, false, s.soundRateCode(), length);
		s.soundChunkSize = chunk;
		animFileRestoreSoundStorage(0);
		// Checked again because soundStart cleared the fault, so one seen here arose after the
		// start.
		if (s.soundFault())
			return 0;
		return s.soundRateCode();
	}
	if (!_vocFile) {
		s.setFault(true);
		return 0;
	}
	uint32 offset = 0, length = 0;
	if (!soundEntryPlace(index, offset, length)) {
		s.setFault(true);
		return 0;
	}
	_soundDataOffset = offset;
	_soundLength = length;
	_soundCompressed = _vocCompressed;
	// Each sound is started as plain first; a compressed one is started again below, once its
	// header has given the rate code and the word before it.
	s.soundStart(length, false, s.soundRateCode(), _soundHeaderValue);
	s.soundChunkSize = chunk;
	if (_soundCompressed) {
		if (length <= 4) {
			soundEntryRefused(index, Common::String::format("of %u bytes is too short for its compressed header", length).c_str());
			s.setFault(true);
			return 0;
		}
		byte head[5] = {};
		objFileReadField(head, offset, 5, _vocFile);
		_soundHeaderValue = READ_LE_UINT32(head);
		s.soundStart(length, true, head[4], _soundHeaderValue);
		s.soundChunkSize = chunk;
	}
	return s.soundRateCode();
}

} // End of namespace Nibra
