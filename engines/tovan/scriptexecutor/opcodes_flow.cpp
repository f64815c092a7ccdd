// Handlers that set and combine variables, open, close and skip blocks, jump, wait frames and
// copy object properties into variables.

#include "common/debug.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// Debug channel on which scriptCompare reports an operator it does not know.
static const uint32 kScriptChannel = 32;

// setVar and setVarOr take their variable number raw from the script; a number outside the
// table is refused with error 26 (the same answer the value readers give) and nothing is stored.
int ScriptExecutor::scriptSetVar() {
	readByte();
	uint16 index = readUint16();
	skipOptionalVarIndexPadding();
	uint16 low, high;
	scriptReadValuePair(low, high);
	setVariableValue(index, low, high);
	return 0;
}

int ScriptExecutor::scriptSetVarOr() {
	readByte();
	uint16 index = readUint16();
	skipOptionalVarIndexPadding();
	uint16 aLow, aHigh, bLow, bHigh;
	scriptReadValuePair(aLow, aHigh);
	scriptReadValuePair(bLow, bHigh);
	setVariableValue(index, (uint16)(bLow | aHigh), bHigh);
	return 0;
}

// The block after the test runs when the value is zero. Both halves are tested, so 0x10000, whose
// low word is 0, still counts as true.
int ScriptExecutor::scriptIfFalse() {
	uint16 low, high;
	scriptReadValuePair(low, high);
	if (low != 0 || high != 0)
		scriptSkipBlock();
	return 0;
}

int ScriptExecutor::scriptIfTrue() {
	uint16 low, high;
	scriptReadValuePair(low, high);
	if (low == 0 && high == 0)
		scriptSkipBlock();
	return 0;
}

// Joins each pair of words into a signed 32-bit number, so 0xFFFFFFFF compares as -1 and is less
// than 0.
int ScriptExecutor::scriptCompare() {
	byte op = readByte();
	uint16 aLow, aHigh, bLow, bHigh;
	scriptReadValuePair(aLow, aHigh);
	scriptReadValuePair(bLow, bHigh);
	int32 a = (int32)(((uint32)aHigh << 16) | aLow);
	int32 b = (int32)(((uint32)bHigh << 16) | bLow);
	bool cond;
	switch (op) {
	case 1: cond = a == b; break;
	case 2: cond = a != b; break;
	case 3: cond = a < b; break;
	case 4: cond = a > b; break;
	case 5: cond = a <= b; break;
	case 6: cond = a >= b; break;
	default:
		debugC(kScriptChannel, "%s: unknown operator %u", identifyScriptOpcode(0x05).c_str(), op);
		// An unknown operator counts as a failed test, so its block is skipped.
		cond = false;
		break;
	}
	if (!cond)
		scriptSkipBlock();
	return 0;
}

// Compares two pairs without regard to order: 1030, 1040 matches 1040, 1030. Mode 2 turns the
// answer round, so the block then runs for every other pair.
int ScriptExecutor::scriptIfInteraction() {
	byte mode = readByte();
	uint16 p1, p2;
	scriptReadValuePair(p1, p2);
	uint16 o1 = scriptReadValue16();
	uint16 o2 = scriptReadValue16();
	bool match = (p1 == o1 && p2 == o2) || (p1 == o2 && p2 == o1);
	if (mode == 2)
		match = !match;
	if (!match)
		scriptSkipBlock();
	return 0;
}

int ScriptExecutor::scriptEndIf() {
	return 0;
}

// Running into this opcode means that the branch before it has been carried out, so the alternate
// one is passed over.
int ScriptExecutor::scriptElse() {
	scriptSkipAlternate();
	return 0;
}

int ScriptExecutor::scriptNop09() {
	return 0;
}

int ScriptExecutor::scriptFrameWait() {
	uint16 frames = scriptReadValue16();
	startFrameWait(frames);
	enterBlockingWaitCursor();
	return 2;
}

// Jumps to the 0x14 record that carries the given tag. The search starts at the beginning of the
// script, so it can jump backwards as well as forwards, and the first record with the tag wins.
int ScriptExecutor::scriptSkipUntil14() {
	uint16 tag = readUint16();
	if (!_script)
		return 0;
	_script->seek(0);
	const int64 size = _script->size();
	uint64 scanned = 0;
	while (_script->pos() < size) {
		++scanned;
		byte opcode = _script->readByte();
		byte len = _script->readByte();
		if (_script->eos())
			break;
		// A record is an opcode byte, a length byte and its operands. Stepping by length keeps an
		// operand byte of value 0x14 from being taken for a label. The label's own operand is one
		// word, and reading it already leads to the next record.
		if (opcode == 0x14) {
			uint16 word = _script->readUint16LE();
			if (_script->eos())
				break;
			if (word == tag) {
				// The records passed are counted on both ways out, so a script that loops through
				// jumps has its searching added up.
				addScanWork(scanned);
				// Has to follow the jump, or it would still name the end of this opcode's
				// operands.
				_expectedPos = (uint32)_script->pos();
				return 0;
			}
		} else {
			_script->skip(len);
		}
	}
	addScanWork(scanned);
	// With no such label the script is moved to its end, so it does not run on from a place it
	// never meant to reach.
	setScriptError(32);
	_script->seek(0, SEEK_END);
	_expectedPos = (uint32)_script->pos();
	return 0;
}

int ScriptExecutor::scriptSkipWord() {
	readUint16();
	return 0;
}

int ScriptExecutor::scriptSetSkippable() {
	_skippable = true;
	return 0;
}

int ScriptExecutor::scriptClearSkippable() {
	_skippable = false;
	return 0;
}

// Stores the result in the variable named by the first operand. The operand is read once for its
// value; then the stream goes back to start so that it can serve as the destination, and on to
// end, past both operands. Arithmetic wraps at 32 bits: 3 - 5 gives 0xFFFFFFFE, which
// scriptCompare reads as -2.
int ScriptExecutor::combineValues(bool subtract) {
	uint32 start = getScriptPosition();
	uint32 a = scriptReadValue32();
	uint32 b = scriptReadValue32();
	uint32 end = getScriptPosition();
	uint32 result = subtract ? a - b : a + b;
	if (_script) {
		_script->seek(start);
		scriptSaveVariableHelper(result);
		_script->seek(end);
	}
	return 0;
}

int ScriptExecutor::scriptAddValues() {
	return combineValues(false);
}

int ScriptExecutor::scriptSubValues() {
	return combineValues(true);
}

int ScriptExecutor::getObjectProperty(int which) {
	uint32 operand = scriptReadValue32();
	clearScriptError();
	uint32 id = operand - 1024;
	if (id < 1 || id > 512) {
		setScriptError(2);
		return 0;
	}
	GameObject *obj = GameObjects::getObjectByIndex((uint16)id);
	if (!obj) {
		setScriptError(25);
		return 0;
	}
	uint32 value;
	switch (which) {
	// Widened through int32 to keep the sign: an x of -5 is stored as 0xFFFFFFFB and compares as
	// -5 later.
	case 0: value = (uint32)(int32)obj->position.x; break;
	case 1: value = (uint32)(int32)obj->position.y; break;
	case 2: value = obj->verticalOffsetScale; break;
	default: value = obj->orientation; break;
	}
	scriptSaveVariableHelper(value);
	return 0;
}

int ScriptExecutor::scriptGetObjectX() {
	return getObjectProperty(0);
}

int ScriptExecutor::scriptGetObjectY() {
	return getObjectProperty(1);
}

int ScriptExecutor::scriptGetObjectField8() {
	return getObjectProperty(2);
}

int ScriptExecutor::scriptGetObjectOrientation() {
	return getObjectProperty(3);
}

int ScriptExecutor::scriptNopSkipRemainder() {
	scriptSkipOpcodeRemainder(_currentOpcode);
	return 0;
}

} // namespace Script
} // namespace Tovan
