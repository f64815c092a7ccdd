#ifndef ZANDORI_GAMESTATE_H
#define ZANDORI_GAMESTATE_H

// The state of a game in progress that outlives a room, and the small state records the engine
// keeps for the protagonist and the interface.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/rect.h"
#include "common/types.h"

#include "zandori/records.h"
#include "zandori/walk.h"

namespace Zandori {

enum GameScreenState {
	kStateGame = 100,
	kStateMenu = 102,
	kStateIntro = 103,
	kStateComputer = 104
};

static const int kNumFlags = 63;
static const int kNumRootRooms = 56;
// The inventory items that stand for the library's books.
static const int kFirstBookItem = 11, kLastBookItem = 58;
inline bool isBookItem(int item) {
	return item >= kFirstBookItem && item <= kLastBookItem;
}

class GameStateData {
public:
	GameStateData();

	// The state of a new game; the selected item is kept.
	void clear();
	// Drops every disabled-choice patch.
	void clearBranches();
	// Appends the patch to the list of the room in the low byte of its _room.
	void addDisabledBranch(ResetEntry entry);

	byte getFlag(int index) const;
	bool getBoolFlag(int index) const { return getFlag(index) != 0; }
	void setFlag(int index, byte value);
	// Adds 1 to a flag the story counts with (gifts, remarks, answers) and returns the new
	// count. A count stays at 255 once there: a player repeating a line or a gift for long would
	// otherwise bring it round through 0 to the value a handler acts on once.
	byte countFlag(int index);

	void addInventoryItem(byte item) { _inventory.push_back(item); }
	void clearInventory();
	void removeInventoryItem(byte item);
	bool hasInventoryItem(byte item) const;

	// The root of a room's conversation slot, -1 when none is set.
	int getCurrentRoot(int room, int slot) const;
	void setCurrentRoot(int room, int root, int slot);

	int findFirstBookIndex() const;
	int booksInInventory() const;

	byte _flags[kNumFlags];
	uint32 _gameState;
	Common::Array<byte> _inventory;
	int16 _selectedItem;
	int32 _memorizedBookShelf;
	int32 _memorizedBookItem;
	byte _memorizedBookLetter;
	Common::HashMap<byte, Common::Array<Sticker> > _roomStickers;
	Common::HashMap<byte, Common::Array<ExitChange> > _roomExitChanges;
	Common::HashMap<byte, Common::Array<WalkBoxChange> > _roomWalkBoxChanges;
	Common::HashMap<byte, Common::Array<HotSpotChange> > _roomHotSpotChanges;
	Common::HashMap<byte, Common::Array<ResetEntry> > _disabledBranches;
	Common::HashMap<byte, Common::Array<SpriteChange> > _roomSpriteChanges;
	byte _conversationRoots[kNumRootRooms * 2];
};

// What the protagonist is about in the room on screen.
enum RoomActivity {
	kActivityNone = 0,
	kActivityWalking = 1,     // the steps left of the walk
	kActivityInteracting = 2, // reaching for the hot spot of the action asked for
	kNumActivities = 3
};

// What the room on screen has that a new entry into it would not give: the exits opened or
// shut and the stickers and sprite depths changed for this visit only, the walk under way (the
// steps left of it, from where he stands) with the action he walks to do, and whether the
// player's clicks wait for it.
struct RoomOnScreen {
	Common::Array<ExitChange> _exits;
	Common::Array<Sticker> _stickers;
	Common::Array<SpriteChange> _sprites;
	byte _activity = kActivityNone;
	Common::Array<MovementStep> _walkSteps;
	bool _inputLocked = false;
	bool _actionQueued = false;
	byte _actionVerb = 0;
	int16 _actionHotspot = -1;
};

// The protagonist's position and facing with the game state, as the save payload holds them.
struct SaveGameData {
	byte _room = 0;
	uint16 _ormundX = 0;
	uint16 _ormundY = 0;
	int32 _ormundDirection = 2;
	GameStateData *_stateData = nullptr;
	// Written after the game state when the room on screen has changes of this visit or a walk
	// under way; a save without it enters the room as a new visit does.
	bool _hasRoomOnScreen = false;
	RoomOnScreen _roomOnScreen;
};

enum OrmundAnimState {
	kOrmundIdle = 0,
	kOrmundWalking = 1,
	kOrmundTalking = 2,
	kOrmundInteracting = 3,
	kOrmundIdleAnim = 4, // fidgeting
	kOrmundSpecial = 5,
	kOrmundHidden = 6
};

enum OrmundDirection {
	kDirRight = 0,
	kDirLeft = 1,
	kDirDown = 2,
	kDirUp = 3
};

struct OrmundState {
	uint32 _animState = kOrmundIdle;
	int32 _direction = kDirDown;
	uint32 _curFrame = 0;
	int16 _stepX = 6;
	int16 _stepY = 5;
	uint16 _x = 235;
	uint16 _y = 279;
	byte _w = 51;
	byte _h = 102;
	uint32 _idleCounter = 0;
	uint32 _screenSaverCounter = 0;
	byte _walkInterruptible = 1;

	void resetIdles() {
		_idleCounter = 0;
		_screenSaverCounter = 0;
	}
	void setState(uint32 state) {
		_animState = state;
		_curFrame = 0;
	}
};

struct ShakeEffectState {
	byte _enabled = 0;
	int32 _shakeX = 0;
	int32 _shakeY = 0;

	void enable() { _enabled = 1; }
	// Stops the shake and puts the host screen back in place.
	void disable();
};

struct ActionPopupState {
	byte _isActive = 0;
	int32 _curFrame = 0;
	int32 _x = 0;
	int32 _y = 0;
	byte _isOrmundUnder = 0;
};

struct InventoryOverlayState {
	byte _isActive = 0;
	int32 _scrollPos = 0;
	int32 _hoveredItem = -1;
	Common::Rect _selectionArea = Common::Rect(0, 340, 640, 400);
	Common::Rect _panelRect = Common::Rect(0, 0, 247, 112);
	ByteBuffer _leftArrow;  // 20x60
	ByteBuffer _rightArrow; // 20x60

	bool posInInventorySelectionArea(int x, int y) const { return _selectionArea.contains(x, y); }
};

} // End of namespace Zandori

#endif
