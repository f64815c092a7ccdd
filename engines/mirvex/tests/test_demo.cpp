// The demo game, written by its fixture and played headless from its own event script, as
// tavrino plays it: the walk's places and a checksum of the frame shown at each.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/host-module.h"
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
	{
		// The game holds every file the script reaches, and nothing on the way is a warning.
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 200000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the script's quit ended the game";
	EXPECT_GE(host.system().getMillis(), demoQuitMillis(edition));
	return walk.seen;
}

// A stop's frame checksum, and whether the frame depends on the outline faces (panel labels, the
// Macintosh story font, and through the intro's length the random draws after it).
struct Expected {
	uint32 hash;
	bool faces;
};

void checkWalk(MirvexEdition edition, const Expected *expected, uint count) {
	Common::Array<DemoStop> stops;
	const Common::Array<Seen> seen = play(edition, stops);
	ASSERT_EQ(seen.size(), stops.size());
	ASSERT_EQ(count, stops.size());
	// A build without the FreeType module (the big-endian one) draws no outline faces.
	const bool faces = Common::isHostModuleAvailable("freetype");
	for (uint i = 0; i < stops.size(); i++) {
		const DemoStop &s = stops[i];
		EXPECT_EQ(seen[i].place, Common::String::format("(%d, %d) %d mode %d", s.x, s.y, s.heading, s.gameMode)) << s.what;
		if (faces || !expected[i].faces) {
			EXPECT_EQ(seen[i].hash, expected[i].hash) << Common::String::format("%s: 0x%08x", s.what, seen[i].hash).c_str();
		}
	}
	// Each stop shows another picture.
	for (uint i = 1; i < seen.size(); i++)
		EXPECT_NE(seen[i].hash, seen[i - 1].hash) << stops[i].what;
}

// The stops, in the order of the script: the start, before the desk, the desk, the station log,
// before the door, the door open, through it, the security lock after ENTER, the suit locker,
// before the airlock, the airlock open, the planet's surface, back in through the ship's hatch,
// the automap, the death screen after stepping out again without the suit, the new game's start,
// the elevator behind it, its doors open, inside the car, out on the second level and up its
// corridor. The Macintosh edition's frames are in its colour look.
TEST(MirvexDemo, PlaysTheDosEdition) {
	static const Expected kExpected[] = {
		{ 0x1627a248, false }, { 0x0cb8a7dd, false }, { 0xd5bc1002, true }, { 0x531d5bac, false }, { 0xb5e1ef6c, false },
		{ 0xa67ec353, true }, { 0xa2852861, false }, { 0x58dabec5, false }, { 0xba8ab95a, true }, { 0xc2b6d4f0, false },
		{ 0xc05777ff, true }, { 0x5fb1f029, false }, { 0x6082217d, false }, { 0x9e8b4924, false }, { 0x067c2418, false },
		{ 0xa35c2dab, false }, { 0x03d77b6e, true }, { 0x6da84326, true }, { 0x3c3f0935, true }, { 0xa44ff6b9, false },
		{ 0xef2484ec, false },
	};
	checkWalk(kEditionDOS, kExpected, ARRAYSIZE(kExpected));
}

TEST(MirvexDemo, PlaysTheMacintoshEdition) {
	static const Expected kExpected[] = {
		{ 0x00e2c11e, false }, { 0xf25e0bff, false }, { 0x0995e195, true }, { 0x61350f5c, true }, { 0xb049f435, false },
		{ 0x293ee08d, true }, { 0xd6937d8f, false }, { 0xe6a4cf79, false }, { 0x645ca43b, true }, { 0x5322bd77, false },
		{ 0xabcc7933, true }, { 0x26e9b93f, true }, { 0xc6b317dd, false }, { 0x57a573c6, false }, { 0x65380f55, false },
		{ 0x37ad98b6, false }, { 0x658d9464, true }, { 0x9e3ec42e, true }, { 0x78ba534a, true }, { 0x844086ba, false },
		{ 0x4f9d900f, false },
	};
	checkWalk(kEditionMac, kExpected, ARRAYSIZE(kExpected));
}

} // End of anonymous namespace
