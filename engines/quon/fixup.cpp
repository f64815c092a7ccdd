#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const uint32 kNullReference = 0xFFFFFFFF;
const uint32 kHandleBit = 0x80000000;
// The addresses the index of handles holds at most (a few megabytes), far above the few hundred a
// game's reference tables name: past them it is given up.
const uint32 kIndexedAddressesMax = 65536;
// A handle's index (the entries named at one time: far above what a game's loaded members hold)
// and its generation, the times the entry was handed out again.
const uint32 kHandleIndexBits = 22;
const uint32 kHandleIndexMask = (1u << kHandleIndexBits) - 1;
const uint32 kHandleGenerations = 1u << (31 - kHandleIndexBits);

} // End of anonymous namespace

bool QuonEngine::allocResourceIndex() {
	if (!_pendingFixups)
		_pendingFixups = (byte **)_xp->allocMem(_pendingCapacity * sizeof(byte *));
	return _pendingFixups != nullptr;
}

void QuonEngine::freeResourceIndex() {
	_xp->freeMem(_pendingFixups);
	_pendingFixups = nullptr;
	_pendingCount = 0;
}

uint32 QuonEngine::appendResolved(byte *pointer) {
	// A null names nothing and needs no entry.
	if (!pointer)
		return 0;
	uint32 index;
	if (!_freeHandles.empty()) {
		index = _freeHandles.back();
		_freeHandles.pop_back();
		_resolvedPtrs[index] = pointer;
	} else if (_resolvedPtrs.size() <= kHandleIndexMask) {
		index = _resolvedPtrs.size();
		_resolvedPtrs.push_back(pointer);
		_resolvedGenerations.push_back(0);
	} else {
		if (!_handlesFullTold)
			Common::fileWarning(libName(_curLib), "QuonEngine::appendResolved(): more than %u references are named at once; the rest are null",
			                    kHandleIndexMask + 1);
		_handlesFullTold = true;
		return 0;
	}
	if (pointer && !_handleIndexDropped && _handlesAt.size() >= kIndexedAddressesMax && !_handlesAt.count(pointer)) {
		_handlesAt.clear();
		_handleIndexDropped = true;
	}
	if (pointer && !_handleIndexDropped) {
		std::pair<std::map<const byte *, HandlesAt>::iterator, bool> at = _handlesAt.insert(std::make_pair((const byte *)pointer, HandlesAt()));
		if (at.second)
			at.first->second.first = index;
		else
			at.first->second.more.push_back(index);
	}
	return kHandleBit | ((uint32)_resolvedGenerations[index] << kHandleIndexBits) | index;
}

void QuonEngine::releaseHandle(uint32 index) {
	_resolvedPtrs[index] = nullptr;
	if (++_resolvedGenerations[index] < kHandleGenerations)
		_freeHandles.push_back(index);
}

void QuonEngine::resolveIt(byte *field) {
	uint32 reference = READ_BE_UINT32(field);
	if (reference == kNullReference) {
		WRITE_UINT32(field, 0);
		return;
	}
	byte *address = memberAddrOffset(_curLib, reference);
	if (address) {
		WRITE_UINT32(field, appendResolved(address));
		return;
	}
	if (_pendingFixups && _pendingCount < _pendingCapacity) {
		_pendingFixups[_pendingCount++] = field;
		return;
	}
	// No room to wait: the field becomes null rather than keep an archive value that reads
	// like a handle. A member of many such fields is told once for its library.
	Common::fileWarning(libName(_curLib), "QuonEngine::resolveIt(): too many pending references, 0x%08X is dropped",
	                    reference);
	WRITE_UINT32(field, 0);
}

void QuonEngine::resolvePendingFixups() {
	while (_pendingCount > 0) {
		byte *field = _pendingFixups[--_pendingCount];
		uint32 reference = READ_BE_UINT32(field);
		byte *address = memberAddrOffset(_curLib, reference);
		if (!address)
			Common::fileWarning(libName(_curLib), "QuonEngine::resolvePendingFixups(): The member 0x%04X is not loaded",
			                    reference >> 16);
		WRITE_UINT32(field, appendResolved(address));
	}
}

void QuonEngine::resolveFunction(byte *field) {
	uint32 value = READ_BE_UINT32(field);
	if (value == kNullReference) {
		WRITE_UINT32(field, 0);
		return;
	}
	if (!_isCDi) {
		WRITE_UINT32(field, value & 0xFFFF);
		return;
	}
	const QUONCallbacks *callbacks = _curLib ? &_curLib->callbacks : nullptr;
	if (!callbacks || value >= callbacks->groupSlotCount || !callbacks->groupFree) {
		Common::fileWarning(libName(_curLib), "QuonEngine::resolveFunction(): function index %u is out of range", value);
		WRITE_UINT32(field, 0);
		return;
	}
	// One entry per function, however often members name it.
	const QUONCallback function = callbacks->groupFree[value];
	uint32 index = 0;
	while (index < _resolvedFunctions.size() && _resolvedFunctions[index] != function)
		index++;
	if (index == _resolvedFunctions.size())
		_resolvedFunctions.push_back(function);
	WRITE_UINT32(field, kHandleBit + index);
}

void QuonEngine::resolveAllRefs() {
	if (!_curMember || !_curMember->data)
		return;
	for (uint32 i = 0; i < _curMember->size / 4; i++)
		resolveIt(_curMember->data + i * 4);
}

byte *QuonEngine::getResolvedPtr(const byte *base, int offset) const {
	// A reference past the end of its member names nothing.
	if (offset < 0 || !readable(base, (uint32)offset + 4))
		return nullptr;
	return handleTarget(READ_UINT32(base + offset));
}

byte *QuonEngine::handleTarget(uint32 value) const {
	if (!(value & kHandleBit))
		return nullptr;
	const uint32 index = value & kHandleIndexMask, generation = (value & ~kHandleBit) >> kHandleIndexBits;
	// A value that was never a handle names no entry, and one of an entry's earlier generations
	// names what was released.
	return index < _resolvedPtrs.size() && _resolvedGenerations[index] == generation ? _resolvedPtrs[index] : nullptr;
}

void QuonEngine::setResolvedPtr(byte *base, int offset, byte *pointer) {
	// A field set again to what it names keeps its handle: a view port set up at each visit takes
	// no new entry each time.
	if (pointer && handleTarget(READ_UINT32(base + offset)) == pointer)
		return;
	WRITE_UINT32(base + offset, pointer ? appendResolved(pointer) : 0);
}

void QuonEngine::forgetResolvedPtrs(const byte *data, uint32 size) {
	forgetToldFaults(data, size);
	// Handles stay numbers, but those into a released member name nothing any more. Only the
	// addresses inside it are visited, and each leaves the index with its handles.
	if (_handleIndexDropped) {
		for (uint32 i = 0; i < _resolvedPtrs.size(); i++) {
			const byte *p = _resolvedPtrs[i];
			if (p && p >= data && p <= data + size)
				releaseHandle(i);
		}
		_forgetSteps += _resolvedPtrs.size();
		return;
	}
	std::map<const byte *, HandlesAt>::iterator at = _handlesAt.lower_bound(data);
	while (at != _handlesAt.end() && at->first <= data + size) {
		releaseHandle(at->second.first);
		for (uint32 index : at->second.more)
			releaseHandle(index);
		_forgetSteps += 1 + at->second.more.size();
		at = _handlesAt.erase(at);
	}
}

} // End of namespace Quon
