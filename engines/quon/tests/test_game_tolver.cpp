// The rules of Tolver's asteroid game on a small level: the intro climb, the car's bounds,
// launches, catches and hits, the win, sound priorities and the progress record.

#include <string.h>

#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/quon_fixture.h"
#include "fixtures/tolver_level.h"
#include "quon/festrel/festrel.h"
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
