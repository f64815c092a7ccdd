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

TEST_F(TormvaleGame, ANewGameFadesInScene39AndExitEndsTheRun) {
	ASSERT_EQ(Common::kNoError, play(400).getCode());
	// The run ended by itself after the exit was confirmed.
	EXPECT_EQ(0u, host().framesAtQuitRequest());
	EXPECT_EQ((uint32)kDemoExitConfirmFrame + 1, host().frameCount());
	EXPECT_TRUE(engine->_quitRequested);
	EXPECT_EQ(2, engine->_currModuleNum);
	EXPECT_EQ(39, engine->_currSceneNum);

	// The fade's first picture is black in colours 0 to 239; the next frame shows level 2, where
	// colour 100, (100, 155, 128), is 100 - 100 x 253 / 256 (rounded down) = 1 in each component.
	uint32 level2 = 0;
	for (uint32 n = kDemoConfirmFrame; n <= host().frameCount() && !level2; n++)
		if (colour(n, 100) == 0x010101u)
			level2 = n;
	ASSERT_NE(0u, level2);
	EXPECT_EQ(0u, colour(level2 - 1, 100));
	EXPECT_EQ(0u, colour(level2 - 1, 239));
	// Each frame adds 2: nine frames later level 20, where colour 200 (200, 55, 128) has red
	// 200 - 200 x 235 / 256 = 16 (rounded down).
	EXPECT_EQ(16u, colour(level2 + 9, 200) >> 16);
	// Level 255 after 127 more frames: the scene's colours.
	EXPECT_NE(0xC83780u, colour(level2 + 126, 200));
	EXPECT_EQ(0xC83780u, colour(level2 + 127, 200));
	// Colours 240 to 255 keep the scene palette's white all along.
	for (uint32 n : { level2 - 1, level2 + 50, level2 + 127 }) {
		EXPECT_EQ(0xFFFFFFu, colour(n, 255)) << n;
		EXPECT_EQ(0xFFFFFFu, colour(n, 240)) << n;
	}
	// The scene's script ran every 10 ticks from the scene's first frame on.
	EXPECT_GT(engine->getGlobalScriptVar(40), 10);
	EXPECT_EQ(-1, engine->getGlobalScriptVar(0));
}

TEST_F(TormvaleGame, EscapeOpensTheMenuOverTheScene) {
	ASSERT_EQ(Common::kNoError, play(kDemoEscapeFrame + 3).getCode());
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(2, engine->_menuState);
	EXPECT_TRUE(engine->_savedScreenValid);
	EXPECT_EQ(0, engine->_mainMenuSelection);
	// The menu is drawn over the saved game screen: the background shows beside the panel.
	EXPECT_EQ(host().frame(kDemoEscapeFrame - 1).pixel(600, 400), host().lastFrame().pixel(600, 400));
}

TEST(TormvaleGameRuns, TwoRunsShowTheSameFrames) {
	TormvaleMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, tormvaleGameDescription(kEditionEnglish), writeDemoGame, 400);
}
