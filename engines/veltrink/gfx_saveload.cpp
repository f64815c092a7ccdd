// The presentation block of a save: a state byte for each of the 64 animation slots, then,
// as the save flags ask, the graphics variables, the transition block, the records of the
// active slots and the palette block. A load keeps what it read until postLoadProcess lays it
// over the slots the scene's graphics script has set up again.

#include "veltrink/gfxengine.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "veltrink/script.h"

namespace Veltrink {

namespace {

const uint32 kSaveMagic = 0x564B5452; // "VKTR"
const int kSlots = 64;
const uint32 kRecordSize = 29;

// Slot parameters the block holds.
enum {
	kActive = 0,
	kDrawFlags = 2,
	kPosX = 3,
	kPosY = 4,
	kSpeedX = 5,
	kSpeedY = 6,
	kPaletteByte = 7,
	kExtra8 = 8,
	kSpriteMods = 9,
	kGroupMask = 10,
	kAudioStamp = 11,
	kExtra12 = 12,
	kStatus = 13,
	kFrameDrop = 14,
	kLoopCount = 15,
	kScriptPos = 16,
	kDelay = 17,
	kExtra18 = 18,
	kMoveX = 22,
	kMoveY = 23,
	kComFlags = 24,
	kHold = 25
};

// Flags a load or save of this block reads (the game core's SaveFlags).
enum { kWithRecords = 4, kWithPalette = 8 };

} // End of anonymous namespace

void ConsoleGraphics::saveState(Common::WriteStream *stream, uint16 flags) {
	stream->writeUint32BE(kSaveMagic);
	for (int i = 0; i < kSlots; i++) {
		uint8 s = 0;
		if (getAnimParameter((uint8)i, kActive)) {
			const long com = getAnimParameter((uint8)i, kComFlags);
			s = 0x80;
			if (com & 0x80) {
				s |= 0x40;
			} else {
				s |= getAnimParameter((uint8)i, kStatus) & 3;
				s |= getAnimParameter((uint8)i, kExtra12) & 0x0C;
				if (com & 1)
					s |= 0x10;
				if (getAnimParameter((uint8)i, kFrameDrop))
					s |= 0x20;
			}
		}
		_animSaveLoadData[i] = s;
	}
	stream->write(_animSaveLoadData.data(), kSlots);
	if (flags & kSaveTemp)
		return;
	for (uint8 v = 0; v < GfxState::kVarCount; v++)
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
			r[0] = (uint8)(((getAnimParameter(slot, kComFlags) >> 1) & 1) | ((getAnimParameter(slot, kDrawFlags) & 0x0F) << 1) |
			               (getAnimParameter(slot, kHold) ? 0x20 : 0));
			WRITE_BE_UINT16(r + 1, (uint16)getAnimParameter(slot, kPosX));
			WRITE_BE_UINT16(r + 3, (uint16)getAnimParameter(slot, kPosY));
			WRITE_BE_UINT16(r + 5, (uint16)getAnimParameter(slot, kSpeedX));
			WRITE_BE_UINT16(r + 7, (uint16)getAnimParameter(slot, kSpeedY));
			const long extra12 = getAnimParameter(slot, kExtra12), palette = getAnimParameter(slot, kPaletteByte);
			const uint16 packed = (uint16)(((extra12 & 0xF0) << 8) | ((palette & 0x80) << 4) | ((palette & 3) << 9) |
			                               (getAnimParameter(slot, kSpriteMods) & 0xFC) | (extra12 & 3));
			WRITE_BE_UINT16(r + 9, packed);
			WRITE_BE_UINT16(r + 11, (uint16)getAnimParameter(slot, kExtra8));
			r[13] = (uint8)getAnimParameter(slot, kGroupMask);
			WRITE_BE_UINT32(r + 14, (uint32)getAnimParameter(slot, kAudioStamp));
			r[18] = (uint8)getAnimParameter(slot, kLoopCount);
			WRITE_BE_UINT16(r + 19, (uint16)getAnimParameter(slot, kScriptPos));
			WRITE_BE_UINT16(r + 21, (uint16)getAnimParameter(slot, kDelay));
			WRITE_BE_UINT16(r + 23, (uint16)getAnimParameter(slot, kExtra18));
			WRITE_BE_UINT16(r + 25, (uint16)getAnimParameter(slot, kMoveX));
			WRITE_BE_UINT16(r + 27, (uint16)getAnimParameter(slot, kMoveY));
			for (uint8 b : r)
				records.push_back(b);
		}
		stream->writeUint16BE((uint16)records.size());
		stream->write(records.data(), records.size());
	}
	if (flags & kWithPalette)
		_palette->saveState(stream);
}

void ConsoleGraphics::loadState(Common::ReadStream *stream, uint16 flags) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		error("%s(): Save file invalid or corrupt", "loadState");
	_palette->block();
	if (flags == 0)
		reset(kResetAnimator1 | kResetAnimator2);
	if (stream->read(_animSaveLoadData.data(), kSlots) != (uint32)kSlots)
		error("%s(): Save file invalid or corrupt", "loadState");
	if (flags & kSaveTemp)
		return;
	_verbAreaType = 0;
	uint8 vars[GfxState::kVarCount];
	if (stream->read(vars, sizeof(vars)) != sizeof(vars))
		error("%s(): Save file invalid or corrupt", "loadState");
	for (uint8 v = 0; v < GfxState::kVarCount; v++)
		_state.setVar(v, vars[v]);
	_transitions->loadState(stream, flags);
	_transitionPostLoadPending = 1;
	if (flags & kSaveInGame)
		return;
	_pendingSlotRecords.clear();
	if (flags & kWithRecords) {
		const uint16 n = stream->readUint16BE();
		if (stream->eos())
			error("%s(): Save file invalid or corrupt", "loadState");
		if (n) {
			_pendingSlotRecords.resize(n, 0);
			if (stream->read(_pendingSlotRecords.data(), n) != n)
				error("%s(): Save file invalid or corrupt", "loadState");
		}
	}
	if (flags & kWithPalette)
		_palette->loadState(stream);
}

void ConsoleGraphics::postLoadProcess() {
	for (int i = 0; i < kSlots; i++) {
		const uint8 slot = (uint8)i;
		if (!getAnimParameter(slot, kActive))
			continue;
		const uint8 s = _animSaveLoadData[i];
		if (!(s & 0x80)) {
			setAnimParameter(slot, kActive, 0);
			continue;
		}
		if (s & 0x40)
			continue;
		setAnimParameter(slot, kStatus, (getAnimParameter(slot, kStatus) & 0xFC) | (s & 3));
		setAnimParameter(slot, kExtra12, (getAnimParameter(slot, kExtra12) & 0xF3) | (s & 0x0C));
		setAnimParameter(slot, kComFlags, (getAnimParameter(slot, kComFlags) & ~1L) | ((s >> 4) & 1));
		setAnimParameter(slot, kFrameDrop, (s >> 5) & 1);
	}
	if (_transitionPostLoadPending) {
		_transitions->postLoadProcess();
		_transitionPostLoadPending = 0;
	}
	if (!_pendingSlotRecords.empty()) {
		// A damaged save may hold fewer records than slots: those without one keep their state.
		uint32 at = 0;
		for (int i = 0; i < kSlots && at + kRecordSize <= _pendingSlotRecords.size(); i++) {
			if (!_animSaveLoadData[i])
				continue;
			const uint8 slot = (uint8)i;
			const uint8 *r = _pendingSlotRecords.data() + at;
			at += kRecordSize;
			setAnimParameter(slot, kComFlags, getAnimParameter(slot, kComFlags) | ((r[0] & 1) << 1));
			setAnimParameter(slot, kDrawFlags, (r[0] >> 1) & 0x0F);
			setAnimParameter(slot, kHold, (r[0] >> 5) & 1);
			setAnimParameter(slot, kPosX, (int16)READ_BE_UINT16(r + 1));
			setAnimParameter(slot, kPosY, (int16)READ_BE_UINT16(r + 3));
			setAnimParameter(slot, kSpeedX, (int16)READ_BE_UINT16(r + 5));
			setAnimParameter(slot, kSpeedY, (int16)READ_BE_UINT16(r + 7));
			const uint16 w = READ_BE_UINT16(r + 9);
			setAnimParameter(slot, kSpriteMods, w & 0xFC);
			setAnimParameter(slot, kExtra12, ((w >> 8) & 0xF0) | (w & 3));
			setAnimParameter(slot, kPaletteByte, ((w >> 4) & 0x80) | ((w >> 9) & 3));
			setAnimParameter(slot, kExtra8, READ_BE_UINT16(r + 11));
			setAnimParameter(slot, kGroupMask, r[13]);
			setAnimParameter(slot, kAudioStamp, (long)READ_BE_UINT32(r + 14));
			setAnimParameter(slot, kLoopCount, r[18]);
			setAnimParameter(slot, kScriptPos, READ_BE_UINT16(r + 19));
			setAnimParameter(slot, kDelay, (int16)READ_BE_UINT16(r + 21));
			setAnimParameter(slot, kExtra18, (int16)READ_BE_UINT16(r + 23));
			setAnimParameter(slot, kMoveX, (int16)READ_BE_UINT16(r + 25));
			setAnimParameter(slot, kMoveY, (int16)READ_BE_UINT16(r + 27));
		}
		_pendingSlotRecords.clear();
	}
	_palette->postLoadProcess();
	_palette->unblock();
}

} // End of namespace Veltrink
