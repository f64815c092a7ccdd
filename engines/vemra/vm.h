#ifndef VEMRA_VM_H
#define VEMRA_VM_H

// The byte-code machine: sparse main memory of 256-byte blocks, tagged 32-bit values, two
// preallocated execution contexts with their own stacks, the execute loop and the disassembler.
//
// Every word in VM memory, on a VM stack and in byte code is 32-bit little-endian.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/str.h"
#include "common/types.h"
#include "common/util.h"

namespace Vemra {

class VM {
public:
	// Memory types, the two top bits of a ValAddr.
	enum MemType {
		REF_NONE = 0,   // a plain number: reads give 0, writes are ignored
		REF_STACK = 1,  // a byte of the running context's stack
		REF_OBJMEM = 2, // a byte of the running object's storage
		REF_MEMORY = 3  // a byte of main memory
	};

	enum {
		kBlockSize = 256,
		kStackSize = 256,
		kStackStart = 128,
		kOpCount = 56
	};

	// The instructions scripts may run between two refills of the budget (the engine refills
	// it at every step and when it enters a module). A script still running when the budget
	// is spent is stopped with a warning (as are the scripts after it until the next refill),
	// so that a script that never ends cannot hold the engine away from the host. A system
	// call whose work grows with the data (a path search over the grid, a save written)
	// spends the instructions its work is worth (spendBudget), so that a loop of them is
	// stopped as soon as a loop of plain instructions.
	enum {
		kInstructionBudget = 1 << 18
	};
	// Scripts run by system calls of scripts share the budget; no more than this many runs
	// nest inside each other (a table whose script runs the table again would nest until the
	// stack ends): a run that would go deeper ends the step's scripts with a warning.
	enum {
		kMaxRunDepth = 64
	};

	// A register: memory type in bits 31..30, offset in bits 29..0.
	class ValAddr {
	public:
		ValAddr() : value(0) {}
		explicit ValAddr(uint32 v) : value(v) {}
		uint32 getVal() const { return value; }
		void setVal(uint32 v) { value = v; }
		uint32 getMemType() const { return value >> 30; }
		uint32 getOffset() const { return value & 0x3FFFFFFF; }
		void setMemType(uint32 t) { value = (value & 0x3FFFFFFF) | (t << 30); }
		void setOffset(uint32 o) { value = (value & 0xC0000000) | (o & 0x3FFFFFFF); }
		void setAddress(uint32 t, uint32 o) { value = (t << 30) | (o & 0x3FFFFFFF); }

		uint32 value;
	};

	struct MemoryBlock {
		MemoryBlock() : address(0) { memset(data, 0, sizeof(data)); }
		uint32 address;
		byte data[kBlockSize];
	};

	// A cursor on main memory that keeps the last block it used.
	class MemAccess {
	public:
		explicit MemAccess(VM &owner) : vm(owner), block(nullptr), generation(0) {}
		uint8 getU8(uint32 address);
		uint32 getU32(uint32 address);
		void setU8(uint32 address, uint8 value);
		void setU32(uint32 address, uint32 value);
		void reset() { block = nullptr; }

	private:
		bool cached(uint32 address) const;
		void lookUp(uint32 address);
		void lookUpOrCreate(uint32 address);

		VM &vm;
		MemoryBlock *block;
		// The VM's memory generation the cached block belongs to: a cursor of any context
		// drops its block once clearMemory has released it.
		uint32 generation;
	};

	// One execution context: registers, its own stack and two cursors (reads, writes).
	class Context {
	public:
		explicit Context(VM &owner);

		uint32 execute(uint32 address, byte *objectMemory);

		uint8 getMem8(uint32 type, uint32 offset);
		uint8 getMem8(ValAddr addr) { return getMem8(addr.getMemType(), addr.getOffset()); }
		uint32 getMem32(uint32 type, uint32 offset);
		uint32 getMem32(ValAddr addr) { return getMem32(addr.getMemType(), addr.getOffset()); }
		void setMem8(uint32 type, uint32 offset, uint8 value);
		void setMem8(ValAddr addr, uint8 value) { setMem8(addr.getMemType(), addr.getOffset(), value); }
		void setMem32(uint32 type, uint32 offset, uint32 value);
		void setMem32(ValAddr addr, uint32 value) { setMem32(addr.getMemType(), addr.getOffset(), value); }
		Common::String getString(uint32 type, uint32 offset, uint32 maxLength);
		Common::String getString(ValAddr addr, uint32 maxLength) { return getString(addr.getMemType(), addr.getOffset(), maxLength); }

		void push32(uint32 value);
		uint32 pop32();
		void pushReg(ValAddr reg) { push32(reg.getVal()); }
		ValAddr popReg() { return ValAddr(pop32()); }

		VM &vm;
		bool inUse;
		uint32 pc;
		ValAddr eax, edx, tmp;
		byte *objMem;
		// Length of the storage objMem points at; type-2 accesses outside it read 0 and write
		// nothing. The engine sets it with the storage.
		uint32 objMemSize;
		byte stack[kStackSize];
		int32 sp;
		// A push or pop left the stack: nothing was moved and the execution ends with 0.
		bool stackFault;
		MemAccess readAccess, writeAccess;

	private:
		typedef void (Context::*OpFunc)();
		static const OpFunc kOps[kOpCount];
		uint32 imm() { return readAccess.getU32(pc); }
		// Whether a 4-byte push or pop at the offset stays inside the stack; a stack fault
		// otherwise, which ends the execution.
		bool stackWordInside(int32 offset);

		void opExit() {}
		void opCmpEq();
		void opCmpNe();
		void opCmpLe();
		void opCmpLeq();
		void opCmpGr();
		void opCmpGreq();
		void opCmpNae();
		void opCmpNa();
		void opCmpA();
		void opCmpAe();
		void opBr();
		void opJmp();
		void opAddSp();
		void opStoreByteEdi();
		void opStoreByteEbx();
		void opStoreDwordEdi();
		void opStoreDwordEbx();
		void opRet();
		void opRetN();
		void opMovEdxEax();
		void opAdd();
		void opMul();
		void opOr();
		void opXor();
		void opAnd();
		void opNeg();
		void opSar();
		void opShl();
		void opMovEaxImm();
		void opInc();
		void opDec();
		void opXchg();
		void opPush();
		void opPop();
		void opLeaEdi();
		void opLeaEbx();
		void opLeaSp();
		void opStoreByteEdx();
		void opStoreDwordEdx();
		void opShl2();
		void opAdd4();
		void opSub4();
		void opXchgStack();
		void opNegAdd();
		void opDiv();
		void opLoadByteEdi();
		void opLoadByteEbx();
		void opLoadDwordEdi();
		void opLoadDwordEbx();
		void opLoadByteEax();
		void opLoadDwordEax();
		void opCall();
		void opCallFunc();
		void opCallEdx();
	};

	// One executed instruction, for opLog.
	struct OpLog {
		uint32 address;
		uint32 op;
		uint32 sp;
	};

	typedef void (*Callback)(void *arg, Context *context, uint32 call);

	VM(void *callbackArg, Callback callback);
	~VM();

	static uint32 getU32(const byte *p);
	static int32 getS32(const byte *p);
	static void setU32(byte *p, uint32 value);

	MemAccess &memory() { return memAccess; }
	MemoryBlock *findMemoryBlock(uint32 address);
	MemoryBlock *createBlock(uint32 address);
	void writeMemory(uint32 address, const byte *bytes, uint32 length);
	void zeroMemory(uint32 address, uint32 length);
	void readMemBlocks(byte *buffer, uint32 address, uint32 length);
	Common::Array<byte> readMemBlocks(uint32 address, uint32 length);
	Common::String readMemString(uint32 address, uint32 maxLength);
	void clearMemory();
	uint32 blockCount() const { return blocks.size(); }

	uint32 doScript(uint32 address, byte *objectMemory, uint32 objectMemorySize = 0);
	void refillBudget();
	bool budgetSpent() const { return instructionsLeft == 0; }
	void spendBudget(uint32 instructions) { instructionsLeft -= MIN(instructions, instructionsLeft); }
	uint32 budgetLeft() const { return instructionsLeft; }

	Common::String decodeOp(uint32 address, uint32 *length);
	Common::String disassembly(uint32 address);
	void printDisassembly(uint32 address);
	Common::String opLog(const Common::Array<OpLog> &entries);
	// Folder the debug dumps are written in (empty: the current folder).
	void setDumpDir(const Common::Path &dir) { dumpDir = dir; }
	const Common::Path &getDumpDir() const { return dumpDir; }

	bool needReload;
	// Counts clearMemory calls.
	uint32 memoryGeneration;
	// How many temporary contexts nested runs have made so far.
	uint32 extraContextsMade;

private:
	friend class Context;

	// Ends the script at address on a spent budget; warns once per refill, and not again for
	// the script stopped last.
	void stopScript(uint32 address);

	// Node-based: blocks never move until clearMemory, so cursors may keep pointers to them.
	typedef Common::HashMap<uint32, MemoryBlock> BlockMap;
	BlockMap blocks;
	MemAccess memAccess;
	Context contexts[2];
	void *callbackArg;
	Callback callback;
	Common::Path dumpDir;
	uint32 instructionsLeft;
	uint32 runDepth;
	bool stopReported;
	uint32 lastStopped;
	// A division by 0 is told once a run: a script doing it at every step would tell it as often.
	bool divisionTold = false;
};

} // End of namespace Vemra

#endif
