/*
 * Checks the debug console at three depths. The trace tests build a town of command chains, load
 * it as a script and compare the printed tree line by line, including the places where a limit
 * cuts it off. The parser and the commands are then tried without a running game, where just
 * argument checks and refusals can be seen. Last, a session typed inside a started game queues
 * room changes and a command, and reads the outcome back from the flow. That session keeps its
 * state from line to line, so its order matters.
 */
#include "testing/testing.h"

#include "common/config-manager.h"
#include "common/ptr.h"
#include "gui/debugger.h"

#include "fixtures/game_builder.h"
#include "fixtures/town_script_builder.h"
#include "quorvaine/console.h"
#include "quorvaine/detection.h"
#include "quorvaine/flow.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

// Types one line and returns just what the console printed, which is the part the tables compare.
Common::String run(GUI::Debugger &console, const char *line) {
	return Testing::typeConsoleLine(console, line).printed;
}

// Two spaces per level, the step by which the trace indents.
Common::String indent(uint depth, const Common::String &text) {
	Common::String s;
	for (uint i = 0; i < depth; i++)
		s += "  ";
	return s + text;
}

// A town of command chains that exercise the trace: a loop, a tag reached on two branches, a
// flag test, an exec list with a missing entry, a long chain, deep nesting and a wide list.
TownScriptBuilder traceTown() {
	TownScriptBuilder b;
	RoomRecord room;
	room.name = "START";
	b.add(room);
	FlagRecord flag;
	flag.name = "DOOR_OPEN";
	flag.value = true;
	b.add(flag);
	// LOOP_B names its successor in lower case, so the loop is found only if tags are compared
	// without regard to case. The trace prints each tag as the caller wrote it.
	b.command("LOOP_A", "SET_FLAG", "F", "1", "", "LOOP_B");
	b.command("LOOP_B", "SET_FLAG", "G", "0", "", "loop_a");
	b.command("TWICE", "CHECK_PERC", "50", "SHOW", "SHOW");
	// The tag NEVER is not defined. The trace marks SHOW as terminal and does not follow it;
	// otherwise an unresolved line would appear.
	b.command("SHOW", "SHOW_TEXT", "T1", "", "", "NEVER");
	// DOOR_OPEN is set above, so the trace resolves the test and follows SHOW alone. LOOP_A on the
	// other side must not be printed.
	b.command("FLAG", "CHECK_FLAG", "DOOR_OPEN", "SHOW", "LOOP_A");
	b.command("LIST", "EXEC_LIST", "L1", "", "", "AFTER");
	b.command("SOUND", "START_WAV", "SOUND/A.WAV", "", "", "");
	ExecListRecord list;
	list.name = "L1";
	list.entries.push_back("SHOW");
	list.entries.push_back("MISSING");
	b.add(list);
	// Tags S0 to S129, each leading to the next. That is two more than the 128 steps the trace
	// takes, so it stops at its limit and not at the missing S130.
	for (int i = 0; i < 130; i++)
		b.command(Common::String::format("S%d", i).c_str(), "SET_FLAG", "F", "1", "", Common::String::format("S%d", i + 1).c_str());
	// Each test nests the next one in its success branch, and the failure branch is empty. Ten of
	// them go deeper than the trace will follow.
	for (int i = 0; i < 10; i++)
		b.command(Common::String::format("P%d", i).c_str(), "CHECK_PERC", "1", Common::String::format("P%d", i + 1).c_str(), "");
	ExecListRecord wide;
	wide.name = "WIDE";
	// Every entry costs two lines, one for the entry and one for its command, so 200 entries would
	// need 401 lines with the heading.
	for (int i = 0; i < 200; i++) {
		wide.entries.push_back(Common::String::format("W%d", i));
		b.command(Common::String::format("W%d", i).c_str(), "GOFLIC", "X.FST");
	}
	b.add(wide);
	b.command("WIDE_LIST", "EXEC_LIST", "WIDE");
	return b;
}

class ConsoleTrace : public Testing::HostFixture {
protected:
	// The base fixture comes first because it provides the host. The town has to be stored as
	// QUORVAN.SCR before the script is loaded, since the load reads it through the resources.
	void SetUp() override {
		Testing::HostFixture::SetUp();
		const Common::Array<byte> town = traceTown().build();
		ASSERT_TRUE(host().writeGameFile("QUORVAN.SCR", town.data(), town.size()));
		ASSERT_TRUE(script.load(resources));
	}
	ResourceManager resources;
	Script script;
};

TEST_F(ConsoleTrace, TraceTrees) {
	struct Case {
		const char *tag;
		Common::StringArray lines;
	};
	// The expected lines are complete, indentation included. In TWICE the tag SHOW is printed
	// under both branches and is not called a loop: just a tag that is still open on the current
	// path counts as one.
	const Case cases[] = {
		{ "", { "  <no action tag>" } },
		{ "loop_a",
		  { "  tag 'loop_a': SET_FLAG args=['F','1','','LOOP_B']", "  tag 'LOOP_B': SET_FLAG args=['G','0','','loop_a']",
		    "  tag 'loop_a': loop detected" } },
		{ "TWICE",
		  { "  tag 'TWICE': CHECK_PERC threshold='50' success='SHOW' failure='SHOW'", "    success branch -> 'SHOW'",
		    "      tag 'SHOW': SHOW_TEXT args=['T1','','','NEVER'] [terminal]", "    failure branch -> 'SHOW'",
		    "      tag 'SHOW': SHOW_TEXT args=['T1','','','NEVER'] [terminal]" } },
		{ "FLAG",
		  { "  tag 'FLAG': CHECK_FLAG flag='DOOR_OPEN' true='SHOW' false='LOOP_A'", "    resolved flag 'DOOR_OPEN'=1 -> 'SHOW'",
		    "    tag 'SHOW': SHOW_TEXT args=['T1','','','NEVER'] [terminal]" } },
		{ "LIST",
		  { "  tag 'LIST': EXEC_LIST list='L1' next='AFTER'", "    entry[0] -> 'SHOW'",
		    "      tag 'SHOW': SHOW_TEXT args=['T1','','','NEVER'] [terminal]", "    entry[1] -> 'MISSING'",
		    "      tag 'MISSING': unresolved", "  tag 'AFTER': unresolved" } },
		{ "SOUND", { "  tag 'SOUND': START_WAV path='SOUND/A.WAV' next=''" } },
	};
	for (const Case &c : cases)
		EXPECT_EQ(traceActionTag(script, c.tag), c.lines) << c.tag;
}

TEST_F(ConsoleTrace, TraceLimits) {
	// 128 steps, then the step limit.
	Common::StringArray lines = traceActionTag(script, "S0");
	// One line for each of S0 to S127, at positions 0 to 127, and the limit message for S128 after
	// them.
	ASSERT_EQ(lines.size(), 129u);
	EXPECT_EQ(lines[127], Common::String("  tag 'S127': SET_FLAG args=['F','1','','S128']"));
	EXPECT_EQ(lines[128], Common::String("  tag 'S128': step limit reached"));

	// Each success branch goes two levels deeper: P8 would be at level 17.
	lines = traceActionTag(script, "P0");
	// Two lines per test, the command and its branch: P7 is at position 14, its branch at 15 and
	// the limit message at 16. An empty failure branch prints nothing, or the count would be
	// higher.
	ASSERT_EQ(lines.size(), 17u);
	EXPECT_EQ(lines[14], indent(15, "tag 'P7': CHECK_PERC threshold='1' success='P8' failure=''"));
	EXPECT_EQ(lines[16], indent(17, "tag 'P8': branch depth limit reached"));

	// A wide list fills 256 lines; the next one is the truncation mark.
	lines = traceActionTag(script, "WIDE_LIST");
	// Position 0 is the list itself and entry n is at 1 + 2n, so entry 127 takes position 255, the
	// last of the 256. The mark stands where the command of W127 would have been.
	ASSERT_EQ(lines.size(), 257u);
	EXPECT_EQ(lines[255], indent(2, "entry[127] -> 'W127'"));
	EXPECT_EQ(lines[256], indent(3, "... command chain truncated ..."));
}

// Splits typed words into a command record, or names the first thing wrong with them. The first
// word is the console command itself.
TEST(ConsoleCommands, ParsingOfDebugCommand) {
	struct Case {
		Common::StringArray words;
		const char *error; // null: parses
		const char *args[4];
	};
	// CHAIN is known in either case and needs exactly one tag after it. The tag goes into the
	// fourth argument: with a, b, c, d and CHAIN NEXT the result is a, b, c, NEXT, and d gives
	// way.
	const Case cases[] = {
		{ { "DEBUG_COMMAND" }, "Missing opcode", {} },
		{ { "DEBUG_COMMAND", "SET_FLAG", "a", "b", "c", "d", "e" }, "Too many command arguments", {} },
		{ { "DEBUG_COMMAND", "SET_FLAG", "a", "CHAIN" }, "CHAIN requires an action tag", {} },
		{ { "DEBUG_COMMAND", "SET_FLAG", "a", "chain", "T1", "T2" }, "CHAIN must be the final option", {} },
		{ { "DEBUG_COMMAND", "SET_FLAG", "a", "b", "c", "d", "CHAIN", "NEXT" }, nullptr, { "a", "b", "c", "NEXT" } },
		{ { "DEBUG_COMMAND", "set_flag", "a" }, nullptr, { "a", "", "", "" } },
	};
	for (const Case &c : cases) {
		// The pointers borrow the text of the case's words, which stay alive during the call.
		Common::Array<const char *> argv;
		for (const Common::String &w : c.words)
			argv.push_back(w.c_str());
		CommandRecord command;
		Common::String error;
		const bool ok = parseDebugCommandWords((int)argv.size(), argv.data(), command, error);
		// Parsing must succeed exactly when the case expects no error. The arguments are compared
		// only after a success.
		EXPECT_EQ(ok, c.error == nullptr) << c.words.back().c_str();
		if (c.error) {
			EXPECT_STREQ(error.c_str(), c.error);
			continue;
		}
		// The opcode keeps the spelling that was typed: "set_flag" is not turned into upper case.
		EXPECT_STREQ(command.opcode.c_str(), c.words[1].c_str());
		EXPECT_STREQ(command.argument1.c_str(), c.args[0]);
		EXPECT_STREQ(command.argument2.c_str(), c.args[1]);
		EXPECT_STREQ(command.argument3.c_str(), c.args[2]);
		EXPECT_STREQ(command.argument4.c_str(), c.args[3]);
	}
}

// Without an engine the replies show the order of the checks. Surplus words or a bad disc give the
// usage text, and only a well-formed line gets as far as the missing engine.
TEST(ConsoleCommands, WithoutAnEngine) {
	Testing::TestHost host;
	Console console;
	struct Case {
		const char *line;
		const char *reply;
	};
	// The discs 0 and 4 lie just outside the range 1 to 3. The 12 makes sure that the whole word
	// is judged and not its first digit.
	const Case cases[] = {
		{ "about", "Quorvaine engine scaffold\n" },
		{ "about anything", "Quorvaine engine scaffold\n" },
		{ "DEBUG_COMBAT", "Quorvaine engine is not active\n" },
		{ "DEBUG_COMBAT now", "Usage: DEBUG_COMBAT\n" },
		{ "DEBUG_ROOM x", "Usage: DEBUG_ROOM\n" },
		{ "DEBUG_PATHFINDING x", "Usage: DEBUG_PATHFINDING\n" },
		{ "DEBUG_TIMERS x", "Usage: DEBUG_TIMERS\n" },
		{ "DEBUG_ACTIONS x", "Usage: DEBUG_ACTIONS\n" },
		{ "DEBUG_ACTIONS", "Quorvaine engine is not active\n" },
		{ "DEBUG_COMMAND SET_FLAG", "Quorvaine engine is not active\n" },
		{ "GOTO_ROOM", "Quorvaine engine is not active\n" },
		{ "GOTO_ROOM START 4", "Usage: GOTO_ROOM [room_name [disc: 1-3]]\n" },
		{ "GOTO_ROOM START 0", "Usage: GOTO_ROOM [room_name [disc: 1-3]]\n" },
		{ "GOTO_ROOM START 12", "Usage: GOTO_ROOM [room_name [disc: 1-3]]\n" },
		{ "GOTO_ROOM START 1 2", "Usage: GOTO_ROOM [room_name [disc: 1-3]]\n" },
	};
	for (const Case &c : cases)
		EXPECT_STREQ(run(console, c.line).c_str(), c.reply) << c.line;
}

// Runs the console inside a started game whose rooms lie on discs 1 and 2.
Common::Error consoleSession(Flow &flow, void *refCon) {
	(void)refCon;
	// The console under test is the engine's own, reached through the flow, so the commands act on
	// the game that is running.
	QuorvaineEngine &engine = flow.getEngine();
	GUI::Debugger *console = engine.getDebugger();
	EXPECT_TRUE(console);
	// The gtest ASSERT macros cannot be used in a function that returns a value, so the pointer is
	// tested again by hand before it is used.
	if (!console)
		return Common::kUnknownError;

	struct Case {
		const char *line;
		const char *reply;
		// Asks for a captured room before the line is typed. Nothing takes the room away again, so
		// the rows that expect a refusal have to come first.
		bool activeRoom;
	};
	// START lies on both discs and gets the lower one unless a disc is named; attic is just on
	// disc 2, so that becomes its default. The two unknown rooms after it must not disturb the
	// queued change. The last command is refused because it follows one that was queued.
	const Case cases[] = {
		{ "DEBUG_COMBAT", "Combat debug overlay enabled\n", false },
		{ "DEBUG_COMBAT", "Combat debug overlay disabled\n", false },
		{ "DEBUG_ROOM", "Room debug overlay enabled\n", false },
		{ "DEBUG_PATHFINDING", "Pathfinding debug overlay enabled\n", false },
		{ "DEBUG_TIMERS", "Timer debug overlay enabled\n", false },
		{ "GOTO_ROOM", "Rooms from available disc scripts (lowest disc is the default):\n  attic [2]\n  CLOSET [1]\n  START [1, 2]\n", false },
		{ "GOTO_ROOM start", "GOTO_ROOM is only available while a room is active\n", false },
		{ "DEBUG_ACTIONS", "DEBUG_ACTIONS is only available while a room is active\n", false },
		{ "DEBUG_COMMAND SET_FLAG A", "DEBUG_COMMAND is only available while a room is active\n", false },
		{ "GOTO_ROOM start", "Queued room change to START on disc 1\n", true },
		{ "GOTO_ROOM start 2", "Queued room change to START on disc 2\n", true },
		{ "GOTO_ROOM Attic", "Queued room change to attic on disc 2\n", true },
		{ "GOTO_ROOM attic 1", "Unknown room target 'attic' on disc 1\n", true },
		{ "GOTO_ROOM nowhere", "Unknown room target 'nowhere' on available discs\n", true },
		{ "DEBUG_COMMAND", "Missing opcode\nUsage: DEBUG_COMMAND <opcode> [arg1] [arg2] [arg3] [arg4]\n"
		                   "   or: DEBUG_COMMAND <opcode> [arg1] [arg2] [arg3] CHAIN <action_tag>\n", true },
		{ "DEBUG_COMMAND SET_FLAG DOOR 1", "Queued debug command SET_FLAG args=['DOOR','1','','']\n", true },
		{ "DEBUG_COMMAND SET_FLAG DOOR 0", "Unable to queue debug command 'SET_FLAG'\n", true },
	};
	for (const Case &c : cases) {
		// Done once, at the first row that needs it; from then on the engine reports a captured
		// room and later rows skip this.
		if (c.activeRoom && !engine.hasCurrentSaveRoomState()) {
			SaveRoomState state;
			state.roomName = "START";
			state.disc = 1;
			engine.captureCurrentSaveRoomState(state);
		}
		EXPECT_STREQ(run(*console, c.line).c_str(), c.reply) << c.line;
	}
	// The inspector lists the tagged objects of the captured room, each with its chain.
	const Common::String actions = run(*console, "DEBUG_ACTIONS");
	EXPECT_TRUE(actions.hasPrefix("Room 'START' action tags on ")) << actions.c_str();
	// Either answer is accepted, so the test does not depend on whether the room has objects with
	// action tags.
	EXPECT_TRUE(actions.contains("\nObject '") || actions.contains("No room objects in 'START' have action tags\n"))
		<< actions.c_str();

	// Each accepted GOTO_ROOM replaces the one before it. Of START on disc 1, START on disc 2 and
	// attic on disc 2, the last is what remains.
	EXPECT_TRUE(flow.hasPendingDebugRoomChange());
	EXPECT_STREQ(flow.getPendingDebugRoomName().c_str(), "attic");
	EXPECT_EQ(flow.getPendingDebugRoomDisc(), 2);
	EXPECT_TRUE(flow.hasQueuedDebugInteraction());
	// The live resources stayed on disc 1 while the other disc was listed.
	EXPECT_EQ(engine.getResources()->getCurrentDisc(), 1);
	EXPECT_TRUE(engine.getResources()->getMountedDiscArchive(1, '1'));
	return Common::kNoError;
}

TEST(ConsoleCommands, TranscriptsInARunningGame) {
	Testing::TestHost host;
	// Skips the startup movies, so the run reaches the handler without them.
	ConfMan.setBool("quorvaine_debug_skip_startup_movies", true);
	GameBuilder game = GameBuilder::standardGame();
	// The second disc repeats START, which is why the listing shows it with both discs, and adds
	// attic, which the first one lacks.
	TownScriptBuilder disc2;
	RoomRecord room;
	room.name = "START";
	disc2.add(room);
	room.name = "attic";
	disc2.add(room);
	room.name = "ATTIC";
	disc2.add(room); // the same name again is listed once, as first stored
	// A room without a name; the listing expected in the session has no blank entry for it.
	room.name = "";
	disc2.add(room);
	game.addFile("CD2/QUORVAN.SCR", disc2.build());
	ArchiveMember marker;
	marker.name = "MARK.TXT";
	marker.data = bytesOf("2");
	// Gives disc 2 an archive of its own, so that the session's check for a mounted archive of
	// disc 1 has something to be confused with.
	game.addArchiveMember(2, '1', marker);
	ASSERT_TRUE(game.writeTo(host));

	// The session needs no data from outside, so the pointer is null. Its return value comes back
	// as the result of runEngine(), and a missing console would show there as an error.
	Flow::setRunHandler(consoleSession, nullptr);
	QuorvaineMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, quorvaineGameDescription()));
	ASSERT_TRUE(engine);
	EXPECT_EQ(host.runEngine(engine.get(), 100).getCode(), Common::kNoError);
	Flow::setRunHandler(nullptr, nullptr);
}

} // End of anonymous namespace
