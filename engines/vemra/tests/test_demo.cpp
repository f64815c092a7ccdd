// The demo game, written by its fixture and played headless from its own event script as
// tavrino plays it: the intro movie's pictures, the marbles rolling over the landscape a step at
// a time, the buttons' music, bell and save, and the same frames in a second run.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/crc.h"
#include "common/host-module.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "vemra/detection.h"
#include "vemra/metaengine.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

uint32 crcOf(const Testing::Canvas &c) {
	return Common::CRC32::checksum(c.pixels().data(), c.pixels().size());
}

// The movie's picture n where the movie shows it: the screen cleared to the keyframe's fill
// (colour 0), the picture at the movie's place.
uint32 expectedMovieCrc(int n, byte fill) {
	Testing::Canvas c(DemoGame::kWidth, DemoGame::kHeight, fill);
	c.blit(DemoGame::movieFrame(n), DemoGame::kMovieX, DemoGame::kMovieY, 255);
	return crcOf(c);
}

// The game's screen after `steps` steps: the background, the buttons at their cells, and each
// marble an eighth of a cell further right a step from its start, showing frame (steps - 1)
// of its eight.
uint32 expectedGameCrc(int steps) {
	Testing::Canvas c = DemoGame::background();
	for (int b = 0; b < DemoGame::kButtons; b++)
		c.blit(DemoGame::buttonArt(b), DemoGame::buttonCell(b).x * DemoGame::kCell, DemoGame::buttonCell(b).y * DemoGame::kCell, 0);
	for (int m = 0; m < DemoGame::kMarbles; m++) {
		const Common::Point start = DemoGame::marbleStart(m);
		c.blit(DemoGame::marbleFrame(m, (steps - 1) % DemoGame::kBallFrames),
		       start.x * DemoGame::kCell + steps * DemoGame::kCell / DemoGame::kBallFrames, start.y * DemoGame::kCell, 0);
	}
	return crcOf(c);
}

struct Watch {
	VemraEngine *engine = nullptr;
	// The screen's checksum at each frame presented during the movie, and after each game step.
	Common::Array<uint32> movieFrames;
	Common::HashMap<uint32, uint32> stepFrames;
	uint32 musicFrom = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		VemraEngine &e = *w->engine;
		if (!e.screen)
			return;
		const Graphics::Surface &s = e.screen->rawSurface();
		const uint32 crc = Common::CRC32::checksum((const byte *)s.getPixels(), s.w * s.h);
		if (e.movieDepth)
			w->movieFrames.push_back(crc);
		else if (e.gameLoaded)
			w->stepFrames[e.vm.memory().getU32(e.vmFrameCounterAddr)] = crc;
		if (e.midiPlaying && !e.movieDepth && !w->musicFrom)
			w->musicFrom = system.elapsedMillis();
	}
};

TEST(VemraDemo, PlaysFromItsEventScript) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth"); // its tunes play on the General MIDI synthesizer
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = VemraMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	VemraMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	Watch watch;
	watch.engine = static_cast<VemraEngine *>(engine.get());
	host.system().setFrameHook(&Watch::hook, &watch);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_GE(host.system().elapsedMillis(), kDemoQuitMillis);

	// The movie showed its first, middle and last pictures, in that order.
	const int shown[] = { 0, DemoGame::kMovieFrames / 2, DemoGame::kMovieFrames - 1 };
	uint at = 0;
	for (int n : shown) {
		const uint32 want = expectedMovieCrc(n, 0);
		while (at < watch.movieFrames.size() && watch.movieFrames[at] != want)
			at++;
		EXPECT_LT(at, watch.movieFrames.size()) << "movie picture " << n;
	}
	// The marbles after a few steps, as they roll on (no marble has reached the right edge yet).
	for (uint32 steps : { 1u, 8u, 37u, 64u }) {
		SCOPED_TRACE(steps);
		ASSERT_TRUE(watch.stepFrames.contains(steps));
		EXPECT_EQ(expectedGameCrc((int)steps), watch.stepFrames[steps]);
	}
	// The music started with the first click, the bell rang twice, the game is saved in slot 1.
	VemraEngine &v = *watch.engine;
	EXPECT_GE(watch.musicFrom, 3500u);
	EXPECT_LT(watch.musicFrom, 4000u);
	EXPECT_EQ(2u, v.vm.memory().getU32(DemoGame::bellCounter()));
	EXPECT_TRUE(host.system().getSavefileManager()->exists("VEMRA1.sav"));

	// A new run of the game loads the save its play made, with the bell rung once before it.
	engine.reset();
	VemraEngine again(&host.system(), reinterpret_cast<const VemraGameDescription *>(found[0].desc));
	ASSERT_TRUE(again.init(again.getRunFile()));
	again.vm.memory().setU32(DemoGame::bellCounter(), 0);
	EXPECT_TRUE(again.loadSaveFile(1));
	EXPECT_EQ(1u, again.vm.memory().getU32(DemoGame::bellCounter()));
}

TEST(VemraDemo, TwoRunsShowTheSameFrames) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	VemraMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, &vemraGameDescription()->desc, &writeDemoGame, 400);
}

} // End of anonymous namespace
