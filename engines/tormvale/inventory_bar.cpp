// The inventory bar: a strip along the top of the screen where the player picks a carried item
// up onto the pointer, puts it back, combines it with another item or reads its description.
// It runs its own loop inside one call of the game-screen input.

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "tormvale/animation.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The strip covers rows 0 to 81 and the name band rows 398 to 479. Boxes 40 wide fit 16 times
// across the 640 columns.
enum {
	kBarBottom = 81,
	kSlotTop = 41,
	kSlotWidth = 40,
	kNameTop = 398,
	kNameBottom = 479,
	kTextDisplayItemNames = 2, // record of text display 5
	kKeyEscape = 27,
	kKeyUp = 273,
	kKeyDown = 274,
	kKeyRight = 275,
	kKeyLeft = 276,
	kKeyHome = 278,
	kKeyEnd = 279,
	kKeyPageUp = 280,
	kKeyPageDown = 281
};

} // End of anonymous namespace

// Moves the pointer one pixel per call for an arrow key, or to a corner for the other four keys,
// and keeps it on the 640 x 480 screen. Other keys return before the warp, so they do not disturb
// the host's pointer.
void TormvaleEngine::movePointerWithKey(int32 keyCode) {
	int32 x = _mouseX, y = _mouseY;
	switch (keyCode) {
	case kKeyUp:
		if (y > 0)
			y--;
		break;
	case kKeyDown:
		if (y < 479)
			y++;
		break;
	case kKeyRight:
		if (x < 639)
			x++;
		break;
	case kKeyLeft:
		if (x > 0)
			x--;
		break;
	case kKeyHome:
		x = y = 0;
		break;
	case kKeyEnd:
		x = 0;
		y = 479;
		break;
	case kKeyPageUp:
		x = 639;
		y = 0;
		break;
	case kKeyPageDown:
		x = 639;
		y = 479;
		break;
	default:
		return;
	}
	_mouseX = x;
	_mouseY = y;
	_system->warpMouse((int)x, (int)y);
}

void TormvaleEngine::updateInventoryItems() {
	const AnimationResource *bar =
	    _inventoryItemsAnimation != -1 ? _res->get<AnimationResource>(_inventoryItemsAnimation) : nullptr;
	const FontColorDef &colors = getTextDisplayColor(kTextDisplayItemNames);
	setFontColors(_mainFont, colors.outline, colors.ink);
	setActiveFont(_mainFont);

	// The boxes, and with them the highlighted position, are settled before anything is drawn:
	// the held item or the one under the pointer keeps the highlight even when a position
	// highlighted earlier comes first in the bar.
	if (_inventoryRebuildClickBoxes) {
		// position counts carried items only, while j is the item's slot and becomes the box's
		// tag. The third carried item gets columns 80 to 119. Boxes are added in drawing order to
		// an emptied list, and handleInventoryInput relies on this when it takes a box number as
		// the position.
		int16 position = 0, x = 0;
		for (int j = 0; j < _inventoryItems.count(); j++) {
			if (_inventoryItems[j].isEmpty() || _inventoryItems[j].status != 1)
				continue;
			const int16 box = addClickBox(x, kSlotTop, (int16)(x + kSlotWidth - 1), kBarBottom, j);
			if (isPointInClickBox(box, (int16)_mouseX, (int16)_mouseY)) {
				_inventoryHighlightedItem = j;
				_inventoryHighlightedSlot = position;
			}
			if (_inventoryHighlightedItem == j)
				_inventoryHighlightedSlot = position;
			position++;
			x += kSlotWidth;
		}
		_inventoryRebuildClickBoxes = false;
	}

	int16 position = 0, x = 0;
	for (int j = 0; j < _inventoryItems.count(); j++) {
		const InventoryItem &item = _inventoryItems[j];
		if (item.isEmpty() || item.status != 1)
			continue;
		if (position == _inventoryHighlightedSlot) {
			_inventoryHighlightedItem = j;
			if (bar)
				_screen->drawAnimationElement(bar, (int16)(_inventoryDrawElement + 1), x, kSlotTop, 0);
			drawTextEx(0, -1, kNameTop, kNameBottom, item.name);
			if (_inventoryWarpPointer) {
				// The middle of the box: half of 40 across, and row 61 between 41 and 81. The
				// third box is thus reached at 100, 61. The flag is cleared so that the pointer is
				// free again afterwards.
				_system->warpMouse(x + 20, 61);
				_inventoryWarpPointer = false;
			}
		} else if (bar) {
			_screen->drawAnimationElement(bar, _inventoryDrawElement, x, kSlotTop, 0);
		}
		const AnimationResource *picture = _res->get<AnimationResource>(item.resourceIndex);
		if (item.frameListIndex >= 0 && (uint)item.frameListIndex < picture->getFrameListCount()) {
			const AnimationFrameList *frames = picture->getFrameList(item.frameListIndex);
			if (!frames->frames.empty())
				_screen->drawAnimationElement(picture, (int16)frames->frames[0].elementIndex, x, kSlotTop, 0);
		}
		position++;
		x += kSlotWidth;
	}
}

// Shows the highlighted item's description in a loop of its own, with the bar still drawn, and
// returns when the last text has been passed or the game quits.
void TormvaleEngine::showInventoryItemDescription() {
	Common::String pakName = Common::String::format("%c_M%02d", _languageChar, _currModuleNum);
	const Common::String identifier = Common::String::format("LOOK%02d", _inventoryHighlightedItem);
	const int16 textSlot = loadTextResource(pakName, 0);
	_inventoryTextMode = 1;
	addCenteredScreenText(textSlot, identifier);
	updateMouseCursor();
	inpSetWaitRelease(true);
	restoreScreen(true);
	while (_screenTextShowing && !shouldQuit()) {
		updateEvents();
		int32 keyCode;
		uint16 buttons;
		getInputStatus(keyCode, buttons);
		movePointerWithKey(keyCode);
		updateBackground(true);
		updateInventoryItems();
		// Sprites and texts are kept to the rows between the strip and the name band; the full
		// screen is restored before the cursor is drawn.
		_screen->setClipRect(0, 82, 639, 397);
		drawSprites(_cameraX, _cameraY);
		updateScreenTexts();
		_screen->setClipRect(0, 0, 639, 479);
		updateMouseCursorAnimation();
		if (buttons || _screenTextAutoAdvance) {
			advanceScreenTexts();
			inpSetWaitRelease(true);
			restoreScreen(true);
			updateInventoryItems();
		}
		_screen->update();
		_system->delayMillis(10);
	}
	_inventoryTextMode = 0;
	// The next updateInventoryItems puts the pointer back on the highlighted box, as it may have
	// wandered off while the text was read.
	_inventoryWarpPointer = true;
}

// Runs the bar until the pointer leaves the strip, Escape is pressed, two items combine or the
// game quits. The scene does not advance meanwhile, apart from the drawing done while a
// description is shown.
void TormvaleEngine::handleInventoryInput() {
	_inventoryActive = true;
	_inventoryWarpPointer = false;
	_inventoryRebuildClickBoxes = true;
	bool checkPointerRow = true;

	_screen->fillRect(0, 0, 639, kBarBottom, 0);
	_screen->fillRect(0, kNameTop, 639, kNameBottom, 0);
	const bool backedUp = backupScreen();
	// Escape and a successful combination both go back to this item, so picks made in between are
	// undone.
	const int16 heldAtOpen = _inventoryItemCursor;
	inpSetWaitRelease(true);

	_inventoryDrawElement = _inventorySlotElement;
	_clickBoxes.clear();
	_inventoryHighlightedItem = _inventoryItemCursor != -1 ? _inventoryItemCursor : 0;
	_inventoryArmed = false;

	for (;;) {
		updateEvents();
		if (shouldQuit())
			break;
		// Skipped for one pass after a description, because the pointer may still be below the
		// strip until updateInventoryItems has moved it back. Leaving this way arms the bar again,
		// as the pointer is already outside.
		if (checkPointerRow && _mouseY > kBarBottom) {
			_inventoryArmed = true;
			break;
		}
		checkPointerRow = true;

		int32 keyCode;
		uint16 buttons;
		getInputStatus(keyCode, buttons);
		movePointerWithKey(keyCode);
		_screen->fillRect(0, kNameTop, 639, kNameBottom, 0);
		// In the first pass the box list is still empty, so box is -1 and no click can hit an item
		// until updateInventoryItems has built the boxes.
		const int16 box = findClickBoxAtPos((int16)_mouseX, (int16)_mouseY, -1);
		if (box != -1) {
			_inventoryHighlightedItem = getClickBoxTag(box);
			_inventoryHighlightedSlot = box;
		}
		updateInventoryItems();

		if ((buttons & 1) && box != -1) {
			// A click on the held item puts it back, with empty hands it picks the item up, and
			// otherwise the two are tried together. Without a common combination the held item
			// stays on the pointer.
			if (_inventoryItemCursor == _inventoryHighlightedItem) {
				_inventoryItemCursor = -1;
				_cursorShownItem = -1;
			} else if (_inventoryItemCursor == -1) {
				_inventoryItemCursor = _inventoryHighlightedItem;
				_cursorShownItem = -1;
			} else {
				const int16 script = getInventoryItemCombinationScript(_inventoryItemCursor, _inventoryHighlightedItem);
				if (script != -1) {
					startScript(1, script);
					_inventoryItemCursor = heldAtOpen;
					inpSetWaitRelease(true);
					break;
				}
			}
			inpSetWaitRelease(true);
		} else if (buttons & 2) {
			// The right button describes the highlighted item when nothing is held, and otherwise
			// puts the held item back.
			if (_inventoryItemCursor == -1) {
				showInventoryItemDescription();
				checkPointerRow = false;
			} else {
				_inventoryItemCursor = -1;
			}
			inpSetWaitRelease(true);
		}

		if (keyCode == kKeyEscape) {
			_inventoryItemCursor = heldAtOpen;
			_cursorShownItem = -1;
			inpKeybSetWaitRelease(true);
			updateMouseCursor();
			break;
		}
		updateMouseCursor();
		_screen->update();
		_system->delayMillis(10);
	}

	restoreScreen(backedUp);
	// Restarts the frame clock, or the whole time spent in the bar would reach actors and
	// animations as one long frame.
	resetFrameValues();
	updateScreen(true, -1, -1);
	_inventoryActive = false;
}

} // End of namespace Tormvale
