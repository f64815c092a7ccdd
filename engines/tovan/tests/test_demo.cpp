// The demo game: written by its fixture, found by the detection and played headless from its own
// event script to the garden.

#include <gtest/gtest.h>

#include "common/savefile.h"
#include "common/system.h"
#include "fixtures/demo_game.h"
#include "testing/testing.h"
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

} // End of anonymous namespace
