// The demo game: written by its fixture, found by the detection and played headless through the
// engine's start-up from its own event script, with golden frames at two moments of the opening
// and of the entrance that follows it.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/festrel/festrel.h"
#include "quon/metaengine.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// The frames shown first at or after given moments of game time, and how often the picture
// changed between samples taken every 50 ms.
struct Moments {
	static const int kCount = 3;
	uint32 at[kCount] = { 1000, 3500, 6000 };
	Backends::RGBFrame frames[kCount];
	bool taken[kCount] = {};
	uint32 distinct = 0;
	uint32 lastHash = 0;
	uint32 nextSample = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Moments *m = (Moments *)refCon;
		if (system.elapsedMillis() >= m->nextSample) {
			m->nextSample = system.elapsedMillis() + 50;
			const uint32 hash = Testing::frameHash(system.lastFrame());
			m->distinct += hash != m->lastHash;
			m->lastHash = hash;
		}
		for (int i = 0; i < kCount; i++) {
			if (!m->taken[i] && system.elapsedMillis() >= m->at[i]) {
				m->frames[i] = system.lastFrame();
				m->taken[i] = true;
			}
		}
	}
};

TEST(QuonDemo, OpeningPlaysThroughTheStartUpAndStays) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = QuonMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	EXPECT_EQ(Common::kPlatformWindows, found[0].desc->platform);

	QuonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	Moments moments;
	host.system().setFrameHook(&Moments::hook, &moments);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_GE(host.millis(), kDemoQuitMillis);

	// The frames of the animation reached the screen (one a tenth), then the entrance stayed.
	EXPECT_GE(moments.distinct, (uint32)kDemoFrames * 9 / 10);
	const char *const golden[Moments::kCount] = { "demo-1s.png", "demo-3s.png", "demo-held.png" };
	for (int i = 0; i < Moments::kCount; i++) {
		ASSERT_TRUE(moments.taken[i]) << i;
		EXPECT_TRUE(Testing::compareToGolden(moments.frames[i],
		                                     Testing::sourcePath(Common::String("engines/quon/tests/golden/") + golden[i])));
	}
	EXPECT_EQ(moments.lastHash, Testing::frameHash(moments.frames[2]));

	// The tune played: about as many samples as the animation is long, and not silence.
	EXPECT_EQ(1u, host.playedSounds().size());
	EXPECT_GT(host.system().peakSample(), 2000);
	Festrel::FestrelEngine &festrel = static_cast<Festrel::FestrelEngine &>(*engine);
	EXPECT_EQ(nullptr, festrel._avFile);
	EXPECT_EQ(nullptr, festrel._mainLib);
	EXPECT_EQ(nullptr, festrel._avRing);
}

} // End of anonymous namespace
