// The demo game, written by its fixture and played headless from its own event script as
// tavrino plays it: the intro movie's pictures, each screen of the story in turn, the card's
// four pages, the save in slot 1, the ending and the title again, and the same frames in a
// second run.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/host-module.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "lomvar/detection.h"
#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

// The movie picture's place on the screen while a movie plays over the black screen.
const int kMovieX = 120, kMovieY = 100;

struct Watch {
	QEXEngine *engine = nullptr;
	// Each screen mode in the order they came up, the card pages shown, and for each intro
	// picture whether the screen showed it exactly.
	Common::Array<int> modes;
	Common::Array<int> pages;
	Common::Array<byte> introShown = Common::Array<byte>(DemoGame::kIntroFrames, 0);

	static uint32 rgb(const Graphics::Surface &s, int x, int y) {
		uint8 r, g, b;
		s.format.colorToRGB(s.getPixel(x, y), r, g, b);
		return ((uint32)r << 16) | ((uint32)g << 8) | b;
	}
	// Which intro picture the screen shows, judged on a few of its pixels, or -1.
	int introPicture(const Graphics::Surface &s) const {
		for (int n = 0; n < DemoGame::kIntroFrames; n++) {
			bool all = true;
			for (int y = 0; y < DemoGame::kMovieHeight && all; y += 13)
				for (int x = 0; x < DemoGame::kMovieWidth && all; x += 11)
					all = rgb(s, kMovieX + x, kMovieY + y) == DemoGame::moviePixel(0, n, x, y);
			if (all)
				return n;
		}
		return -1;
	}

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		Watch *w = (Watch *)refCon;
		QEXEngine &e = *w->engine;
		if (!e.screen)
			return;
		const int mode = e.getScreenMode();
		if (w->modes.empty() || w->modes.back() != mode)
			w->modes.push_back(mode);
		if (mode == kScreenModeComputerDetail && (w->pages.empty() || w->pages.back() != e.computerDetailPage))
			w->pages.push_back(e.computerDetailPage);
		if (e.isActiveMoviePlaying() && mode == kScreenModeNone) {
			const int n = w->introPicture(e.screen->rawSurface());
			if (n >= 0)
				w->introShown[n] = 1;
		}
	}
};

TEST(LomvarDemo, PlaysFromItsEventScript) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the engine's texts are drawn from an outline face
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = LomvarMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	LomvarMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	Watch watch;
	watch.engine = static_cast<QEXEngine *>(engine.get());
	host.system().setFrameHook(&Watch::hook, &watch);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_GE(host.system().elapsedMillis(), kDemoQuitMillis);

	// The intro showed its first, middle and last pictures.
	for (int n : { 0, DemoGame::kIntroFrames / 2, DemoGame::kIntroFrames - 1 })
		EXPECT_TRUE(watch.introShown[n]) << "intro picture " << n;
	// The screens of the story, in order (other modes may come between them).
	const int story[] = { kScreenModeLogo, kScreenModeNone, kScreenModeMainScene, kScreenModeSystem, kScreenModeMainScene,
	                      kScreenModeMap, kScreenModeComputer, kScreenModeComputerDetail, kScreenModeComputer,
	                      kScreenModeStill, kScreenModeGameOver, kScreenModeNone };
	uint at = 0;
	for (int mode : story) {
		while (at < watch.modes.size() && watch.modes[at] != mode)
			at++;
		EXPECT_LT(at, watch.modes.size()) << "screen mode " << mode;
	}
	// The card's four pages, each once, in order (the last one counts as -1: the next press goes
	// back to the first).
	EXPECT_EQ(Common::Array<int>({ 0, 1, 2, -1 }), watch.pages);
	// Saved in slot 1; the ending marked the game completed and the title is up again.
	EXPECT_TRUE(host.system().getSavefileManager()->exists(watch.engine->getSaveStateName(1)));
	EXPECT_TRUE(ConfMan.getBool("qex_completed"));
	EXPECT_TRUE(watch.engine->titleActive);
	EXPECT_TRUE(watch.engine->titleShowsCinemaButton);
	// Sound: the movie's, the music's and the interface's.
	int movieSounds = 0, music = 0, clicks = 0;
	for (const Testing::PlayedSound &s : host.playedSounds()) {
		movieSounds += s.type == Audio::Mixer::kSFXSoundType && s.streamRate == DemoGame::kSampleRate;
		music += s.type == Audio::Mixer::kMusicSoundType;
		clicks += s.streamRate == 11025;
	}
	EXPECT_GT(movieSounds, 0);
	EXPECT_GT(music, 0);
	EXPECT_GT(clicks, 0);
}

TEST(LomvarDemo, TwoRunsShowTheSameFrames) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	LomvarMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, &lomvarGameDescription(0)->desc, &writeDemoGame, 600);
}

// Left on the logo and in the first scene, before the demo saves.
TEST(LomvarDemo, ALaterRunInTheSameProcessPlaysAsAFreshOne) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	LomvarMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &lomvarGameDescription(0)->desc, &writeDemoGame, { "1500", "9000" }, 2500);
}

} // End of anonymous namespace
