/*
 * Holds one case file in memory and answers questions about its suspects, notes, texts and hint
 * chains. load checks the header, copies the bytes and fills in the block offsets; the getters
 * then read straight from that copy, with an offset of 0 meaning an absent block. Blocks carry no
 * length: blockEnd works it out from the other offsets. The player's progress, in foundNotes and
 * chosenNotes, is kept beside the data and feeds the points and the chain checks.
 */
#include "zub/mystery.h"

#include "common/endian.h"
#include "common/file.h"
#include "common/util.h"

namespace Zub {

bool Mystery::load(const byte *data, uint32 size) {
	clear();
	// A case whose number the profile has no place for could be played but never recorded.
	if (!data || size < kMysteryHeaderSize || memcmp(data, "ZUBM", 4) != 0 || data[4] > kLayoutFloppy ||
	    data[5] >= kMysteryCount)
		return false;
	// Six block offsets stand at bytes 8 to 28, four bytes each; each must point inside the data.
	for (uint pos = 8; pos < 32; pos += 4) {
		if (READ_LE_UINT32(data + pos) >= size)
			return false;
	}
	// Each suspect has one of the gallery's slots or none, and no slot has two suspects.
	bool taken[kGallerySlots] = {};
	for (uint i = 0; i < kGallerySlots; i++) {
		const byte slot = data[132 + i];
		if (slot == 0xFF)
			continue;
		if (slot >= kGallerySlots || taken[slot])
			return false;
		taken[slot] = true;
	}
	// The copy must be in place before blockOffset, which reads from it.
	_data = Common::Array<byte>(data, size);
	_layout = (MysteryLayout)data[4];
	_number = data[5];
	_numSuspects = data[6];
	_noteCount = data[7];
	_kdIndex = blockOffset(8);
	_gallery = blockOffset(12);
	_solvedClues = blockOffset(16);
	_notes = blockOffset(20);
	_texts = blockOffset(24);
	_chains = blockOffset(28);
	memcpy(foundNotes, data + 32, kMaxNotes);
	for (uint i = 0; i < kGallerySlots; i++) {
		suspectSlots[i] = data[132 + i];
		slotRevealed[i] = data[137 + i];
	}
	_loaded = true;
	return true;
}

bool Mystery::loadFile(const Common::String &name) {
	Common::File f;
	if (!f.open(Common::Path(name)) || f.size() <= 0 || f.size() > (1 << 20))
		return false;
	Common::Array<byte> bytes((uint)f.size());
	if (f.read(bytes.data(), bytes.size()) != bytes.size())
		return false;
	if (!load(bytes.data(), bytes.size()))
		return false;
	// Set after load, since load clears the name.
	_fileName = name;
	return true;
}

void Mystery::clear() {
	_data.clear();
	_fileName.clear();
	_loaded = false;
	_number = 0;
	_numSuspects = 0;
	_noteCount = 0;
	_layout = kLayoutCD;
	_kdIndex = _gallery = _solvedClues = _notes = _texts = _chains = 0;
	memset(chosenNotes, 0, sizeof(chosenNotes));
	memset(foundNotes, 0, sizeof(foundNotes));
	memset(suspectSlots, 0xFF, sizeof(suspectSlots));
	memset(slotRevealed, 0, sizeof(slotRevealed));
	firstAccusation = 1;
}

uint32 Mystery::blockOffset(uint headerPos) const {
	return READ_LE_UINT32(&_data[headerPos]);
}

// A block ends where the next higher one starts, or at the end of the data: with blocks at 200,
// 300 and 500 in 900 bytes, the one at 300 ends at 500 and the one at 500 at 900.
uint32 Mystery::blockEnd(uint32 offset) const {
	uint32 end = _data.size();
	for (uint32 other : { _kdIndex, _gallery, _solvedClues, _notes, _texts, _chains }) {
		if (other > offset && other < end)
			end = other;
	}
	return end;
}

uint Mystery::noteIndexCount() const {
	if (!_notes)
		return 0;
	// The header's count is cut to the whole records that fit in the block.
	return MIN<uint>(_noteCount, (blockEnd(_notes) - _notes) / noteRecordSize());
}

byte Mystery::notePoints(uint note) const {
	if (note >= noteIndexCount())
		return 0;
	return _data[_notes + note * noteRecordSize() + 6];
}

Common::String Mystery::dataTextAt(uint32 offset) const {
	return textBetween(offset, _data.size());
}

Common::String Mystery::textBetween(uint32 offset, uint32 end) const {
	Common::String text;
	for (uint32 i = offset; i < end && _data[i]; i++)
		text += (char)_data[i];
	return text;
}

Common::String Mystery::textAt(uint16 offset) const {
	if (!_texts || offset == 0xFFFF)
		return Common::String();
	return textBetween(_texts + offset, blockEnd(_texts));
}

uint16 Mystery::kdEntry(uint k) const {
	if (!_kdIndex || (uint64)_kdIndex + 2 * k + 2 > blockEnd(_kdIndex))
		return 0xFFFF;
	return READ_LE_UINT16(&_data[_kdIndex + 2 * k]);
}

const byte *Mystery::floppySuspectEntry(uint i, uint32 *length) const {
	if (!_gallery || _layout == kLayoutCD)
		return nullptr;
	const uint count = _data[_gallery];
	if (i >= count)
		return nullptr;
	const uint32 end = blockEnd(_gallery);
	uint32 pos = _gallery + 1;
	for (uint k = 0;; k++) {
		if ((uint64)pos + 5 > end)
			return nullptr;
		// Records vary in length, so they are walked from the first: one with 3 in its fifth byte
		// takes 8 bytes.
		const uint32 recordSize = 5 + _data[pos + 4];
		if (k == i) {
			if (length)
				*length = MIN<uint32>(recordSize, end - pos);
			return &_data[pos];
		}
		pos += recordSize;
	}
}

const byte *Mystery::suspectRecord(uint i, uint32 *length) const {
	if (!_loaded || i >= _numSuspects)
		return nullptr;
	if (_layout != kLayoutCD)
		return floppySuspectEntry(i, length);
	if (!_gallery)
		return nullptr;
	const uint32 end = blockEnd(_gallery);
	const uint64 pos = (uint64)_gallery + kCDSuspectRecordSize * i;
	if (pos + 4 > end)
		return nullptr;
	if (length)
		*length = (uint32)MIN<uint64>(kCDSuspectRecordSize, end - pos);
	return &_data[(uint32)pos];
}

uint16 Mystery::suspectWord(uint i, uint byteOffset, uint16 fallback) const {
	uint32 length = 0;
	const byte *record = suspectRecord(i, &length);
	if (!record || byteOffset + 2 > length)
		return fallback;
	return READ_LE_UINT16(record + byteOffset);
}

// A guilty suspect has 0xFFFF where others have an alibi text. The fallback 0 keeps a record too
// short for that word from counting as guilty.
bool Mystery::isGuilty(uint i) const {
	return suspectRecord(i) && suspectWord(i, 2, 0) == 0xFFFF;
}

uint16 Mystery::alibiTextOffset(uint i) const {
	return suspectWord(i, 2, 0xFFFF);
}

Common::Array<byte> Mystery::chainSteps(uint c) const {
	Common::Array<byte> steps;
	if (!_chains || c >= kHintChains)
		return steps;
	const uint32 end = blockEnd(_chains);
	uint32 pos = _chains;
	for (uint k = 0; k <= c; k++) {
		if (pos >= end)
			return Common::Array<byte>();
		const uint n = MIN<uint>(_data[pos], kMaxChainSteps);
		if ((uint64)pos + 1 + n > end)
			return Common::Array<byte>();
		if (k == c && n)
			steps = Common::Array<byte>(&_data[pos + 1], n);
		// The step uses the stored length, not the capped n, or the next chain would be read from
		// the wrong place.
		pos += 1 + _data[pos];
	}
	return steps;
}

uint Mystery::minCluesRemaining() const {
	bool anyFound = false;
	for (uint i = 0; i < kMaxNotes; i++)
		anyFound = anyFound || foundNotes[i];
	if (!anyFound)
		return 5;
	uint best = 5;
	for (uint c = 0; c < kHintChains; c++) {
		const Common::Array<byte> steps = chainSteps(c);
		if (steps.empty())
			continue;
		uint missing = 0;
		// For steps 2, 7 and 9 with only 2 found, missing is 2. The result never exceeds 5, also
		// when there are no chains.
		for (byte s : steps)
			missing += (s >= kMaxNotes || !foundNotes[s]) ? 1 : 0;
		best = MIN(best, missing);
	}
	return best;
}

uint Mystery::foundPoints() const {
	uint best[5] = { 0, 0, 0, 0, 0 };
	const uint n = MIN<uint>(noteIndexCount(), kMaxNotes);
	for (uint i = 0; i < n; i++) {
		if (!foundNotes[i])
			continue;
		uint v = notePoints(i);
		// Keeps the five highest in falling order by passing the smaller value down: 3, 9, 5
		// become 9, 5, 3, 0, 0.
		for (uint k = 0; k < 5; k++) {
			if (v > best[k])
				{ const uint t = best[k]; best[k] = v; v = t; }
		}
	}
	return best[0] + best[1] + best[2] + best[3] + best[4];
}

// In the floppy layout the five best found notes count; otherwise all the chosen ones do.
uint Mystery::selectedPoints() const {
	if (_layout == kLayoutFloppy)
		return foundPoints();
	uint sum = 0;
	const uint n = MIN<uint>(noteIndexCount(), kMaxNotes);
	for (uint i = 0; i < n; i++) {
		if (chosenNotes[i])
			sum += notePoints(i);
	}
	return sum;
}

bool Mystery::tulmereSolved() const {
	for (uint c = 0; c < kHintChains; c++) {
		const Common::Array<byte> steps = chainSteps(c);
		// An empty chain must be skipped, as all would stay true for it and the case would count
		// as solved.
		if (steps.empty())
			continue;
		bool all = true;
		for (byte s : steps)
			all = all && s < kMaxNotes && chosenNotes[s];
		if (all)
			return true;
	}
	return false;
}

} // End of namespace Zub
