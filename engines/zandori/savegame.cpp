// The saved-game payload: every field is walked in the same order for saving and loading;
// numbers are little-endian and every count is checked against the bytes left before anything
// is sized by it.

#include "zandori/savegame.h"

#include "common/textconsole.h"

#include "zandori/resources.h"

namespace Zandori {

namespace {

// Bytes of one record of each list on disk (a reset entry's data bytes come on top).
const uint32 kStickerBytes = 4;
const uint32 kExitChangeBytes = 3;
const uint32 kWalkBoxChangeBytes = 11;
const uint32 kHotSpotChangeBytes = 22;
const uint32 kSpriteChangeBytes = 3;
const uint32 kResetEntryBytes = 5;

// A room's picture, in which every walk box, hot spot and stand of the protagonist lies.
const int kRoomW = 640, kRoomH = 400;
// The game's items, each with its inventory picture.
const int kLastItem = 112;
// A hot spot's width and height are bytes in the room data.
const int kMaxHotSpotSize = 255;

// One per-room list: the number of rooms, then each room's number, record count and records.
// Rooms without records are not written: an empty list and no list load the same.
// A loaded list may name only the game's rooms, and hold for each no more than maxRecords
// records (what the game can have there).
// A list of changes to a room's exits, boxes, hot spots or sprites (indexOf names the changed
// one) holds one change of each: a room applies the first change it finds of each, and the
// game replaces a change instead of adding another. A list holding more (earlier versions added
// a sprite's hiding again at each entry into its room) keeps the first of each, so that it
// loads as the room showed it, costs no more at each entry than the game's own lists and a
// later change of the same one is the one the room applies.
template<class Record>
bool syncRoomMap(SaveSync &sync, Common::HashMap<byte, Common::Array<Record> > &map, uint32 recordBytes,
                 void (*syncRecord)(SaveSync &, Record &), const char *what, uint32 maxRecords = 0xFFFF,
                 uint8 Record::*indexOf = nullptr) {
	Common::Serializer &s = sync.s;
	if (s.isSaving()) {
		uint16 rooms = 0;
		for (const auto &entry : map) {
			// A room's record count is kept in 16 bits: a longer list cannot be saved whole.
			if (entry.second.size() > 0xFFFF) {
				sync.refusal = Common::String::format(
				    "The game cannot be saved: room %d holds %u %s, more than a saved game can keep (%u).",
				    entry.first, entry.second.size(), what, 0xFFFFu);
				return false;
			}
			if (!entry.second.empty())
				rooms++;
		}
		s.syncAsUint16LE(rooms);
		for (const auto &entry : map) {
			if (entry.second.empty())
				continue;
			byte room = entry.first;
			uint16 count = (uint16)entry.second.size();
			s.syncAsByte(room);
			s.syncAsUint16LE(count);
			for (const Record &r : entry.second) {
				Record copy = r;
				syncRecord(sync, copy);
			}
		}
		return !s.err();
	}
	map.clear();
	uint16 rooms = 0;
	s.syncAsUint16LE(rooms);
	if (s.err() || !sync.fits((uint32)rooms * 3))
		return false;
	for (int i = 0; i < rooms; i++) {
		byte room = 0;
		uint16 count = 0;
		s.syncAsByte(room);
		s.syncAsUint16LE(count);
		if (s.err() || !sync.fits((uint32)count * recordBytes))
			return false;
		if (room >= kNumRooms) {
			sync.refusal = Common::String::format("The saved game lists %s of room %d; the game's rooms are 0 to %d.",
			                                      what, room, kNumRooms - 1);
			return false;
		}
		if (count > maxRecords) {
			sync.refusal = Common::String::format(
			    "The saved game lists %u %s in room %d, more than the game can have there (%u).", count, what, room,
			    maxRecords);
			return false;
		}
		Common::Array<Record> records;
		records.reserve(indexOf ? MIN<uint32>(count, 256) : count);
		bool seen[256] = {};
		for (uint32 n = 0; n < count; n++) {
			Record r;
			syncRecord(sync, r);
			if (s.err() || !sync.refusal.empty())
				return false;
			if (indexOf) {
				if (seen[r.*indexOf])
					continue;
				seen[r.*indexOf] = true;
			}
			records.push_back(r);
		}
		map[room] = records;
	}
	return !s.err();
}

// The block of the room on screen: its mark and version, then the exits, stickers and sprite
// depths of the visit and the walk under way.
const char kRoomOnScreenMark[4] = { 'R', 'O', 'O', 'M' };
const byte kRoomOnScreenVersion = 1;
const uint32 kRoomOnScreenHeaderBytes = 5;
// A step of a walk: its directions, then how far across and down.
const uint32 kWalkStepBytes = 5;
const byte kWalkStepFlags = kMoveRight | kMoveLeft | kMoveDown | kMoveUp;
// A room's metadata counts its exits and sprites in a byte.
const uint32 kMaxRoomRecords = 255;
// The actions a walk to a hot spot does: pick up, talk, look, push, open, close, use the item
// and the ninth verb (the engine's VerbIcon numbers).
bool isWalkAction(byte verb) {
	return verb == 0 || verb == 1 || verb == 3 || verb == 4 || verb == 6 || verb == 7 || verb == 8 || verb == 9;
}

// A list of records of the room on screen: a count, then the records; every record names the
// saved room.
template<class Record>
bool syncRoomList(SaveSync &sync, Common::Array<Record> &list, uint32 recordBytes,
                  void (*syncRecord)(SaveSync &, Record &), const char *what, uint32 maxRecords, int room,
                  uint8 Record::*roomOf) {
	Common::Serializer &s = sync.s;
	if (s.isSaving() && list.size() > maxRecords) {
		sync.refusal = Common::String::format(
		    "The game cannot be saved: the room on screen holds %u %s, more than a saved game can keep (%u).",
		    list.size(), what, maxRecords);
		return false;
	}
	uint16 count = (uint16)list.size();
	s.syncAsUint16LE(count);
	if (s.isLoading()) {
		if (s.err() || !sync.fits((uint32)count * recordBytes))
			return false;
		if (count > maxRecords) {
			sync.refusal = Common::String::format(
			    "The saved game lists %u %s of the room on screen, more than the game can have there (%u).", count,
			    what, maxRecords);
			return false;
		}
		list = Common::Array<Record>(count, Record());
	}
	for (Record &r : list) {
		if (s.isSaving()) {
			Record copy = r;
			syncRecord(sync, copy);
			continue;
		}
		syncRecord(sync, r);
		if (s.err() || !sync.refusal.empty())
			return false;
		if (roomOf && r.*roomOf != room) {
			sync.refusal = Common::String::format("The saved game files %s of room %d under the room on screen, %d.",
			                                      what, r.*roomOf, room);
			return false;
		}
	}
	return !s.err();
}

} // End of anonymous namespace

bool SaveSync::fits(uint32 bytes) const {
	if (!in)
		return true;
	const int64 left = in->size() - in->pos();
	return left >= 0 && (uint64)bytes <= (uint64)left;
}

void syncSticker(SaveSync &sync, Sticker &sticker) {
	sync.s.syncAsSint32LE(sticker._stickerIndex);
	if (sync.s.isLoading() && sync.stickers && !sync.s.err()) {
		const int32 index = sticker._stickerIndex;
		if (!sync.stickers->getSticker(index, sticker))
			sync.refusal =
			    Common::String::format("The saved game names sticker %d, which the game does not have.", index);
	}
}

void syncExitChange(SaveSync &sync, ExitChange &change) {
	sync.s.syncAsByte(change._room);
	sync.s.syncAsByte(change._exitIndex);
	sync.s.syncAsByte(change._isEnabled);
}

void syncWalkBox(SaveSync &sync, WalkBox &box) {
	sync.s.syncAsSint16LE(box._x);
	sync.s.syncAsSint16LE(box._y);
	sync.s.syncAsSint16LE(box._w);
	sync.s.syncAsSint16LE(box._h);
	sync.s.syncAsByte(box._flags);
}

void syncWalkBoxChange(SaveSync &sync, WalkBoxChange &change) {
	sync.s.syncAsByte(change._room);
	sync.s.syncAsByte(change._boxIndex);
	syncWalkBox(sync, change._box);
	if (!sync.s.isLoading() || sync.s.err())
		return;
	change._box._index = change._boxIndex;
	// A box reaches from its corner to its corner plus its size, both within the picture.
	const WalkBox &b = change._box;
	if (b._x < 0 || b._y < 0 || b._w < 0 || b._h < 0 || b._x + b._w > kRoomW || b._y + b._h > kRoomH)
		sync.refusal = Common::String::format(
		    "The saved game's walk box %d of room %d, at (%d, %d) of size %dx%d, does not lie within the room's "
		    "%dx%d picture.",
		    change._boxIndex, change._room, b._x, b._y, b._w, b._h, kRoomW, kRoomH);
}

void syncHotSpot(SaveSync &sync, HotSpot &h) {
	Common::Serializer &s = sync.s;
	s.syncAsByte(h._index);
	s.syncAsByte(h._innerIndex);
	s.syncAsSint32LE(h._spare);
	s.syncAsSint16LE(h._x);
	s.syncAsSint16LE(h._y);
	// Width and height are kept as their low 16 bits.
	int16 w = (int16)h._w, hh = (int16)h._h;
	s.syncAsSint16LE(w);
	s.syncAsSint16LE(hh);
	h._w = w;
	h._h = hh;
	s.syncAsByte(h._actionMask);
	s.syncAsSint16LE(h._extra);
	s.syncAsByte(h._isEnabled);
	s.syncAsByte(h._isSprite);
	s.syncAsByte(h._zOrder);
}

void syncHotSpotChange(SaveSync &sync, HotSpotChange &change) {
	sync.s.syncAsByte(change._room);
	sync.s.syncAsByte(change._hotspotIndex);
	syncHotSpot(sync, change._hotspot);
	if (!sync.s.isLoading() || sync.s.err())
		return;
	const HotSpot &h = change._hotspot;
	if (h._x < 0 || h._y < 0 || h._x >= kRoomW || h._y >= kRoomH || h._w < 0 || h._h < 0 || h._w > kMaxHotSpotSize ||
	    h._h > kMaxHotSpotSize)
		sync.refusal = Common::String::format(
		    "The saved game's hot spot %d, at (%d, %d) of size %dx%d, does not lie within the room's %dx%d picture "
		    "(a hot spot is at most %dx%d).",
		    change._hotspotIndex, h._x, h._y, h._w, h._h, kRoomW, kRoomH, kMaxHotSpotSize, kMaxHotSpotSize);
}

void syncSpriteChange(SaveSync &sync, SpriteChange &change) {
	sync.s.syncAsByte(change._room);
	sync.s.syncAsByte(change._spriteIndex);
	sync.s.syncAsByte(change._zOrder);
}

void syncResetEntry(SaveSync &sync, ResetEntry &entry) {
	Common::Serializer &s = sync.s;
	s.syncAsUint16LE(entry._room);
	s.syncAsUint16LE(entry._offset);
	s.syncAsByte(entry._size);
	if (s.isLoading()) {
		if (s.err() || !sync.fits(entry._size)) {
			entry._data.clear();
			// Make the short read visible to the caller through the serializer.
			byte dummy = 0;
			while (!s.err())
				s.syncAsByte(dummy);
			return;
		}
		entry._data.resize(entry._size, 0);
	} else if (entry._data.size() < entry._size) {
		entry._data.resize(entry._size, 0);
	}
	if (entry._size)
		s.syncBytes(entry._data.data(), entry._size);
}

bool syncGeneralData(SaveSync &sync, SaveGameData &data) {
	Common::Serializer &s = sync.s;
	s.syncAsByte(data._room);
	s.syncAsUint16LE(data._ormundX);
	s.syncAsUint16LE(data._ormundY);
	byte facing = (byte)data._ormundDirection;
	s.syncAsByte(facing);
	data._ormundDirection = facing;
	if (s.err())
		return false;
	if (!s.isLoading())
		return true;
	// The protagonist stands within the room's picture.
	if (data._ormundX > kRoomW || data._ormundY > kRoomH) {
		sync.refusal = Common::String::format(
		    "The saved game places the protagonist at (%u, %u), outside the room's %dx%d picture.", data._ormundX,
		    data._ormundY, kRoomW, kRoomH);
		return false;
	}
	// A room or facing the game does not have is a damaged payload.
	return data._room < kNumRooms && facing <= 3;
}

bool syncGameStateData(SaveSync &sync, GameStateData &state) {
	Common::Serializer &s = sync.s;
	s.syncAsUint32LE(state._gameState);
	s.syncBytes(state._flags, kNumFlags);
	if (s.isSaving() && state._inventory.size() > 0xFFFF) {
		sync.refusal = Common::String::format(
		    "The game cannot be saved: the inventory holds %u items, more than a saved game can keep (%u).",
		    state._inventory.size(), 0xFFFFu);
		return false;
	}
	uint16 items = (uint16)state._inventory.size();
	s.syncAsUint16LE(items);
	if (s.isLoading()) {
		if (s.err() || !sync.fits(items))
			return false;
		state._inventory.resize(items, 0);
	}
	if (items)
		s.syncBytes(state._inventory.data(), items);
	s.syncAsSint16LE(state._selectedItem);
	if (s.err())
		return false;
	if (s.isLoading()) {
		// Every item carried, and the one in hand (-1 for none), is one of the game's.
		for (byte item : state._inventory) {
			if (item > kLastItem) {
				sync.refusal = Common::String::format(
				    "The saved game's inventory holds item %d; the game's items are 0 to %d.", item, kLastItem);
				return false;
			}
		}
		if (state._selectedItem < -1 || state._selectedItem > kLastItem) {
			sync.refusal = Common::String::format("The saved game holds item %d in hand; the game's items are 0 to %d.",
			                                      state._selectedItem, kLastItem);
			return false;
		}
		if (state._selectedItem != -1 && !state._inventory.contains((byte)state._selectedItem)) {
			sync.refusal = Common::String::format(
			    "The saved game holds item %d in hand, which its inventory does not hold.", state._selectedItem);
			return false;
		}
	}
	if (s.isLoading())
		state.clearBranches();
	// No room holds more stickers than the game has.
	if (!syncRoomMap(sync, state._roomStickers, kStickerBytes, &syncSticker, "stickers", kNumStickers) ||
	    !syncRoomMap(sync, state._roomExitChanges, kExitChangeBytes, &syncExitChange, "exit changes", 0xFFFF,
	                 &ExitChange::_exitIndex) ||
	    !syncRoomMap(sync, state._roomWalkBoxChanges, kWalkBoxChangeBytes, &syncWalkBoxChange, "walk-box changes",
	                 0xFFFF, &WalkBoxChange::_boxIndex) ||
	    !syncRoomMap(sync, state._roomHotSpotChanges, kHotSpotChangeBytes, &syncHotSpotChange, "hot-spot changes",
	                 0xFFFF, &HotSpotChange::_hotspotIndex) ||
	    !syncRoomMap(sync, state._roomSpriteChanges, kSpriteChangeBytes, &syncSpriteChange, "sprite changes", 0xFFFF,
	                 &SpriteChange::_spriteIndex) ||
	    !syncRoomMap(sync, state._disabledBranches, kResetEntryBytes, &syncResetEntry, "disabled choices"))
		return false;
	s.syncBytes(state._conversationRoots, sizeof(state._conversationRoots));
	return !s.err();
}

bool syncRoomOnScreen(SaveSync &sync, SaveGameData &data) {
	Common::Serializer &s = sync.s;
	if (s.isSaving() && !data._hasRoomOnScreen)
		return true;
	if (s.isLoading()) {
		// A save written without the block ends with the game state.
		data._hasRoomOnScreen = false;
		data._roomOnScreen = RoomOnScreen();
		if (!sync.in || sync.in->pos() >= sync.in->size())
			return true;
		const int64 left = sync.in->size() - sync.in->pos();
		char mark[4] = { 0, 0, 0, 0 };
		byte version = 0;
		if (sync.fits(kRoomOnScreenHeaderBytes)) {
			s.syncBytes((byte *)mark, sizeof(mark));
			s.syncAsByte(version);
		}
		if (s.err() || memcmp(mark, kRoomOnScreenMark, sizeof(mark)) != 0 || version != kRoomOnScreenVersion) {
			sync.refusal = Common::String::format(
			    "The saved game ends with %u bytes that are not a block of the room on screen this game reads.",
			    (uint32)left);
			return false;
		}
		data._hasRoomOnScreen = true;
	} else {
		char mark[4];
		memcpy(mark, kRoomOnScreenMark, sizeof(mark));
		byte version = kRoomOnScreenVersion;
		s.syncBytes((byte *)mark, sizeof(mark));
		s.syncAsByte(version);
	}
	RoomOnScreen &r = data._roomOnScreen;
	if (!syncRoomList(sync, r._exits, kExitChangeBytes, &syncExitChange, "exit changes", kMaxRoomRecords, data._room,
	                  &ExitChange::_room) ||
	    !syncRoomList<Sticker>(sync, r._stickers, kStickerBytes, &syncSticker, "stickers", kNumStickers, data._room,
	                           nullptr) ||
	    !syncRoomList(sync, r._sprites, kSpriteChangeBytes, &syncSpriteChange, "sprite changes", kMaxRoomRecords,
	                  data._room, &SpriteChange::_room))
		return false;
	byte locked = r._inputLocked ? 1 : 0, queued = r._actionQueued ? 1 : 0;
	s.syncAsByte(r._activity);
	uint16 steps = (uint16)r._walkSteps.size();
	s.syncAsUint16LE(steps);
	if (s.isLoading()) {
		if (s.err() || !sync.fits((uint32)steps * kWalkStepBytes))
			return false;
		if (steps > kMaxRoute) {
			sync.refusal = Common::String::format(
			    "The saved game's walk has %u steps left, more than a walk of the game can have (%d).", steps,
			    kMaxRoute);
			return false;
		}
		r._walkSteps = Common::Array<MovementStep>(steps, MovementStep());
	}
	// Where the walk has him, from where he stands: a walk of the game goes from place to place
	// within the picture.
	int x = data._ormundX, y = data._ormundY;
	for (MovementStep &step : r._walkSteps) {
		s.syncAsByte(step.flags);
		s.syncAsUint16LE(step.dx);
		s.syncAsUint16LE(step.dy);
		if (!s.isLoading() || s.err())
			continue;
		// A step goes one way along each axis, and no farther than the picture reaches. It moves
		// him (a step walked to its end is passed at once), and each way it moves is marked: the
		// walk takes an unmarked way across as left and one down as up. The one step that goes
		// nowhere is the walk to where he stands, which marks left and up.
		const bool both = ((step.flags & kMoveLeft) && (step.flags & kMoveRight)) ||
		                  ((step.flags & kMoveUp) && (step.flags & kMoveDown));
		const bool unmarked = (step.dx && !(step.flags & (kMoveLeft | kMoveRight))) ||
		                      (step.dy && !(step.flags & (kMoveUp | kMoveDown)));
		const bool nowhere = !step.dx && !step.dy && step.flags != (kMoveLeft | kMoveUp);
		if ((step.flags & ~kWalkStepFlags) || both || unmarked || nowhere || step.dx > kRoomW || step.dy > kRoomH) {
			sync.refusal = Common::String::format(
			    "The saved game's walk has a step %d pixels across and %d down, marked %d; a step of the game moves "
			    "one marked way along each axis within the room's %dx%d picture.",
			    step.dx, step.dy, step.flags, kRoomW, kRoomH);
			return false;
		}
		x += (step.flags & kMoveRight) ? step.dx : (step.flags & kMoveLeft) ? -step.dx : 0;
		y += (step.flags & kMoveDown) ? step.dy : (step.flags & kMoveUp) ? -step.dy : 0;
		if (x < 0 || y < 0 || x > kRoomW || y > kRoomH) {
			sync.refusal = Common::String::format(
			    "The saved game's walk takes the protagonist to (%d, %d), outside the room's %dx%d picture.", x, y,
			    kRoomW, kRoomH);
			return false;
		}
	}
	s.syncAsByte(locked);
	s.syncAsByte(queued);
	s.syncAsByte(r._actionVerb);
	s.syncAsSint16LE(r._actionHotspot);
	if (s.err())
		return false;
	if (s.isLoading()) {
		if (r._activity >= kNumActivities || locked > 1 || queued > 1) {
			sync.refusal = Common::String::format(
			    "The saved game's protagonist is about thing %d, with clicks waiting %d and an action queued %d; the "
			    "game knows things 0 to %d and 0 or 1 for the others.",
			    r._activity, locked, queued, kNumActivities - 1);
			return false;
		}
		r._inputLocked = locked == 1;
		r._actionQueued = queued == 1;
		// The clicks wait only for a walk, and an action only for the walk to it or the reach for
		// it, which has one: else nothing would end the wait.
		const bool walking = r._activity == kActivityWalking, reaching = r._activity == kActivityInteracting;
		if ((r._inputLocked && !walking) || (r._actionQueued && !walking && !reaching) ||
		    (reaching && !r._actionQueued)) {
			sync.refusal = Common::String::format(
			    "The saved game's protagonist is about thing %d, with clicks waiting %d and an action queued %d; "
			    "clicks wait only during a walk, and an action only during the walk to it or the reach for it.",
			    r._activity, locked, queued);
			return false;
		}
		if (r._activity != kActivityWalking && !r._walkSteps.empty()) {
			sync.refusal = Common::String::format(
			    "The saved game gives a walk of %u steps to a protagonist who is not walking.", r._walkSteps.size());
			return false;
		}
		// The action is one of the verbs or an item, on one of the room's hot spots.
		if (r._actionQueued && (!isWalkAction(r._actionVerb) || r._actionHotspot < 0 || r._actionHotspot > 255)) {
			sync.refusal = Common::String::format(
			    "The saved game queues action %d on hot spot %d; the game's actions are 0, 1, 3, 4 and 6 to 9, on hot "
			    "spots 0 to 255.",
			    r._actionVerb, r._actionHotspot);
			return false;
		}
		if (sync.in && sync.in->pos() < sync.in->size()) {
			sync.refusal = Common::String::format("The saved game goes on past its end (%u bytes more).",
			                                      (uint32)(sync.in->size() - sync.in->pos()));
			return false;
		}
	}
	return true;
}

Common::Error syncSaveData(SaveSync &sync, SaveGameData &data) {
	if (!syncGeneralData(sync, data))
		return Common::Error(kSaveFailed, sync.refusal.empty() ? Common::String("Failed to sync general save game data.")
		                                                       : sync.refusal);
	if (!data._stateData || !syncGameStateData(sync, *data._stateData))
		return Common::Error(kSaveFailed,
		                     sync.refusal.empty() ? Common::String("Failed to sync game state data.") : sync.refusal);
	if (!syncRoomOnScreen(sync, data))
		return Common::Error(kSaveFailed, sync.refusal.empty()
		                                      ? Common::String("Failed to sync the data of the room on screen.")
		                                      : sync.refusal);
	return Common::Error(Common::kNoError);
}

} // End of namespace Zandori
