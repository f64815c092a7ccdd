#include <gtest/gtest.h>

#include "engines/engine.h"
#include "fixtures/script_writer.h"
#include "gui/debugger.h"
#include "selvarium/variables.h"
#include "testing/testing.h"

using Selvarium::Variables;
using SelvariumTest::WarningLog;

namespace {

// An engine that only carries a console, so that declared variables have somewhere to show.
class ConsoleEngine : public Engine {
public:
	explicit ConsoleEngine(OSystem *syst) : Engine(syst) { setDebugger(new GUI::Debugger()); }
	Common::Error run() override { return Common::kNoError; }
};

TEST(VariablesTest, NamesIgnoreCaseAndUndeclaredNamesAreHarmless) {
	WarningLog warnings;
	Variables vars;
	vars.declare("Door");
	vars.set("door", 5);
	vars.declare("DOOR"); // the same variable: keeps its value
	EXPECT_TRUE(vars.declared("dOoR"));
	EXPECT_EQ(5, vars.get("DOOR"));

	EXPECT_EQ(0, vars.get("window"));
	EXPECT_TRUE(warnings.contains("get window - variable was not declared"));
	vars.set("window", 3);
	EXPECT_FALSE(vars.declared("window"));

	// Values never move: many later declarations leave the earlier ones intact.
	for (int i = 0; i < 200; ++i)
		vars.declare(Common::String::format("v%d", i));
	vars.set("v199", 7);
	EXPECT_EQ(5, vars.get("door"));
	EXPECT_EQ(7, vars.get("V199"));

	vars.clear();
	EXPECT_FALSE(vars.declared("door"));
}

class VariablesHostTest : public Testing::HostFixture {};

TEST(VariablesListTest, VariableListAndSnapshot) {
	const struct {
		const char *file; // null: no variable.txt
		std::vector<const char *> listed;
	} cases[] = {
		{ nullptr, {} },
		{ "a\r\nb\r\n*\r\nc\r\n", { "a", "b" } },
		{ "a\nb\n\nc", { "a", "b", "", "c" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file ? c.file : "(none)");
		Testing::TestHost host;
		if (c.file) {
			ASSERT_TRUE(host.writeGameFile("variable.txt", c.file));
		}
		Variables vars;
		vars.loadVariableTxt();
		ASSERT_EQ(c.listed.size(), vars.listedNames().size());
		for (uint i = 0; i < c.listed.size(); ++i)
			EXPECT_STREQ(c.listed[i], vars.listedNames()[i].c_str());
	}

	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("variable.txt", "Key\nmissing\nLamp\n"));
	WarningLog warnings;
	Variables vars;
	vars.loadVariableTxt();
	vars.declare("key");
	vars.declare("lamp");
	vars.declare("other");
	vars.set("key", 4);
	vars.set("lamp", -2);
	vars.set("other", 9);
	vars.save();
	EXPECT_TRUE(warnings.contains("get missing - variable was not declared"));
	vars.set("key", 0);
	vars.set("lamp", 0);
	vars.set("other", 1);
	vars.load();
	EXPECT_EQ(4, vars.get("key"));
	EXPECT_EQ(-2, vars.get("lamp"));
	EXPECT_EQ(1, vars.get("other")); // not listed: untouched
	EXPECT_FALSE(vars.declared("missing")); // skipped on load, not created
}

TEST_F(VariablesHostTest, DeclaredVariablesShowInTheConsole) {
	ConsoleEngine engine(&host().system());
	GUI::Debugger *console = engine.getDebugger();
	Variables vars;
	vars.declare("Door");
	vars.set("door", 3);
	console->executeCommand("Door 12");
	EXPECT_EQ(12, vars.get("door"));
	console->clearTranscript();
	console->executeCommand("Door");
	EXPECT_TRUE(console->getTranscript().contains("12")) << console->getTranscript().c_str();
}

// A script may declare tens of thousands of variables, each shown in the console: declaring
// them costs lookups in step with their number, not with its square (20,000 were a load of
// seconds), and each stays reachable by its name in any case until the variables are cleared.
TEST_F(VariablesHostTest, ManyDeclaredVariablesCostLookupsInStepWithThem) {
	ConsoleEngine engine(&host().system());
	GUI::Debugger *console = engine.getDebugger();
	Variables vars;
	const int kCount = 30000;
	const uint64 before = console->varLookupSteps();
	for (int i = 0; i < kCount; ++i)
		vars.declare(Common::String::format("flag%d", i));
	vars.declare("FLAG17"); // declared already: the same variable
	EXPECT_LE(console->varLookupSteps() - before, 2u * kCount) << "no search of every name at each declaration";
	const struct {
		const char *line, *name;
		int value;
	} sets[] = { { "flag0 4", "FLAG0", 4 }, { "Flag17 -2", "flag17", -2 }, { "FLAG29999 9", "flag29999", 9 } };
	for (const auto &c : sets) {
		console->executeCommand(c.line);
		EXPECT_EQ(c.value, vars.get(c.name)) << c.line;
	}
	vars.clear();
	console->clearTranscript();
	console->executeCommand("flag0");
	EXPECT_FALSE(console->getTranscript().contains("4")) << console->getTranscript().c_str();
}

} // End of anonymous namespace
