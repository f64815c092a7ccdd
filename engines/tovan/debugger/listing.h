#ifndef TOVAN_DEBUGGER_LISTING_H
#define TOVAN_DEBUGGER_LISTING_H

// The script listing: one readable line per instruction of a scene or object script, for the
// debugger windows and the breakpoints they set. It only reads the script stream and puts its
// position back.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class MemoryReadStream;
}

namespace Tovan {

struct DecompiledLine {
	// The opcode byte's offset from the script's start.
	uint32 offset = 0;
	// Nesting depth under if/else/endIf, never negative.
	int32 indent = 0;
	// The opcode name followed directly by the operand text.
	Common::String text;
};

// The strings block the texts of printString, showDialogue and addDialogueChoice come from; set
// by the window that builds a listing for the build only (not owned). Null: no texts shown.
void setListingStringSource(Common::MemoryReadStream *strings);
Common::MemoryReadStream *listingStringSource();

// Every instruction of the script, in order; empty for a null stream. The stream's position
// is the same afterwards.
Common::Array<DecompiledLine> buildScriptListing(Common::MemoryReadStream *script);
// The operand text of one instruction (empty or beginning with a space); the stream's
// position is the same afterwards.
Common::String formatInstructionOperands(Common::MemoryReadStream *script, uint8 opcode, int64 operandStart,
                                         uint8 length);
// One value operand (kind byte, 16-bit word) at the stream position; "?" when fewer than 3
// bytes remain.
Common::String formatScriptValue(Common::MemoryReadStream *script);
// The name of a special value, null when it has none.
const char *specialValueName(uint16 id);
// The table behind specialValueName, in its order.
struct SpecialValueName {
	uint16 id;
	const char *name;
};
extern const SpecialValueName kSpecialValueNames[];
extern const uint kSpecialValueNameCount;
const char *compareOperatorName(uint8 op);
// The running interpreter's name of an opcode; "?" without engine or interpreter.
const char *listingOpcodeName(uint8 opcode);

} // End of namespace Tovan

#endif
