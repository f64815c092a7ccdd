// The debug console as the host drives it: each line typed, whether the console stays open,
// what it printed and what it changed.

#include <gtest/gtest.h>

#include "gui/debugger.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

#include <stdlib.h>
#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

using Reply = Testing::ConsoleReply;

Reply type(GUI::Debugger &console, const char *line) {
	return Testing::typeConsoleLine(console, line);
}

struct Case {
	const char *line;
	bool staysOpen;
	const char *printed;
};

// The lines are typed in order into one console, so a case sees what the earlier ones changed.
// Both the open state and the exact text are compared, and a failure names the line typed.
void expectReplies(GUI::Debugger &console, const Case *cases, size_t count) {
	for (size_t i = 0; i < count; i++) {
		const Reply r = type(console, cases[i].line);
		EXPECT_EQ(cases[i].staysOpen, r.staysOpen) << cases[i].line;
		EXPECT_EQ(Common::String(cases[i].printed), r.printed) << cases[i].line;
	}
}

// An engine whose running part lists the action codes 101 and 150.
class ListingEngine : public FixtureEngine {
public:
	using FixtureEngine::FixtureEngine;
	// Only these two codes count as handled by the part, which lets the action test tell a listed
	// code, 101, from an unlisted one, 102.
	bool partHandlesAction(int code) const override { return code == 101 || code == 150; }
};

} // End of anonymous namespace

TEST(VoskConsole, StartUpHandsItToTheHost) {
	StartedRig r;
	// The assertion ends the test here if there is no console, before the next line dereferences
	// it.
	ASSERT_TRUE(r.e().getDebugger());
	EXPECT_EQ(Common::String("Test\n"), type(*r.e().getDebugger(), "test").printed);
}

TEST(VoskConsole, FastMode) {
	StartedRig r;
	GUI::Debugger &console = *r.e().getDebugger();
	// The tick length is 27 divided by the factor in whole milliseconds: 27 / 3 is 9 and 27 / 16
	// is 1. The last case has one argument too many, and its usage text must show the 16 set just
	// before.
	const Case cases[] = {
		{ "fast_mode", true,
		  "Usage: fast_mode <factor>\n"
		  "  1 = original speed (27 ms per tick), higher is faster; Ctrl+F toggles 1/4\n"
		  "  Current factor: 1\n" },
		{ "fast_mode 0", true, "Invalid factor '0' (valid range 1-16)\n" },
		{ "fast_mode 17", true, "Invalid factor '17' (valid range 1-16)\n" },
		{ "fast_mode fast", true, "Invalid factor 'fast' (valid range 1-16)\n" },
		{ "fast_mode 3", true, "Speed factor 3 (9 ms per tick)\n" },
		{ "fast_mode 16", true, "Speed factor 16 (1 ms per tick)\n" },
		{ "fast_mode 1 2", true,
		  "Usage: fast_mode <factor>\n"
		  "  1 = original speed (27 ms per tick), higher is faster; Ctrl+F toggles 1/4\n"
		  "  Current factor: 16\n" },
	};
	expectReplies(console, cases, ARRAYSIZE(cases));
	// The refused and malformed lines must leave the factor alone, so the last accepted value
	// remains.
	EXPECT_EQ(16, r.e()._fastMode);
}

// Codes from 1 to 999 that a part plays are taken; those no part plays are refused instead of
// stopping the dispatcher.
TEST(VoskConsole, Room) {
	// Two refusals are told apart: a code outside 1 to 999 or not a number is invalid, while 30,
	// 151 and 999 are in range but no part plays them.
	const Case cases[] = {
		{ "room", true, "Usage: room <state code>\n" },
		{ "room 0", true, "Invalid state code '0'\n" },
		{ "room 1000", true, "Invalid state code '1000'\n" },
		{ "room hall", true, "Invalid state code 'hall'\n" },
		{ "room 30", true, "No part plays state code 30\n" },
		{ "room 999", true, "No part plays state code 999\n" },
		{ "room 151", true, "No part plays state code 151\n" },
		{ "room 61", false, "Changing to part state 61\n" },
		{ "room 970", false, "Changing to part state 970\n" },
		{ "room 255", false, "Changing to part state 255\n" },
	};
	for (const Case &c : cases) {
		StartedRig r;
		// No case asks for 850, so a part number that still reads 850 proves that a refused line
		// changed nothing.
		r.e()._currentPart = 850;
		expectReplies(*r.e().getDebugger(), &c, 1);
		if (!c.staysOpen) {
			// The expected part is the number after the space in the line, 61 for "room 61". The
			// bare "room" has no space, but it keeps the console open and so never gets here.
			EXPECT_EQ(atoi(strchr(c.line, ' ') + 1), r.e()._currentPart) << c.line;
		} else {
			EXPECT_EQ(850, r.e()._currentPart) << c.line;
		}
	}
	// Code 151 belongs to the floppy edition only.
	StartedRig floppy(3, kFeatureAdLib);
	const Case floppyCase = { "room 151", false, "Changing to part state 151\n" };
	expectReplies(*floppy.e().getDebugger(), &floppyCase, 1);
}

TEST(VoskConsole, Give) {
	StartedRig r;
	FixtureEngine &e = r.e();
	// The second "give 5" is refused because the first one already added the object, so the order
	// of the cases matters.
	const Case cases[] = {
		{ "give", true, "Usage: give <object ID>\n" },
		{ "give 5", true, "Added object 5 to the inventory\n" },
		{ "give 5", true, "Cannot add object 5 (valid IDs are 1-36, and it must not already be held)\n" },
		{ "give 37", true, "Cannot add object 37 (valid IDs are 1-36, and it must not already be held)\n" },
		{ "give 0", true, "Cannot add object 0 (valid IDs are 1-36, and it must not already be held)\n" },
		{ "give 36", true, "Added object 36 to the inventory\n" },
	};
	expectReplies(*e.getDebugger(), cases, ARRAYSIZE(cases));
	// Only 5 and 36 were accepted, so the count is 2. Object 5 sits in the first slot, and its own
	// entry at index 40 points back to slot 1.
	EXPECT_EQ(2, e._inventoryInfo[73]);
	EXPECT_EQ(5, e._inventoryInfo[0]);
	EXPECT_EQ(1, e._inventoryInfo[35 + 5]);

	// With 36 objects held every object is refused, one not held included.
	memset(e._inventoryInfo, 0, sizeof(e._inventoryInfo));
	for (int o = 1; o <= 35; o++) {
		e._inventoryInfo[o - 1] = (uint8)o;
		e._inventoryInfo[35 + o] = (uint8)o;
	}
	// The 36th slot repeats object 35, so the inventory is full while object 36 is still not held.
	// Its entry at index 71 stays 0, which means the refusal below can only come from the full
	// count.
	e._inventoryInfo[35] = 35;
	e._inventoryInfo[73] = 36;
	const Case full = { "give 36", true, "Cannot add object 36 (valid IDs are 1-36, and it must not already be held)\n" };
	expectReplies(*e.getDebugger(), &full, 1);
}

// Global codes run at once; part codes run only where the part cannot stop the engine on them.
TEST(VoskConsole, Action) {
	struct ActionCase {
		const char *line;
		int16 room;
		bool partHandler;
		bool runs;
		const char *printed;
	};
	// Code 102 is refused in part 61 only while a part handler is set; without one, or in part 10,
	// it runs. Code 199 runs in part 350 and is refused in 360.
	const ActionCase cases[] = {
		{ "action", 61, true, false, "Usage: action <action code>\n" },
		{ "action 200", 61, true, false, "Invalid action code '200' (valid range 0-199)\n" },
		{ "action -1", 61, true, false, "Invalid action code '-1' (valid range 0-199)\n" },
		{ "action 0", 61, true, true, "Executed action 0\n" },
		{ "action 100", 61, true, true, "Executed action 100\n" },
		{ "action 101", 61, true, true, "Executed action 101\n" },
		{ "action 102", 61, true, false, "The current part does not handle action code 102\n" },
		{ "action 102", 61, false, true, "Executed action 102\n" },
		{ "action 102", 10, true, true, "Executed action 102\n" },
		{ "action 199", 350, true, true, "Executed action 199\n" },
		{ "action 199", 360, true, false, "The current part does not handle action code 199\n" },
	};
	for (const ActionCase &c : cases) {
		const VoskGameDescription desc = VoskFixture::description(4, kFeatureSpeech);
		Testing::TestHost host;
		ASSERT_TRUE(VoskFixture().startupResources(4).write(host));
		// The host creates the engine through a meta engine, so this local one makes it build a
		// ListingEngine. That is also what makes the static_cast below valid.
		class Meta : public VoskMetaEngine {
		public:
			Common::Error createInstance(OSystem *system, Engine **engine, const VoskGameDescription *d) const override {
				*engine = new ListingEngine(system, d);
				return Common::kNoError;
			}
		} meta;
		Common::ScopedPtr<ListingEngine> e(static_cast<ListingEngine *>(host.createEngine(meta, &desc.desc)));
		e->startUp();
		e->_currentPart = c.room;
		// Callback 0 takes the global codes and callback 1 the part codes. Each fixture callback
		// fills its own list, which shows afterwards which of them was called.
		e->partMainSetExecuteAction(0, static_cast<VoskEngine::ActionCallback>(&FixtureEngine::fixtureGlobalAction));
		if (c.partHandler)
			e->partMainSetExecuteAction(1, static_cast<VoskEngine::ActionCallback>(&FixtureEngine::fixtureExecuteAction));
		const Reply r = type(*e->getDebugger(), c.line);
		// A command that runs closes the console, while a refusal or the usage text keeps it open.
		EXPECT_EQ(!c.runs, r.staysOpen) << c.line << " in " << c.room;
		EXPECT_EQ(Common::String(c.printed), r.printed) << c.line << " in " << c.room;
		const char *arg = strchr(c.line, ' ');
		// A line without an argument gives -1; its case expects nothing to run, so both lists must
		// then be empty.
		const int code = arg ? atoi(arg + 1) : -1;
		const bool ranGlobal = !e->globalActions.empty(), ranPart = !e->partActions.empty();
		EXPECT_EQ(c.runs && code <= 100, ranGlobal) << c.line << " in " << c.room;
		// Codes up to 100 go to the global callback and higher ones to the part. With no part
		// handler, "action 102" still reports that it ran, yet both lists stay empty.
		EXPECT_EQ(c.runs && code > 100 && c.partHandler, ranPart) << c.line << " in " << c.room;
	}
}
