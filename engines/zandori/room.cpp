// The room directory of the main room file, the metadata block (exits, walk boxes, static hot
// spots, scaling) and the text block (descriptions, conversation data).

#include "zandori/room.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "zandori/gamestate.h"
#include "zandori/resources.h"
#include "zandori/savegame.h"

namespace Zandori {

namespace {

// Whether count records of recordSize bytes from start lie within a block of size bytes.
bool recordsFit(uint32 size, uint32 start, uint32 count, uint32 recordSize) {
	// The sum is done in 64 bits so that a large start or count cannot wrap round and seem to fit.
	// A count of 0 fits even when start lies past the end, so a short block with empty tables is
	// no error.
	return count == 0 || (uint64)start + (uint64)count * recordSize <= size;
}

// A position past the end reads as 0, so an empty block is never dereferenced and its tables count
// as having no records.
byte countAt(const byte *block, uint32 size, uint32 pos) {
	return pos < size ? block[pos] : 0;
}

// The walk boxes of a metadata block with the room's recorded changes: a recorded box takes the
// place of the room's box of its number, and those whose number matches none are added, in the
// order recorded. False when the room's boxes pass the block's end (only the changes are given).
bool walkBoxesOf(const byte *block, uint32 size, const Common::Array<WalkBoxChange> &changes,
                 Common::Array<WalkBox> &boxes) {
	boxes.clear();
	const byte count = countAt(block, size, kMetaWalkBoxCount);
	const bool fit = recordsFit(size, kMetaWalkBoxes, count, kWalkBoxRecordSize);
	// When the records do not fit, none of them is read: the list stays empty here and the loop
	// over the changes below adds the recorded boxes alone.
	for (int i = 0; fit && i < count; i++) {
		const WalkBoxChange *replacement = nullptr;
		for (const WalkBoxChange &c : changes) {
			if (c._boxIndex == i) {
				replacement = &c;
				break;
			}
		}
		if (replacement) {
			boxes.push_back(replacement->_box);
			continue;
		}
		// A record is four 16-bit values and a flags byte. Box 2, for example, is read at 536 + 2
		// * 9 = 554.
		const byte *r = block + kMetaWalkBoxes + i * kWalkBoxRecordSize;
		WalkBox b;
		b._index = (uint8)i;
		b._x = (int16)READ_LE_UINT16(r);
		b._y = (int16)READ_LE_UINT16(r + 2);
		b._w = (int16)READ_LE_UINT16(r + 4);
		b._h = (int16)READ_LE_UINT16(r + 6);
		b._flags = r[8];
		boxes.push_back(b);
	}
	// With 3 boxes in the room and changes recorded for 1 and 7, the result is 0, the changed 1,
	// 2, then 7. The search covers boxes added by this loop too, so a second record of the same
	// number is dropped and the first one wins, as in the loop above.
	for (const WalkBoxChange &c : changes) {
		bool matched = false;
		for (const WalkBox &b : boxes) {
			if (b._index == c._boxIndex) {
				matched = true;
				break;
			}
		}
		if (!matched)
			boxes.push_back(c._box);
	}
	return fit;
}

} // End of anonymous namespace

RoomManager::RoomManager(Common::ScopedPtr<GameStateData> &state, ResourceManager &resources)
	: _currentRoom(0), _previousRoom(-1), _musicTrack(0), _conversationDataSize(0), _conversationStart(0),
	  _state(state), _resources(resources) {
	// These are plain arrays without initial values of their own, so they are zeroed before
	// anything can read them.
	memset(_roomPalette, 0, sizeof(_roomPalette));
	memset(_remaps, 0, sizeof(_remaps));
	memset(_waterPaletteRemap, 0, sizeof(_waterPaletteRemap));
	_roomSfx.resize(9, 0);
	loadWaterPaletteRemap();
}

RoomManager::~RoomManager() {
}

bool RoomManager::readSlotEntry(Common::SeekableReadStream &file, uint32 base, int slot, uint32 &offset, uint32 &size) {
	offset = size = 0;
	// Each entry is 8 bytes, offset then size. Slot 10 of room 2 is at 2 * 104 + 10 * 8 = 288.
	const int64 entry = (int64)base + slot * 8;
	if (entry + 8 > file.size() || !file.seek(entry, SEEK_SET))
		return false;
	offset = file.readUint32LE();
	size = file.readUint32LE();
	return !file.err();
}

bool RoomManager::readSlot(Common::SeekableReadStream &file, uint32 base, int slot, ByteBuffer &out) {
	out.clear();
	uint32 offset, size;
	// An empty slot fails without a warning, since a room may simply lack that kind of data.
	// Callers here that ignore the result rely on the buffer being empty on every failure.
	if (!readSlotEntry(file, base, slot, offset, size) || size == 0)
		return false;
	// Checked before the buffer is resized, so a damaged size cannot ask for more memory than the
	// file is long.
	if ((int64)offset + size > file.size()) {
		Common::fileWarning(file, "room directory slot %d at %u points past the end of the file", slot, base);
		return false;
	}
	out.resize(size);
	file.seek(offset, SEEK_SET);
	if (file.read(out.data(), size) != size) {
		out.clear();
		return false;
	}
	return true;
}

bool RoomManager::hasRoomData(Common::SeekableReadStream &file, int room) {
	uint32 offset, size;
	// 1147 bytes are needed because the furthest count, that of the hot spots, is at 1146. Only
	// the directory entry is read, not the block. A negative room is turned away first, as the
	// cast to unsigned would make it a huge offset.
	return room >= 0 && readSlotEntry(file, (uint32)room * kRoomDirectorySize, kSlotMetadata, offset, size) &&
	       size >= kMetaHotSpotCount + 1 && (int64)offset + size <= file.size();
}

bool RoomManager::isGameRoom(int room) {
	Common::File file;
	return room >= 0 && room < kNumRooms && file.open(kRoomFile) && hasRoomData(file, room);
}

bool RoomManager::roomFileLacks(int room) {
	if (room < 0 || room >= kNumRooms)
		return false;
	Common::File file;
	if (!file.open(kRoomFile))
		return true;
	uint32 offset, size;
	if (!readSlotEntry(file, (uint32)room * kRoomDirectorySize, kSlotMetadata, offset, size))
		return true;
	// A size of 0 does not count as a cut file: the file is whole but has nothing for this room. A
	// block that lies in the file but is under 1147 bytes gives false here as well, though
	// hasRoomData refuses it.
	return size != 0 && (int64)offset + size > file.size();
}

uint32 RoomManager::conversationDataSize(Common::SeekableReadStream &file, int room) {
	ByteBuffer texts;
	readSlot(file, (uint32)room * kRoomDirectorySize, kSlotTexts, texts);
	resetConversationStates(room, texts);
	Common::Array<Description> descriptions;
	// Only the returned position matters and the descriptions are dropped. loadDescriptions looks
	// at the current room just to double an entry, which does not move that position, so this
	// works for a room other than the current one.
	const uint32 start = loadDescriptions(texts.data(), texts.size(), descriptions);
	// The start can lie past the end (it is 1 for an empty block), and the unsigned subtraction
	// would then wrap.
	return start < texts.size() ? texts.size() - start : 0;
}

Common::String RoomManager::savedGameFault(const SaveGameData &data) {
	Common::File file;
	if (!file.open("ORMUND.1"))
		return "The game's room file ORMUND.1 cannot be opened.";
	// The checks below use the room number as an unsigned directory position, so it has to be
	// proved valid first.
	if (!hasRoomData(file, data._room))
		return Common::String::format("The saved game names room %d, which the game has no data for.", data._room);
	if (!data._stateData)
		return Common::String();
	// The room's metadata as its load reads it, read once for the checks that need it.
	ByteBuffer metadata;
	// Kept apart from the buffer because an empty block is a valid outcome too, and must not cause
	// a second read.
	bool metadataRead = false;
	auto roomMetadata = [&]() -> const ByteBuffer & {
		if (!metadataRead) {
			metadataRead = true;
			readSlot(file, (uint32)data._room * kRoomDirectorySize, kSlotMetadata, metadata);
			if (metadata.size() < kMetaHotSpotCount + 1)
				metadata.clear();
			else
				resetMetadataDefaults(data._room, metadata);
		}
		return metadata;
	};
	const RoomOnScreen &visit = data._roomOnScreen;
	// The action under way is on one of the hot spots the room has.
	if (data._hasRoomOnScreen && visit._actionQueued) {
		const ByteBuffer &m = roomMetadata();
		const uint32 spots = hotSpotCount(m.data(), m.size());
		if (visit._actionHotspot < 0 || (uint32)visit._actionHotspot >= spots)
			return Common::String::format("The saved game queues an action on hot spot %d; room %d has %u hot spots.",
			                              visit._actionHotspot, data._room, spots);
	}
	// A walk under way ends in one of the room's walk boxes, as every walk the game starts does.
	if (data._hasRoomOnScreen && visit._activity == kActivityWalking && !visit._walkSteps.empty()) {
		// The end point is the start plus every step. From (100, 50), a step right of 4 and down
		// of 2 ends at (104, 52). A step without a flag for an axis leaves that axis alone, and
		// right and down win if both directions are set.
		int x = data._ormundX, y = data._ormundY;
		for (const MovementStep &step : visit._walkSteps) {
			x += (step.flags & kMoveRight) ? step.dx : (step.flags & kMoveLeft) ? -step.dx : 0;
			y += (step.flags & kMoveDown) ? step.dy : (step.flags & kMoveUp) ? -step.dy : 0;
		}
		// Called for its effect: it fills metadata if the hot spot check above did not.
		roomMetadata();
		Common::Array<WalkBoxChange> changes;
		// tryGetVal adds nothing to the saved state, and the list stays empty when the room has no
		// recorded changes.
		data._stateData->_roomWalkBoxChanges.tryGetVal(data._room, changes);
		Common::Array<WalkBox> boxes;
		walkBoxesOf(metadata.data(), metadata.size(), changes, boxes);
		// A room without walk boxes accepts any end point, as there is nothing to test it against.
		if (!boxes.empty() && findWalkboxForPoint(boxes, x, y) == kNoBox)
			return Common::String::format("The saved game's walk ends at (%d, %d), in none of room %d's walk boxes.",
			                              x, y, data._room);
	}
	for (const auto &list : data._stateData->_disabledBranches) {
		uint32 size = 0;
		bool sized = false;
		for (const ResetEntry &e : list.second) {
			// An entry without bytes changes nothing, wherever it points.
			if (e._size == 0)
				continue;
			if (e._room != list.first)
				return Common::String::format("The saved game files a disabled choice of room %u under room %d.",
				                              e._room, list.first);
			// The size takes a read, patch and parse of the room's texts, so it is worked out once
			// per list, and only if some entry has bytes to write.
			if (!sized) {
				size = conversationDataSize(file, list.first);
				sized = true;
			}
			// An entry may end exactly at the end: in 100 bytes, offset 98 with size 2 passes and
			// offset 99 does not.
			if ((uint32)e._offset + e._size > size)
				return Common::String::format(
				    "The saved game's disabled choice at %u in room %d passes the end of the room's %u bytes of "
				    "conversation data.",
				    e._offset, list.first, size);
		}
	}
	return Common::String();
}

void RoomManager::loadRoomMetadata(Common::SeekableReadStream &file, int room) {
	const uint32 base = (uint32)room * kRoomDirectorySize;
	// The first load replaces the constructor's -1 with the initial current room, 0.
	_previousRoom = _currentRoom;
	// Set before anything is parsed, because the exit, walk box, hot spot and sticker loaders look
	// up recorded changes under _currentRoom.
	_currentRoom = (uint8)room;
	_visitDiffers = false;

	_musicTrack = loadMusicTrackForRoom(file, base);
	_roomSfx = loadRoomSfx(file, base);

	ByteBuffer metadata;
	readSlot(file, base, kSlotMetadata, metadata);
	if (metadata.size() < kMetaHotSpotCount + 1) {
		// Too short to hold even the counts: the room gets no sprites, hot spots, exits or boxes.
		Common::fileWarning(file, "the metadata block of room %d holds only %u bytes", room, metadata.size());
		metadata.clear();
	} else {
		// The patches are written in place, so a copy is needed to tell afterwards which bytes
		// they changed.
		const ByteBuffer asRead = metadata;
		resetMetadataDefaults(room, metadata);
		_metadataPatched = patchedBytes(asRead, metadata);
	}
	// Without this the marks of the room before would remain, and metadataFile would name the
	// wrong file in warnings.
	if (metadata.empty())
		_metadataPatched.clear();
	ByteBuffer pixels;
	loadAnimationPixelData(file, base, metadata.data(), metadata.size(), pixels);

	clearAnims();
	loadRoomAnimations(pixels.data(), pixels.size(), metadata.data(), metadata.size());
	loadHotspots(metadata.data(), metadata.size());
	pixels.clear();
	// Needs both the sprites and the static hot spots, so it has to follow the two loads above.
	_currentRoomHotspots = unifyHotspots(_currentRoomAnims, _staticHotspots);

	loadExits(metadata.data(), metadata.size());
	loadWalkboxes(metadata.data(), metadata.size());
	_scaleParams = loadScalingParams(metadata.data(), metadata.size());

	rebuildStickers();

	ByteBuffer texts;
	readSlot(file, base, kSlotTexts, texts);
	const ByteBuffer textsAsRead = texts;
	resetConversationStates(room, texts);
	_textsPatched = patchedBytes(textsAsRead, texts);
	_conversationStart = loadDescriptions(texts.data(), texts.size(), _currentRoomDescriptions);
	// Only the first room loaded under a running conversation moves the data aside. A second one
	// must not, or it would overwrite the held conversation with that of the room in between.
	// loadConversationData then refills the emptied buffer.
	if (_conversationRunning && !_conversationReplaced) {
		_conversationHeld = std::move(_conversationData);
		_conversationReplaced = true;
	}
	loadConversationData(texts.data(), texts.size(), _conversationStart, _conversationDataSize, _conversationData);

	_shadowMap = loadShadowMap(room);
	loadRemaps(room);

	_paletteAnim.reset(getPaletteAnimForRoom(room));
	_passerBys.reset(loadPasserByAnims(room));
}

ByteBuffer RoomManager::patchedBytes(const ByteBuffer &asRead, const ByteBuffer &patched) {
	ByteBuffer marks;
	marks.resize(patched.size(), 0);
	// Bytes added past the old end count as changed: 10 20 30 patched to 10 25 30 40 gives 0 1 0
	// 1.
	for (uint32 i = 0; i < patched.size(); i++)
		marks[i] = i >= asRead.size() || asRead[i] != patched[i];
	return marks;
}

const char *RoomManager::metadataFile(uint32 pos, uint32 length) const {
	for (uint32 i = pos; i < pos + length && i < _metadataPatched.size(); i++)
		if (_metadataPatched[i])
			return kMetadataPatchFile;
	return kRoomFile;
}

const char *RoomManager::conversationFile(uint32 pos) const {
	// The marks cover the whole text block while pos counts from the conversation data: with a
	// start of 120, pos 5 is mark 125.
	const uint64 at = (uint64)_conversationStart + pos;
	return at < _textsPatched.size() && _textsPatched[at] ? kTextPatchFile : kRoomFile;
}

void RoomManager::loadExits(const byte *block, uint32 size) {
	// Cleared before the check, so a block that fails it leaves the room without exits instead of
	// with those of the last room.
	_currentRoomExits.clear();
	const byte count = countAt(block, size, kMetaExitCount);
	if (!recordsFit(size, kMetaExits, count, kExitRecordSize)) {
		Common::fileWarning(metadataFile(kMetaExitCount), "%d exits pass the end of room %d's metadata", count,
		                    _currentRoom);
		return;
	}
	const Common::Array<ExitChange> &changes = state()._roomExitChanges[_currentRoom];
	for (int i = 0; i < count; i++) {
		const byte *r = block + kMetaExits + i * kExitRecordSize;
		Exit e;
		e._index = (uint8)i;
		e._targetRoom = READ_LE_UINT16(r);
		e._isEnabled = r[2];
		e._x = (int16)READ_LE_UINT16(r + 3);
		e._y = (int16)READ_LE_UINT16(r + 5);
		e._w = r[7];
		e._h = r[8];
		e._targetX = (int16)READ_LE_UINT16(r + 9);
		e._targetY = (int16)READ_LE_UINT16(r + 11);
		// Only directions 0 to 3 are accepted; any other value becomes 2.
		e._direction = r[13] <= 3 ? r[13] : 2;
		// A recorded change overrides just the enabled flag; position and target still come from
		// the block. A change for an exit number the block does not have is ignored.
		for (const ExitChange &c : changes) {
			if (c._exitIndex == i) {
				e._isEnabled = c._isEnabled;
				break;
			}
		}
		_currentRoomExits.push_back(e);
	}
}

void RoomManager::loadWalkboxes(const byte *block, uint32 size) {
	const Common::Array<WalkBoxChange> &changes = state()._roomWalkBoxChanges[_currentRoom];
	// Even on failure the list holds the recorded boxes, so the room is not necessarily without
	// any.
	if (!walkBoxesOf(block, size, changes, _currentRoomWalkboxes))
		Common::fileWarning(metadataFile(kMetaWalkBoxCount), "%d walk boxes pass the end of room %d's metadata",
		                    countAt(block, size, kMetaWalkBoxCount), _currentRoom);
}

void RoomManager::loadHotspots(const byte *block, uint32 size) {
	_staticHotspots.clear();
	const byte count = countAt(block, size, kMetaHotSpotCount);
	if (!recordsFit(size, kMetaHotSpots, count, kHotSpotRecordSize)) {
		Common::fileWarning(metadataFile(kMetaHotSpotCount), "%d hot spots pass the end of room %d's metadata", count,
		                    _currentRoom);
		return;
	}
	const Common::Array<HotSpotChange> &changes = state()._roomHotSpotChanges[_currentRoom];
	for (int i = 0; i < count; i++) {
		const HotSpotChange *change = nullptr;
		for (const HotSpotChange &c : changes) {
			if (c._hotspotIndex == i) {
				change = &c;
				break;
			}
		}
		// Unlike an exit, a changed hot spot is taken whole from the record, so the block's values
		// for it are not read. Changes numbered at or above count add nothing, unlike those of
		// walk boxes.
		if (change) {
			_staticHotspots.push_back(change->_hotspot);
			continue;
		}
		const byte *r = block + kMetaHotSpots + i * kHotSpotRecordSize;
		HotSpot h;
		h._index = (uint8)i;
		// Recorded changes and findHotspotByIndex go by this number.
		h._innerIndex = (uint8)i;
		h._actionMask = r[0];
		h._x = (int16)READ_LE_UINT16(r + 1);
		h._y = (int16)READ_LE_UINT16(r + 3);
		h._w = r[5];
		h._h = r[6];
		h._extra = (int16)READ_LE_UINT16(r + 7);
		// The block has no enabled flag, so a hot spot starts enabled unless a recorded change
		// says otherwise.
		h._isEnabled = 1;
		h._isSprite = 0;
		h._zOrder = 0;
		h._spare = 0;
		_staticHotspots.push_back(h);
	}
}

ScalingParams RoomManager::loadScalingParams(const byte *block, uint32 size) const {
	ScalingParams p;
	// The four bytes end at 535; a shorter block gives the default parameters.
	if (size < kMetaScaling + 4)
		return p;
	p._yThreshold = (int16)READ_LE_UINT16(block + kMetaScaling);
	p._divisor = block[kMetaScaling + 2];
	p._mode = block[kMetaScaling + 3];
	return p;
}

uint32 RoomManager::loadDescriptions(const byte *block, uint32 size, Common::Array<Description> &descriptions) const {
	descriptions.clear();
	uint32 p = 0, lastEnd = 0;
	while (p < size) {
		// An entry is 0xFF, the index, two bytes passed over, the sub-index, then text up to 0xFD.
		// FF 02 00 00 01 41 42 FD gives index 2, sub-index 1 and the text AB, and the conversation
		// data starts at 8. Bytes outside an entry are skipped.
		if (block[p] == 0xFF) {
			Description d;
			d._index = countAt(block, size, p + 1);
			d._subIndex = countAt(block, size, p + 4);
			p += 5;
			while (p < size && block[p] != 0xFD) {
				const byte c = block[p];
				if (c != 0x00)
					d._text += (char)c;
				// 0xF8 also ends the entry and is followed by a little-endian trigger: F8 05 01
				// gives 5 + 256 = 261. The 0xF8 itself is already in the text by now. Moving p by
				// 2 puts it on the last trigger byte, so that lastEnd is right.
				if (c == 0xF8) {
					d._actionTrigger = (uint16)(countAt(block, size, p + 1) + 256 * countAt(block, size, p + 2));
					d._hasActionTrigger = d._actionTrigger != 0 ? 1 : 0;
					p += 2;
					break;
				}
				p++;
			}
			descriptions.push_back(d);
			// In room 3 an entry that is just a dash is listed twice, which shifts the positions
			// of the entries after it.
			if (_currentRoom == 3 && d._text == "-")
				descriptions.push_back(d);
			lastEnd = p;
		}
		p++;
	}
	// This is 1 when there are no entries, and past the block's end when the last entry has no
	// terminator, so callers must compare it with size before using it.
	return lastEnd + 1;
}

void RoomManager::loadConversationData(const byte *block, uint32 size, uint32 start, uint32 &outSize, ByteBuffer &outData) {
	outData.clear();
	outSize = 0;
	if (start < size) {
		outData = ByteBuffer(block + start, size - start);
		outSize = outData.size();
	}
	// Applied after the cut because the recorded offsets count from the start of the conversation
	// data. Testing contains first avoids adding an empty list to the state, which the indexing in
	// applyDisabledChoices would do.
	if (state()._disabledBranches.contains(_currentRoom))
		applyDisabledChoices(_currentRoom, outData);
}

// Sprites are passed over, so that only the room's own hot spots match. The pointer is into the
// array and does not outlive the next room load, which replaces the list.
HotSpot *RoomManager::findHotspotByIndex(uint8 index) {
	for (HotSpot &h : _currentRoomHotspots)
		if (h._isSprite != 1 && h._innerIndex == index)
			return &h;
	return nullptr;
}

HotSpot *RoomManager::findHotspotByExtra(int extra) {
	// A negative number finds nothing, even if hot spots carry that same negative value. Sprites
	// are included in this search.
	if (extra < 0)
		return nullptr;
	for (HotSpot &h : _currentRoomHotspots)
		if (h._extra == extra)
			return &h;
	return nullptr;
}

Sprite *RoomManager::findSpriteByIndex(uint8 index) {
	for (Sprite &s : _currentRoomAnims)
		if (s._index == index)
			return &s;
	return nullptr;
}

Sprite *RoomManager::findSpriteByExtra(int16 extra) {
	for (Sprite &s : _currentRoomAnims)
		if (s._extra == extra)
			return &s;
	return nullptr;
}

bool RoomManager::isPickableByExtra(uint16 extra) {
	static const uint16 kNotPickable[] = { 308, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 6, 7, 91, 92 };
	// Of 0 to 112, all but the listed numbers are pickable: 75 is, 70 is not. A negative 16-bit
	// value passed in becomes a large unsigned one and is refused here.
	if (extra > 112)
		return false;
	for (uint16 e : kNotPickable)
		if (e == extra)
			return false;
	return true;
}

} // End of namespace Zandori
