// The player's inventory: the items the module's scripts register, the ones carried, the item
// held on the pointer and the pairs of items that combine through a module script.

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/animation.h"
#include "tormvale/resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The type numbers given to the resource manager for an item's picture and for the bar's own
// animation.
enum { kInventoryItemType = 9, kInventoryAnimationType = 11 };

} // End of anonymous namespace

bool TormvaleEngine::isInventoryItemUsed(int16 item) const {
	return item >= 0 && item < _inventoryItems.count() && !_inventoryItems[item].isEmpty();
}

// The returned slot number is the item's identity: it keys the item's texts and is what scripts,
// combinations and the held item refer to. Status 0 means registered but not carried;
// addItemToInventory makes it 1 and removeItemFromInventory -1.
int16 TormvaleEngine::registerInventoryItem(const Common::String &pakName, int16 pakSlot, int16 frameListIndex) {
	const int16 item = _inventoryItems.getFreeSlot();
	InventoryItem &inventoryItem = _inventoryItems[item];
	inventoryItem.resourceIndex = _res->load<AnimationResource>(pakName, pakSlot, kInventoryItemType);
	inventoryItem.frameListIndex = frameListIndex;
	inventoryItem.status = 0;
	loadInventoryItemText(item);
	return item;
}

void TormvaleEngine::loadInventoryItemText(int16 item) {
	Common::String pakName = Common::String::format("%c_M%02d", _languageChar, _currModuleNum);
	// Item 7 has its name under "07"; the longer description uses "LOOK07" from the same resource.
	const Common::String identifier = Common::String::format("%02d", item);
	const int16 slot = loadTextResource(pakName, 0);
	// The name is stored in the item before the text resource is released.
	_inventoryItems[item].name = _res->get<TextResource>(slot)->getText(identifier).getChunkLineString(0, 0);
	_res->unload(slot);
}

int16 TormvaleEngine::addInventoryItemCombination(int16 item1, int16 item2, int16 scriptIndex) {
	debug(1, "TormvaleEngine::addInventoryItemCombination(%d, %d, %d)", item1, item2, scriptIndex);
	const int16 index = _inventoryItemCombinations.getFreeSlot();
	InventoryItemCombination &combination = _inventoryItemCombinations[index];
	combination.used = true;
	combination.item1 = item1;
	combination.item2 = item2;
	combination.scriptIndex = scriptIndex;
	// An item belongs to one combination: the latest that names it.
	if (isInventoryItemUsed(item1))
		_inventoryItems[item1].combinationIndex = index;
	if (isInventoryItemUsed(item2))
		_inventoryItems[item2].combinationIndex = index;
	return index;
}

void TormvaleEngine::removeInventoryItemCombination(int16 index) {
	if (index < 0 || index >= _inventoryItemCombinations.count())
		return;
	InventoryItemCombination &combination = _inventoryItemCombinations[index];
	combination.used = false;
	if (isInventoryItemUsed(combination.item1))
		_inventoryItems[combination.item1].combinationIndex = -1;
	if (isInventoryItemUsed(combination.item2))
		_inventoryItems[combination.item2].combinationIndex = -1;
}

// Two items combine only if both point at the same combination, in either order: items 3 and 5
// that both hold index 2 give the script of combination 2. An item would also match itself, so
// handleInventoryInput sorts out that case before it asks.
int16 TormvaleEngine::getInventoryItemCombinationScript(int16 itemA, int16 itemB) const {
	if (!isInventoryItemUsed(itemA) || !isInventoryItemUsed(itemB))
		return -1;
	const int16 a = _inventoryItems[itemA].combinationIndex, b = _inventoryItems[itemB].combinationIndex;
	if (a < 0 || a != b)
		return -1;
	return _inventoryItemCombinations[a].scriptIndex;
}

void TormvaleEngine::addItemToInventory(int16 item) {
	// An item already carried is left alone, or the count would rise twice for it.
	if (!isInventoryItemUsed(item) || _inventoryItems[item].status == 1)
		return;
	_inventoryItems[item].status = 1;
	_inventoryItemsCount++;
	// Picking an item up takes it out of the scene.
	removeSceneItem(item);
}

void TormvaleEngine::removeItemFromInventory(int16 item) {
	if (!isInventoryItemUsed(item))
		return;
	// Only a carried item lowers the count, so a second removal cannot make it drift.
	if (_inventoryItems[item].status == 1)
		_inventoryItemsCount--;
	// Set even for an item that was not carried; the slot stays registered, so the item can be
	// added again later.
	_inventoryItems[item].status = -1;
	if (_inventoryItemCursor == item) {
		_inventoryItemCursor = -1;
		_cursorShownItem = -1;
	}
}

int16 TormvaleEngine::getInventoryItemsCount() const {
	return _inventoryItemsCount;
}

// Only empties the records. Resources still loaded have to be released with unloadInventoryItems
// beforehand, since the indexes it needs are lost here.
void TormvaleEngine::clearInventoryItems() {
	_inventoryItemsCount = 0;
	_inventoryItemsAnimation = -1;
	_inventoryItemCursor = -1;
	_inventoryItems.clear();
	_inventoryItemCombinations.clear();
}

// The slots keep their resource indexes, so a second call without clearInventoryItems in between
// would unload the same ones again.
void TormvaleEngine::unloadInventoryItems() {
	for (int i = 0; i < _inventoryItems.count(); i++) {
		if (_inventoryItems[i].resourceIndex != -1)
			_res->unload(_inventoryItems[i].resourceIndex);
	}
	if (_inventoryItemsAnimation != -1)
		_res->unload(_inventoryItemsAnimation);
}

// Replaces the bar's animation and releases the earlier one first. slotElement is the plain box;
// the element after it is drawn for the highlighted box.
void TormvaleEngine::loadInventoryItemsAnimation(const Common::String &pakName, int16 pakSlot, int16 slotElement) {
	if (_inventoryItemsAnimation != -1)
		_res->unload(_inventoryItemsAnimation);
	_inventoryItemsAnimation = _res->load<AnimationResource>(pakName, pakSlot, kInventoryAnimationType);
	_inventorySlotElement = slotElement;
}

} // End of namespace Tormvale
