// The text form of byte code and the op log dump.

#include "vemra/vm.h"

#include "common/file.h"
#include "common/textconsole.h"

namespace Vemra {

namespace {

// Text of each opcode; kOperand marks the opcodes followed by a 32-bit operand, whose value
// (kTarget: the branch target instead) is placed in the text.
enum OperandKind {
	kNone = 0,
	kOperand = 1,
	kTarget = 2
};

// A text with an operand serves as a format string for one 32-bit argument, so it must hold
// exactly one conversion.
struct OpText {
	const char *text;
	OperandKind operand;
};

// Indexed by the opcode byte, so the order must match kOps, the table execute dispatches through.
// The operand kind must also agree with the handler: an entry other than kNone stands for a
// handler that reads four bytes after the opcode.
const OpText kOpTexts[VM::kOpCount] = {
	{ "EXIT", kNone },
	{ "EAX =  EDX == EAX (CMP_EQ)", kNone },
	{ "EAX =  EDX != EAX (CMP_NE)", kNone },
	{ "EAX =  EDX < EAX (CMP_LE) //signed", kNone },
	{ "EAX =  EDX <= EAX (CMP_LEQ) //signed", kNone },
	{ "EAX =  EDX > EAX (CMP_GR) //signed", kNone },
	{ "EAX =  EDX >= EAX (CMP_GREQ) //signed", kNone },
	{ "EAX =  EDX < EAX (CMP_NAE) //unsigned", kNone },
	{ "EAX =  EDX <= EAX (CMP_NA) //unsigned", kNone },
	{ "EAX =  EDX > EAX (CMP_A) //unsigned", kNone },
	{ "EAX =  EDX >= EAX (CMP_AE) //unsigned", kNone },
	{ "BR %x", kTarget },
	{ "JMP %x", kTarget },
	{ "ADD SP, %x", kOperand },
	{ "MOV byte ptr[EDI + %x], AL", kOperand },
	{ "MOV byte ptr[EBX + %x], AL", kOperand },
	{ "MOV dword ptr[EDI + %x], EAX", kOperand },
	{ "MOV dword ptr[EBX + %x], EAX", kOperand },
	{ "RET", kNone },
	{ "RET%x", kOperand },
	{ "MOV EDX, EAX", kNone },
	{ "ADD EAX, EDX", kNone },
	{ "MUL EDX", kNone },
	{ "OR EDX", kNone },
	{ "XOR EDX", kNone },
	{ "AND EDX", kNone },
	{ "NEG EAX", kNone },
	{ "SAR EAX, EDX,EAX // edx>>eax", kNone },
	{ "SHL EAX, EDX,EAX // edx<<eax", kNone },
	{ "MOV EAX, %x", kOperand },
	{ "INC EAX", kNone },
	{ "DEC EAX", kNone },
	{ "XCHG EAX,EDX", kNone },
	{ "PUSH EAX", kNone },
	{ "POP EDX", kNone },
	{ "LEA EAX, [EDI + %x]", kOperand },
	{ "LEA EAX, [EDI + %x]", kOperand },
	{ "LEA EAX, [EBX + %x]", kOperand },
	{ "LEA EAX, [SP + %x]", kOperand },
	{ "MOV byte ptr [EDX], AL", kNone },
	{ "MOV dword ptr [EDX], EAX", kNone },
	{ "SHL EAX, 2", kNone },
	{ "ADD EAX, 4", kNone },
	{ "SUB EAX, 4", kNone },
	{ "XCHG EAX, [SP]", kNone },
	{ "EAX = EDX - EAX (OP_NEG_ADD)", kNone },
	{ "EAX = EDX / EAX  |   EDX = EDX %% EAX (DIV)", kNone }, // shown as it is, not a format
	{ "MOV EAX, byte ptr [EDI + %x]", kOperand },
	{ "MOV EAX, byte ptr [EBX + %x]", kOperand },
	{ "MOV EAX, dword ptr [EDI + %x]", kOperand },
	{ "MOV EAX, dword ptr [EBX + %x]", kOperand },
	{ "MOV EAX, byte ptr [EAX]", kNone },
	{ "MOV EAX, dword ptr [EAX]", kNone },
	{ "CALL %x", kOperand },
	{ "CALL FUNC %d", kOperand },
	{ "CALL EDX", kNone }
};

} // End of anonymous namespace

// Gives the text of the instruction at address and, if length is not null, its size in bytes.
Common::String VM::decodeOp(uint32 address, uint32 *length) {
	MemAccess access(*this);
	const uint8 op = access.getU8(address);
	// Bytes without a table entry end a run just as opcode 0 does, so they read as EXIT.
	if (op >= kOpCount) {
		if (length)
			*length = 1;
		return "EXIT";
	}
	const OpText &t = kOpTexts[op];
	// One opcode byte, plus four for the operand.
	if (length)
		*length = t.operand == kNone ? 1 : 5;
	if (t.operand == kNone)
		return t.text;
	const uint32 operand = access.getU32(address + 1);
	// Branches count from the operand, not from the next instruction: a BR at 0x100 with operand
	// 0x10 shows 0x111, the address opBr would reach.
	return Common::String::format(t.text, t.operand == kTarget ? address + 1 + operand : operand);
}

// Lists instructions in address order without following jumps or calls, up to and including the
// first opcode 0. An unknown opcode is listed as EXIT too, but the listing goes on at the next
// byte.
Common::String VM::disassembly(uint32 address) {
	Common::String text;
	MemAccess access(*this);
	for (;;) {
		text += Common::String::format("%08x: ", address);
		const uint8 op = access.getU8(address);
		uint32 length = 1;
		text += decodeOp(address, &length);
		text += "\n";
		if (op == 0)
			break;
		address += length;
	}
	return text;
}

void VM::printDisassembly(uint32 address) {
	// The listing goes through "%s" because it may itself contain percent signs, as the text of
	// DIV does.
	warning("%s", disassembly(address).c_str());
}

Common::String VM::opLog(const Common::Array<OpLog> &entries) {
	Common::String text;
	for (const OpLog &e : entries) {
		text += Common::String::format("%08x: SP:%04x OP:[%02d] ", e.address, e.sp, e.op);
		// Decoded from memory as it is now: if the code was overwritten since the entry was
		// logged, the text can differ from the logged opcode number.
		text += decodeOp(e.address, nullptr);
		text += "\n";
	}
	Common::DumpFile out;
	const Common::Path path = dumpDir.empty() ? Common::Path("oplog", '/') : dumpDir.join(Common::Path("oplog", '/'));
	// A file that cannot be opened only skips the dump; the caller gets the text either way.
	if (out.open(path, true)) {
		out.writeString(text);
		out.flush();
		out.close();
	}
	return text;
}

} // End of namespace Vemra
