#ifndef ZUB_MYSTERY_H
#define ZUB_MYSTERY_H

// The loaded mystery: its data, the accessors of its blocks, its progress tables and scoring.
//
// Mystery file (all numbers little-endian; every offset counts from the start of the file, which
// is also the start of the mystery data; 0 = no such block):
//   0   4    "ZUBM"
//   4   1    layout: 0 CD, 1 compact Mac, 2 floppy
//   5   1    mystery number (0 to 54)
//   6   1    suspect count
//   7   1    note count
//   8   4    KD text index          12  4  suspect (gallery) block
//   16  4    solved-clue block      20  4  notes index
//   24  4    text block             28  4  hint chains
//   32  100  found-note flags of the investigation so far
//   132 5    suspect-slot table (each suspect's slot 0 to 4, or 0xFF for none; no slot twice)
//   137 5    slot-revealed flags
// The header gives no block sizes: a block ends where the next block of the header starts, or at
// the end of the data, and a record or text that would run past it holds another block's bytes.
// Notes index: records of 8 bytes (7 in the floppy layout), the point value at byte 6.
// Hint chains: three chains, each a step count (at most 8) and that many note numbers.
// Suspects: CD layout 70-byte records; compact and floppy layouts a count byte, then records of
// 5 bytes (picture 0-1, alibi 2-3, length n of the variable part 4) followed by n bytes.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Zub {

enum MysteryLayout {
	kLayoutCD = 0,
	kLayoutCompactMac = 1,
	kLayoutFloppy = 2
};

// The cases a profile records, numbered from 0.
const uint kMysteryCount = 55;
const uint kMysteryHeaderSize = 142;
const uint kMaxNotes = 100;
const uint kGallerySlots = 5;
const uint kHintChains = 3;
const uint kMaxChainSteps = 8;
const uint kCDSuspectRecordSize = 70;

class Mystery {
public:
	Mystery() { clear(); }

	// Takes a mystery file; false (and nothing loaded) when its header or a block does not fit.
	bool load(const byte *data, uint32 size);
	bool loadFile(const Common::String &name);
	// The file the case was read from (empty for one given as bytes), for messages about it.
	const Common::String &fileName() const { return _fileName; }
	void clear();

	bool isLoaded() const { return _loaded; }
	uint number() const { return _number; }
	byte numSuspects() const { return _numSuspects; }
	MysteryLayout layout() const { return _layout; }
	bool usesCompactMacData() const { return _loaded && _layout == kLayoutCompactMac; }

	const byte *blobAt(uint32 offset) const { return offset < _data.size() ? &_data[offset] : nullptr; }
	uint32 dataSize() const { return _data.size(); }
	// Where the block at offset ends: the nearest offset of another block after it, or the end of
	// the data.
	uint32 blockEnd(uint32 offset) const;
	// Offset of a block inside the data, 0 when there is none.
	uint32 kdTextIndexOffset() const { return _kdIndex; }
	const byte *kdTextIndex() const { return _kdIndex ? blobAt(_kdIndex) : nullptr; }
	const byte *galleryData() const { return _gallery ? blobAt(_gallery) : nullptr; }
	const byte *solvedClueBlock() const { return _solvedClues ? blobAt(_solvedClues) : nullptr; }
	uint32 solvedClueBlockOffset() const { return _solvedClues; }
	const byte *noteIndex() const { return _notes ? blobAt(_notes) : nullptr; }
	uint noteIndexCount() const;
	uint noteRecordSize() const { return _layout == kLayoutFloppy ? 7 : 8; }
	byte notePoints(uint note) const;

	// The text at a 16-bit offset of the text block (empty when absent).
	Common::String textAt(uint16 offset) const;
	// The text at an offset of the data: up to the first zero byte or the end of the data.
	Common::String dataTextAt(uint32 offset) const;
	// KD entry k: its 16-bit offset (0xFFFF when none or outside the data).
	uint16 kdEntry(uint k) const;

	// A suspect's record and the bytes of it that lie in the data (0 when there is none).
	const byte *suspectRecord(uint i, uint32 *length = nullptr) const;
	const byte *floppySuspectEntry(uint i, uint32 *length = nullptr) const;
	// A 16-bit word of a suspect's record, or fallback when the record does not hold it.
	uint16 suspectWord(uint i, uint byteOffset, uint16 fallback = 0) const;
	bool isGuilty(uint i) const;
	uint16 alibiTextOffset(uint i) const;

	uint minCluesRemaining() const;
	uint foundPoints() const;
	uint selectedPoints() const;
	bool solvedCheck() const { return selectedPoints() >= 100; }
	bool tulmereSolved() const;

	// Progress.
	byte chosenNotes[kMaxNotes];
	byte foundNotes[kMaxNotes];
	byte suspectSlots[kGallerySlots];
	uint16 slotRevealed[kGallerySlots];
	byte firstAccusation;

	// Whether suspect i is shown in the gallery: its slot is at most 4 and revealed.
	bool suspectShown(uint i) const {
		return i < kGallerySlots && suspectSlots[i] < kGallerySlots && slotRevealed[suspectSlots[i]];
	}
	// The steps of hint chain c.
	Common::Array<byte> chainSteps(uint c) const;

private:
	Common::String _fileName;
	uint32 blockOffset(uint headerPos) const;
	// The text at offset, up to the first zero byte or end.
	Common::String textBetween(uint32 offset, uint32 end) const;

	Common::Array<byte> _data;
	bool _loaded;
	uint _number;
	byte _numSuspects;
	byte _noteCount;
	MysteryLayout _layout;
	uint32 _kdIndex, _gallery, _solvedClues, _notes, _texts, _chains;
};

} // End of namespace Zub

#endif
