// The byte-code machine: memory and its accessors, the instruction set, nested runs and the
// disassembler.

#include <gtest/gtest.h>

#include "common/file.h"
#include "common/fs.h"
#include "testing/testing.h"

#include "fixtures/vm_assembler.h"
#include "vemra/vm.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

TEST(VemraVMMemory, TaggedValues) {
	VM::ValAddr a;
	EXPECT_EQ(0u, a.getVal());
	a.setAddress(3, 0x1000);
	EXPECT_EQ(0xC0001000u, a.getVal());
	EXPECT_EQ(3u, a.getMemType());
	EXPECT_EQ(0x1000u, a.getOffset());
	a.setOffset(0x40000005); // only the low 30 bits are kept, the type stays
	EXPECT_EQ(0xC0000005u, a.getVal());
	a.setMemType(1);
	EXPECT_EQ(0x40000005u, a.getVal());
}

TEST(VemraVMMemory, WordsAcrossBlocksAndSparseBulkOperations) {
	VM vm(nullptr, nullptr);
	VM::MemAccess &m = vm.memory();
	// Reads never create blocks.
	EXPECT_EQ(0u, m.getU32(0x500));
	EXPECT_EQ(0u, m.getU8(0x5FF));
	EXPECT_EQ(0u, vm.blockCount());

	// A word at offset 253 takes three bytes from its block and one from the next.
	const byte first[3] = { 0x11, 0x22, 0x33 };
	vm.writeMemory(0x1FD, first, 3);
	EXPECT_EQ(0x00332211u, m.getU32(0x1FD)); // no next block: the top byte stays 0
	EXPECT_EQ(1u, vm.blockCount());
	const byte next = 0x44;
	vm.writeMemory(0x200, &next, 1);
	EXPECT_EQ(0x44332211u, m.getU32(0x1FD));

	// A word at offset 254 creates the next block for its two high bytes.
	m.setU32(0x3FE, 0xA1B2C3D4);
	ASSERT_TRUE(vm.findMemoryBlock(0x400));
	EXPECT_EQ(0xB2u, vm.findMemoryBlock(0x400)->data[0]);
	EXPECT_EQ(0xA1u, vm.findMemoryBlock(0x400)->data[1]);
	EXPECT_EQ(0xA1B2C3D4u, m.getU32(0x3FE));

	// zeroMemory creates nothing; readMemBlocks fills missing blocks with zeros.
	const uint32 before = vm.blockCount();
	vm.zeroMemory(0x10000, 0x300);
	EXPECT_EQ(before, vm.blockCount());
	vm.zeroMemory(0x3FF, 2);
	EXPECT_EQ(0xA10000D4u, m.getU32(0x3FE));
	const Common::Array<byte> got = vm.readMemBlocks(0x1FE, 4);
	EXPECT_EQ((Common::Array<byte>{ 0x22, 0x33, 0x44, 0x00 }), got);
	EXPECT_EQ(Common::Array<byte>(0x300, 0), vm.readMemBlocks(0x20000, 0x300));

	// A write spanning three blocks.
	Common::Array<byte> big(600);
	for (uint i = 0; i < big.size(); i++)
		big[i] = (byte)(i + 1);
	vm.writeMemory(0x7F0, big.data(), big.size());
	EXPECT_EQ(big, vm.readMemBlocks(0x7F0, 600));

	vm.clearMemory();
	EXPECT_EQ(0u, vm.blockCount());
	EXPECT_EQ(0u, m.getU32(0x1FD));
}

TEST(VemraVMMemory, StringsFromEachMemoryType) {
	VM vm(nullptr, nullptr);
	const char text[] = "crossing";
	vm.writeMemory(0x2FC, (const byte *)text, sizeof(text));
	EXPECT_STREQ("crossing", vm.readMemString(0x2FC, 3).c_str()); // main memory is not cut
	vm.writeMemory(0x4FC, (const byte *)text, 4);                // the next block is missing
	EXPECT_STREQ("cros", vm.readMemString(0x4FC, 100).c_str());
	EXPECT_STREQ("", vm.readMemString(0x9000, 100).c_str());

	VM::Context c(vm);
	memcpy(c.stack + 10, "stacked", 8);
	byte obj[8] = { 'o', 'b', 'j', 'e', 'c', 't', 0, 0 };
	c.objMem = obj;
	c.objMemSize = sizeof(obj);
	EXPECT_STREQ("sta", c.getString(VM::REF_STACK, 10, 3).c_str());
	EXPECT_STREQ("obj", c.getString(VM::REF_OBJMEM, 0, 3).c_str());
	EXPECT_STREQ("object", c.getString(VM::REF_OBJMEM, 0, 50).c_str());
	EXPECT_STREQ("crossing", c.getString(VM::REF_MEMORY, 0x2FC, 3).c_str());
	EXPECT_STREQ("", c.getString(VM::REF_NONE, 0x2FC, 3).c_str());
	// A stack string without its zero ends at the top of the stack.
	memset(c.stack + 250, 'z', 6);
	EXPECT_STREQ("zzzzzz", c.getString(VM::REF_STACK, 250, 100).c_str());
}

TEST(VemraVMMemory, TypedAccessBoundsAndMessages) {
	VM vm(nullptr, nullptr);
	VM::Context c(vm);
	c.setMem8(VM::REF_STACK, 255, 0x7A);
	EXPECT_EQ(0x7A, c.getMem8(VM::REF_STACK, 255));
	c.setMem32(VM::REF_STACK, 251, 0x01020304);
	EXPECT_EQ(0x01020304u, c.getMem32(VM::REF_STACK, 251));
	EXPECT_TRUE(Testing::expectFatalError([&] { c.getMem32(VM::REF_STACK, 252); },
	                                      "getMem32(): Out of bounds read, memType: REF_STACK  offset: 0xFC"));
	EXPECT_TRUE(Testing::expectFatalError([&] { c.setMem32(VM::REF_STACK, 252, 1); },
	                                      "setMem32(): Out of bounds write, memType: REF_STACK  offset: 0xFC"));
	EXPECT_TRUE(Testing::expectFatalError([&] { c.getMem8(VM::REF_STACK, 256); },
	                                      "getMem8(): Out of bounds read, memType: REF_STACK  offset: 0x100"));
	EXPECT_TRUE(Testing::expectFatalError([&] { c.setMem8(VM::REF_STACK, 256, 1); },
	                                      "setMem8(): Out of bounds write, memType: REF_STACK  offset: 0x100"));
	EXPECT_TRUE(Testing::expectFatalError([&] { c.getString(VM::REF_STACK, 256, 4); },
	                                      "getString(): Out of bounds read, memType: REF_STACK  offset: 0x100"));

	// Type 0 reads 0 and writes nothing.
	c.setMem32(VM::REF_NONE, 0x10, 5);
	EXPECT_EQ(0u, c.getMem32(VM::REF_NONE, 0x10));
	EXPECT_EQ(0u, vm.blockCount());

	// Object memory is bounded by the object's storage; without storage it reads 0.
	EXPECT_EQ(0u, c.getMem32(VM::REF_OBJMEM, 0));
	c.setMem8(VM::REF_OBJMEM, 0, 1);
	byte obj[12] = { 0 };
	c.objMem = obj;
	c.objMemSize = 8;
	c.setMem32(VM::REF_OBJMEM, 4, 0xCAFEBABE);
	EXPECT_EQ(0xBEu, obj[4]);
	EXPECT_EQ(0xCAu, obj[7]);
	EXPECT_EQ(0xCAFEBABEu, c.getMem32(VM::REF_OBJMEM, 4));
	c.setMem32(VM::REF_OBJMEM, 5, 0x11111111); // would end past the storage
	c.setMem8(VM::REF_OBJMEM, 8, 0x22);
	EXPECT_EQ(0u, c.getMem32(VM::REF_OBJMEM, 5));
	EXPECT_EQ(0u, c.getMem8(VM::REF_OBJMEM, 8));
	EXPECT_EQ(0xCAFEBABEu, c.getMem32(VM::REF_OBJMEM, 4));
	EXPECT_EQ(0u, VM::getU32(obj + 8));

	// Main memory through the context's two cursors.
	c.setMem32(VM::REF_MEMORY, 0x3000, 0x55667788);
	EXPECT_EQ(0x55667788u, c.getMem32(VM::ValAddr(0xC0003000)));
	EXPECT_EQ(0x88, c.getMem8(VM::ValAddr(0xC0003000)));
	// Cursors that cached a block before the memory was cleared do not keep it.
	vm.clearMemory();
	EXPECT_EQ(0u, c.getMem32(VM::REF_MEMORY, 0x3000));
	c.setMem32(VM::REF_MEMORY, 0x3000, 6);
	EXPECT_EQ(6u, vm.memory().getU32(0x3000));
}

TEST(VemraVMMemory, PushAndPopStayInsideTheStack) {
	VM vm(nullptr, nullptr);
	VM::Context c(vm);
	c.sp = 8;
	c.push32(0x01020304);
	EXPECT_EQ(4, c.sp);
	EXPECT_EQ(0x04, c.stack[4]);
	c.push32(0x0A0B0C0D);
	EXPECT_EQ(0, c.sp);
	EXPECT_FALSE(c.stackFault);
	{
		Testing::WarningLog log;
		c.push32(0x99999999); // below the stack
		EXPECT_TRUE(c.stackFault);
		EXPECT_EQ(0, c.sp);
		EXPECT_EQ(0x0A0B0C0Du, VM::getU32(c.stack));
	}
	c.stackFault = false;
	EXPECT_EQ(0x0A0B0C0Du, c.pop32());
	EXPECT_EQ(0x01020304u, c.pop32());
	c.sp = 252;
	EXPECT_EQ(0u, c.pop32());
	EXPECT_EQ(256, c.sp);
	Testing::WarningLog log;
	EXPECT_EQ(0u, c.pop32()); // above the stack
	EXPECT_TRUE(c.stackFault);
	EXPECT_EQ(256, c.sp);
}

struct ScriptCase {
	const char *name;
	std::initializer_list<std::pair<Op, int64>> code; // operand -1: none
	uint32 eax;
	uint32 edx;
};

uint32 runCode(VM &vm, const Assembler &a) {
	a.load(vm);
	return vm.doScript(a.origin(), nullptr);
}

Assembler assemble(std::initializer_list<std::pair<Op, int64>> code) {
	Assembler a;
	for (const auto &p : code) {
		if (p.second < 0)
			a.op(p.first);
		else
			a.op(p.first, (uint32)p.second);
	}
	return a;
}

const int64 kNo = -1;

TEST(VemraVMExecute, ArithmeticShiftsAndDivision) {
	const ScriptCase cases[] = {
		{ "MOV EAX,1; EXIT", { { MOV_EAX, 1 }, { EXIT, kNo } }, 1, 0 },
		{ "type bits survive", { { MOV_EAX, 0xC0000010 }, { EXIT, kNo } }, 0xC0000010, 0 },
		{ "SAR -8 by 1", { { MOV_EAX, 0xFFFFFFF8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 1 }, { SAR, kNo } }, 0xFFFFFFFC, 0xFFFFFFF8 },
		{ "SAR -8 by 32", { { MOV_EAX, 0xFFFFFFF8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 32 }, { SAR, kNo } }, 0xFFFFFFFF, 0xFFFFFFF8 },
		{ "SAR -8 by 40", { { MOV_EAX, 0xFFFFFFF8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 40 }, { SAR, kNo } }, 0xFFFFFFFF, 0xFFFFFFF8 },
		{ "SAR 8 by 40", { { MOV_EAX, 8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 40 }, { SAR, kNo } }, 0, 8 },
		{ "SAR count 256 is 0", { { MOV_EAX, 0xFFFFFFF8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 256 }, { SAR, kNo } }, 0xFFFFFFF8, 0xFFFFFFF8 },
		{ "SAR count 65 is 1", { { MOV_EAX, 0xFFFFFFF8 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 65 }, { SAR, kNo } }, 0xFFFFFFFC, 0xFFFFFFF8 },
		{ "SHL by 32", { { MOV_EAX, 3 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 32 }, { SHL, kNo } }, 0, 3 },
		{ "SHL by 31", { { MOV_EAX, 3 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 31 }, { SHL, kNo } }, 0x80000000, 3 },
		{ "SHL count 256 is 0", { { MOV_EAX, 3 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 256 }, { SHL, kNo } }, 3, 3 },
		{ "DIV -7 by 2", { { MOV_EAX, 0xFFFFFFF9 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 2 }, { DIV, kNo } }, 0xFFFFFFFD, 0xFFFFFFFF },
		{ "DIV 7 by -2", { { MOV_EAX, 7 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 0xFFFFFFFE }, { DIV, kNo } }, 0xFFFFFFFD, 1 },
		{ "DIV by 0 keeps both", { { MOV_EAX, 9 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 0 }, { DIV, kNo } }, 0, 9 },
		{ "DIV min by -1", { { MOV_EAX, 0x80000000 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 0xFFFFFFFF }, { DIV, kNo } }, 0x80000000, 0 },
		{ "NEG_ADD is EDX - EAX", { { MOV_EAX, 10 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 3 }, { NEG_ADD, kNo } }, 7, 10 },
		{ "MUL keeps the low word", { { MOV_EAX, 0x10000 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 0x10001 }, { MUL, kNo } }, 0x10000, 0x10000 },
		{ "signed compare", { { MOV_EAX, 0xFFFFFFFF }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 1 }, { CMP_LE, kNo } }, 1, 0xFFFFFFFF },
		{ "unsigned compare", { { MOV_EAX, 0xFFFFFFFF }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 1 }, { CMP_NAE, kNo } }, 0, 0xFFFFFFFF },
		{ "CMP_GREQ equal", { { MOV_EAX, 5 }, { MOV_EDX_EAX, kNo }, { CMP_GREQ, kNo } }, 1, 5 },
		{ "CMP_A", { { MOV_EAX, 5 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 4 }, { CMP_A, kNo } }, 1, 5 },
		{ "XCHG", { { MOV_EAX, 5 }, { MOV_EDX_EAX, kNo }, { MOV_EAX, 6 }, { XCHG, kNo } }, 5, 6 },
		{ "INC, DEC wrap", { { MOV_EAX, 0xFFFFFFFF }, { INC, kNo }, { INC, kNo }, { INC, kNo }, { SHL2, kNo }, { ADD4, kNo }, { SUB4, kNo }, { DEC, kNo } }, 7, 0 },
		{ "opcode above 55 ends", { { MOV_EAX, 2 }, { (Op)56, kNo }, { MOV_EAX, 3 } }, 2, 0 },
	};
	for (const ScriptCase &c : cases) {
		SCOPED_TRACE(c.name);
		VM vm(nullptr, nullptr);
		Testing::WarningLog log;
		const uint32 result = runCode(vm, assemble(c.code));
		EXPECT_EQ(c.eax, result);
	}
	// The registers stay in the context after the run: check EDX too.
	for (const ScriptCase &c : cases) {
		SCOPED_TRACE(c.name);
		VM vm(nullptr, nullptr);
		VM::Context ctx(vm);
		Testing::WarningLog log;
		Assembler a = assemble(c.code);
		a.load(vm);
		ctx.execute(a.origin(), nullptr);
		EXPECT_EQ(c.edx, ctx.edx.getVal());
	}
	// Told once, however often a script divides by 0.
	VM vm(nullptr, nullptr);
	Testing::WarningLog log("Division");
	for (int step = 0; step < 20; step++)
		runCode(vm, assemble({ { MOV_EAX, 0 }, { DIV, kNo } }));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_STREQ("Division by 0 at 1006", log.messages[0].c_str());
}

TEST(VemraVMExecute, BranchesCallsAndReturns) {
	{
		// JMP 4 goes on with the next instruction; BR with EAX not 0 too.
		VM vm(nullptr, nullptr);
		EXPECT_EQ(7u, runCode(vm, assemble({ { MOV_EAX, 7 }, { JMP, 4 }, { BR, 100 }, { EXIT, kNo } })));
	}
	{
		// BR with EAX 0 jumps from its operand's address: over MOV EAX,1.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 0).op(BR, 4 + 5).op(MOV_EAX, 1).op(INC).op(EXIT);
		EXPECT_EQ(1u, runCode(vm, a));
	}
	{
		// CALL pushes its operand's address; RET resumes after the CALL.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 1).op(CALL, 0x1100).op(INC).op(EXIT);
		Assembler sub(0x1100);
		sub.op(ADD4).op(RET);
		sub.load(vm);
		EXPECT_EQ(6u, runCode(vm, a));
	}
	{
		// CALL EDX resumes five bytes after its opcode: the four bytes between are skipped.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 0x1100).op(MOV_EDX_EAX).op(MOV_EAX, 10).op(CALL_EDX).raw(INC).raw(INC).raw(INC).raw(INC).op(DEC).op(EXIT);
		Assembler sub(0x1100);
		sub.op(ADD4).op(RET);
		sub.load(vm);
		EXPECT_EQ(13u, runCode(vm, a));
	}
	{
		// CALL EDX takes the whole word: a typed address keeps its type bits in pc.
		VM vm(nullptr, nullptr);
		Assembler sub(0xC0001100);
		sub.op(MOV_EAX, 42).op(EXIT);
		sub.load(vm);
		Assembler a;
		a.op(LEA_EDI, 0x1100).op(MOV_EDX_EAX).op(CALL_EDX);
		Assembler plain(0x1100);
		plain.op(MOV_EAX, 5).op(EXIT);
		plain.load(vm);
		EXPECT_EQ(42u, runCode(vm, a));
	}
	{
		// RET 8 after the caller pushed two words leaves sp where it was before the pushes.
		VM vm(nullptr, nullptr);
		VM::Context ctx(vm);
		Assembler a;
		a.op(MOV_EAX, 1).op(PUSH).op(PUSH).op(CALL, 0x1100).op(LEA_SP, 0).op(EXIT);
		Assembler sub(0x1100);
		sub.op(RETN, 8);
		sub.load(vm);
		a.load(vm);
		EXPECT_EQ(0x40000000u | 128, ctx.execute(a.origin(), nullptr));
		EXPECT_EQ(128, ctx.sp);
	}
	{
		// LEA SP + 8 with sp 120 is the stack address 128; stores and loads through it.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 0).op(PUSH).op(PUSH).op(LEA_SP, 8).op(MOV_EDX_EAX).op(MOV_EAX, 0x1FF).op(STB_EDX)
		    .op(MOV_EAX, 0x40000000 | 128).op(LDB_EAX).op(EXIT);
		EXPECT_EQ(0xFFFFFFFFu, runCode(vm, a));
	}
	{
		// Stores and sign-extended loads of main and object memory.
		VM vm(nullptr, nullptr);
		byte obj[16] = { 0 };
		Assembler a;
		a.op(MOV_EAX, 0x12345680).op(STB_EDI, 0x2000).op(STD_EBX, 4).op(STB_EBX, 0).op(LDB_EDI, 0x2000)
		    .op(MOV_EDX_EAX).op(LDD_EBX, 4).op(ADD).op(EXIT);
		a.load(vm);
		EXPECT_EQ(0x12345680u + 0xFFFFFF80u, vm.doScript(a.origin(), obj, sizeof(obj)));
		EXPECT_EQ(0x80, obj[0]);
		EXPECT_EQ(0x12345680u, VM::getU32(obj + 4));
		EXPECT_EQ(0x80, vm.memory().getU8(0x2000));
	}
	{
		// XCHG EAX,[SP] swaps with the top of the stack.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 3).op(PUSH).op(MOV_EAX, 4).op(XCHG_SP).op(POP_EDX).op(ADD).op(MOV_EAX, 0).op(ADD).op(EXIT);
		EXPECT_EQ(4u, runCode(vm, a));
	}
	{
		// A script whose pushes run out of the stack ends with 0.
		VM vm(nullptr, nullptr);
		Assembler a;
		a.op(MOV_EAX, 9);
		for (int i = 0; i < 33; i++)
			a.op(PUSH);
		a.op(EXIT);
		Testing::WarningLog log;
		EXPECT_EQ(0u, runCode(vm, a));
		EXPECT_EQ(1u, log.messages.size());
	}
	{
		// Running into memory that was never loaded fetches opcode 0.
		VM vm(nullptr, nullptr);
		EXPECT_EQ(0u, vm.doScript(0x8000, nullptr));
	}
}

struct CallRecord {
	VM *vm;
	Common::Array<uint32> calls;
	uint32 nestedScript;
	int depth;
	bool reload;
};

void recordCall(void *arg, VM::Context *context, uint32 call) {
	CallRecord *r = (CallRecord *)arg;
	r->calls.push_back(call);
	if (call == 7 && r->depth < 2) {
		// A system call that runs a script inside the script.
		r->depth++;
		context->eax.setVal(r->vm->doScript(r->nestedScript, nullptr) + 100);
		r->depth--;
	} else if (call == 9 && r->reload) {
		r->vm->needReload = true;
	} else {
		context->eax.setVal(call * 2);
	}
}

TEST(VemraVMExecute, SystemCallsNestedRunsAndReload) {
	CallRecord r;
	VM vm(&r, &recordCall);
	r.vm = &vm;
	r.depth = 0;
	r.reload = false;
	// The nested script calls 7 again, so three runs nest.
	Assembler nested(0x2000);
	nested.op(CALL_FUNC, 7).op(INC).op(EXIT);
	nested.load(vm);
	r.nestedScript = nested.origin();
	Assembler a;
	a.op(CALL_FUNC, 7).op(EXIT);
	// Innermost: call 7 at depth 2 returns 14, +1; middle: 15 + 100 + 1; outer: 116 + 100.
	EXPECT_EQ(216u, runCode(vm, a));
	EXPECT_EQ(1u, vm.extraContextsMade);
	EXPECT_EQ(3u, r.calls.size());

	// A system call that asks for a reload ends the script with 0, whatever EAX holds.
	r.reload = true;
	Assembler b;
	b.op(MOV_EAX, 5).op(CALL_FUNC, 9).op(MOV_EAX, 6).op(EXIT);
	EXPECT_EQ(0u, runCode(vm, b));
	// While the flag is up nothing starts.
	EXPECT_EQ(0u, runCode(vm, assemble({ { MOV_EAX, 1 }, { EXIT, kNo } })));
	vm.needReload = false;
	EXPECT_EQ(1u, runCode(vm, assemble({ { MOV_EAX, 1 }, { EXIT, kNo } })));
}

TEST(VemraVMExecute, AScriptThatNeverEndsIsStoppedAtTheBudget) {
	VM vm(nullptr, nullptr);
	Testing::WarningLog log;
	// A jump to itself.
	Assembler self(0x2000);
	self.op(JMP, 0xFFFFFFFF);
	EXPECT_EQ(0u, runCode(vm, self));
	EXPECT_TRUE(vm.budgetSpent());
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("script at 0x2000 was stopped")) << log.messages[0].c_str();
	// Until the next refill every script stops at once, without a word.
	const Assembler one = assemble({ { MOV_EAX, 1 }, { EXIT, kNo } });
	EXPECT_EQ(0u, runCode(vm, one));
	EXPECT_EQ(1u, log.messages.size());
	vm.refillBudget();
	EXPECT_EQ(1u, runCode(vm, one));
	EXPECT_EQ((uint32)VM::kInstructionBudget - 2, vm.budgetLeft());

	// A counted loop of 3n + 2 instructions (the count, then DEC, BR and JMP n times less the
	// last JMP, then the result and EXIT) ends with 2 of the budget left; a script of two
	// instructions still runs to its end, the next one is stopped and named.
	const uint32 n = ((uint32)VM::kInstructionBudget - 4) / 3;
	vm.refillBudget();
	Assembler counted(0x3000);
	counted.op(MOV_EAX, n);
	const uint32 top = counted.here();
	counted.op(DEC).op(BR, 9).op(JMP, top - (counted.here() + 1)).op(MOV_EAX, 7).op(EXIT);
	EXPECT_EQ(7u, runCode(vm, counted));
	EXPECT_EQ(2u, vm.budgetLeft());
	EXPECT_EQ(1u, runCode(vm, one));
	EXPECT_EQ(0u, runCode(vm, one));
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_TRUE(log.messages[1].contains(Common::String::format("script at 0x%X was stopped", one.origin()))) << log.messages[1].c_str();

	// The same script stopped again after a refill is not named again; another one is.
	vm.refillBudget();
	EXPECT_EQ(0u, runCode(vm, self));
	EXPECT_EQ(0u, runCode(vm, one));
	EXPECT_EQ(3u, log.messages.size());
	vm.refillBudget();
	EXPECT_EQ(0u, runCode(vm, self));
	EXPECT_EQ(3u, log.messages.size());
}

TEST(VemraVMDisassembly, InstructionTextsAndScripts) {
	VM vm(nullptr, nullptr);
	Assembler a(0x100);
	a.op(MOV_EAX, 1).op(EXIT);
	a.load(vm);
	EXPECT_STREQ("00000100: MOV EAX, 1\n00000105: EXIT\n", vm.disassembly(0x100).c_str());

	struct Case {
		Assembler code;
		const char *text;
		uint32 length;
	};
	const Case cases[] = {
		{ Assembler(0x100).op(JMP, 0x10), "JMP 111", 5 },
		{ Assembler(0x100).op(BR, 0xFFFFFFFF), "BR 100", 5 },
		{ Assembler(0x100).op(RETN, 0x8), "RET8", 5 },
		{ Assembler(0x100).op(STB_EDI, 0x2A), "MOV byte ptr[EDI + 2a], AL", 5 },
		{ Assembler(0x100).op(LDD_EBX, 0x2A), "MOV EAX, dword ptr [EBX + 2a]", 5 },
		{ Assembler(0x100).op(LEA_EDI2, 0x10), "LEA EAX, [EDI + 10]", 5 },
		{ Assembler(0x100).op(CALL_FUNC, 12), "CALL FUNC 12", 5 },
		{ Assembler(0x100).op(CALL, 0xABC), "CALL abc", 5 },
		{ Assembler(0x100).op(DIV), "EAX = EDX / EAX  |   EDX = EDX %% EAX (DIV)", 1 },
		{ Assembler(0x100).op(CMP_LE), "EAX =  EDX < EAX (CMP_LE) //signed", 1 },
		{ Assembler(0x100).op(SAR), "SAR EAX, EDX,EAX // edx>>eax", 1 },
		{ Assembler(0x100).op(CALL_EDX), "CALL EDX", 1 },
		{ Assembler(0x100).raw(200), "EXIT", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		VM v(nullptr, nullptr);
		c.code.load(v);
		uint32 length = 0;
		EXPECT_STREQ(c.text, v.decodeOp(0x100, &length).c_str());
		EXPECT_EQ(c.length, length);
	}

	// An opcode above 55 prints EXIT and the walk goes on; the bytes CALL EDX skips are
	// instructions of their own.
	VM w(nullptr, nullptr);
	Assembler b(0x200);
	b.raw(200).op(CALL_EDX).op(INC).op(DEC).op(EXIT);
	b.load(w);
	EXPECT_STREQ("00000200: EXIT\n00000201: CALL EDX\n00000202: INC EAX\n00000203: DEC EAX\n00000204: EXIT\n",
	             w.disassembly(0x200).c_str());

	Testing::WarningLog log;
	w.printDisassembly(0x203);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_STREQ("00000203: DEC EAX\n00000204: EXIT\n", log.messages[0].c_str());
}

TEST(VemraVMDisassembly, OpLogGoesToTheDumpFolder) {
	Testing::TestHost host;
	VM vm(nullptr, nullptr);
	Assembler a(0x40);
	a.op(MOV_EAX, 0x1F).op(PUSH).op(EXIT);
	a.load(vm);
	const Common::String dir = host.rootDir() + "/dumps";
	vm.setDumpDir(Common::Path(dir));
	const Common::Array<VM::OpLog> entries = { { 0x40, 29, 128 }, { 0x45, 33, 124 } };
	const Common::String expected = "00000040: SP:0080 OP:[29] MOV EAX, 1f\n00000045: SP:007c OP:[33] PUSH EAX\n";
	EXPECT_STREQ(expected.c_str(), vm.opLog(entries).c_str());
	Common::FSNode node(Common::Path(dir + "/oplog"));
	Common::ScopedPtr<Common::SeekableReadStream> in(node.createReadStream());
	ASSERT_TRUE(in);
	Common::String written;
	while (!in->eos() && in->pos() < in->size())
		written += (char)in->readByte();
	EXPECT_STREQ(expected.c_str(), written.c_str());

	// A dump folder that cannot be made: nothing is written, the text still comes back.
	host.writeGameFile("blocker", "x");
	vm.setDumpDir(Common::Path(host.gameDir() + "/blocker"));
	EXPECT_STREQ(expected.c_str(), vm.opLog(entries).c_str());
}

} // End of anonymous namespace
