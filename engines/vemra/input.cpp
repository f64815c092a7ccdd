// Input: the key tables, the translation of host events and the per-step distribution of the
// input to the objects, with the VM's input block.

#include "vemra/vemra.h"

#include "common/str.h"

namespace Vemra {

namespace {

// Turns host keyboard and mouse events into a few input bytes, then hands those bytes to the
// action objects and to VM memory. KeyCodes holds two lookup tables, which SystemProc uses to fill
// its direction, action and character bytes. processInput combines them into one input byte, gives
// each action object its share by the actType of its type, and works out which object or cell lies
// under the pointer. The focus among actType 3 objects is one shared pointer, moved by clicks, by
// the cycling key and by the removal of the object that holds it.
struct KeyRange {
	uint16 hostFirst, hostLast;
	uint8 winFirst; // consecutive host codes give consecutive virtual keys
};

// Both ends of a range are inclusive: host code 99 in { 97, 122, 65 } gives 65 + (99 - 97) = 67.
// The constructor writes winCodes without a bounds check, so every hostLast must stay below
// kHostKeyCount.
const KeyRange kKeyRanges[] = {
	{ 8, 9, 8 }, { 12, 13, 12 }, { 19, 19, 19 }, { 27, 27, 27 }, { 32, 32, 32 }, { 39, 39, 222 },
	{ 44, 47, 188 }, { 48, 57, 48 }, { 59, 59, 186 }, { 61, 61, 187 }, { 91, 93, 219 }, { 96, 96, 192 },
	{ 176, 176, 192 }, { 97, 122, 65 }, { 127, 127, 46 }, { 256, 265, 96 }, { 266, 266, 110 },
	{ 267, 267, 111 }, { 268, 268, 106 }, { 269, 269, 109 }, { 270, 270, 107 }, { 271, 271, 13 },
	{ 272, 272, 12 }, { 273, 273, 38 }, { 274, 274, 40 }, { 275, 275, 39 }, { 276, 276, 37 },
	{ 277, 277, 45 }, { 278, 278, 36 }, { 279, 279, 35 }, { 280, 280, 33 }, { 281, 281, 34 },
	{ 282, 296, 112 }, { 297, 299, 127 }, { 300, 300, 144 }, { 301, 301, 20 }, { 302, 302, 145 },
	{ 303, 303, 161 }, { 304, 304, 160 }, { 305, 305, 163 }, { 306, 306, 162 }, { 307, 307, 165 },
	{ 308, 308, 164 }, { 311, 312, 91 }, { 314, 314, 93 }, { 316, 316, 44 }, { 323, 323, 95 },
	{ 326, 326, 175 }, { 327, 327, 174 }, { 341, 341, 170 }, { 342, 342, 172 }, { 343, 343, 166 },
	{ 344, 344, 167 }, { 345, 345, 169 }, { 346, 346, 168 }, { 347, 347, 171 }, { 348, 350, 176 },
	{ 353, 353, 179 }, { 354, 354, 173 }
};

// Input byte bits of an object.
enum ObjectInput {
	kInputDirection = 0x40,
	kInputOver = 0x10,
	kInputPressed = 0x20,
	kInputLeft = 0x90,
	kInputRight = 0xA0,
	// Keeps the direction and drops the button bits: 0xD2, a left release with direction 2,
	// becomes 0x42.
	kInputKeyMask = 0x4F
};

} // End of anonymous namespace

KeyCodes::KeyCodes() {
	memset(winCodes, 0, sizeof(winCodes));
	for (const KeyRange &r : kKeyRanges)
		for (int k = r.hostFirst; k <= r.hostLast; k++)
			winCodes[k] = (uint8)(r.winFirst + (k - r.hostFirst));
}

void KeyCodes::setCPTable(const uint16 *table, uint32 count, uint8 first) {
	uint32 top = 127;
	for (uint32 i = 0; i < count; i++)
		top = MAX<uint32>(top, table[i]);
	cpTable.clear();
	cpTable.resize(top + 1, 0);
	for (uint32 c = 32; c <= 126; c++)
		cpTable[c] = (byte)c;
	// Written after the ASCII identity, so a table entry wins for a code point in both. With first
	// 128, entry 64 gives byte 192.
	for (uint32 i = 0; i < count; i++)
		cpTable[table[i]] = (byte)(first + i);
}

void KeyCodes::setCP1251() {
	setCPTable(Common::kWindows1251ConversionTable, 128, 128);
}

void KeyCodes::setCP1252() {
	setCPTable(Common::kWindows1252ConversionTable, 128, 128);
}

SystemProc::SystemProc(const KeyCodes &codes)
	: keyCodes(&codes), dirKey(0), actionCode(0), keyChar(0), unicodeChar(0), inputFlags(0), lastClickType(0),
	  lastClickEvent(0) {
	// A zero slot matches no key, because the slot search runs only for a nonzero virtual key.
	memset(keySlots, 0, sizeof(keySlots));
}

void SystemProc::processMessage(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_KEYDOWN: {
		if (!(inputFlags & 1))
			return;
		unicodeChar = event.kbd.ascii;
		const uint8 vk = keyCodes->getWinCode((uint16)event.kbd.keycode);
		if (vk == 8 || vk == 13 || vk == 27)
			keyChar = vk;
		else if (unicodeChar != 0)
			keyChar = keyCodes->getCPCode(unicodeChar);
		if (keyChar == 0)
			keyChar = kNoInput;
		if (vk != 0) {
			static const uint8 kActionOfSlot[4] = { kActionLeft, kActionRight, kActionKey3, kActionKey4 };
			uint32 slot = 0;
			while (slot < 12 && keySlots[slot] != vk)
				slot++;
			if (slot == 12)
				return;
			// An action key replaces the typed character with its virtual key and returns before
			// actionPos is touched.
			if (slot >= 8) {
				actionCode = kActionOfSlot[slot - 8];
				keyChar = vk;
				return;
			}
			dirKey = (uint8)slot;
		}
		// Shift marks a direction key with bit 3; on the slot-6 key that would read as no
		// direction at all, so that key keeps its direction without the mark.
		if (dirKey <= 7 && (event.kbd.flags & Common::KBD_SHIFT) && dirKey + 8 != kNoInput)
			dirKey += 8;
		actionPos = mousePos;
		break;
	}
	case Common::EVENT_MOUSEMOVE:
		if (inputFlags & 2)
			mousePos = event.mouse;
		break;
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_RBUTTONDOWN:
		if (inputFlags & 2) {
			actionPos = event.mouse;
			actionCode = kActionPress;
		}
		break;
	case Common::EVENT_LBUTTONUP:
		if (inputFlags & 2) {
			actionPos = event.mouse;
			actionCode = kActionLeft;
			keyChar = keySlots[8];
		}
		break;
	case Common::EVENT_RBUTTONUP:
		if (inputFlags & 2) {
			actionPos = event.mouse;
			actionCode = kActionRight;
			keyChar = keySlots[9];
		}
		break;
	default:
		break;
	}
}

// Tests the bounding box of the image, not its pixels; the right and bottom edges lie outside. An
// object without a graphic or image is never hit.
bool VemraEngine::checkPointOnLinkedGfx(const Object &o, Common::Point p) {
	const Object *g = objectAt(o.linkedGfx);
	if (!g || !g->imagePos || !g->imagePos->image)
		return false;
	const Graphics::Surface &s = g->imagePos->image->surface;
	return Common::Rect(g->pixelPos.x, g->pixelPos.y, g->pixelPos.x + s.w, g->pixelPos.y + s.h).contains(p);
}

void VemraEngine::processInput(Common::Point mousePos, Common::Point actionPos, uint8 actionCode, uint8 dirKey) {
	uint8 input = 0;
	switch (actionCode) {
	case kActionKey3:
		cycleNextInputObj(inputFocusObject);
		break;
	case kActionLeft:
		input = kInputLeft;
		break;
	case kActionRight:
		input = kInputRight;
		break;
	case kNoInput:
		actionPos = mousePos;
		break;
	default:
		break;
	}
	if (dirKey != kNoInput)
		input |= kInputDirection | dirKey;
	// The scroll offset is added before the hit tests, since pixelPos and the cells count from the
	// origin of the map, not of the window.
	actionPos.x += (int16)scrollX;
	actionPos.y += (int16)scrollY;

	Object *candidate = nullptr;
	uint8 candidateMode = 0;
	for (uint32 i = 0; i < objects.size(); i++) {
		Object &o = objects[i];
		if (!o.isActionObject() || o.typeId >= objectTypes.size())
			continue;
		const uint8 mode = objectTypes[o.typeId].actType;
		// Mode 1 gets the whole byte, mode 2 only the direction part, and mode 3 that part only
		// while it holds the focus.
		if (mode == 1)
			o.inputFlags = input;
		else if (mode == 2)
			o.inputFlags = input & kInputKeyMask;
		else if (mode == 3)
			o.inputFlags = &o == inputFocusObject ? (input & kInputKeyMask) : 0;
		// The lowest priority value wins, and among equals the later object in the pool.
		if ((!candidate || o.priority <= candidate->priority) && checkPointOnLinkedGfx(o, actionPos)) {
			candidate = &o;
			candidateMode = mode;
		}
	}
	if (candidate) {
		pointerType = candidateMode;
		if (candidateMode == 2) {
			if (actionCode == kNoInput)
				input |= kInputOver;
			else if (actionCode == kActionPress)
				input |= kInputPressed;
			candidate->inputFlags = input;
		} else if (candidateMode == 3 && (input == kInputLeft || input == kInputRight)) {
			// The comparison above is exact, so a release together with a direction key, such as
			// 0xD2, does not move the focus.
			inputFocusObject = candidate;
			candidate->inputFlags = input;
		}
		pointerCell = candidate->cell;
	} else {
		// A cell size of 0 is replaced by 1 to avoid a division by zero. With 32-pixel cells, x 70
		// falls in column 2.
		const int32 cw = cellWidth ? (int32)cellWidth : 1, ch = cellHeight ? (int32)cellHeight : 1;
		pointerCell = Common::Point((int16)(actionPos.x / cw), (int16)(actionPos.y / ch));
		const ObjState *c = cellAt(pointerCell);
		pointerType = c ? c->typeId : kEmptyType;
	}
	if (actionCode == kActionLeft || actionCode == kActionRight) {
		systemProc.lastClickEvent = actionCode;
		systemProc.lastClickType = pointerType;
		clickCell = pointerCell;
	} else if (actionCode == kActionPress) {
		systemProc.lastClickEvent = kNoInput;
	}
}

// Moves the focus to the next actType 3 object after o and wraps to the first. With such objects
// at 2, 4 and 7, the focus goes from 4 to 7 and from 7 to 2. An object that does not hold the
// focus changes nothing; a null o while nothing has the focus picks the first.
void VemraEngine::cycleNextInputObj(Object *o) {
	if (o != inputFocusObject)
		return;
	inputFocusObject = nullptr;
	const int32 from = o ? o->index : -1;
	uint32 greater = 0;
	for (uint32 i = 0; i < objects.size(); i++) {
		Object &c = objects[i];
		if (c.index > from)
			greater++;
		if (!c.isActionObject() || c.typeId >= objectTypes.size() || objectTypes[c.typeId].actType != 3)
			continue;
		if (greater) {
			inputFocusObject = &c;
			return;
		}
		if (!inputFocusObject)
			inputFocusObject = &c;
	}
}

bool VemraEngine::updateVMInputFrameStates() {
	VM::MemAccess &m = vm.memory();
	if (lastKey == kNoInput) {
		m.setU8(vmKeyAddr, 0);
		m.setU8(vmKeyDownAddr, 0);
	} else {
		m.setU8(vmKeyAddr, lastKey);
		m.setU8(vmKeyDownAddr, 1);
	}
	if (m.getU8(vmQuitAddr))
		return false;
	m.setU32(vmFrameCounterAddr, m.getU32(vmFrameCounterAddr) + 1);
	uint8 rate = m.getU8(vmFpsAddr);
	if (rate == 0 || rate > 50) {
		// The clamped rate is written back so that the byte code reads the rate in force: 0
		// becomes 1 and 80 becomes 50.
		rate = rate == 0 ? 1 : 50;
		m.setU8(vmFpsAddr, rate);
	}
	if (rate != fps)
		setFPS(rate);
	return true;
}

// Turns the direction by the orientation under trial, two of the eight steps per quarter turn,
// after mirroring it left to right for orientations above 3. Orientation 5 takes direction 2 to 6,
// then (6 + 10) % 8 = 0. The result is 0 to 7, so a key direction with the Shift mark, or
// kNoInput, never matches.
bool VemraEngine::testOrientedDirection(uint8 direction, uint8 keyDirection) const {
	static const uint8 kMirror[8] = { 0, 7, 6, 5, 4, 3, 2, 1 };
	const uint8 o = inputOrientation;
	if (o > 3)
		direction = kMirror[direction & 7];
	return (uint8)((direction + 2 * o) % 8) == keyDirection;
}

} // End of namespace Vemra
