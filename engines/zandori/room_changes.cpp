// Changes the story makes to rooms: to the room on screen (mode bit 1), recorded in the game
// state so that every later load of the room applies them again (mode bit 2), or both.

#include "zandori/room.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "zandori/gamestate.h"
#include "zandori/resources.h"

namespace Zandori {

namespace {

// A room loads the first recorded change of an exit, box or hot spot, so a later change of the
// same one takes the place of the earlier record instead of following it.
template<class Change, class Same>
void record(Common::Array<Change> &list, const Change &change, Same same) {
	for (Change &c : list) {
		if (same(c)) {
			c = change;
			return;
		}
	}
	list.push_back(change);
}

// A change to the room on screen made only now or only for later visits leaves it other than a
// new entry into it would.
bool onlyOneWay(int mode) {
	return (mode & (kChangeNow | kChangeRecord)) != (kChangeNow | kChangeRecord);
}

bool holdsSticker(const Common::Array<Sticker> &list, int index) {
	for (const Sticker &s : list)
		if (s._stickerIndex == index)
			return true;
	return false;
}

} // End of anonymous namespace

RoomOnScreen RoomManager::roomOnScreen() const {
	RoomOnScreen r;
	for (const Exit &e : _currentRoomExits) {
		ExitChange c;
		c._room = _currentRoom;
		c._exitIndex = e._index;
		c._isEnabled = e._isEnabled;
		r._exits.push_back(c);
	}
	r._stickers = _currentRoomStickers;
	for (const Sprite &s : _currentRoomAnims) {
		SpriteChange c;
		c._room = _currentRoom;
		c._spriteIndex = s._index;
		c._zOrder = s._zOrder;
		r._sprites.push_back(c);
	}
	return r;
}

// Records naming an exit or sprite the room does not have change nothing, as the recorded
// lists' do when the room is loaded.
void RoomManager::restoreRoomOnScreen(const RoomOnScreen &room) {
	for (const ExitChange &c : room._exits)
		for (Exit &e : _currentRoomExits)
			if (e._index == c._exitIndex)
				e._isEnabled = c._isEnabled;
	_currentRoomStickers = room._stickers;
	_stickerPixels.clear();
	for (const Sticker &s : _currentRoomStickers)
		_stickerPixels.push_back(_resources.loadStickerPixels(s));
	for (const SpriteChange &c : room._sprites)
		if (Sprite *s = findSpriteByIndex(c._spriteIndex))
			s->_zOrder = c._zOrder;
	_visitDiffers = true;
}

void RoomManager::rebuildStickers() {
	_stickerPixels.clear();
	_currentRoomStickers = state()._roomStickers[_currentRoom];
	for (const Sticker &s : _currentRoomStickers)
		_stickerPixels.push_back(_resources.loadStickerPixels(s));
}

void RoomManager::addSticker(int index, int mode) {
	addStickerToRoom(_currentRoom, index, mode);
}

void RoomManager::addStickerToRoom(int room, int index, int mode) {
	const bool current = room == _currentRoom;
	if (current && onlyOneWay(mode))
		_visitDiffers = true;
	if (current && (mode & kChangeNow) && hasSticker(index)) {
		debug("Sticker %d already exists in room %d, skipping add", index, room);
		return;
	}
	Sticker sticker;
	if (!_resources.getSticker(index, sticker)) {
		warning("RoomManager::addStickerToRoom(): no sticker %d", index);
		return;
	}
	// A room's recorded stickers hold each sticker once: a handler the player can run again
	// records its stickers again, which would otherwise grow the list past the game's stickers
	// (and past what a saved game may hold).
	if (mode & kChangeRecord) {
		Common::Array<Sticker> &recorded = state()._roomStickers[(byte)room];
		if (!holdsSticker(recorded, index))
			recorded.push_back(sticker);
	}
	if ((mode & kChangeNow) && current) {
		_currentRoomStickers.push_back(sticker);
		_stickerPixels.push_back(_resources.loadStickerPixels(sticker));
	}
}

void RoomManager::removeSticker(int index) {
	removeStickerFromRoom(_currentRoom, index);
}

void RoomManager::removeStickerFromRoom(int room, int index) {
	for (uint32 i = 0; i < _currentRoomStickers.size(); i++) {
		if (_currentRoomStickers[i]._stickerIndex == index) {
			_currentRoomStickers.remove_at(i);
			if (i < _stickerPixels.size())
				_stickerPixels.remove_at(i);
			break;
		}
	}
	Common::Array<Sticker> &recorded = state()._roomStickers[(byte)room];
	for (uint32 i = 0; i < recorded.size(); i++) {
		if (recorded[i]._stickerIndex == index) {
			recorded.remove_at(i);
			break;
		}
	}
}

bool RoomManager::hasSticker(int index) {
	return hasSticker(_currentRoom, index);
}

bool RoomManager::hasSticker(int room, int index) {
	if (holdsSticker(_currentRoomStickers, index))
		return true;
	return room == _currentRoom && holdsSticker(state()._roomStickers[(byte)room], index);
}

void RoomManager::changeExit(int room, int exitIndex, uint8 enabled, int mode) {
	if (room == _currentRoom && onlyOneWay(mode))
		_visitDiffers = true;
	if ((mode & kChangeNow) && room == _currentRoom) {
		if (exitIndex >= 0 && (uint32)exitIndex < _currentRoomExits.size())
			_currentRoomExits[exitIndex]._isEnabled = enabled;
		else
			warning("RoomManager::changeExit(): room %d has no exit %d", room, exitIndex);
	}
	if (mode & kChangeRecord) {
		ExitChange c;
		c._room = (uint8)room;
		c._exitIndex = (uint8)exitIndex;
		c._isEnabled = enabled;
		record(state()._roomExitChanges[(byte)room], c, [&](const ExitChange &o) { return o._exitIndex == c._exitIndex; });
	}
}

void RoomManager::changeWalkbox(int room, const WalkBox &box, int mode) {
	if ((mode & kChangeNow) && room == _currentRoom) {
		if (box._index < _currentRoomWalkboxes.size())
			_currentRoomWalkboxes[box._index] = box;
		else
			warning("RoomManager::changeWalkbox(): room %d has no walk box %d", room, box._index);
	}
	if (mode & kChangeRecord) {
		WalkBoxChange c;
		c._room = (uint8)room;
		c._boxIndex = box._index;
		c._box = box;
		record(state()._roomWalkBoxChanges[(byte)room], c, [&](const WalkBoxChange &o) { return o._boxIndex == c._boxIndex; });
	}
}

void RoomManager::addWalkbox(const WalkBox &box, int mode) {
	// The room on screen holds a box once, as its next load does: a handler the player runs
	// again adds its boxes again, which would otherwise pile up until the room is left.
	if (mode & kChangeNow)
		record(_currentRoomWalkboxes, box, [&](const WalkBox &o) { return o._index == box._index; });
	if (mode & kChangeRecord) {
		WalkBoxChange c;
		c._room = _currentRoom;
		c._boxIndex = box._index;
		c._box = box;
		record(state()._roomWalkBoxChanges[_currentRoom], c, [&](const WalkBoxChange &o) { return o._boxIndex == c._boxIndex; });
	}
}

void RoomManager::changeHotspot(int room, const HotSpot &hotspot, int mode) {
	if ((mode & kChangeNow) && room == _currentRoom) {
		for (HotSpot &h : _currentRoomHotspots) {
			if (!h._isSprite && h._innerIndex == hotspot._innerIndex) {
				h = hotspot;
				break;
			}
		}
	}
	if (mode & kChangeRecord) {
		HotSpotChange c;
		c._room = _currentRoom;
		c._hotspotIndex = hotspot._innerIndex;
		c._hotspot = hotspot;
		record(state()._roomHotSpotChanges[(byte)room], c,
		       [&](const HotSpotChange &o) { return o._hotspotIndex == c._hotspotIndex; });
	}
}

void RoomManager::enableHotspot(int room, HotSpot *hotspot, int mode) {
	if (!hotspot)
		return;
	if ((mode & kChangeNow) && room == _currentRoom)
		hotspot->_isEnabled = 1;
	if (mode & kChangeRecord) {
		HotSpot copy = *hotspot;
		copy._isEnabled = 1;
		changeHotspot(room, copy, kChangeNow | kChangeRecord);
	}
}

void RoomManager::disableHotspot(int room, HotSpot *hotspot, int mode) {
	if (!hotspot)
		return;
	if ((mode & kChangeNow) && room == _currentRoom)
		hotspot->_isEnabled = 0;
	if (mode & kChangeRecord) {
		HotSpot copy = *hotspot;
		copy._isEnabled = 0;
		changeHotspot(room, copy, kChangeNow | kChangeRecord);
	}
}

void RoomManager::moveHotspot(HotSpot *hotspot, int16 x, int16 y, int mode) {
	if (!hotspot)
		return;
	if (mode & kChangeNow) {
		hotspot->_x = x;
		hotspot->_y = y;
	}
	if (mode & kChangeRecord) {
		HotSpot copy = *hotspot;
		copy._x = x;
		copy._y = y;
		changeHotspot(_currentRoom, copy, mode);
	}
}

void RoomManager::setActionMask(HotSpot *hotspot, uint8 mask, int mode) {
	if (!hotspot)
		return;
	if (mode & kChangeNow)
		hotspot->_actionMask = mask;
	if (mode & kChangeRecord) {
		HotSpot copy = *hotspot;
		copy._actionMask = mask;
		changeHotspot(_currentRoom, copy, mode);
	}
}

void RoomManager::disableSprite(int room, int spriteIndex, int mode) {
	if (room == _currentRoom && onlyOneWay(mode))
		_visitDiffers = true;
	if ((mode & kChangeNow) && room == _currentRoom) {
		if (Sprite *s = findSpriteByIndex((uint8)spriteIndex))
			s->_zOrder = 255;
	}
	if (mode & kChangeRecord) {
		// A sprite has one entry: hiding it again (as every entry into a god's room does)
		// changes that entry instead of adding one.
		Common::Array<SpriteChange> &changes = state()._roomSpriteChanges[(byte)room];
		for (SpriteChange &c : changes) {
			if (c._spriteIndex == (uint8)spriteIndex) {
				c._zOrder = 255;
				return;
			}
		}
		SpriteChange c;
		c._room = (uint8)room;
		c._spriteIndex = (uint8)spriteIndex;
		c._zOrder = 255;
		changes.push_back(c);
	}
}

void RoomManager::enableSprite(int room, int spriteIndex, uint8 zOrder, int mode) {
	if (room == _currentRoom && onlyOneWay(mode))
		_visitDiffers = true;
	Common::Array<SpriteChange> &changes = state()._roomSpriteChanges[(byte)room];
	for (uint32 i = 0; i < changes.size(); i++) {
		if (changes[i]._spriteIndex == spriteIndex) {
			changes.remove_at(i);
			break;
		}
	}
	if ((mode & kChangeNow) && room == _currentRoom) {
		if (Sprite *s = findSpriteByIndex((uint8)spriteIndex))
			s->_zOrder = zOrder;
	}
	if (mode & kChangeRecord) {
		SpriteChange c;
		c._room = (uint8)room;
		c._spriteIndex = (uint8)spriteIndex;
		c._zOrder = zOrder;
		changes.push_back(c);
	}
}

void RoomManager::addDisabledChoice(const ChoiceOption &choice) {
	ResetEntry entry;
	entry._room = choice._room;
	entry._offset = (uint16)(choice._dataOffset + 2);
	entry._size = 1;
	entry._data.push_back(250);
	applyDisabledChoice(entry, _conversationData);
	state().addDisabledBranch(std::move(entry));
}

void RoomManager::applyDisabledChoices(int room, ByteBuffer &data) {
	for (const ResetEntry &e : state()._disabledBranches[(byte)room])
		applyDisabledChoice(e, data);
}

bool RoomManager::applyDisabledChoice(const ResetEntry &entry, ByteBuffer &data) {
	const uint32 n = MIN<uint32>(entry._size, entry._data.size());
	if (n == 0)
		return true;
	if ((uint32)entry._offset + n > data.size()) {
		warning("Disabled choice at %u in room %u passes the end of %u bytes of conversation data", entry._offset,
		        entry._room, data.size());
		return false;
	}
	if (n)
		memcpy(data.data() + entry._offset, entry._data.data(), n);
	return true;
}

} // End of namespace Zandori
