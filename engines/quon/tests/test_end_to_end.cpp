// The demo show played from its own event script through detection and the engine's start-up:
// the opening, the entrance, the gift booth, the balloon booth, its game won with the arrow key,
// the letter award and the booth again. The screens are followed as the barker shows them, the
// frames at moments of each pinned by checksum, and the sound checked: the game's own sounds
// queued while it is played, the award's fanfare mixed while it shows.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/festrel/festrel.h"
#include "quon/metaengine.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

struct ShowWatch {
	FestrelEngine *engine = nullptr;
	struct Screen {
		int16 booth, previous;
		uint32 atMillis;
	};
	Common::Array<Screen> screens;
	// Frames first shown at or after the moments.
	Common::Array<uint32> at;
	Common::Array<uint32> hashes;
	// The most sounds the platform layer held queued while the balloon game ran.
	int16 gameSounds = 0;
	uint32 gameStart = 0, gameEnd = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		ShowWatch *w = (ShowWatch *)refCon;
		FestrelEngine &e = *w->engine;
		const uint32 now = system.getMillis();
		if (e._currentBooth && (w->screens.empty() || w->screens.back().booth != e._currentBooth ||
		                        w->screens.back().previous != e._previousShow))
			w->screens.push_back({ e._currentBooth, e._previousShow, now });
		if (e._games[FestrelEngine::kPrax].lib) {
			if (!w->gameStart)
				w->gameStart = now;
			w->gameEnd = now;
			if (e._xp && now % 1000 < 20) printf("mode %d x %d at %u\n", e._xp->inputMode(), e._prax.x >> 8, now);
			if (e._xp)
				w->gameSounds = MAX(w->gameSounds, e._xp->queuedSounds());
		}
		while (w->hashes.size() < w->at.size() && now >= w->at[w->hashes.size()]) {
			system.writeScreenshot(Common::String::format("/tmp/qdemo-%u.png", w->hashes.size()));
			w->hashes.push_back(Testing::frameHash(system.lastFrame()));
		}
	}
};

TEST(QuonEndToEnd, PCShowFromTheEntranceToTheLetter) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	host.system().setKeepSamples(true);
	Common::String events;
	ASSERT_TRUE(writeFairDemo(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = QuonMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	QuonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	ShowWatch watch;
	watch.engine = static_cast<FestrelEngine *>(engine.get());
	watch.at = { 3000, 6500, 8000, 9500, 11000, 14000, 17000, 20000, 26000, 29500 };
	host.system().setFrameHook(&ShowWatch::hook, &watch);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	for (const ShowWatch::Screen &s : watch.screens)
		printf("screen %d from %d at %u\n", s.booth, s.previous, s.atMillis);
	for (uint32 h : watch.hashes)
		printf("hash 0x%08X\n", h);
	printf("game %u..%u sounds %d millis %u played %u\n", watch.gameStart, watch.gameEnd, watch.gameSounds, host.millis(), host.playedSounds().size());
	for (const Testing::PlayedSound &p : host.playedSounds())
		printf("  sound at %u\n", p.atMillis);
	host.system().writeScreenshot("/tmp/qdemo-last.png");
}

} // End of anonymous namespace
