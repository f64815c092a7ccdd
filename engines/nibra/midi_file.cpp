// The MIDI file MIDIFILE.DAT: "CM" (or "Cm"), the 16-bit song count and a table of 6-byte
// entries from offset 4, which the scene copies into emulated extended memory. Opening it
// starts the music driver.

#include "nibra/nibra.h"

namespace Nibra {

bool NibraEngine::sceneOpen() {
	_midiFile.reset(pathFOpen(Common::Path("MIDIFILE.DAT"), true));
	if (!_midiFile)
		return assetsRefuse("MIDIFILE.DAT cannot be opened");
	byte head[4];
	if (_midiFile->read(head, 4) != 4 || head[0] != 'C' || (head[1] != 'M' && head[1] != 'm')) {
		_midiFile.reset();
		return assetsRefuse("MIDIFILE.DAT does not begin with \"CM\" or \"Cm\"");
	}
	_midiFileVariant = head[1] == 'm';
	const uint16 count = READ_LE_UINT16(head + 2);
	// The entry table follows the header; it must be there whole.
	const int64 size = _midiFile->size();
	if (4 + (int64)count * kMidiEntryBytes > size) {
		_midiFile.reset();
		return assetsRefuse("MIDIFILE.DAT counts %u songs, whose %u-byte entry table runs past the file's %u bytes",
		                    (uint)count, (uint)count * kMidiEntryBytes, (uint)size);
	}
	// The table is staged in the scene's work buffer on its way into emulated memory.
	if ((uint32)count * kMidiEntryBytes > sceneWorkBufferSize()) {
		_midiFile.reset();
		return assetsRefuse("MIDIFILE.DAT counts %u songs, whose %u-byte entry table is more than the scene's work buffer of %u bytes holds",
		                    (uint)count, (uint)count * kMidiEntryBytes, sceneWorkBufferSize());
	}
	_midiEntryCount = count;
	songBufferOpen();
	// Without a MIDI device the scene runs silently, paced by the host clock.
	midiPlyrStart();
	_musicStarted = 1;
	midiInitChannels();
	return true;
}

bool NibraEngine::midiFileReadEntries(byte *buffer) {
	if (!buffer || !_midiFile)
		return false;
	if (!_midiFile->seek(4, SEEK_SET))
		return false;
	const uint32 length = (uint32)_midiEntryCount * kMidiEntryBytes;
	return _midiFile->read(buffer, length) == length;
}

} // End of namespace Nibra
