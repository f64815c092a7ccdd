#include <gtest/gtest.h>

#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

class LomvarScript : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
		engine->resetGameState();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	// Runs sequence 1 of the script.
	void run(const Bytes &script) {
		engine->setScriptBytes(script);
		engine->stateDword(kStateSequence) = 1;
		engine->executeCurrentScriptSequence();
	}

	uint32 word(uint32 n) const { return engine->gameState[n]; }

	Common::ScopedPtr<QEXEngine> engine;
};

} // End of anonymous namespace

// A new game: the clock at 19:00 (1140 minutes), sequence 1, everything else zero.
TEST_F(LomvarScript, NewGameState) {
	engine->gameState[7] = 5;
	engine->scriptFault = true;
	engine->resetGameState();
	for (uint32 n = 0; n < 256; n++)
		EXPECT_EQ(n == 3 ? 1140u : n == 8 ? 1u : 0u, word(n)) << n;
	EXPECT_FALSE(engine->scriptFault);
}

// One expression per case, run as the whole of sequence 1 (table entry 0x0002: it starts right
// after the table). The value is what the expression leaves; a plain statement ends the
// sequence, which then has no fault.
TEST_F(LomvarScript, ExpressionValues) {
	struct Case {
		const char *what;
		Common::Array<uint16> words;
		uint32 value;
		bool condition;
	} cases[] = {
		{ "clock word = 5", { ref(3), 5, op(kOpAssign) }, 0xFFFFu, false },
		{ "assigning 0 is false", { ref(20), 0, op(kOpAssign) }, 0xC000u, false },
		{ "and", { 0x0C, 0x0A, op(kOpAnd) }, 0x08, false },
		{ "or", { 0x0C, 0x03, op(kOpOr) }, 0x0F, false },
		{ "equal", { 3, 3, op(kOpEq) }, 0xFFFFu, true },
		{ "not equal", { 3, 3, op(kOpNe) }, 0xC000u, true },
		{ "less", { 2, 3, op(kOpLt) }, 0xFFFFu, true },
		{ "greater", { 2, 3, op(kOpGt) }, 0xC000u, true },
		{ "less or equal", { 3, 3, op(kOpLe) }, 0xFFFFu, true },
		{ "greater or equal", { 2, 3, op(kOpGe) }, 0xC000u, true },
		{ "condition and", { 0x0C, 0x0A, op(kOpCondAnd) }, 0x08, true },
		{ "condition or", { 0x0C, 0x03, op(kOpCondOr) }, 0x0F, true },
		{ "xor", { 0x0C, 0x0A, op(kOpXor) }, 0x06, false },
		{ "add", { 0x3FFF, 2, op(kOpAdd) }, 0x4001, false },
		{ "subtract wraps", { 3, 5, op(kOpSub) }, 0xFFFFFFFE, false },
		{ "comparisons are unsigned", { 0xC000, 5, op(kOpGt) }, 0xFFFFu, true },
		{ "operator bits 8 to 13 are ignored", { 3, 3, 0x4F02 }, 0xFFFFu, true },
		{ "a reference is read", { ref(3), 1140, op(kOpEq) }, 0xFFFFu, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		engine->resetGameState();
		Bytes script = ScriptAssembler(1).sequence(1).expr(c.words).bytes();
		EXPECT_EQ(0x02, script[0]);
		engine->setScriptBytes(script);
		uint32 position = 2;
		int32 flag = -1;
		EXPECT_EQ(c.value, engine->executeScriptExpression(position, flag));
		EXPECT_EQ(c.condition ? 0 : -1, flag);
		EXPECT_EQ(script.size(), position);
		EXPECT_FALSE(engine->scriptFault);
	}
}

// The expression 0x8006 0x0005 0x4004 0x7FFF stores 5 into the clock word and ends the sequence.
TEST_F(LomvarScript, AssignmentEndsTheSequence) {
	run(ScriptAssembler(1).sequence(1).assign(3, 5).assign(7, 9).bytes());
	EXPECT_EQ(5u, word(3));
	EXPECT_EQ(0u, word(7));
	EXPECT_FALSE(engine->scriptFault);
	// The control code is cleared first.
	engine->gameState[0] = 4;
	run(ScriptAssembler(1).sequence(1).assign(3, 6).bytes());
	EXPECT_EQ(0u, word(0));
	EXPECT_EQ(6u, word(3));
	// Several assignments in one statement all take effect.
	run(ScriptAssembler(1).sequence(1).expr({ ref(3), 7, op(kOpAssign), ref(7), 2, op(kOpAssign) }).bytes());
	EXPECT_EQ(7u, word(3));
	EXPECT_EQ(2u, word(7));
}

// A true condition falls through; a false one jumps by its offset. Word 1 decides here.
TEST_F(LomvarScript, ConditionsBranch) {
	for (uint32 w1 : { 3u, 4u }) {
		SCOPED_TRACE(w1);
		engine->resetGameState();
		engine->gameState[1] = w1;
		Bytes script = ScriptAssembler(1)
		                   .sequence(1)
		                   .cond({ ref(1), 3, op(kOpEq) }, "else")
		                   .assign(7, 1)
		                   .label("else")
		                   .assign(7, 2)
		                   .bytes();
		run(script);
		EXPECT_EQ(w1 == 3 ? 1u : 2u, word(7));
		EXPECT_FALSE(engine->scriptFault);
	}
}

// Branch offsets: the low byte is signed, the high byte adds 256 times its signed value, so
// 0x90 0x00 is -112 and not 144.
TEST_F(LomvarScript, BranchOffsetBytes) {
	struct Case {
		byte low, high;
		int32 offset;
	} cases[] = {
		{ 0x90, 0x00, -112 }, { 0x10, 0x00, 16 }, { 0x90, 0x01, 144 }, { 0x00, 0xFF, -256 }, { 0x7F, 0x00, 127 },
	};
	for (const Case &c : cases) {
		byte low, high;
		ScriptAssembler::encodeOffset(c.offset, low, high);
		EXPECT_EQ(c.low, low) << c.offset;
		EXPECT_EQ(c.high, high) << c.offset;
	}
	// A false condition whose offset 0x90 0x00 jumps back 112 bytes to a statement that sets
	// word 7 to 9: the table, the statement at 2, filler, the condition, its offset at 114.
	Bytes s;
	s.push_back(0x00);
	s.push_back(0x00);
	const uint16 target[] = { ref(7), 9, op(kOpAssign), kEnd };
	const uint32 targetAt = s.size();
	for (uint16 w : target)
		Testing::appendLE16(s, w);
	while (s.size() < targetAt + 112 - 8)
		s.push_back(0);
	// Start of the sequence: a false condition whose offset (at targetAt + 112) points back.
	const uint32 start = s.size();
	const uint16 condition[] = { 1, 2, op(kOpEq), kEnd };
	for (uint16 w : condition)
		Testing::appendLE16(s, w);
	EXPECT_EQ(targetAt + 112, s.size());
	s.push_back(0x90);
	s.push_back(0x00);
	Testing::writeLE16(s, 0, start);
	run(s);
	EXPECT_EQ(9u, word(7));
	EXPECT_FALSE(engine->scriptFault);
}

// Bit 13 of a reference names a secondary word: 0xA002 is state word 39.
TEST_F(LomvarScript, SecondaryWords) {
	run(ScriptAssembler(1).sequence(1).expr({ 0xA002, 77, op(kOpAssign) }).bytes());
	EXPECT_EQ(77u, word(39));
	EXPECT_EQ(0u, word(1));
	EXPECT_EQ(secondary(1), 0xA002);
}

// Faults stop the sequence with scriptFault set; assignments made before stay.
TEST_F(LomvarScript, Faults) {
	struct Case {
		const char *what;
		Bytes script;
		const char *warning;
	} cases[] = {
		{ "unknown operator", ScriptAssembler(1).sequence(1).assign(7, 1).bytes(), nullptr },
		// A damaged script's faults name its file.
		{ "assignment to a number", ScriptAssembler(1).sequence(1).expr({ 3, 5, op(kOpAssign) }).bytes(),
		  "check.bin: an assignment to 0x0003, which is no state word" },
		{ "expression past the end", Bytes({ 0x02, 0x00, 0x06, 0x80 }), "check.bin: a statement at 4 runs past the script's end at 4" },
		{ "stack underflow", ScriptAssembler(1).sequence(1).expr({ 5, op(kOpAdd) }).bytes(), "check.bin: an operator lacks its operands" },
		{ "branch offset past the end", ScriptAssembler(1).sequence(1).expr({ 1, 1, op(kOpEq) }).bytes(),
		  "check.bin: the branch of a condition at 10 lies past the script's end at 10" },
		{ "operator 14", ScriptAssembler(1).sequence(1).expr({ 1, 1, op(14) }).bytes(),
		  "QEXEngine::executeScriptExpression(): Unknown script opcode 0x0e" },
		{ "reference beyond word 255", ScriptAssembler(1).sequence(1).expr({ 0x8200, 5, op(kOpAssign) }).bytes(),
		  "QEXEngine::stateDword(): Invalid state offset 0x0400" },
	};
	// The first case: a good assignment then an unknown operator in a condition.
	cases[0].script = ScriptAssembler(1).sequence(1).expr({ ref(7), 1, op(kOpAssign), 1, 1, op(15) }).bytes();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		engine->resetGameState();
		engine->gameState[0] = 0;
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		run(c.script);
		EXPECT_TRUE(engine->scriptFault);
		if (c.warning) {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ(Common::String(c.warning), log.messages[0]);
		}
	}
	EXPECT_EQ(0u, word(0));
}

// A reference to byte offset 0x400 warns, stops the script and leaves every word, the control
// code included, as it was.
TEST_F(LomvarScript, InvalidOffsetTouchesNoWord) {
	Testing::WarningLog log;
	engine->gameState[0] = 0;
	run(ScriptAssembler(1).sequence(1).expr({ 0x8200, 5, op(kOpAssign) }).bytes());
	EXPECT_TRUE(engine->scriptFault);
	for (uint32 n = 0; n < 256; n++)
		EXPECT_EQ(n == 3 ? 1140u : n == 8 ? 1u : 0u, word(n)) << n;
	// The read-only form gives 0 without a warning.
	log.messages.clear();
	const QEXEngine &constEngine = *engine;
	EXPECT_EQ(0u, constEngine.stateDword(0x402));
	EXPECT_EQ(1140u, constEngine.stateDword(12));
	EXPECT_TRUE(log.messages.empty());
}

// Sequence ids: 0 and ids whose table entry lies outside the file are refused.
TEST_F(LomvarScript, SequenceIds) {
	const Bytes script = ScriptAssembler(2).sequence(1).assign(7, 1).sequence(2).assign(7, 2).bytes();
	struct Case {
		uint32 id;
		uint32 word7;
		bool fault;
	} cases[] = { { 1, 1, false }, { 2, 2, false }, { 0, 0, true }, { 100000, 0, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		engine->resetGameState();
		engine->setScriptBytes(script);
		engine->stateDword(kStateSequence) = c.id;
		Testing::WarningLog log;
		engine->executeCurrentScriptSequence();
		EXPECT_EQ(c.word7, word(7));
		EXPECT_EQ(c.fault, engine->scriptFault);
		if (c.fault) {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ(Common::String::format("QEXEngine::executeCurrentScriptSequence(): Invalid sequence id %u", c.id),
			          log.messages[0]);
		}
	}
}

// An expression that is only 0x7FFF gives the bottom stack slot's leftover value.
TEST_F(LomvarScript, EmptyExpressionGivesTheLeftover) {
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).expr({ 0x1234 }).expr({}).bytes());
	uint32 position = 2;
	int32 flag = -1;
	EXPECT_EQ(0x1234u, engine->executeScriptExpression(position, flag));
	EXPECT_EQ(0x1234u, engine->executeScriptExpression(position, flag));
	EXPECT_FALSE(engine->scriptFault);
}

// The stack holds 256 values: the 257th push fails.
TEST_F(LomvarScript, StackLimits) {
	Common::Array<uint16> words;
	for (int i = 0; i < 256; i++)
		words.push_back(1);
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).expr(words).bytes());
	uint32 position = 2;
	int32 flag = -1;
	EXPECT_EQ(1u, engine->executeScriptExpression(position, flag));
	EXPECT_FALSE(engine->scriptFault);
	words.push_back(1);
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).expr(words).bytes());
	position = 2;
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_EQ(kScriptFailed, engine->executeScriptExpression(position, flag));
	EXPECT_TRUE(engine->scriptFault);
	EXPECT_EQ(Common::StringArray({ "check.bin: an expression holds more than 256 values" }), log.messages);
}

// A false condition that branches back to itself would never end: the sequence is stopped.
TEST_F(LomvarScript, EndlessSequenceIsStopped) {
	Testing::WarningLog log;
	run(ScriptAssembler(1).sequence(1).label("again").cond({ 1, 2, op(kOpEq) }, "again").assign(7, 1).bytes());
	EXPECT_TRUE(engine->scriptFault);
	EXPECT_EQ(0u, word(7));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("QEXEngine::executeCurrentScriptSequence(): Sequence 1 does not end"), log.messages[0]);
}
