// The demo game, written by its fixture and played headless from its own event script, as
// tavrino plays it: the walk's places and a checksum of the frame shown at each.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/system.h"
#include "testing/testing.h"

#include "mirvex/detection.h"
#include "mirvex/metaengine.h"

#include "fixtures/demo_game.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

struct Stop {
	uint32 at;
	int x, y;
	uint8 heading;
	uint32 hash;
};

struct Walk {
	const Stop *stops;
	uint count;
	uint next = 0;
	Common::Array<Common::String> seen;
	Common::Array<uint32> hashes;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Walk *w = (Walk *)refCon;
		if (w->next >= w->count || system.getMillis() < w->stops[w->next].at)
			return;
		const Locate &p = mirvexEngine()->_player;
		w->seen.push_back(Common::String::format("(%d, %d) %d", p.cellX, p.cellY, p.heading));
		w->hashes.push_back(Testing::frameHash(system.lastFrame()));
		w->next++;
	}
};

TEST(MirvexDemo, WalksTheCorridorsToTheAirlock) {
	const Stop stops[] = {
		{ kDemoIntroMillis + 400, 1, 1, 0, 0x71ca2210 },              // the start, facing up the west corridor
		{ kDemoDoorMillis, 5, 4, 64, 0x0532b7b0 },    // before the closed door
		{ kDemoCornerMillis, 1, 8, 0, 0x05da3135 },   // at the corner
		{ kDemoAirlockMillis, 8, 8, 64, 0xc0ce40b0 }, // before the airlock
		{ kDemoQuitMillis - 200, 8, 8, 64, 0xbf280bf9 }, // the automap of the walk
	};
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = MirvexMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	MirvexMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	Walk walk;
	walk.stops = stops;
	walk.count = ARRAYSIZE(stops);
	host.system().setFrameHook(&Walk::hook, &walk);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the script's quit ended the game";
	ASSERT_EQ(walk.seen.size(), ARRAYSIZE(stops));
	for (uint i = 0; i < ARRAYSIZE(stops); i++) {
		EXPECT_EQ(walk.seen[i], Common::String::format("(%d, %d) %d", stops[i].x, stops[i].y, stops[i].heading)) << i;
		EXPECT_EQ(walk.hashes[i], stops[i].hash) << Common::String::format("stop %u: 0x%08x", i, walk.hashes[i]).c_str();
	}
	// Each place shows another view.
	for (uint i = 1; i < walk.hashes.size(); i++)
		EXPECT_NE(walk.hashes[i], walk.hashes[i - 1]);
}

} // End of anonymous namespace
