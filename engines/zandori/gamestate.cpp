/*
 * Keeps the progress of the game: flags, inventory, conversation roots and the changes made to
 * rooms. The flag and root accessors check their ranges, so a bad index reads as 0 or -1 and is
 * ignored on writing. clear wipes the progress and is also the last step of the constructor.
 */
#include "zandori/gamestate.h"

#include "common/system.h"

namespace Zandori {

GameStateData::GameStateData()
	: _gameState(kStateIntro), _selectedItem(-1), _memorizedBookShelf(-1), _memorizedBookItem(-1),
	  _memorizedBookLetter(0) {
	memset(_flags, 0, sizeof(_flags));
	clear();
}

void GameStateData::clear() {
	memset(_conversationRoots, 255, sizeof(_conversationRoots));
	memset(_flags, 0, sizeof(_flags));
	// Must follow the memset, which would zero it again.
	_flags[4] = 1;
	_inventory.clear();
	_roomStickers.clear();
	_roomExitChanges.clear();
	_roomWalkBoxChanges.clear();
	_roomHotSpotChanges.clear();
	_roomSpriteChanges.clear();
	clearBranches();
	_memorizedBookShelf = -1;
	_memorizedBookItem = -1;
	_memorizedBookLetter = 0;
	_gameState = kStateGame;
}

void GameStateData::clearBranches() {
	_disabledBranches.clear();
}

void GameStateData::addDisabledBranch(ResetEntry entry) {
	_disabledBranches[(byte)(entry._room & 0xFF)].push_back(std::move(entry));
}

byte GameStateData::getFlag(int index) const {
	if (index < 0 || index >= kNumFlags)
		return 0;
	return _flags[index];
}

void GameStateData::setFlag(int index, byte value) {
	if (index < 0 || index >= kNumFlags)
		return;
	_flags[index] = value;
}

byte GameStateData::countFlag(int index) {
	const byte n = getFlag(index);
	// The count stops at 255, so it never wraps back to 0 and looks untouched.
	if (n < 255)
		setFlag(index, (byte)(n + 1));
	return getFlag(index);
}

void GameStateData::clearInventory() {
	_inventory.clear();
	_selectedItem = -1;
}

void GameStateData::removeInventoryItem(byte item) {
	for (uint32 i = 0; i < _inventory.size(); i++) {
		if (_inventory[i] == item) {
			_inventory.remove_at(i);
			break;
		}
	}
	// When the selected item goes, the first one left takes its place, or -1 if the inventory is
	// empty.
	if (_selectedItem == item)
		_selectedItem = _inventory.empty() ? -1 : _inventory[0];
}

bool GameStateData::hasInventoryItem(byte item) const {
	return _inventory.contains(item);
}

int GameStateData::getCurrentRoot(int room, int slot) const {
	if (room < 0 || room >= kNumRootRooms || slot < 0 || slot > 1)
		return -1;
	const byte root = _conversationRoots[room * 2 + slot];
	return root == 255 ? -1 : root;
}

void GameStateData::setCurrentRoot(int room, int root, int slot) {
	if (room < 0 || room >= kNumRootRooms || slot < 0 || slot > 1)
		return;
	// Each room has two adjacent bytes: room 3, slot 1 is byte 7. The value 255 stands for no
	// root, so only 0 to 254 can be stored.
	_conversationRoots[room * 2 + slot] = (root < 0 || root > 254) ? 255 : (byte)root;
}

// Returns the item number of the first book, not its position, and -1 without one.
int GameStateData::findFirstBookIndex() const {
	for (byte item : _inventory)
		if (isBookItem(item))
			return item;
	return -1;
}

int GameStateData::booksInInventory() const {
	int n = 0;
	for (byte item : _inventory)
		if (isBookItem(item))
			n++;
	return n;
}

void ShakeEffectState::disable() {
	_enabled = 0;
	_shakeX = 0;
	_shakeY = 0;
	if (g_system)
		g_system->setShakePos(0, 0);
}

} // End of namespace Zandori
