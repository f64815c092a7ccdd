#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

class TormvaleGame : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	Common::Error play(uint32 maxFrames) {
		Common::String events;
		EXPECT_TRUE(writeDemoGame(host().gameDir(), events));
		EXPECT_TRUE(host().loadEventScript(events));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		return host().runEngine(engine.get(), maxFrames);
	}
	// Colour i of frame n's palette.
	uint32 colour(uint32 n, int i) {
		const Common::Array<byte> &p = host().frame(n).palette;
		return p[3 * i] << 16 | p[3 * i + 1] << 8 | p[3 * i + 2];
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleGame, ANewGameFadesInTheGarden) {
	ASSERT_EQ(Common::kNoError, play(kDemoConfirmFrame + 140).getCode());
	EXPECT_EQ(2, engine->_currModuleNum);
	EXPECT_EQ(39, engine->_currSceneNum);
	EXPECT_TRUE(engine->isMusicPlaying(0));
	const Bytes palette = demoScenePalette();
	auto sceneColour = [&](int i) { return (uint32)(palette[3 * i] << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2]); };
	// The fade's first picture is black in colours 0 to 239; the next frame shows level 2, where
	// each component c is c - c x 253 / 256 (rounded down: c x 3 / 256).
	const int probe = 200;
	const uint32 rgb = sceneColour(probe);
	auto faded = [](uint32 c, int level) {
		uint32 out = 0;
		for (int shift = 16; shift >= 0; shift -= 8) {
			const int v = (c >> shift) & 0xFF;
			out |= (uint32)(v * (level + 1) / 256) << shift;
		}
		return out;
	};
	uint32 level2 = 0;
	for (uint32 n = kDemoConfirmFrame; n <= host().frameCount() && !level2; n++)
		if (colour(n, probe) != 0)
			level2 = n;
	ASSERT_NE(0u, level2);
	EXPECT_EQ(faded(rgb, 2), colour(level2, probe));
	EXPECT_EQ(0u, colour(level2 - 1, 239));
	// Each frame adds 2: nine frames later level 20.
	EXPECT_EQ(faded(rgb, 20), colour(level2 + 9, probe));
	// Colours 240 to 255 keep the scene palette's all along.
	for (uint32 n : { level2 - 1, level2 + 50 }) {
		EXPECT_EQ(sceneColour(255), colour(n, 255)) << n;
		EXPECT_EQ(sceneColour(250), colour(n, 250)) << n;
	}
}

TEST_F(TormvaleGame, TheEventsPlayTheGardenThroughToTheLakeAndExit) {
	ASSERT_EQ(Common::kNoError, play(demoExitConfirmFrame() + 200).getCode());
	// The run ended by itself after the exit was confirmed (and the game's closing video).
	EXPECT_EQ(0u, host().framesAtQuitRequest());
	EXPECT_LT(demoExitConfirmFrame(), host().frameCount());
	EXPECT_GT(demoExitConfirmFrame() + 100, host().frameCount());
	EXPECT_TRUE(engine->_quitRequested);
	// The key was picked up (with its bell), the gardener answered the second keyword, and the
	// walker went on to the lake.
	EXPECT_EQ(1, engine->getGlobalScriptVar(DemoGame::kStoryVar));
	EXPECT_EQ(1, engine->getGlobalScriptVar(DemoGame::kStoryVar + 1));
	EXPECT_EQ(11, engine->getGlobalScriptVar(DemoGame::kStoryVar + 2));
	EXPECT_EQ(1, engine->_inventoryItems[DemoGame::kKeyItem].status);
	EXPECT_EQ(1, engine->getInventoryItemsCount());
	EXPECT_EQ(1, engine->getSysVar(6));
	EXPECT_EQ(2, engine->_currModuleNum);
	EXPECT_EQ(40, engine->_currSceneNum);
}

TEST_F(TormvaleGame, EscapeOpensTheMenuOverTheScene) {
	ASSERT_EQ(Common::kNoError, play(demoEscapeFrame() + 3).getCode());
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(2, engine->_menuState);
	EXPECT_TRUE(engine->_savedScreenValid);
	EXPECT_EQ(0, engine->_mainMenuSelection);
	EXPECT_EQ(40, engine->_currSceneNum);
}

TEST(TormvaleGameRuns, TwoRunsShowTheSameFrames) {
	TormvaleMetaEngine meta;
	// The intro, the fade, the walk and the signpost.
	Testing::expectTwoRunsShowTheSameFrames(meta, tormvaleGameDescription(kEditionEnglish), writeDemoGame,
	                                        kDemoIntroFrames + 600);
}
