// The rules of Tolver's asteroid game on a small level: the intro climb, the car's bounds,
// launches, catches and hits, the win, sound priorities and the progress record.

#include <string.h>

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/endian.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/door_walk.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/tolver_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

typedef FestrelEngine::TolverEntityState Entity;

struct TolverBench {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp;
	FestrelEngine &e;
	TolverLevel level;
	explicit TolverBench(const TolverLevel &l = TolverLevel()) : xp(rig.startPlatform(true)), e(rig.festrel()), level(l) {
		level.install(e);
	}
	~TolverBench() { e.freeTolverEntities(); }
	Entity &car() { return *e.tolverCar(); }
	Entity &at(int i) { return *e._tolverEntities[i]; }
	int active(int16 mode) {
		int n = 0;
		for (const auto &p : e._tolverEntities)
			n += p->mode == mode && p->active();
		return n;
	}
	// Puts an entity on the car (whole pixels), flying.
	void onCar(Entity &x) {
		x.flags |= Entity::kActive;
		x.x = car().x;
		x.y = car().y;
	}
};

TEST(QuonTolverRules, EntityListOfTheLevel) {
	{
	TolverBench b;
	ASSERT_EQ(b.e._tolverEntities.size(), 6u);
	EXPECT_EQ(b.e._tolverFirstAsteroid, 4);
	EXPECT_EQ(b.e._tolverCarIndex, 5);
	EXPECT_EQ(b.car().x, 0x4000);
	EXPECT_EQ(b.car().y, 0x12C00);
	EXPECT_TRUE(b.car().active());
	int kinds[2] = {};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(b.at(i).mode, Entity::kSatellite);
		EXPECT_FALSE(b.at(i).active());
		kinds[b.at(i).kind]++;
	}
	// Kinds are dealt from a shuffled deck per round: each kind once per round.
	EXPECT_EQ(kinds[0], 2);
	EXPECT_EQ(kinds[1], 2);
	EXPECT_EQ(b.at(4).mode, Entity::kAsteroid);
	EXPECT_EQ(b.e._tolverSatCountdown, 1);
	}
	TolverLevel none;
	none.satKinds = 0;
	TolverBench bad(none);
	EXPECT_TRUE(bad.e._tolverEntities.empty());
	EXPECT_FALSE(bad.e._tolverLevelLoaded);
}

TEST(QuonTolverRules, IntroClimbsByHeight) {
	const struct {
		int16 height;
		int32 speed;
		bool goesOn;
	} cases[] = { { 300, -0x600, true }, { 209, -0x600, true }, { 208, -0x500, true }, { 188, -0x400, true },
		          { 168, -0x300, true }, { 158, -0x200, true }, { 148, -0x100, true }, { 135, -0x100, true },
		          { 134, 0, false } };
	TolverBench b;
	for (const auto &c : cases) {
		b.car().y = c.height * 256;
		EXPECT_EQ(b.e.tolverIntroStep(), c.goesOn) << c.height;
		EXPECT_EQ(b.car().ySpeed, c.speed) << c.height;
	}
	// Without input the car climbs from 300.0 until it is below 135.
	b.car().y = 0x12C00;
	int frames = 0;
	while (b.e.tolverIntroStep() && frames < 200) {
		b.e.moveTolverEntities(true, false);
		frames++;
	}
	EXPECT_LT(frames, 200);
	EXPECT_LT(b.car().y >> 8, 135);
	EXPECT_GE(b.car().y >> 8, 133);
}

TEST(QuonTolverRules, CarStaysInItsBounds) {
	const struct {
		const char *name;
		int32 accel;
	} cases[] = { { "held up", -0x300 }, { "held down", 0x300 } };
	for (const auto &c : cases) {
		TolverBench b;
		b.car().y = 120 * 256;
		b.car().yAccel = c.accel;
		for (int f = 0; f < 60; f++) {
			b.e.moveTolverEntities(false, false);
			EXPECT_EQ(b.car().x, 0x4000) << c.name;
			EXPECT_GE(b.car().y, 0x2600) << c.name;
			EXPECT_LE(b.car().y, 0xD000) << c.name;
			EXPECT_LE(ABS(b.car().ySpeed), 0x600) << c.name;
		}
		EXPECT_EQ(b.car().y, c.accel < 0 ? 0x2600 : 0xD000) << c.name;
		// The flight sound follows the sign of the speed.
		EXPECT_EQ(b.e._tolverCurrent, c.accel < 0 ? &b.e._tolverClimbSound : &b.e._tolverFallSound) << c.name;
	}
}

TEST(QuonTolverRules, AtMostSixSatellitesAndOneAsteroid) {
	TolverLevel l;
	l.satellites = 9;
	l.asteroids = 3;
	TolverBench b(l);
	b.car().y = 0x2600; // lane 0
	int launched = 0;
	while (b.e.spawnSatellite())
		launched++;
	EXPECT_EQ(launched, 6);
	EXPECT_EQ(b.active(Entity::kSatellite), 6);
	EXPECT_TRUE(b.e.spawnAsteroid());
	EXPECT_FALSE(b.e.spawnAsteroid());
	EXPECT_EQ(b.active(Entity::kAsteroid), 1);
	// A launched satellite starts at its path's first point; the end of the path ends its flight.
	EXPECT_EQ(b.at(0).x, 300 * 256);
	for (int f = 0; f < 3; f++)
		b.e.moveTolverEntities(false, false);
	EXPECT_EQ(b.active(Entity::kSatellite), 0);
	EXPECT_EQ(b.active(Entity::kAsteroid), 0);
	EXPECT_TRUE(b.e.spawnSatellite());
}

TEST(QuonTolverRules, LaneChoices) {
	const struct {
		const char *name;
		int16 carY, exclusion;
		int lo, hi; // the lanes allowed
	} cases[] = { { "band around the top lane", 40, 0, 1, 2 },
		          { "wide band from the middle lane", 100, 1, -1, -1 }, // none outside: falls back
		          { "band of one from the top", 40, 1, 2, 2 } };
	for (const auto &c : cases) {
		TolverLevel l;
		l.exclusion = c.exclusion;
		TolverBench b(l);
		b.car().y = c.carY * 256;
		for (int n = 0; n < 40; n++) {
			const int16 lane = b.e.getRandomAsteroidRow();
			EXPECT_GE(lane, 0) << c.name;
			EXPECT_LT(lane, 3) << c.name;
			if (c.lo >= 0) {
				EXPECT_GE(lane, c.lo) << c.name;
				EXPECT_LE(lane, c.hi) << c.name;
			}
		}
	}
	// Asteroids come in the car's lane; a car past the last threshold takes the last lane.
	TolverLevel l;
	l.astThresholds[1] = 150;
	TolverBench b(l);
	const int16 heights[][2] = { { 40, 0 }, { 119, 0 }, { 120, 1 }, { 200, 1 } };
	for (const auto &h : heights) {
		b.car().y = h[0] * 256;
		EXPECT_EQ(b.e.getAsteroidRow(), h[1]) << h[0];
	}
	EXPECT_TRUE(b.e.spawnAsteroid());
}

TEST(QuonTolverRules, CatchesAndHits) {
	{
		// A catch takes the car into its catching pose, which stops further catches that frame.
		TolverBench b;
		b.car().y = 0x2600;
		b.onCar(b.at(0));
		b.onCar(b.at(1));
		b.e.tolverHitTests();
		EXPECT_EQ(b.e._tolverCaught, 1);
		EXPECT_EQ(b.car().mode, Entity::kCarCatching);
		EXPECT_EQ(b.at(0).mode, Entity::kCaught);
		EXPECT_FALSE(b.at(0).active());
		EXPECT_TRUE(b.at(1).active());
		EXPECT_EQ(b.e._tolverCurrent, &b.e._tolverCatchSounds[b.at(0).kind]);
		// An asteroid still hits the catching car: the caught satellite goes back to the sky
		// and the tests of the frame end.
		b.onCar(b.at(4));
		b.e.tolverHitTests();
		EXPECT_EQ(b.e._tolverCaught, 0);
		EXPECT_EQ(b.car().mode, Entity::kCarHit);
		EXPECT_EQ(b.at(0).mode, Entity::kSatellite);
		EXPECT_TRUE(b.at(4).active()) << "asteroids fly on";
	}
	{
		// A hit with nothing caught changes the pose only.
		TolverBench b;
		b.car().y = 0x2600;
		b.onCar(b.at(4));
		b.e.tolverHitTests();
		EXPECT_EQ(b.e._tolverCaught, 0);
		EXPECT_EQ(b.car().mode, Entity::kCarHit);
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(b.at(i).mode, Entity::kSatellite) << i;
		EXPECT_EQ(b.e._tolverCurrent, &b.e._tolverHitSound);
		// A hit car catches nothing.
		b.onCar(b.at(2));
		b.e.tolverHitTests();
		EXPECT_EQ(b.e._tolverCaught, 0);
	}
}

TEST(QuonTolverRules, WinWaitsForAClearSkyAndQuietSounds) {
	TolverLevel l;
	l.satellites = 2;
	TolverBench b(l);
	for (int i = 0; i < 2; i++)
		b.e.setSatelliteAnimMode(&b.at(i), Entity::kCaught, 0);
	b.e._tolverCaught = 1;
	EXPECT_FALSE(b.e.tolverWinTest()) << "one catch short";
	b.e._tolverCaught = 2;
	b.at(2).flags |= Entity::kActive; // the asteroid flies
	EXPECT_FALSE(b.e.tolverWinTest());
	b.at(2).flags = 0;
	b.e.playTolverSound(&b.e._tolverHitSound, nullptr);
	EXPECT_FALSE(b.e.tolverWinTest()) << "a sound above the win sound plays";
	b.e.playTolverSound(nullptr, nullptr);
	ASSERT_TRUE(b.e.tolverWinTest());
	EXPECT_EQ(b.car().xAccel, 0x200);
	EXPECT_EQ(b.e._tolverCurrent, &b.e._tolverWinSound);
	// The fly-off: the car leaves once past 0x1C1FF.
	int frames = 0;
	while (!b.e.moveTolverEntities(false, true) && frames < 100)
		frames++;
	EXPECT_LT(frames, 100);
	EXPECT_EQ(b.car().x, 0x1C200);
}

// Frames of play: the intro, launches from the first frame of play, catches by steering into
// the satellites' lane, the win and the fly-off.
TEST(QuonTolverRules, PlayedToTheFlyOff) {
	TolverLevel l;
	l.satellites = 2;
	l.satKinds = 1;
	l.satLanes = 1;
	l.satPaths = 1;
	l.satThresholds[0] = 300;
	l.satPath = { { 64, 100 }, { 64, 100 }, { 64, 100 } };
	TolverBench b(l);
	bool intro = true, complete = false;
	int frames = 0;
	while (intro && frames < 100) {
		EXPECT_FALSE(b.e.tolverPlayStep(0, intro, complete));
		EXPECT_EQ(b.active(Entity::kSatellite), 0) << "no launches in the intro";
		frames++;
	}
	ASSERT_FALSE(intro);
	b.e.tolverPlayStep(0, intro, complete);
	EXPECT_EQ(b.active(Entity::kSatellite) + b.e._tolverCaught, 1) << "launched on the first frame of play";
	// Steer down to the satellites' height and wait for the catches.
	bool flownOff = false;
	for (frames = 0; frames < 400 && !flownOff; frames++) {
		const int32 dy = (b.car().y >> 8) < 100 ? 1 : (b.car().y >> 8) > 104 ? -1 : 0;
		if (dy == 0)
			b.car().ySpeed = 0;
		flownOff = b.e.tolverPlayStep(dy, intro, complete);
		b.e.updateTolverSound(); // every sound ends after a frame
		if (!complete) {
			EXPECT_GE(b.car().y, 0x2600);
			EXPECT_LE(b.car().y, 0xD000);
		}
	}
	EXPECT_TRUE(complete);
	EXPECT_TRUE(flownOff);
	EXPECT_EQ(b.e._tolverCaught, 2);
	EXPECT_GT(b.car().x, 0x1C1FF);
}

TEST(QuonTolverRules, SoundPriorities) {
	TolverBench b;
	FestrelEngine &e = b.e;
	Festrel::SoundInfo *const hit = &e._tolverHitSound, *const climb = &e._tolverClimbSound,
	                                  *const fall = &e._tolverFallSound, *const start = &e._tolverStartSound;
	const struct {
		const char *name;
		Festrel::SoundInfo *current, *pending, *request, *wantCurrent, *wantPending;
	} cases[] = {
		{ "nothing plays: the request starts", nullptr, nullptr, climb, climb, nullptr },
		{ "a flight sound cuts a flight sound", climb, nullptr, fall, fall, nullptr },
		{ "a flight sound waits behind a hit", hit, nullptr, climb, hit, climb },
		{ "a hit cuts the start sound", start, nullptr, hit, hit, nullptr },
		{ "below the pending sound: dropped", hit, start, climb, hit, start },
		{ "none stops everything", hit, start, nullptr, nullptr, nullptr },
	};
	for (const auto &c : cases) {
		e._tolverCurrent = c.current;
		e._tolverPending = c.pending;
		e._tolverLoop = e._tolverPendingLoop = nullptr;
		e.playTolverSound(c.request, nullptr);
		EXPECT_EQ(e._tolverCurrent, c.wantCurrent) << c.name;
		EXPECT_EQ(e._tolverPending, c.wantPending) << c.name;
	}
	// A sound done hands over to the waiting sound, then to the loop.
	e._tolverCurrent = hit;
	e._tolverPending = nullptr;
	e.playTolverSound(climb, climb);
	e.updateTolverSound();
	EXPECT_EQ(e._tolverCurrent, climb);
	e.updateTolverSound();
	EXPECT_EQ(e._tolverCurrent, climb);
	// A loop plays on past a sound that waits behind it; the waiting sound comes once a
	// request has emptied the loop.
	e._tolverCurrent = e._tolverLoop = climb;
	e._tolverPending = hit;
	e._tolverPendingLoop = nullptr;
	e.updateTolverSound();
	EXPECT_EQ(e._tolverCurrent, climb);
	EXPECT_EQ(e._tolverLoop, climb);
	EXPECT_EQ(e._tolverPending, hit);
	e._tolverLoop = nullptr;
	e.updateTolverSound();
	EXPECT_EQ(e._tolverCurrent, hit);
	EXPECT_EQ(e._tolverPending, nullptr);
}

TEST(QuonTolverRules, ProgressRecord) {
	const struct {
		const char *name;
		int16 saved[3];
		int16 caught;
		int16 want[3];
	} cases[] = { { "unfinished keeps its catches", { 0, 3, 4 }, 2, { 2, 3, 4 } },
		          { "a win moves on", { 1, 3, 4 }, 4, { 0, 4, 5 } },
		          { "level 9 replays with the next scene", { 0, 9, 9 }, 4, { 0, 9, 0 } } };
	for (const auto &c : cases) {
		TolverBench b;
		ASSERT_TRUE(b.e.initVRam(FestrelEngine::kStoreSize)) << c.name;
		memcpy(b.e._tolverSaved, c.saved, sizeof(c.saved));
		b.e._tolverCaught = c.caught;
		b.e.saveTolverRecord();
		byte record[FestrelEngine::kStoreSize] = {};
		ASSERT_TRUE(b.e.vLoad(record, "TolverBE")) << c.name;
		for (int i = 0; i < 3; i++)
			EXPECT_EQ((int16)READ_UINT16(record + 2 * i), c.want[i]) << c.name << i;
		int32 offset;
		ASSERT_TRUE(b.e.findRecord("TolverBE ", offset)) << c.name;
		EXPECT_EQ(b.e.dataSize(offset), 6) << c.name;
		memset(b.e._tolverSaved, 0x55, sizeof(b.e._tolverSaved));
		b.e.loadTolverRecord();
		EXPECT_EQ(memcmp(b.e._tolverSaved, c.want, sizeof(c.want)), 0) << c.name;
		b.e.freeVRam();
	}
}

} // End of anonymous namespace

// --- The game on synthetic archives ---

namespace {

// A PC engine with its platform, record store and the archive written.
struct TolverPC {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp;
	FestrelEngine &e;
	explicit TolverPC(const TolverArchive &archive = TolverArchive()) : xp(rig.startPlatform(true)), e(rig.festrel()) {
		EXPECT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		archive.writePC(rig.host());
		// The archive's help table is empty: the help screen would leave the game.
		e._tolverShowHelp = 0;
	}
	// The booth's timer that the game waits for, as when the player chose it.
	void chosen() { xp.postEvent(kXPEventTimer, 0, nullptr); }
	bool save(const int16 r[3]) {
		byte bytes[6];
		for (int i = 0; i < 3; i++)
			WRITE_UINT16(bytes + 2 * i, (uint16)r[i]);
		return e.vSave(bytes, 6, "TolverBE");
	}
};

// The stored record of an engine, or -1s.
Common::Array<int16> tolverRecord(FestrelEngine &e) {
	byte bytes[16];
	Common::Array<int16> out(3, -1);
	if (e.vLoad(bytes, "TolverBE"))
		for (int i = 0; i < 3; i++)
			out[i] = (int16)READ_UINT16(bytes + 2 * i);
	return out;
}

Common::String clickAt(uint32 ms, const HotSpotPoint &p) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, p.x, p.y, ms + 50, p.x, p.y);
}

} // End of anonymous namespace

// From the entrance to Tolver's booth, through its door into the game: the mouse pushed up
// steers the car to the top, where both satellites stand; the car flies off, the letter's
// show leads back to the booth; the next level and scene are stored.
TEST(QuonTolverGame, PCEnteredThroughTheBoothDoorAndWon) {
	QuonRig rig(kEditionFestrelPC);
	BoothGamePC booths;
	booths.rightArrows = true;
	booths.write(rig.host());
	TolverArchive().writePC(rig.host());
	struct Watch {
		FestrelEngine *e;
		bool played = false, backFromLetter = false;
		Common::Array<int16> record;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Watch *w = (Watch *)refCon;
			FestrelEngine &e = *w->e;
			w->played |= e._tolverLevelDesc != nullptr;
			if (!w->backFromLetter && e._currentBooth == 7 && e._previousShow == FestrelEngine::kWinALetter) {
				w->backFromLetter = true;
				w->record = tolverRecord(e);
			}
		}
	} watch{ &rig.festrel(), false, false, {} };
	Common::String script = clickAt(1000, kEntranceRight);
	for (int i = 0; i < 4; i++)
		script += clickAt(1600 + 600 * i, kBoothRight);
	script += clickAt(4000, kBoothDoor) + "7000 move 160 20\n14000 quit\n";
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	ConfMan.setBool("extended_viewport", true);
	rig.host().system().setFrameHook(&Watch::hook, &watch);
	rig.festrel()._tolverShowHelp = 0; // no help objects in the archive
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(watch.played);
	ASSERT_TRUE(watch.backFromLetter);
	ASSERT_EQ(watch.record.size(), 3u);
	EXPECT_EQ(watch.record[0], 0);
	EXPECT_EQ(watch.record[1], 1);
	EXPECT_EQ(watch.record[2], 1);
}

// The same on the CD-i: the host mouse clicks the entrance's and the booths' right arrows and
// the door of Tolver's booth, the held up arrow key steers the car through the pointer's
// controller; the letter is counted and its show leads back to Tolver's booth.
TEST(QuonTolverGame, CDiEnteredThroughTheBoothDoorAndWon) {
	QuonRig rig(kEditionFestrelCDi);
	BoothGameCDi booths;
	booths.ringOfBooths = true;
	booths.write(rig.host());
	TolverArchive().writeCDi(rig.host());
	rig.festrel()._tolverShowHelp = 0; // no help objects in the archive
	DoorWalk walk(rig, 7, [](FestrelEngine &e) { return e._tolverLevelDesc != nullptr; }, "TolverBE");
	Common::String script = moveAndClick(1500, kCDiEntranceRight, 100);
	for (uint32 i = 0; i < 4; i++)
		script += moveAndClick(2200 + 700 * i, kCDiBoothRight, 100);
	script += moveAndClick(5000, kCDiBoothDoor, 100) + "7000 keydown 273\n16000 keyup 273\n20000 quit\n";
	const Common::StringArray warnings = walk.run(script);
	walk.expectWon({ { 9, 0 }, { 3, 9 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 7, 16 } }, { 0, 1, 1 }, warnings);
}

// The show from the saved record: won by the controller pushed up (16, the next level and
// scene stored; level 9 stays, scene 9 wraps), or ended by a host quit (0, the catches kept).
// Catches restored beyond the level's satellites count only those there are; a record with a
// level out of the ten starts afresh.
TEST(QuonTolverGame, PCShowsFromTheRecord) {
	const struct Case {
		const char *name;
		int16 saved[3]; // caught, level, scene; caught -1: no record
		const char *script;
		int16 result;
		int16 after[3];
	} cases[] = {
		{ "first visit", { -1, 0, 0 }, "20000 quit\n", 16, { 0, 1, 1 } },
		{ "one caught before", { 1, 0, 0 }, "20000 quit\n", 16, { 0, 1, 1 } },
		{ "scene 9 wraps", { 0, 4, 9 }, "20000 quit\n", 16, { 0, 5, 0 } },
		{ "level 9 stays", { 0, 9, 3 }, "20000 quit\n", 16, { 0, 9, 4 } },
		{ "more caught than there are", { 7, 2, 2 }, "20000 quit\n", 16, { 0, 3, 3 } },
		{ "level out of range", { 1, 12, 0 }, "20000 quit\n", 16, { 0, 1, 1 } },
		{ "quit during play", { 1, 2, 3 }, "600 quit\n", 0, { 1, 2, 3 } },
	};
	for (const Case &c : cases) {
		TolverPC r;
		if (c.saved[0] >= 0) {
			ASSERT_TRUE(r.save(c.saved));
		}
		r.chosen();
		r.xp.postEvent(kXPEventJoystick, 0xFFFF, nullptr); // up
		ASSERT_TRUE(r.rig.host().loadEventScript(c.script));
		EXPECT_EQ(r.e.tolverGame(7), c.result) << c.name;
		EXPECT_LT(r.rig.host().millis(), 20000u) << c.name;
		const Common::Array<int16> after = tolverRecord(r.e);
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(after[i], c.after[i]) << c.name << " " << i;
		EXPECT_EQ(r.e._games[FestrelEngine::kTolver].lib, nullptr) << c.name;
		EXPECT_TRUE(r.e._tolverEntities.empty()) << c.name;
		EXPECT_EQ(r.e._tolverLevelDesc, nullptr) << c.name;
	}
}

// The catches of an unfinished visit come back as the first satellites of the list, caught.
TEST(QuonTolverGame, ReEntryRestoresTheCatches) {
	TolverArchive a;
	a.satellites = 4;
	TolverPC r(a);
	const int16 saved[3] = { 3, 5, 6 };
	ASSERT_TRUE(r.save(saved));
	r.chosen();
	ASSERT_TRUE(r.e.initTolver());
	EXPECT_EQ(r.e._tolverCaught, 3);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(r.e._tolverEntities[i]->mode, i < 3 ? Entity::kCaught : Entity::kSatellite) << i;
	r.e.cleanUpTolver();
	const Common::Array<int16> after = tolverRecord(r.e);
	EXPECT_EQ(after[0], 3);
	EXPECT_EQ(after[1], 5);
	EXPECT_EQ(after[2], 6);
}

// A game that cannot start goes back to the booth, saves nothing and closes its archive.
TEST(QuonTolverGame, StartFailures) {
	const struct Case {
		const char *name;
		int16 kinds;
		int descriptorBytes;
		int16 extraLanes;
		int16 satellites;
		int16 satPaths = 1, astPaths = 1;
	} cases[] = {
		{ "no satellite kinds", 0, 24, 0, 2 },
		{ "short level descriptor", 1, 10, 0, 2 },
		{ "more lanes than the tables hold", 1, 24, 1, 2 },
		{ "32767 satellites, an asteroid and the car", 1, 24, 0, 32767 },
		// A path number is a byte: tables holding more paths name no level the game can play.
		{ "257 satellite paths, all held", 1, 24, 0, 2, 257, 1 },
		{ "257 asteroid paths, all held", 1, 24, 0, 2, 1, 257 },
		{ "32767 satellite paths, all held", 1, 24, 0, 2, 32767, 1 },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		XpLib &xp = rig.startPlatform(true);
		FestrelEngine &e = rig.festrel();
		ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		TolverArchive a;
		a.satKinds = c.kinds;
		a.satellites = c.satellites;
		a.descriptorBytes = c.descriptorBytes;
		a.extraLanes = c.extraLanes;
		a.satPaths = c.satPaths;
		a.astPaths = c.astPaths;
		a.writePC(rig.host());
		xp.postEvent(kXPEventTimer, 0, nullptr);
		ASSERT_TRUE(rig.host().loadEventScript("5000 quit\n"));
		Testing::WarningLog log("FestrelEngine::");
		EXPECT_EQ(e.tolverGame(7), 7) << c.name;
		EXPECT_FALSE(log.messages.empty()) << c.name;
		EXPECT_EQ(tolverRecord(e)[0], -1) << c.name;
		EXPECT_EQ(e._games[FestrelEngine::kTolver].lib, nullptr) << c.name;
		EXPECT_EQ(e._tolverLevelDesc, nullptr) << c.name;
	}
}

// The largest level the descriptor can give, 32767 satellite lanes sharing one table of 256
// paths, is set up and launches a satellite; a table that many lanes name is walked and kept
// once, not once a lane.
TEST(QuonTolverGame, LargestLevelPlays) {
	TolverArchive a;
	a.satLanes = 32767;
	a.satPaths = 256;
	TolverPC r(a);
	r.chosen();
	Testing::WarningLog log("FestrelEngine::");
	const uint32 searches = r.e._memberSearches;
	ASSERT_TRUE(r.e.initTolver());
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
	EXPECT_LT(r.e._memberSearches - searches, 4u * 32767) << "member searches of the set-up";
	EXPECT_EQ(r.e._tolverSatPaths.tables.size(), 1u);
	EXPECT_EQ(r.e._tolverSatPaths.laneTable.size(), 32767u);
	EXPECT_EQ(r.e._tolverSatSequences.size(), 32767u * 257u);
	EXPECT_TRUE(r.e.spawnSatellite());
	r.e.cleanUpTolver();
}

// Level data is read only as far as its members hold: a path claiming more points than its
// member holds is cut to them, an animation without its end entry ends at its last entry.
TEST(QuonTolverGame, LevelDataIsBoundedByItsMembers) {
	const struct Case {
		const char *name;
		int satClaim;
		bool animsEnded;
		int16 points;     // the satellite path's count after the set-up
		int16 animFrames; // entries of the car's animation before its end
		bool warned;
	} cases[] = {
		{ "whole level", -1, true, 80, 2, false },
		{ "path claiming more points", 5000, true, 80, 2, true },
		{ "path claiming fewer points", 3, true, 3, 2, false },
		{ "animations without an end", -1, false, 80, 1, true },
	};
	for (const Case &c : cases) {
		TolverArchive a;
		a.satClaim = c.satClaim;
		a.animsEnded = c.animsEnded;
		TolverPC r(a);
		r.chosen();
		Testing::WarningLog log("FestrelEngine::");
		ASSERT_TRUE(r.e.initTolver()) << c.name;
		EXPECT_EQ(!log.messages.empty(), c.warned) << c.name;
		ASSERT_EQ(r.e._tolverSatPaths.laneTable.size(), 1u);
		EXPECT_EQ((int16)READ_UINT16(r.e._tolverSatPaths.path(0, 0)), c.points) << c.name;
		const byte *anim = r.e._tolverCarAnims[0];
		ASSERT_NE(anim, nullptr) << c.name;
		int16 frames = 0;
		while (READ_UINT32(anim + 6 * frames) != 0)
			frames++;
		EXPECT_EQ(frames, c.animFrames) << c.name;
		// A satellite flies its points and no further.
		ASSERT_TRUE(r.e.spawnSatellite());
		Entity &sat = *r.e._tolverEntities[0];
		int steps = 1;
		while (sat.active() && steps < 200) {
			r.e.moveTolverEntities(false, false);
			steps += sat.active();
		}
		EXPECT_EQ(steps, c.points) << c.name;
		r.e.cleanUpTolver();
	}
}

// Boxes stand at the entity's position plus the rectangle's and its picture's offsets.
TEST(QuonTolverGame, HitBoxesFollowThePictureOffsets) {
	const struct Case {
		int16 pictureY;
		int32 carY;
		bool caught;
		int pictureBytes;
	} cases[] = {
		{ 0, 0x2600, true, -1 },   // satellite 40..48 against the car 38..54
		{ 20, 0x2600, false, -1 }, // 60..68
		{ 20, 0x3400, true, -1 },  // the car at 52..68
		{ -20, 0x2600, false, -1 }, // 20..28
		// A picture too short for its header gives no offsets: the satellite stays at 40..48.
		{ 20, 0x2600, true, 4 },
	};
	for (const Case &c : cases) {
		TolverArchive a;
		a.satPictureY = c.pictureY;
		a.satPictureBytes = c.pictureBytes;
		TolverPC r(a);
		r.chosen();
		ASSERT_TRUE(r.e.initTolver());
		ASSERT_TRUE(r.e.spawnSatellite());
		r.e.tolverCar()->y = c.carY;
		r.e.tolverHitTests();
		EXPECT_EQ(r.e._tolverCaught, c.caught ? 1 : 0) << c.pictureY << " " << c.carY;
		r.e.cleanUpTolver();
	}
}

// The PC scene: the backdrop's plane under the car and a flying satellite.
TEST(QuonTolverGame, PCDrawsTheFlyingObjects) {
	TolverArchive a;
	a.satPoint = { 100, 80 };
	TolverPC r(a);
	r.chosen();
	ASSERT_TRUE(r.e.initTolver());
	ASSERT_TRUE(r.e.spawnSatellite());
	r.e.tolverCar()->y = 0x6400; // 100.0
	r.e.drawFlyingObjects();
	r.xp.updateDisplay();
	// Scene colour k of scene group 2 is (k, 255 - k, 2).
	auto colour = [](uint32 k) { return k << 16 | (255 - k) << 8 | 2; };
	const struct {
		int x, y;
		uint32 k;
	} points[] = { { 64, 100, 5 }, { 79, 115, 5 }, { 100, 80, 6 }, { 107, 87, 6 } };
	for (const auto &p : points)
		EXPECT_EQ(r.rig.host().lastFrame().pixel(p.x, p.y), colour(p.k)) << p.x << "," << p.y;
	r.e.cleanUpTolver();
}

// The CD-i game archive: the loaders sit two types higher, the game group's members from PC
// member 16 on one number lower; the level words and frame durations arrive in host order.
TEST(QuonTolverGame, CDiArchiveLoads) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	TolverArchive().writeCDi(rig.host());
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		ran = true;
		ASSERT_TRUE(e.allocResourceIndex());
		e.initCallbacksCDi();
		e.fillTolverCallbacks();
		ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
		QUONLib *lib = e._games[FestrelEngine::kTolver].lib = e._gamesLib;
		ASSERT_TRUE(e.getQUONGroup(lib, 21 << 8, 1));
		EXPECT_EQ(e.tolverMember(16), 15);
		EXPECT_EQ(e.tolverMember(0), 0);
		const byte *anim = e.memberAddr(lib, (int16)(21 << 8 | e.tolverMember(16)));
		ASSERT_NE(anim, nullptr);
		EXPECT_EQ(READ_UINT16(anim + 4), 1);
		EXPECT_NE(e.getResolvedPtr(anim, 0), nullptr);
		EXPECT_EQ(READ_UINT32(anim + 12), 0u);
		ASSERT_TRUE(e.initTolverLevel(0, 0));
		const int16 expected[12] = { 2, 1, 0, 1, 1, -1, 1, 1000, 0, 1, 1, 1 };
		for (int i = 0; i < 12; i++)
			EXPECT_EQ(e._tolverLevelWords[i], expected[i]) << i;
		EXPECT_EQ(e._tolverEntities.size(), 4u);
		EXPECT_EQ(e._tolverCatchSounds.size(), 1u);
		EXPECT_GT(e._tolverCatchSounds[0].frames, 0);
		EXPECT_TRUE(e.spawnSatellite());
		EXPECT_EQ(e._tolverEntities[0]->y, 40 * 256);
		e.termTolverLevel(0, 0);
		e.freeQUONGroup(lib, 21 << 8, 1);
		e.closeQUONLib(&e._gamesLib);
		e.freeResourceIndex();
	});
	EXPECT_TRUE(ran);
}

// The CD-i flavour on the CD-i display: the up arrow steers the car to the satellites (16,
// the next level stored), from a record of an earlier visit as well; a host quit during play
// ends the show with 0 and keeps the level's catches.
TEST(QuonTolverGame, CDiGameOnTheDisplay) {
	const struct Case {
		const char *script;
		int16 saved[3]; // caught -1: no record
		int16 result;
		int16 record[3];
	} cases[] = {
		{ "300 keydown 273\n9000 keyup 273\n12000 quit\n", { -1, 0, 0 }, 16, { 0, 1, 1 } },
		{ "300 keydown 273\n9000 keyup 273\n12000 quit\n", { 1, 9, 9 }, 16, { 0, 9, 0 } },
		{ "1500 quit\n", { 1, 3, 4 }, 0, { 1, 3, 4 } },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		BoothGameCDi().write(rig.host());
		TolverArchive().writeCDi(rig.host());
		ASSERT_TRUE(rig.host().loadEventScript(c.script));
		rig.host().system().setKeepAllFrames(false);
		int16 result = -1;
		Common::Array<int16> record;
		rig.run([&](FestrelEngine &e) {
			ASSERT_TRUE(e.allocResourceIndex());
			ASSERT_TRUE(e.initQUON());
			e.initCallbacksCDi();
			e.fillPraxCallbacks();
			e.fillTolverCallbacks();
			ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
			if (c.saved[0] >= 0) {
				byte bytes[6];
				for (int i = 0; i < 3; i++)
					WRITE_UINT16(bytes + 2 * i, (uint16)c.saved[i]);
				ASSERT_TRUE(e.vSave(bytes, 6, "TolverBE"));
			}
			ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
			ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
			e._tolverShowHelp = 0; // no help objects in the archive
			result = e.tolverGame(7);
			record = tolverRecord(e);
			EXPECT_EQ(e._games[FestrelEngine::kTolver].lib, nullptr);
			EXPECT_NE(e._gamesLib, nullptr) << "the game archive stays open for the other games";
		});
		EXPECT_EQ(result, c.result) << c.script;
		ASSERT_EQ(record.size(), 3u);
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(record[i], c.record[i]) << c.script << " " << i;
	}
}
