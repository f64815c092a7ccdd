// Variables, conditions and control flow opcodes.

#include <gtest/gtest.h>

#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using Tovan::Script::ScriptExecutor;
using TovanTest::Operands;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// Writes small scripts opcode by opcode, installs their bytes as a world's scene script, runs a
// pass and checks the variables and error code left behind. Variables act as witnesses: a setVar
// inside a branch or behind an instruction shows whether execution got there. Worlds keep their
// variables from one run to the next, so tests build a new world or seed the variable again where
// an old value could hide a failure.
void runScene(ScriptWorld &w, const ScriptWriter &s) {
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

// Emits "if <condition> { v100 = 1 } else { v101 = 1 }" and reports which branch ran.
enum Branch { kThen, kElse, kNeither };
// Relies on both variables being zero in the new world. kNeither is also the answer when both
// branches ran, so falling through the else shows up as a mismatch too.
Branch runCondition(int version, byte opcode, const Operands &condition) {
	ScriptWorld w(version);
	ScriptWriter s(version == 2);
	s.emit(opcode, condition);
	s.setVar(100, 1);
	s.elseOp();
	s.setVar(101, 1);
	s.endIf();
	runScene(w, s);
	EXPECT_EQ(0, w.se()._errorCode);
	bool t = w.se().getVariableValue(100) != 0, e = w.se().getVariableValue(101) != 0;
	return t && !e ? kThen : (!t && e ? kElse : kNeither);
}

TEST(ScriptFlow, Conditions) {
	const bool v2 = true;
	// The low word is 0 and the high word 1, so a condition that looked at the low word alone
	// would take this value for false.
	Operands highOnly = Operands(v2).lit(0x10000);
	EXPECT_EQ(kThen, runCondition(2, 0x04, highOnly));  // ifTrue on high word 1
	EXPECT_EQ(kElse, runCondition(2, 0x03, highOnly));  // ifFalse on it
	EXPECT_EQ(kThen, runCondition(1, 0x03, Operands(false).lit(0)));

	// The rows with 0xFFFFFFFF pin down signed comparison: op 3 holds because -1 < 0, and op 4
	// fails. Read as unsigned, both results would flip.
	const struct {
		byte op;
		uint32 a, b;
		Branch expected;
	} compares[] = {
		{ 1, 5, 5, kThen }, { 1, 5, 6, kElse }, { 2, 5, 6, kThen }, { 3, 0xFFFFFFFF, 0, kThen },
		{ 4, 0xFFFFFFFF, 0, kElse }, { 5, 3, 3, kThen }, { 6, 2, 3, kElse }, { 7, 1, 1, kElse },
	};
	for (const auto &c : compares) {
		// Negative numbers come from a variable in the first generation (literals have no high word).
		for (int version : { 1, 2 }) {
			// A new world for each case keeps v100 and v101 of the case before from deciding this
			// one.
			ScriptWorld w(version);
			w.se().setVariableValue(1, c.a);
			w.se().setVariableValue(2, c.b);
			ScriptWriter t(version == 2);
			t.emit(0x05, t.ops().b(c.op).var(1).var(2));
			t.setVar(100, 1);
			t.elseOp();
			t.setVar(101, 1);
			t.endIf();
			runScene(w, t);
			Branch got = w.se().getVariableValue(100) ? kThen : (w.se().getVariableValue(101) ? kElse : kNeither);
			EXPECT_EQ(c.expected, got) << "op " << (int)c.op << " version " << version;
		}
	}

	// In the first two rows o1 is the pair's high word and o2 its low word, and mode 2 gives the
	// opposite answer to mode 1. In the last two the high word is 0: 1030 matches o1 with o2 at 0,
	// and 1031 does not.
	const struct {
		byte mode;
		uint32 pair;
		uint16 o1, o2;
		Branch expected;
	} interactions[] = {
		{ 1, (7u << 16) | 5, 7, 5, kThen }, { 2, (7u << 16) | 5, 7, 5, kElse },
		{ 1, 1030, 1030, 0, kThen },        { 1, 1030, 1031, 0, kElse },
	};
	for (const auto &c : interactions) {
		Operands o(true);
		o.b(c.mode).lit(c.pair).lit(c.o1).lit(c.o2);
		EXPECT_EQ(c.expected, runCondition(2, 0x06, o)) << "mode " << (int)c.mode << " o1 " << c.o1;
	}
}

TEST(ScriptFlow, NestedBlocksSkipToTheMatchingEndIf) {
	ScriptWorld w(1);
	ScriptWriter s(false);
	s.emit(0x04, s.ops().lit(0)); // false: skip the whole outer block
	s.emit(0x04, s.ops().lit(1));
	s.setVar(110, 1);
	s.elseOp(); // an else of the inner level does not end the outer skip
	s.setVar(111, 1);
	s.endIf();
	// Behind the inner endIf but still inside the outer block, so a skip that stopped at the first
	// endIf would set it.
	s.setVar(112, 1);
	s.elseOp();
	s.setVar(113, 1);
	s.endIf();
	s.setVar(114, 1);
	runScene(w, s);
	for (uint16 v : { 110, 111, 112 })
		EXPECT_EQ(0u, w.se().getVariableValue(v)) << v;
	EXPECT_EQ(1u, w.se().getVariableValue(113));
	EXPECT_EQ(1u, w.se().getVariableValue(114));
}

TEST(ScriptFlow, SetVarOrCombinesWords) {
	ScriptWorld w(2);
	ScriptWriter s(true);
	Operands o = s.ops();
	// The expected result takes its low word, 3, from the first literal's high word and its high
	// word, 0x10, from the second's. An OR of the two whole literals would give 0x00130005
	// instead.
	o.b(1).w(120).w(0).lit((3u << 16) | 4).lit((0x10u << 16) | 1);
	s.emit(0x02, o);
	runScene(w, s);
	EXPECT_EQ(3, w.se()._variables[120].low);
	EXPECT_EQ(0x10, w.se()._variables[120].high);
}

TEST(ScriptFlow, AddAndSubtractWriteTheirFirstOperand) {
	{
		ScriptWorld w(1);
		w.se().setVariableValue(130, 3);
		ScriptWriter s(false);
		s.emit(0x25, s.ops().var(130).lit(5));
		s.setVar(131, 1);
		runScene(w, s);
		// 3 - 5 is -2, or 0xFFFFFFFE, so the borrow has to reach the high word as well.
		EXPECT_EQ(0xFFFE, w.se()._variables[130].low);
		EXPECT_EQ(0xFFFF, w.se()._variables[130].high);
		EXPECT_EQ(1u, w.se().getVariableValue(131)); // the stream continues behind the instruction
	}
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		// A literal as first operand leaves nowhere to store the sum, so the instruction ends in
		// error 22.
		s.emit(0x24, s.ops().lit(3).lit(5));
		runScene(w, s);
		EXPECT_EQ(22, w.se()._errorCode);
	}
}

TEST(ScriptFlow, SkipUntil14JumpsBackwardsAndForwards) {
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		s.emit(0x14, s.ops().w(0x99)); // loop target
		s.emit(0x24, s.ops().var(140).lit(1));
		// v140 reads 1, 2 and 3 on successive turns. At 1 and 2 the jump leaves this block without
		// reaching its endIf; at 3 the condition fails and the loop ends.
		s.emit(0x05, s.ops().b(3).var(140).lit(3));
		s.emit(0x13, s.ops().w(0x99)); // back while v140 < 3
		s.endIf();
		s.emit(0x13, s.ops().w(0x55)); // forward over the next instruction
		s.setVar(141, 1);
		s.emit(0x14, s.ops().w(0x55));
		s.setVar(142, 1);
		runScene(w, s);
		EXPECT_EQ(3u, w.se().getVariableValue(140));
		EXPECT_EQ(0u, w.se().getVariableValue(141));
		EXPECT_EQ(1u, w.se().getVariableValue(142));
		EXPECT_EQ(0, w.se()._errorCode);
	}
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		// No 0x14 in this script carries 0x77, so the search fails with error 32 and the setVar
		// behind it must not run.
		s.emit(0x13, s.ops().w(0x77));
		s.setVar(143, 1);
		runScene(w, s);
		EXPECT_EQ(32, w.se()._errorCode);
		EXPECT_EQ(0u, w.se().getVariableValue(143));
	}
}

// A script that jumps back on itself for ever (as damaged data can) ends its pass after a bounded
// number of opcodes, with a warning told once for the script, and the next pass starts with a
// full budget again.
TEST(ScriptFlow, AnEndlessLoopEndsThePassWithAWarning) {
	ScriptWorld w(1);
	ScriptWriter s(false);
	s.emit(0x14, s.ops().w(0x99));
	s.emit(0x24, s.ops().var(140).lit(1));
	s.emit(0x13, s.ops().w(0x99));
	Testing::WarningLog warnings("Tovan::ScriptExecutor: the script");
	runScene(w, s);
	const uint32 firstPass = w.se().getVariableValue(140);
	EXPECT_NE(0u, firstPass);
	EXPECT_EQ(0, w.se()._errorCode);
	// Must be an ASSERT, since the next check reads messages[0].
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].contains("opcodes in one pass")) << warnings.messages[0].c_str();
	// The same script is still installed and v140 is not reset, so a changed count proves that the
	// second pass executed opcodes.
	w.se().run(false);
	EXPECT_NE(firstPass, w.se().getVariableValue(140)) << "the next pass runs again";
	EXPECT_EQ(1u, warnings.messages.size());
}

TEST(ScriptFlow, ObjectPropertiesIntoVariables) {
	ScriptWorld w(1);
	Tovan::GameObject *o = w.addObject(6, 1, Common::Point(-3, 40));
	o->verticalOffsetScale = 77;
	o->orientation = 12;
	o->dataOffset = 0; // data need not be loaded
	const struct {
		byte opcode;
		uint32 expected;
	} cases[] = { { 0x48, 0xFFFFFFFD }, { 0x49, 40 }, { 0x4A, 77 }, { 0x4B, 12 } };
	// The x of -3 has to arrive sign-extended to 32 bits, as 0xFFFFFFFD.
	for (const auto &c : cases) {
		ScriptWriter s(false);
		s.emit(c.opcode, s.ops().object(6).dest(150));
		runScene(w, s);
		EXPECT_EQ(c.expected, w.se().getVariableValue(150)) << "opcode " << (int)c.opcode;
	}
	// Ids 0 and 513 are refused with error 2, while 9, which this test never adds, gives error 25.
	const struct {
		uint16 id;
		uint16 error;
	} bad[] = { { 0, 2 }, { 513, 2 }, { 9, 25 } };
	for (const auto &c : bad) {
		// Seeded again for every id, so a failed read that wrote anything to its destination, even
		// 0, is noticed.
		w.se().setVariableValue(150, 1234);
		ScriptWriter s(false);
		s.emit(0x49, s.ops().object(c.id).dest(150));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "object " << c.id;
		EXPECT_EQ(1234u, w.se().getVariableValue(150));
	}
}

TEST(ScriptFlow, FrameWaitOfZeroBlocksUntilTheNextViewTick) {
	ScriptWorld w(1);
	ScriptWriter s(false);
	s.frameWait(0);
	s.setVar(160, 1);
	runScene(w, s);
	EXPECT_TRUE(w.se().isWaitingForCallback());
	EXPECT_TRUE(w.se().isFrameWaitActive());
	// Releases the wait first; the run after it then carries on behind the frame wait and sets
	// v160.
	w.se().endFrameWait();
	w.se().run(false);
	EXPECT_EQ(1u, w.se().getVariableValue(160));
}

} // namespace
