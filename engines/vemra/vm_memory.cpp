// Main memory, the cursors and the typed accesses of a context.

#include "vemra/vm.h"

#include "common/endian.h"
#include "common/textconsole.h"

namespace Vemra {

uint32 VM::getU32(const byte *p) {
	return READ_LE_UINT32(p);
}

int32 VM::getS32(const byte *p) {
	return (int32)READ_LE_UINT32(p);
}

void VM::setU32(byte *p, uint32 value) {
	WRITE_LE_UINT32(p, value);
}

// Blocks are keyed by their address with the low eight bits cleared, so 0x1234 is looked up as
// 0x1200. Null means that nothing has created the block yet, and readers treat that as 256 zero
// bytes.
VM::MemoryBlock *VM::findMemoryBlock(uint32 address) {
	BlockMap::iterator it = blocks.find(address & ~0xFFu);
	return it == blocks.end() ? nullptr : &it->second;
}

// Block addresses must stay valid while other blocks are added, because a MemAccess keeps the
// returned pointer until clearMemory() changes the generation.
VM::MemoryBlock *VM::createBlock(uint32 address) {
	const uint32 key = address & ~0xFFu;
	BlockMap::iterator it = blocks.find(key);
	if (it != blocks.end())
		return &it->second;
	MemoryBlock &block = blocks[key];
	block.address = key;
	return &block;
}

// A zero length still creates the block that holds the address. Otherwise the range is split at
// block borders: 0x20 bytes at 0x12F0 put 0x10 bytes at offset 0xF0 of block 0x1200 and 0x10 at
// offset 0 of block 0x1300.
void VM::writeMemory(uint32 address, const byte *bytes, uint32 length) {
	if (length == 0) {
		createBlock(address);
		return;
	}
	uint32 copied = 0;
	// The end needs 64 bits: for 0x100 bytes at 0xFFFFFF00 a 32-bit sum would be 0 and the loop
	// would not run at all.
	const uint64 end = (uint64)address + length;
	for (uint64 b = address & ~0xFFu; b < end; b += kBlockSize) {
		MemoryBlock *block = createBlock((uint32)b);
		const uint32 chunk = MIN<uint32>(length - copied, (uint32)(b + kBlockSize - address - copied));
		memcpy(block->data + (address + copied - (uint32)b), bytes + copied, chunk);
		copied += chunk;
	}
}

void VM::zeroMemory(uint32 address, uint32 length) {
	uint32 copied = 0;
	const uint64 end = (uint64)address + length;
	for (uint64 b = address & ~0xFFu; b < end; b += kBlockSize) {
		const uint32 chunk = MIN<uint32>(length - copied, (uint32)(b + kBlockSize - address - copied));
		// A missing block already reads as zero, so it is skipped rather than created.
		if (MemoryBlock *block = findMemoryBlock((uint32)b))
			memset(block->data + (address + copied - (uint32)b), 0, chunk);
		copied += chunk;
	}
}

// The buffer must have room for length bytes. Gaps between existing blocks are filled with zeros,
// and reading creates no blocks.
void VM::readMemBlocks(byte *buffer, uint32 address, uint32 length) {
	uint32 copied = 0;
	const uint64 end = (uint64)address + length;
	for (uint64 b = address & ~0xFFu; b < end; b += kBlockSize) {
		const uint32 chunk = MIN<uint32>(length - copied, (uint32)(b + kBlockSize - address - copied));
		if (MemoryBlock *block = findMemoryBlock((uint32)b))
			memcpy(buffer + copied, block->data + (address + copied - (uint32)b), chunk);
		else
			memset(buffer + copied, 0, chunk);
		copied += chunk;
	}
}

Common::Array<byte> VM::readMemBlocks(uint32 address, uint32 length) {
	Common::Array<byte> out;
	out.resize(length);
	if (length)
		readMemBlocks(out.data(), address, length);
	return out;
}

Common::String VM::readMemString(uint32 address, uint32 maxLength) {
	(void)maxLength; // main-memory strings run to their terminating zero
	Common::String s;
	MemoryBlock *block = findMemoryBlock(address);
	uint32 i = address & 0xFF;
	while (block) {
		const byte c = block->data[i];
		if (c == 0)
			break;
		s += (char)c;
		if (++i == kBlockSize) {
			// The last block of the address space has no successor.
			if (block->address == 0xFFFFFF00)
				break;
			// A missing successor gives null and ends the string, just as the zero byte it stands
			// for would.
			block = findMemoryBlock(block->address + kBlockSize);
			i = 0;
		}
	}
	return s;
}

// Clearing the map leaves the accessors of the contexts with pointers to freed blocks. The new
// generation makes cached() reject those pointers, so the two steps belong together.
void VM::clearMemory() {
	blocks.clear();
	memoryGeneration++;
	memAccess.reset();
}

bool VM::MemAccess::cached(uint32 address) const {
	// The generation has to be compared before block->address is read, since the block of an older
	// generation is gone. The upper limit is 64 bits wide because the end of block 0xFFFFFF00
	// would wrap to 0.
	return block && generation == vm.memoryGeneration && block->address <= address && (uint64)address < (uint64)block->address + kBlockSize;
}

// A miss leaves block null, which cached() never accepts, so the next access searches again and
// finds a block created meanwhile through another accessor.
void VM::MemAccess::lookUp(uint32 address) {
	if (cached(address))
		return;
	block = vm.findMemoryBlock(address);
	generation = vm.memoryGeneration;
}

// After a miss lookUp() has already stored the current generation, so the block created here
// counts as cached at once. Block is never null on return.
void VM::MemAccess::lookUpOrCreate(uint32 address) {
	lookUp(address);
	if (!block)
		block = vm.createBlock(address);
}

uint8 VM::MemAccess::getU8(uint32 address) {
	lookUp(address);
	return block ? block->data[address - block->address] : 0;
}

// Bytes in missing blocks count as zero. A word at 0x12FE takes its two low bytes from block
// 0x1200 and, at k = 2, its two high bytes from offset 0 of block 0x1300.
uint32 VM::MemAccess::getU32(uint32 address) {
	lookUp(address);
	if (!block)
		return 0;
	uint32 i = address - block->address;
	if (i <= kBlockSize - 4)
		return READ_LE_UINT32(block->data + i);
	const MemoryBlock *b = block;
	uint32 value = b->data[i];
	for (uint32 k = 1; k < 4; k++) {
		if (++i == kBlockSize) {
			if (b->address == 0xFFFFFF00)
				break;
			b = vm.findMemoryBlock(address + k);
			if (!b)
				break;
			i = 0;
		}
		value |= (uint32)b->data[i] << (8 * k);
	}
	return value;
}

void VM::MemAccess::setU8(uint32 address, uint8 value) {
	lookUpOrCreate(address);
	block->data[address - block->address] = value;
}

void VM::MemAccess::setU32(uint32 address, uint32 value) {
	lookUpOrCreate(address);
	uint32 i = address - block->address;
	if (i <= kBlockSize - 4) {
		WRITE_LE_UINT32(block->data + i, value);
		return;
	}
	// The walk uses a local pointer, so the cached block remains the one that holds the first
	// byte.
	MemoryBlock *b = block;
	b->data[i] = (byte)value;
	for (uint32 k = 1; k < 4; k++) {
		if (++i == kBlockSize) {
			// A word never wraps from the top of the address space to its bottom.
			if (b->address == 0xFFFFFF00)
				break;
			b = vm.createBlock(address + k);
			i = 0;
		}
		b->data[i] = (byte)(value >> (8 * k));
	}
}

// Reads and writes cache their blocks separately, so copying between two blocks does not make them
// displace each other. With sp at 0 push32() has no room, so sp must be set before the first push.
VM::Context::Context(VM &owner)
	: vm(owner), inUse(false), pc(0), objMem(nullptr), objMemSize(0), sp(0), stackFault(false), readAccess(owner), writeAccess(owner) {
	memset(stack, 0, sizeof(stack));
}

// An offset outside the stack is fatal, while one outside the object memory, a missing object
// memory or an unknown type reads as 0.
uint8 VM::Context::getMem8(uint32 type, uint32 offset) {
	switch (type) {
	case REF_STACK:
		if (offset > 255)
			error("getMem8(): Out of bounds read, memType: REF_STACK  offset: 0x%02X", offset);
		return stack[offset];
	case REF_OBJMEM:
		return (objMem && offset < objMemSize) ? objMem[offset] : 0;
	case REF_MEMORY:
		return readAccess.getU8(offset);
	default:
		return 0;
	}
}

uint32 VM::Context::getMem32(uint32 type, uint32 offset) {
	switch (type) {
	case REF_STACK:
		if (offset > 251)
			error("getMem32(): Out of bounds read, memType: REF_STACK  offset: 0x%02X", offset);
		return READ_LE_UINT32(stack + offset);
	case REF_OBJMEM:
		// The size is tested first because objMemSize - 4 is unsigned and would wrap to a huge
		// limit for a smaller object.
		return (objMem && objMemSize >= 4 && offset <= objMemSize - 4) ? READ_LE_UINT32(objMem + offset) : 0;
	case REF_MEMORY:
		return readAccess.getU32(offset);
	default:
		return 0;
	}
}

void VM::Context::setMem8(uint32 type, uint32 offset, uint8 value) {
	switch (type) {
	case REF_STACK:
		if (offset > 255)
			error("setMem8(): Out of bounds write, memType: REF_STACK  offset: 0x%02X", offset);
		stack[offset] = value;
		break;
	case REF_OBJMEM:
		if (objMem && offset < objMemSize)
			objMem[offset] = value;
		break;
	case REF_MEMORY:
		writeAccess.setU8(offset, value);
		break;
	default:
		break;
	}
}

void VM::Context::setMem32(uint32 type, uint32 offset, uint32 value) {
	switch (type) {
	case REF_STACK:
		if (offset > 251)
			error("setMem32(): Out of bounds write, memType: REF_STACK  offset: 0x%02X", offset);
		WRITE_LE_UINT32(stack + offset, value);
		break;
	case REF_OBJMEM:
		if (objMem && objMemSize >= 4 && offset <= objMemSize - 4)
			WRITE_LE_UINT32(objMem + offset, value);
		break;
	case REF_MEMORY:
		writeAccess.setU32(offset, value);
		break;
	default:
		break;
	}
}

namespace {

// The zero-terminated string at p, cut to maxLength, never reading past limit bytes.
Common::String boundedString(const byte *p, uint32 limit, uint32 maxLength) {
	Common::String s;
	for (uint32 i = 0; i < limit && i < maxLength && p[i]; i++)
		s += (char)p[i];
	return s;
}

} // End of anonymous namespace

// The length limit holds for the stack and object memory only. Those strings also end at the end
// of their area if no zero byte comes first.
Common::String VM::Context::getString(uint32 type, uint32 offset, uint32 maxLength) {
	switch (type) {
	case REF_MEMORY:
		return vm.readMemString(offset, maxLength);
	case REF_STACK:
		if (offset > 255)
			error("getString(): Out of bounds read, memType: REF_STACK  offset: 0x%02X", offset);
		return boundedString(stack + offset, kStackSize - offset, maxLength);
	case REF_OBJMEM:
		if (!objMem || offset >= objMemSize)
			return Common::String();
		return boundedString(objMem + offset, objMemSize - offset, maxLength);
	default:
		return Common::String();
	}
}

// The offset is signed so that a stack pointer below 0 is caught as well. The flag stays set,
// which keeps the warning to the first fault, and the caller then leaves sp and the stack
// unchanged.
bool VM::Context::stackWordInside(int32 offset) {
	if (offset >= 0 && offset <= kStackSize - 4)
		return true;
	// A script that runs its stack pointer out of the 256 stack bytes is stopped.
	if (!stackFault)
		warning("VM stack out of bounds at %x, sp %d", pc, offset);
	stackFault = true;
	return false;
}

// The stack grows downwards and sp points at the last pushed word. From sp 256 a push stores at
// 252 to 255 and leaves sp at 252; pop32() reads there and returns sp to 256.
void VM::Context::push32(uint32 value) {
	if (!stackWordInside(sp - 4))
		return;
	sp -= 4;
	WRITE_LE_UINT32(stack + sp, value);
}

uint32 VM::Context::pop32() {
	if (!stackWordInside(sp))
		return 0;
	const uint32 value = READ_LE_UINT32(stack + sp);
	sp += 4;
	return value;
}

} // End of namespace Vemra
