// The demo game: written by its fixture, found by the detection and played headless from its own
// event script to the garden.

#include <gtest/gtest.h>

#include "common/ptr.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "common/savefile.h"
#include "common/system.h"
#include "fixtures/demo_game.h"
#include "testing/testing.h"
#include "tovan/cursor.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using namespace Tovan;

namespace {

TEST(TovanDemo, TheDemoIsDetectedAndPlaysToTheGarden) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(TovanFixtures::writeDemoGame(host.gameDir(), events));
	EXPECT_FALSE(TovanFixtures::writeDemoGame(host.gameDir() + "/missing/folder", events)) << "a write failure";
	ASSERT_TRUE(TovanFixtures::writeDemoGame(host.gameDir(), events));

	const DetectedGames found = TovanMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ("tovan", found[0].gameId);

	Common::String message;
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	TovanMetaEngine meta;
	Engine *engine = host.createEngine(meta, tovanGameDescription());
	ASSERT_TRUE(engine);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(engine, 5000).getCode());
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";

	Script::ScriptExecutor &se = *static_cast<TovanEngine *>(engine)->_scriptExecutor;
	EXPECT_EQ(0, se._errorCode);
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoKeyTaken));
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoAnswer)) << "the player asked who the guard is";
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoGardenReached));
	EXPECT_EQ(2u, Scenes::instance().currentScene);
	EXPECT_EQ(1025, GameObjects::getObjectByIndex(2)->sceneIndex) << "the key is in the hero's pocket";
	EXPECT_EQ(Common::String("Wache"), lookupInteractionDisplayName(1024 + 4)) << "the demo names its objects";
	// The demo plays without a single warning; its scene change autosaves, and that save works.
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();
	Common::InSaveFile *autosave = g_system->getSavefileManager()->openForLoading(engine->getSaveStateName(0));
	EXPECT_TRUE(autosave) << "the scene change's autosave was written";
	delete autosave;

	// The last frame shows the garden: the meadow, the sun and the greeting's first letter in
	// its text box (the demo's colours through the 6-to-8-bit palette expansion).
	const Backends::RGBFrame &last = host.lastFrame();
	EXPECT_EQ(0x206928u, last.pixel(5, 190)) << "meadow";
	EXPECT_EQ(0xFFF351u, last.pixel(250, 40)) << "sun";
	EXPECT_EQ(0xFFFFA2u, last.pixel(80 + 9, 30 + 9)) << "text";
	delete engine;
}

// The demo through the tavrino program as a player runs it; under the sanitizers the run
// checks for leaks at exit, so a game that leaves memory behind fails here.
TEST(TovanDemo, ThePlayerProgramRunsTheDemoAndExitsClean) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(TovanFixtures::writeDemoGame(host.gameDir(), events));
	const Common::String eventFile = host.rootDir() + "/demo.events";
	if (FILE *f = fopen(eventFile.c_str(), "wb")) {
		fwrite(events.c_str(), 1, events.size(), f);
		fclose(f);
	}
	const Common::String plugins = host.rootDir() + "/plugins";
	const Common::String copy = "mkdir -p " + plugins + " && cp " + Testing::pluginDir() + "/tovan.so " + plugins + "/";
	ASSERT_EQ(0, system(copy.c_str()));
	const Common::String out = host.rootDir() + "/run.txt";
	const Common::String cmd = "XDG_CONFIG_HOME=" + host.rootDir() + "/config XDG_DATA_HOME=" + host.rootDir() +
	                           "/data ASAN_OPTIONS=detect_leaks=1 " + Testing::programCommand(Testing::pluginDir() + "/../bin/tavrino") + " --plugin-dir " +
	                           plugins + " --path " + host.gameDir() + " --headless --frames 600 --events " +
	                           eventFile + " >" + out + " 2>&1";
	const int raw = system(cmd.c_str());
	const Common::String text = Testing::readTextFile(out);
	ASSERT_TRUE(WIFEXITED(raw)) << text.c_str();
	EXPECT_EQ(0, WEXITSTATUS(raw)) << text.c_str();
	EXPECT_FALSE(text.contains("LeakSanitizer")) << text.c_str();
	EXPECT_FALSE(text.contains("ERROR: AddressSanitizer")) << text.c_str();
}

// Two headless runs of the demo with the same events show the same frames, whatever the game
// leaves to chance.
TEST(TovanDemo, TwoRunsShowTheSameFrames) {
	TovanMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, tovanGameDescription(), &TovanFixtures::writeDemoGame, 5000);
}

} // End of anonymous namespace
