// The demo game, written by its fixture and played headless from its own event script, as
// tavrino plays it: the walk's places and a checksum of the frame shown at each.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "testing/testing.h"

#include "mirvex/detection.h"
#include "mirvex/metaengine.h"

#include "fixtures/demo_game.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

struct Seen {
	Common::String place;
	uint32 hash;
};

struct Walk {
	Common::Array<DemoStop> stops;
	Common::Array<Seen> seen;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Walk *w = (Walk *)refCon;
		if (w->seen.size() >= w->stops.size() || system.getMillis() < w->stops[w->seen.size()].at)
			return;
		const MirvexEngine &e = *mirvexEngine();
		const Locate &p = e._player;
		w->seen.push_back({ Common::String::format("(%d, %d) %d mode %d", p.cellX, p.cellY, p.heading, e.gameMode),
		                    Testing::frameHash(system.lastFrame()) });
	}
};

// Plays the edition's demo; the places and frames seen at its stops.
Common::Array<Seen> play(MirvexEdition edition, Common::Array<DemoStop> &stops) {
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	EXPECT_TRUE(edition == kEditionMac ? writeMacDemoGame(host.gameDir(), events) : writeDemoGame(host.gameDir(), events));
	EXPECT_TRUE(host.loadEventScript(events));
	if (edition == kEditionMac)
		ConfMan.set("render_mode", "macintosh");
	const DetectedGames found = MirvexMetaEngineDetection().detectGames(host.gameDir());
	EXPECT_EQ(1u, found.size());
	if (found.size() != 1)
		return Common::Array<Seen>();
	MirvexMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	EXPECT_TRUE(engine);
	if (!engine)
		return Common::Array<Seen>();
	Walk walk;
	walk.stops = stops = demoStops(edition);
	host.system().setFrameHook(&Walk::hook, &walk);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 200000).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the script's quit ended the game";
	EXPECT_GE(host.system().getMillis(), demoQuitMillis(edition));
	return walk.seen;
}

void checkWalk(MirvexEdition edition, const uint32 *hashes, uint count) {
	Common::Array<DemoStop> stops;
	const Common::Array<Seen> seen = play(edition, stops);
	ASSERT_EQ(seen.size(), stops.size());
	ASSERT_EQ(count, stops.size());
	for (uint i = 0; i < stops.size(); i++) {
		const DemoStop &s = stops[i];
		EXPECT_EQ(seen[i].place, Common::String::format("(%d, %d) %d mode %d", s.x, s.y, s.heading, s.gameMode)) << s.what;
		EXPECT_EQ(seen[i].hash, hashes[i]) << Common::String::format("%s: 0x%08x", s.what, seen[i].hash).c_str();
	}
	// Each stop shows another picture.
	for (uint i = 1; i < seen.size(); i++)
		EXPECT_NE(seen[i].hash, seen[i - 1].hash) << stops[i].what;
}

// The stops, in the order of the script: the start, before the desk, the desk, the station log,
// before the door, the door open, through it, the security lock after ENTER, the suit locker,
// before the airlock, the airlock open, the planet's surface, back in through the ship's hatch,
// the automap.
TEST(MirvexDemo, PlaysTheDosEdition) {
	static const uint32 kHashes[] = {
		0x1627a248, 0x0cb8a7dd, 0xd5bc1002, 0x531d5bac, 0xb5e1ef6c, 0xa67ec353, 0xa2852861,
		0x58dabec5, 0xba8ab95a, 0xc2b6d4f0, 0xc05777ff, 0x8844cb52, 0xea8ba222, 0xd825605c,
	};
	checkWalk(kEditionDOS, kHashes, ARRAYSIZE(kHashes));
}

TEST(MirvexDemo, PlaysTheMacintoshEdition) {
	static const uint32 kHashes[] = {
		0xd2e40dea, 0xabb2f8c7, 0x0b851648, 0x9b702c33, 0x48b3ff39, 0x885c4c61, 0xc1e55da3,
		0x14aa04e9, 0xbb72eb16, 0xc42d3a1f, 0xfef0c5cf, 0xd1a934af, 0x7b68f295, 0x3f5dc7fe,
	};
	checkWalk(kEditionMac, kHashes, ARRAYSIZE(kHashes));
}

} // End of anonymous namespace
