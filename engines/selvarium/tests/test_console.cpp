// The debug console as the host drives it: each line typed, the console's answer (stay open or
// close) and what it printed.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "gui/debugger.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

using Reply = Testing::ConsoleReply;

Reply type(GUI::Debugger &console, const char *line) {
	return Testing::typeConsoleLine(console, line);
}

// A game of two flat warps that declares one variable.
Common::ScopedPtr<SelvariumEngine> twoWarpGame(Testing::TestHost &host) {
	GameBuilder game(host);
	game.text("first.lst",
	          "[bool]=door\n"
	          "[warp]=hall.vr\n"
	          "[test]=-1\n"
	          "[warp]=yard.vr\n"
	          "[test]=-1\n");
	game.text("other.lst", "[warp]=attic.vr\n[test]=-1\n");
	game.flatPicture("hall.vr", 0);
	game.flatPicture("yard.vr", 0);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	if (engine) {
		EXPECT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
	}
	return engine;
}

} // End of anonymous namespace

// The engine's own commands: usage lines keep the console open, every command that acts
// closes it.
TEST(SelvariumConsole, CommandsAndTheirTranscripts) {
	Testing::TestHost host;
	Testing::WarningLog warnings;
	Common::ScopedPtr<SelvariumEngine> engine(twoWarpGame(host));
	ASSERT_TRUE(engine);
	GUI::Debugger *console = engine->getDebugger();
	ASSERT_TRUE(console) << "startUp hands the engine its console";
	ASSERT_EQ("hall.vr", engine->currentWarp()->vrFile);

	struct Case {
		const char *line;
		bool staysOpen;
		const char *printed;
	} usage[] = {
		{ "warp", true, "warp <location.vr>\n" },
		{ "script", true, "script <script.lst>\n" },
		{ "WARP", true, "warp <location.vr>\n" },
	};
	for (const Case &c : usage) {
		Reply r = type(*console, c.line);
		EXPECT_EQ(c.staysOpen, r.staysOpen) << c.line;
		EXPECT_EQ(Common::String(c.printed), r.printed) << c.line;
	}
	EXPECT_EQ(-1, engine->nextWarp()) << "a usage line changes nothing";
	EXPECT_TRUE(engine->nextScript().empty());

	// The warp shown is skipped; another one is entered at the next frame, with nothing to go
	// back to. Arguments after the first are ignored.
	Reply same = type(*console, "warp hall.vr");
	EXPECT_FALSE(same.staysOpen);
	EXPECT_EQ(-1, engine->nextWarp());
	Reply other = type(*console, "warp yard.vr extra words");
	EXPECT_FALSE(other.staysOpen);
	EXPECT_TRUE(other.printed.empty());
	EXPECT_EQ(1, engine->nextWarp());
	engine->tick(0.0f);
	EXPECT_EQ("yard.vr", engine->currentWarp()->vrFile);
	EXPECT_EQ(-1, engine->prevWarp()) << "the console's warp is not remembered for a return";

	EXPECT_FALSE(type(*console, "script other.lst").staysOpen);
	EXPECT_EQ("other.lst", engine->nextScript());
	engine->tick(0.0f);
	EXPECT_EQ("attic.vr", engine->currentWarp()->vrFile);

	EXPECT_FALSE(type(*console, "stop_all_sounds").staysOpen);
}

// next_level walks the level table; past the last level it changes nothing.
TEST(SelvariumConsole, NextLevelStopsAtTheLastLevel) {
	Testing::TestHost host;
	GameBuilder game(host);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("quellmarsh"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	GUI::Debugger *console = engine->getDebugger();
	ASSERT_TRUE(console);
	EXPECT_EQ("level1", engine->scriptDir().toString('/'));
	for (int level = 2; level <= 6; level++) {
		EXPECT_FALSE(type(*console, "next_level").staysOpen);
		EXPECT_EQ(Common::String::format("level%d", MIN(level, 5)), engine->scriptDir().toString('/')) << level;
	}
	EXPECT_EQ("level5\\script.lst", engine->currentScript());
}

// Each declared script variable is a console variable: typed alone it shows its value,
// followed by a number it takes that value.
TEST(SelvariumConsole, ScriptVariablesAreConsoleVariables) {
	Testing::TestHost host;
	Testing::WarningLog warnings;
	Common::ScopedPtr<SelvariumEngine> engine(twoWarpGame(host));
	ASSERT_TRUE(engine);
	GUI::Debugger *console = engine->getDebugger();
	ASSERT_TRUE(console);
	engine->setVariable("door", 3);
	EXPECT_TRUE(type(*console, "door").printed.contains("3"));
	type(*console, "DOOR 12");
	EXPECT_EQ(12, engine->getVariable("door"));
}
