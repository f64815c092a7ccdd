// The presentation block of a save: a state byte for each of the 64 animation slots, then,
// as the save flags ask, the graphics variables, the transition block, the records of the
// active slots and the palette block. A load keeps what it read until postLoadProcess lays it
// over the slots the scene's graphics script has set up again.

#include "veltrink/gfxengine.h"
#include "veltrink/presentation.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "veltrink/script.h"

namespace Veltrink {

namespace {

const uint32 kSaveMagic = 0x564B5452; // "VKTR"
const int kSlots = 64;
const uint32 kRecordSize = 29;

// Flags a load or save of this block reads (the game core's SaveFlags).
enum { kWithRecords = 4, kWithPalette = 8 };
// The graphics variable that holds the event queue and the slots while data loads.
const uint8 kVarGraphicsLoading = 8;
// The graphics variable that asks the next screen update to move the second plane's map. The
// intro and a module's end ask it within the frame the update carries it out in, never in the
// game proper where saves are made: a save that holds it would move a loaded room's plane away.
const uint8 kVarPlaneMapMove = 9;

} // End of anonymous namespace

void ConsoleGraphics::saveState(Common::WriteStream *stream, uint16 flags) {
	stream->writeUint32BE(kSaveMagic);
	for (int i = 0; i < kSlots; i++) {
		uint8 s = 0;
		if (getAnimParameter((uint8)i, kAnimActive)) {
			const long com = getAnimParameter((uint8)i, kAnimComFlags);
			s = 0x80;
			if (com & 0x80) {
				s |= 0x40;
			} else {
				s |= getAnimParameter((uint8)i, kAnimStateBits) & 3;
				s |= getAnimParameter((uint8)i, kAnimExtra12) & 0x0C;
				if (com & 1)
					s |= 0x10;
				if (getAnimParameter((uint8)i, kAnimFrameDropAllowed))
					s |= 0x20;
			}
		}
		_animSaveLoadData[i] = s;
	}
	stream->write(_animSaveLoadData.data(), kSlots);
	if (flags & kSaveTemp)
		return;
	for (int v = 0; v < GfxState::kVarCount; v++)
		stream->writeByte(_state.getVar(v));
	_transitions->saveState(stream, flags);
	if (flags & kSaveInGame)
		return;
	if (flags & kWithRecords) {
		Common::Array<uint8> records;
		for (int i = 0; i < kSlots; i++) {
			if (!_animSaveLoadData[i])
				continue;
			const uint8 slot = (uint8)i;
			uint8 r[kRecordSize];
			r[0] = (uint8)(((getAnimParameter(slot, kAnimComFlags) >> 1) & 1) | ((getAnimParameter(slot, kAnimDrawFlags) & 0x0F) << 1) |
			               (getAnimParameter(slot, kAnimHold) ? 0x20 : 0));
			WRITE_BE_UINT16(r + 1, (uint16)getAnimParameter(slot, kAnimX));
			WRITE_BE_UINT16(r + 3, (uint16)getAnimParameter(slot, kAnimY));
			WRITE_BE_UINT16(r + 5, (uint16)getAnimParameter(slot, kAnimSpeedX));
			WRITE_BE_UINT16(r + 7, (uint16)getAnimParameter(slot, kAnimSpeedY));
			const long extra12 = getAnimParameter(slot, kAnimExtra12), palette = getAnimParameter(slot, kAnimPaletteByte);
			const uint16 packed = (uint16)(((extra12 & 0xF0) << 8) | ((palette & 0x80) << 4) | ((palette & 3) << 9) |
			                               (getAnimParameter(slot, kAnimSpriteMods) & 0xFC) | (extra12 & 3));
			WRITE_BE_UINT16(r + 9, packed);
			WRITE_BE_UINT16(r + 11, (uint16)getAnimParameter(slot, kAnimExtra8));
			r[13] = (uint8)getAnimParameter(slot, kAnimGroupMask);
			WRITE_BE_UINT32(r + 14, (uint32)getAnimParameter(slot, kAnimAudioStamp));
			r[18] = (uint8)getAnimParameter(slot, kAnimLoopCount);
			WRITE_BE_UINT16(r + 19, (uint16)getAnimParameter(slot, kAnimScriptStep));
			WRITE_BE_UINT16(r + 21, (uint16)getAnimParameter(slot, kAnimFrameDelay));
			WRITE_BE_UINT16(r + 23, (uint16)getAnimParameter(slot, kAnimExtra18));
			WRITE_BE_UINT16(r + 25, (uint16)getAnimParameter(slot, kAnimMoveX));
			WRITE_BE_UINT16(r + 27, (uint16)getAnimParameter(slot, kAnimMoveY));
			for (uint8 b : r)
				records.push_back(b);
		}
		stream->writeUint16BE((uint16)records.size());
		stream->write(records.data(), records.size());
	}
	if (flags & kWithPalette)
		_palette->saveState(stream);
}

namespace {

// What the block holds before the transition block: the slot state bytes and, outside the
// temp state, the graphics variables.
struct SavedHead {
	uint8 slots[kSlots];
	uint8 vars[GfxState::kVarCount];
};

bool readHead(Common::ReadStream *stream, uint16 flags, SavedHead &head) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		return false;
	if (stream->read(head.slots, kSlots) != (uint32)kSlots)
		return false;
	return (flags & kSaveTemp) || stream->read(head.vars, sizeof(head.vars)) == sizeof(head.vars);
}

// The slot records: their byte count, then the bytes, a record for each slot the head's state
// bytes saved, in their order.
bool readRecords(Common::ReadStream *stream, const SavedHead &head, Common::Array<uint8> &records) {
	const uint16 n = stream->readUint16BE();
	if (stream->eos())
		return false;
	uint32 saved = 0;
	for (uint8 s : head.slots)
		saved += s != 0;
	if (n != saved * kRecordSize)
		return false;
	records.resize(n, 0);
	return n == 0 || stream->read(records.data(), n) == n;
}

} // End of anonymous namespace

bool ConsoleGraphics::checkState(Common::ReadStream *stream, uint16 flags) const {
	SavedHead head;
	if (!readHead(stream, flags, head))
		return false;
	if (flags & kSaveTemp)
		return true;
	if (head.vars[kVarPlaneMapMove] != 0)
		return false;
	if (!_transitions->checkState(stream, flags))
		return false;
	if (flags & kSaveInGame)
		return true;
	Common::Array<uint8> records;
	if ((flags & kWithRecords) && !readRecords(stream, head, records))
		return false;
	return !(flags & kWithPalette) || _palette->checkState(stream);
}

void ConsoleGraphics::loadState(Common::ReadStream *stream, uint16 flags) {
	SavedHead head;
	// What the block's check refuses, the load refuses too, before it changes anything.
	if (!readHead(stream, flags, head) || (!(flags & kSaveTemp) && head.vars[kVarPlaneMapMove] != 0))
		error("%s(): Save file invalid or corrupt", "loadState");
	_palette->block();
	if (flags == 0)
		reset(kResetAnimator1 | kResetAnimator2);
	memcpy(_animSaveLoadData.data(), head.slots, kSlots);
	if (flags & kSaveTemp)
		return;
	_verbAreaType = 0;
	for (int v = 0; v < GfxState::kVarCount; v++)
		_state.setVar(v, head.vars[v]);
	// No load of graphics data is under way in a loaded game (what it would read is not in the
	// save): the scene's graphics script, run again after the load, starts its own.
	_state.setVar(kVarGraphicsLoading, 0);
	_transitions->loadState(stream, flags);
	_transitionPostLoadPending = 1;
	if (flags & kSaveInGame)
		return;
	_pendingSlotRecords.clear();
	if (flags & kWithRecords) {
		Common::Array<uint8> records;
		if (!readRecords(stream, head, records))
			error("%s(): Save file invalid or corrupt", "loadState");
		_pendingSlotRecords = records;
	}
	if (flags & kWithPalette)
		_palette->loadState(stream);
}

void ConsoleGraphics::postLoadProcess() {
	for (int i = 0; i < kSlots; i++) {
		const uint8 slot = (uint8)i;
		if (!getAnimParameter(slot, kAnimActive))
			continue;
		const uint8 s = _animSaveLoadData[i];
		if (!(s & 0x80)) {
			setAnimParameter(slot, kAnimActive, 0);
			continue;
		}
		if (s & 0x40)
			continue;
		setAnimParameter(slot, kAnimStateBits, (getAnimParameter(slot, kAnimStateBits) & 0xFC) | (s & 3));
		setAnimParameter(slot, kAnimExtra12, (getAnimParameter(slot, kAnimExtra12) & 0xF3) | (s & 0x0C));
		setAnimParameter(slot, kAnimComFlags, (getAnimParameter(slot, kAnimComFlags) & ~1L) | ((s >> 4) & 1));
		setAnimParameter(slot, kAnimFrameDropAllowed, (s >> 5) & 1);
	}
	if (_transitionPostLoadPending) {
		_transitions->postLoadProcess();
		_transitionPostLoadPending = 0;
	}
	if (!_pendingSlotRecords.empty()) {
		// One record for each slot saved, in their order (checked before the load).
		uint32 at = 0;
		for (int i = 0; i < kSlots && at + kRecordSize <= _pendingSlotRecords.size(); i++) {
			if (!_animSaveLoadData[i])
				continue;
			const uint8 slot = (uint8)i;
			const uint8 *r = _pendingSlotRecords.data() + at;
			at += kRecordSize;
			setAnimParameter(slot, kAnimComFlags, getAnimParameter(slot, kAnimComFlags) | ((r[0] & 1) << 1));
			setAnimParameter(slot, kAnimDrawFlags, (r[0] >> 1) & 0x0F);
			setAnimParameter(slot, kAnimHold, (r[0] >> 5) & 1);
			setAnimParameter(slot, kAnimX, (int16)READ_BE_UINT16(r + 1));
			setAnimParameter(slot, kAnimY, (int16)READ_BE_UINT16(r + 3));
			setAnimParameter(slot, kAnimSpeedX, (int16)READ_BE_UINT16(r + 5));
			setAnimParameter(slot, kAnimSpeedY, (int16)READ_BE_UINT16(r + 7));
			const uint16 w = READ_BE_UINT16(r + 9);
			setAnimParameter(slot, kAnimSpriteMods, w & 0xFC);
			// Bits 2 and 3 are the state byte's, laid over the slot above (or the scene's own
			// for a slot whose flags are not restored); the record holds the others.
			const long kept = (_animSaveLoadData[i] & 0x40) ? getAnimParameter(slot, kAnimExtra12) : _animSaveLoadData[i];
			setAnimParameter(slot, kAnimExtra12, ((w >> 8) & 0xF0) | (kept & 0x0C) | (w & 3));
			setAnimParameter(slot, kAnimPaletteByte, ((w >> 4) & 0x80) | ((w >> 9) & 3));
			setAnimParameter(slot, kAnimExtra8, READ_BE_UINT16(r + 11));
			setAnimParameter(slot, kAnimGroupMask, r[13]);
			setAnimParameter(slot, kAnimAudioStamp, (long)READ_BE_UINT32(r + 14));
			setAnimParameter(slot, kAnimLoopCount, r[18]);
			setAnimParameter(slot, kAnimScriptStep, READ_BE_UINT16(r + 19));
			setAnimParameter(slot, kAnimFrameDelay, (int16)READ_BE_UINT16(r + 21));
			setAnimParameter(slot, kAnimExtra18, (int16)READ_BE_UINT16(r + 23));
			setAnimParameter(slot, kAnimMoveX, (int16)READ_BE_UINT16(r + 25));
			setAnimParameter(slot, kAnimMoveY, (int16)READ_BE_UINT16(r + 27));
		}
		_pendingSlotRecords.clear();
	}
	_palette->postLoadProcess();
	_palette->unblock();
}

} // End of namespace Veltrink
