// The planar-disk demo: written by its fixture, found by the detection, played headless from its
// own event script across to the island, saved there, and started again from that save.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "fixtures/amiga_demo.h"
#include "fixtures/saving_run.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

TEST(TovanAmigaDemo, TheDemoSailsToTheIslandAndSavesThere) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeAmigaDemoGame(host.gameDir(), events));
	const DetectedGames found = TovanMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ(Common::kPlatformAmiga, found[0].platform);

	Common::String message;
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription(kEditionAmiga)));
	ASSERT_TRUE(engine);
	TovanEngine &e = *static_cast<TovanEngine *>(engine.get());
	// Saved once the island's greeting is up, as a player would save there.
	SavingRun run;
	run.engine = engine.get();
	run.slot = 2;
	run.ready = [&e] { return e._scriptExecutor->getVariableValue(kAmigaDemoIslandReached) == 1; };
	{
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, run.run(host, 2000).getCode());

	Script::ScriptExecutor &se = *e._scriptExecutor;
	EXPECT_EQ(0, se._errorCode);
	EXPECT_EQ(1u, se.getVariableValue(kAmigaDemoBoatUsed));
	EXPECT_EQ(1u, se.getVariableValue(kAmigaDemoIslandReached));
	EXPECT_EQ((uint32)kAmigaDemoIsland, Scenes::instance().currentScene);
	EXPECT_EQ((uint32)kAmigaDemoIsland, GameObjects::getObjectByIndex(1)->sceneIndex);
	EXPECT_EQ(Common::kNoError, run.result.getCode());
	bool bell = false;
	for (const Testing::PlayedSound &p : host.playedSounds())
		bell = bell || p.streamRate == 3579545 / 447;
	EXPECT_TRUE(bell) << "the boat's bell, at the rate of its period";
	EXPECT_GT(e._text._dialogueGlyphCount, 90) << "the printable characters of the demo's face";
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();

	// The last frame shows the island: sand, the sun and the greeting's box.
	const Backends::RGBFrame &last = host.lastFrame();
	EXPECT_EQ(0xEACA85u, last.pixel(5, 190)) << "sand";
	EXPECT_EQ(0xFFFF65u, last.pixel(250, 50)) << "sun";
	}
	engine.reset();

	// Started again from the save: on the island, with what the demo's scripts set.
	ConfMan.setInt("save_slot", 2);
	engine = host.createEngine(meta, tovanGameDescription(kEditionAmiga));
	ASSERT_TRUE(engine);
	SavingRun again;
	again.engine = engine.get();
	Testing::WarningLog quiet;
	EXPECT_EQ(Common::kNoError, again.run(host, 20).getCode());
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	EXPECT_EQ((uint32)kAmigaDemoIsland, Scenes::instance().currentScene);
	EXPECT_EQ(1u, static_cast<TovanEngine *>(engine.get())->_scriptExecutor->getVariableValue(kAmigaDemoBoatUsed));
}

} // End of anonymous namespace
