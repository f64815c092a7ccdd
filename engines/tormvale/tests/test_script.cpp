#include <gtest/gtest.h>

#include <functional>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The engine over the fixture game whose module "SM02" holds the given scene program (pak slot
// 2, scene 0) and module program (pak slot 0), both loaded; scripts are started by the tests.
class TormvaleVM : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	TormvaleEngine &start(const Common::Array<Asm> &scene = Common::Array<Asm>(),
	                      const Common::Array<Asm> &module = Common::Array<Asm>(),
	                      const Common::Array<GameEntry> &resources = Common::Array<GameEntry>()) {
		Common::Array<GameEntry> entries = resources;
		if (!scene.empty())
			entries.push_back({ "SM02", 2, program(scene) });
		if (!module.empty())
			entries.push_back({ "SM02", 0, program(module) });
		EXPECT_TRUE(writeTormvaleGame(host().gameDir(), 'E', entries));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		if (!scene.empty()) {
			EXPECT_EQ((int16)scene.size(), engine->loadScriptProgram("SM02", 2, 0));
		}
		if (!module.empty()) {
			EXPECT_EQ((int16)module.size(), engine->loadScriptProgram("SM02", 0, 1));
		}
		engine->_frameTicks = 3;
		return *engine;
	}
	static Bytes program(const Common::Array<Asm> &scripts) {
		Common::Array<Bytes> codes;
		for (const Asm &a : scripts)
			codes.push_back(a.bytes());
		return scriptBytes(codes);
	}
	// The value of one expression (and where the cursor stopped, in bytes).
	int16 eval(const Asm &code, uint32 *used = nullptr) {
		bytes = code.bytes();
		Script s;
		s.codeStart = s.ip = bytes.data();
		s.codeEnd = bytes.data() + bytes.size();
		const int16 v = engine->_scriptOpcodes->evaluate(&s);
		if (used)
			*used = s.ip - s.codeStart;
		return v;
	}
	int16 g(int16 var) { return engine->getGlobalScriptVar(var); }
	byte status(int16 program, int16 script) { return engine->getScript(program, script).status; }

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	Bytes bytes;
};

Asm a() {
	return Asm();
}

// op x y, two expressions.
Asm binary(byte opcode, int16 x, int16 y) {
	return a().op(opcode).k(x).k(y);
}

// not not ... not 0, n levels deep.
Asm nested(int n) {
	Asm code;
	for (int i = 0; i < n; i++)
		code.op(k_op_not);
	return code.k(0);
}

} // End of anonymous namespace

TEST_F(TormvaleVM, OpcodeTableHasTheNamedEntriesInOrder) {
	TormvaleEngine &e = start();
	ASSERT_EQ((uint)kScriptOpcodeCount, e._scriptOpcodes->getCount());
	for (uint i = 0; i < kScriptOpcodeCount; i++)
		EXPECT_EQ(kScriptOpcodeNames[i], e._scriptOpcodes->getName(i)) << i;
}

TEST_F(TormvaleVM, Expressions) {
	TormvaleEngine &e = start();
	e.setGlobalScriptVar(5, 55);
	e.setModuleScriptVar(5, -7);
	e.setGlobalScriptVar(3, 10);
	const struct {
		const char *name;
		Asm code;
		int16 value;
	} cases[] = {
		{ "32767 + 1", binary(k_op_add, 32767, 1), -32768 },
		{ "-32768 - 1", binary(k_op_sub, -32768, 1), 32767 },
		{ "300 x 300", binary(k_op_mul, 300, 300), 24464 },
		{ "-3 x 7", binary(k_op_mul, -3, 7), -21 },
		{ "boolAnd(-1, 1)", binary(k_op_boolAnd, -1, 1), 0 },
		{ "boolAnd(2, 1)", binary(k_op_boolAnd, 2, 1), 1 },
		{ "boolOr(-1, 0)", binary(k_op_boolOr, -1, 0), 0 },
		{ "boolOr(-1, 3)", binary(k_op_boolOr, -1, 3), 1 },
		{ "not 0", a().op(k_op_not).k(0), 1 },
		{ "not -1", a().op(k_op_not).k(-1), 0 },
		{ "-1 < 1 signed", binary(k_op_lt, -1, 1), 1 },
		{ "-1 > 1 signed", binary(k_op_gt, -1, 1), 0 },
		{ "2 <= 2", binary(k_op_lte, 2, 2), 1 },
		{ "1 >= 2", binary(k_op_gte, 1, 2), 0 },
		{ "true(2, 2)", binary(k_op_true, 2, 2), 1 },
		{ "false(2, 2)", binary(k_op_false, 2, 2), 0 },
		{ "false(1, 2)", binary(k_op_false, 1, 2), 1 },
		{ "high byte ignored", a().w(0x1214).w(77), 77 },
		{ "getVar 0x8005: module variable 5", a().op(k_op_getVar).k((int16)0x8005), -7 },
		{ "getVar 5: global variable 5", a().op(k_op_getVar).k(5), 55 },
		{ "getGlobalVar 3", a().op(k_op_getGlobalVar).w(3), 10 },
		{ "getModuleVar 5", a().op(k_op_getModuleVar).w(5), -7 },
		{ "incVar of type 7", a().op(k_op_incVar).w(7).w(3), 0 },
		{ "random of 1", a().op(k_op_random).k(1), 0 },
		{ "random of 0", a().op(k_op_random).k(0), 0 },
		{ "random of -5", a().op(k_op_random).k(-5), 0 },
		{ "returnNegOne", a().w(0), -1 },
		{ "returnNegOne 0x35", a().w(0x35), -1 },
		{ "sys var 8: the module", a().op(k_op_getSysVar).w(8), -1 },
		{ "sys var 2", a().op(k_op_getSysVar).w(2), 0 },
		{ "nested", a().op(k_op_add).op(k_op_mul).k(3).k(4).op(k_op_getGlobalVar).w(3), 22 },
		{ "deep but allowed", nested(200), 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.value, eval(c.code)) << c.name;
	EXPECT_EQ(10, g(3)); // incVar of type 7 left it alone
}

TEST_F(TormvaleVM, VariablesChangeThroughTheirOpcodes) {
	TormvaleEngine &e = start();
	eval(a().op(k_op_setGlobalVar).w(7).op(k_op_add).op(k_op_getGlobalVar).w(7).k(2));
	EXPECT_EQ(2, g(7));
	EXPECT_EQ(3, eval(a().op(k_op_incVar).w(5).w(7)));
	EXPECT_EQ(-1, eval(a().op(k_op_decVar).w(19).w(9)));
	EXPECT_EQ(-1, e.getModuleScriptVar(9));
	eval(a().op(k_op_setVar).k((int16)0x8004).k(44));
	EXPECT_EQ(44, e.getModuleScriptVar(4));
	EXPECT_EQ(0, g(4));
	eval(a().op(k_op_setVar).k(4).k(45));
	EXPECT_EQ(45, g(4));
	eval(a().op(k_op_setModuleVar).w(299).k(8));
	EXPECT_EQ(8, e.getModuleScriptVar(299));
	// Indices outside the stores read 0 and write nothing.
	eval(a().op(k_op_setGlobalVar).w(250).k(1));
	EXPECT_EQ(0, eval(a().op(k_op_getGlobalVar).w(250)));
}

TEST_F(TormvaleVM, StringAndPakNameOperands) {
	TormvaleEngine &e = start();
	const struct {
		const char *text;
		uint32 bytes;
	} strings[] = { { "", 2 }, { "ab", 4 }, { "abc", 4 }, { "abcd", 6 } };
	for (const auto &c : strings) {
		Bytes b = a().str(c.text).bytes();
		Script s;
		s.codeStart = s.ip = b.data();
		s.codeEnd = b.data() + b.size();
		EXPECT_EQ(c.text, s.readString());
		EXPECT_EQ(c.bytes, (uint32)(s.ip - s.codeStart)) << c.text;
	}
	const struct {
		const char *operand;
		bool language;
		const char *name;
	} paks[] = {
		{ "sm03\\ab.x", false, "SM03" }, { "sm03\\ab.x", true, "EM03" }, { "abc.def", false, "ABC" },
		{ "s_Font", false, "S_FONT" }, { "", true, "" },
	};
	for (const auto &c : paks) {
		Bytes b = a().str(c.operand).bytes();
		Script s;
		s.codeStart = s.ip = b.data();
		s.codeEnd = b.data() + b.size();
		EXPECT_EQ(c.name, e._scriptOpcodes->readPakName(&s, c.language)) << c.operand;
	}
}

TEST_F(TormvaleVM, BadByteCodeStopsCleanly) {
	start();
	const struct {
		const char *name;
		Asm code;
		const char *message;
	} cases[] = {
		{ "opcode 0x9A", a().w(0x9A), "No opcode 0x9A" },
		{ "opcode 0xFF", a().w(0x00FF), "No opcode 0xFF" },
		{ "operand past the end", a().op(k_op_add).k(1), "runs past the end of the script" },
		{ "half an instruction word", Asm(), "runs past the end of the script" },
		{ "unterminated string", a().op(k_op_playMux).w(0x6161), "runs past the end of the script" },
		{ "jump before the start", a().op(k_op_jumpRel).w(-3), "leaves the script" },
		{ "jump past the end", a().op(k_op_jumpRel).w(1), "leaves the script" },
		{ "expressions nested without end", nested(300), "Expressions nested deeper than 256" },
	};
	for (const auto &c : cases)
		EXPECT_TRUE(Testing::expectFatalError([&] { eval(c.code); }, c.message)) << c.name;
}

// In a running program the same errors name the program's archive, pak and slot.
TEST_F(TormvaleVM, BadByteCodeNamesItsProgram) {
	const struct {
		const char *name;
		Asm code;
		const char *message;
	} cases[] = {
		{ "opcode 0x9A", a().w(0x9A), "KSVGA.KRO: SM02 slot 2: ScriptOpcodes::execOpcode() No opcode 0x9A" },
		{ "operand past the end", a().op(k_op_add).k(1), "KSVGA.KRO: SM02 slot 2: Script::read()" },
		{ "jump past the end", a().op(k_op_jumpRel).w(1), "KSVGA.KRO: SM02 slot 2: ScriptOpcodes::jump()" },
		{ "expressions nested without end", nested(300), "KSVGA.KRO: SM02 slot 2: ScriptOpcodes::evaluate()" },
		// Script numbers handed over by the program: a program holds scripts 0 to 49.
		{ "script -1 started", a().op(k_op_startScript).k(-1),
		  "KSVGA.KRO: SM02 slot 2: TormvaleEngine::getScript() No script -1 in program 0" },
		{ "script 50 stopped", a().op(k_op_stopScript).k(50),
		  "KSVGA.KRO: SM02 slot 2: TormvaleEngine::getScript() No script 50 in program 0" },
		{ "script 50 met", a().op(k_op_syncScript).k(50), "KSVGA.KRO: SM02 slot 2: ScriptOpcodes::op_syncScript()" },
	};
	for (const auto &c : cases) {
		TormvaleEngine &e = start({ a(), c.code });
		e.startScript(0, 1);
		EXPECT_TRUE(Testing::expectFatalError([&] { e.runScripts(0); }, c.message)) << c.name;
	}
	// A number the program left for later (a zone's action, say) names the program as well.
	TormvaleEngine &e = start({ a(), a() });
	EXPECT_TRUE(Testing::expectFatalError(
	    [&] { e.startScript(0, 60); }, "KSVGA.KRO: SM02 slot 2: TormvaleEngine::getScript() No script 60 in program 0"));
}

TEST_F(TormvaleVM, JumpsAndConditions) {
	// Script 1 starts script 2 when global variable 3 equals 1 (the jump taken when false goes
	// over the three words of the start), then sets variable 9 to 1 and sleeps for ever.
	const Asm condition = a()
	                          .op(k_op_if)
	                          .op(k_op_true)
	                          .op(k_op_getGlobalVar)
	                          .w(3)
	                          .k(1)
	                          .op(k_op_jumpRel)
	                          .w(3)
	                          .op(k_op_startScript)
	                          .k(2)
	                          .setGlobal(9, 1)
	                          .sleep(30000);
	const Asm second = a().setGlobal(8, 1).sleep(30000);
	TormvaleEngine &e = start({ a(), condition, second });
	e.startScript(0, 1);
	e.runScripts(0);
	e.runScripts(0);
	EXPECT_EQ(0, status(0, 2));
	e.runScripts(0);
	EXPECT_EQ(1, g(9));

	e.setGlobalScriptVar(3, 1);
	e.setGlobalScriptVar(9, 0);
	e.startScript(0, 1);
	e.runScripts(0); // the condition holds
	EXPECT_EQ(0, status(0, 2));
	e.runScripts(0); // script 1 starts script 2, whose first step follows in the same frame
	EXPECT_EQ(1, status(0, 2));
	EXPECT_EQ(1, g(8));
	EXPECT_EQ(0, g(9));
	e.runScripts(0);
	EXPECT_EQ(1, g(9));

	// op_if with -1 takes the true branch; jumpRel -2 repeats itself.
	EXPECT_EQ(0, eval(a().op(k_op_if).k(-1).w(4).w(100).w(0)));
	uint32 used;
	eval(a().op(k_op_if).k(-1).w(4).w(100).w(0), &used);
	EXPECT_EQ(10u, used);
	eval(a().op(k_op_jumpRel).w(0).w(0), &used);
	EXPECT_EQ(4u, used);
	eval(a().op(k_op_jumpRel).w(-2), &used);
	EXPECT_EQ(0u, used);
	// op_do runs the opcode its constant names on the same script.
	e.setGlobalScriptVar(6, 0);
	eval(a().op(k_op_do).w(k_op_incVar).w(5).w(6));
	EXPECT_EQ(1, g(6));
}

TEST_F(TormvaleVM, SleepOfFiftyTicksInThreeTickFrames) {
	TormvaleEngine &e = start({ a(), a().sleep(50).setGlobal(10, 1).sleep(30000) });
	e.startScript(0, 1);
	int resumedAfter = 0, ranAt = 0;
	for (int frame = 1; frame <= 20; frame++) {
		e.runScripts(0);
		if (!resumedAfter && status(0, 1) == kScriptRunning && frame > 1)
			resumedAfter = frame;
		if (!ranAt && g(10) == 1)
			ranAt = frame;
	}
	// The sleep runs in frame 1; its counter goes 50, 47, ..., 2, -1 in frames 2 to 18.
	EXPECT_EQ(18, resumedAfter);
	EXPECT_EQ(19, ranAt);
}

TEST_F(TormvaleVM, TheInitScriptIsNeverScheduled) {
	TormvaleEngine &e = start({ a().incGlobal(1).loop() });
	e.startScript(0, 0);
	e.runScripts(0);
	e.runScripts(0);
	EXPECT_EQ(0, g(1));
	EXPECT_EQ(kScriptRunning, status(0, 0));
}

TEST_F(TormvaleVM, SleepOfZeroLosesOneStep) {
	TormvaleEngine &e = start({ a(), a().sleep(0).setGlobal(10, 1).sleep(30000) });
	e._frameTicks = 0;
	e.startScript(0, 1);
	e.runScripts(0); // sleeps
	e.runScripts(0); // the counter is at 0: running again
	EXPECT_EQ(0, g(10));
	e.runScripts(0);
	EXPECT_EQ(1, g(10));
}

TEST_F(TormvaleVM, SyncPairs) {
	const Asm one = a().op(k_op_syncScript).k(2).setGlobal(1, 1).sleep(30000);
	const Asm two = a().op(k_op_syncScript).k(1).setGlobal(2, 1).sleep(30000);
	TormvaleEngine &e = start({ a(), one, two });
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.runScripts(0); // both wait
	EXPECT_EQ(kScriptWaitSync, status(0, 1));
	EXPECT_EQ(kScriptWaitSync, status(0, 2));
	e.runScripts(0); // script 1 releases both; script 2 is running again
	EXPECT_EQ(kScriptSyncReleased, status(0, 1));
	EXPECT_EQ(kScriptRunning, status(0, 2));
	EXPECT_EQ(0, e.getScript(0, 2).syncScriptIndex);
	e.runScripts(0); // script 1 is running again; script 2 goes on
	EXPECT_EQ(kScriptRunning, status(0, 1));
	EXPECT_EQ(0, g(1));
	EXPECT_EQ(1, g(2));
	e.runScripts(0);
	EXPECT_EQ(1, g(1));
}

TEST_F(TormvaleVM, ContinueFlagBursts) {
	const Asm burst = a()
	                      .op(k_op_setScriptContinueFlag)
	                      .incGlobal(1)
	                      .incGlobal(1)
	                      .op(k_op_clearScriptContinueFlag)
	                      .incGlobal(1)
	                      .sleep(30000);
	const Asm next = a().incGlobal(2).incGlobal(2).sleep(30000);
	TormvaleEngine &e = start({ a(), burst, next });
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.runScripts(0);
	EXPECT_EQ(2, g(1));
	EXPECT_EQ(1, g(2)); // script 2 starts with the flag cleared
	EXPECT_FALSE(e._scriptContinueFlag);
	e.runScripts(0);
	EXPECT_EQ(3, g(1));
	EXPECT_EQ(2, g(2));
}

TEST_F(TormvaleVM, AWaitEndsABurst) {
	// With the flag still set the script sleeps in a frame of no elapsed time, and a second
	// script loops with the flag set: both bursts end and the frame comes back.
	const Asm sleeper = a().op(k_op_setScriptContinueFlag).sleep(5).incGlobal(1).sleep(30000);
	const Asm waiter = a().op(k_op_setScriptContinueFlag).op(k_op_waitForInput).incGlobal(3).sleep(30000);
	const Asm runaway = a().op(k_op_setScriptContinueFlag).incGlobal(2).loop();
	TormvaleEngine &e = start({ a(), sleeper, waiter, runaway });
	e._frameTicks = 0;
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.startScript(0, 3);
	Testing::WarningLog log;
	e.runScripts(0);
	EXPECT_EQ(kScriptSleeping, status(0, 1));
	EXPECT_EQ(0, g(3));
	EXPECT_NE(0, g(2));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("Script 3 of program 0 keeps running")) << log.messages[0].c_str();
	// Input arrives: the waiting script goes on.
	e._mouseButtons = 1;
	e.runScripts(0);
	e.runScripts(0);
	EXPECT_EQ(1, g(3));
}

TEST_F(TormvaleVM, RunawayLoopsThatDrawOrReadEndAsSoonAsCheapOnes) {
	// A loop that clears the whole screen, sets a palette (which builds its blending table), or
	// sums 4,096 terms in one expression at every turn is cut short after a hundred turns at
	// most, where a loop of cheap steps gets thousands: a frame, or a scene's entry, stays short
	// whatever the loop does.
	enum Turn { kClear, kPalette, kLongSum };
	struct Case {
		const char *name;
		Turn turn;
		bool init;
		const char *warning;
	} cases[] = {
		{ "a burst of clears", kClear, false, "keeps running" },
		{ "an init script of clears", kClear, true, "does not end" },
		{ "a burst of palettes", kPalette, false, "keeps running" },
		{ "an init script of palettes", kPalette, true, "does not end" },
		{ "a burst of long sums", kLongSum, false, "keeps running" },
		{ "an init script of long sums", kLongSum, true, "does not end" },
	};
	// A sum of n constants as a balanced tree of additions (nested no deeper than 13).
	std::function<void(Asm &, int)> sum = [&](Asm &out, int n) {
		if (n == 1) {
			out.k(1);
			return;
		}
		out.op(k_op_add);
		sum(out, n / 2);
		sum(out, n - n / 2);
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Asm loop = a().op(k_op_setScriptContinueFlag).incGlobal(2);
		if (c.turn == kClear)
			loop.op(k_op_clearBackground).k(0);
		else if (c.turn == kPalette)
			loop.op(k_op_setPalette).str("a02").k(1);
		else
			sum(loop.op(k_op_setGlobalVar).w(7), 4096);
		loop.loop();
		const Common::Array<Asm> scene = c.init ? Common::Array<Asm>{ loop } : Common::Array<Asm>{ a(), loop };
		TormvaleEngine &e = start(scene, Common::Array<Asm>(), { { "SA02", 1, Bytes(768, 7) } });
		Testing::WarningLog log;
		if (c.init) {
			e.startScript(0, 0);
			e.runInitScript(0);
			EXPECT_EQ(kScriptFree, status(0, 0));
		} else {
			e.startScript(0, 1);
			e.runScripts(0);
		}
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains(c.warning)) << log.messages[0].c_str();
		EXPECT_GT(g(2), 0);
		EXPECT_LE(g(2), 100);
		engine.reset();
	}
}

TEST_F(TormvaleVM, EnterSceneScriptRunsAlone) {
	const Asm other = a().incGlobal(1).incGlobal(1).sleep(30000);
	const Asm entering = a().incGlobal(2).op(k_op_stopScript).k(2).sleep(30000);
	const Asm moduleScript = a().incGlobal(3).sleep(30000);
	TormvaleEngine &e = start({ a(), other, entering }, { a(), moduleScript });
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.startScript(1, 1);
	e.setEnterSceneScript(0, 2);
	e.setUserInput(false);
	e.runScripts(0);
	e.runScripts(1);
	EXPECT_EQ(0, g(1));
	EXPECT_EQ(1, g(2));
	EXPECT_EQ(1, g(3)); // the module program runs as usual
	e.runScripts(0); // the enter-scene script stops itself
	EXPECT_EQ(0, g(1));
	EXPECT_EQ(kScriptFree, status(0, 2));
	e.runScripts(0); // now the others run; input comes back
	EXPECT_EQ(1, g(1));
	EXPECT_EQ(-1, e._enterSceneScriptIndex);
	EXPECT_EQ(0, e._userInputCounter);
	EXPECT_TRUE(e._inventoryStripEnabled);
}

TEST_F(TormvaleVM, LeaveSceneScriptEndsItsProgram) {
	const Asm leaving = a().op(k_op_setScriptContinueFlag).op(k_op_stopScript).k(1).incGlobal(1);
	const Asm other = a().incGlobal(2).sleep(30000);
	TormvaleEngine &e = start({ a(), leaving, other }, { a(), other });
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.startScript(1, 1);
	e.setLeaveSceneScript(0, 1);
	e.runScripts(0);
	e.runScripts(0); // the leave-scene script stops itself: the whole program stops
	EXPECT_EQ(kScriptFree, status(0, 1));
	EXPECT_EQ(kScriptFree, status(0, 2));
	EXPECT_EQ(0, g(1));
	EXPECT_EQ(0, g(2)); // script 2 got no step in that frame
	EXPECT_FALSE(e._scriptContinueFlag);
	e.runScripts(1);
	EXPECT_EQ(1, g(2)); // the module program is untouched
}

TEST_F(TormvaleVM, InitScriptsRunToTheirEnd) {
	const Asm init = a().setGlobal(1, 5).op(k_op_startScript).k(1).op(k_op_stopScript).k(0);
	const Asm waits = a().setGlobal(2, 6).sleep(10).setGlobal(3, 7).op(k_op_stopScript).k(0);
	TormvaleEngine &e = start({ init, a().sleep(30000) }, { waits });
	e.startScript(0, 0);
	e.runInitScript(0);
	EXPECT_EQ(5, g(1));
	EXPECT_EQ(kScriptFree, status(0, 0));
	EXPECT_EQ(kScriptRunning, status(0, 1));

	// A sleep is tested on every pass with the last frame's ticks...
	e._frameTicks = 3;
	e.startScript(1, 0);
	e.runInitScript(1);
	EXPECT_EQ(7, g(3));
	// ...and one that no pass can end (no time passes) is cut short with a warning.
	e.setGlobalScriptVar(3, 0);
	e._frameTicks = 0;
	e.startScript(1, 0);
	Testing::WarningLog log;
	e.runInitScript(1);
	EXPECT_EQ(kScriptFree, status(1, 0));
	EXPECT_EQ(0, g(3));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("The init script of program 1")) << log.messages[0].c_str();
}

TEST_F(TormvaleVM, ScriptsStopOnceTheGameHasEnded) {
	// Every step ends the game: the init script stops after the first; so does a script that
	// runs on in one frame.
	const Asm init = a().op(k_op_death).incGlobal(1).loop();
	const Asm burst = a().op(k_op_setScriptContinueFlag).op(k_op_death).incGlobal(2).loop();
	TormvaleEngine &e = start({ init, burst, a().incGlobal(3).sleep(30000) });
	Testing::WarningLog log;
	e._gameStarted = true;
	e.startScript(0, 0);
	e.runInitScript(0);
	EXPECT_EQ(kScriptFree, status(0, 0));
	EXPECT_EQ(0, g(1));
	EXPECT_FALSE(e._gameStarted);

	e._gameStarted = true;
	e._menuActive = false;
	e.startScript(0, 1);
	e.startScript(0, 2);
	e.runScripts(0);
	EXPECT_EQ(kScriptFree, status(0, 1));
	EXPECT_EQ(0, g(2));
	// The scripts after it take no step in the game that ended.
	EXPECT_EQ(0, g(3));
	EXPECT_FALSE(e._scriptContinueFlag);
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
}

TEST_F(TormvaleVM, VideoRequestsEndTheProgramsSteps) {
	const Asm video = a().op(k_op_playMux).str("intro.mux").k(1).k(0).sleep(30000);
	const Asm later = a().incGlobal(1).sleep(30000);
	TormvaleEngine &e = start({ a(), a().incGlobal(2).sleep(30000), a().sleep(30000), video, later });
	for (int16 i = 1; i <= 4; i++)
		e.startScript(0, i);
	e.runScripts(0);
	EXPECT_TRUE(e._playMuxPending);
	EXPECT_EQ("intro.mux", e._muxFilename);
	EXPECT_EQ(1, g(2));
	EXPECT_EQ(0, g(1)); // script 4 got no step
	// The operand named "before" (1) clears the screen after the video, "after" (0) before it.
	EXPECT_FALSE(e._muxClearScreenBefore);
	EXPECT_TRUE(e._muxClearScreenAfter);

	// In an init script the video plays right after the step that asked for it.
	e._playMuxPending = false;
	e.unloadScriptProgram(1);
	e.clearScriptProgram(1);
}

TEST_F(TormvaleVM, VideoOfAnInitScriptPlaysAtOnce) {
	const Asm init = a().op(k_op_playMux).str("x").k(0).k(0).op(k_op_getSysVar).w(0).op(k_op_stopScript).k(0);
	TormvaleEngine &e = start({ init });
	e.startScript(0, 0);
	e.runInitScript(0);
	EXPECT_FALSE(e._playMuxPending);
	EXPECT_EQ(kScriptFree, status(0, 0));
}

TEST_F(TormvaleVM, SceneChangesAndModuleSequences) {
	const Asm modGoto = a().op(k_op_setScriptContinueFlag).op(k_op_gotoScene).k(3).k(7).incGlobal(1);
	const Asm sceneRuns = a().incGlobal(2).loop();
	const Asm toModule = a().op(k_op_startModuleScript).k(2).incGlobal(3);
	TormvaleEngine &e = start({ a(), sceneRuns, toModule }, { a(), modGoto, a().incGlobal(4).sleep(30000) });
	e.startScript(0, 1);
	e.startScript(1, 1);
	e.runScripts(1);
	EXPECT_EQ(3, e._newModuleNum);
	EXPECT_EQ(7, e._newSceneNum);
	EXPECT_EQ(kScriptFree, status(1, 1));
	EXPECT_EQ(0, g(1));
	EXPECT_FALSE(e._scriptContinueFlag);
	e.runScripts(0);
	EXPECT_EQ(1, g(2)); // the scene program goes on

	e.startScript(0, 2);
	e.runScripts(0);
	EXPECT_EQ(kScriptFree, status(0, 1));
	EXPECT_EQ(kScriptFree, status(0, 2));
	EXPECT_EQ(kScriptRunning, status(1, 2));
	EXPECT_TRUE(e._endSequence);
	EXPECT_EQ(0, g(3));
}

TEST_F(TormvaleVM, UserInputWaitsForTheScreenText) {
	const Asm lock = a().op(k_op_setUserInput).k(0).incGlobal(1).sleep(30000);
	TormvaleEngine &e = start({ a(), lock });
	e.startScript(0, 1);
	e._screenTextShowing = true;
	e.runScripts(0);
	e.runScripts(0);
	EXPECT_EQ(0, e._userInputCounter);
	EXPECT_EQ(0, g(1));
	e._screenTextShowing = false;
	e.runScripts(0);
	EXPECT_EQ(1, e._userInputCounter);
	e.runScripts(0);
	EXPECT_EQ(1, g(1));
	e.setUserInput(true);
	e.setUserInput(true);
	EXPECT_EQ(0, e._userInputCounter);
}

TEST_F(TormvaleVM, StoppingScripts) {
	TormvaleEngine &e = start({ a(), a().sleep(30000), a().op(k_op_stopScript).k(2).incGlobal(1) });
	e.startScript(0, 1);
	e.startScript(0, 2);
	e._currZoneAction.scriptIndex = 2;
	e._currZoneAction.status = 2;
	e.runScripts(0);
	EXPECT_EQ(kScriptFree, status(0, 2));
	EXPECT_EQ(0, g(1));
	// The running zone action of the stopping script is finished.
	EXPECT_EQ(0, e._currZoneAction.status);
	EXPECT_EQ(-1, e._currZoneAction.scriptIndex);
	EXPECT_TRUE(e._zoneActionFlag);
	e.stopScriptProgram(0);
	EXPECT_EQ(kScriptFree, status(0, 1));
	EXPECT_EQ(-1, e._lipSyncScriptIndex);
	// The scene program's script states answer op_getValue of type 3.
	e.startScript(0, 1);
	EXPECT_EQ(1, eval(a().op(k_op_getValue).k(3).k(1)));
	EXPECT_EQ(0, eval(a().op(k_op_getValue).k(3).k(2)));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.startScript(0, 3); }, "No script 3"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.startScript(2, 0); }, "No script program 2"));
}
