// Script instructions that steer a script: jumps, calls and returns, random branches, waits
// and yields, scene and environment requests, variable and string-table arithmetic, and the
// tests that turn conditions into key bits.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

// Steers scripts by changing pc, by ending the actor's turn and by setting the key bits that other
// instructions test. A handler that returns 1 ends the turn, and one that returns 0 lets the
// script go on at pc. Waits on a key put pc back on their own opcode, so the test is made again at
// the next turn. Calls store a return address through actorSetPc, which opReturn takes back
// through actorPopPc. Variables and string-table entries are compared as signed 16-bit numbers.
int NibraEngine::opRootOff(Actor *actor, uint32 &pc) {
	(void)actor;
	(void)pc;
	if (!_actors.empty())
		_actors[0].active = 0;
	return 0;
}

// A key of 0 does not wait at all.
int NibraEngine::opWaitKeySet(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	if (key != 0 && !keyBitTest(key)) {
		pc = _opcodeAddress;
		return 1;
	}
	pc += 2;
	return 0;
}

int NibraEngine::opWaitKeyClear(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	if (keyBitTest(key)) {
		pc = _opcodeAddress;
		return 1;
	}
	pc += 2;
	return 0;
}

// Jumps when the key's state equals the expected byte. A key of 0 makes the jump unconditional.
int NibraEngine::opJumpIf(Actor *actor, uint32 &pc) {
	(void)actor;
	uint16 key;
	byte expected;
	uint32 target;
	// The three operands at once where the block held has them all (the loop of every scene
	// tests its keys with it each frame).
	if (const byte *code = scriptCodeInHeldBlock(pc, 7)) {
		key = READ_LE_UINT16(code);
		expected = code[2];
		target = READ_LE_UINT32(code + 3);
	} else {
		// Reads the same seven bytes one operand at a time when the held block does not contain
		// them all.
		key = scriptReadWord(pc);
		expected = scriptReadByte(pc + 2);
		target = scriptReadDword(pc + 3);
	}
	if (key == 0 || (byte)keyBitTest(key) == expected)
		pc = target;
	else
		pc += 7;
	return 0;
}

int NibraEngine::opCallIf(Actor *actor, uint32 &pc) {
	const uint16 key = scriptReadWord(pc);
	const byte expected = scriptReadByte(pc + 2);
	const uint32 target = scriptReadDword(pc + 3);
	if (key == 0 || (byte)keyBitTest(key) == expected) {
		// The return address is the instruction behind the seven operand bytes; it must be stored
		// before pc is overwritten with the target.
		if (!actorSetPc(actor, pc + 7))
			scriptError("Return-address pool exhausted at script PC 0x%08X", _opcodeAddress);
		pc = target;
	} else {
		pc += 7;
	}
	return 0;
}

int NibraEngine::opReturn(Actor *actor, uint32 &pc) {
	pc = actorPopPc(actor);
	return 0;
}

// Picks one target from a weighted list. With total 100 a random 16384 gives r = 50; weights 30,
// 40 and 30 add up to 30, then 70, and 50 < 70 picks the second entry. A length other than 0 makes
// it a call that returns behind the list, and 0 a plain jump.
int NibraEngine::opRandomBranch(Actor *actor, uint32 &pc) {
	const byte total = scriptReadByte(pc);
	const byte length = scriptReadByte(pc + 1);
	pc += 2;
	const byte r = (byte)((getRandomNumber(0x7FFF) * total) >> 15);
	byte sum = 0;
	uint32 target = 0;
	// The walk stays inside the list: a call's length byte tells how many entries it holds;
	// and once the weights walked reach the total the list is over, whatever r is.
	const uint32 maxEntries = length >= 8 ? (length - 3u) / 5 : 255;
	uint32 walked = 0;
	// Kept in 32 bits beside the byte sum, which wraps: weights 200 and 100 leave 44 in sum but
	// 300 here, so the end of the list is still noticed.
	uint32 listSum = 0;
	for (;;) {
		const byte weight = scriptReadByte(pc);
		target = scriptReadDword(pc + 1);
		pc += 5;
		walked++;
		sum = (byte)(sum + weight);
		listSum += weight;
		if (r < sum || _scriptFault || listSum >= total || walked >= maxEntries)
			break;
	}
	// The length counts from the opcode byte: three bytes of head and five for each entry, so 18
	// means three entries.
	if (length != 0 && !actorSetPc(actor, _opcodeAddress + length))
		scriptError("Return-address pool exhausted at script PC 0x%08X", _opcodeAddress);
	pc = target;
	return 0;
}

int NibraEngine::opJumpRelative(Actor *actor, uint32 &pc) {
	(void)actor;
	const int16 offset = (int16)scriptReadWord(pc);
	// The offset counts words from the operand itself, not from its end, so 1 leads to the next
	// instruction.
	pc = (uint32)(pc + (int32)offset * 2);
	return 0;
}

int NibraEngine::opJumpIfClear(Actor *actor, uint32 &pc) {
	(void)actor;
	if (_engineVersion != 3)
		return opUnknown(actor, pc);
	const uint16 key = scriptReadWord(pc);
	const uint32 target = scriptReadDword(pc + 2);
	// Unlike opJumpIf there is no expected byte, so the operands take six bytes, and key 0 gets no
	// special treatment.
	pc = keyBitTest(key) ? pc + 6 : target;
	return 0;
}

int NibraEngine::opJumpIfSet(Actor *actor, uint32 &pc) {
	(void)actor;
	if (_engineVersion != 3)
		return opUnknown(actor, pc);
	const uint16 key = scriptReadWord(pc);
	const uint32 target = scriptReadDword(pc + 2);
	pc = keyBitTest(key) ? target : pc + 6;
	return 0;
}

int NibraEngine::opYield(Actor *actor, uint32 &pc) {
	(void)actor;
	(void)pc;
	// pc already stands behind the opcode, so the next turn goes on with the following
	// instruction.
	return 1;
}

int NibraEngine::opWaitTicks(Actor *actor, uint32 &pc) {
	const uint16 n = (uint16)scriptReadStringIndex(pc);
	pc += 2;
	if (!actor)
		return 1;
	// A wait is shortened by time that earlier waits overran. A wait of 0 takes no part, because n
	// - 1 would wrap to 65535.
	const uint16 debt = n == 0 ? 0 : (uint16)actor->waitOverrun;
	uint16 c = 0;
	if (debt != 0) {
		// At most 5 ticks are made up at a time and at least 1 tick of the wait remains. A wait of
		// 10 with 8 overrun becomes 5 and leaves 3 for later; a wait of 3 becomes 1 and leaves 6.
		c = MIN<uint16>(MIN<uint16>(debt, 5), (uint16)(n - 1));
		actor->waitOverrun = (int16)(actor->waitOverrun - c);
	}
	actor->wait = (int16)(n - c);
	return 1;
}

int NibraEngine::opSaveEnvironment(Actor *actor, uint32 &pc) {
	(void)actor;
	int16 n = (int16)scriptReadWord(pc);
	pc += 2;
	// Numbers from 50 up carry an extra request to play the queued sounds first: 53 sets that flag
	// and then bit 3.
	if (n > 49) {
		n -= 50;
		_playQueuedSoundsFirst = 1;
	}
	const uint32 bit = (uint32)n & 31;
	// The mask has 16 bits, so bit numbers 16 to 31 are passed over.
	if (bit < 16)
		_environmentSaveMask |= (uint16)(1u << bit);
	return 1;
}

int NibraEngine::opStartScene(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 slot = scriptReadWord(pc);
	pc += 2;
	// Among several requests the lowest number wins: after 5, a request for 3 replaces it and one
	// for 7 does not. A pending value of 0 means that there is no request yet.
	if (_pendingScene == 0 || (int16)slot < (int16)_pendingScene)
		_pendingScene = slot;
	renderRequestFullFrameInvalidation();
	return 1;
}

int NibraEngine::opSkipWord(Actor *actor, uint32 &pc) {
	(void)actor;
	scriptReadWord(pc);
	pc += 2;
	return 0;
}

int NibraEngine::opSkipTwoValues(Actor *actor, uint32 &pc) {
	(void)actor;
	scriptReadStringIndex(pc);
	scriptReadStringIndex(pc + 2);
	pc += 4;
	return 0;
}

int NibraEngine::opSkipBlock(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte a = scriptReadByte(pc + 4);
	const byte b = scriptReadByte(pc + 5);
	// The two counts give the length of the block: with a = 4 and b = 2, pc moves on by 6 + 4 + 6
	// = 16 bytes.
	pc += 6 + a + 3u * b;
	return 0;
}

int NibraEngine::opNothing(Actor *actor, uint32 &pc) {
	(void)actor;
	(void)pc;
	return 0;
}

int NibraEngine::opVariableAdd(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 variable = scriptReadWord(pc);
	const uint16 amount = (uint16)scriptReadStringIndex(pc + 2);
	pc += 4;
	scriptVariableAddTo(variable, (int16)amount);
	return 0;
}

// Operation '=' copies a and 'm' copies the larger of a and b; when they are equal a is taken.
// Both source operands are present for either operation, and other operation bytes change nothing.
int NibraEngine::opVariableCopyOrMax(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte operation = scriptReadByte(pc);
	const uint16 destination = scriptReadWord(pc + 1);
	const uint16 a = scriptReadWord(pc + 3);
	const uint16 b = scriptReadWord(pc + 5);
	pc += 7;
	if (operation == '=') {
		scriptVariableCopy(destination, a);
	} else if (operation == 'm') {
		const int16 va = (int16)scriptVariableGet(a);
		const int16 vb = (int16)scriptVariableGet(b);
		scriptVariableCopy(destination, vb > va ? b : a);
	}
	return 0;
}

int NibraEngine::opKeyBitPut(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 key = scriptReadWord(pc);
	const byte value = scriptReadByte(pc + 2);
	pc += 3;
	// Only the value 1 sets the bit; the other values clear it.
	keyBitPut(key, value == 1);
	return 0;
}

int NibraEngine::opKeyBitClearRange(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 first = scriptReadWord(pc);
	const uint16 last = scriptReadWord(pc + 2);
	pc += 4;
	// Both ends are included. The counter is wider than the keys, so a last key of 65535 still
	// ends the loop, and a first key above the last clears nothing.
	for (uint32 k = first; k <= last; k++)
		keyBitClear((uint16)k);
	return 0;
}

int NibraEngine::opKeyBitCopy(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 destination = scriptReadWord(pc);
	const uint16 source = scriptReadWord(pc + 2);
	pc += 4;
	keyBitPut(destination, keyBitTest(source));
	return 0;
}

// The key is only ever set here. A failed comparison leaves it as it was, so a script that needs a
// fresh answer clears it first.
int NibraEngine::opKeyBitIfAtLeast(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 variable = scriptReadWord(pc);
	const int16 literal = (int16)scriptReadWord(pc + 2);
	const uint16 key = scriptReadWord(pc + 4);
	pc += 6;
	if ((int16)scriptVariableGet(variable) >= literal)
		keyBitSet(key);
	return 0;
}

int NibraEngine::opKeyBitIfAtLeastVariable(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 variable = scriptReadWord(pc);
	const uint16 other = scriptReadWord(pc + 2);
	const uint16 key = scriptReadWord(pc + 4);
	pc += 6;
	if ((int16)scriptVariableGet(variable) >= (int16)scriptVariableGet(other))
		keyBitSet(key);
	return 0;
}

int NibraEngine::opKeyBitCompareStrings(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 a = scriptReadWord(pc);
	const uint16 b = scriptReadWord(pc + 2);
	const uint16 key = scriptReadWord(pc + 4);
	const byte relation = scriptReadByte(pc + 6);
	pc += 7;
	// An index past the end of the table counts as the value 0.
	const int16 va = a < _stringTable.size() ? (int16)_stringTable[a] : 0;
	const int16 vb = b < _stringTable.size() ? (int16)_stringTable[b] : 0;
	const bool holds = ((relation & 4) && va > vb) || ((relation & 2) && va == vb) || ((relation & 1) && va < vb);
	// Writes the key either way, unlike the two at-least tests. The relation bits are those of
	// opPositionTest.
	keyBitPut(key, holds);
	return 0;
}

int NibraEngine::opKeyBitQuery(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte query = scriptReadByte(pc);
	const uint16 key = scriptReadWord(pc + 1);
	pc += 3;
	bool result = false;
	// Versions other than 3 know only query 1.
	if (_engineVersion != 3) {
		if (query != 1)
			scriptError("Unknown script opcode 0x75 subopcode 0x%02X at script PC 0x%08X", query, _opcodeAddress);
		const uint16 parameter = scriptReadWord(pc);
		pc += 2;
		keyBitPut(key, sceneGetHandle(parameter) != 0);
		return 0;
	}
	// The parameter word is present for each query, even those that do not look at it, so pc must
	// pass it before the choice.
	const uint16 parameter = scriptReadWord(pc);
	pc += 2;
	switch (query) {
	case 1:
		result = sceneGetHandle(parameter) != 0;
		break;
	case 2:
		result = _inputDevice == 1;
		break;
	case 3:
	case 4:
		result = _leftButtonDown;
		break;
	case 5:
	case 6:
		result = _rightButtonDown;
		break;
	case 7:
	case 8: {
		Actor *a = actorResolve(parameter, _currentActor);
		// An actor that cannot be found answers false instead of raising an error.
		result = a && actorTestMouseHit(a, query == 8);
		break;
	}
	case 13:
		result = false;
		break;
	// The parameter selects the question: 0 to 4 compare the input device, 20 asks for a media
	// request and 30 for a file. Other values answer false.
	case 14:
		if (parameter <= 4) {
			result = _inputDevice == parameter;
		} else if (parameter == 20) {
			result = _mediaRequest;
		} else if (parameter == 30) {
			scriptAddWork(kFileQueryWork);
			result = pathCanOpen(Common::Path("nibra.htm"), true);
		}
		break;
	default:
		scriptError("Unknown script opcode 0x75 subopcode 0x%02X at script PC 0x%08X", query, _opcodeAddress);
	}
	keyBitPut(key, result);
	return 0;
}

// The maximum is included in the range. Callers here pass 0x7FFF and divide by 32768, which keeps
// their results below the full scale.
uint16 NibraEngine::getRandomNumber(uint16 max) {
	return (uint16)_randomSource.getRandomNumber(max);
}

} // End of namespace Nibra
