#ifndef VEMRA_INPUT_H
#define VEMRA_INPUT_H

// Input in the convention the byte code expects: Windows virtual-key codes for keys, one
// code-page byte for the typed character, fixed action codes for buttons and action keys.

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "common/types.h"

namespace Vemra {

// No input in a direction, action or key byte.
const uint8 kNoInput = 14;

enum ActionCode {
	kActionPress = 129,
	kActionLeft = 130,  // left button released or action key 1
	kActionRight = 131, // right button released or action key 2
	kActionKey4 = 132,
	kActionKey3 = 143
};

class KeyCodes {
public:
	enum {
		kHostKeyCount = 357
	};
	KeyCodes();
	// Inverse of a code-page table whose entry i is the code point of byte first + i.
	void setCPTable(const uint16 *table, uint32 count, uint8 first);
	void setCP1251();
	void setCP1252();
	// Host key codes from 357 on have no virtual key.
	uint8 getWinCode(uint16 hostKey) const { return hostKey < kHostKeyCount ? winCodes[hostKey] : 0; }
	uint8 getCPCode(uint16 codePoint) const { return codePoint < cpTable.size() ? cpTable[codePoint] : 0; }

	uint8 winCodes[kHostKeyCount];
	Common::Array<byte> cpTable;
};

// Turns host events into the step's input bytes.
class SystemProc {
public:
	explicit SystemProc(const KeyCodes &codes);
	void processMessage(const Common::Event &event);

	const KeyCodes *keyCodes;
	uint8 dirKey;
	uint8 actionCode;
	uint8 keyChar;
	uint16 unicodeChar;
	Common::Point mousePos;
	Common::Point actionPos;
	// Bit 0 keyboard input accepted, bit 1 mouse input accepted.
	uint8 inputFlags;
	// Slots 0..7 the direction keys clockwise from up, 8..11 the action keys.
	uint8 keySlots[12];
	// The cell, type and event of the last button release.
	uint8 lastClickType;
	uint8 lastClickEvent;
};

} // End of namespace Vemra

#endif
