// The demo game, written by its fixture and played headless from its own event script, as
// tavrino plays it: the walk's places and a checksum of the frame shown at each.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// What becomes of a data file once the game has started (before the game reads it again).
enum AfterStart { kFileKept, kFileRemoved, kFileCutToHalf, kFolderInItsPlace };

struct Walk {
	Common::Array<DemoStop> stops;
	Common::Array<Seen> seen;
	Common::String changed; // the file's path
	AfterStart change = kFileKept;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Walk *w = (Walk *)refCon;
		if (w->change != kFileKept && system.frameCount() == 3) {
			struct stat st;
			ASSERT_EQ(0, stat(w->changed.c_str(), &st));
			if (w->change == kFileCutToHalf) {
				ASSERT_EQ(0, truncate(w->changed.c_str(), st.st_size / 2));
			} else {
				ASSERT_EQ(0, unlink(w->changed.c_str()));
				if (w->change == kFolderInItsPlace) {
					ASSERT_EQ(0, mkdir(w->changed.c_str(), 0755));
				}
			}
		}
		if (w->seen.size() >= w->stops.size() || system.elapsedMillis() < w->stops[w->seen.size()].at)
			return;
		const MirvexEngine &e = *mirvexEngine();
		const Locate &p = e._player;
		w->seen.push_back({ Common::String::format("(%d, %d) %d mode %d", p.cellX, p.cellY, p.heading, e.gameMode),
		                    Testing::frameHash(system.lastFrame()) });
	}
};

// Plays the edition's demo; the places and frames seen at its stops. The file named changed (of
// the game folder) is changed as change says once the game has shown its first frames.
Common::Array<Seen> play(MirvexEdition edition, Common::Array<DemoStop> &stops, const char *changed = nullptr,
                         AfterStart change = kFileKept) {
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
	if (changed) {
		walk.changed = host.gameDir() + "/" + changed;
		walk.change = change;
	}
	host.system().setFrameHook(&Walk::hook, &walk);
	{
		// The game holds every file the script reaches, and nothing on the way is a warning.
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 200000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the script's quit ended the game";
	EXPECT_GE(host.system().elapsedMillis(), demoQuitMillis(edition));
	return walk.seen;
}

// A stop's frame checksum, and whether the frame depends on the outline faces (panel labels, the
// Macintosh story font, and through the intro's length the random draws after it).
struct Expected {
	uint32 hash;
	bool faces;
};

void checkWalk(MirvexEdition edition, const Expected *expected, uint count, const char *changed = nullptr,
               AfterStart change = kFileKept) {
	Common::Array<DemoStop> stops;
	const Common::Array<Seen> seen = play(edition, stops, changed, change);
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
const Expected kDosWalk[] = {
	{ 0x370c9f47, false }, { 0x9cdb06be, false }, { 0xd5bc1002, true }, { 0x531d5bac, false }, { 0xe20f61c3, false },
	{ 0xa67ec353, true }, { 0x40d84b12, false }, { 0x205e9a5e, false }, { 0xba8ab95a, true }, { 0x18cd3aef, false },
	{ 0xc05777ff, true }, { 0x5fb1f029, false }, { 0x03c921f1, false }, { 0x039c8878, false }, { 0x067c2418, false },
	{ 0x3de7ea24, false }, { 0x03d77b6e, true }, { 0x6da84326, true }, { 0x3c3f0935, true }, { 0x5ae9a8c6, false },
	{ 0x6ed4d3b3, false },
};

TEST(MirvexDemo, PlaysTheDosEdition) {
	checkWalk(kEditionDOS, kDosWalk, ARRAYSIZE(kDosWalk));
}

TEST(MirvexDemo, PlaysTheMacintoshEdition) {
	static const Expected kExpected[] = {
		{ 0x42a50466, false }, { 0xc9c68aff, false }, { 0xe849d58d, true }, { 0x5d9c0efc, true }, { 0x6ccdee7d, false },
		{ 0x4ab7c595, true }, { 0x98d1d44f, false }, { 0xa8d7b781, false }, { 0x2c04b95b, true }, { 0xf159d6ef, false },
		{ 0x42b971b3, true }, { 0x26e9b93f, true }, { 0xca721ca1, false }, { 0x6f28e7da, false }, { 0x65380f55, false },
		{ 0x5db2c67e, false }, { 0x37e2f324, true }, { 0x91e5b116, true }, { 0xd2e67012, true }, { 0xefcb5b82, false },
		{ 0x1ec84297, false },
	};
	checkWalk(kEditionMac, kExpected, ARRAYSIZE(kExpected));
}

// The levels and the door, airlock and elevator panels are read once at start: the walk goes the
// same way although their files have since gone or changed, the new game after the death
// beginning on the file's first level.
TEST(MirvexDemo, FilesReadAtStartThatChangeDuringPlayLeaveTheWalkAsItWas) {
	static const struct {
		const char *file;
		AfterStart change;
	} kCases[] = {
		{ "LEVELS.MVX", kFileRemoved }, { "LEVELS.MVX", kFileCutToHalf }, { "LEVELS.MVX", kFolderInItsPlace },
		{ "door.pic", kFileRemoved },   { "airlock.pic", kFileCutToHalf }, { "elev.pic", kFolderInItsPlace },
	};
	for (const auto &c : kCases) {
		SCOPED_TRACE(Common::String::format("%s, change %d", c.file, c.change).c_str());
		checkWalk(kEditionDOS, kDosWalk, ARRAYSIZE(kDosWalk), c.file, c.change);
	}
}

} // End of anonymous namespace


