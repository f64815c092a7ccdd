// The script's expressions: postfix byte code over a stack of 64 signed 16-bit values, read
// behind an instruction; literals, string-table entries, actor positions and sprites, random
// numbers and, in the newest runtime, the mouse and the sound settings.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

enum ExprKind {
	kExprUndefined,
	kExprPushWord,
	kExprPushString,
	kExprTwoOperand,
	kExprIndexed,
	kExprEnd,
	kExprActor,
	kExprRandomScale,
	kExprNewest
};

struct ExprOpcode {
	ExprKind kind;
	int (*apply)(int a, int b); // two-operand opcodes: the result, or INT_MIN for a fault
};

const int kExprFault = -0x7FFFFFFF - 1;

int exprAdd(int a, int b) { return a + b; }
int exprSub(int a, int b) { return a - b; }
int exprMul(int a, int b) { return a * b; }
int exprDiv(int a, int b) { return b == 0 ? kExprFault : a / b; }
int exprRem(int a, int b) { return b == 0 ? kExprFault : a % b; }

const ExprOpcode kExprOpcodes[0x22] = {
	{ kExprUndefined, nullptr },   // 0x00
	{ kExprPushWord, nullptr },    // 0x01
	{ kExprPushString, nullptr },  // 0x02
	{ kExprPushWord, nullptr },    // 0x03
	{ kExprUndefined, nullptr },   { kExprUndefined, nullptr }, { kExprUndefined, nullptr }, { kExprUndefined, nullptr },
	{ kExprTwoOperand, exprAdd },  // 0x08
	{ kExprTwoOperand, exprSub },  // 0x09
	{ kExprTwoOperand, exprMul },  // 0x0A
	{ kExprTwoOperand, exprDiv },  // 0x0B
	{ kExprIndexed, nullptr },     // 0x0C
	{ kExprEnd, nullptr },         // 0x0D
	{ kExprTwoOperand, exprRem },  // 0x0E
	{ kExprUndefined, nullptr },   // 0x0F
	{ kExprActor, nullptr },       // 0x10 to 0x14
	{ kExprActor, nullptr },       { kExprActor, nullptr }, { kExprActor, nullptr }, { kExprActor, nullptr },
	{ kExprPushWord, nullptr },    // 0x15
	{ kExprRandomScale, nullptr }, // 0x16
	{ kExprNewest, nullptr },      // 0x17 to 0x21
	{ kExprNewest, nullptr },      { kExprNewest, nullptr }, { kExprNewest, nullptr }, { kExprNewest, nullptr },
	{ kExprNewest, nullptr },      { kExprNewest, nullptr }, { kExprNewest, nullptr }, { kExprNewest, nullptr },
	{ kExprNewest, nullptr },      { kExprNewest, nullptr },
};

} // End of anonymous namespace

void NibraEngine::exprPush(int16 v) {
	if (_exprDepth < kExprStackSize)
		_exprStack[_exprDepth++] = v;
}

int16 NibraEngine::exprActorValue(byte opcode, const Actor *actor) {
	switch (opcode) {
	case 0x10:
		return (int16)(actor->x >> 12);
	case 0x11:
		return (int16)(actor->y >> 12);
	case 0x12:
	case 0x13: {
		int32 sum = 0;
		const Actor *a = actor;
		// The chain of parents ends at the root; a broken chain cannot loop for ever.
		for (uint guard = 0; a && guard <= _actors.size(); guard++) {
			sum += opcode == 0x12 ? a->x : a->y;
			if (a->parent == 0 || a->parent >= _actors.size())
				break;
			a = &_actors[a->parent];
		}
		return (int16)(sum >> 12);
	}
	default:
		return (int16)actor->selector;
	}
}

int16 NibraEngine::scriptEvalExpr(uint32 &pc, uint16 actorHandle) {
	_exprDepth = 0;
	for (;;) {
		// An expression may run as long as the code: each of its values and operators is
		// worth a step of the frame's bound.
		scriptAddWork(kWorkBytesPerStep);
		const uint32 at = pc;
		const byte opcode = scriptReadByte(pc);
		pc++;
		if (_scriptFault)
			return 0;
		const ExprKind kind = opcode < ARRAYSIZE(kExprOpcodes) ? kExprOpcodes[opcode].kind : kExprUndefined;
		if (kind == kExprUndefined || (kind == kExprNewest && _engineVersion != 3))
			scriptError("Unknown expression opcode 0x%02X at script PC 0x%08X", opcode, at);
		switch (kind) {
		case kExprPushWord:
			exprPush((int16)scriptReadWord(pc));
			pc += 2;
			break;
		case kExprPushString: {
			const uint16 n = scriptReadWord(pc);
			pc += 2;
			exprPush(n < _stringTable.size() ? (int16)_stringTable[n] : 0);
			break;
		}
		case kExprTwoOperand: {
			if (_exprDepth < 2) {
				_exprDepth = 0;
				break;
			}
			const int b = _exprStack[--_exprDepth];
			const int a = _exprStack[_exprDepth - 1];
			const int r = kExprOpcodes[opcode].apply(a, b);
			if (r == kExprFault) {
				_scriptFault = 1;
				return 0;
			}
			_exprStack[_exprDepth - 1] = (int16)(uint16)(uint32)r;
			break;
		}
		case kExprIndexed: {
			if (_exprDepth < 2) {
				_exprDepth = 0;
				break;
			}
			const int16 b = _exprStack[--_exprDepth];
			const uint16 i = (uint16)(_exprStack[_exprDepth - 1] + b);
			_exprStack[_exprDepth - 1] = i < _stringTable.size() ? (int16)_stringTable[i] : 0;
			break;
		}
		case kExprEnd:
			return _exprDepth ? _exprStack[0] : 0;
		case kExprActor: {
			const uint16 reference = scriptReadWord(pc);
			pc += 2;
			const Actor *a = actorResolve(reference, actorHandle);
			if (!a) {
				_scriptFault = 1;
				return 0;
			}
			exprPush(exprActorValue(opcode, a));
			break;
		}
		case kExprRandomScale:
			if (_exprDepth) {
				const int32 r = getRandomNumber(0x7FFF);
				_exprStack[_exprDepth - 1] = (int16)((r * _exprStack[_exprDepth - 1]) / 32768);
			}
			break;
		case kExprNewest:
			switch (opcode) {
			case 0x17: exprPush(_mouseX); break;
			case 0x18: exprPush(_mouseY); break;
			case 0x19: exprPush((int16)_waveBalancePercent); break;
			case 0x1A: exprPush(_mediaModeLatch ? (int16)_mediaModeValue : 0); break;
			case 0x1C: exprPush((int16)_waveLeftPercent); break;
			case 0x1D: exprPush((int16)_waveRightPercent); break;
			case 0x1E:
				if (_exprDepth)
					_exprStack[_exprDepth - 1] = _exprStack[_exprDepth - 1] == 110 ? 320 : _exprStack[_exprDepth - 1] == 111 ? 200 : 0;
				break;
			case 0x20: exprPush(0); break;
			case 0x21: exprPush((int16)_mixerVolumePercent); break;
			default: break;
			}
			break;
		default:
			break;
		}
	}
}

// --- Instructions that store an expression in the string table ---

int NibraEngine::opStringSet(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 entry = scriptReadWord(pc);
	pc += 2;
	return stringStore(entry, pc);
}

int NibraEngine::opStringSetIndexed(Actor *actor, uint32 &pc) {
	(void)actor;
	if (_stringTable.size() <= 1)
		scriptError("Script opcode 0x77 requires string table entry 1");
	const uint16 entry = (uint16)(scriptReadWord(pc) + _stringTable[1]);
	pc += 2;
	return stringStore(entry, pc);
}

int NibraEngine::stringStore(uint16 entry, uint32 &pc) {
	const int16 value = scriptEvalExpr(pc, _currentActor);
	if (entry >= _stringTable.size())
		scriptError("Script opcode 0x%02X references invalid string table entry %u", _opcode, entry);
	_stringTable[entry] = (uint16)value;
	return 0;
}

} // End of namespace Nibra
