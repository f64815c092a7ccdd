// The scene script (check.bin) and the game state.
//
// check.bin starts with a table of 16-bit little-endian start offsets, sequence s at byte
// 2(s - 1); the table has no count. A sequence is a chain of statements; each is an expression
// of 16-bit little-endian words ended by 0x7FFF, and a condition (an expression with a comparison
// or logical operator) is followed by a two-byte branch offset. A true condition falls through
// to the next statement, a false one adds the offset to the position of the offset itself. The
// first plain statement ends the sequence.
//
// Word classes (bits 14 and 15): 1 is an operator (its number in the low byte), 2 a reference to
// a state word, 0 and 3 plain numbers. A reference names word (bits 1..12), plus 38 when bit 13
// is set: byte offset (value & 0x1FFE) * 2, plus 152.

#include "common/textconsole.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

namespace {

uint32 valueClass(uint32 value) {
	return (value >> 14) & 3;
}

bool isTrue(uint32 value) {
	return (value & 0x1FFF) != 0;
}

// The faults of a damaged script name its file.
const char *const kScriptFile = "check.bin";

uint32 referenceOffset(uint32 reference) {
	uint32 offset = (reference & 0x1FFE) * 2;
	if (reference & 0x2000)
		offset += kStateSecondaryBase;
	return offset;
}

} // End of anonymous namespace

const QEXEngine::ScriptOperatorInfo QEXEngine::kScriptOperators[14] = {
	{ &QEXEngine::opAnd, false },
	{ &QEXEngine::opOr, false },
	{ &QEXEngine::opEqual, true },
	{ &QEXEngine::opNotEqual, true },
	{ nullptr, false }, // assignment
	{ &QEXEngine::opLess, true },
	{ &QEXEngine::opGreater, true },
	{ &QEXEngine::opLessEqual, true },
	{ &QEXEngine::opGreaterEqual, true },
	{ &QEXEngine::opAnd, true },
	{ &QEXEngine::opOr, true },
	{ &QEXEngine::opXor, false },
	{ &QEXEngine::opAdd, false },
	{ &QEXEngine::opSubtract, false }
};

bool QEXEngine::readIntoArray(Common::SeekableReadStream *stream, Common::Array<byte> &bytes) const {
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (!owned)
		return false;
	// No file the game reads whole comes near this size: a larger one is not the game's, and is
	// not read into memory.
	const int64 kMaxWholeFileBytes = 64 * 1024 * 1024;
	const int64 size = owned->size();
	if (size <= 0 || size > kMaxWholeFileBytes)
		return false;
	bytes.resize((uint32)size);
	return owned->read(bytes.data(), (uint32)size) == (uint32)size;
}

bool QEXEngine::loadByteFile(const Common::String &name, Common::Array<byte> &bytes) {
	bytes.clear();
	if (readIntoArray(createProgramReadStream(name), bytes))
		return true;
	bytes.clear();
	return false;
}

bool QEXEngine::loadScriptData(Common::String *failedFile) {
	const struct {
		const char *name;
		Common::Array<byte> QEXEngine::*bytes;
	} kFiles[] = { { "check.bin", &QEXEngine::scriptBytes },
		           { "l_tbl.bin", &QEXEngine::choiceTableBytes },
		           { "l_tim.bin", &QEXEngine::choiceTimeBytes },
		           { "all.bin", &QEXEngine::allBinBytes } };
	for (const auto &file : kFiles) {
		if (!loadByteFile(file.name, this->*file.bytes)) {
			if (failedFile)
				*failedFile = file.name;
			return false;
		}
	}
	return true;
}

void QEXEngine::resetGameState() {
	memset(gameState, 0, sizeof(gameState));
	stateDword(kStateClock) = 1140;
	stateDword(kStateSequence) = 1;
	stillTicks = 0;
	stillIndex = 0;
	gameOverTicks = 0;
	pendingClockTickDelta = 0;
	replayIndex = 0;
	previousScreenMode = kScreenModeNone;
	sceneChoiceActive = false;
	moveChoiceButtonIndex = 0;
	sceneChoiceButtonCount = 0;
	captionBytes.clear();
	captionText.clear();
	captionReadPos = 0;
	nextCaptionFrame = 99999;
	scriptFault = false;
}

uint32 &QEXEngine::stateDword(uint32 offset) {
	if (offset % 4 != 0 || offset > 1020) {
		warning("QEXEngine::stateDword(): Invalid state offset 0x%04x", offset);
		scriptFault = true;
		// The scratch word keeps the bad access away from the control code and every other word.
		invalidStateWord = 0;
		return invalidStateWord;
	}
	return gameState[offset / 4];
}

uint32 QEXEngine::stateDword(uint32 offset) const {
	if (offset % 4 != 0 || offset > 1020)
		return 0;
	return gameState[offset / 4];
}

bool QEXEngine::pushScriptValue(uint32 value) {
	if (scriptStackDepth < 0 || scriptStackDepth >= kScriptStackSize) {
		Common::fileWarning(kScriptFile, "an expression holds more than %d values", (int)kScriptStackSize);
		scriptFault = true;
		return false;
	}
	scriptStack[scriptStackDepth++] = value;
	return true;
}

uint32 QEXEngine::popScriptValue() {
	if (scriptStackDepth < 1 || scriptStackDepth > kScriptStackSize) {
		Common::fileWarning(kScriptFile, "an operator lacks its operands");
		scriptFault = true;
		return kScriptFailed;
	}
	return scriptStack[--scriptStackDepth];
}

uint32 &QEXEngine::scriptOperandDword(uint32 reference) {
	return stateDword(referenceOffset(reference));
}

uint32 QEXEngine::dereferenceScriptValue(uint32 value) {
	if (valueClass(value) == 2)
		return scriptOperandDword(value);
	return value;
}

void QEXEngine::popScriptOperands(uint32 &left, uint32 &right) {
	right = dereferenceScriptValue(popScriptValue());
	left = dereferenceScriptValue(popScriptValue());
}

uint32 QEXEngine::executeScriptAssignment() {
	const uint32 value = dereferenceScriptValue(popScriptValue());
	const uint32 target = popScriptValue();
	if (scriptFault || valueClass(target) != 2) {
		if (!scriptFault)
			Common::fileWarning(kScriptFile, "an assignment to 0x%04x, which is no state word", target);
		scriptFault = true;
		return kScriptFailed;
	}
	scriptOperandDword(target) = value;
	if (scriptFault)
		return kScriptFailed;
	if (!(target & 0x2000) && referenceOffset(target) == kStateClock)
		notifyGameClockTicksChanged();
	return value != 0 ? kScriptTrue : kScriptFalse;
}

uint32 QEXEngine::executeScriptExpression(uint32 &position, int32 &statementFlag) {
	scriptStackDepth = 0;
	for (;;) {
		if (scriptFault)
			return kScriptFailed;
		if ((uint64)position + 1 >= scriptBytes.size()) {
			Common::fileWarning(kScriptFile, "a statement at %u runs past the script's end at %u", position, scriptBytes.size());
			scriptFault = true;
			return kScriptFailed;
		}
		const uint32 word = READ_LE_UINT16(&scriptBytes[position]);
		position += 2;

		if (valueClass(word) != 1) {
			pushScriptValue(word);
			continue;
		}
		if (word == kExpressionEnd) {
			// An empty expression gives whatever the bottom slot holds from earlier use.
			if (scriptStackDepth == 0)
				scriptStackDepth = 1;
			return popScriptValue();
		}

		const uint32 number = word & 0xFF;
		if (number >= ARRAYSIZE(kScriptOperators)) {
			warning("QEXEngine::executeScriptExpression(): Unknown script opcode 0x%02x", number);
			scriptFault = true;
			return kScriptFailed;
		}
		const ScriptOperatorInfo &info = kScriptOperators[number];
		uint32 result;
		if (!info.op) {
			result = executeScriptAssignment();
		} else {
			uint32 left, right;
			popScriptOperands(left, right);
			result = (this->*info.op)(left, right);
			if (info.condition)
				statementFlag = 0;
		}
		if (scriptFault)
			return kScriptFailed;
		pushScriptValue(result);
	}
}

bool QEXEngine::isScriptSequence(uint32 id) const {
	return id != 0 && (uint64)id * 2 - 1 < scriptBytes.size();
}

uint32 QEXEngine::scriptSequenceTableEnd() const {
	// The code follows the table: the table ends where the first code starts, the lowest start
	// of its entries. An entry pointing at itself or before it (an unused one) starts no code.
	uint32 end = scriptBytes.size() & ~1u;
	for (uint32 entry = 0; entry + 2 <= end; entry += 2) {
		const uint32 start = READ_LE_UINT16(&scriptBytes[entry]);
		if (start >= entry + 2 && start < end)
			end = start;
	}
	return end;
}

bool QEXEngine::isStartableScriptSequence(uint32 id) const {
	if (!isScriptSequence(id))
		return false;
	const uint32 tableEnd = scriptSequenceTableEnd();
	if ((uint64)id * 2 > tableEnd)
		return false;
	const uint32 start = READ_LE_UINT16(&scriptBytes[id * 2 - 2]);
	return start >= tableEnd && (uint64)start + 1 < scriptBytes.size();
}

void QEXEngine::executeCurrentScriptSequence() {
	stateDword(kStateControlCode) = 0;
	const uint32 sequence = stateDword(kStateSequence);
	if (!isScriptSequence(sequence)) {
		warning("QEXEngine::executeCurrentScriptSequence(): Invalid sequence id %u", sequence);
		scriptFault = true;
		return;
	}
	uint32 position = READ_LE_UINT16(&scriptBytes[sequence * 2 - 2]);
	// A sequence whose branches lead back to themselves would run for ever: it is stopped when
	// the dispatcher call that runs it has done its work.
	const uint64 limit = scriptWorkLimit ? scriptWorkLimit : scriptWork + kMaxDispatchWork;
	for (;;) {
		if (scriptFault)
			return;
		if (scriptWork >= limit) {
			warning("QEXEngine::executeCurrentScriptSequence(): Sequence %u does not end", sequence);
			scriptFault = true;
			return;
		}
		scriptWork++;
		int32 statementFlag = -1;
		const uint32 statementStart = position;
		const uint32 value = executeScriptExpression(position, statementFlag);
		scriptWork += (position - statementStart) / kStatementBytesPerWork;
		if (scriptFault || statementFlag != 0)
			return;
		if ((uint64)position + 1 >= scriptBytes.size()) {
			Common::fileWarning(kScriptFile, "the branch of a condition at %u lies past the script's end at %u", position,
			                    scriptBytes.size());
			break;
		}
		// The offset's low byte and high byte are both signed: 0x90 0x00 is -112.
		const int32 offset = (int8)scriptBytes[position] + 256 * (int8)scriptBytes[position + 1];
		if (isTrue(value))
			position += 2;
		else
			position = (uint32)((int64)position + offset);
	}
	scriptFault = true;
}

} // End of namespace Lomvar
