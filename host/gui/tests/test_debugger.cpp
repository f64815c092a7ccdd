/*
 * Drives the Debugger console by handing it typed lines and reading back its transcript, its bound
 * variables and whether it is open. A console has to be attached and then given a frame before it
 * is active; a command returning false, or an exit word, closes it again. TestConsole records what
 * reaches a command and counts the enter and leave hooks, while PrintingConsole supplies bulk
 * output for the transcript limits. The console runner, debug channels, gDebugLevel and the
 * message dialog's forced answer outlive a single console, so the tests changing them reset them
 * afterwards.
 */
#include <gtest/gtest.h>

#include "gui/debugger.h"
#include "gui/message.h"
#include "common/debug.h"
#include "common/debug-channels.h"
#include "common/events.h"

using namespace GUI;
using Common::String;
using Common::StringArray;

namespace {

// A console with one command that records its words and returns what it is told to.
class TestConsole : public Debugger {
public:
	TestConsole() {
		registerCmd("record", WRAP_METHOD(TestConsole, cmdRecord));
		// Registered in capitals but typed as "goto_room 5" below: the lookup ignores case, while
		// cmdRecord still receives the word as it was typed.
		registerCmd("GOTO_ROOM", WRAP_METHOD(TestConsole, cmdRecord));
		// Variables are bound by address, so typing "level 42" changes this object's member
		// directly and the tests can read it there.
		registerVar("level", &level);
		registerVar("cheat", &cheat);
		registerVar("name", &name);
	}
	// The command word itself is argv[0], so "record done" leaves two words. Clearing first means
	// only the latest call is seen.
	bool cmdRecord(int argc, const char **argv) {
		words.clear();
		for (int i = 0; i < argc; ++i)
			words.push_back(argv[i]);
		// False tells the console to close, which is how the dispatch test ends a session without
		// an exit word.
		return keepOpen;
	}
	void preEnter() override { ++enters; }
	void postEnter() override { ++leaves; }

	StringArray words;
	bool keepOpen = true;
	// The variable tests expect these starting values wherever a command is refused or touches
	// another variable.
	int level = 3;
	bool cheat = false;
	String name = "start";
	int enters = 0, leaves = 0;
};

} // namespace

TEST(Debugger, SplitsLinesWithQuotes) {
	// In the last row the apostrophe in "it's" opens a quote that runs to the one before b,
	// keeping the space and the double quote between them. The apostrophe after b opens another,
	// which takes the final double quote and ends with the line.
	const struct { const char *line; StringArray words; } cases[] = {
		{ "", {} },
		{ "   ", {} },
		{ "help", { "help" } },
		{ "  give  key\t3 ", { "give", "key", "3" } },
		{ "say \"hello world\" 'a b'", { "say", "hello world", "a b" } },
		{ "x \"\"", { "x", "" } },
		{ "mix\"ed q\"uote", { "mixed quote" } },
		{ "open \"unclosed quote", { "open", "unclosed quote" } },
		// A quote of one kind is plain text inside the other kind.
		{ "it's \"a 'b'\"", { "its \"a b\"" } },
	};
	for (const auto &c : cases)
		EXPECT_EQ(Debugger::splitLine(c.line), c.words) << c.line;
}

TEST(Debugger, DispatchesCommandsIgnoringCase) {
	const struct { const char *line; bool keepOpen; StringArray words; bool stillActive; } cases[] = {
		{ "record a \"b c\"", true, { "record", "a", "b c" }, true },
		{ "RECORD x", true, { "RECORD", "x" }, true },
		{ "goto_room 5", true, { "goto_room", "5" }, true },
		{ "record done", false, { "record", "done" }, false },
	};
	for (const auto &c : cases) {
		// A new console for each row, since a command returning false closes it and the hook count
		// must start at zero.
		TestConsole con;
		con.attach();
		con.onFrame();
		ASSERT_TRUE(con.isActive());
		con.keepOpen = c.keepOpen;
		EXPECT_EQ(con.executeCommand(c.line), c.keepOpen) << c.line;
		EXPECT_EQ(con.words, c.words) << c.line;
		EXPECT_EQ(con.isActive(), c.stillActive) << c.line;
		EXPECT_EQ(con.leaves, c.stillActive ? 0 : 1) << c.line;
	}

	// This console is never attached: executeCommand works on a closed one too, and an unknown
	// word is reported in the transcript while the answer stays true.
	TestConsole con;
	EXPECT_TRUE(con.executeCommand("nosuch 1"));
	EXPECT_TRUE(con.getTranscript().contains("nosuch"));
}

TEST(Debugger, GetsAndSetsVariables) {
	// A refused value leaves the variable as it was: "level many" keeps 3. Numbers may be
	// hexadecimal, so 0x10 is stored and printed as 16.
	const struct { const char *line; const char *output; int level; bool cheat; const char *name; } cases[] = {
		{ "level", "level = 3\n", 3, false, "start" },
		{ "level 42", "level = 42\n", 42, false, "start" },
		{ "level -7", "level = -7\n", -7, false, "start" },
		{ "level 0x10", "level = 16\n", 16, false, "start" },
		{ "level many", "Invalid value 'many' for level\n", 3, false, "start" },
		{ "cheat on", "cheat = true\n", 3, true, "start" },
		{ "CHEAT 1", "cheat = true\n", 3, true, "start" },
		{ "cheat maybe", "Invalid value 'maybe' for cheat\n", 3, false, "start" },
		{ "name \"new name\"", "name = \"new name\"\n", 3, false, "new name" },
	};
	for (const auto &c : cases) {
		TestConsole con;
		EXPECT_TRUE(con.executeCommand(c.line));
		EXPECT_EQ(con.getTranscript(), c.output) << c.line;
		EXPECT_EQ(con.level, c.level) << c.line;
		EXPECT_EQ(con.cheat, c.cheat) << c.line;
		EXPECT_EQ(con.name, c.name) << c.line;
	}

	TestConsole con;
	// With the bindings gone, "level 9" no longer finds the member, which keeps its 3.
	con.clearVars();
	con.executeCommand("level 9");
	EXPECT_EQ(con.level, 3);
}

TEST(Debugger, OpensOnFrameAfterAttachAndClosesOnExit) {
	for (const char *exitWord : { "exit", "quit", "continue", "EXIT" }) {
		TestConsole con;
		con.onFrame();
		EXPECT_FALSE(con.isActive());
		con.attach("Welcome");
		EXPECT_FALSE(con.isActive());
		con.onFrame();
		EXPECT_TRUE(con.isActive());
		EXPECT_EQ(con.enters, 1);
		EXPECT_EQ(con.getTranscript(), "Welcome\n");
		// A further frame on an open console must not run preEnter again.
		con.onFrame();
		EXPECT_EQ(con.enters, 1);

		// Dropping the welcome text lets the next check compare the whole transcript.
		con.clearTranscript();
		EXPECT_TRUE(con.handleLine("level"));
		// handleLine echoes the prompt and the typed line before the output; executeCommand adds
		// the output alone.
		EXPECT_EQ(con.getTranscript(), String(con.prompt()) + "level\nlevel = 3\n");
		EXPECT_FALSE(con.handleLine(exitWord)) << exitWord;
		EXPECT_FALSE(con.isActive());
		EXPECT_EQ(con.leaves, 1);
		// It stays closed until attached again.
		con.onFrame();
		EXPECT_FALSE(con.isActive());
	}
}

namespace {
void scriptedRunner(Debugger *d, void *refCon) {
	const char *const *lines = static_cast<const char *const *>(refCon);
	// The list ends at a null pointer. Checking isActive before each line stops the script once
	// one closes the console, so "level 99" after "exit" is not sent and level stays 8.
	for (int i = 0; lines[i] && d->isActive(); ++i)
		d->handleLine(lines[i]);
}
} // namespace

TEST(Debugger, ConsoleRunnerDrivesTheOpenConsole) {
	static const char *const lines[] = { "record 1", "level 8", "exit", "level 99", nullptr };
	Debugger::setConsoleRunner(scriptedRunner, (void *)lines);
	TestConsole con;
	con.attach();
	// The whole scripted session happens inside this call, from opening to "exit".
	con.onFrame();
	// The runner is static and would also drive consoles opened by later tests.
	Debugger::setConsoleRunner(nullptr, nullptr);
	EXPECT_FALSE(con.isActive());
	EXPECT_EQ(con.enters, 1);
	EXPECT_EQ(con.leaves, 1);
	EXPECT_EQ(con.words, StringArray({ "record", "1" }));
	EXPECT_EQ(con.level, 8);
}

TEST(Debugger, ConsoleKeyOpensItAtTheNextFrame) {
	Common::EventManager em;
	TestConsole con;
	em.setDebuggerKeyHandler(Debugger::attachFromKey, &con);
	Common::Event down(Common::EVENT_KEYDOWN);
	down.kbd = Common::KeyState(Common::KEYCODE_d, 'd', Common::KBD_CTRL | Common::KBD_ALT);
	Common::Event up = down;
	up.type = Common::EVENT_KEYUP;
	em.addEvent(down);
	em.addEvent(up);
	Common::Event e;
	// Neither the key press nor its release reaches the caller, and the handler has only attached
	// the console, not opened it.
	EXPECT_FALSE(em.pollEvent(e));
	EXPECT_TRUE(con.isAttached());
	EXPECT_FALSE(con.isActive());
	con.onFrame();
	EXPECT_TRUE(con.isActive());
}

TEST(Debugger, BuiltInDebugCommands) {
	int savedLevel = gDebugLevel;
	DebugMan.removeAllDebugChannels();
	DebugMan.addDebugChannel(1, "combat", "Combat");
	DebugMan.addDebugChannel(2, "rooms", "Rooms");

	TestConsole con;
	con.executeCommand("debuglevel 4");
	EXPECT_EQ(gDebugLevel, 4);
	// A level that is not a number leaves the earlier 4 in place.
	con.executeCommand("debuglevel x");
	EXPECT_EQ(gDebugLevel, 4);

	con.executeCommand("debugflag_enable rooms");
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(2, true));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(1, true));
	con.clearTranscript();
	con.executeCommand("debugflag_list");
	// A plus marks an enabled channel; a disabled one has a space in that place.
	EXPECT_TRUE(con.getTranscript().contains("+ rooms - Rooms"));
	EXPECT_TRUE(con.getTranscript().contains("  combat - Combat"));
	con.executeCommand("debugflag_disable rooms");
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(2, true));
	con.clearTranscript();
	con.executeCommand("debugflag_enable nosuch");
	EXPECT_TRUE(con.getTranscript().contains("Failed"));

	con.clearTranscript();
	con.executeCommand("help");
	// The help names variables as well as commands.
	for (const char *name : { "record", "debuglevel", "exit", "level", "cheat" })
		EXPECT_TRUE(con.getTranscript().contains(name)) << name;

	DebugMan.removeAllDebugChannels();
	gDebugLevel = savedLevel;
}

namespace {
// A console whose "lines N" prints N numbered lines of 40 characters.
class PrintingConsole : public Debugger {
public:
	PrintingConsole() { registerCmd("lines", WRAP_METHOD(PrintingConsole, cmdLines)); }
	bool cmdLines(int argc, const char **argv) {
		const int n = argc > 1 ? atoi(argv[1]) : 1;
		for (int i = 0; i < n; ++i)
			debugPrintf("line %06d .............................\n", i);
		return true;
	}
};
} // namespace

// A console left open through a long play: the typed lines and what they print (a room's dump
// each visit) are kept as the window's last lines, not the whole evening.
TEST(Debugger, TranscriptKeepsTheLastLinesOverAThousandCommands) {
	PrintingConsole con;
	con.attach();
	con.onFrame();
	ASSERT_TRUE(con.isActive());
	uint32 afterTwoHundred = 0;
	for (int cycle = 1; cycle <= 1000; ++cycle) {
		ASSERT_TRUE(con.handleLine("lines 20"));
		if (cycle == 200)
			afterTwoHundred = con.getTranscript().size();
	}
	const String &t = con.getTranscript();
	// 200 commands print 170 KB: more than is kept. The next 800 add nothing held.
	EXPECT_LE(t.size(), afterTwoHundred + 2 * 20 * 41) << "the transcript grew with each command";
	// Beyond kTranscriptKept, room is allowed for one command: 20 printed lines and the echoed
	// one, 21 * 41 = 861 characters.
	EXPECT_LE(t.size(), Debugger::kTranscriptKept + 21 * 41);
	// It starts at a line and ends with the whole output of the last command.
	EXPECT_TRUE(t.hasPrefix("line ") || t.hasPrefix(con.prompt())) << t.substr(0, 60).c_str();
	// Rebuilds what one "lines N" command leaves in the transcript, echo included; its format has
	// to match cmdLines exactly.
	const auto output = [&con](int n) {
		String s = String(con.prompt()) + String::format("lines %d\n", n);
		for (int i = 0; i < n; ++i)
			s += String::format("line %06d .............................\n", i);
		return s;
	};
	EXPECT_TRUE(t.hasSuffix(output(20)));

	// One command printing more than is kept between commands still has its output whole.
	const int many = (int)(2 * Debugger::kTranscriptKept / 41);
	// At 41 characters a line this prints about twice kTranscriptKept, so cutting back to that
	// size during the command would lose its first lines.
	con.handleLine(String::format("lines %d", many));
	EXPECT_TRUE(con.getTranscript().hasSuffix(output(many)));

	// Printing with no line typed (an engine's messages) is bounded as well.
	for (int i = 0; i < 40000; ++i)
		con.debugPrintf("line %06d .............................\n", i);
	// The loop prints about 1.64 million characters with no command between them, so printing
	// itself has to enforce this limit.
	EXPECT_LE(con.getTranscript().size(), Debugger::kTranscriptMost);
	EXPECT_TRUE(con.getTranscript().hasSuffix("line 039999 .............................\n"));
}

TEST(MessageDialog, HeadlessAnswers) {
	// A forced answer counts only if the dialog has that button: kMessageAlt without an
	// alternative button, or kMessageAlt2 on a dialog with two, falls back to kMessageOK, as does
	// -1, which forces nothing.
	const struct { int forced; bool hasAlt; int answer; } cases[] = {
		{ -1, true, kMessageOK },
		{ kMessageAlt, true, kMessageAlt },
		{ kMessageAlt, false, kMessageOK },
		{ kMessageAlt2, true, kMessageOK },
	};
	for (const auto &c : cases) {
		MessageDialog::setHeadlessAnswer(c.forced);
		MessageDialog dlg("Quit the game?", "Quit", c.hasAlt ? "Cancel" : "");
		EXPECT_EQ(dlg.runModal(), c.answer);
		EXPECT_EQ(MessageDialog::lastMessage(), Common::U32String("Quit the game?"));
	}
	// The forced answer is static, so it is withdrawn before other tests run dialogs.
	MessageDialog::setHeadlessAnswer(-1);
}
