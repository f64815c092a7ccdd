#include <gtest/gtest.h>

#include "common/ptr.h"
#include "fixtures/script_writer.h"
#include "selvarium/commands_v2.h"
#include "selvarium/script_v2.h"
#include "selvarium/selvarium.h"
#include "testing/testing.h"

using namespace Selvarium;
using SelvariumTest::ScriptEngine;
using SelvariumTest::WarningLog;
using SelvariumTest::loadScript;
using SelvariumTest::scriptText;

namespace {

Common::ScopedPtr<Script> load2(const Common::String &text) {
	return Common::ScopedPtr<Script>(loadScript(text, 2));
}

TEST(ScriptV2Test, LoadsTheModel) {
	WarningLog warnings;
	Common::ScopedPtr<Script> s(load2(scriptText({
		"// a comment",
		"-- another",
		"; and another",
		"[var]:score=5",
		"[VAR]:flag",
		"[var]:low=-3",
		"[warp]:hall.vr, hall.tst",
		"[test]:-1",
		"score = 7 ; set at entry",
		"sh_Play_Sound(a.wav) ; a comment after the call",
		"[stest]:2",
		"[in]",
		"flag = 1",
		"[out]",
		"flag = 0",
		"flag = 2",
		"[clic]",
		"score = 1",
		"[ifand]:score=1",
		"flag = 3",
		"[test]:3",
		"[warp]:cellar.vr",
	})));

	const Common::Array<Script::VariableDeclaration> &vars = s->getVars();
	ASSERT_EQ(3u, vars.size());
	EXPECT_EQ(Common::String("score"), vars[0].name);
	EXPECT_EQ(5, vars[0].value);
	EXPECT_EQ(Common::String("flag"), vars[1].name);
	EXPECT_EQ(0, vars[1].value);
	EXPECT_EQ(-3, vars[2].value);

	ASSERT_EQ(2u, s->numWarps());
	Script::ConstWarpPtr hall = s->getInitScript();
	EXPECT_EQ(Common::String("hall.tst"), hall->regionFile);
	ASSERT_EQ(3u, hall->tests.size());
	EXPECT_EQ(2u, hall->getDefaultTest()->scope.size());

	// [in] and [out] blocks take the lines up to the next block line; [clic] goes back to the
	// test's own commands. A test line closes the open conditional, with a warning, and
	// attaches it behind the commands before it.
	Script::TestPtr t2 = hall->getTest(2);
	EXPECT_EQ(0, t2->hoverKind);
	ASSERT_TRUE(t2->enterScope);
	ASSERT_TRUE(t2->leaveScope);
	EXPECT_EQ(1u, t2->enterScope->size());
	EXPECT_EQ(2u, t2->leaveScope->size());
	ASSERT_EQ(2u, t2->scope.size());
	Common::SharedPtr<ScriptV2::Conditional> cond = t2->scope.commands()[1].dynamicCast<ScriptV2::Conditional>();
	ASSERT_TRUE(cond);
	EXPECT_EQ(1u, cond->thenScope()->size());
	EXPECT_FALSE(cond->elseScope());
	EXPECT_TRUE(warnings.contains("condition didn't have endif at the last test at line 21"));
	EXPECT_FALSE(hall->getDefaultTest()->enterScope);
}

TEST(ScriptV2Test, ConditionsSplitAtTheirFirstOperator) {
	const struct {
		const char *text;
		const char *left, *op, *right;
	} cases[] = {
		{ "a=1", "a", "=", "1" },
		{ "a==1", "a", "=", "=1" },
		{ "a = 1", "a ", "=", " 1" },
		{ "a<=b", "a", "<=", "b" },
		{ "a<>b", "a", "<>", "b" },
		{ "x>=3", "x", ">=", "3" },
		// The operators are tried in a fixed order, and the first that occurs anywhere wins.
		{ "x<3=y", "x", "<", "3=y" },
		{ "a=b<c", "a=b", "<", "c" },
		{ "x!=3<y", "x", "!=", "3<y" },
	};
	for (const auto &c : cases) {
		ScriptV2::Condition cond(c.text);
		EXPECT_STREQ(c.left, cond.left().c_str()) << c.text;
		EXPECT_STREQ(c.op, cond.op().c_str()) << c.text;
		EXPECT_STREQ(c.right, cond.right().c_str()) << c.text;
	}
	EXPECT_TRUE(SelvariumTest::expectScriptError([] { ScriptV2::Condition c("abc"); }, "unknown condition abc"));
}

TEST(ScriptV2Test, GrammarErrorsAreFatal) {
	const struct {
		std::initializer_list<const char *> lines;
		const char *message;
	} cases[] = {
		{ { "[test]:1" }, "test without warp" },
		{ { "[warp]:a.vr", "[ifand]:a=1" }, "ifand without test at line 2" },
		{ { "[warp]:a.vr", "[ifor]:a=1" }, "ifor without test at line 2" },
		{ { "[warp]:a.vr", "[else]" }, "else without test at line 2" },
		{ { "[warp]:a.vr", "[test]:1", "[else]" }, "else without conditional at line 3" },
		{ { "[warp]:a.vr", "[endif]" }, "endif without test at line 2" },
		{ { "[warp]:a.vr", "[clic]" }, "[clic] without test at line 2" },
		{ { "[warp]:a.vr", "[test]:1", "[ifand]:a=1", "[in]" }, "[in] inside conditional at line 4" },
		{ { "[warp]:a.vr", "[in]" }, "[in] without test at line 2" },
		{ { "[warp]:a.vr", "[test]:1", "[in]", "[in]" }, "duplicate [in] handler" },
		{ { "[warp]:a.vr", "[test]:1", "[ifor]:a=1", "[out]" }, "[out] inside conditional at line 4" },
		{ { "[warp]:a.vr", "[out]" }, "out without test at line 2" },
		{ { "[warp]:a.vr", "[test]:1", "[out]", "[clic]", "[out]" }, "duplicate [out] handler" },
		{ { "[warp]:a.vr", "[tests]:1" }, "invalid [] directive on line 2: [tests]:1" },
		{ { "[warp]:a.vr", "x = 1" }, "command x = 1 is out of the test block at line 2" },
		{ { "[warp]:a.vr", "[test]:1", "x = y z" }, "garbage at the end of the assignment, line 3" },
		{ { "[warp]:a.vr", "[test]:1", "x y" }, "invalid syntax at 3" },
		{ { "[warp]:a.vr", "[test]:1", "[ifand]:a" }, "unknown condition a" },
		{ { "[warp]:a.vr", "[test]:1", "Foo(1)" }, "unhandled command Foo at line 3" },
		{ { "[warp]:a.vr", "[test]:1", "Play_Sound(a.wav" }, "expected ')' at line 3" },
		{ { "[var]:big=3000000000" }, "number out of range at line 1" },
		// A conditional still open when the file ends would never be attached.
		{ { "[warp]:a.vr", "[test]:1", "[ifand]:a=1", "x = 1" }, "conditional at line 3 has no endif at the end of the script (line 4)" },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(Testing::expectFatalError([&] { load2(scriptText(c.lines)); }, c.message)) << c.message;
	}
}

TEST(ScriptV2Test, CommandFactory) {
	const Common::Array<Common::String> none;
	const Common::Array<Common::String> one = { "x" };
	// The checks on arguments come first: each command reads what it needs by position.
	EXPECT_TRUE(SelvariumTest::expectScriptError([&] { createV2Command("Add", one, 12); }, "command Add needs 3 arguments, got 1 at line 12"));
	EXPECT_TRUE(SelvariumTest::expectScriptError([&] { createV2Command("Goto_Warp", none, 4); }, "command Goto_Warp needs 1 arguments, got 0 at line 4"));
	EXPECT_TRUE(SelvariumTest::expectScriptError([&] { createV2Command("Play_3DSound", { "a", "1", "2", "3" }, 8); }, "command Play_3DSound needs 5 arguments, got 4 at line 8"));
	EXPECT_TRUE(SelvariumTest::expectScriptError([&] { createV2Command("Foo", one, 9); }, "unhandled command Foo at line 9"));
	EXPECT_TRUE(createV2Command("Stop_All_Sounds", { "a", "b" }, 1));

	// Names ignore case; supported names win over the unsupported list; unsupported names warn
	// with the name as written each time they run.
	const struct {
		const char *name;
		const char *warning;
	} cases[] = {
		{ "drop_item", "drop_item" },
		{ "DROP_ITEM", "drop_item" },
		{ "cursor_set", "invalid cursor type a" },
		{ "CURSOR_SET", "invalid cursor type a" },
		{ "Mul", "unimplemented v2 command Mul" },
		{ "zones_click_mode", "unimplemented v2 command zones_click_mode" },
	};
	for (const auto &c : cases) {
		WarningLog warnings;
		CommandPtr cmd = createV2Command(c.name, { "a", "b" }, 1);
		ExecutionContext ctx;
		cmd->exec(ctx);
		cmd->exec(ctx);
		ASSERT_EQ(2u, warnings.messages().size()) << c.name;
		EXPECT_STREQ(c.warning, warnings.messages()[0].c_str());
		EXPECT_TRUE(ctx.running);
	}
}

// Runs test 0 of the first warp after setting a and b; gives back r1, r2, r3.
struct BranchCase {
	int a, b;
	int r1, r2, r3;
};

TEST(ScriptV2RunTest, NestedConditionalsTakeTheRightBranches) {
	ScriptEngine run(2);
	run.loadEngineScript(scriptText({
		"[var]:a",
		"[var]:b",
		"[var]:r1",
		"[var]:r2",
		"[var]:r3",
		"[warp]:hall.vr",
		"[test]:0",
		"r1 = 0",
		"r2 = 0",
		"r3 = 0",
		"[ifor]:a=1",
		"  [ifand]:b=1",
		"    r1 = 1",
		"  [else]",
		"    r2 = 1",
		"  [endif]",
		"  r3 = 1",
		"[endif]",
	}));
	const BranchCase cases[] = {
		{ 1, 1, 1, 0, 1 },
		{ 1, 0, 0, 1, 1 },
		{ 0, 1, 0, 0, 0 },
		{ 0, 0, 0, 0, 0 },
	};
	for (const BranchCase &c : cases) {
		run.engine().setVariable("a", c.a);
		run.engine().setVariable("b", c.b);
		run.runTest(0);
		EXPECT_EQ(c.r1, run.engine().getVariable("r1")) << c.a << c.b;
		EXPECT_EQ(c.r2, run.engine().getVariable("r2")) << c.a << c.b;
		EXPECT_EQ(c.r3, run.engine().getVariable("r3")) << c.a << c.b;
	}
}

// Conditionals nested as deep as a game's scripts go run their innermost commands; a file
// nesting them far deeper (a damaged or odd script) is refused when loaded, naming the line,
// rather than run or freed through as many nested calls. (A test calling itself from deep
// conditionals is a case of CommandsV2Test.CallsNestAndCountAsTheirCaller.)
TEST(ScriptV2RunTest, HowDeepConditionalsNest) {
	auto nested = [](int depth, bool closed) {
		Common::String text = "[var]:a=1\n[var]:r\n[warp]:hall.vr\n[test]:0\n";
		for (int i = 0; i < depth; i++)
			text += i % 2 ? "[ifor]:a=1\n" : "[ifand]:a=1\n";
		text += "r = 1\n";
		// Left open, the next test's line closes them all.
		for (int i = 0; closed && i < depth; i++)
			text += "[endif]\n";
		if (!closed)
			text += "[test]:1\n";
		return text;
	};
	{
		ScriptEngine run(2);
		run.loadEngineScript(nested(60, true));
		run.runTest(0);
		EXPECT_EQ(1, run.engine().getVariable("r"));
	}
	for (bool closed : { true, false }) {
		const Common::String text = nested(200000, closed);
		EXPECT_TRUE(Testing::expectFatalError([&] { load2(text); }, "nested more than")) << closed;
	}
}

TEST(ScriptV2RunTest, ConditionsAssignmentsAndElse) {
	WarningLog warnings;
	ScriptEngine run(2);
	run.loadEngineScript(scriptText({
		"[var]:a=1",
		"[var]:c=5",
		"[var]:x",
		"[var]:y",
		"[var]:z",
		"[warp]:hall.vr",
		// ifand stops at the first false condition: b (undeclared) is read only when a is 1.
		"[test]:0",
		"[ifand]:a=1,b>2",
		"x = 1",
		"[else]",
		"x = 2",
		"[endif]",
		// A second else only warns; the lines after it still go to the else branch.
		"[test]:1",
		"[ifor]:a=0,c>=5",
		"y = c",
		"[else]",
		"y = 1",
		"[else]",
		"y = 2",
		"[endif]",
		// Assignments read variables when they run; an unsupported command lets the run go on.
		"[test]:2",
		"z = c",
		"Mul(z, 2)",
		"[ifand]:z<>5",
		"z = -1",
		"[endif]",
		"[ifor]:",
		"z = 100",
		"[endif]",
	}));
	EXPECT_TRUE(warnings.contains("double else in condition at line 18"));

	run.engine().setVariable("a", 0);
	warnings.clear();
	run.runTest(0);
	EXPECT_EQ(2, run.engine().getVariable("x"));
	EXPECT_FALSE(warnings.contains("get b"));
	run.engine().setVariable("a", 1);
	run.runTest(0);
	EXPECT_EQ(2, run.engine().getVariable("x")); // b reads 0, not above 2
	EXPECT_TRUE(warnings.contains("get b - variable was not declared"));

	run.engine().setVariable("c", 7);
	run.runTest(1);
	EXPECT_EQ(7, run.engine().getVariable("y"));
	run.engine().setVariable("c", 4);
	run.runTest(1);
	EXPECT_EQ(2, run.engine().getVariable("y"));

	run.engine().setVariable("c", 5);
	warnings.clear();
	run.runTest(2);
	EXPECT_TRUE(warnings.contains("unimplemented v2 command Mul"));
	EXPECT_EQ(5, run.engine().getVariable("z")); // an empty ifor takes no branch
}

} // End of anonymous namespace

