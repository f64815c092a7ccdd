// The script machine: script addresses read from the object blocks in the scene pool, the
// operand kinds, the variable table, one instruction a step with the fault checks, the
// opcode table, and the actors' return-address stacks.

#include "common/textconsole.h"

#include <stdarg.h>

#include "nibra/nibra.h"

namespace Nibra {

// --- Script addresses and operands ---

// Script address a lies in object block (a >> 11) + 1, at offset a AND 0x7FF, read from the
// block's copy in the scene pool. A value that starts in the last bytes of a block takes the
// rest from the next block.
bool NibraEngine::scriptReadBytesThroughBlocks(uint32 address, uint32 n, byte *out) {
	const uint32 end = codeAreaEnd();
	byte *const start = out;
	const uint32 total = n;
	// A fault leaves zeros in all of out; a read that succeeds writes every byte of it.
	if (!_objFile || address >= end || n > end - address) {
		_scriptFault = 1;
		memset(out, 0, n);
		return false;
	}
	while (n > 0) {
		const uint32 b = (address >> 11) + 1;
		if (b > 0x7FFF || (!blockLoaded(b) && !spriteGetPtr((int16)-(int32)b)) || b >= _blockCacheEntries.size()) {
			_scriptFault = 1;
			memset(start, 0, total);
			return false;
		}
		const SpriteCacheEntry &e = _blockCacheEntries[b];
		const uint32 within = address & 0x7FF;
		const uint32 length = _blockResource.header.length;
		const uint32 take = MIN(n, length > within ? length - within : 0u);
		const uint64 at = (uint64)e.offset + 12 + within;
		if (!e.inPool() || take == 0 || at + take > _scenePool.size()) {
			_scriptFault = 1;
			memset(start, 0, total);
			return false;
		}
		if (take == 1)
			*out = _scenePool[at];
		else
			memcpy(out, _scenePool.data() + at, take);
		out += take;
		address += take;
		n -= take;
	}
	return true;
}

uint32 NibraEngine::scriptReadStringIndex(uint32 address) {
	const uint16 w = scriptReadWord(address);
	if (w <= 29999)
		return w;
	if ((uint32)(w - 30000) < _stringTable.size())
		return _stringTable[w - 30000];
	return w;
}

// --- Variables ---

uint16 NibraEngine::scriptVariableGet(uint16 index) const {
	return index < _scriptVariables.size() ? _scriptVariables[index] : 0;
}

void NibraEngine::scriptVariableSet(uint16 index, uint16 value) {
	if (index < _scriptVariables.size())
		_scriptVariables[index] = value;
}

void NibraEngine::scriptVariableAddTo(uint16 index, int16 value) {
	if (index < _scriptVariables.size())
		_scriptVariables[index] = (uint16)(_scriptVariables[index] + value);
}

void NibraEngine::scriptVariableCopy(uint16 destination, uint16 source) {
	if (destination < _scriptVariables.size() && source < _scriptVariables.size())
		_scriptVariables[destination] = _scriptVariables[source];
}

// --- Actors as the scripts see them ---

uint16 NibraEngine::sceneGetHandle(uint16 scene) const {
	return scene < _handleTable.size() ? _handleTable[scene] : 0;
}

Actor *NibraEngine::actorResolve(uint16 reference, uint16 contextSlot) {
	if ((int16)reference == 0)
		return actorGetPtr(contextSlot);
	// A scene number without an actor names no actor (not the root in slot 0).
	const uint16 slot = sceneGetHandle(reference);
	return slot ? actorGetPtr(slot) : nullptr;
}

// --- Return-address stacks ---

void NibraEngine::pcPoolWrite(uint32 cell, uint32 value) {
	_pcPool[cell] = value;
	const uint32 at = _layout[3] + cell * 4;
	if (!_sceneBlock.empty() && at + 4 <= _sceneBlock.size() && at + 4 <= _layout[4])
		WRITE_LE_UINT32(_sceneBlock.data() + at, value);
}

bool NibraEngine::actorSetPc(Actor *actor, uint32 address) {
	if (!actor || address > 0xFFFFFF)
		return false;
	if (actor->returnStack == 0) {
		actor->returnStack = address;
		return true;
	}
	const uint32 cell = _pcPool[0] >> 24;
	// Every cell of the pool holds an older address: the new one is refused, the stacks
	// stay as they are.
	if (cell == 0 || cell >= kPcPoolCells)
		return false;
	pcPoolWrite(0, (_pcPool[0] & 0xFFFFFF) | (_pcPool[cell] & 0xFF000000));
	pcPoolWrite(cell, actor->returnStack);
	actor->returnStack = (cell << 24) | address;
	return true;
}

uint32 NibraEngine::actorPopPc(Actor *actor) {
	if (!actor || actor->returnStack == 0)
		return 0;
	const uint32 address = actor->returnStack & 0xFFFFFF;
	const uint32 cell = actor->returnStack >> 24;
	if (cell != 0 && cell < kPcPoolCells) {
		actor->returnStack = _pcPool[cell];
		pcPoolWrite(cell, _pcPool[0] & 0xFF000000);
		pcPoolWrite(0, (cell << 24) | (_pcPool[0] & 0xFFFFFF));
	} else {
		actor->returnStack = 0;
	}
	return address;
}

void NibraEngine::actorFreePcChain(Actor *actor) {
	while (actor && actor->returnStack != 0)
		actorPopPc(actor);
}

// --- Execution ---

int NibraEngine::scriptStep(Actor *actor, uint32 &pc) {
	const uint32 p = pc;
	_scriptFault = 0;
	const byte opcode = scriptReadByte(pc);
	pc++;
	if (_scriptFault)
		scriptError("Script fault while fetching opcode at script PC 0x%08X", p);
	const int result = scriptDispatch(actor, opcode, pc);
	if (_scriptFault)
		scriptError("Script fault while executing opcode 0x%02X at script PC 0x%08X", opcode, p);
	return result;
}

int NibraEngine::scriptDispatch(Actor *actor, byte opcode, uint32 &pc) {
	_opcodeAddress = pc - 1;
	_opcode = opcode;
	if (opcode >= 0x80)
		return opUnknown(actor, pc);
	return (this->*kOpcodes[opcode])(actor, pc);
}

void NibraEngine::scriptError(const char *format, ...) {
	va_list va;
	va_start(va, format);
	const Common::String what = Common::String::vformat(format, va);
	va_end(va);
	error("NIBRA.OBJ: %s", what.c_str());
}

int NibraEngine::opUnknown(Actor *actor, uint32 &pc) {
	(void)actor;
	(void)pc;
	scriptError("Unknown script opcode 0x%02X at script PC 0x%08X", _opcode, _opcodeAddress);
	return 1;
}

} // End of namespace Nibra
