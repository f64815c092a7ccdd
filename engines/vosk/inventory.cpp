// The inventory: the carried objects, their slots and the panel that shows them.

#include "vosk/vosk.h"

#include "common/debug.h"

#include <string.h>

namespace Vosk {

namespace {

// Keeps the carried objects in _inventoryInfo and draws the panel from it. Bytes 0 to 35 hold the
// object in each slot, bytes 36 to 71 the slot of each object, byte 72 the first visible slot and
// byte 73 the count; slots count from 1, and 0 means none. Adding and removing must keep both
// directions in step, which packInventory does after a removal. drawInventory composes the panel
// in a buffer, then shows it at once or leaves it to scrollInventory to slide in, while
// handleRoomInput waits.
const uint8 kInventoryOffsetTable[8] = { 1, 8, 15, 22, 29, 36, 42, 0 };
const int kInventoryRow = 170;
const int kCellWidth = 40;
const int kCellHeight = 30;
const int kCellSize = kCellWidth * kCellHeight;
const int kSlotCount = 36;

} // End of anonymous namespace

uint8 &VoskEngine::inventoryFirstVisible() {
	return _inventoryInfo[72];
}

uint8 &VoskEngine::inventoryCount() {
	return _inventoryInfo[73];
}

void VoskEngine::addObjectToInventory(int object, int position) {
	debugC(9, kDebugVosk, "addObjectToInventory %d %d", object, position);
	if (placeObjectInInventory(object, position))
		playSound(51, 1);
}

// addInventoryEntry moves the view to the new object's page of seven. Version 3 shows eight slots,
// so it puts the old view back, or shows the last eight: 10 objects give first slot 3.
bool VoskEngine::placeObjectInInventory(int object, int position) {
	const uint8 first = inventoryFirstVisible();
	if (!addInventoryEntry(object, position))
		return false;
	if (_gameVersion == 3)
		inventoryFirstVisible() = inventoryCount() > 8 ? inventoryCount() - 7 : first;
	drawInventory(inventoryFirstVisible(), 0);
	return true;
}

// The position is the object's byte in the slot-by-object half, 36 to 71. A full inventory or
// another position changes nothing. The ninth object gives (9 - 1) / 7 = 1, the page starting at
// slot 8.
bool VoskEngine::addInventoryEntry(int object, int position) {
	if (inventoryCount() >= kSlotCount || position < kSlotCount || position >= kSlotCount * 2)
		return false;
	inventoryCount()++;
	_inventoryInfo[inventoryCount() - 1] = (uint8)object;
	_inventoryInfo[position] = inventoryCount();
	inventoryFirstVisible() = kInventoryOffsetTable[(inventoryCount() - 1) / 7];
	return true;
}

// Does nothing for an object that isn't carried. The slot is emptied first because packInventory
// closes up the zeros. If the page shown is now past the end, the view moves to the last page:
// first slot 8 with 7 objects left becomes 1.
void VoskEngine::removeInventoryEntry(int position) {
	if (position < kSlotCount || position >= kSlotCount * 2)
		return;
	const int slot = _inventoryInfo[position];
	if (slot == 0)
		return;
	if (slot <= kSlotCount)
		_inventoryInfo[slot - 1] = 0;
	_inventoryInfo[position] = 0;
	packInventory();
	if (_gameVersion != 3 && inventoryCount() < inventoryFirstVisible())
		inventoryFirstVisible() = kInventoryOffsetTable[(MAX<int>(inventoryCount(), 1) - 1) / 7];
}

void VoskEngine::removeObjectFromInventory(int position) {
	removeInventoryEntry(position);
	drawInventory(inventoryFirstVisible(), 0);
	playSound(63, 1);
}

// Closes gaps in place, keeping the order, and rewrites each object's slot byte. Slots 5, 0, 9
// become 5, 9, 0, byte 35 + 9 = 44 becomes 2 and the count 2. Writing never overtakes reading,
// since to is at most from.
void VoskEngine::packInventory() {
	const int count = MIN<int>(inventoryCount(), kSlotCount);
	int to = 0;
	for (int from = 0; from < count; from++) {
		const uint8 object = _inventoryInfo[from];
		if (object == 0)
			continue;
		_inventoryInfo[to] = object;
		if (object >= 1 && object <= kSlotCount)
			_inventoryInfo[35 + object] = (uint8)(to + 1);
		to++;
	}
	for (int i = to; i < count; i++)
		_inventoryInfo[i] = 0;
	inventoryCount() = (uint8)to;
}

// Turns a column into a slot, counted from the first visible one, and returns 0 outside the cells
// or past the last object. Outside version 3, x = 60 is the second cell, so with first slot 8 it
// reads slot 9.
int VoskEngine::getObjectFromInventory(int x) const {
	int slot;
	if (_gameVersion == 3) {
		if (x < 0 || x > 319)
			return 0;
		slot = x / kCellWidth + _inventoryInfo[72];
	} else {
		if (x < 20 || x > 299)
			return 0;
		slot = (x - 20) / kCellWidth + _inventoryInfo[72];
	}
	if (slot < 1 || slot > _inventoryInfo[73] || slot > kSlotCount)
		return 0;
	return _inventoryInfo[slot - 1];
}

void VoskEngine::drawInventoryCell(int slot, int x) {
	const int object = (slot >= 1 && slot <= kSlotCount && slot <= inventoryCount()) ? _inventoryInfo[slot - 1] : 0;
	uint8 *dst = _inventoryPanelBuffer + x;
	if (object >= 1 && object <= kSlotCount) {
		const int cell = _inventoryImages[object - 1];
		// The image buffer is taken to hold 320 * 150 bytes, which is 40 cells; a number beyond
		// that leaves the cell empty.
		if (cell >= 1 && cell * kCellSize <= 320 * 150) {
			const uint8 *src = _inventoryImagesBuffer + (cell - 1) * kCellSize;
			copyArea(dst, 0, kScreenWidth, src, kCellWidth, kCellWidth, kCellHeight, false);
			return;
		}
	}
	// Outside version 3 cells are drawn from column 19, one left of the area that takes clicks,
	// and that first column isn't cleared.
	const int clearAt = _gameVersion == 3 ? 0 : 1;
	for (int y = 0; y < kCellHeight; y++)
		memset(dst + y * kScreenWidth + clearAt, 0, MIN(kCellWidth, kScreenWidth - x - clearAt));
}

// Changes the buffer, which each draw refills from the panel image, so a dimmed arrow comes back
// by itself. The right arrow lies 305 columns from the left one.
void VoskEngine::dimInventoryArrows(int firstRow) {
	for (int y = firstRow; y < firstRow + 7; y++) {
		for (int x = 3; x <= 11; x++) {
			uint8 &left = _inventoryPanelBuffer[y * kScreenWidth + x];
			uint8 &right = _inventoryPanelBuffer[y * kScreenWidth + x + 305];
			if (left == 242)
				left = 243;
			if (right == 242)
				right = 243;
		}
	}
}

// Works on the screen, not the buffer. Scrolling copies just columns 20 to 299, so the arrows stay
// lit until its last step copies whole rows.
void VoskEngine::lightInventoryArrows(int firstRow) {
	for (int y = firstRow; y < firstRow + 12; y++) {
		for (int x = 0; x <= 14; x++) {
			for (int at : { x, x + 305 }) {
				uint8 &p = _screenVGA[y * kScreenWidth + at];
				if (p >= 128)
					p += 8;
			}
		}
	}
}

// Mode 0 shows the page at once, 1 slides to later slots and 2 to earlier ones. For a slide the
// buffer holds the old and new pages one above the other.
void VoskEngine::drawInventory(int first, int mode) {
	memcpy(_inventoryPanelBuffer, _inventoryPanelImage, MIN<int>(_inventoryPanelImageSize, 320 * 60));
	if (_gameVersion == 3) {
		for (int i = 0; i < 8; i++)
			drawInventoryCell(first + i, kCellWidth * i);
		mode = 0;
	} else {
		for (int k = 1; k <= 7; k++)
			drawInventoryCell(first + k - 1, kCellWidth * k - 21);
		if (first == 1)
			dimInventoryArrows(4);
		if (inventoryCount() <= first + 6)
			dimInventoryArrows(18);
		uint8 *upper = _inventoryPanelBuffer;
		uint8 *lower = _inventoryPanelBuffer + 30 * kScreenWidth;
		uint8 *screenPanel = _screenVGA + kInventoryRow * kScreenWidth;
		if (mode == 1) {
			lightInventoryArrows(186);
			// The new page must move down before the old one, taken from the screen, overwrites
			// it. The view then goes through rows 7, 13, 19, 25 and 31.
			memcpy(lower, upper, 30 * kScreenWidth);
			memcpy(upper, screenPanel, 30 * kScreenWidth);
			_inventoryScrollRow = 7;
			_inventoryScrollEnd = 31;
			_inventoryScrollStep = 6;
			_inventoryScrollPending = 1;
			return;
		}
		if (mode == 2) {
			lightInventoryArrows(172);
			memcpy(lower, screenPanel, 30 * kScreenWidth);
			_inventoryScrollRow = 25;
			_inventoryScrollEnd = 1;
			_inventoryScrollStep = -6;
			_inventoryScrollPending = 1;
			return;
		}
	}
	memcpy(_screenVGA + kInventoryRow * kScreenWidth, _inventoryPanelBuffer, 30 * kScreenWidth);
	_inventoryScrollPending = 0;
}

// Each call shows one step. Rows count from 1, so ending at 31 shows the lower half and ending at
// 1 the upper half.
void VoskEngine::scrollInventory() {
	const int row = _inventoryScrollRow;
	if (row == _inventoryScrollEnd) {
		memcpy(_screenVGA + kInventoryRow * kScreenWidth, _inventoryPanelBuffer + (row - 1) * kScreenWidth, 30 * kScreenWidth);
		_inventoryScrollPending = 0;
		return;
	}
	copyArea(_screenVGA, kInventoryRow * kScreenWidth + 20, kScreenWidth, _inventoryPanelBuffer + (row - 1) * kScreenWidth + 20,
	         kScreenWidth, 280, 29, false);
	_inventoryScrollRow += _inventoryScrollStep;
}

void VoskEngine::handleRoomInventoryScroll() {
	if (_inventoryScrollPending)
		scrollInventory();
}

// Moves four slots at a time and stops with the last eight in view. With 20 objects the first slot
// goes 1, 5, 9, 13, and back the same way.
void VoskEngine::pageFloppyInventory(bool forward) {
	int first = inventoryFirstVisible();
	const int count = inventoryCount();
	if (forward) {
		if (count <= first + 7 || first >= count - 7)
			return;
		first = first < count - 11 ? first + 4 : count - 7;
	} else {
		if (count <= 8 || first <= 1)
			return;
		first = first < 5 ? 1 : first - 4;
	}
	inventoryFirstVisible() = (uint8)first;
	drawInventory(first, 0);
}

} // End of namespace Vosk
