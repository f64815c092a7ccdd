// The interpreter's machine: operand encodings of both generations, variables, special values,
// passes over the scene and object scripts, blocking waits resumed on later ticks, skipping,
// errors and the opcode tables.

#include <gtest/gtest.h>

#include "common/debug-channels.h"
#include "common/memstream.h"
#include "fixtures/script_writer.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using Tovan::GameObject;
using Tovan::Script::ScriptExecutor;
using TovanTest::Operands;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// Runs the bytes as the scene script of a fresh pass.
void runScene(ScriptWorld &w, const ScriptWriter &s) {
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

class BothGenerations : public ::testing::TestWithParam<int> {
protected:
	bool v2() const { return GetParam() == 2; }
};

TEST_P(BothGenerations, PassRunsSceneScriptThenObjectScriptsInIdOrder) {
	ScriptWorld w(GetParam());
	// Each script appends its marker to variable 10 (v = v * 16 + marker) through addValues.
	auto appender = [&](uint32 marker) {
		ScriptWriter s(v2());
		// v10 = v10 + v10 (x2), four times = x16, then + marker.
		for (int i = 0; i < 4; ++i)
			s.emit(0x24, s.ops().var(10).var(10));
		s.emit(0x24, s.ops().var(10).lit(marker));
		return s;
	};
	w.addObject(7, 1, Common::Point(0, 0), appender(7).bytes());
	w.addObject(3, 1, Common::Point(0, 0), appender(3).bytes());
	GameObject *noData = w.addObject(5, 1, Common::Point(0, 0), appender(5).bytes());
	noData->dataOffset = 0; // objects without data never run
	w.addObject(9, 1, Common::Point(0, 0)); // no script bytes
	runScene(w, appender(1));

	EXPECT_EQ(0x137u, w.se().getVariableValue(10));
	EXPECT_FALSE(w.se().isExecuting());
	EXPECT_FALSE(w.se().hasScriptError());
	EXPECT_EQ(Tovan::Scenes::instance().sceneScript.get(), w.se()._script); // scene script current again
	EXPECT_EQ(1, w.se()._objectCursor);
}

TEST_P(BothGenerations, AnObjectsStreamIsFreedWhenTheSceneTakesOver) {
	// A scene change sets the scene's stream (or none) while an object's script runs: the
	// object's stream the executor made goes with it (LeakSanitizer reports it otherwise).
	ScriptWorld w(GetParam());
	ScriptWriter obj(v2());
	obj.emit(0x24, obj.ops().var(10).lit(1));
	GameObject *o = w.addObject(3, 1, Common::Point(0, 0), obj.bytes());
	for (Common::MemoryReadStream *next : { (Common::MemoryReadStream *)nullptr, Tovan::Scenes::instance().sceneScript.get() }) {
		w.se().runObjectStream(o->getScriptStream());
		ASSERT_NE(nullptr, w.se()._script);
		w.se().setScript(next);
		EXPECT_EQ(next, w.se()._script);
	}
	w.se().runObjectStream(o->getScriptStream());
	w.se().releaseObjectStream();
	EXPECT_EQ(nullptr, w.se()._script);
}

TEST_P(BothGenerations, FrameWaitBlocksAndTheViewTickResumesBehindIt) {
	ScriptWorld w(GetParam());
	ScriptWriter obj(v2());
	obj.setVar(20, 1);
	obj.frameWait(2);
	obj.setVar(21, 1);
	w.addObject(4, 1, Common::Point(0, 0), obj.bytes());
	ScriptWriter scene(v2());
	scene.setVar(22, 1);
	runScene(w, scene);

	ScriptExecutor &se = w.se();
	EXPECT_EQ(1u, se.getVariableValue(20));
	EXPECT_EQ(0u, se.getVariableValue(21));
	EXPECT_TRUE(se.isWaitingForCallback());
	EXPECT_TRUE(se.isScriptMidExecution());
	EXPECT_EQ(Tovan::Script::Disabled, se._mouseMode);

	// The guard holds the pass while frames are left.
	se.tick();
	se.run(false);
	EXPECT_EQ(0u, se.getVariableValue(21));
	se.tick();
	EXPECT_EQ(0, se.getFrameWaitCounter());
	// What the view's tick does once the counter is 0.
	se.endFrameWait();
	se.run(false);
	EXPECT_EQ(1u, se.getVariableValue(21));
	EXPECT_FALSE(se.isExecuting());
	EXPECT_EQ(Tovan::Script::Walk, se._mouseMode); // the saved mode comes back at the end of the pass
	EXPECT_EQ(1u, se.getVariableValue(22));
}

TEST_P(BothGenerations, FillerByteAndOperandLengthMismatch) {
	ScriptWorld w(GetParam());
	ScriptWriter s(v2());
	s.raw(0x00); // filler: no resync warning
	s.setVar(30, 5);
	// nop09 declaring operand bytes it never reads: one resync warning, and execution goes on
	// where the stream stands, so the bytes it declared run as the next instruction.
	ScriptWriter inner(v2());
	inner.setVar(31, 6);
	Operands hidden = s.ops();
	for (byte b : inner.bytes())
		hidden.b(b);
	s.emitWithLength(0x09, (byte)inner.bytes().size(), hidden);
	runScene(w, s);
	EXPECT_EQ(5u, w.se().getVariableValue(30));
	EXPECT_EQ(6u, w.se().getVariableValue(31));
	int resyncs = 0;
	for (const Common::String &line : w.warnings())
		resyncs += line.contains("resyncing stream") ? 1 : 0;
	EXPECT_EQ(1, resyncs);
}

// A damaged script runs again on every pass: each fault in it is told once for that script,
// however many passes run it, and once more for another script that has the same fault.
TEST_P(BothGenerations, AFaultIsToldOncePerScriptHoweverOftenItRuns) {
	struct Case {
		const char *what;
		const char *told;
		bool inScene; // an error ends the pass, so only the last script to run may have it
		void (*write)(ScriptWriter &s);
	};
	const Case cases[] = {
		{ "an instruction declaring operand bytes it never reads", "resyncing stream", true,
		  [](ScriptWriter &s) { s.emitWithLength(0x09, 2, s.ops().b(0).b(0)); } },
		{ "a false condition declaring more bytes than it reads", "scriptSkipBlock resyncing", true,
		  [](ScriptWriter &s) {
			  const Operands value = s.ops().lit(0);
			  s.emitWithLength(0x04, (byte)(value.bytes().size() + 2), Operands(value).b(0).b(0));
			  s.setVar(31, 1);
			  s.endIf();
		  } },
		{ "a special value no game has", "getSpecialValue: unknown special value 0x44", true,
		  [](ScriptWriter &s) { s.setVarFrom(32, s.ops().special(0x44)); } },
		{ "variable 0 read", "Script error 0x1a", false,
		  [](ScriptWriter &s) { s.setVarFrom(33, s.ops().var(0)); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ScriptWorld w(GetParam());
		ScriptWriter scene(v2()), object(v2());
		if (c.inScene)
			c.write(scene);
		scene.setVar(30, 1);
		c.write(object);
		w.addObject(3, 1, Common::Point(0, 0), object.bytes());
		w.setSceneScript(scene.bytes());
		for (int pass = 0; pass < 20; ++pass)
			w.se().run(false);
		EXPECT_EQ(1u, w.se().getVariableValue(30)) << "the scene script ran";
		Common::StringArray told;
		for (const Common::String &line : w.warnings())
			if (line.contains(c.told))
				told.push_back(line);
		EXPECT_EQ(c.inScene ? 2u : 1u, told.size());
		if (told.size() != (c.inScene ? 2u : 1u))
			continue;
		EXPECT_TRUE(told.back().contains("in the script of object 3")) << told.back().c_str();
		if (c.inScene) {
			EXPECT_TRUE(told[0].contains("in the script of scene 1")) << told[0].c_str();
		}
	}
}

TEST_P(BothGenerations, VariableIndexIsChecked) {
	const struct {
		byte kind;
		uint16 index;
		bool error;
	} cases[] = { { 1, 0, true }, { 1, 2048, true }, { 5, 0, true }, { 1, 2047, false }, { 7, 12, false } };
	for (const auto &c : cases) {
		ScriptWorld w(GetParam());
		w.se()._variables[2047].low = 0x4242;
		w.se()._variables[12].low = 0x1212;
		ScriptWriter s(v2());
		s.setVarFrom(40, s.ops().var(c.index, c.kind));
		runScene(w, s);
		EXPECT_EQ(c.error ? 26 : 0, w.se()._errorCode) << "kind " << (int)c.kind << " index " << c.index;
		if (!c.error) {
			EXPECT_EQ(c.index == 2047 ? 0x4242u : 0x1212u, w.se().getVariableValue(40));
		}
	}
	// Raw variable numbers of setVar and of destination operands beyond the table are refused.
	{
		ScriptWorld w(GetParam());
		ScriptWriter s(v2());
		s.setVar(2048, 1);
		runScene(w, s);
		EXPECT_EQ(26, w.se()._errorCode);
	}
	{
		ScriptWorld w(GetParam());
		w.addObject(6, 1, Common::Point(3, 4));
		ScriptWriter s(v2());
		s.emit(0x48, s.ops().object(6).dest(4000));
		runScene(w, s);
		EXPECT_EQ(26, w.se()._errorCode);
	}
}

TEST_P(BothGenerations, SpecialValues) {
	ScriptWorld w(GetParam());
	ScriptExecutor &se = w.se();
	w.addObject(1, 1, Common::Point(100, 60));
	Tovan::Scenes::instance().previousScene = 4;
	se._interactedObject = 1030;
	se._interactedOther = 1031;
	const struct {
		uint16 id;
		int mode;
		uint32 expected;
	} cases[] = {
		{ 0x01, Tovan::Script::Use, 1030 },
		{ 0x01, Tovan::Script::UseInventory, (1031u << 16) | 1030 },
		{ 0x01, Tovan::Script::Look, 0 },
		{ 0x02, Tovan::Script::Look, 1030 },
		{ 0x03, Tovan::Script::Talk, 1030 },
		{ 0x2C, Tovan::Script::PanelUse, 1030 },
		{ 0x0E, 0, 1 },
		{ 0x22, 0, 21 },
		{ 0x43, 0, 38 },
		{ 0x06, 0, 1 },
		{ 0x2D, 0, 1 },
		{ 0x2E, 0, 2 },
		{ 0x2F, 0, 4 },
		{ 0x32, 0, 1025 },
		{ 0x24, 0, GetParam() == 2 ? 50u : 100u },
		{ 0x25, 0, GetParam() == 2 ? 30u : 60u },
		{ 0x00, 0, 0 },
		{ 0x44, 0, 0 },
	};
	for (const auto &c : cases) {
		se._mouseMode = (Tovan::Script::MouseMode)(c.mode ? c.mode : Tovan::Script::Walk);
		EXPECT_EQ(c.expected, se.getSpecialValue(c.id)) << "special 0x" << std::hex << c.id;
	}
	EXPECT_TRUE(w.hasWarning("getSpecialValue: unknown special value 0x44"));
}

INSTANTIATE_TEST_SUITE_P(Generations, BothGenerations, ::testing::Values(1, 2));

TEST(ScriptOperands, ValueWidthsDifferBetweenGenerations) {
	// 00 34 12 02 00: the second generation reads one 5-byte literal, the first a 3-byte one.
	const byte bytes[] = { 0x00, 0x34, 0x12, 0x02, 0x00, 0x00, 0x78, 0x56 };
	{
		ScriptWorld w(2);
		Common::MemoryReadStream s(bytes, sizeof(bytes));
		w.se().setScript(&s);
		EXPECT_EQ(0x21234u, w.se().scriptReadValue32());
		s.seek(0);
		EXPECT_EQ(0x1234, w.se().scriptReadValue16());
		EXPECT_EQ(5, s.pos());
		w.se().setScript(nullptr);
	}
	{
		ScriptWorld w(1);
		Common::MemoryReadStream s(bytes, sizeof(bytes));
		w.se().setScript(&s);
		EXPECT_EQ(0x1234u, w.se().scriptReadValue32());
		EXPECT_EQ(3, s.pos());
		w.se().setScript(nullptr);
	}
	{
		// Coordinates are doubled in the second generation.
		const byte coord[] = { 0x00, 0x20, 0x4E, 0x00, 0x00 }; // 20000
		ScriptWorld w(2);
		Common::MemoryReadStream s(coord, sizeof(coord));
		w.se().setScript(&s);
		EXPECT_EQ(-25536, w.se().scriptReadCoord16());
		w.se().setScript(nullptr);
	}
}

TEST(ScriptTables, NamesAndUnknownOpcodes) {
	{
		ScriptWorld w1(1);
		EXPECT_STREQ("?", w1.se().opcodeName(0));
		EXPECT_STREQ("?", w1.se().opcodeName(0x4F));
		EXPECT_EQ("compare (05)", w1.se().identifyScriptOpcode(0x05));
	}
	{
		ScriptWorld w2(2);
		EXPECT_STREQ("?", w2.se().opcodeName(0));
		EXPECT_STREQ("setMainActor", w2.se().opcodeName(0x4F));
		EXPECT_STREQ("talkTo", w2.se().opcodeName(0x6D));
		EXPECT_STREQ("?", w2.se().opcodeName(0x6E));
	}
	EXPECT_EQ("(0a 1234)", ScriptExecutor::identifyHelperOpcode(0x0a, 0x1234));

	const struct {
		int version;
		byte opcode;
	} unknown[] = { { 1, 0x4F }, { 1, 0x60 }, { 2, 0x6E }, { 2, 0xFF } };
	for (const auto &c : unknown) {
		ScriptWorld w(c.version);
		ScriptWriter s(c.version == 2);
		s.emit(c.opcode);
		s.setVar(50, 1);
		runScene(w, s);
		EXPECT_EQ(7, w.se()._errorCode) << "opcode " << (int)c.opcode;
		EXPECT_EQ(0u, w.se().getVariableValue(50));
		EXPECT_FALSE(w.se().isExecuting());
		EXPECT_EQ(Tovan::Scenes::instance().sceneScript.get(), w.se()._script);
		EXPECT_TRUE(w.hasWarning("Script error 0x07 at object 0 opcode"));
	}

	// 0x3E is a sound opcode in the first table and only passes over its operands in the second.
	ScriptWorld w(2);
	ScriptWriter s(true);
	s.emit(0x3E, s.ops().b(1).b(2).b(3).b(4).b(5).b(6).b(7).b(8).b(9).b(10));
	s.setVar(51, 9);
	runScene(w, s);
	EXPECT_EQ(0, w.se()._errorCode);
	EXPECT_EQ(9u, w.se().getVariableValue(51));
	EXPECT_TRUE(w.warnings().empty());
}

// Each opcode run is logged by its name on the script channel, and only there.
TEST(ScriptTables, TheScriptChannelLogsEachOpcodeByName) {
	const struct {
		bool channel;
		bool logged;
	} cases[] = { { true, true }, { false, false } };
	DebugMan.addDebugChannel(Tovan::kDebugScript, "Script", "the interpreter");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.channel ? "channel on" : "channel off");
		ScriptWorld w(1);
		ScriptWriter s(false);
		s.setVar(50, 1);
		if (c.channel)
			DebugMan.enableDebugChannel(Tovan::kDebugScript);
		testing::internal::CaptureStdout();
		runScene(w, s);
		const std::string out = testing::internal::GetCapturedStdout();
		DebugMan.disableDebugChannel(Tovan::kDebugScript);
		EXPECT_EQ(1u, w.se().getVariableValue(50));
		const std::string name = std::string(w.se().opcodeName(s.bytes()[0])) + " (";
		EXPECT_EQ(c.logged, out.find("- First block opcode: ") != std::string::npos) << out;
		EXPECT_EQ(c.logged, out.find(name) != std::string::npos) << out;
	}
}

TEST(ScriptErrors, FirstErrorWinsAndEndsThePass) {
	ScriptWorld w(1);
	ScriptExecutor &se = w.se();
	se.setScriptError(2);
	se.setScriptError(25);
	EXPECT_EQ(2, se._errorCode);

	// An error in an object script stops the pass: later objects do not run.
	ScriptWriter bad(false);
	bad.setVarFrom(60, bad.ops().var(0));
	bad.setVar(61, 1);
	w.addObject(2, 1, Common::Point(0, 0), bad.bytes());
	ScriptWriter later(false);
	later.setVar(62, 1);
	w.addObject(3, 1, Common::Point(0, 0), later.bytes());
	runScene(w, ScriptWriter(false));
	EXPECT_EQ(26, se._errorCode);
	EXPECT_EQ(0u, se.getVariableValue(61));
	EXPECT_EQ(0u, se.getVariableValue(62));
	EXPECT_EQ(1024 + 2, se._errorScript);
	// A fresh pass clears it.
	w.addObject(2, 1, Common::Point(0, 0), later.bytes());
	se.run(false);
	EXPECT_EQ(0, se._errorCode);
	EXPECT_EQ(1u, se.getVariableValue(62));
}

TEST(ScriptSkippable, EscapeSkipsToClearSkippableAndAnUnclosedSectionIsAnError) {
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		s.emit(0x1C);
		s.frameWait(1);
		s.setVar(70, 1); // skipped by Escape
		s.emit(0x1D);
		s.setVar(71, 1);
		runScene(w, s);
		ScriptExecutor &se = w.se();
		ASSERT_TRUE(se._skippable);
		ASSERT_TRUE(se.isWaitingForCallback());
		EXPECT_TRUE(se.skipToEndOfSkippableSection());
		EXPECT_FALSE(se._skippable);
		se.run(false); // the frame wait still blocks
		EXPECT_EQ(0u, se.getVariableValue(71));
		se.endFrameWait();
		se.run(false);
		EXPECT_EQ(0u, se.getVariableValue(70));
		EXPECT_EQ(1u, se.getVariableValue(71));
		EXPECT_EQ(0, se._errorCode);
	}
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		s.emit(0x1C);
		s.frameWait(1);
		s.setVar(70, 1);
		runScene(w, s);
		EXPECT_FALSE(w.se().skipToEndOfSkippableSection());
		EXPECT_EQ(17, w.se()._errorCode);
	}
	{
		ScriptWorld w(1);
		ScriptWriter s(false);
		s.emit(0x1C);
		s.setVar(70, 1);
		runScene(w, s);
		EXPECT_EQ(17, w.se()._errorCode);
		EXPECT_FALSE(w.se()._skippable);
	}
}

TEST(ScriptSceneEntry, InitPassThenRepeatPassAndTheDeferredCase) {
	// The scene script records isSceneInit into v80 and isRepeatRun into v81 (as v = v*2 + flag).
	auto recorder = [](bool withWait) {
		ScriptWriter s(false);
		s.emit(0x24, s.ops().var(80).var(80));
		s.emit(0x24, s.ops().var(80).special(0x26));
		s.emit(0x24, s.ops().var(81).var(81));
		s.emit(0x24, s.ops().var(81).special(0x0B));
		if (withWait) {
			s.emit(0x04, s.ops().special(0x26));
			s.frameWait(1);
			s.endIf();
		}
		return s;
	};
	{
		ScriptWorld w(1);
		w.setSceneScript(recorder(false).bytes());
		w.se().runSceneEntryScriptPasses();
		EXPECT_EQ(2u, w.se().getVariableValue(80)); // init pass 1, then repeat pass 0
		EXPECT_EQ(1u, w.se().getVariableValue(81)); // init pass 0, then repeat pass 1
		EXPECT_FALSE(w.se().isExecuting());
	}
	{
		ScriptWorld w(1);
		w.setSceneScript(recorder(true).bytes());
		ScriptExecutor &se = w.se();
		se.runSceneEntryScriptPasses();
		EXPECT_EQ(1u, se.getVariableValue(80));
		EXPECT_TRUE(se._repeatPassDeferred);
		EXPECT_TRUE(se.isWaitingForCallback());
		se.endFrameWait();
		se.run(false); // the init pass ends and the repeat pass follows in the same step
		EXPECT_EQ(2u, se.getVariableValue(80));
		EXPECT_EQ(1u, se.getVariableValue(81));
		EXPECT_FALSE(se.isExecuting());
		EXPECT_FALSE(se._repeatRun);
	}
}

TEST(ScriptSaves, RestoreFallsBackToTheSceneScriptOrStaysIdle) {
	ScriptWriter longScene(false);
	for (int i = 0; i < 6; ++i)
		longScene.setVar(90, i);
	ScriptWriter shortObject(false);
	shortObject.setVar(91, 1);
	{
		ScriptWorld w(1);
		w.setSceneScript(longScene.bytes());
		w.addObject(2, 1, Common::Point(0, 0), shortObject.bytes());
		// The saved end (20) lies beyond the object's script (8 bytes): the scene script takes over
		// at the third of its 8-byte instructions.
		w.se().restoreScriptExecutionAfterLoad(true, 2, 16, 20);
		EXPECT_TRUE(w.se().isWaitingForCallback());
		EXPECT_EQ(0, w.se().getExecutingObjectId());
		EXPECT_EQ(16u, w.se().getScriptPosition());
		w.se().run(false);
		EXPECT_EQ(5u, w.se().getVariableValue(90));
		EXPECT_EQ(1u, w.se().getVariableValue(91)); // the object scripts follow
	}
	{
		ScriptWorld w(1);
		w.setSceneScript(shortObject.bytes());
		w.addObject(2, 1, Common::Point(0, 0), shortObject.bytes());
		w.se().restoreScriptExecutionAfterLoad(true, 2, 16, 20);
		EXPECT_FALSE(w.se().isExecuting());
		EXPECT_FALSE(w.se().isScriptMidExecution());
		EXPECT_TRUE(w.hasWarning("Cannot restore script execution: saved pos 16 end 20 does not fit object 2 or scene"));
	}
}

} // namespace
