// Script instructions on actors: create, delete, reorder, show, hide, start, stop, place and
// move them, set what they show, give them triggers and test their positions.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Carries out the script instructions that create, change, move and test actors. Each opcode
// handler takes pc by reference, reads its operands there and advances pc past them; handlers
// shared by several opcodes tell them apart by _opcode. Most of them then return at once on
// _scriptFault, so that no actor is changed from operands that failed to read. A result of 1 ends
// the running actor's turn and 0 lets its script go on. Actor positions are fixed point with 12
// fraction bits, so a script coordinate of 10 is stored as 40960.
const int16 kKeep = -1000;
// Stands in the x operand of the absolute opcodes; y then holds the number of the actor whose
// position is taken.
const int16 kReferenceAbsolute = -2000;
const int16 kNegate = -3000;
// The relative opcodes use this value instead of -2000, which to them is an ordinary distance.
const int16 kReferenceRelative = -30000;

} // End of anonymous namespace

Actor *NibraEngine::scriptActor(uint32 at) {
	return actorResolve(scriptReadWord(at), _currentActor);
}

Actor *NibraEngine::requireActor(Actor *a) {
	if (!a)
		scriptError("Script opcode 0x%02X resolved an invalid actor", _opcode);
	return a;
}

// The slot is the actor's index in _actors, so the pointer must point into that array.
uint16 NibraEngine::actorSlot(const Actor *a) const {
	return (uint16)(a - _actors.data());
}

// Scales c by a random fraction from 0 up to, but not including, 1. With c = 100, a draw of 16384
// gives 50 and the highest draw, 32767, gives 99, so c itself is not reached unless it is 0.
int16 NibraEngine::randomScale(int16 c) {
	const int32 r = getRandomNumber(0x7FFF);
	return (int16)(((int32)c * r) / 32768);
}

void NibraEngine::referencePosition(uint16 reference, int16 &x, int16 &y) {
	Actor *ref = actorResolve(reference, _currentActor);
	if (!ref)
		scriptError("Script opcode 0x%02X resolved an invalid reference actor", _opcode);
	x = (int16)(ref->x >> 12);
	y = (int16)(ref->y >> 12);
}

// Opcode 0x01 places the actor at a position; the other opcodes handled here add the operands to
// the position it has.
int NibraEngine::opSetPosition(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	int16 x = (int16)scriptReadStringIndex(pc + 2);
	int16 y = (int16)scriptReadStringIndex(pc + 4);
	const byte random = scriptReadByte(pc + 6);
	pc += 7;
	if (_scriptFault)
		return 0;
	requireActor(a);
	const bool absolute = _opcode == 0x01;
	if ((absolute && x == kReferenceAbsolute) || (!absolute && x == kReferenceRelative)) {
		// The actor number is passed by value, so it is taken from y before y is overwritten with
		// the reference's coordinate.
		referencePosition((uint16)y, x, y);
	} else if (absolute && x == kNegate) {
		x = (int16)((-a->x) >> 12);
	}
	if (absolute && y == kNegate)
		y = (int16)((-a->y) >> 12);
	// The keep value must not be scaled: half of -1000 would be -500, an ordinary coordinate, and
	// the axis would move.
	if (random) {
		if (!(absolute && x == kKeep))
			x = randomScale(x);
		if (!(absolute && y == kKeep))
			y = randomScale(y);
	}
	if (absolute) {
		if (x != kKeep)
			a->x = (int32)x * 4096;
		if (y != kKeep)
			a->y = (int32)y * 4096;
	} else {
		// Added in 64 bits so that the sum cannot overflow before clampPosition limits it.
		a->x = clampPosition((int64)a->x + (int64)x * 4096);
		a->y = clampPosition((int64)a->y + (int64)y * 4096);
	}
	return 0;
}

// A missing actor is passed over here, except with 0x53, which also moves the actor to the origin
// and reports an error.
int NibraEngine::opSetSelector(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	const int16 value = (int16)scriptReadStringIndex(pc + 2);
	pc += 4;
	if (a) {
		a->selector = (uint32)(int32)value;
		if (_opcode == 0x53) {
			a->x = 0;
			a->y = 0;
		}
	} else if (_opcode == 0x53 && !_scriptFault) {
		requireActor(a);
	}
	return 0;
}

int NibraEngine::opDelete(Actor *actor, uint32 &pc) {
	Actor *a = scriptActor(pc);
	pc += 2;
	if (_scriptFault)
		return 0;
	requireActor(a);
	const uint16 slot = actorSlot(a);
	actorUnlink(slot);
	actorFreeTreePc(slot);
	// An actor that deletes itself must not run on, so the flag is set and the result ends its
	// turn.
	_actorDeletedSelf = a == actor;
	return _actorDeletedSelf ? 1 : 0;
}

int NibraEngine::opSpawn(Actor *actor, uint32 &pc) {
	const uint16 scene = scriptReadWord(pc);
	uint16 parentScene = scriptReadWord(pc + 2);
	const byte flags = scriptReadByte(pc + 4);
	const uint32 start = scriptReadDword(pc + 5);
	const int16 x = (int16)scriptReadStringIndex(pc + 9);
	const int16 y = (int16)scriptReadStringIndex(pc + 11);
	const int16 selector = (int16)scriptReadWord(pc + 13);
	pc += 15;
	if (_scriptFault)
		return 0;
	// A parent scene of 0 means the scene of the actor that runs the instruction.
	if (parentScene == 0 && actor)
		parentScene = actor->scene;
	actorInit(scene, parentScene, flags & 1, (flags >> 1) & 1, start, x, y, selector, (flags >> 2) & 1);
	return 0;
}

int NibraEngine::opBackground(Actor *actor, uint32 &pc) {
	(void)actor;
	const int16 frame = (int16)scriptReadWord(pc);
	pc += 2;
	actorSetFrame(frame);
	if (!_hasAnimationFile)
		renderAddFullFrameDirtyRect();
	return 0;
}

int NibraEngine::opShowHideStartStop(Actor *actor, uint32 &pc) {
	Actor *a = scriptActor(pc);
	pc += 2;
	if (_scriptFault)
		return 0;
	requireActor(a);
	switch (_opcode) {
	case 0x0A: a->visible = 1; break;
	case 0x0B: a->visible = 0; break;
	case 0x0C: a->active = 1; break;
	default:
		// Stopping drops a move under way without raising its done key, unlike opRestart. An actor
		// that stops itself ends its turn.
		a->move = 0;
		a->active = 0;
		return a == actor ? 1 : 0;
	}
	return 0;
}

// Compares one coordinate in whole units with a value. The relation's bits are 1 for less, 2 for
// equal and 4 for greater, and they combine: 5 means not equal, so 120 against 100 holds through
// bit 4. If the relation fails, the key keeps its state.
int NibraEngine::opPositionTest(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	const int16 value = (int16)scriptReadWord(pc + 2);
	const uint16 key = scriptReadWord(pc + 4);
	const byte relation = scriptReadByte(pc + 6);
	pc += 7;
	if (_scriptFault)
		return 0;
	requireActor(a);
	const bool useX = _opcode == 0x0E || _opcode == 0x10;
	const int16 c = (int16)((useX ? a->x : a->y) >> 12);
	const bool holds = ((relation & 1) && c < value) || ((relation & 2) && c == value) || ((relation & 4) && c > value);
	if (holds) {
		if (_opcode <= 0x0F)
			keyBitSet(key);
		else
			keyBitClear(key);
	}
	return 0;
}

int NibraEngine::opReorder(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	const byte mode = scriptReadByte(pc + 2);
	pc += 3;
	if (_scriptFault)
		return 0;
	requireActor(a);
	const uint16 slot = actorSlot(a);
	// The actor is taken out of the tree before it is put back, and a->parent is read after that,
	// so this relies on actorUnlink leaving the field in place.
	actorUnlink(slot);
	if (mode == 'O')
		actorInsertChild(slot, a->parent);
	else
		actorInsertSibling(slot, a->parent);
	if (_hasAnimationFile)
		renderInvalidateFullFrame();
	else
		renderAddFullFrameDirtyRect();
	return 0;
}

int NibraEngine::opRestart(Actor *actor, uint32 &pc) {
	Actor *a = scriptActor(pc);
	pc += 2;
	if (_scriptFault)
		return 0;
	requireActor(a);
	a->pc = a->entryPc;
	a->active = 1;
	a->wait = 0;
	a->waitOverrun = 0;
	// A move cut short still raises its done key, so that a script waiting for the key can go on.
	if (a->move != 0) {
		a->move = 0;
		if (a->moveDoneSignal != 0)
			keyBitSet(a->moveDoneSignal);
	}
	// Return addresses from the old run are dropped, since the script starts again from its entry.
	actorFreePcChain(a);
	if (a == actor)
		pc = a->entryPc;
	return 0;
}

int NibraEngine::opTrigger(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	const uint16 key = scriptReadWord(pc + 2);
	const byte flags = scriptReadByte(pc + 4);
	const uint32 handler = scriptReadDword(pc + 5);
	pc += 9;
	if (_scriptFault)
		return 0;
	requireActor(a);
	// As an unsigned word the keep value is 64536; it leaves the trigger key as it was.
	if (key != (uint16)kKeep)
		a->trigger = key;
	if (handler != (uint32)(int32)kKeep) {
		a->triggerPc = handler;
		a->triggerFlags = flags;
	} else {
		// With the handler kept, bit 0 of the old flags survives and the other bits are replaced:
		// old flags 5 and new flags 2 give 3.
		a->triggerFlags = flags | (a->triggerFlags & 1);
	}
	return 0;
}

int NibraEngine::opLimbList(Actor *actor, uint32 &pc) {
	(void)actor;
	Actor *a = scriptActor(pc);
	const uint32 value = scriptReadDword(pc + 2);
	pc += 6;
	// The top byte is forced to 0xFF and the rest is the operand plus one: 0x1233 becomes
	// 0xFF001234.
	if (a)
		a->selector = (value + 1) | 0xFF000000;
	return 0;
}

int NibraEngine::opMouseActor(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte operation = scriptReadByte(pc);
	Actor *a = scriptActor(pc + 1);
	// The actor operand is stepped over for operation 2 as well, which does not use it.
	pc += 3;
	if (operation == 1)
		mouseSetActor(a);
	else if (operation == 2)
		mouseSetActor(nullptr);
	else
		scriptError("Unknown script opcode 0x35 subopcode 0x%02X at script PC 0x%08X", operation, _opcodeAddress);
	return 0;
}

// Stores a move as a total distance and a duration. 0x52 and 0x71 name a target, the others a
// distance; 0x51, 0x52 and a negative amount with 0x71 give a speed instead of a duration.
int NibraEngine::opMove(Actor *actor, uint32 &pc) {
	Actor *a = scriptActor(pc);
	int16 x = (int16)scriptReadStringIndex(pc + 2);
	int16 y = (int16)scriptReadStringIndex(pc + 4);
	const byte random = scriptReadByte(pc + 6);
	const int16 amount = (int16)scriptReadStringIndex(pc + 7);
	const byte wait = scriptReadByte(pc + 9);
	const uint16 doneKey = scriptReadWord(pc + 10);
	pc += 12;
	if (_scriptFault)
		return 0;
	requireActor(a);
	const bool bySpeed = _opcode == 0x51 || _opcode == 0x52 || (_opcode == 0x71 && amount < 0);
	// A speed of zero would divide by zero below; 0x71 with amount 0 takes the duration path
	// instead.
	if ((_opcode == 0x51 || _opcode == 0x52) && amount == 0)
		scriptError("Script opcode 0x%02X has a zero movement duration", _opcode);
	const bool absolute = _opcode == 0x52 || _opcode == 0x71;
	if ((absolute && x == kReferenceAbsolute) || (!absolute && x == kReferenceRelative))
		referencePosition((uint16)y, x, y);
	if (random) {
		if (!(absolute && x == kKeep))
			x = randomScale(x);
		if (!(absolute && y == kKeep))
			y = randomScale(y);
	}
	int32 dx, dy;
	if (absolute) {
		dx = x == kKeep ? 0 : (int32)((int64)x * 4096 - a->x);
		dy = y == kKeep ? 0 : (int32)((int64)y * 4096 - a->y);
	} else {
		dx = (int32)x * 4096;
		dy = (int32)y * 4096;
	}
	int16 duration;
	if (bySpeed) {
		const int32 speed = amount < 0 ? -(int32)amount : amount;
		// The longer axis sets the time. A move of 50 by -30 at speed 20 lasts 50 * 100 / 20 =
		// 250.
		const int32 px = dx >> 12, py = dy >> 12;
		const uint16 distance = (uint16)MAX(px < 0 ? -px : px, py < 0 ? -py : py);
		duration = (int16)((uint32)distance * 100 / (uint32)speed);
		// A move of 0 means that no move is under way, so even the shortest one gets a duration of
		// 1.
		if (duration == 0)
			duration = 1;
	} else {
		duration = amount;
	}
	a->moveDx = dx;
	a->moveDy = dy;
	a->move = duration;
	a->waitMove = wait;
	a->moveDoneSignal = doneKey;
	return wait != 0 && a == actor ? 1 : 0;
}

} // End of namespace Nibra
