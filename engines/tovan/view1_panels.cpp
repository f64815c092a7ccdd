/*
 * Runs the panels of the game view (inventory, save and load, main menu, map pages) and routes
 * mouse, key and action input between them, the verb bar, dialogue and the scene. A press is
 * usually handled at mouse down, which stores a 1-based button number in _clickedButtonIndex; the
 * matching mouse up clears it and closes the panel if that button closes it. While the number is
 * set, further panel clicks are swallowed. What the player chose reaches the scripts through
 * fields of the script executor, which must be filled before runScriptExecutor is called. Drawing
 * the inventory also stores the layout that its click tests read.
 */
#include "common/config-manager.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "tovan/actionbar.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_services.h"

namespace Tovan {

namespace {


// A borrowed pointer; the engine keeps ownership. Callers here use it without a null test, so the
// executor must exist before any of them runs.
Script::ScriptExecutor *interp() {
	return g_engine->_scriptExecutor.get();
}

bool isActiveActor(const GameObject *o) {
	return o && o->index == Scenes::instance().activeActorId;
}

} // End of anonymous namespace

// --- Inventory ---

void View1::setInventorySource(GameObject *source) {
	// A null source leaves the previous source and its list as they were.
	if (!source) {
		warning("Tried to set inventory source to a null object");
		return;
	}
	_inventorySource = source;
	// Ownership is kept in the items themselves: an item lies in an inventory when its sceneIndex
	// is kInventoryLocationBase plus the owner's id. The list built below is only a view of that,
	// in the order of object ids, and has to be rebuilt or patched whenever a sceneIndex changes.
	const uint16 owner = (uint16)(kInventoryLocationBase +
	                              (isActiveActor(source) ? (uint16)Scenes::instance().activeActorId : source->index));
	_inventoryItems.clear();
	// Object id is at place id - 1 of the table (see GameObjects::getObjectByIndex).
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	const uint last = MIN<uint>(kMaxGameObjects, objects.size());
	for (uint place = 0; place < last; place++) {
		GameObject *o = objects[place].get();
		if (o && o->sceneIndex == owner)
			_inventoryItems.push_back(o);
	}
	// The bar exists only once ensureActionBar has made it, hence the test here and at the other
	// calls.
	if (_actionBar)
		_actionBar->syncItems();
}

bool View1::isInventorySourceProtagonist() const {
	return _inventorySource && _inventorySource->index == Scenes::instance().activeActorId;
}

// Moves a picked-up item from the scene to the actor in _pickupActorId: the item gets its new
// location, its character leaves the scene, and the open list, the held item and the bar are
// brought into line. An actor id of 0 means that there is no receiver and nothing changes.
void View1::transferPickupTarget(GameObject *item) {
	Script::ScriptExecutor *se = interp();
	const uint16 target = se->_pickupActorId;
	if (!item || !target)
		return;
	item->sceneIndex = (uint16)(target + kInventoryLocationBase);
	// The item is no longer in the scene, so its attachment to another object and the offsets that
	// go with it are dropped.
	item->hasBoundsAttachment = false;
	item->boundsAttachmentObjectID = 0;
	item->boundsOffsetX = item->boundsOffsetY = 0;
	item->boundsVerticalOffsetDelta = 0;
	Character *c = getCharacterByIndex(item->index);
	if (c) {
		// The walk state is saved while the character is still in the list.
		se->saveWalkRuntime(c, item);
		const int k = getCharacterArrayIndex(c);
		if (k >= 0) {
			c->pendingDelete = true;
			// The character moves to a list of pending deletes instead of being destroyed on the
			// spot, so pointers to it held further up the call chain stay valid for now. Removing
			// it shifts the characters behind it, so the lookup table has to be rebuilt.
			_pendingCharacterDeletes.push_back(_characters.remove_at(k));
			rebuildCharacterLookupTable();
		}
	}
	// If the list shows somebody else's inventory, the item has left it. If it shows the
	// receiver's, or no source is set, the item is added, but only once: the search goes by object
	// id, so a repeated pickup makes no second entry.
	if (_inventorySource && _inventorySource->index != target) {
		for (uint i = 0; i < _inventoryItems.size(); i++)
			if (_inventoryItems[i] && _inventoryItems[i]->index == item->index) {
				_inventoryItems.remove_at(i);
				break;
			}
	} else {
		bool listed = false;
		for (uint i = 0; i < _inventoryItems.size(); i++)
			listed = listed || (_inventoryItems[i] && _inventoryItems[i]->index == item->index);
		if (!listed)
			_inventoryItems.push_back(item);
	}
	// An item that has just changed hands cannot stay the held one, and a cursor that shows it
	// goes back to Use.
	if (_activeInventoryItem && _activeInventoryItem->index == item->index) {
		_activeInventoryItem = nullptr;
		if (se->_mouseMode == Script::UseInventory) {
			ViewServices::setCursorMode(Script::Use);
			updateCursor(nullptr);
		}
	}
	if (_actionBar)
		_actionBar->syncItems();
	redraw();
}

// Compares pointers, not ids; returns -1 when the item is not listed.
int View1::findInventoryItem(const GameObject *item) const {
	for (uint i = 0; i < _inventoryItems.size(); i++)
		if (_inventoryItems[i] == item)
			return (int)i;
	return -1;
}

// Gives the item to the target by changing its location and takes it off the current list. It is
// not added to any list, even if the target is the current source; handlePanelClick therefore
// calls setInventorySource afterwards to rebuild it.
void View1::transferInventoryItem(GameObject *item, GameObject *target) {
	if (!item || !target)
		return;
	const int k = findInventoryItem(item);
	if (k >= 0)
		_inventoryItems.remove_at(k);
	item->sceneIndex = (uint16)(kInventoryLocationBase + target->index);
	if (_actionBar)
		_actionBar->syncItems();
}

// Rebuilds the list after a load without losing its order: items already listed that still belong
// to the actor keep their places, and the others follow in the order of their ids. With 7, 3
// listed and 3, 5, 7 owned, the result is 7, 3, 5.
void View1::refreshProtagonistInventoryAfterLoad(uint16 actorId) {
	_inventorySource = GameObjects::getProtagonistObject();
	const uint16 owner = (uint16)(kInventoryLocationBase + actorId);
	Common::Array<GameObject *> items;
	for (uint i = 0; i < _inventoryItems.size(); i++)
		if (_inventoryItems[i] && _inventoryItems[i]->sceneIndex == owner)
			items.push_back(_inventoryItems[i]);
	// The objects of ids 1 to kMaxGameObjects in the order of their ids, straight from the list.
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	const uint32 known = MIN<uint32>(objects.size(), kMaxGameObjects);
	for (uint32 place = 0; place < known; place++) {
		GameObject *o = objects[place].get();
		if (!o || o->sceneIndex != owner)
			continue;
		bool listed = false;
		// Quadratic in the number of items, which kMaxGameObjects bounds.
		for (uint i = 0; i < items.size(); i++)
			listed = listed || items[i] == o;
		if (!listed)
			items.push_back(o);
	}
	_inventoryItems = items;
	if (_actionBar)
		_actionBar->resetInventoryAfterLoad();
}

// Makes the source's items current and, where needed, shows them in a panel. With a persistent bar
// the active actor's own items need no panel, so only the list changes; all other cases open one
// of the two panels with nothing held and the scroll at the start.
void View1::openInventory(GameObject *source) {
	if (!source) {
		warning("Tried to open inventory for a null source");
		return;
	}
	setInventorySource(source);
	_pendingPanelRequest = 0;
	if (!(hasPersistentActionBar() && isActiveActor(source))) {
		_panelState = isActiveActor(source) ? kPanelInventory : kPanelContainerInventory;
		_inventoryScroll = 0;
		_activeInventoryItem = nullptr;
		interp()->_invAction = false;
		interp()->_invCombine = false;
		ViewServices::setCursorMode(Script::Use);
		updateCursor(nullptr);
	}
	redraw();
}

void View1::closeInventory() {
	if (_panelState != kPanelInventory && _panelState != kPanelContainerInventory)
		return;
	// Remembered here because _panelState is cleared before the container steps below need to
	// know.
	const bool container = _panelState == kPanelContainerInventory;
	Script::ScriptExecutor *se = interp();
	_panelState = kPanelNone;
	_inventoryScroll = 0;
	_activeInventoryItem = nullptr;
	se->_invAction = false;
	se->_invCombine = false;
	// The list must not go on showing a container after its panel is gone.
	if (!isInventorySourceProtagonist())
		setInventorySource(GameObjects::getProtagonistObject());
	ViewServices::setCursorMode(_panelCursorMode);
	updateCursor(nullptr);
	// A container panel is tied to a script: its cursor mode replaces the one just set, and its
	// saved context has to be back in place before the executor runs again.
	if (container) {
		ViewServices::setCursorMode(se->_inventoryMouseMode);
		updateCursor(nullptr);
		setInventorySource(GameObjects::getProtagonistObject());
		se->_inventoryOpen = false;
		se->_inventoryOwner = 0;
		se->restoreOpenInventoryScriptContext();
		g_engine->runScriptExecutor(false);
	}
	redraw();
}

// Reads an item's picture from its blob 19 into a new frame that the caller owns, or returns null.
// The record at the offset found has its width at byte 6, its height at byte 8 and the pixels from
// byte 10, so a 32 x 32 icon needs offset + 1034 bytes.
Common::ScopedPtr<AnimFrame> View1::getInventoryIcon(GameObject *object) const {
	if (!object)
		return nullptr;
	if (object->blobs.size() < 20 || object->blobs[19].empty()) {
		warning("GetInventoryIcon: no icon blob for object %u", (uint)object->index);
		return nullptr;
	}
	ByteArray &blob = object->blobs[19];
	const uint32 offset = BackgroundAnimationBlob::advanceAnimFrame(blob, true, 1);
	// Checked before the two sizes are read, since both lie within the first ten bytes of the
	// record.
	if (blob.size() < offset + 10)
		return nullptr;
	const uint16 w = READ_LE_UINT16(blob.data() + offset + 6), h = READ_LE_UINT16(blob.data() + offset + 8);
	// A record whose pixels would reach past the blob gives no icon.
	if (blob.size() < offset + 10 + (uint32)w * h)
		return nullptr;
	Common::ScopedPtr<AnimFrame> frame(new AnimFrame());
	frame->sprite.width = w;
	frame->sprite.height = h;
	frame->sprite.pixels = ByteArray(blob.data() + offset + 10, (uint32)w * h);
	return frame;
}

// Replaces interface picture 22 with the item's icon. updateCursor shows picture mode - 1, so this
// is the picture of mode 23, and it has to be in place before updateCursor builds the cursor. An
// item without an icon leaves the previous picture.
void View1::setHeldItemCursorPicture(GameObject *item) const {
	const Common::ScopedPtr<AnimFrame> icon = getInventoryIcon(item);
	if (icon && g_engine->_uiImages.size() > 22)
		g_engine->_uiImages[22] = *icon;
}

namespace {

// The six button pictures of the panel: missing numbers and numbers outside the interface
// pictures give an empty picture; the button is still laid out and reacts to presses.
const Sprite *buttonPicture(const Common::Array<uint16> &numbers, uint i) {
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	// Picture numbers count from 1, with 0 for none. The test for 0 comes before the subtraction,
	// so number 1 gives picture 0 and nothing wraps round.
	if (i >= numbers.size() || numbers[i] == 0 || (uint)(numbers[i] - 1) >= images.size())
		return nullptr;
	return &images[numbers[i] - 1].sprite;
}

} // End of anonymous namespace

// Finds the item under the point with the origin and cell size that drawInventory stored last, so
// hits match what was drawn. Cells lie 4 pixels apart and the gaps hit nothing. With a scroll of
// 5, the third cell of the second row is item 5 + 5 + 2 = 12.
GameObject *View1::getClickedInventoryItem(const Common::Point &p) const {
	const int sW = _inventoryPanelSize.x, sH = _inventoryPanelSize.y;
	uint index = _inventoryScroll;
	for (int row = 0; row < 2; row++)
		for (int col = 0; col < 5; col++, index++) {
			if (index >= _inventoryItems.size())
				return nullptr;
			const int x = _inventoryPanelOrigin.x + col * (sW + 4), y = _inventoryPanelOrigin.y + row * (sH + 4);
			if (Common::Rect(x, y, x + sW, y + sH).contains(p))
				return _inventoryItems[index];
		}
	return nullptr;
}

// Lays the panel out afresh from the sizes of its pictures each time, draws it and records the
// button rectangles and cell grid for the click handlers. A click test before the first drawing
// finds neither buttons nor cells of this layout.
void View1::drawInventory(Graphics::ManagedSurface &surface) {
	TovanEngine *engine = g_engine;
	const int W = surface.w, H = surface.h;
	const bool own = isInventorySourceProtagonist();
	const Common::Array<uint16> &numbers =
	    own ? engine->_protagonistInventoryButtonIcons : engine->_containerInventoryButtonIcons;
	int bw = 0, bh = 0;
	for (uint i = 0; i < numbers.size(); i++) {
		const Sprite *s = buttonPicture(numbers, i);
		if (s) {
			bw = MAX<int>(bw, s->width);
			bh = MAX<int>(bh, s->height);
		}
	}
	// Cells are at least 32 x 32 and grow to the largest icon; a width or height outside 1 to 249
	// is left out of account. The icons are collected with one entry per item, null included, so
	// the same index serves both lists.
	int cw = 32, ch = 32;
	Common::Array<Common::ScopedPtr<AnimFrame>> icons;
	for (uint i = 0; i < _inventoryItems.size(); i++) {
		icons.push_back(getInventoryIcon(_inventoryItems[i]));
		const AnimFrame *icon = icons.back().get();
		if (icon && icon->sprite.width >= 1 && icon->sprite.width <= 249)
			cw = MAX<int>(cw, icon->sprite.width);
		if (icon && icon->sprite.height >= 1 && icon->sprite.height <= 249)
			ch = MAX<int>(ch, icon->sprite.height);
	}
	const int bW = bw + 6, bH = bh + 6;
	// The wider of the two rows decides. Six buttons of bw + 6 with five gaps of 4 and a margin of
	// 4 at each side make 6 * bw + 64; five cells of cw + 6 with four gaps and 8 at each side make
	// 5 * cw + 62. With both at 32 that is 256 against 222, so 256.
	const int pW = MAX(6 * bw + 64, 5 * cw + 62), pH = bH + 2 * ch + 36;
	const int pX = W / 2 - pW / 2, pY = H / 2 - pH / 2;
	const int sW = cw + 6, sH = ch + 6;

	// Keeps the picture as it was before the panel covers it. The item area below is filled from
	// this copy, so the darkened scene shows through there instead of the panel's own texture.
	Graphics::ManagedSurface copy;
	copy.copyFrom(surface);

	drawBorderSide(Common::Point((int16)pX, (int16)pY), Common::Point((int16)pW, (int16)pH), surface);
	drawNinePatchBorder(Common::Point((int16)pX, (int16)pY), Common::Point((int16)pW, (int16)pH), kBorderRaised, false,
	                    false, surface);

	// Half of six buttons and their five gaps of 4, which centres the row.
	int x = W / 2 - 3 * bW - 10;
	const int y = pY + pH - bH - 4;
	_inventoryButtonRects.resize(6);
	for (uint i = 0; i < 6; i++) {
		// The transfer button is left out here. As x does not move on, the closing button takes
		// its place and no gap shows.
		if (i == 4 && hasPersistentActionBar() && !own)
			continue;
		drawNinePatchBorder(Common::Point((int16)x, (int16)y), Common::Point((int16)bW, (int16)bH), kBorderRaised, false,
		                    false, surface);
		const Sprite *s = buttonPicture(numbers, i);
		if (s)
			drawSprite((int16)(x + bW / 2 - s->width / 2), (int16)(y + bH / 2 - s->height / 2), *s, surface, false,
			           false, 0, false);
		_inventoryButtonRects[i] = Common::Rect(x, y, x + bW, y + bH);
		x += bW + 4;
	}

	const ByteArray &dark = engine->_darkRemapTable;
	const int ax = W / 2 - (5 * sW) / 2 - 11, ay = pY + 5, aw = 5 * sW + 22, ah = 2 * (sH + 5);
	// Any byte can occur as a pixel, so the table is used only when it covers all 256. The bounds
	// test is needed because a panel larger than the surface starts at negative coordinates.
	if (dark.size() >= 256)
		for (int j = 0; j < ah; j++)
			for (int i = 0; i < aw; i++) {
				const int px = ax + i, py = ay + j;
				if (px >= 0 && py >= 0 && px < W && py < H)
					surface.setPixel(px, py, dark[(byte)copy.getPixel(px, py)]);
			}
	// One pixel larger than the darkened area on each side, so the bevel frames it without
	// covering it.
	drawNinePatchBorder(Common::Point((int16)(W / 2 - (5 * sW + 24) / 2), (int16)(pY + 4)),
	                    Common::Point((int16)(5 * sW + 24), (int16)(2 * (sH + 6))), kBorderPressed, false, false, surface);

	// Half of the four gaps between five cells is 8. Both values are kept for
	// getClickedInventoryItem and must change together with the drawing below.
	_inventoryPanelOrigin = Common::Point((int16)(W / 2 - (5 * sW) / 2 - 8), (int16)(pY + 8));
	_inventoryPanelSize = Common::Point((int16)sW, (int16)sH);
	uint index = _inventoryScroll;
	for (int row = 0; row < 2; row++)
		for (int col = 0; col < 5 && index < _inventoryItems.size(); col++, index++) {
			const AnimFrame *icon = icons[index].get();
			if (!icon)
				continue;
			const int cx = _inventoryPanelOrigin.x + col * (sW + 4), cy = _inventoryPanelOrigin.y + row * (sH + 4);
			drawSprite((int16)(cx + sW / 2 - icon->sprite.width / 2), (int16)(cy + sH / 2 - icon->sprite.height / 2),
			           icon->sprite, surface, false, false, 0, false);
		}
}

bool View1::handleInventoryClick(const MouseDownMessage &msg) {
	return handlePanelClick(msg, false);
}

bool View1::handleContainerInventoryClick(const MouseDownMessage &msg) {
	return handlePanelClick(msg, true);
}

// Handles a press in either inventory panel. The buttons are tried first, then the cells. Looking
// at an item, or using the held one on another, fills the interaction fields and runs the script
// at once; taking an item in hand runs none. Presses beside everything are swallowed, so they do
// not reach the scene behind.
bool View1::handlePanelClick(const MouseDownMessage &msg, bool container) {
	// An earlier press is still waiting for its release.
	if (_clickedButtonIndex != 0)
		return true;
	Script::ScriptExecutor *se = interp();
	const Common::Point p = msg._pos;
	const int mode = se->_mouseMode;
	for (uint i = 0; i < _inventoryButtonRects.size() && i < 6; i++) {
		if (!_inventoryButtonRects[i].contains(p))
			continue;
		_clickedButtonIndex = (uint16)(i + 1);
		switch (i) {
		case 0:
			ViewServices::setCursorMode(Script::Look);
			updateCursor(nullptr);
			break;
		case 1:
			ViewServices::setCursorMode(Script::Use);
			updateCursor(nullptr);
			break;
		case 2:
			// The scroll starts at 0 and moves by whole rows of five, so a value other than 0 is
			// at least 5 and the subtraction cannot wrap.
			if (_inventoryScroll != 0)
				_inventoryScroll = (uint16)(_inventoryScroll - 5);
			break;
		case 3:
			// With 12 items a scroll of 0 passes (9 < 12) and becomes 5, which shows items 5 to
			// 11; then 14 < 12 fails and it stays.
			if (_inventoryScroll + 9u < _inventoryItems.size())
				_inventoryScroll = (uint16)(_inventoryScroll + 5);
			break;
		case 4: {
			// Only an item in hand can be handed over; otherwise the press just shows as a redraw.
			if (mode != Script::UseInventory || !_activeInventoryItem)
				break;
			// From the player's own inventory the item goes to the first object, by id, that is in
			// the current scene and has an icon blob. Without such an object it stays in hand.
			// From any other inventory it goes to the protagonist. The two flags tell the script
			// which of the two happened.
			if (!container && isInventorySourceProtagonist()) {
				GameObject *receiver = nullptr;
				for (uint16 id = 1; id <= kMaxGameObjects && !receiver; id++) {
					GameObject *o = GameObjects::getObjectByIndex(id);
					if (o && o->sceneIndex < 32768 && o->sceneIndex == Scenes::instance().currentScene &&
					    o->blobs.size() >= 20 && !o->blobs[19].empty())
						receiver = o;
				}
				if (!receiver)
					break;
				transferInventoryItem(_activeInventoryItem, receiver);
				se->_invCombine = true;
			} else {
				transferInventoryItem(_activeInventoryItem, GameObjects::getProtagonistObject());
				se->_invAction = true;
			}
			_activeInventoryItem = nullptr;
			ViewServices::setCursorMode(Script::Use);
			updateCursor(nullptr);
			// The transfer changed the item's location only, so the list is read again from the
			// objects.
			setInventorySource(_inventorySource);
			break;
		}
		case 5:
			// This button closes the panel, but only on release. Outside containers a held item is
			// carried out into the scene: the cursor mode to be restored becomes UseInventory and
			// the item is named as the second object. Without one, a leftover UseInventory is
			// turned back to Use, as there would be nothing to use.
			if (container) {
				se->_interactedOther = 0;
			} else if (mode == Script::UseInventory && _activeInventoryItem) {
				_panelCursorMode = Script::UseInventory;
				se->_interactedOther = (uint16)(_activeInventoryItem->index + kInventoryLocationBase);
			} else {
				if (_panelCursorMode == Script::UseInventory)
					_panelCursorMode = Script::Use;
				se->_interactedOther = 0;
			}
			se->_interactedObject = 0;
			break;
		default:
			break;
		}
		redraw();
		return true;
	}

	GameObject *item = getClickedInventoryItem(p);
	if (!item)
		return true;
	if (mode == Script::Look) {
		// The base added to the id marks the object as one in an inventory, unlike the plain ids
		// that handleInput passes for objects in the scene.
		se->_interactedObject = (uint16)(item->index + kInventoryLocationBase);
		se->_interactedOther = 0;
	} else if (mode == Script::Use) {
		// Picks the item up as the held one. The picture has to be swapped before the mode and
		// cursor change, or the cursor would show the item held before.
		_activeInventoryItem = item;
		se->_interactedObject = (uint16)(item->index + kInventoryLocationBase);
		setHeldItemCursorPicture(item);
		ViewServices::setCursorMode(Script::UseInventory);
		updateCursor(nullptr);
		if (container && _actionBar)
			_actionBar->syncItems();
		return true;
	} else if (_activeInventoryItem && !container) {
		// The held item is the one acted with and the clicked one its target, so their order
		// matters to the script.
		se->_interactedObject = (uint16)(_activeInventoryItem->index + kInventoryLocationBase);
		se->_interactedOther = (uint16)(item->index + kInventoryLocationBase);
	} else {
		return true;
	}
	// Not the number of a real press: any value other than 0 blocks more clicks until the release,
	// and as it is not 6, neither the script call below nor the release takes it for the closing
	// button.
	_clickedButtonIndex = 5;
	_pendingPanelRequest = 1;
	runInventoryPanelScriptIfPending(!container);
	return true;
}

// Indexed by the button number 1 to 7, while _saveLoadButtonRects starts at 0, so button b has
// rectangle b - 1. The values are picture numbers from 1: button 1 has number 15 and shows
// _uiImages[14].
const uint16 View1::kSaveLoadButtonSprites[8] = {9, 15, 14, 27, 29, 16, 17, 9};

namespace {

// What a memoised panel writes: from its rectangle and the one-pixel frame past it, grown by
// every area drawn beyond.
struct DrawnBounds {
	int left, top, right, bottom;
	// Right and bottom are exclusive, as in the rectangle itself: one ending at 20 gives 21, which
	// takes in column 20.
	explicit DrawnBounds(const Common::Rect &r) : left(r.left), top(r.top), right(r.right + 1), bottom(r.bottom + 1) {}
	void extend(int l, int t, int r, int b) {
		left = MIN(left, l);
		top = MIN(top, t);
		right = MAX(right, r);
		bottom = MAX(bottom, b);
	}
};

// The picture of a 1-based sprite number when it exists with pixels and a width.
const Sprite *savePanelPicture(uint number) {
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	// Zero is tested first, since the unsigned subtraction would wrap.
	if (number == 0 || number - 1 >= images.size())
		return nullptr;
	const Sprite &s = images[number - 1].sprite;
	return s.pixels.empty() || s.width == 0 ? nullptr : &s;
}

} // End of anonymous namespace

// Opens the panel, works out its layout once and reads the names of all 30 slots, so the drawing
// needs no access to the saves. A save made in the panel patches its own line later.
void View1::openOriginalSaveLoadPanel() {
	Script::ScriptExecutor *se = interp();
	_pendingPanelRequest = 0;
	_panelState = kPanelSaveLoad;
	_awaitingPanelRelease = 1;
	ViewServices::setCursorMode(Script::PanelCursor);
	updateCursor(nullptr);
	_restartArmed = _quitArmed = 0;
	// Music pauses while the panel is open; its closing button starts it again through
	// resumeActiveMusic.
	if (se->_musicEnabled && se->_activeMusicSlot)
		ViewServices::musicStop();

	int w = 0, h = 0;
	for (int b = 1; b <= 7; b++) {
		const Sprite *s = savePanelPicture(kSaveLoadButtonSprites[b]);
		if (s) {
			w = MAX<int>(w, s->width);
			h = MAX<int>(h, s->height);
		}
	}
	// Seven buttons of w + 6, six gaps of 4 and a margin of 4 at each side make 7 * w + 74, but
	// never less than 212: pictures 16 wide would give 186. The height of h + 138 puts the buttons
	// 128 rows below the panel's top whatever their size, clear of the ten 12-pixel lines.
	int pW = 7 * w + 74;
	if (pW <= 211)
		pW = 212;
	const int pH = h + 138;
	const int x = 160 - pW / 2, y = 100 - pH / 2;
	_saveLoadButtonWidth = (uint16)(w + 6);
	_saveLoadButtonHeight = (uint16)(h + 6);
	_saveLoadPanelRect = Common::Rect(x, y, x + pW, y + pH);
	const int bW = _saveLoadButtonWidth, bH = _saveLoadButtonHeight;
	// The same as 160 less half the row's width of 7 * bW + 24, so the buttons share the panel's
	// centre.
	int bx = 162 - (7 * bW + 28) / 2;
	const int by = y + pH - bH - 4;
	for (int b = 0; b < 7; b++, bx += bW + 4)
		_saveLoadButtonRects[b] = Common::Rect(bx, by, bx + bW, by + bH);

	const Common::Array<Common::U32String> descriptions = g_engine->readSaveSlotDescriptions(0, 30);
	// Most slots hold no save: their lines are emptied without an encoding made for each.
	for (int k = 0; k < 30; k++) {
		if (descriptions[k].empty())
			_saveSlotNames[k].clear();
		else
			_saveSlotNames[k] = descriptions[k].encode(Common::kDos850);
	}
	_clickedButtonIndex = 0;
	_saveLoadMode = 0;
	_saveLoadPage = 0;
	redraw();
}

void View1::closeOriginalSaveLoadPanel() {
	_panelState = kPanelNone;
	_saveLoadMode = 0;
	ViewServices::setCursorMode(_panelCursorMode);
	updateCursor(nullptr);
	redraw();
}

// Draws the panel in two kinds of remembered calls. Positions and texts are worked out first,
// outside the drawing functions, so that key and drawing use the same values. Whatever is added to
// one of those functions must go into its key too, or an outdated picture would be shown again.
void View1::drawOriginalSaveLoadPanel(Graphics::ManagedSurface &surface) {
	const Common::Rect &r = _saveLoadPanelRect;
	const int x = r.left, y = r.top, pW = r.width();
	const int bW = _saveLoadButtonWidth, bH = _saveLoadButtonHeight;
	// The buttons' pictures and where they stand, and the lines' texts.
	const Sprite *pictures[8] = {};
	Common::Point at[8];
	for (int b = 1; b <= 7; b++) {
		const Common::Rect &br = _saveLoadButtonRects[b - 1];
		const bool pressed = _saveLoadMode == (uint32)b;
		const Sprite *s = savePanelPicture(kSaveLoadButtonSprites[b]);
		if (!s)
			continue;
		// The sound button swaps its picture while sound is off; without the other picture it
		// keeps the usual one.
		if (b == 3 && interp()->_audioEnabled != true) {
			const Sprite *off = savePanelPicture(28);
			if (off)
				s = off;
		}
		pictures[b] = s;
		// A pressed button's picture moves one pixel right and down along with its sunken bevel.
		at[b] = Common::Point((int16)(br.left + bW / 2 - s->width / 2 + (pressed ? 1 : 0)),
		                      (int16)(br.top + bH / 2 - s->height / 2 + (pressed ? 1 : 0)));
	}
	Common::String texts[10];
	for (int i = 0; i < 10; i++) {
		const int k = 10 * _saveLoadPage + i;
		// Stays for slots without a save and is drawn like a name.
		texts[i] = "NONE";
		if (k <= 29 && !_saveSlotNames[k].empty())
			texts[i] = _saveSlotNames[k].asUppercase();
	}
	const Text &t = g_engine->_text;
	const bool ui = t._interfaceGlyphCount != 0;
	// The interface font is used when it has glyphs, otherwise the dialogue font. Count and font
	// must come from the same choice.
	const GlyphData *font = ui ? t.interfaceFont() : t.dialogueFont();
	const uint16 count = ui ? t._interfaceGlyphCount : t._dialogueGlyphCount;

	// The panel with its buttons as one call, then each line as one: a save changes one line,
	// and only that one is drawn again. Each call is keyed by all it reads.
	auto drawPanel = [&]() {
		drawBorderSide(Common::Point(r.left, r.top), Common::Point(r.width(), r.height()), surface);
		drawNinePatchBorder(Common::Point(r.left, r.top), Common::Point(r.width(), r.height()), kBorderRaised, false,
		                    false, surface);
		for (int b = 1; b <= 7; b++) {
			const Common::Rect &br = _saveLoadButtonRects[b - 1];
			const bool pressed = _saveLoadMode == (uint32)b;
			drawNinePatchBorder(Common::Point(br.left, br.top), Common::Point((int16)bW, (int16)bH),
			                    pressed ? kBorderPressed : kBorderRaised, false, false, surface);
			if (pictures[b])
				drawSprite(at[b].x, at[b].y, *pictures[b], surface, false, false, 0, false);
		}
		return 0;
	};
	const BlitContext ctx = blitContext();
	const FrameSprites frame = frameSprites();
	DrawMemo::Key key(_drawMemo);
	key.add(kMemoSavePanel);
	key.add(&r, sizeof(r));
	key.add(bW);
	key.add(bH);
	key.add(_saveLoadButtonRects, sizeof(_saveLoadButtonRects));
	key.add((int32)_saveLoadMode);
	// The frames reach one pixel past the panel and its buttons.
	DrawnBounds area(r);
	for (int b = 1; b <= 7; b++) {
		const Common::Rect &br = _saveLoadButtonRects[b - 1];
		area.extend(br.left, br.top, br.left + bW + 1, br.top + bH + 1);
		const Sprite *s = pictures[b];
		if (!s) {
			// A missing picture still leaves its mark, so the key differs from that of a panel
			// which has it.
			key.add(-1);
			continue;
		}
		// Pixels are hashed over width x height, so a picture with fewer bytes than that goes into
		// the key by its size alone and its buffer is not read.
		const bool whole = s->pixels.size() >= (uint32)s->width * s->height;
		key.add(&at[b], sizeof(at[b]));
		key.add(whole);
		key.addPixels(s->width, s->height, whole ? s->pixels.data() : nullptr);
		area.extend(at[b].x, at[b].y, at[b].x + s->width, at[b].y + s->height);
	}
	addFrameKey(key, ctx, frame);
	_drawMemo.run(surface, area.left, area.top, area.right, area.bottom, key, drawPanel);

	// The font is one of the text's, whose index is kept.
	int widest = 1;
	const GlyphIndex &glyphs = *t.fontIndex(font, count, &widest);
	for (int i = 0; i < 10; i++) {
		const int ly = y + 12 * i + 4, ty = y + 12 * i + 6;
		auto drawLine = [&]() {
			drawNinePatchBorder(Common::Point((int16)(x + 4), (int16)ly), Common::Point((int16)(pW - 8), 12),
			                    kBorderPressed, false, false, surface);
			renderStringWithFontTo((uint16)(x + 6), (uint16)ty, texts[i], font, count, surface);
			return 0;
		};
		DrawMemo::Key lineKey(_drawMemo);
		lineKey.add(kMemoSaveLine);
		lineKey.add(x);
		lineKey.add(ly);
		lineKey.add(pW);
		const int height = addTextKey(lineKey, texts[i], font, count, glyphs, widest);
		addFrameKey(lineKey, ctx, frame);
		// The line's frame reaches one pixel past it, its text runs to the right.
		_drawMemo.run(surface, x + 4, ly, surface.w, MAX(ty + height, ly + 13), lineKey, drawLine);
	}
}

// Handles a press in the save and load panel. Buttons 1 and 2 only choose loading or saving; the
// next press on a line then does it. Restart and exit each want two presses in a row. Apart from
// the closing button and a confirmed restart or exit, a press is finished at once and waits for no
// release.
void View1::handleOriginalSaveLoadClick(const Common::Point &p) {
	if (_clickedButtonIndex != 0)
		return;
	Script::ScriptExecutor *se = interp();
	const Common::Rect &r = _saveLoadPanelRect;
	const int x = r.left, y = r.top, pW = r.width();

	if (_saveLoadMode == 1 || _saveLoadMode == 2) {
		for (int i = 0; i < 10; i++) {
			// Eleven rows of each 12-pixel line react; the one between two lines belongs to
			// neither.
			if (!(x + 5 < p.x && p.x < x + pW - 11 && y + 12 * i + 6 <= p.y && p.y <= y + 12 * i + 16))
				continue;
			// Pages run from 0 to 2 and lines from 0 to 9, so the slot stays within 0 to 29. The
			// last line of page 1 is slot 19, saved as "Save 20".
			const int slot = 10 * _saveLoadPage + i;
			if (_saveLoadMode == 2) {
				const Common::String desc = Common::String::format("Save %d", slot + 1);
				const Common::Error err = g_engine->saveGameState(slot, desc, false);
				// A failed save keeps the old line and says so, instead of showing a save that
				// did not happen.
				if (err.getCode() == Common::kNoError)
					_saveSlotNames[slot] = desc;
				tellSaveOrLoadFailure(err);
			} else if (!_saveSlotNames[slot].empty()) {
				tellSaveOrLoadFailure(g_engine->loadGameState(slot));
				// Set after the load, so the panel stays open whatever the load did to these
				// fields, and it returns to the state where neither loading nor saving is chosen.
				_panelState = kPanelSaveLoad;
				_clickedButtonIndex = 0;
				_pendingPanelRequest = 4;
				_saveLoadMode = 0;
			}
			redraw();
			return;
		}
	}

	const int bW = _saveLoadButtonWidth, bH = _saveLoadButtonHeight;
	int hit = 0;
	for (int b = 1; b <= 7 && !hit; b++) {
		const Common::Rect &br = _saveLoadButtonRects[b - 1];
		// The border pixels do not react, nor does a button without a picture. Loading and saving
		// are also closed while _helpButtonDisabled is set.
		if (br.left < p.x && p.x < br.left + bW && br.top < p.y && p.y < br.top + bH &&
		    savePanelPicture(kSaveLoadButtonSprites[b]) && !((b == 1 || b == 2) && _helpButtonDisabled))
			hit = b;
	}
	// Any other press, even one beside all buttons, takes back the first of the two confirming
	// presses.
	if (hit != 5)
		_restartArmed = 0;
	if (hit != 6)
		_quitArmed = 0;
	if (hit) {
		_clickedButtonIndex = (uint16)hit;
		switch (hit) {
		case 3:
			se->_audioEnabled = !se->_audioEnabled;
			_clickedButtonIndex = 0;
			redraw();
			break;
		case 5:
			if (_restartArmed) {
				// A confirmed restart starts the game again in place and closes the panel.
				_restartArmed = 0;
				// Stands for the closing button, so the release that follows closes the panel.
				_clickedButtonIndex = 7;
				g_engine->softRestart();
			} else {
				_restartArmed = 1;
			}
			break;
		case 6:
			if (_quitArmed) {
				// A confirmed exit leaves the game.
				_quitArmed = 0;
				_clickedButtonIndex = 7;
				Engine::quitGame();
			} else {
				_quitArmed = 1;
			}
			break;
		case 7:
			ViewServices::resumeActiveMusic();
			break;
		default:
			break;
		}
	}
	// Choosing 1 or 2 lasts beyond this press and keeps the button sunken; every other press that
	// gets here ends it.
	_saveLoadMode = (_clickedButtonIndex == 1 || _clickedButtonIndex == 2) ? _clickedButtonIndex : 0;
	if (_clickedButtonIndex == 7) {
		_pendingPanelRequest = 0;
		// The number stays at 7 for handlePanelRelease, which does the closing.
		return;
	}
	_pendingPanelRequest = 4;
	if (hit == 4)
		_saveLoadPage = (uint16)((_saveLoadPage + 1) % 3);
	_clickedButtonIndex = 0;
	redraw();
}

// --- Verb bar and menus ---

bool View1::enhancement256Enabled() const {
	// A value of 0 or above is an answer already at hand for the frame; a negative one means the
	// engine has to be asked.
	return _frameEnhancement256 >= 0 ? _frameEnhancement256 != 0 : g_engine->enhancementEnabled(256);
}

bool View1::hasPersistentActionBar() const {
	return enhancement256Enabled() || g_engine->hasNativeHudAssets();
}

// Makes the bar when it is first needed and keeps the view's bounds at the full screen. Does
// nothing where the bar is not persistent.
void View1::ensureActionBar() {
	if (!hasPersistentActionBar())
		return;
	if (!_actionBar) {
		_actionBar.reset(new ActionBar(this));
		// The list may have been filled before there was a bar, so the source is set again to pass
		// its items on.
		if (_inventorySource)
			setInventorySource(_inventorySource);
	}
	const Common::Rect full(0, 0, g_engine->screenWidth(), g_engine->screenHeight());
	if ((const Common::Rect &)_bounds != full)
		_bounds = full;
}

bool View1::shouldShowActionBar() const {
	if (!hasPersistentActionBar() || !g_engine->isBottomHudVisible() || _mapModeActive == 1 ||
	    _panelState == kPanelSaveLoad)
		return false;
	// Without native HUD pictures the bar gives way to speech, text boxes and dialogue choices.
	if (!g_engine->hasNativeHudAssets() && (_speechActShown || _textBoxShown || _dialogueChoiceShown))
		return false;
	const GameObject *actor = GameObjects::getObjectByIndex((uint16)Scenes::instance().activeActorId);
	// The bar belongs to the active actor and is hidden when that actor is not in the current
	// scene.
	return actor && actor->sceneIndex == Scenes::instance().currentScene;
}

// The first row below the playing area, which handleInput and msgMouseMove use as the lower limit
// for the scene. The bar itself decides while it shows, then an open HUD page, and without either
// it is the full game height.
int View1::actionBarTopY() const {
	if (_actionBar && shouldShowActionBar())
		return _actionBar->gameAreaBottomY();
	if (g_engine->hasNativeHudAssets() && g_engine->isBottomHudVisible() && g_engine->_hudPage != 0)
		return g_engine->_hudPanelHeight;
	return g_engine->gameHeight();
}

namespace {

// The largest picture among the nine main-menu buttons (interface pictures 0..8).
Common::Point menuPictureSize() {
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	int w = 0, h = 0;
	for (uint i = 0; i < 9 && i < images.size(); i++) {
		w = MAX<int>(w, images[i].sprite.width);
		h = MAX<int>(h, images[i].sprite.height);
	}
	return Common::Point((int16)w, (int16)h);
}

} // End of anonymous namespace

// Opens the menu centred on the point and moved to fit. The mode in use is saved first, because
// the panel cursor replaces it and closing the menu brings it back. With a persistent bar there is
// no such menu.
void View1::openMainMenu(const Common::Point &p) {
	if (hasPersistentActionBar())
		return;
	_panelCursorMode = interp()->_mouseMode;
	ViewServices::setCursorMode(Script::PanelCursor);
	_clickedButtonIndex = 0;
	const Common::Point pic = menuPictureSize();
	// Three buttons of pic + 6, two gaps of 4 and a margin of 4 at each side.
	const int w = 3 * pic.x + 34, h = 3 * pic.y + 34;
	int x = p.x - w / 2, y = p.y - h / 2;
	if (x < 0)
		x = 0;
	if (y < 0)
		y = 0;
	// Keeps a free column at the right. On a screen 320 wide, a menu of 130 opened at 300 would
	// start at 235 and end at 365; it moves to 320 - 130 - 1 = 189.
	if (x + w >= g_engine->screenWidth())
		x = g_engine->screenWidth() - w - 1;
	if (y + h >= g_engine->gameHeight())
		y = g_engine->gameHeight() - h - 1;
	_mainMenuRect = Common::Rect(x, y, x + w, y + h);
	_panelState = kPanelMainMenu;
	layoutActionBarButtons();
	updateCursor(nullptr);
	redraw();
}

// Places nine buttons in three rows of three, in reading order, so button 5 is the middle of the
// second row. Depends on _mainMenuRect being set.
int View1::layoutActionBarButtons() {
	const Common::Point pic = menuPictureSize();
	const int bw = pic.x + 6, bh = pic.y + 6;
	_mainMenuButtonRects.resize(9);
	for (int j = 0; j < 9; j++) {
		const int x = _mainMenuRect.left + (j % 3) * (bw + 4) + 4, y = _mainMenuRect.top + (j / 3) * (bh + 4) + 4;
		_mainMenuButtonRects[j] = Common::Rect(x, y, x + bw, y + bh);
	}
	return 9;
}

void View1::drawMainMenu(Graphics::ManagedSurface &surface) {
	layoutActionBarButtons();
	const Common::Rect &m = _mainMenuRect;
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	const uint buttons = MIN<uint>(9, images.size());
	Common::Point at[9];
	for (uint i = 0; i < buttons; i++) {
		const Common::Rect &r = _mainMenuButtonRects[i];
		const bool pressed = _clickedButtonIndex == i + 1;
		const Sprite &s = images[i].sprite;
		at[i] = Common::Point((int16)(r.left + (r.width() - s.width) / 2 + (pressed ? 1 : 0)),
		                      (int16)(r.top + (r.height() - s.height) / 2 + (pressed ? 1 : 0)));
	}
	auto draw = [&]() {
		drawBorderSide(Common::Point(m.left, m.top), Common::Point(m.width(), m.height()), surface);
		drawNinePatchBorder(Common::Point(m.left, m.top), Common::Point(m.width(), m.height()), kBorderRaised, false,
		                    false, surface);
		for (uint i = 0; i < buttons; i++) {
			const Common::Rect &r = _mainMenuButtonRects[i];
			const bool pressed = _clickedButtonIndex == i + 1;
			drawNinePatchBorder(Common::Point(r.left, r.top), Common::Point(r.width(), r.height()),
			                    pressed ? kBorderPressed : kBorderRaised, false, false, surface);
			drawSprite(at[i].x, at[i].y, images[i].sprite, surface, false, false, 0, false);
		}
		return 0;
	};

	// The whole menu as one call: its frames, buttons and pictures, by all they read. The frames
	// reach one pixel past the menu and its buttons (sized to the largest picture, the buttons
	// may reach past a menu laid out before a picture grew).
	DrawMemo::Key key(_drawMemo);
	key.add(kMemoMainMenu);
	key.add(&m, sizeof(m));
	DrawnBounds area(m);
	for (uint i = 0; i < buttons; i++) {
		const Common::Rect &r = _mainMenuButtonRects[i];
		const Sprite &s = images[i].sprite;
		const bool whole = s.pixels.size() >= (uint32)s.width * s.height;
		key.add(&r, sizeof(r));
		// The pressed state changes the bevel as well as the picture's place, so it is part of the
		// key.
		key.add(_clickedButtonIndex == i + 1);
		key.add(&at[i], sizeof(at[i]));
		key.add(whole);
		key.addPixels(s.width, s.height, whole ? s.pixels.data() : nullptr);
		area.extend(r.left, r.top, r.right + 1, r.bottom + 1);
	}
	addFrameKey(key, blitContext(), frameSprites());
	_drawMemo.run(surface, area.left, area.top, area.right, area.bottom, key, draw);
}

// Carries out a main menu button at mouse down, while the menu itself closes at mouse up. Every
// button closes it then; a press beside the buttons does nothing and leaves it open.
bool View1::handleActionBarClick(const MouseDownMessage &msg) {
	if (_clickedButtonIndex != 0)
		return true;
	int index = -1;
	for (uint i = 0; i < _mainMenuButtonRects.size() && i < 9; i++)
		if (_mainMenuButtonRects[i].contains(msg._pos)) {
			index = (int)i;
			break;
		}
	if (index < 0)
		return true;
	_clickedButtonIndex = (uint16)(index + 1);
	Script::ScriptExecutor *se = interp();
	static const int kVerbModes[4] = {Script::Talk, Script::Look, Script::Use, Script::Walk};
	switch (index) {
	case 0:
	case 1:
	case 2:
	case 3:
		// The mode is also stored as the one to restore, since the release sets the cursor from
		// _panelCursorMode and would otherwise undo the choice.
		_panelCursorMode = kVerbModes[index];
		ViewServices::setCursorMode(kVerbModes[index]);
		break;
	case 4:
		_pendingPanelRequest = 1;
		break;
	case 5:
		// Takes the held item up again as the one to use; with nothing held the button has no
		// effect beyond closing the menu.
		if (_activeInventoryItem) {
			_panelCursorMode = Script::UseInventory;
			se->_interactedOther = (uint16)(_activeInventoryItem->index + kInventoryLocationBase);
			ViewServices::setCursorMode(Script::UseInventory);
		}
		break;
	case 6:
		if (!_helpButtonDisabled) {
			// Only noted here: the map opens in handlePanelRelease, after the menu is gone, and
			// with Walk as the mode to come back to.
			_enterMapModeOnRelease = 1;
			_panelCursorMode = Script::Walk;
		}
		break;
	case 7:
		_pendingPanelRequest = 3;
		if (!ConfMan.getBool("original_menus"))
			g_engine->openMainMenuDialog();
		break;
	default:
		break;
	}
	updateCursor(nullptr);
	redraw();
	return true;
}

// Replaces background, palette and depth map with those of page n and leaves the screen black, so
// the caller has to fade in afterwards. Returns false with nothing changed when the number is
// outside 1 to 256 or the page has no valid offset.
bool View1::showHelpPage(uint n) {
	TovanEngine *engine = g_engine;
	Common::SeekableReadStream *stream = engine->_resourceStream.get();
	if (n < 1 || n > 256 || !stream)
		return false;
	const uint32 offset = engine->_resourceOffsetTable[n - 1];
	if (offset == 0 || (int64)offset >= stream->size())
		return false;
	// The fade out uses the old palette and picture, so it has to run before either is replaced.
	startFadeToBlack(8);
	// Image, palette and depth image follow one another in the stream; the palette is read from
	// where the image ended and the depth image from where the palette ended. The order must stay.
	_background.copyFrom(*engine->readRLEImage(offset, *stream));
	engine->readPalette(*stream, engine->_scenePalette);
	engine->applyPaletteDarkening();
	engine->_depthMap.blitFrom(*engine->readRLEImage(stream->pos(), *stream), Common::Point(0, 0));
	return true;
}

void View1::enterMapMode() {
	TovanEngine *engine = g_engine;
	Common::SeekableReadStream *stream = engine->_resourceStream.get();
	// Makes the same tests as showHelpPage for page 1, so that map mode is not entered without a
	// page to show.
	if (!stream || engine->_resourceOffsetTable[0] == 0 || (int64)engine->_resourceOffsetTable[0] >= stream->size())
		return;
	// The page overwrites both, and leaving the map puts them back from here. The background needs
	// no copy, as the engine keeps the scene's own.
	_savedScenePalette = engine->_scenePalette;
	_savedDepthMap.copyFrom(engine->_depthMap);
	showHelpPage(1);
	// Must be set before the fade in, which draws the characters over the background unless map
	// mode is active.
	_mapModeActive = 1;
	ViewServices::setCursorMode(Script::PanelUse);
	updateCursor(nullptr);
	startFading(8);
	redraw();
}

// On a map page the depth map says what a point does: values 1 to 249 open the page of that
// number, 255 returns to the scene and the others do nothing. Every click is used up.
bool View1::handleHelpClick(const MouseDownMessage &msg) {
	TovanEngine *engine = g_engine;
	const Common::Point p = msg._pos;
	if (p.x < 0 || p.y < 0 || p.x >= engine->screenWidth() || p.y >= engine->gameHeight() ||
	    p.x >= engine->_depthMap.w || p.y >= engine->_depthMap.h)
		return true;
	const uint r = (byte)engine->_depthMap.getPixel(p.x, p.y);
	if (r >= 1 && r <= 249) {
		if (showHelpPage(r)) {
			startFading(8);
			redraw();
		}
	} else if (r == 255) {
		// Cleared before the fade in, so the characters are drawn again.
		_mapModeActive = 0;
		ViewServices::setCursorMode(_panelCursorMode);
		updateCursor(nullptr);
		// Fades out with the page's palette; only then may the scene's be put back.
		startFadeToBlack(8);
		_background.copyFrom(engine->_backgroundSurface);
		engine->_scenePalette = _savedScenePalette;
		engine->applyPaletteDarkening();
		engine->_depthMap.copyFrom(_savedDepthMap);
		startFading(8);
		redraw();
	}
	return true;
}

// Runs the script for a waiting request. With checkClose set, the closing button (6) is left out,
// as its script runs on release.
void View1::runInventoryPanelScriptIfPending(bool checkClose) {
	if (_pendingPanelRequest)
		_awaitingPanelRelease = 1;
	redraw();
	if (_pendingPanelRequest && (!checkClose || _clickedButtonIndex != 6)) {
		g_engine->runScriptExecutor(false);
		// Cleared only after the script has run, so the request is still set while it does.
		_pendingPanelRequest = 0;
	}
}

void View1::openScriptActionBar(const Common::Point &position, Script::MouseMode mode) {
	if (_panelState != kPanelNone || hasPersistentActionBar())
		return;
	// This sets the panel cursor, so the mode the script asked for has to follow.
	openMainMenu(position);
	ViewServices::setCursorMode(mode);
	updateCursor(nullptr);
}

void View1::closeScriptActionBar(Script::MouseMode &mode) {
	if (_panelState != kPanelMainMenu)
		return;
	// Hands the current mode back to the caller; when no menu is open, the argument stays
	// untouched.
	mode = interp()->_mouseMode;
	_panelState = kPanelNone;
	_clickedButtonIndex = 0;
	_awaitingPanelRelease = 0;
	redraw();
}

// --- Input ---

bool View1::msgMouseDown(const MouseDownMessage &msg) {
	return handleInput(msg);
}

bool View1::msgMouseUp(const MouseUpMessage &msg) {
	return handlePanelRelease(msg);
}

// Keeps the hovered area and hotspot up to date and, while the bar shows, names what lies under
// the pointer. The old name is cleared before the search, so nothing stays behind when the pointer
// rests on empty ground.
bool View1::msgMouseMove(const MouseMoveMessage &msg) {
	const Common::Point p = msg._pos;
	_hoverArea = (int16)interp()->getAreaAtPoint((uint16)p.x, (uint16)p.y);
	_hoverHotspot = (int16)ViewServices::hotspotAtPoint(p);
	if (!_actionBar || !shouldShowActionBar())
		return true;
	if (_actionBar->isPointInUI(p)) {
		_actionBar->handleMouseMove(p);
		return true;
	}
	Common::String name;
	if (_panelState == kPanelInventory || _panelState == kPanelContainerInventory) {
		_actionBar->clearSentenceObject();
		GameObject *item = getClickedInventoryItem(p);
		if (!item)
			return true;
		name = ViewServices::objectHotspotName(item->index);
	} else {
		// Between the playing area and the bar's own parts the sentence is left as it is.
		if (p.y >= actionBarTopY())
			return true;
		_actionBar->clearSentenceObject();
		// Objects come before hotspots, in the same order as in handleInput, so the name shown is
		// that of what a click would act on.
		uint16 id = getHitObjectID(p);
		if (!id)
			id = ViewServices::hotspotAtPoint(p);
		name = ViewServices::interactionDisplayName(id);
	}
	if (!name.empty())
		_actionBar->updateSentenceLine(name);
	return true;
}

// The new target is saved through the executor as soon as it is set. Without a character for the
// active actor the click is ignored.
void View1::walkToScreenPosition(const Common::Point &p) {
	Character *c = getCharacterByIndex((uint16)Scenes::instance().activeActorId);
	if (!c) {
		debugC(kDebugScript, "Ignoring walk click without active actor character in the scene");
		return;
	}
	c->setWalkTarget(p, true);
	interp()->saveWalkRuntime(c, c->object);
}

void View1::finishPanelCloseAfterRelease(UiPanelState state) {
	Script::ScriptExecutor *se = interp();
	// A waiting request means that something else follows the panel, so the cursor is left to it.
	if (_pendingPanelRequest == 0) {
		ViewServices::setCursorMode(_panelCursorMode);
		updateCursor(nullptr);
	}
	_awaitingPanelRelease = 0;
	redraw();
	// The inventories report their closing to the script. The two flags below are cleared after
	// the run, because for the player's own inventory the script can still read there what was
	// handed over.
	if (state != kPanelMainMenu && state != kPanelSaveLoad)
		g_engine->runScriptExecutor(false);
	se->_invCombine = false;
	se->_invAction = false;
}

// Ends a press and closes the panel if the button does so. Returns false when there is no press to
// end.
bool View1::handlePanelRelease(const MouseUpMessage &) {
	if (_panelState == kPanelNone || _clickedButtonIndex == 0)
		return false;
	// The button number stays set in this case, so further panel clicks remain blocked. The save
	// and load panel is exempt, as it also works during a script.
	if (interp()->isExecuting() && _panelState != kPanelSaveLoad)
		return true;
	const UiPanelState state = (UiPanelState)_panelState;
	// Any button closes the main menu, but only button 6 closes an inventory and only 7 the save
	// and load panel.
	const bool closes = state == kPanelMainMenu ||
	                    ((state == kPanelInventory || state == kPanelContainerInventory) && _clickedButtonIndex == 6) ||
	                    (state == kPanelSaveLoad && _clickedButtonIndex == 7);
	_clickedButtonIndex = 0;
	if (!closes) {
		redraw();
		return true;
	}
	Script::ScriptExecutor *se = interp();
	switch (state) {
	case kPanelContainerInventory:
		_panelState = kPanelNone;
		_inventoryScroll = 0;
		_activeInventoryItem = nullptr;
		se->_invAction = false;
		se->_invCombine = false;
		if (!isInventorySourceProtagonist())
			setInventorySource(GameObjects::getProtagonistObject());
		ViewServices::setCursorMode(se->_inventoryMouseMode);
		updateCursor(nullptr);
		se->_inventoryOpen = false;
		se->_inventoryOwner = 0;
		// The container was opened by a script; its context has to be back before the call below
		// runs the executor.
		se->restoreOpenInventoryScriptContext();
		finishPanelCloseAfterRelease(state);
		break;
	case kPanelInventory:
		_panelState = kPanelNone;
		_inventoryScroll = 0;
		ViewServices::setCursorMode(_panelCursorMode);
		updateCursor(nullptr);
		finishPanelCloseAfterRelease(state);
		break;
	case kPanelMainMenu: {
		_panelState = kPanelNone;
		// Read and cleared before the close; the map itself opens only after it, with no panel
		// left on the screen.
		const bool map = _enterMapModeOnRelease != 0;
		_enterMapModeOnRelease = 0;
		finishPanelCloseAfterRelease(state);
		if (map)
			enterMapMode();
		break;
	}
	default:
		closeOriginalSaveLoadPanel();
		_awaitingPanelRelease = 0;
		se->_invAction = false;
		se->_invCombine = false;
		redraw();
		break;
	}
	return true;
}

// Sends a press to the first taker, and the order of the tests is the order of precedence: map
// pages, bar, panels, a script waiting in dialogue, then the scene. A test moved up or down
// changes who gets a click where two of them overlap.
bool View1::handleInput(const MouseDownMessage &msg) {
	Script::ScriptExecutor *se = interp();
	const Common::Point pos = msg._pos;
	const bool executing = se->isExecuting();

	if (msg._button == MouseMessage::Right) {
		if (_mapModeActive == 1)
			return true;
		if (executing)
			return true;
		if (se->_mouseMode == Script::Disabled)
			return true;
		// With a persistent bar the right button steps through the cursor modes and drops the held
		// item; without one it opens the main menu at the pointer or closes it.
		if (hasPersistentActionBar()) {
			if (shouldShowActionBar() || g_engine->hasNativeHudAssets()) {
				ViewServices::setCursorMode(ViewServices::nextCursorMode(se->_mouseMode));
				_activeInventoryItem = nullptr;
				if (_actionBar && shouldShowActionBar())
					_actionBar->syncActiveVerbFromCursorMode();
				updateCursor(nullptr);
				presentFrame();
			}
			return true;
		}
		if (_panelState == kPanelMainMenu) {
			_panelState = kPanelNone;
			_clickedButtonIndex = 0;
			_awaitingPanelRelease = 0;
			ViewServices::setCursorMode(_panelCursorMode);
			redraw();
		} else {
			openMainMenu(pos);
		}
		updateCursor(nullptr);
		return true;
	}
	if (msg._button != MouseMessage::Left)
		return false;

	if (_mapModeActive == 1)
		return handleHelpClick(msg);
	if (_actionBar && shouldShowActionBar() && _actionBar->isPointInUI(pos)) {
		if (se->_mouseMode != Script::Disabled) {
			_actionBar->handleClick(pos, executing);
			presentFrame();
		}
		return true;
	}
	// Comes before the tests for a running script, so the panel can be used during one.
	if (_panelState == kPanelSaveLoad) {
		handleOriginalSaveLoadClick(pos);
		return true;
	}
	// Closes the text box and goes on: the same click may still reach a panel or the scene.
	if (_textBoxShown && !executing)
		handleTextBoxInput();
	if (_panelState == kPanelInventory && !executing)
		return handleInventoryClick(msg);
	// Takes clicks during a running script too, unlike the two panels beside it.
	if (_panelState == kPanelContainerInventory)
		return handleContainerInventoryClick(msg);
	if (_panelState == kPanelMainMenu && !executing)
		return handleActionBarClick(msg);

	// A script is under way and the pointer is enabled: the click closes speech or text, is noted
	// for the script, and the script goes on.
	if (se->isScriptMidExecution() && se->_mouseMode != Script::Disabled) {
		if (_dialogueChoiceShown) {
			handleDialogueChoiceClick(pos.y, pos.x);
			// The flag falls when the click hit a choice. If it is still set, the click missed and
			// the script keeps waiting.
			if (!_dialogueChoiceShown) {
				handleTextBoxInput();
				dismissDialoguePanel();
			}
		} else {
			if (_textBoxShown)
				handleTextBoxInput();
			if (_speechActShown)
				dismissDialoguePanel();
		}
		if (!_dialogueChoiceShown) {
			// The record must be complete before the executor runs: x and y in places 1 and 2, and
			// a 1 in place 3, which msgKeypress also sets when a digit picks a choice.
			se->_clickRecord[0] = 0;
			se->_clickRecord[1] = (uint16)pos.x;
			se->_clickRecord[2] = (uint16)pos.y;
			se->_clickRecord[3] = 1;
			g_engine->runScriptExecutor(false);
		}
		return true;
	}
	if (executing)
		return true;
	if (shouldShowActionBar() && pos.y >= actionBarTopY())
		return true;

	const int mode = se->_mouseMode;
	if (mode != Script::Walk) {
		uint16 id = getHitObjectID(pos);
		if (!id)
			id = ViewServices::hotspotAtPoint(pos);
		if (id) {
			debugC(kDebugScript, "*** New interaction started");
			Character *actor = getCharacterByIndex((uint16)Scenes::instance().activeActorId);
			// The actor drops its current path, so the walk does not carry on into the
			// interaction.
			if (actor)
				resetCharacterWalkPath(actor);
			// Every mode but UseInventory starts without a held item.
			if (mode != Script::UseInventory)
				_activeInventoryItem = nullptr;
			// The object is set only for the length of this run, so later runs do not see the
			// interaction again.
			se->_interactedObject = id;
			g_engine->runScriptExecutor(false);
			se->_interactedObject = 0;
			return true;
		}
	}
	// Reached in Walk mode, or when nothing was hit: these modes then send the actor to the point.
	if (mode == Script::Walk || mode == Script::Look || mode == Script::Use || mode == Script::Talk ||
	    mode == Script::UseInventory)
		walkToScreenPosition(pos);
	return true;
}

// Escape skips first; otherwise keys work the panels and dialogue choices while no text waits, and
// close the text when one does.
bool View1::msgKeypress(const KeypressMessage &msg) {
	Script::ScriptExecutor *se = interp();
	if (msg.keycode == Common::KEYCODE_ESCAPE && se->_skippable && se->isExecuting()) {
		if (se->skipToEndOfSkippableSection())
			se->run(false);
		return true;
	}
	if ((!_textBoxShown && !_speechActShown) || _dialogueChoiceShown) {
		if (!se->isExecuting() && se->_mouseMode != Script::Disabled) {
			if (msg.ascii == 'i') {
				// With a persistent bar the player's items are in view already, so the key can
				// only close a container.
				if (hasPersistentActionBar()) {
					if (_panelState == kPanelContainerInventory)
						closeInventory();
				} else if (_panelState == kPanelInventory) {
					closeInventory();
				} else {
					openInventory(GameObjects::getProtagonistObject());
				}
			} else if (msg.ascii == 'n' && !hasPersistentActionBar()) {
				openMainMenu(g_system->getEventManager()->getMousePos());
			}
		}
		if (msg.ascii >= '1' && msg.ascii <= '9') {
			const uint digit = msg.ascii - '0';
			// Digits above the number of choices are ignored. The text is dismissed and the flag
			// cleared before the choice is triggered, and the script runs last with the click
			// record set as for a mouse click.
			if (_dialogueChoiceShown && digit <= _choiceCount) {
				handleTextBoxInput();
				dismissDialoguePanel();
				_dialogueChoiceShown = 0;
				triggerDialogueChoice((byte)digit);
				se->_clickRecord[0] = 0;
				se->_clickRecord[3] = 1;
				g_engine->runScriptExecutor(false);
			}
		}
		return true;
	}
	if (_speechActShown && _speechAct.timed && !_textBoxShown) {
		// A key cuts a timed speech act short; its script still waits for its own time.
		_speechActShown = 0;
		_speechAct.timed = 0;
		redraw();
		return true;
	}
	handleTextBoxInput();
	dismissDialoguePanel();
	g_engine->runScriptExecutor(false);
	return true;
}

// Turns mapped actions into the same messages that mouse and keyboard send, so both ways follow
// one set of rules.
bool View1::msgAction(const ActionMessage &msg) {
	Script::ScriptExecutor *se = interp();
	const Common::Point mouse = g_system->getEventManager()->getMousePos();
	switch (msg._action) {
	case 1:
		return msgMouseDown(MouseDownMessage(MouseMessage::Left, mouse));
	case 2:
		return msgMouseDown(MouseDownMessage(MouseMessage::Right, mouse));
	case 3:
	case 4:
	case 5: {
		Common::KeyState ks;
		// The codes of Escape, 'i' and 'n', the keys msgKeypress looks for. They go into both
		// fields, as it reads Escape from keycode and the letters from ascii.
		const int code = msg._action == 3 ? 27 : (msg._action == 4 ? 105 : 110);
		ks.keycode = (Common::KeyCode)code;
		ks.ascii = (uint16)code;
		return msgKeypress(KeypressMessage(ks));
	}
	case 6:
		g_engine->setGameSpeedMode(g_engine->_gameSpeedMode + 1);
		debugC(kDebugScript, "Game speed mode: %u", (uint)g_engine->_gameSpeedMode);
		return true;
	case 7: {
		// The menu may open while a script has the pointer disabled, but not when the pointer is
		// disabled with no script running.
		const bool disabled = se->isExecuting() && se->_mouseMode == Script::Disabled;
		if (disabled) {
			_panelCursorMode = Script::Disabled;
			ViewServices::setCursorMode(Script::PanelCursor);
		} else if (se->_mouseMode == Script::Disabled) {
			return true;
		}
		g_engine->openMainMenuDialog();
		// The panel cursor was for the menu only: the script that disabled the pointer goes on
		// with it disabled (unless the menu loaded a game, which brought its own mode).
		if (disabled && interp()->_mouseMode == Script::PanelCursor)
			ViewServices::setCursorMode(Script::Disabled);
		updateCursor(nullptr);
		return true;
	}
	case 8:
		// The map needs an idle script and an enabled pointer, and is not entered twice: a second
		// entry would save the page's palette and depth map over the scene's.
		if (!_helpButtonDisabled && _mapModeActive != 1 && !se->isExecuting() && se->_mouseMode != Script::Disabled)
			enterMapMode();
		return true;
	default:
		return false;
	}
}

} // End of namespace Tovan
