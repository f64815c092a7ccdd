// The execute loop, its instruction table and the choice of a free context.

#include "vemra/vm.h"

#include "common/ptr.h"
#include "common/textconsole.h"

namespace Vemra {

// Runs byte code: doScript picks a context that is not suspended, and execute fetches opcodes and
// dispatches them through kOps until the script exits or is stopped. Two-operand instructions take
// the left value from edx and the right one from eax, and leave their result in eax. While a
// handler runs, pc stands on the byte after the opcode, where imm() reads the operand; the handler
// itself must move pc past it. Scripts started from system calls draw on the same
// instructionsLeft, so once it is spent the outer runs stop as well, unless it is refilled.
VM::VM(void *arg, Callback func)
	: needReload(false), memoryGeneration(0), extraContextsMade(0), memAccess(*this), contexts{ Context(*this), Context(*this) },
	  callbackArg(arg), callback(func), instructionsLeft(kInstructionBudget), runDepth(0), stopReported(false), lastStopped(0xFFFFFFFF) {
}

// lastStopped is kept, so a script that overruns at every step is not reported again each time.
void VM::refillBudget() {
	instructionsLeft = kInstructionBudget;
	stopReported = false;
}

void VM::stopScript(uint32 address) {
	if (stopReported)
		return;
	// Set even when the warning below is left out: further scripts stopped before the next refill
	// stay silent too.
	stopReported = true;
	if (address == lastStopped)
		return;
	lastStopped = address;
	warning("The script at 0x%X was stopped: the scripts of this step did the work of %u instructions", address,
	        (uint32)kInstructionBudget);
}

VM::~VM() {
}

uint32 VM::doScript(uint32 address, byte *objectMemory, uint32 objectMemorySize) {
	if (needReload)
		return 0;
	if (runDepth >= kMaxRunDepth) {
		// Emptying the budget makes the outer runs stop at their next instruction; stopReported
		// keeps them from adding a warning of their own.
		instructionsLeft = 0;
		if (!stopReported) {
			stopReported = true;
			lastStopped = address;
			warning("The script at 0x%X was stopped: %u scripts of this step ran inside each other", address,
			        (uint32)kMaxRunDepth);
		}
		return 0;
	}
	runDepth++;
	uint32 result;
	Context *free = nullptr;
	for (Context &c : contexts) {
		if (!c.inUse) {
			free = &c;
			break;
		}
	}
	if (free) {
		// Marks the context as taken while it executes, so that a script started by one of its
		// system calls cannot overwrite its registers and stack.
		free->inUse = true;
		free->objMemSize = objectMemorySize;
		result = free->execute(address, objectMemory);
		free->inUse = false;
	} else {
		// Both contexts are suspended in system calls: a nested run gets a context of its own.
		extraContextsMade++;
		// Runs nested 64 deep use the two fixed contexts and 62 of these, each deleted when its
		// run ends.
		Common::ScopedPtr<Context> extra(new Context(*this));
		extra->inUse = true;
		extra->objMemSize = objectMemorySize;
		result = extra->execute(address, objectMemory);
	}
	runDepth--;
	return result;
}

// Indexed by opcode. Entry 0 only fills its place, since execute returns on opcode 0 before
// dispatching. Opcodes 35 and 36 share one handler.
const VM::Context::OpFunc VM::Context::kOps[kOpCount] = {
	&Context::opExit, &Context::opCmpEq, &Context::opCmpNe, &Context::opCmpLe, &Context::opCmpLeq,
	&Context::opCmpGr, &Context::opCmpGreq, &Context::opCmpNae, &Context::opCmpNa, &Context::opCmpA,
	&Context::opCmpAe, &Context::opBr, &Context::opJmp, &Context::opAddSp, &Context::opStoreByteEdi,
	&Context::opStoreByteEbx, &Context::opStoreDwordEdi, &Context::opStoreDwordEbx, &Context::opRet,
	&Context::opRetN, &Context::opMovEdxEax, &Context::opAdd, &Context::opMul, &Context::opOr,
	&Context::opXor, &Context::opAnd, &Context::opNeg, &Context::opSar, &Context::opShl,
	&Context::opMovEaxImm, &Context::opInc, &Context::opDec, &Context::opXchg, &Context::opPush,
	&Context::opPop, &Context::opLeaEdi, &Context::opLeaEdi, &Context::opLeaEbx, &Context::opLeaSp,
	&Context::opStoreByteEdx, &Context::opStoreDwordEdx, &Context::opShl2, &Context::opAdd4,
	&Context::opSub4, &Context::opXchgStack, &Context::opNegAdd, &Context::opDiv, &Context::opLoadByteEdi,
	&Context::opLoadByteEbx, &Context::opLoadDwordEdi, &Context::opLoadDwordEbx, &Context::opLoadByteEax,
	&Context::opLoadDwordEax, &Context::opCall, &Context::opCallFunc, &Context::opCallEdx
};

// Returns eax when the script exits, and 0 when it is stopped by a reload, a spent budget or a
// stack fault. eax and edx are not set here, so a script starts with what the context last held.
uint32 VM::Context::execute(uint32 address, byte *objectMemory) {
	pc = address;
	objMem = objectMemory;
	readAccess.reset();
	writeAccess.reset();
	// The middle of the stack, with 128 bytes on either side.
	sp = kStackStart;
	stackFault = false;
	for (;;) {
		// Tested before every instruction because a system call may have set it during the
		// previous one.
		if (vm.needReload)
			return 0;
		// Tested before the decrement, as the unsigned counter would otherwise wrap from 0 to its
		// maximum.
		if (vm.instructionsLeft == 0) {
			vm.stopScript(address);
			return 0;
		}
		vm.instructionsLeft--;
		const uint8 op = readAccess.getU8(pc);
		pc++;
		if (op == 0 || op >= kOpCount)
			return eax.getVal();
		(this->*kOps[op])();
		if (stackFault)
			return 0;
	}
}

namespace {

uint32 flag(bool b) {
	return b ? 1 : 0;
}

uint32 signExtend8(uint8 b) {
	return (uint32)(int32)(int8)b;
}

} // End of anonymous namespace

void VM::Context::opCmpEq() { eax.setVal(flag(edx.getVal() == eax.getVal())); }
void VM::Context::opCmpNe() { eax.setVal(flag(edx.getVal() != eax.getVal())); }
void VM::Context::opCmpLe() { eax.setVal(flag((int32)edx.getVal() < (int32)eax.getVal())); }
void VM::Context::opCmpLeq() { eax.setVal(flag((int32)edx.getVal() <= (int32)eax.getVal())); }
void VM::Context::opCmpGr() { eax.setVal(flag((int32)edx.getVal() > (int32)eax.getVal())); }
void VM::Context::opCmpGreq() { eax.setVal(flag((int32)edx.getVal() >= (int32)eax.getVal())); }
void VM::Context::opCmpNae() { eax.setVal(flag(edx.getVal() < eax.getVal())); }
void VM::Context::opCmpNa() { eax.setVal(flag(edx.getVal() <= eax.getVal())); }
void VM::Context::opCmpA() { eax.setVal(flag(edx.getVal() > eax.getVal())); }
void VM::Context::opCmpAe() { eax.setVal(flag(edx.getVal() >= eax.getVal())); }

// Branches when eax is 0 and falls through otherwise. The distance is added while pc is still on
// the operand, so it counts from there.
void VM::Context::opBr() {
	if (eax.getVal() == 0)
		pc += imm();
	else
		pc += 4;
}

void VM::Context::opJmp() { pc += imm(); }

void VM::Context::opAddSp() {
	sp += (int32)imm();
	pc += 4;
}

void VM::Context::opStoreByteEdi() {
	setMem8(REF_MEMORY, imm(), (uint8)eax.getVal());
	pc += 4;
}

void VM::Context::opStoreByteEbx() {
	setMem8(REF_OBJMEM, imm(), (uint8)eax.getVal());
	pc += 4;
}

void VM::Context::opStoreDwordEdi() {
	setMem32(REF_MEMORY, imm(), eax.getVal());
	pc += 4;
}

void VM::Context::opStoreDwordEbx() {
	setMem32(REF_OBJMEM, imm(), eax.getVal());
	pc += 4;
}

// opCall pushes the address of its operand, not of the next instruction; the 4 added here skips
// that operand.
void VM::Context::opRet() { pc = pop32() + 4; }

void VM::Context::opRetN() {
	tmp = popReg();
	// pc still points at this instruction's own operand, so the stack adjustment must be read
	// before pc is replaced.
	sp += (int32)imm();
	pc = tmp.getVal() + 4;
}

void VM::Context::opMovEdxEax() { edx = eax; }
void VM::Context::opAdd() { eax.setVal(eax.getVal() + edx.getVal()); }
void VM::Context::opMul() { eax.setVal(eax.getVal() * edx.getVal()); }
void VM::Context::opOr() { eax.setVal(eax.getVal() | edx.getVal()); }
void VM::Context::opXor() { eax.setVal(eax.getVal() ^ edx.getVal()); }
void VM::Context::opAnd() { eax.setVal(eax.getVal() & edx.getVal()); }
void VM::Context::opNeg() { eax.setVal(0u - eax.getVal()); }

void VM::Context::opSar() {
	// The count is eax modulo 64. Shifting a 32-bit value by 32 or more is undefined in C++, so
	// 32..63 are handled apart and leave only the sign: a count of 40 gives 0 or 0xFFFFFFFF, while
	// 64 becomes 0 and returns edx unchanged.
	const uint32 n = eax.getVal() & 0xFF & 63;
	const int32 v = (int32)edx.getVal();
	if (n >= 32)
		eax.setVal(v < 0 ? 0xFFFFFFFF : 0);
	else
		eax.setVal((uint32)(v >> n));
}

void VM::Context::opShl() {
	const uint32 n = eax.getVal() & 0xFF & 63;
	eax.setVal(n >= 32 ? 0 : edx.getVal() << n);
}

void VM::Context::opMovEaxImm() {
	eax.setVal(imm());
	pc += 4;
}

void VM::Context::opInc() { eax.setVal(eax.getVal() + 1); }
void VM::Context::opDec() { eax.setVal(eax.getVal() - 1); }

void VM::Context::opXchg() {
	tmp = eax;
	eax = edx;
	edx = tmp;
}

void VM::Context::opPush() { pushReg(eax); }
void VM::Context::opPop() { edx = popReg(); }

void VM::Context::opLeaEdi() {
	eax.setAddress(REF_MEMORY, imm());
	pc += 4;
}

void VM::Context::opLeaEbx() {
	eax.setAddress(REF_OBJMEM, imm());
	pc += 4;
}

void VM::Context::opLeaSp() {
	// The address is fixed with the sp of this moment; later pushes and pops do not move it.
	eax.setAddress(REF_STACK, imm() + (uint32)sp);
	pc += 4;
}

void VM::Context::opStoreByteEdx() { setMem8(edx, (uint8)eax.getVal()); }
void VM::Context::opStoreDwordEdx() { setMem32(edx, eax.getVal()); }
void VM::Context::opShl2() { eax.setVal(eax.getVal() << 2); }
void VM::Context::opAdd4() { eax.setVal(eax.getVal() + 4); }
void VM::Context::opSub4() { eax.setVal(eax.getVal() - 4); }

void VM::Context::opXchgStack() {
	tmp = popReg();
	pushReg(eax);
	eax = tmp;
}

void VM::Context::opNegAdd() { eax.setVal(edx.getVal() - eax.getVal()); }

void VM::Context::opDiv() {
	tmp = eax;
	const int32 divisor = (int32)tmp.getVal();
	if (divisor == 0) {
		if (!vm.divisionTold)
			warning("Division by 0 at %x", pc);
		vm.divisionTold = true;
		// eax and edx keep their values, and the script goes on.
		return;
	}
	const int32 dividend = (int32)edx.getVal();
	// Kept apart because this division overflows, which is undefined in C++ and traps on some
	// processors.
	if (dividend == INT32_MIN && divisor == -1) {
		// The quotient does not fit: it wraps, with no remainder.
		eax.setVal((uint32)INT32_MIN);
		edx.setVal(0);
		return;
	}
	eax.setVal((uint32)(dividend / divisor));
	edx.setVal((uint32)(dividend % divisor));
}

void VM::Context::opLoadByteEdi() {
	// Bytes load as signed: 0x80 becomes 0xFFFFFF80. A script that wants 0..255 has to mask the
	// result.
	eax.setVal(signExtend8(getMem8(REF_MEMORY, imm())));
	pc += 4;
}

void VM::Context::opLoadByteEbx() {
	eax.setVal(signExtend8(getMem8(REF_OBJMEM, imm())));
	pc += 4;
}

void VM::Context::opLoadDwordEdi() {
	eax.setVal(getMem32(REF_MEMORY, imm()));
	pc += 4;
}

void VM::Context::opLoadDwordEbx() {
	eax.setVal(getMem32(REF_OBJMEM, imm()));
	pc += 4;
}

void VM::Context::opLoadByteEax() { eax.setVal(signExtend8(getMem8(eax))); }
void VM::Context::opLoadDwordEax() { eax.setVal(getMem32(eax)); }

void VM::Context::opCall() {
	push32(pc);
	pc = imm();
}

void VM::Context::opCallFunc() {
	// eax holds the call number when the callback starts, so a callback that leaves eax alone
	// gives that number back as the result. pc is already past the operand, and the run resumes
	// there.
	eax.setVal(imm());
	pc += 4;
	if (vm.callback)
		vm.callback(vm.callbackArg, this, eax.getVal());
}

void VM::Context::opCallEdx() {
	push32(pc);
	pc = edx.getVal();
}

} // End of namespace Vemra
