// The balloon game on synthetic archives: its pose rules, launches, sounds, progress records
// and a whole game won by controller events.

#include <string.h>

#include <gtest/gtest.h>

#include "fixtures/booth_cdi.h"
#include "fixtures/door_walk.h"
#include "fixtures/prax_level.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;
using Festrel::PraxEntityState;

namespace {

// A PC engine with its platform, record store and the archive written.
struct PraxRig {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp;
	FestrelEngine &e;
	explicit PraxRig(const PraxArchive &archive = PraxArchive()) : xp(rig.startPlatform(true)), e(rig.festrel()) {
		EXPECT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		archive.writePC(rig.host());
		// The archive's help table is empty: the help screen would leave the game.
		e._praxShowHelp = 0;
	}
	// The booth's two-second timer has run, as when the player chose the game.
	void chosen() { xp.postEvent(kXPEventTimer, 0, nullptr); }
	// The game set up, as praxGame does before its loop.
	bool start() {
		chosen();
		return e.initPrax();
	}
	void hold(int16 direction) { xp.postEvent(kXPEventJoystick, (uint32)(uint16)direction << 16, nullptr); }
	bool saveRecord(int16 popped, int16 level, int16 scene) {
		const int16 r[3] = { popped, level, scene };
		return e.vSave((const byte *)r, 6, "PraxBC");
	}
	// The stored record (exactly 6 bytes), or -1s.
	Common::Array<int16> record() {
		byte bytes[16];
		memset(bytes, 0x55, sizeof(bytes));
		int16 r[3] = { -1, -1, -1 };
		if (e.vLoad(bytes, "PraxBC")) {
			for (int i = 6; i < 16; i++)
				EXPECT_EQ(bytes[i], 0x55) << i;
			memcpy(r, bytes, 6);
		}
		return Common::Array<int16>(r, 3);
	}
};

TEST(QuonPrax, PoseRules) {
	const int32 kLeftHalf = 0x8100, kRightHalf = 0x8200; // 129.0 and 130.0
	const struct Case {
		int16 mode, input;
		bool wrapped;
		int32 x;
		bool complete;
		int16 next;
	} cases[] = {
		{ 0, 1, false, kLeftHalf, false, 4 },  { 0, -1, false, kLeftHalf, false, 7 },
		{ 0, 0, false, kLeftHalf, false, 0 },  { 2, -1, false, kLeftHalf, false, 7 },
		{ 1, -1, false, kLeftHalf, false, 8 }, { 1, 1, false, kLeftHalf, false, 3 },
		{ 6, 0, true, kLeftHalf, false, 6 },   { 3, 1, false, kLeftHalf, false, 3 },
		{ 3, 0, true, kLeftHalf, false, 4 },   { 7, 0, true, kLeftHalf, false, 8 },
		{ 4, -1, false, kLeftHalf, false, 7 }, { 4, 0, false, kLeftHalf, false, 2 },
		{ 4, 1, true, kLeftHalf, false, 4 },   { 8, 1, false, kLeftHalf, false, 3 },
		{ 8, 0, false, kLeftHalf, false, 6 },  { 5, 1, false, kLeftHalf, false, 5 },
		{ 5, 1, true, kLeftHalf, false, 2 },   { 9, -1, true, kLeftHalf, false, 6 },
		// After the win Prax leaves by the nearer side and walks on whatever the input.
		{ 0, 0, false, kRightHalf, true, 4 },  { 0, 1, false, kLeftHalf, true, 7 },
		{ 2, 0, false, kRightHalf, true, 4 },  { 1, 0, false, kRightHalf, true, 3 },
		{ 6, -1, false, kLeftHalf, true, 8 },  { 4, 0, false, kLeftHalf, true, 4 },
		{ 8, 0, false, kRightHalf, true, 8 },  { 5, 0, true, kRightHalf, true, 2 },
		{ 10, 1, true, kLeftHalf, false, 10 }, { 11, 1, true, kLeftHalf, false, 11 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(FestrelEngine::praxPoseRule(c.mode, c.input, c.wrapped, c.x, c.complete), c.next)
		    << c.mode << " " << c.input << " " << c.wrapped << " " << c.x << " " << c.complete;
}

// Modes set from outside the table warn and change nothing; balloon kinds and the pop do.
TEST(QuonPrax, AnimModes) {
	PraxArchive a;
	a.level.kinds = 2;
	PraxRig r(a);
	ASSERT_TRUE(r.start());
	PraxEntityState &b = *r.e._praxEntities[1];
	EXPECT_EQ(b.mode, 11);
	EXPECT_NE(b.animation, nullptr);
	EXPECT_EQ(b.flags & FestrelEngine::kPraxActive, 0);
	{
		Testing::WarningLog log("FestrelEngine::");
		for (int16 mode : { -1, 13, 20 }) {
			r.e.setPraxAnimMode(&b, mode);
			EXPECT_EQ(b.mode, 11) << mode;
		}
		EXPECT_EQ(log.messages.size(), 3u);
	}
	b.flags |= FestrelEngine::kPraxActive;
	r.e.setPraxAnimMode(&b, 10);
	EXPECT_EQ(b.mode, 10);
	EXPECT_EQ(b.flags & FestrelEngine::kPraxActive, 0);
	r.e.cleanUpPrax();
	EXPECT_EQ(r.e._games[FestrelEngine::kPrax].lib, nullptr);
}

// Lanes are drawn outside Prax's band only; with no lane outside it, the farthest one.
TEST(QuonPrax, LaunchLanes) {
	const struct Case {
		int16 exclusion;
		int32 praxX;
		bool lane0, lane1;
		bool warned;
	} cases[] = {
		{ -1, 0xA000, true, true, false },
		{ 0, 0xA000, false, true, false },  // Prax's centre 170 lies in lane 0
		{ 0, 0xC800, true, false, false },  // 200 + 10 in lane 1
		{ 5, 0xA000, false, true, true },
		{ 5, 0xC800, true, false, true },
	};
	for (const Case &c : cases) {
		PraxArchive a;
		a.level.exclusion = c.exclusion;
		PraxRig r(a);
		ASSERT_TRUE(r.start());
		r.e._prax.x = c.praxX;
		bool seen[2] = { false, false };
		Common::forgetFileWarnings();
		Testing::WarningLog log("prax.qnb: FestrelEngine::");
		for (int i = 0; i < 40; i++) {
			const int16 lane = r.e.selectBalloonRow();
			ASSERT_TRUE(lane == 0 || lane == 1) << lane;
			seen[lane] = true;
		}
		EXPECT_EQ(seen[0], c.lane0) << c.exclusion << " " << c.praxX;
		EXPECT_EQ(seen[1], c.lane1) << c.exclusion << " " << c.praxX;
		EXPECT_EQ(!log.messages.empty(), c.warned) << c.exclusion;
		r.e.cleanUpPrax();
	}
}

// A point list that counts more points than its member holds is cut to the points held, told
// for each lane's list: the balloon leaves the path where its member ends.
TEST(QuonPrax, PathsCountingPastTheirMembersEndWithThem) {
	PraxArchive a;
	a.level.paths = { PraxArchive::standing(200, 25, 3) };
	a.extraPoints = 1000;
	PraxRig r(a);
	Testing::WarningLog log("FestrelEngine::initPraxLevel(): ");
	ASSERT_TRUE(r.start());
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_TRUE(log.messages[0].contains("A path claims 1003 points and holds 3")) << log.messages[0].c_str();
	for (int lane = 0; lane < 2; lane++)
		EXPECT_EQ(READ_UINT16(r.e.praxRef(r.e.praxRef(r.e._praxPaths, 4 * lane), 0)), 3) << lane;
	r.e.cleanUpPrax();
}

// At most six balloons fly; a landed or popped one can fly again; the search wraps.
TEST(QuonPrax, SixBalloonsInTheAir) {
	PraxArchive a;
	a.level.total = 8;
	PraxRig r(a);
	ASSERT_TRUE(r.start());
	for (int i = 0; i < 6; i++)
		EXPECT_TRUE(r.e.spawnBalloon()) << i;
	EXPECT_FALSE(r.e.spawnBalloon());
	EXPECT_EQ(r.e._praxSearchStart, 7);
	// A balloon at the end of its path lands inactive in mode 11 and may fly again; a popped
	// one stays gone.
	r.e._praxEntities[2]->flags &= ~FestrelEngine::kPraxActive;
	r.e.setPraxAnimMode(r.e._praxEntities[3], 10);
	EXPECT_TRUE(r.e.spawnBalloon());
	EXPECT_TRUE(r.e.spawnBalloon());
	EXPECT_EQ(r.e._praxSearchStart, 9);
	EXPECT_FALSE(r.e.spawnBalloon()) << "six fly again";
	for (int i : { 7, 8, 1 })
		r.e._praxEntities[i]->flags &= ~FestrelEngine::kPraxActive;
	EXPECT_TRUE(r.e.spawnBalloon()) << "the search went round to entity 1";
	EXPECT_EQ(r.e._praxSearchStart, 2);
	EXPECT_TRUE(r.e.spawnBalloon()) << "entity 2";
	EXPECT_TRUE(r.e.spawnBalloon()) << "entity 7, past the popped 3";
	EXPECT_EQ(r.e._praxSearchStart, 8);
	EXPECT_FALSE(r.e.spawnBalloon());
	int flying = 0;
	for (uint i = 1; i + 1 < r.e._praxEntities.size(); i++)
		flying += (r.e._praxEntities[i]->flags & FestrelEngine::kPraxActive) != 0;
	EXPECT_EQ(flying, 6);
	EXPECT_EQ(r.e._praxEntities[3]->mode, 10) << "a popped balloon stays gone";
	r.e.cleanUpPrax();
}

TEST(QuonPrax, LaunchDelays) {
	const struct Case {
		uint16 base, range;
		int16 low, high;
	} cases[] = {
		{ 1, 0, 1, 1 },
		{ 0, 0, 1, 1 }, // due at the next frame, never past the launch
		{ 5, 3, 5, 7 },
		{ 0, 2, 1, 1 },
	};
	for (const Case &c : cases) {
		PraxArchive a;
		a.level.delayBase = c.base;
		a.level.delayRange = c.range;
		PraxRig r(a);
		ASSERT_TRUE(r.start());
		for (int i = 0; i < 30; i++) {
			const int16 d = r.e.calcBalloonSpawnDelay();
			EXPECT_GE(d, c.low) << c.base << " " << c.range;
			EXPECT_LE(d, c.high) << c.base << " " << c.range;
		}
		r.e.cleanUpPrax();
	}
}

// The walk sound loops without a gap, a turn waits for a pop, standing cuts the sound.
TEST(QuonPrax, PCSoundSlots) {
	PraxRig r;
	ASSERT_TRUE(r.start());
	FestrelEngine &e = r.e;
	PraxEntityState &p = e._prax;
	r.xp.stopSound();
	const struct Step {
		int16 mode;
		const Festrel::SoundInfo *current, *loop, *pending;
		int16 queued;
	} steps[] = {
		{ 4, &e._praxWalkRight, &e._praxWalkRight, nullptr, 3 },
		{ 2, nullptr, nullptr, nullptr, 0 },
		{ 5, &e._praxPop, nullptr, nullptr, 1 },
		{ 7, &e._praxPop, nullptr, &e._praxTurn, 1 }, // the turn waits for the pop
		{ 8, &e._praxPop, nullptr, &e._praxWalkLeft, 1 }, // so does the walk after it
		{ 6, nullptr, nullptr, nullptr, 0 },
	};
	for (const Step &s : steps) {
		e.setPraxAnimMode(&p, s.mode);
		EXPECT_EQ(e._praxCurrent, s.current) << s.mode;
		EXPECT_EQ(e._praxLoop, s.loop) << s.mode;
		EXPECT_EQ(e._praxPending, s.pending) << s.mode;
		EXPECT_EQ(r.xp.queuedSounds(), s.queued) << s.mode;
	}
	// A finished pop starts the waiting walk with its two spare copies.
	e.setPraxAnimMode(&p, 5);
	e.setPraxAnimMode(&p, 8);
	e.updatePraxSound();
	EXPECT_EQ(e._praxCurrent, &e._praxWalkLeft);
	EXPECT_EQ(e._praxLoop, &e._praxWalkLeft);
	// Each sound-done event adds one more copy of the loop.
	const int16 queued = r.xp.queuedSounds();
	e.updatePraxSound();
	EXPECT_EQ(r.xp.queuedSounds(), queued + 1);
	e.cleanUpPrax();
}

// Whole games from the saved record: Prax walks right on a held controller, pops the
// balloons, walks off and the show returns the letter; the record moves on to the next level
// and scene (level 9 stays, scene 9 wraps); the pops of an earlier visit count.
TEST(QuonPrax, PCGameWonFromTheRecord) {
	const struct Case {
		int16 saved[3]; // popped, level, scene; -1: no record
		int16 after[3];
	} cases[] = {
		{ { -1, -1, -1 }, { 0, 1, 1 } },
		{ { 1, 0, 0 }, { 0, 1, 1 } },
		{ { 0, 4, 9 }, { 0, 5, 0 } },
		{ { 0, 9, 3 }, { 0, 9, 4 } },
	};
	for (const Case &c : cases) {
		PraxRig r;
		if (c.saved[0] >= 0) {
			ASSERT_TRUE(r.saveRecord(c.saved[0], c.saved[1], c.saved[2]));
		}
		r.chosen();
		r.hold(1);
		ASSERT_TRUE(r.rig.host().loadEventScript("20000 quit\n"));
		EXPECT_EQ(r.e.praxGame(0), FestrelEngine::kWinALetter) << c.saved[1];
		EXPECT_LT(r.rig.host().millis(), 20000u);
		const Common::Array<int16> after = r.record();
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(after[i], c.after[i]) << c.saved[1] << " " << i;
		EXPECT_EQ(r.e._games[FestrelEngine::kPrax].lib, nullptr);
		EXPECT_TRUE(r.e._praxEntities.empty());
		EXPECT_EQ(r.e._praxLevelDesc, nullptr);
	}
}

// A host quit during play ends the game with 0 and keeps the level's pops for the next visit.
TEST(QuonPrax, PCQuitKeepsTheProgress) {
	PraxRig r;
	ASSERT_TRUE(r.saveRecord(1, 2, 3));
	// The first balloon of the list is gone and counts.
	ASSERT_TRUE(r.start());
	EXPECT_EQ(r.e._praxPopped, 1);
	EXPECT_EQ(r.e._praxEntities[1]->mode, 10);
	EXPECT_EQ(r.e._praxEntities[2]->mode, 11);
	r.e.cleanUpPrax();
	r.chosen();
	ASSERT_TRUE(r.rig.host().loadEventScript("500 quit\n"));
	EXPECT_EQ(r.e.praxGame(0), 0);
	EXPECT_LT(r.rig.host().millis(), 2000u);
	const Common::Array<int16> after = r.record();
	EXPECT_EQ(after[0], 1);
	EXPECT_EQ(after[1], 2);
	EXPECT_EQ(after[2], 3);
}

TEST(QuonPrax, StartFailures) {
	const struct Case {
		const char *name;
		int descriptorBytes;
		int extraKinds, extraLanes, extraPaths;
		uint32 firstMemberSize; // 0: as written
		uint16 total;
		int pathsHeld = 1, sharedLanes = 0;
	} cases[] = {
		{ "short level descriptor", 6, 0, 0, 0, 0, 2 },
		{ "the first member claiming 2 GB", 14, 0, 0, 0, 0x7FFFFFFF, 2 },
		{ "more kinds than the animation table holds", 14, 1, 0, 0, 0, 2 },
		{ "more lanes than the tables hold", 14, 0, 1, 0, 0, 2 },
		{ "more paths than the lanes' tables hold", 14, 0, 0, 1, 0, 2 },
		{ "65535 paths", 14, 0, 0, 65534, 0, 2 },
		{ "32768 balloons", 14, 0, 0, 0, 0, 32768 },
		{ "65282 balloons", 14, 0, 0, 0, 0, 65282 },
		// A lane's paths are numbered in bytes, its lanes in signed words: tables that hold
		// more still name no level the game can play.
		{ "257 paths, all held", 14, 0, 0, 0, 0, 2, 257 },
		{ "65535 paths in 65535 lanes, all held", 14, 0, 0, 0, 0, 2, 65535, 65533 },
		{ "32768 lanes, all held", 14, 0, 0, 0, 0, 2, 1, 32766 },
	};
	for (const Case &c : cases) {
		PraxArchive a;
		a.level.descriptorBytes = c.descriptorBytes;
		a.level.total = c.total;
		a.extraKinds = c.extraKinds;
		a.extraLanes = c.extraLanes;
		a.extraPaths = c.extraPaths;
		a.pathsHeld = c.pathsHeld;
		a.sharedLanes = c.sharedLanes;
		a.firstMemberSize = c.firstMemberSize;
		PraxRig r(a);
		r.chosen();
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(r.e.praxGame(0), 4) << c.name;
		// Told once, naming the library.
		ASSERT_EQ(log.messages.size(), 1u) << c.name;
		EXPECT_TRUE(log.messages[0].hasPrefix("prax.qnb: ")) << log.messages[0].c_str();
		EXPECT_EQ(r.record()[0], -1) << "nothing is saved without a level";
		EXPECT_EQ(r.e._games[FestrelEngine::kPrax].lib, nullptr) << c.name;
	}
}

// The largest level the descriptor can give, 32767 lanes sharing one table of 256 paths, is
// set up and launches its balloons; a table that many lanes name is walked once, not once a lane.
TEST(QuonPrax, LargestLevelPlays) {
	PraxArchive a;
	a.pathsHeld = 256;
	a.sharedLanes = 32767 - 2;
	PraxRig r(a);
	r.chosen();
	Testing::WarningLog log;
	const uint32 searches = r.e._memberSearches;
	ASSERT_TRUE(r.e.initPrax());
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
	EXPECT_LT(r.e._memberSearches - searches, 4u * 32767) << "member searches of the set-up";
	EXPECT_EQ(r.e._praxRows.size(), 32767u * 257u);
	for (int i = 0; i < 2; i++)
		EXPECT_TRUE(r.e.spawnBalloon()) << i;
	r.e.cleanUpPrax();
}

// Prax, a flying balloon and its overlay on the PC screen; the balloon covers Prax.
TEST(QuonPrax, PCSceneDrawing) {
	PraxArchive a;
	a.level.exclusion = 0; // Prax starts in lane 0: the balloon flies in lane 1
	a.level.paths[1] = PraxArchive::standing(170, 30, 10);
	PraxRig r(a);
	ASSERT_TRUE(r.start());
	ASSERT_TRUE(r.e.spawnBalloon());
	r.e.renderPraxScene();
	r.xp.updateDisplay();
	// Scene colour k is (k, 255 - k, 2).
	auto colour = [](uint32 k) { return k << 16 | (255 - k) << 8 | 2; };
	const struct {
		int x, y;
		uint32 k;
	} points[] = {
		{ 160, 22, 5 }, { 179, 41, 5 }, { 165, 25, 5 }, // Prax at (160, 22), 20 x 20
		{ 170, 30, 6 }, { 179, 39, 6 },                 // the balloon over him
		{ 180, 55, 7 }, { 183, 58, 7 },                 // its overlay at (+10, +25)
	};
	for (const auto &p : points)
		EXPECT_EQ(r.rig.host().lastFrame().pixel(p.x, p.y), colour(p.k)) << p.x << "," << p.y;
	r.e.cleanUpPrax();
}

// Without the CD-i game archive the show goes back to the booth and touches nothing.
TEST(QuonPrax, CDiWithoutTheGameArchive) {
	QuonRig rig(kEditionFestrelCDi);
	rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	e._isCDi = true;
	Testing::WarningLog log("FestrelEngine::");
	EXPECT_EQ(e.praxGame(0), 4);
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "The minigame library is not open"), nullptr);
	EXPECT_EQ(e._praxLevelDesc, nullptr);
	EXPECT_EQ(e._games[FestrelEngine::kPrax].lib, nullptr);
}

// The CD-i game archive: the loaders sit one type lower, group 0's members from PC member 6 on
// one number lower; the level loads from it and launches as on the PC.
TEST(QuonPrax, CDiArchiveLoads) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	const Bytes zq20 = QnbWriter::cdi(PraxArchive().library(true));
	rig.host().writeGameFile("zq20.qnb", zq20.data(), zq20.size());
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		ran = true;
		ASSERT_TRUE(e.allocResourceIndex());
		e.initCallbacksCDi();
		e.fillPraxCallbacks();
		ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
		QUONLib *lib = e._games[FestrelEngine::kPrax].lib = e._gamesLib;
		ASSERT_TRUE(e.getQUONGroup(lib, 0, 1));
		// Prax's mode-0 frames (PC member 40, CD-i 39): durations in host order, the end entry 0.
		const byte *anim = e.memberAddr(lib, e.praxMember(40));
		ASSERT_NE(anim, nullptr);
		EXPECT_EQ(e.praxMember(40), 39);
		EXPECT_EQ(e.praxMember(4), 4);
		EXPECT_EQ(READ_UINT16(anim + 4), 1);
		EXPECT_NE(e.getResolvedPtr(anim, 0), nullptr);
		EXPECT_EQ(READ_UINT32(anim + 12), 0u);
		ASSERT_TRUE(e.initPraxLevel(0, 0));
		const uint16 expected[7] = { 1, 0, 2, 1, 0xFFFF, 2, 1 };
		for (int i = 0; i < 7; i++)
			EXPECT_EQ(READ_UINT16(e._praxLevelDesc + 2 * i), expected[i]) << i;
		ASSERT_EQ(e._praxEntities.size(), 4u);
		EXPECT_NE(e._praxEntities[1]->animation, nullptr);
		EXPECT_TRUE(e.spawnBalloon());
		EXPECT_EQ(e._praxEntities[1]->y, 25 * 256);
		e.termPraxLevel(0, 0);
		e.freeQUONGroup(lib, 0, 1);
		e.closeQUONLib(&e._gamesLib);
		e.freeResourceIndex();
	});
	EXPECT_TRUE(ran);
}

// The CD-i flavour on the CD-i display: a held right arrow steers Prax through both balloons
// and off the screen (16, the next level stored); a host quit during play ends the show with 0
// and the level's progress is stored.
TEST(QuonPrax, CDiGameOnTheDisplay) {
	const struct Case {
		const char *script;
		int16 result;
		int16 record[3];
	} cases[] = {
		{ "300 keydown 275\n9000 keyup 275\n9500 quit\n", 16, { 0, 1, 1 } },
		{ "1500 quit\n", 0, { 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		BoothGameCDi().write(rig.host());
		const Bytes zq20 = QnbWriter::cdi(PraxArchive().library(true));
		rig.host().writeGameFile("zq20.qnb", zq20.data(), zq20.size());
		ASSERT_TRUE(rig.host().loadEventScript(c.script));
		rig.host().system().setKeepAllFrames(false);
		int16 result = -1;
		int16 record[3] = { -1, -1, -1 };
		rig.run([&](FestrelEngine &e) {
			ASSERT_TRUE(e.allocResourceIndex());
			ASSERT_TRUE(e.initQUON());
			e.initCallbacksCDi();
			e.fillPraxCallbacks();
			ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
			ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
			ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
			e._praxShowHelp = 0; // no help objects in the archive
			result = e.praxGame(0);
			EXPECT_TRUE(e.vLoad((byte *)record, "PraxBC"));
			EXPECT_EQ(e._games[FestrelEngine::kPrax].lib, nullptr);
			EXPECT_NE(e._gamesLib, nullptr) << "the game archive stays open for the other games";
		});
		EXPECT_EQ(result, c.result) << c.script;
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(record[i], c.record[i]) << c.script << " " << i;
	}
}

// --- The game entered through its booth's door ---

bool praxPlayed(FestrelEngine &e) {
	return e._praxLevelDesc != nullptr;
}

// The walk of a won game: the letter counted, back in Prax's booth, level 1 and scene 1 stored
// with nothing popped yet, and no warning.
void expectWonThroughTheDoor(const DoorWalk &walk, const Common::StringArray &warnings) {
	const int16 m = FestrelEngine::kMainEntrance;
	walk.expectWon({ { m, 0 }, { 3, m }, { 4, 3 }, { 4, FestrelEngine::kWinALetter } }, { 0, 1, 1 }, warnings);
}

// From the entrance along the right arrows to Prax's booth and through its door: the mouse
// pushed to the right steers Prax through both balloons and off the screen; the letter is
// counted and its show leads back to Prax's booth; the next level and scene are stored.
TEST(QuonPrax, PCEnteredThroughTheBoothDoorAndWon) {
	QuonRig rig(kEditionFestrelPC);
	BoothGamePC booths;
	booths.rightArrows = true;
	booths.write(rig.host());
	PraxArchive().writePC(rig.host());
	rig.festrel()._praxShowHelp = 0; // no help objects in the archive
	DoorWalk walk(rig, 4, praxPlayed, "PraxBC");
	Common::String script = moveAndClick(1000, kEntranceRight, 50) + moveAndClick(1600, kBoothRight, 50) +
	                        moveAndClick(2200, kBoothDoor, 50);
	// Each push of the mouse steers for a tenth of a second, so it is pushed again and again.
	for (uint32 ms = 5000; ms < 14000; ms += 50)
		script += Common::String::format("%u move %d 120\n", ms, ms % 100 ? 370 : 380);
	script += "20000 quit\n";
	const Common::StringArray warnings = walk.run(script);
	expectWonThroughTheDoor(walk, warnings);
}

// The same on the CD-i: the host mouse clicks the arrows and the door, the held right arrow
// key steers Prax through the pointer's controller.
TEST(QuonPrax, CDiEnteredThroughTheBoothDoorAndWon) {
	QuonRig rig(kEditionFestrelCDi);
	BoothGameCDi booths;
	booths.ringOfBooths = true;
	booths.write(rig.host());
	const Bytes zq20 = QnbWriter::cdi(PraxArchive().library(true));
	rig.host().writeGameFile("zq20.qnb", zq20.data(), zq20.size());
	rig.festrel()._praxShowHelp = 0; // no help objects in the archive
	DoorWalk walk(rig, 4, praxPlayed, "PraxBC");
	const Common::String script = moveAndClick(1500, kCDiEntranceRight, 100) + moveAndClick(2200, kCDiBoothRight, 100) +
	                              moveAndClick(2900, kCDiBoothDoor, 100) + "5000 keydown 275\n14000 keyup 275\n18000 quit\n";
	const Common::StringArray warnings = walk.run(script);
	expectWonThroughTheDoor(walk, warnings);
}

} // End of anonymous namespace
