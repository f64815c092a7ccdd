#include <gtest/gtest.h>

#include "common/archive.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/level_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A dialect-2 script of n warps w0.vr .. w<n-1>.vr, each with an empty default test.
Common::String warpsV2(int n) {
	Common::String s;
	for (int i = 0; i < n; i++)
		s += Common::String::format("[warp]:w%d.vr\n[test]:-1\n", i);
	return s;
}

Common::String warpsV1(int n) {
	Common::String s;
	for (int i = 0; i < n; i++)
		s += Common::String::format("[warp]=w%d.vr\n[test]=-1\n", i);
	return s;
}

} // End of anonymous namespace

TEST(SelvariumLevels, TablesPerGame) {
	{
		Testing::TestHost host;
		GameBuilder game(host);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("quellmarsh"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(5u, engine->levels().size());
		EXPECT_EQ("level3", engine->levels()[2].script);
		EXPECT_EQ("Level 3", engine->levels()[2].name);
		EXPECT_EQ("level2\\script.lst", engine->getLevelScript(engine->levels()[1]));
		EXPECT_EQ("Level 2", engine->getLevelLabel("LEVEL2\\script.lst"));
		EXPECT_EQ("Tessany", engine->getLevelLabel("elsewhere\\script.lst"));

		// Level selection: setNextLevel walks the table, goToLevel jumps by name.
		EXPECT_TRUE(engine->setNextLevel());
		EXPECT_FALSE(engine->wasLoaded());
		EXPECT_EQ("script.lst", engine->nextScript());
		EXPECT_EQ("level1", engine->scriptDir().toString('/'));
		engine->goToLevel("level 4");
		EXPECT_EQ("level4\\script.lst", engine->currentScript());
		EXPECT_EQ(4, engine->currentLevel());
		EXPECT_TRUE(engine->setNextLevel());
		EXPECT_TRUE(engine->wasLoaded());
		EXPECT_EQ("level5\\script.lst", engine->currentScript());
		EXPECT_FALSE(engine->setNextLevel());
		engine->setTotalPlayTime(5 * 3600 * 1000);
		engine->restart();
		EXPECT_FALSE(engine->wasLoaded());
		EXPECT_TRUE(engine->wasRestarted());
		EXPECT_LT(engine->getTotalPlayTime(), 60u * 1000) << "the game begun again counts its play time from 0";
		EXPECT_EQ("level1\\script.lst", engine->currentScript());
		// A level the script names that the game does not have ends the game, naming the script.
		EXPECT_TRUE(Testing::expectFatalError([&] { engine->goToLevel("Level 9"); }, "level1\\script.lst: level Level 9 not found"));
		EXPECT_TRUE(Testing::expectFatalError([&] {
			engine->setNextScript("elsewhere.lst");
			engine->currentLevel();
		}, "elsewhere.lst: the script is not one of the game's levels"));
	}
	{
		// Levels from the INI file; "HD" media of the full game live under "install".
		Testing::TestHost host;
		GameBuilder game(host);
		Common::Array<LevelRow> rows;
		rows.push_back(LevelRow{ "CD", "menu", "Menu" });
		rows.push_back(LevelRow{ "HD", "one", "Level_One" });
		rows.push_back(LevelRow{ "CD", "two", "Level_Two" });
		game.text("kandrels.wbm", writeLevelIni(rows));
		game.text("two/script.lst", "[warp]:a.vr\n");
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("kandrelmoor"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(3u, engine->levels().size());
		EXPECT_EQ("install\\one", engine->levels()[1].script);
		// The level's own script when it exists, else the numbered file of its name.
		EXPECT_EQ("two\\script.lst", engine->getLevelScript(engine->levels()[2]));
		EXPECT_EQ("script.lst5", engine->getLevelScript(engine->levels()[0]));
		EXPECT_EQ("script.lst4", engine->getLevelScript(engine->levels()[1]));
	}
	struct Broken {
		const char *what;
		const char *ini;
		const char *message;
	} broken[] = {
		{ "no file", nullptr, "can't open kandrels.wbm" },
		{ "no count", "[GAME]\nX=1\n", "kandrels.wbm: can't find levels number" },
		{ "no media", "[GAME]\nLEVELS=1\n[LEVEL_0]\nPATH=a\nNAME=b\n", "kandrels.wbm: no media in level section LEVEL_0" },
		{ "no name", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=CD\nPATH=a\n", "kandrels.wbm: no name in level section LEVEL_0" },
		{ "no path", "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nPATH=a\nNAME=b\n[LEVEL_1]\nMEDIA=CD\nNAME=c\n",
		  "kandrels.wbm: no path in level section LEVEL_1" },
		// A game of no level would show nothing at all.
		{ "no level", "[GAME]\nLEVELS=0\n", "kandrels.wbm: it lists 0 levels" },
		{ "a count below 0", "[GAME]\nLEVELS=-3\n[LEVEL_0]\nMEDIA=CD\nPATH=a\nNAME=b\n", "kandrels.wbm: it lists -3 levels" },
		{ "a count that is no number", "[GAME]\nLEVELS=many\n", "kandrels.wbm: it lists 0 levels" },
	};
	for (const Broken &b : broken) {
		Testing::TestHost host;
		GameBuilder game(host);
		if (b.ini)
			game.text("kandrels.wbm", b.ini);
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<SelvariumEngine>(game.engine("kandrelmoor")); }, b.message)) << b.what;
	}
}

TEST(SelvariumLevels, ScriptNamesAndFileLookup) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("data/scripts/script.lst", "in the script folder");
	game.text("cd1/Install/pic.pcx", "in cd1");
	game.text("Install/other.pcx", "in install");
	game.text("other.pcx", "bare");
	game.text("sub/deep.pcx", "folder");
	game.text("Install/sub/deep.pcx", "never looked up");
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);

	// A drive and folders: the folders become the script folder, the file name the script.
	engine->setNextScript("C:\\data\\scripts\\script.lst");
	EXPECT_EQ("C:\\data\\scripts\\script.lst", engine->currentScript());
	EXPECT_EQ("script.lst", engine->nextScript());
	EXPECT_EQ("data/scripts", engine->scriptDir().toString('/'));
	// A bare name keeps the folder.
	engine->setNextScript("intro.lst");
	EXPECT_EQ("data/scripts", engine->scriptDir().toString('/'));
	EXPECT_EQ("intro.lst", engine->nextScript());

	struct Case {
		const char *name;
		const char *content; // null: not found
	} cases[] = {
		{ "script.lst", "in the script folder" },
		{ "pic.pcx", "in cd1" },
		{ "other.pcx", "in install" },
		{ "sub/deep.pcx", "folder" },
		{ "sub\\deep.pcx", "folder" },
		{ "missing", nullptr },
		{ "missing.pcx", nullptr },
	};
	for (const Case &c : cases) {
		Common::String member = "kept";
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->open(c.name, &member));
		if (!c.content) {
			EXPECT_FALSE(s) << c.name;
			continue;
		}
		ASSERT_TRUE(s) << c.name;
		EXPECT_EQ(c.content, s->readLine()) << c.name;
		EXPECT_EQ("kept", member) << c.name;
	}
	EXPECT_EQ("file.lst", SelvariumEngine::removeDrive("D:file.lst"));
	EXPECT_EQ("x", SelvariumEngine::removeDrive("x"));
}

// Dialect 2 keeps the last ten remembered warps; dialect 1 one previous warp. Remembered
// indices are forgotten when another script loads, and unknown names request nothing.
TEST(SelvariumLevels, WarpHistoryAndReturn) {
	{
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("level1/script.lst", warpsV2(13));
		game.text("level2/script.lst", warpsV2(2));
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("quellmarsh"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_EQ(0, engine->warpIdx());
		for (int i = 1; i <= 12; i++) {
			EXPECT_TRUE(engine->goToWarp(Common::String::format("w%d.vr", i), true));
			engine->tick(0.0f);
		}
		EXPECT_EQ(12, engine->warpIdx());
		ASSERT_EQ(10u, engine->warpHistory().size());
		EXPECT_EQ(2, engine->warpHistory().front());
		EXPECT_EQ(11, engine->warpHistory().back());
		engine->returnToWarp();
		engine->tick(0.0f);
		EXPECT_EQ(11, engine->warpIdx());

		// Already there: refused, hover state untouched. Unknown: refused as well.
		EXPECT_FALSE(engine->goToWarp("w11.vr", true));
		EXPECT_FALSE(engine->goToWarp("nowhere.vr", true));
		EXPECT_EQ(-1, engine->nextWarp());
		EXPECT_EQ(9u, engine->warpHistory().size());

		// end while a warp change is pending does not select the next level.
		EXPECT_TRUE(engine->goToWarp("w3.vr", false));
		engine->end();
		EXPECT_TRUE(engine->nextScript().empty());
		engine->tick(0.0f);
		engine->end();
		EXPECT_EQ("script.lst", engine->nextScript());
		engine->tick(0.0f);
		EXPECT_TRUE(engine->warpHistory().empty());
		engine->returnToWarp();
		EXPECT_EQ(-1, engine->nextWarp());
	}
	{
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", warpsV1(3));
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		EXPECT_TRUE(engine->goToWarp("w2.vr", true));
		engine->tick(0.0f);
		EXPECT_EQ(0, engine->prevWarp());
		engine->returnToWarp();
		EXPECT_EQ(0, engine->nextWarp());
		EXPECT_EQ(-1, engine->prevWarp());
		// Nothing to return to: a change requested earlier in the frame is cancelled.
		engine->returnToWarp();
		EXPECT_EQ(-1, engine->nextWarp());
	}
}

// Dialect-1 games other than those with a level table quit at the first end that leaves
// nothing pending.
TEST(SelvariumLevels, EndWithoutLevelsQuits) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", "[warp]=a.vr\n[test]=-1\nend\n");
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100).getCode());
	EXPECT_EQ(0u, host.framesAtQuitRequest());
	EXPECT_LE(host.frameCount(), 2u);
}
