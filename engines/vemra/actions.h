#ifndef VEMRA_ACTIONS_H
#define VEMRA_ACTIONS_H

// Action tables: what an object type tests around itself, where it moves, what it creates.
//
// Table bytes (16-bit values little-endian): flags; altCount (bits 0..1) and the move entry's
// direction (bits 4..7); the move entry's x and y (signed); 4 placeholder bytes when flags bit 0
// (condition script); condition groups when bit 1; 4 placeholder bytes when bit 3 (action
// script); action groups when bit 4. A group: entry count (u16), last-group byte (bit 0), type,
// then 4 bytes per entry: typeId; flags (bits 0..3) and direction (bits 4..7); x; y.

#include "common/array.h"
#include "common/types.h"

namespace Vemra {

// A cell state: the object type on the cell (254 empty), flags and direction bits.
struct ObjState {
	ObjState() : typeId(0), flags(0), direction(0) {}
	ObjState(uint8 t, uint8 f, uint8 d) : typeId(t), flags(f), direction(d) {}
	uint8 typeId;
	uint8 flags;
	uint8 direction;
};

const uint8 kEmptyType = 254;

struct ActEntry : ObjState {
	ActEntry() : x(0), y(0) {}
	int8 x, y;
};

struct ActTypeEntry {
	ActTypeEntry() : type(0) {}
	uint8 type;
	Common::Array<ActEntry> entries;
};

enum ActionsFlags {
	kActConditionScript = 0x01,
	kActConditions = 0x02,
	kActMove = 0x04,
	kActActionScript = 0x08,
	kActActions = 0x10,
	kActStopUndecided = 0x80
};

struct Actions {
	Actions() : flags(0), altCount(0), conditionScript(-1), actionScript(-1) {}
	// Replaces the table by the one encoded in the bytes. Reads stop at the end of the data:
	// a list without its last group ends there.
	void parse(const byte *data, uint32 length);

	uint8 flags;
	uint8 altCount;
	Common::Array<ActTypeEntry> conditions;
	ActEntry moveEntry;
	Common::Array<ActTypeEntry> actions;
	Common::Array<ActEntry> alternatives[3];
	int32 conditionScript;
	int32 actionScript;
};

} // End of namespace Vemra

#endif
