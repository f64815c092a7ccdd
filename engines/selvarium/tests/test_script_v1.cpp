#include <gtest/gtest.h>

#include "common/memstream.h"

#include <cmath>
#include <functional>

#include "common/ptr.h"
#include "fixtures/script_writer.h"
#include "selvarium/script_v1.h"
#include "selvarium/selvarium.h"
#include "selvarium/vr.h"
#include "testing/testing.h"

using namespace Selvarium;
using SelvariumTest::ScriptEngine;
using SelvariumTest::WarningLog;
using SelvariumTest::loadScript;
using SelvariumTest::scriptText;

namespace {

Common::ScopedPtr<Script> load1(const Common::String &text) {
	return Common::ScopedPtr<Script>(loadScript(text, 1));
}

// Every way a line may end, seen through the line number of the bad directive at the end.
// A script's warnings begin with the name of the file it came from, and a file is told of once.
TEST(ScriptLoadTest, WarningsNameTheScriptFileOnce) {
	for (int version : { 1, 2 }) {
		const Common::String text = version == 1 ? "[warp]=HALL.VR\n[test]=-1\n[warp]=hall.vr\n[warp]=Hall.vr\n"
		                                         : "[warp]:HALL.VR\n[warp]:hall.vr\n[warp]:Hall.vr\n";
		WarningLog warnings;
		Common::MemoryReadStream stream((const byte *)text.c_str(), text.size());
		stream.setStreamName("levels/hall.lst");
		Common::ScopedPtr<Script> s(Script::load(stream, version));
		ASSERT_TRUE(s) << version;
		EXPECT_EQ(3u, s->numWarps()) << version;
		ASSERT_EQ(1u, warnings.messages().size()) << version;
		EXPECT_EQ("levels/hall.lst: duplicate warp hall.vr", warnings.messages()[0]) << version;
	}
}

// A script file that ends before the size it had when it was opened (cut while the game runs)
// fails as a damaged script does, told with its name: an error when the game goes to it, a
// failure the loading of a save refuses the save with.
TEST(ScriptLoadTest, AScriptCutAfterOpeningIsTold) {
	class CutStream : public Common::MemoryReadStream {
	public:
		CutStream(const Common::String &text) : MemoryReadStream((const byte *)text.c_str(), text.size()) {}
		int64 size() const override { return MemoryReadStream::size() + 100; }
	};
	for (int version : { 1, 2 }) {
		SCOPED_TRACE(version);
		const Common::String text = version == 1 ? "[warp]=HALL.VR\n" : "[warp]:HALL.VR\n";
		CutStream stream(text);
		stream.setStreamName("levels/hall.lst");
		Common::String failure;
		EXPECT_EQ(Script::tryLoad(stream, version, failure), nullptr);
		EXPECT_TRUE(failure.contains("before its")) << failure.c_str();
		CutStream again(text);
		again.setStreamName("levels/hall.lst");
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<Script> s(Script::load(again, version, "levels/hall.lst")); },
		                                      "levels/hall.lst"));
	}
}

TEST(ScriptLoadTest, LineEndsAndLineNumbers) {
	const struct {
		const char *bytes;
		const char *message;
	} cases[] = {
		{ "[warp]=a.vr\r\n[bad]", "on line 2: [bad]" },
		{ "[warp]=a.vr\r[bad]", "on line 2: [bad]" },
		{ "[warp]=a.vr\n[bad]", "on line 2: [bad]" },
		// LF CR ends a line at the LF; the CR then ends an empty line.
		{ "[warp]=a.vr\n\r[bad]", "on line 3: [bad]" },
		{ "\r\n\r\n\n\r[bad]", "on line 5: [bad]" },
		// Trailing blanks are gone before the line is parsed; leading ones stay.
		{ "  [bad] \t \r\n", "on line 1:   [bad]" },
		{ "[warp]=a.vr\t\r\n  \t \r\n[bad]", "on line 3: [bad]" },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(Testing::expectFatalError([&] { load1(c.bytes); }, c.message)) << Common::toPrintable(c.bytes).c_str();
	}
}

// Splitting lines is one pass over the file: a script of a million empty lines of each line
// end (hopeless when each line searches the rest of the file for its end) loads, and a line
// after them is still numbered.
TEST(ScriptLoadTest, ManyLinesSplitInOnePass) {
	const uint32 kLines = 1000000;
	const char *const ends[] = { "\n", "\r", "\r\n" };
	for (const char *end : ends) {
		Common::String text = "[warp]=a.vr";
		for (uint32 i = 0; i < kLines; i++)
			text += end;
		text += "[bad]";
		EXPECT_TRUE(Testing::expectFatalError([&] { load1(text); }, Common::String::format("on line %u: [bad]", kLines + 1).c_str()))
		    << Common::toPrintable(end).c_str();
	}
}

// A test may hold as many labels, and a warp as many tests, as its script has lines; each
// gosub names a label, each call and each hot spot under the pointer (at every frame) a test:
// each is found in one look, not by going through them all (ten thousand gosubs to the last of
// 50,000 labels, or a frame's hot spots among 50,000 tests, were seconds). The first label of a
// name in any case, and the first or the last test of a number, are the ones found.
TEST(ScriptV1Test, LabelsAndTestsAreFoundInOneLookEachAmongMany) {
	const uint32 kMany = 50000;
	Common::String text = "[warp]=a.vr\n[test]=1\nlabel twice\nset a=1\n";
	for (uint32 i = 0; i < kMany; i++)
		text += Common::String::format("label l%u\nset a=1\n", i);
	text += "label TWICE\nset a=1\n[warp]=b.vr\n";
	for (uint32 i = 0; i < kMany; i++)
		text += Common::String::format("[test]=%u\nset a=1\n", i);
	text += "[test]=7\nset a=1\n";
	Common::ScopedPtr<Script> s(load1(text));
	const Scope &scope = s->getWarp(0)->tests[0]->scope;
	ASSERT_EQ(kMany + 2, scope.labels().size());
	const Script::ConstWarpPtr b = s->getWarp(1);
	ASSERT_EQ(kMany + 1, b->tests.size());
	const struct {
		const char *label;
		int index; // the command the label points at; -1 none
		int test;
		int first, last; // where the first and last test of the number stand; -1 none
	} cases[] = {
		{ "l0", 1, 0, 0, 0 },
		{ "L49999", (int)kMany, 49999, 49999, 49999 },
		{ "l25000", 25001, 25000, 25000, 25000 },
		{ "Twice", 0, 7, 7, (int)kMany },
		{ "l50000", -1, -5, -1, -1 },
	};
	const uint64 before = nameLookupSteps();
	const int kRounds = 2000;
	for (int round = 0; round < kRounds; round++) {
		for (const auto &c : cases) {
			const Scope::Label *label = scope.findLabel(c.label);
			ASSERT_EQ(c.index < 0, label == nullptr) << c.label;
			if (label) {
				ASSERT_EQ((uint32)c.index, label->index) << c.label;
			}
			const Script::TestPtr first = b->getTest(c.test), last = b->getLastTest(c.test);
			ASSERT_EQ(c.first < 0 ? nullptr : b->tests[c.first].get(), first.get()) << c.test;
			ASSERT_EQ(c.last < 0 ? nullptr : b->tests[c.last].get(), last.get()) << c.test;
		}
	}
	EXPECT_LE(nameLookupSteps() - before, 2u * 3 * kRounds * ARRAYSIZE(cases)) << "no search of every label or test at each look";
}

TEST(ScriptLoadTest, EmptyFilesAndVersions) {
	Common::ScopedPtr<Script> empty(load1(""));
	EXPECT_EQ(0u, empty->numWarps());
	EXPECT_TRUE(empty->getVars().empty());
	EXPECT_FALSE(empty->getInitScript());

	// One line without a line break.
	Common::ScopedPtr<Script> one(load1("[warp]=only.vr"));
	ASSERT_EQ(1u, one->numWarps());
	EXPECT_EQ(Common::String("only.vr"), one->getInitScript()->vrFile);

	EXPECT_TRUE(Testing::expectFatalError([] { Common::ScopedPtr<Script>(loadScript("", 3)); }, "unsupported script version: 3"));
}

// A level script with warps, tests, declarations, labels, conditionals and plug-in blocks.
TEST(ScriptV1Test, LoadsTheModel) {
	static const char kZeroBool[] = "[b\0\0ool]=quiet\r\n";
	WarningLog warnings;
	Common::String text = scriptText({
		"; the hall",
		"[bool]=door",
		"[BOOL)=Lamp",
		"[bool]=",
		"[Warp]= hall.vr , hall.tst",
		"[test]=-1",
		"set door=1",
		"[test]=4,1",
		"[test]=4,2",
		"[test]=3",
		"ifand=a,b",
		"ifor=c",
		"set lamp=1",
		"ifand=a",
		"label again",
		"set lamp=0",
		"plugin",
		"   Init(2, lamp)",
		"CopyVar(\"a b\", c)",
		"endplugin",
		"[test]=3",
		"[warp]=cellar.vr",
		"gotowarp hall.vr",
		"[test]=0",
		"plugin",
		"KillTimer()",
		"[test]=1",
		"StopCible()",
		"endplugin",
		"[warp]=HALL.VR,other.tst",
	});
	text += Common::String(kZeroBool, sizeof(kZeroBool) - 1);
	Common::ScopedPtr<Script> s(load1(text));

	// Declarations in file order, all starting at 0.
	const Common::Array<Script::VariableDeclaration> &vars = s->getVars();
	ASSERT_EQ(4u, vars.size());
	EXPECT_EQ(Common::String("door"), vars[0].name);
	EXPECT_EQ(Common::String("Lamp"), vars[1].name);
	EXPECT_EQ(Common::String(""), vars[2].name);
	EXPECT_EQ(Common::String("quiet"), vars[3].name);
	for (const Script::VariableDeclaration &v : vars)
		EXPECT_EQ(0, v.value);

	// Warps: the duplicate name (other case) is appended but found only by index.
	ASSERT_EQ(3u, s->numWarps());
	EXPECT_TRUE(warnings.contains("duplicate warp HALL.VR"));
	EXPECT_EQ(0, s->getWarp(Common::String("Hall.vr")));
	EXPECT_EQ(1, s->getWarp(Common::String("CELLAR.VR")));
	EXPECT_EQ(-1, s->getWarp(Common::String("attic.vr")));
	EXPECT_FALSE(s->getWarp(-1));
	EXPECT_FALSE(s->getWarp(3));
	EXPECT_EQ(Common::String("other.tst"), s->getWarp(2)->regionFile);

	Script::ConstWarpPtr hall = s->getInitScript();
	EXPECT_EQ(Common::String("hall.vr"), hall->vrFile);
	EXPECT_EQ(Common::String("hall.tst"), hall->regionFile);
	EXPECT_TRUE(s->getWarp(1)->regionFile.empty());

	// Tests: numbers and hover kinds; first and last of a repeated number.
	ASSERT_EQ(5u, hall->tests.size());
	EXPECT_EQ(hall->tests[0], hall->getDefaultTest());
	EXPECT_EQ(1u, hall->getDefaultTest()->scope.size());
	EXPECT_EQ(1, hall->getTest(4)->hoverKind);
	EXPECT_EQ(2, hall->getLastTest(4)->hoverKind);
	EXPECT_EQ(hall->tests[3], hall->getTest(3));
	EXPECT_EQ(hall->tests[4], hall->getLastTest(3));
	EXPECT_FALSE(hall->getTest(9));
	EXPECT_FALSE(hall->getLastTest(9));

	// Test 3: the ifor replaced the pending ifand; the label points at the second
	// conditional; the plug-in block is one command holding both lines.
	const Scope &t3 = hall->tests[3]->scope;
	ASSERT_EQ(3u, t3.size());
	Common::SharedPtr<ScriptV1::Conditional> first = t3.commands()[0].dynamicCast<ScriptV1::Conditional>();
	ASSERT_TRUE(first);
	ASSERT_EQ(1u, first->names().size());
	EXPECT_EQ(Common::String("c"), first->names()[0]);
	EXPECT_TRUE(first->command());
	ASSERT_EQ(1u, t3.labels().size());
	EXPECT_EQ(1u, t3.findLabel("AGAIN")->index);
	EXPECT_FALSE(t3.findLabel("missing"));
	EXPECT_TRUE(t3.commands()[1].dynamicCast<ScriptV1::Conditional>());
	Common::SharedPtr<Scope> block = t3.commands()[2].dynamicCast<Scope>();
	ASSERT_TRUE(block);
	EXPECT_EQ(2u, block->size());

	// A command after a warp line but before its first test goes to the last test so far.
	EXPECT_EQ(1u, hall->tests[4]->scope.size());
	// A test line inside an open block does not close it: endplugin attaches the block to
	// the newer test.
	Script::ConstWarpPtr cellar = s->getWarp(1);
	ASSERT_EQ(2u, cellar->tests.size());
	EXPECT_TRUE(cellar->tests[0]->scope.empty());
	ASSERT_EQ(1u, cellar->tests[1]->scope.size());
	EXPECT_EQ(2u, cellar->tests[1]->scope.commands()[0].dynamicCast<Scope>()->size());
}

TEST(ScriptV1Test, GrammarErrorsAreFatal) {
	const struct {
		std::initializer_list<const char *> lines;
		const char *message;
	} cases[] = {
		{ { "[test]=1" }, "test without warp" },
		{ { "[warp]=a.vr", "[tset]=1" }, "invalid [] directive on line 2: [tset]=1" },
		{ { "[warp]=a.vr", "set x=1" }, "invalid directive at line 2: set x=1" },
		{ { "[warp]=a.vr", "[test]=1", "plugin", "ifand=a" }, "ifand in plugin scope" },
		{ { "[warp]=a.vr", "[test]=1", "plugin", "ifor=a" }, "ifor in plugin scope" },
		{ { "[warp]=a.vr", "[test]=1", "plugin", "plugin" }, "nested plugin context is not allowed, line: 4" },
		{ { "[warp]=a.vr", "[test]=1", "endplugin" }, "endplugin without plugin" },
		{ { "[warp]=a.vr", "[test]=1", "plugin", "label x" }, "no labels in plugin scope allowed" },
		{ { "[warp]=a.vr", "[test]=1", "Play_Sound(a.wav)" }, "unhandled script command Play_Sound(a.wav) at line 3" },
		{ { "[warp]=a.vr", "[test]=1", "plugin", "Inventory open" }, "expected '(' at line 4" },
		{ { "[warp]=a.vr", "[test]=1", "playsound a.wav 3" }, "expected ',' at line 3" },
		{ { "[warp]=a.vr", "[test]=4294967297" }, "number out of range at line 2" },
		// What is still open when the file ends would lose its commands without a word.
		{ { "[warp]=a.vr", "[test]=1", "plugin", "Init2(open)" }, "plugin block opened at line 3 has no endplugin" },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(Testing::expectFatalError([&] { load1(scriptText(c.lines)); }, c.message)) << c.message;
	}
}

// Shipped scripts may end on a condition with no command under it: it is dropped with a
// warning and the rest of the file loads.
TEST(ScriptV1Test, AConditionalLeftOpenAtTheEndIsDroppedWithAWarning) {
	for (const char *cond : { "ifand=a", "ifor=a" }) {
		WarningLog warnings;
		Common::ScopedPtr<Script> s = load1(scriptText({ "[bool]=a", "[warp]=a.vr", "[test]=1", "set a=1", cond }));
		ASSERT_TRUE(s) << cond;
		ASSERT_EQ(1u, s->getWarp(0)->tests.size()) << cond;
		EXPECT_EQ(1u, s->getWarp(0)->tests[0]->scope.size()) << cond;
		EXPECT_TRUE(warnings.contains("conditional at line 5 has no command at the end of the script (line 5); dropped")) << cond;
	}
}

// A command that records its run and may stop it.
class Probe : public Command {
public:
	Probe(Common::Array<int> &log, int id, bool stops) : _log(log), _id(id), _stops(stops) {}
	void exec(ExecutionContext &ctx) const override {
		_log.push_back(_id);
		if (_stops)
			ctx.running = false;
	}

private:
	Common::Array<int> &_log;
	int _id;
	bool _stops;
};

TEST(ScopeTest, ACommandThatStopsEndsEveryEnclosingScope) {
	Common::Array<int> log;
	Common::SharedPtr<Scope> inner(new Scope());
	inner->add(CommandPtr(new Probe(log, 1, false)));
	inner->add(CommandPtr(new Probe(log, 2, true)));
	inner->add(CommandPtr(new Probe(log, 3, false)));
	Scope outer;
	outer.add(CommandPtr(new Probe(log, 0, false)));
	outer.add(inner);
	outer.add(CommandPtr(new Probe(log, 4, false)));

	ExecutionContext ctx;
	outer.exec(ctx);
	EXPECT_EQ((Common::Array<int>{ 0, 1, 2 }), log);
	EXPECT_FALSE(ctx.running);
	EXPECT_EQ(&outer, ctx.outermost);
	EXPECT_EQ(nullptr, ctx.scope);

	// A start index at the end runs nothing and leaves the running scope as it was.
	log.clear();
	ExecutionContext fresh;
	fresh.scope = inner.get();
	outer.exec(fresh, outer.size());
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(inner.get(), fresh.scope);
	outer.exec(fresh, 2);
	EXPECT_EQ((Common::Array<int>{ 4 }), log);
}

TEST(ScriptV1RunTest, ArgumentValues) {
	ScriptEngine run(1);
	run.loadEngineScript(scriptText({ "[bool]=x1", "[bool]=", "[warp]=hall.vr", "[test]=0", "set x1=41" }));
	run.runTest(0);
	run.engine().setVariable("", 9);
	const struct {
		const char *text;
		int value;
	} cases[] = {
		{ "+7", 7 }, { "-3", -3 }, { "007", 7 }, { "12abc", 12 }, { "-", 0 },
		{ "x1", 41 }, { "X1", 41 }, { "", 9 }, { "nothing", 0 },
		// Beyond the 32-bit range the number is clamped instead of overflowing.
		{ "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 },
	};
	WarningLog warnings;
	for (const auto &c : cases)
		EXPECT_EQ(c.value, Command::valueOf(c.text)) << c.text;
	EXPECT_TRUE(warnings.contains("get nothing - variable was not declared"));
}

// The flow of one run: set, gosub/return, end, a warp change and the guards against scripts
// that would loop or nest for ever.
TEST(ScriptV1RunTest, FlowCommands) {
	WarningLog warnings;
	ScriptEngine run(1);
	run.loadEngineScript(scriptText({
		"[bool]=a",
		"[bool]=b",
		"[bool]=c",
		"[bool]=after",
		"[bool]=stillrunning",
		"[bool]=never",
		"[warp]=hall.vr",
		"[test]=0",
		"set a=1",
		"gosub sub",
		"set c=1",
		"return",
		"set never=1",
		"label sub",
		"set b=1",
		"return",
		"set never=1",
		// end in a subroutine ends only the subroutine; a warp name the script does not have
		// is refused, so the run goes on.
		"[test]=1",
		"gosub finish",
		"set after=1",
		"gotowarp nowhere.vr",
		"set stillrunning=1",
		"end",
		"set never=1",
		"label finish",
		"end",
		"set never=1",
		// An accepted warp change skips the rest of the test.
		"[test]=2",
		"gotowarp CELLAR.VR",
		"set never=1",
		// A subroutine that reaches its own gosub again ends the whole test at the depth limit;
		// the second one would double its work at every level without the test ending.
		"[test]=3",
		"label loop",
		"gosub loop",
		"set never=1",
		"[test]=4",
		"label twice",
		"gosub twice",
		"gosub twice",
		"set never=1",
		// A missing label only warns.
		"[test]=5",
		"gosub nolabel",
		"set after=1",
		"[warp]=cellar.vr",
	}));
	SelvariumEngine &e = run.engine();

	ExecutionContext ctx = run.runTest(0);
	EXPECT_FALSE(ctx.running);
	EXPECT_EQ(1, e.getVariable("a"));
	EXPECT_EQ(1, e.getVariable("b"));
	EXPECT_EQ(1, e.getVariable("c"));
	EXPECT_EQ(0, e.getVariable("never"));
	EXPECT_EQ(&e.script()->getWarp(0)->getTest(0)->scope, ctx.outermost); // the first scope run
	EXPECT_EQ(nullptr, ctx.scope); // restored when the scope returned

	ctx = run.runTest(1);
	EXPECT_FALSE(ctx.running);
	EXPECT_EQ(1, e.getVariable("after"));
	EXPECT_EQ(1, e.getVariable("stillrunning"));
	EXPECT_EQ(-1, e.nextWarp());
	EXPECT_EQ(0, e.getVariable("never"));

	ctx = run.runTest(2);
	EXPECT_FALSE(ctx.running);
	EXPECT_EQ(1, e.nextWarp());
	EXPECT_EQ(0, e.getVariable("never"));

	for (int test : { 3, 4 }) {
		warnings.clear();
		ctx = run.runTest(test);
		EXPECT_FALSE(ctx.running) << test;
		EXPECT_TRUE(ctx.aborted) << test;
		EXPECT_TRUE(warnings.contains("subroutines nested deeper than 32, test stopped")) << test;
		EXPECT_EQ(0, e.getVariable("never")) << test;
	}

	e.setVariable("after", 0);
	warnings.clear();
	ctx = run.runTest(5);
	EXPECT_TRUE(ctx.running);
	EXPECT_TRUE(warnings.contains("gosub: label nolabel not found"));
	EXPECT_EQ(1, e.getVariable("after"));
}

TEST(ScriptV1RunTest, ConditionalsGuardOneCommandOrBlock) {
	WarningLog warnings;
	ScriptEngine run(1);
	run.loadEngineScript(scriptText({
		"[bool]=a",
		"[bool]=zero",
		"[bool]=r1",
		"[bool]=r2",
		"[bool]=r3",
		"[bool]=r4",
		"[bool]=r5",
		"[bool]=r6",
		"[bool]=order",
		"[bool]=third",
		"[warp]=hall.vr",
		"[test]=0",
		"set a=1",
		"ifand=a,,undeclared",
		"set r1=1",
		"ifor=undeclared,",
		"set r2=1",
		"ifand=undeclared",
		"set r3=1",
		"ifor=zero,a",
		"set r4=1",
		"ifand=a,zero",
		"set r5=1",
		"set r6=1",
		"ifand=a",
		"plugin",
		"Set(order, 1)",
		"Add(order, order, 10)",
		"endplugin",
		"ifand=zero",
		"plugin",
		"Set(third, 1)",
		"endplugin",
	}));
	run.runTest(0);
	SelvariumEngine &e = run.engine();
	// Undeclared and empty names are left out: an ifand over none of them runs, an ifor skips.
	EXPECT_EQ(1, e.getVariable("r1"));
	EXPECT_EQ(0, e.getVariable("r2"));
	EXPECT_EQ(1, e.getVariable("r3"));
	EXPECT_EQ(1, e.getVariable("r4"));
	EXPECT_EQ(0, e.getVariable("r5"));
	EXPECT_EQ(1, e.getVariable("r6")); // only the next command is guarded
	// The block runs its lines in order, and only when its guard holds.
	EXPECT_EQ(11, e.getVariable("order"));
	EXPECT_EQ(0, e.getVariable("third"));
}

// Each built-in command line, seen through the engine state its run leaves.
TEST(ScriptV1RunTest, BuiltInCommandsReachTheEngine) {
	const struct {
		const char *line;
		std::function<bool(SelvariumEngine &)> check;
	} cases[] = {
		{ "set flag=1", [](SelvariumEngine &e) { return e.getVariable("flag") == 1; } },
		{ "SET flag = -7", [](SelvariumEngine &e) { return e.getVariable("flag") == -7; } },
		{ "set flag=", [](SelvariumEngine &e) { return e.getVariable("flag") == 0; } },
		{ "set flag=!", [](SelvariumEngine &e) { return e.getVariable("flag") == 0; } },
		{ "set flag", [](SelvariumEngine &e) { return e.getVariable("flag") == 0; } },
		{ "not flag", [](SelvariumEngine &e) { return e.getVariable("flag") == 1; } },
		{ "not two", [](SelvariumEngine &e) { return e.getVariable("two") == 0; } },
		{ "setcursordefault 1, arrow.pcx", [](SelvariumEngine &e) { return e.defaultCursor(1) == "arrow.pcx"; } },
		{ "setcursordefault x, arrow.pcx", [](SelvariumEngine &e) { return e.defaultCursor(0) != "arrow.pcx" && e.defaultCursor(1) != "arrow.pcx"; } },
		{ "setzoom=60", [](SelvariumEngine &e) { return fabs(e.fov() - toRadian(60.0f)) < 1e-5f; } },
		{ "setangle=0,1024", [](SelvariumEngine &e) { return fabs(e.angleX().angle() - toAngle(1024)) < 1e-5f; } },
		{ "setangle 0, 1024", [](SelvariumEngine &e) { return fabs(e.angleX().angle() - toAngle(1024)) < 1e-5f; } },
		{ "angleymax=-300,300", [](SelvariumEngine &e) { return fabs(e.angleX().rangeMin() - toAngle(-300)) < 1e-5f && fabs(e.angleX().rangeMax() - toAngle(300)) < 1e-5f; } },
		{ "angleymax=300,300", [](SelvariumEngine &e) { return std::isinf(e.angleX().rangeMin()); } },
	};
	for (const auto &c : cases) {
		ScriptEngine run(1);
		run.loadEngineScript(scriptText({ "[bool]=flag", "[bool]=two", "[warp]=hall.vr", "[test]=0", "set two=2", c.line }));
		run.runTest(0);
		EXPECT_TRUE(c.check(run.engine())) << c.line;
	}
}

} // End of anonymous namespace
