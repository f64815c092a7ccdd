// The script listing (lines, depths, operand texts, strings) and the breakpoint protocol on a
// running interpreter.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "fixtures/script_writer.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/debugger/listing.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using Tovan::DecompiledLine;
using TovanTest::Operands;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// The stream only reads from the caller's array, so the listing is built and returned as values
// while that array is still alive.
Common::Array<DecompiledLine> listingOf(const Common::Array<byte> &bytes) {
	Common::MemoryReadStream s(bytes.data(), bytes.size());
	return Tovan::buildScriptListing(&s);
}

// The placeholder keeps an empty listing from being indexed and makes it fail the comparison with
// a readable text.
Common::String firstLine(const ScriptWriter &w) {
	Common::Array<DecompiledLine> lines = listingOf(w.bytes());
	return lines.empty() ? Common::String("<none>") : lines[0].text;
}

// --- Line texts ---

struct TextCase {
	const char *expected;
	byte opcode;
	// Appends the operands to a builder taken from the writer, so each table row can describe its
	// own operand layout.
	std::function<void(Operands &)> operands;
};

TEST(ScriptListing, LineTextsOfTheFirstGeneration) {
	ScriptWorld world(1);
	// The rows pin how a literal prints: 1025 to 1536 become obj_0x with the value less 1024 in
	// hex (1066 - 1024 = 42, so obj_0x2a), while the neighbours 1024 and 1537 stay plain decimals.
	// Special 14 prints as 1 and special 34 as 21, 0x2D prints by name, and 0x33 falls back to its
	// raw index.
	const TextCase cases[] = {
		{ "setVar var[12] = 5", 0x01, [](Operands &o) { o.b(0).w(12).lit(5); } },
		{ "compare (var[3] == obj_0x2a)", 0x05, [](Operands &o) { o.b(1).var(3).lit(1066); } },
		{ "compare (var[3] ? 1)", 0x05, [](Operands &o) { o.b(9).var(3).lit(1); } },
		{ "ifInteraction NOT (interactedUse, obj_0x5, 2)", 0x06,
		  [](Operands &o) { o.b(2).special(0x01).lit(1029).lit(2); } },
		{ "ifInteraction (interactedUse, obj_0x5, 2)", 0x06,
		  [](Operands &o) { o.b(1).special(0x01).lit(1029).lit(2); } },
		{ "addValues var[4] = var[4] + 1", 0x24, [](Operands &o) { o.var(4).lit(1); } },
		{ "subValues var[4] = var[4] - 1", 0x25, [](Operands &o) { o.var(4).lit(1); } },
		{ "ifTrue (1024)", 0x04, [](Operands &o) { o.lit(1024); } },
		{ "ifTrue (obj_0x1)", 0x04, [](Operands &o) { o.lit(1025); } },
		{ "ifTrue (obj_0x200)", 0x04, [](Operands &o) { o.lit(1536); } },
		{ "ifTrue (1537)", 0x04, [](Operands &o) { o.lit(1537); } },
		{ "ifFalse (1)", 0x03, [](Operands &o) { o.special(14); } },
		{ "ifFalse (21)", 0x03, [](Operands &o) { o.special(34); } },
		{ "ifFalse (special[0x33])", 0x03, [](Operands &o) { o.special(0x33); } },
		{ "ifFalse (curScene)", 0x03, [](Operands &o) { o.special(0x2D); } },
		{ "skipWord 0x1234", 0x14, [](Operands &o) { o.w(0x1234); } },
		{ "loadPcmSound res=7", 0x3E, [](Operands &o) { o.b(7); } },
		{ "loadMusicSlot slot=1 res=3", 0x43, [](Operands &o) { o.lit(1).b(3); } },
		{ "getObjectX var[9] = obj=obj_0x2", 0x48, [](Operands &o) { o.object(2).b(1).w(9); } },
		{ "getObjectX obj=obj_0x2", 0x48, [](Operands &o) { o.object(2); } },
		{ "moveObject obj=obj_0x3 scene=2 pos=(10,20)", 0x0B,
		  [](Operands &o) { o.object(3).lit(2).lit(10).lit(20); } },
		{ "printStringLeft", 0x0A, [](Operands &o) { o.lit(1).lit(2).b(0); } },
		{ "nop09 [01 ff]", 0x09, [](Operands &o) { o.b(1).b(0xFF); } },
		{ "dismissPanel", 0x18, [](Operands &o) { o.b(1); } },
	};
	for (const TextCase &c : cases) {
		SCOPED_TRACE(c.expected);
		// A fresh writer per row keeps the tested instruction the first line of its listing.
		ScriptWriter w(false);
		Operands o = w.ops();
		c.operands(o);
		w.emit(c.opcode, o);
		EXPECT_STREQ(c.expected, firstLine(w).c_str());
	}
}

// Operands without a text of their own are dumped as hex bytes when there are few: three are
// listed, 31 leave the bare name.
TEST(ScriptListing, SecondGenerationNamesAndRawOperands) {
	ScriptWorld world(2);
	ScriptWriter w(true);
	w.emit(0x50, w.ops().b(1).b(2).b(0x0a));
	Operands longOps = w.ops();
	for (int i = 0; i < 31; ++i)
		longOps.b((byte)i);
	w.emit(0x50, longOps);
	Common::Array<DecompiledLine> lines = listingOf(w.bytes());
	ASSERT_EQ(2u, lines.size());
	EXPECT_STREQ("loadDeltaAnim [01 02 0a]", lines[0].text.c_str());
	EXPECT_STREQ("loadDeltaAnim", lines[1].text.c_str());
	// Two header bytes (opcode and length) plus three operand bytes put the second instruction at
	// 5.
	EXPECT_EQ(5u, lines[1].offset);
}

TEST(ScriptListing, ValueInTheLastTwoBytesIsUnknown) {
	ScriptWorld world(1);
	// compare declares 7 operand bytes but the script ends two bytes into the right value.
	Common::Array<byte> bytes = { 0x05, 7, 1, 1, 3, 0, 0, 5 };
	// The right value starts at index 6 and takes three bytes, a kind byte and a 16-bit word, but
	// only 0 and 5 are left. It must print as unknown instead of 5, and the line itself must still
	// appear.
	Common::Array<DecompiledLine> lines = listingOf(bytes);
	ASSERT_EQ(1u, lines.size());
	EXPECT_STREQ("compare (var[3] == ?)", lines[0].text.c_str());
}

TEST(ScriptListing, StringsComeFromTheStringSourceOnly) {
	ScriptWorld world(1);
	TovanTest::StringBlock strings;
	strings.add("first");
	const uint16 at = strings.add("Gr\x81\xe1");
	strings.add("third");
	// Builds a print instruction whose last two words are the string reference and the number of
	// strings; only that number varies between the checks.
	auto printString = [&](uint16 count) {
		ScriptWriter w(false);
		w.emit(0x0A, w.ops().lit(0).lit(0).w(at).w(count));
		return w;
	};
	Common::MemoryReadStream source(strings.bytes().data(), strings.bytes().size());
	Tovan::setListingStringSource(&source);
	// With a count of 2 only the string referred to is shown, not "third" after it, and its bytes
	// 0x81 and 0xe1 come out as UTF-8. Counts of 0 and 50 show no string at all.
	EXPECT_STREQ("printStringLeft \"Gr\xc3\xbc\xc3\x9f\"", firstLine(printString(2)).c_str());
	EXPECT_STREQ("printStringLeft", firstLine(printString(0)).c_str());
	EXPECT_STREQ("printStringLeft", firstLine(printString(50)).c_str());
	ScriptWriter dialogue(false);
	dialogue.emit(0x0D, dialogue.ops().object(1).lit(0).lit(0).lit(1).w(at).w(1));
	EXPECT_STREQ("showDialogue obj=obj_0x1 \"Gr\xc3\xbc\xc3\x9f\"", firstLine(dialogue).c_str());
	// The source setting outlasts a single listing, and it points to a stream local to this test,
	// so it has to be cleared before the test returns. Without a source the dialogue line falls
	// back to its position and side.
	Tovan::setListingStringSource(nullptr);
	EXPECT_STREQ("printStringLeft", firstLine(printString(2)).c_str());
	EXPECT_STREQ("showDialogue obj=obj_0x1 pos=(0,0) side=1", firstLine(dialogue).c_str());
}

// --- Lines, offsets and depths ---

TEST(ScriptListing, DepthsFollowTheBlocks) {
	ScriptWorld world(1);
	ScriptWriter w(false);
	w.endIf();                               // 0: endIf at depth 0 stays there
	w.raw(0);                                // 2: filler, no line
	w.emit(0x04, w.ops().lit(1));            // 3: ifTrue
	w.setVar(1, 1);                          // body
	w.elseOp();                              // else back at the if's depth
	w.setVar(2, 2);                          // else body
	w.endIf();
	w.emit(0x05, w.ops().b(1).var(1).lit(1)); // an if without endIf
	w.setVar(3, 3);
	const Common::Array<DecompiledLine> lines = listingOf(w.bytes());
	// Listed lines in order: endIf, ifTrue, setVar, else, setVar, endIf, compare, setVar. The else
	// prints one level out and its body goes back in; the compare is never closed, so the last
	// line stays at 1.
	const int32 depths[] = { 0, 0, 1, 0, 1, 0, 0, 1 };
	// Has to stop the test on a mismatch, because the loop below indexes depths by the number of
	// lines.
	ASSERT_EQ(ARRAYSIZE(depths), (int)lines.size());
	for (uint i = 0; i < lines.size(); ++i)
		EXPECT_EQ(depths[i], lines[i].indent) << i << ": " << lines[i].text.c_str();
	EXPECT_EQ(0u, lines[0].offset);
	EXPECT_EQ(3u, lines[1].offset) << "the filler makes no line";
	EXPECT_STREQ("endIf", lines[0].text.c_str());
	EXPECT_STREQ("else", lines[3].text.c_str());
}

TEST(ScriptListing, ShortScriptsAndShortLengths) {
	ScriptWorld world(1);
	EXPECT_TRUE(Tovan::buildScriptListing(nullptr).empty());
	EXPECT_TRUE(listingOf(Common::Array<byte>()).empty());
	EXPECT_TRUE(listingOf(Common::Array<byte>{ 0x07 }).empty()) << "a single trailing byte is no opcode";
	// setVar declares one operand byte: its text reads on into the next instruction, and the
	// next line still begins at the declared end.
	Common::Array<byte> bytes = { 0x01, 1, 0, 0x07, 0, 0x07, 0 };
	Common::Array<DecompiledLine> lines = listingOf(bytes);
	// The setVar ends at 2 + 1 = 3, so the two endIf instructions begin at 3 and 5.
	ASSERT_EQ(3u, lines.size());
	EXPECT_EQ(3u, lines[1].offset);
	// A length past the end ends the listing.
	lines = listingOf(Common::Array<byte>{ 0x07, 0, 0x01, 200, 0x07, 0 });
	EXPECT_EQ(2u, lines.size());
}

TEST(ScriptListing, StreamPositionIsKeptAlsoInMidExecution) {
	ScriptWorld world(1);
	ScriptWriter w(false);
	w.setVar(1, 1);
	w.frameWait(3);
	w.setVar(2, 2);
	w.setVar(3, 3);
	world.setSceneScript(w.bytes());
	// The frame wait suspends the pass partway, leaving the script stream at a position the
	// interpreter still needs to resume from.
	world.se().run(false);
	ASSERT_TRUE(world.se().isWaitingForCallback());
	Common::MemoryReadStream *script = Tovan::Scenes::instance().sceneScript.get();
	const int64 pos = script->pos();
	// A position of 0 would not tell a restored stream from one that was merely rewound.
	ASSERT_GT(pos, 0);
	EXPECT_EQ(4u, Tovan::buildScriptListing(script).size());
	EXPECT_EQ(pos, script->pos());
	// The operands start at 2, after the opcode and length bytes. A length of 0 gives an empty
	// text; the full 6 bytes give a text with a leading space, ready to follow the instruction's
	// name.
	EXPECT_EQ(Common::String(), Tovan::formatInstructionOperands(script, 0x01, 2, 0));
	EXPECT_STREQ(" var[1] = 1", Tovan::formatInstructionOperands(script, 0x01, 2, 6).c_str());
	EXPECT_EQ(pos, script->pos());
}

// --- Breakpoints and stepping ---

class Breakpoints : public ::testing::Test {
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	// The breakpoint list and both flags are global and outlive a ScriptWorld. Clearing them on
	// both sides of a test keeps a leftover pause from holding a script run by another test, even
	// when an assertion ends this one early.
	static void reset() {
		Tovan::breakpointList().clear();
		Tovan::_scriptDebugPaused = false;
		Tovan::_scriptDebugStepRequested = false;
	}
};

// A scene script of four setVar instructions (8 bytes each: offsets 0, 8, 16, 24).
Common::Array<byte> fourSetVars() {
	ScriptWriter w(false);
	// Each variable gets its own non-zero number, which is what lets countSet tell an executed
	// instruction from one not reached.
	for (uint16 i = 1; i <= 4; ++i)
		w.setVar(i, i);
	return w.bytes();
}

// Counts how many of variables 1 to 4 are non-zero. For fourSetVars this equals the number of
// instructions run, provided the variables were zero beforehand.
uint countSet(ScriptWorld &w) {
	uint n = 0;
	for (int i = 1; i <= 4; ++i)
		n += w.se().getVariableValue(i) != 0;
	return n;
}

TEST_F(Breakpoints, ToggleTwiceLeavesTheListAsItWas) {
	Tovan::toggleBreakpoint(4);
	Tovan::toggleBreakpoint(9);
	// New breakpoints go to the end of the list, so index 1 is the one at offset 9.
	Tovan::breakpointList()[1].enabled = false;
	Tovan::toggleBreakpoint(9);
	ASSERT_EQ(1u, Tovan::breakpointList().size()) << "a disabled breakpoint goes like an enabled one";
	Tovan::toggleBreakpoint(9);
	Tovan::toggleBreakpoint(9);
	ASSERT_EQ(1u, Tovan::breakpointList().size());
	EXPECT_EQ(4u, Tovan::breakpointList()[0].offset);
	EXPECT_EQ(0, Tovan::findBreakpoint(4));
	EXPECT_EQ(-1, Tovan::findBreakpoint(9));
	EXPECT_FALSE(Tovan::hasEnabledBreakpointAt(9));
}

TEST_F(Breakpoints, StepRunsOneInstructionAndContinueHoldsAgainAtTheBreakpoint) {
	ScriptWorld w(1);
	w.setSceneScript(fourSetVars());
	Tovan::toggleBreakpoint(8);
	w.se().run(false);
	EXPECT_EQ(1u, countSet(w)) << "held before the instruction at 8";
	EXPECT_TRUE(Tovan::_scriptDebugPaused);
	// The pause flag is global, while the hold belongs to this executor and marks a pass stopped
	// partway; the position stays on the instruction not yet run.
	EXPECT_TRUE(w.se()._debugHold);
	EXPECT_EQ(8u, w.se().getScriptPosition());

	w.se().tick();
	EXPECT_EQ(1u, countSet(w)) << "paused: a tick does nothing";

	// Continue: the question before the same instruction finds the breakpoint again.
	Tovan::_scriptDebugPaused = false;
	w.se().tick();
	EXPECT_EQ(1u, countSet(w));
	EXPECT_TRUE(Tovan::_scriptDebugPaused);

	// Step passes it: exactly one instruction, then held again.
	Tovan::_scriptDebugStepRequested = true;
	w.se().tick();
	EXPECT_EQ(2u, countSet(w));
	// The request is used up by one instruction while the pause stays set, so a further step needs
	// a new request.
	EXPECT_FALSE(Tovan::_scriptDebugStepRequested);
	EXPECT_EQ(16u, w.se().getScriptPosition());
	Tovan::_scriptDebugStepRequested = true;
	w.se().tick();
	EXPECT_EQ(3u, countSet(w));

	// The position is now 24, beyond the breakpoint at 8, so clearing the pause lets the last
	// instruction run and the pass finish.
	Tovan::_scriptDebugPaused = false;
	w.se().tick();
	EXPECT_EQ(4u, countSet(w)) << "Continue runs on to the end";
	EXPECT_FALSE(w.se().isExecuting());
}

TEST_F(Breakpoints, SceneOffsetAlsoStopsAnObjectScriptButNeverInsideOperands) {
	ScriptWorld w(1);
	ScriptWriter scene(false);
	// Variable 10 lies outside the range countSet looks at, so the scene's instruction does not
	// disturb the object's count.
	scene.setVar(10, 1);
	w.setSceneScript(scene.bytes());
	// The object script: setVar at 0 and 8, two fillers, setVar at 0x12 and at 0x1a.
	ScriptWriter obj(false);
	obj.setVar(1, 1);
	obj.setVar(2, 2);
	obj.raw(0);
	obj.raw(0);
	ASSERT_EQ(0x12u, obj.setVar(3, 3));
	obj.setVar(4, 4);
	w.addObject(5, 1, Common::Point(0, 0), obj.bytes());
	// Set from the scene's listing (its lines), it matches the object script's offset as well.
	Tovan::toggleBreakpoint(0x12);
	// Offsets are compared where an instruction starts (0, 8, 0x12), so 3 never matches although
	// both scripts contain that byte.
	Tovan::toggleBreakpoint(3); // inside the operands of the first setVar
	w.se().run(false);
	EXPECT_EQ(1u, w.se().getVariableValue(10));
	EXPECT_EQ(2u, countSet(w)) << "stopped at 0x12 of object 5";
	EXPECT_EQ(5u, w.se().getExecutingObjectId());
	EXPECT_EQ(0x12u, w.se().getScriptPosition());
}

TEST_F(Breakpoints, StepWhileRunningFreelyRunsNothingExtra) {
	ScriptWorld w(1);
	w.setSceneScript(fourSetVars());
	Tovan::toggleBreakpoint(0);
	// Nothing is paused here, so the request merely carries the pass over the breakpoint at 0, and
	// the other three instructions run freely.
	Tovan::_scriptDebugStepRequested = true;
	w.se().run(false);
	EXPECT_EQ(4u, countSet(w)) << "the request is consumed at the first question";
	EXPECT_FALSE(Tovan::_scriptDebugPaused);

	// Pause with no pass running: the next pass stops before its first instruction.
	for (int i = 1; i <= 4; ++i)
		w.se().setVariableValue((uint16)i, 0u);
	// The breakpoint at 0 would stop the next pass by itself and hide whether the pause flag does.
	Tovan::breakpointList().clear();
	Tovan::_scriptDebugPaused = true;
	w.se().run(false);
	EXPECT_EQ(0u, countSet(w));
	EXPECT_TRUE(w.se()._debugHold);
}

} // End of anonymous namespace
