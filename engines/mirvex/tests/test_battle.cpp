#include <gtest/gtest.h>

#include "common/events.h"
#include "common/memstream.h"
#include "common/system.h"

#include "backends/graphics-init.h"
#include "graphics/opengl/context.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/renderer_scenes.h"
#include "mirvex/renderer_opengl.h"

#include "testing/mesa-leaks.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// The recording renderer that also notes filled ellipses (the sun) as one call.
class BattleRecorder : public RecordingRenderer {
public:
	BattleRecorder(int w, int h, Common::StringArray *log) : RecordingRenderer(w, h, log), _calls(log) {}
	void fillEllipse(int cx, int cy, int rx, int ry, uint32 colour) override {
		_calls->push_back(Common::String::format("fillEllipse %d %d %d %d %u", cx, cy, rx, ry, colour));
	}

private:
	Common::StringArray *_calls;
};

// A started game out on the field in the DOS layout (view (100, 0, 640, 480), centre (370, 240)):
// the player at (-4000, -12000) looking along +x, the pointer captured (the shot aims at the view
// centre), the tanks parked in a row far away, the pyramids of each sector gathered at one spot.
class BattleField {
public:
	explicit BattleField(const char *look = nullptr) : rig(kEditionDOS, MapBuilder(), look), e(rig.engine()) {
		e.startNewGame();
		BattleRecorder *r = new BattleRecorder(e._canvasWidth, e._canvasHeight, &rig.calls);
		r->setViewport(Common::Rect((int16)e._canvasWidth, (int16)e._canvasHeight));
		e.setRenderer(r);
		e.gameMode = kModeBattle;
		e._mouseCapture = true;
		for (int i = 0; i < MirvexEngine::kBattleTankCount; i++)
			park(i);
		for (int i = 0; i < 4; i++)
			for (int j = 0; j < 4; j++)
				for (int k = 0; k < MirvexEngine::kBattleSectorPyramids; k++) {
					Locate &p = e.battlePyramids[60 * i + 15 * j + k];
					p.x = 8192 * i + 6000;
					p.y = 8192 * j + 6000;
				}
		place(-4000, -12000, 0);
		rig.take();
	}
	// Tank i far from everything (and from the other tanks), facing +x.
	void park(int i) {
		Locate &t = e.battleTanks[i];
		t.x = -30000 + 1000 * i;
		t.y = 30000;
		t.heading = t.viewAngle = 224;
	}
	void place(int32 x, int32 y, uint8 viewAngle) {
		e._player.x = x;
		e._player.y = y;
		e._player.heading = e._player.viewAngle = viewAngle;
		e.normalizeBattlePlayerPosition();
	}
	Locate &tank(int i, int32 x, int32 y, uint8 heading) {
		Locate &t = e.battleTanks[i];
		t.x = x;
		t.y = y;
		t.heading = t.viewAngle = heading;
		return t;
	}
	Common::Array<int> sounds() {
		Common::Array<int> s = rig.sound().played;
		rig.sound().played.clear();
		return s;
	}

	MirvexRig rig;
	MirvexEngine &e;
};

// --- World ---

TEST(MirvexBattleWorld, GenerationPlacesTanksPyramidsAndBuildings) {
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	e.startNewGame(); // the DOS view is 540 wide
	EXPECT_EQ(e.mountainStep, 9);
	EXPECT_EQ(e.battleEntrance.x, 16000);
	EXPECT_EQ(e.battleEntrance.y, 16000);
	EXPECT_EQ(e.battleEntrance.heading, 32);
	EXPECT_EQ(e.battleShip.x, 0);
	EXPECT_EQ(e.battleShip.heading, 32);
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++) {
			const Locate &t = e.battleTanks[4 * j + i];
			EXPECT_EQ(t.x, 8192 * i - 12138);
			EXPECT_EQ(t.y, 8192 * j - 12138);
			EXPECT_EQ(t.viewAngle, t.heading);
			EXPECT_EQ(t.kind, 3);
			EXPECT_EQ(t.jawStep, 4);
			EXPECT_TRUE(t.health >= 15 && t.health <= 30) << t.health;
			for (int k = 0; k < 15; k++) {
				const Locate &p = e.battlePyramids[60 * i + 15 * j + k];
				EXPECT_EQ(p.kind, 2);
				EXPECT_TRUE(p.x >= 8192 * i + 150 && p.x <= 8192 * (i + 1) - 150) << p.x;
				EXPECT_TRUE(p.y >= 8192 * j + 150 && p.y <= 8192 * (j + 1) - 150) << p.y;
				const bool atEntrance = p.x >= 16000 - 1199 && p.x <= 16299 && ABS(p.y - 16000) <= 299;
				const bool atShip = ABS(p.x) <= 349 && ABS(p.y) <= 899;
				EXPECT_FALSE(atEntrance || atShip) << p.x << " " << p.y;
			}
		}
	for (int i = 0; i < 256; i++)
		EXPECT_TRUE(e.horizonProfile[i] >= 10 && e.horizonProfile[i] <= 41) << i;
	EXPECT_EQ(MirvexEngine::battlePowerLevel(256), 9);
	EXPECT_EQ(MirvexEngine::battlePowerLevel(1), 1);
	EXPECT_EQ(MirvexEngine::battlePowerLevel(0), 0);
	EXPECT_EQ(MirvexEngine::battlePowerLevel(-5), 0);
}

// Where a move may land: the zones of the tanks, the buildings (the doors one unit short of the
// centre, on the -x side) and the pyramids, with the ship in orbit or not.
TEST(MirvexBattleWorld, MovesAgainstTheZones) {
	const struct {
		const char *what;
		int32 x, y;
		int orbit;
		const char *outcome; // "move", "blocked" or the call that leaves
	} cases[] = {
		{ "ship door, one short of the centre", -1, 0, 0, "enterMirvexFromBattle 1 900 3000" },
		{ "ship door's far corner", -349, 74, 0, "enterMirvexFromBattle 1 900 3000" },
		{ "ship centre", 0, 0, 0, "blocked" },
		{ "ship body beside the door", -349, 75, 0, "blocked" },
		{ "ship body's far end", 349, -899, 0, "blocked" },
		{ "beside the ship", -350, 0, 0, "move" },
		{ "ship in orbit: its door", -1, 0, 1, "move" },
		{ "ship in orbit: its body", 0, 0, 1, "move" },
		{ "entrance door", 15999, 16000, 0, "enterMirvexFromBattle 2 384 640" },
		{ "entrance door's corner", 15701, 15926, 1, "enterMirvexFromBattle 2 384 640" },
		{ "entrance centre", 16000, 16000, 0, "blocked" },
		{ "entrance body's far corner", 16299, 16299, 0, "blocked" },
		{ "beside the entrance", 16300, 16000, 0, "move" },
		{ "a tank", -5000 + 149, -5000 - 149, 0, "blocked" },
		{ "beside a tank", -5000 + 150, -5000, 0, "move" },
		{ "a pyramid", 6000 + 149, 6000, 0, "blocked" },
		{ "a pyramid, one field period away", 6000 - 32768, 6000 - 149, 0, "blocked" },
		{ "beside a pyramid", 6000, 6000 + 150, 0, "move" },
	};
	for (const auto &c : cases) {
		BattleField f;
		f.tank(3, -5000, -5000, 0);
		f.e.orbit = c.orbit;
		f.e.battleCommand(c.x, c.y);
		const Common::StringArray left = only(f.rig.take(), { "enterMirvexFromBattle" });
		const Common::Array<int> sounds = f.sounds();
		if (!strcmp(c.outcome, "move")) {
			EXPECT_EQ(f.e._player.x, c.x) << c.what;
			EXPECT_EQ(f.e._player.y, c.y) << c.what;
			EXPECT_TRUE(sounds.empty()) << c.what;
			EXPECT_EQ(f.e.gameMode, kModeBattle) << c.what;
		} else if (!strcmp(c.outcome, "blocked")) {
			EXPECT_EQ(f.e._player.x, -4000) << c.what;
			EXPECT_EQ(f.e._player.y, -12000) << c.what;
			EXPECT_EQ(sounds, Common::Array<int>({ 7 })) << c.what;
		} else {
			EXPECT_EQ(left, Common::StringArray({ c.outcome })) << c.what;
			EXPECT_EQ(f.e.gameMode, kModeMaze) << c.what;
		}
	}
}

TEST(MirvexBattleWorld, PositionsWrapAt16Bits) {
	BattleField f;
	f.place(32767, -2000, 0);
	f.e.battleCommand(32767 + 1, -2000);
	EXPECT_EQ(f.e._player.x, -32768);
	EXPECT_EQ(f.e._player.cellX, 0);
	f.e.battleCommand(-32768 - 256, -2000);
	EXPECT_EQ(f.e._player.x, 32512);
	EXPECT_EQ(f.e._player.cellX, 127);
	EXPECT_EQ(f.e._player.cellY, (32768 - 2000) / 256);
}

TEST(MirvexBattleWorld, LeavingBattleKeepsTheHeadingAndTheFieldAsItWas) {
	BattleField f;
	f.place(-10, 0, 77);
	f.e.projectileActive = true;
	f.e.projectileLife = 5;
	const int32 tankX = f.e.battleTanks[5].x;
	f.e.battleCommand(-1, 0);
	EXPECT_EQ(only(f.rig.take(), { "playTunnelAirlockEffect", "loadMap" }),
	          Common::StringArray({ "playTunnelAirlockEffect", "loadMap 1" }));
	EXPECT_EQ(f.e.gameMode, kModeMaze);
	EXPECT_EQ(f.e.level, 1);
	EXPECT_FALSE(f.e.projectileActive);
	EXPECT_EQ(f.e.projectileLife, 0);
	EXPECT_EQ(f.e._player.x, 900);
	EXPECT_EQ(f.e._player.y, 3000);
	EXPECT_EQ(f.e._player.cellX, 3);
	EXPECT_EQ(f.e._player.cellY, 11);
	EXPECT_EQ(f.e._player.heading, 77);
	EXPECT_EQ(f.e.map().robots[3][11], kPlayerMark);
	EXPECT_EQ(f.e.map().robots[1][1], 0) << "the level's start cell is not taken";
	EXPECT_EQ(f.e.battleTanks[5].x, tankX);
}

// --- The enemies' tick ---

TEST(MirvexBattleThink, AProjectileOfLifeTenMovesElevenTimes) {
	BattleField f;
	f.e.battleProjectile.x = -20000;
	f.e.battleProjectile.y = -20000;
	f.e.battleProjectile.heading = 224; // faces +x
	f.e.projectileLife = 10;
	f.e.projectileActive = true;
	int moves = 0;
	for (int tick = 0; tick < 14; tick++) {
		const int32 before = f.e.battleProjectile.x;
		f.e.battleThink();
		if (f.e.battleProjectile.x != before) {
			EXPECT_EQ(f.e.battleProjectile.x - before, 512);
			moves++;
		}
	}
	EXPECT_EQ(moves, 11);
	EXPECT_FALSE(f.e.projectileActive);
	EXPECT_TRUE(f.sounds().empty());
}

TEST(MirvexBattleThink, WhatTheProjectileHits) {
	const struct {
		const char *what;
		int32 startX, startY; // one move (512 along +x) before the target
		int moves;            // the move that ends it
		int sound;
	} cases[] = {
		{ "the player", -4000 - 512 - 199, -12000 + 199, 1, 9 },
		{ "a tank", -8000 - 512 + 149, -11000, 1, 7 },
		// 612 short after three moves, 100 short (within 149) on the fourth.
		{ "a pyramid", 6000 - 100 - 4 * 512, 6000 + 100, 4, 7 },
		{ "the entrance", 16000 - 299 - 2 * 512, 16000, 2, 7 },
		{ "the ship", -349 - 512, 899, 1, 7 },
	};
	for (const auto &c : cases) {
		BattleField f;
		f.tank(7, -8000, -11000, 224); // not aligned with the player: it never fires
		f.e.battleProjectile.x = c.startX;
		f.e.battleProjectile.y = c.startY;
		f.e.battleProjectile.heading = 224;
		f.e.projectileLife = 10;
		f.e.projectileActive = true;
		f.e.power[1] = 100;
		int ticks = 0;
		while (f.e.projectileActive && ticks < 12) {
			f.e.battleThink();
			ticks++;
		}
		EXPECT_EQ(ticks, c.moves) << c.what;
		const Common::Array<int> sounds = f.sounds();
		EXPECT_EQ(sounds, Common::Array<int>({ c.sound })) << c.what;
		const Common::StringArray calls = f.rig.take();
		if (c.sound == 9) {
			EXPECT_EQ(only(calls, { "meGetShot" }).size(), 1u);
			EXPECT_EQ(Common::Array<int32>(f.e.power, 3), Common::Array<int32>({ 252, 96, 252 }));
		} else {
			EXPECT_TRUE(only(calls, { "meGetShot" }).empty()) << c.what;
		}
		if (!strcmp(c.what, "a tank")) {
			const Locate &t = f.e.battleTanks[7];
			EXPECT_TRUE(t.x - f.e._player.x >= 2000 || t.y - f.e._player.y >= 2000) << "moved 2000 ahead of the player";
		}
	}
}

// A shot that takes the player's last life is his death, and the tick ends there: the new game
// chosen on the death screen (its 'n') starts as every new game does, its tanks where the field
// is made and the first tank next to think, nothing moved by the tick of the game that ended.
TEST(MirvexBattleThink, AShotThatKillsEndsTheTick) {
	BattleField f;
	f.e.battleProjectile.x = -4000 - 512 - 199;
	f.e.battleProjectile.y = -12000 + 199;
	f.e.battleProjectile.heading = 224;
	f.e.projectileLife = 10;
	f.e.projectileActive = true;
	f.e.power[1] = 4;
	f.rig.events().at(f.rig.host().millis() + 1000).key(Common::KEYCODE_n);
	f.e.battleThink();
	ASSERT_EQ(only(f.rig.take(), { "terminateGame 0" }).size(), 1u);
	EXPECT_EQ(f.e.gameMode, kModeMaze);
	EXPECT_EQ(f.e.power[1], 256);
	EXPECT_FALSE(f.e.projectileActive);
	EXPECT_EQ(f.e.separationIndex, 0);
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++) {
			const Locate &t = f.e.battleTanks[4 * j + i];
			EXPECT_EQ(t.x, 8192 * i - 12138) << "tank " << 4 * j + i;
			EXPECT_EQ(t.y, 8192 * j - 12138) << "tank " << 4 * j + i;
		}
}

// Steering: a far tank turns by 4 toward the player (not when exactly aligned) and never fires;
// a near one turns by 1 when nearly aligned, by 4 otherwise, and fires when aligned.
TEST(MirvexBattleThink, TanksTurnMoveAndFire) {
	const struct {
		const char *what;
		int32 x, y;     // relative to the player
		uint8 heading;  // stored (faces heading + 32)
		int turn;
		bool fires;
	} cases[] = {
		{ "far, the player at a lower angle", 6000, 0, 128, -4, false }, // faces 160
		{ "far, the player at a higher angle", 6000, 0, 0, 4, false },   // faces 32
		{ "far and aligned", 6000, 0, 96, 0, false },                    // faces -x
		{ "far in y only", 100, -4001, 96, -4, false },
		{ "near and aligned", 3000, 0, 96, 0, true },
		{ "near, nearly aligned", 3000, 150, 96, 1, false },
		{ "near, off to the side", 3000, 3000, 96, 4, false },
		{ "near but too far to fire", 3999, 2900, 96, 4, false },
	};
	for (const auto &c : cases) {
		BattleField f;
		Locate &t = f.tank(0, f.e._player.x + c.x, f.e._player.y + c.y, c.heading);
		const int32 x0 = t.x, y0 = t.y;
		f.e.battleThink();
		EXPECT_EQ((int8)(uint8)(t.heading - c.heading), c.turn) << c.what;
		EXPECT_EQ(t.viewAngle, t.heading) << c.what;
		EXPECT_EQ(ABS(t.x - x0) + ABS(t.y - y0) > 0, true) << c.what << ": it moves on";
		EXPECT_EQ(f.e.projectileActive, c.fires) << c.what;
		if (c.fires) {
			EXPECT_EQ(f.sounds(), Common::Array<int>({ 5 }));
			EXPECT_EQ(f.e.projectileLife, 10);
			EXPECT_EQ(f.e.battleProjectile.heading, 96);
			EXPECT_EQ(f.e.battleProjectile.x, t.x - 256);
			EXPECT_EQ(f.e.battleProjectile.y, t.y);
		}
	}

	// A tank beside the player stays with a bump (and, aligned, fires); one that would step into
	// the entrance turns away.
	BattleField f;
	Locate &near = f.tank(0, f.e._player.x + 200, f.e._player.y, 96);
	Locate &blocked = f.tank(1, 16000 - 300 - 20, 16000, 224);
	f.e.battleThink();
	EXPECT_EQ(near.x, f.e._player.x + 200);
	EXPECT_EQ(f.sounds(), Common::Array<int>({ 7, 5 }));
	EXPECT_EQ(blocked.x, 16000 - 320);
	EXPECT_EQ(blocked.heading, (uint8)(224 - 4 + 8)) << "turned toward the far player, then away from the wall";
}

// Only a tank within 250 of the player stays where it is.
TEST(MirvexBattleThink, ATankWithin250OfThePlayerStays) {
	const struct {
		int32 dx;
		bool moves;
	} steps[] = { { 250, false }, { 251, true } };
	for (const auto &k : steps) {
		BattleField g;
		Locate &t = g.tank(0, g.e._player.x + k.dx, g.e._player.y, 96);
		const int32 x0 = t.x, y0 = t.y;
		g.e.battleThink();
		EXPECT_EQ(t.x != x0 || t.y != y0, k.moves) << k.dx;
		// Aligned, it fires either way; the one that stays bumps.
		const Common::Array<int> sounds = g.sounds();
		EXPECT_EQ(sounds, k.moves ? Common::Array<int>({ 5 }) : Common::Array<int>({ 7, 5 })) << k.dx;
	}
}

TEST(MirvexBattleThink, OverlappingTanksSeparate) {
	{
		BattleField f;
		f.tank(0, 10000, 10000, 0);
		Locate &other = f.tank(1, 10100, 9900, 0);
		f.e.separationIndex = 0;
		f.e.battleThink();
		EXPECT_EQ(f.e.separationIndex, 1);
		EXPECT_TRUE(other.x - f.e._player.x >= 2000 || other.y - f.e._player.y >= 2000);
	}

	// Where no drawn place can lie 2000 ahead of the player, the draws stop all the same.
	BattleField corner;
	corner.place(30768, 30768, 0);
	corner.tank(4, 0, 0, 0);
	corner.tank(5, 0, 0, 0);
	corner.e.separationIndex = 4;
	corner.e.battleThink();
	EXPECT_EQ(corner.e.separationIndex, 5);
}

// --- The player's shot ---

// What the last frame found of an object: its screen bounds and depth.
void set(Locate &l, int left, int right, int top, int bottom, int32 depth, int32 kind) {
	l.boundLeft = left;
	l.boundRight = right;
	l.boundTop = top;
	l.boundBottom = bottom;
	l.depth = depth;
	l.kind = kind;
}

TEST(MirvexBattleShoot, TheNearestObjectUnderTheAimIsHit) {
	BattleField f;
	MirvexEngine &e = f.e;
	e.weapons = 1;
	Locate a, b, c;
	const struct {
		const char *what;
		int32 depthA, depthB;
		int boundRightA; // 370: the aim on the edge, not inside
		const char *burn;
	} cases[] = {
		{ "nearer wins", 900, 500, 400, "doBurnHole 370 240 40" },
		{ "first on a tie", 500, 500, 400, "doBurnHole 370 240 40" },
		{ "on the edge is not inside", 100, 500, 370, "doBurnHole 370 240 40" },
		{ "too far", 4000, 5000, 400, nullptr },
		{ "depth 3999 still counts", 3999, 11584, 400, "doBurnHole 370 240 5" },
		{ "at the eye", 0, 900, 400, "doBurnHole 370 240 50" },
		{ "close", 150, 900, 400, "doBurnHole 370 240 100" },
		{ "11584 and beyond are never picked", 11584, 11585, 400, nullptr },
	};
	for (const auto &k : cases) {
		set(a, 300, k.boundRightA, 200, 300, k.depthA, 2);
		set(b, 360, 380, 230, 250, k.depthB, 2);
		set(c, 380, 400, 230, 250, 1, 3); // beside the aim
		e.battleDrawList[0] = &a;
		e.battleDrawList[1] = &b;
		e.battleDrawList[2] = &c;
		e.battleDrawCount = 3;
		e.power[0] = 256;
		f.rig.take();
		e.battleShoot();
		const Common::StringArray calls = f.rig.take();
		EXPECT_EQ(only(calls, { "doShootCircles" }), Common::StringArray({ "doShootCircles 370 240" })) << k.what;
		EXPECT_EQ(only(calls, { "doBurnHole" }), k.burn ? Common::StringArray({ k.burn }) : Common::StringArray()) << k.what;
		EXPECT_EQ(e.power[0], 254) << k.what;
		EXPECT_EQ(f.sounds(), Common::Array<int>({ 4 })) << k.what;
	}

	// Without weapons, without power or on the forklift nothing happens, not even a sound.
	const struct {
		int weapons, power, forklift;
	} idle[] = { { 0, 256, 0 }, { 1, 0, 0 }, { 1, 256, 1 } };
	for (const auto &k : idle) {
		e.weapons = k.weapons;
		e.power[0] = k.power;
		e._forklift = k.forklift;
		f.rig.take();
		e.battleShoot();
		EXPECT_TRUE(only(f.rig.take(), { "do" }).empty());
		EXPECT_TRUE(f.sounds().empty());
		EXPECT_EQ(e.power[0], k.power);
	}
}

// With no life left (a game loaded so) the shot's power cost is the player's death, and the shot
// ends there: the tank in the sights of the game that ended is neither burnt nor hurt.
TEST(MirvexBattleShoot, AShotThatKillsHitsNothing) {
	BattleField f;
	MirvexEngine &e = f.e;
	e.weapons = 1;
	e.power[1] = 0;
	Locate t;
	set(t, 360, 380, 230, 250, 500, 3);
	t.health = 20;
	e.battleDrawList[0] = &t;
	e.battleDrawCount = 1;
	f.rig.events().at(f.rig.host().millis() + 1000).key(Common::KEYCODE_n);
	f.rig.take();
	e.battleShoot();
	const Common::StringArray calls = f.rig.take();
	ASSERT_EQ(only(calls, { "terminateGame 0" }).size(), 1u);
	EXPECT_TRUE(only(calls, { "doBurnHole" }).empty());
	EXPECT_EQ(t.health, 20);
	EXPECT_EQ(e.gameMode, kModeMaze);
}

TEST(MirvexBattleShoot, ATankOfHealth15SurvivesOneHitAtFullPower) {
	BattleField f;
	MirvexEngine &e = f.e;
	e.weapons = 1;
	Locate &t = e.battleTanks[2];
	t.health = 15;
	set(t, 300, 400, 200, 300, 1000, 3);
	e.battleDrawList[0] = &t;
	e.battleDrawCount = 1;
	e.respawnAlongY = false;
	e.power[0] = 258; // 256 when the shot lands: level 9
	e.battleShoot();
	EXPECT_EQ(t.health, 6);
	EXPECT_EQ(f.sounds(), Common::Array<int>({ 4 }));
	e.power[0] = 258;
	e.battleShoot();
	EXPECT_TRUE(t.health >= 15 && t.health <= 30) << t.health;
	EXPECT_EQ(t.y, battleNormalizeCoord(e._player.y + 16000));
	EXPECT_TRUE(e.respawnAlongY);
	EXPECT_EQ(f.sounds(), Common::Array<int>({ 4, 9 }));
	// The next one comes back along y.
	t.health = 0;
	set(t, 300, 400, 200, 300, 1000, 3);
	e.battleShoot();
	EXPECT_EQ(t.x, battleNormalizeCoord(e._player.x + 16000));
	EXPECT_FALSE(e.respawnAlongY);

	// A hit that leaves exactly nothing is survived.
	t.health = 9;
	set(t, 300, 400, 200, 300, 1000, 3);
	const int32 x0 = t.x;
	e.power[0] = 258;
	f.sounds();
	e.battleShoot();
	EXPECT_EQ(t.health, 0);
	EXPECT_EQ(t.x, x0);
	EXPECT_EQ(f.sounds(), Common::Array<int>({ 4 }));

	// A tank comes back with a health of 15 to 30, each of them.
	bool seen[31] = {};
	for (int shot = 0; shot < 400; shot++) {
		t.health = 0;
		set(t, 300, 400, 200, 300, 1000, 3);
		e.power[0] = 258;
		e.battleShoot();
		ASSERT_TRUE(t.health >= 15 && t.health <= 30) << t.health;
		seen[t.health] = true;
	}
	for (int h = 15; h <= 30; h++)
		EXPECT_TRUE(seen[h]) << h;
}

// --- The frame ---

TEST(MirvexBattleRender, FrameOrderAndTheDoorDepthTrick) {
	BattleField f;
	f.place(15000, 16000, 0); // the entrance 1000 ahead
	f.e.orbit = 1;
	f.e.renderBattle();
	const Common::StringArray calls = only(f.rig.take(), { "begin3D", "end3D", "setDepth", "setColorMask", "draw3DPolygon 4 4282400832" });
	ASSERT_GE(calls.size(), 6u);
	EXPECT_EQ(Common::StringArray(calls.begin(), calls.begin() + 5),
	          Common::StringArray({ "begin3D 15000 16000 0 0 0 100 0 640 480", "setDepthState 0 0", "draw3DPolygon 4 4282400832",
	                                "setDepthState 1 1", "setDepthRange 0 1" }));
	const Common::StringArray tail(calls.end() - 5, calls.end());
	EXPECT_EQ(tail, Common::StringArray({ "setDepthState 1 0", "setColorMask 0", "setDepthState 1 1", "setColorMask 1", "end3D" }));
	ASSERT_GE(f.e.battleDrawCount, 1);
	EXPECT_EQ(f.e.battleDrawList[f.e.battleDrawCount - 1], &f.e.battleEntrance);
	EXPECT_EQ(f.e.battleEntrance.depth, 1000);
	EXPECT_LT(f.e.battleEntrance.boundLeft, 370);
	EXPECT_GT(f.e.battleEntrance.boundRight, 370);
}

TEST(MirvexBattleRender, HorizonIsHeldWithinAQuarterTurnOfPitch) {
	const Common::Rect view(100, 0, 640, 480);
	const struct {
		int pitch;
		int32 row;
	} cases[] = { { 0, 240 }, { 10, 176 }, { -10, 304 }, { 63, -10188 }, { 64, -20620 }, { 127, -20620 }, { -128, 21100 } };
	for (const auto &c : cases)
		EXPECT_EQ(MirvexEngine::battleHorizonY(view, c.pitch), c.row) << c.pitch;
	EXPECT_EQ(MirvexEngine::battleHorizonY(Common::Rect(0, 20, 100, 41), 0), 31) << "half rows round away from zero";
}

TEST(MirvexBattleRender, SkyGroundAndTheSun) {
	BattleField f;
	f.e.renderBattle();
	const Common::StringArray fills = only(f.rig.take(), { "fillRect" });
	ASSERT_EQ(fills.size(), 17u);
	EXPECT_EQ(fills[0], "fillRect 100 0 640 15 4278190080");
	EXPECT_EQ(fills[15], "fillRect 100 225 640 240 4278190320");
	EXPECT_EQ(fills[16], "fillRect 100 240 640 480 4282400832");

	// The sun stands where the profile index passes 0: at the view's left edge for view angle 0,
	// one mountain step (10 in the DOS look) further for each angle unit, none from 64 on.
	for (int angle = 0; angle < 256; angle++) {
		f.place(-4000, -12000, (uint8)angle);
		f.e.renderBattle();
		const Common::StringArray sun = only(f.rig.take(), { "fillEllipse" });
		if (angle < 64) {
			EXPECT_EQ(sun, Common::StringArray({ Common::String::format("fillEllipse %d 35 30 30 4294967040", 100 + 10 * angle) })) << angle;
		} else {
			EXPECT_TRUE(sun.empty()) << angle;
		}
	}
}

TEST(MirvexBattleRender, MountainLineSteps) {
	const struct {
		const char *look;
		int viewRight; // the view is 100 .. viewRight
		int step;
	} cases[] = { { nullptr, 640, 10 }, { nullptr, 150, 2 }, { "macintosh", 150, 1 }, { "macintosh", 640, 9 } };
	for (const auto &c : cases) {
		BattleField f(c.look);
		f.e._viewRect = Common::Rect(100, 0, (int16)c.viewRight, 480);
		for (int i = 0; i < 256; i++)
			f.e.horizonProfile[i] = 10;
		f.place(0, -12000, 100);
		f.e.renderBattle();
		EXPECT_EQ(f.e.mountainStep, c.step);
		const Common::StringArray lines = only(f.rig.take(), { "drawLine" });
		ASSERT_FALSE(lines.empty());
		// The first segment runs from view.left - s (clipped to view.left) to view.left + s.
		EXPECT_EQ(lines[0], Common::String::format("drawLine 100 230 %d 230 4284506208", 100 + c.step)) << c.viewRight;
	}
}

TEST(MirvexBattleRender, JawsSwingTo28AndBack) {
	BattleField f;
	Locate &t = f.tank(0, -3000, -12000, 96);
	Common::Array<int32> seen;
	for (int i = 0; i < 16; i++) {
		f.e.renderBattle();
		seen.push_back(t.jawAngle);
	}
	EXPECT_EQ(seen, Common::Array<int32>({ 4, 8, 12, 16, 20, 24, 28, 24, 20, 16, 12, 8, 4, 0, -4, -8 }));
	for (int i = 0; i < 5; i++)
		f.e.renderBattle();
	EXPECT_EQ(t.jawAngle, -28);
	f.e.renderBattle();
	EXPECT_EQ(t.jawAngle, -24);
}

TEST(MirvexBattleRender, BoundsDepthAndTheTargetInSights) {
	const struct {
		const char *what;
		int32 dx, dy;
		bool inSights;
		bool emptyBounds;
	} cases[] = {
		{ "ahead", 1000, 0, true, false },
		{ "ahead to the left", 1000, 600, false, false },
		{ "behind", -1000, 0, false, true },
	};
	for (const auto &c : cases) {
		BattleField f;
		Locate &t = f.tank(0, -4000 + c.dx, -12000 + c.dy, 96);
		f.e.renderBattle();
		EXPECT_EQ(f.e._targetInSights, c.inSights ? 1 : 0) << c.what;
		EXPECT_EQ(t.depth, c.dx) << c.what;
		bool listed = false;
		for (int i = 0; i < f.e.battleDrawCount; i++)
			listed |= f.e.battleDrawList[i] == &t;
		EXPECT_TRUE(listed) << c.what;
		if (c.emptyBounds) {
			EXPECT_EQ(Common::Array<int32>({ t.boundLeft, t.boundRight, t.boundTop, t.boundBottom }),
			          Common::Array<int32>({ 640, 100, 480, 0 })) << c.what;
		} else {
			EXPECT_LT(t.boundLeft, t.boundRight) << c.what;
			EXPECT_LT(t.boundTop, t.boundBottom) << c.what;
		}
		// The pointer on the view's middle column at the height of the tank's bounds (the tanks
		// float at 100 to 170 above the eye): only the tank straight ahead is hit.
		f.e._mouseCapture = false;
		f.e.warpMouseLogical(370, c.emptyBounds ? 240 : (t.boundTop + t.boundBottom) / 2);
		Common::Event moved;
		while (g_system->getEventManager()->pollEvent(moved)) {
		}
		f.e.weapons = 1;
		f.e.power[0] = 256;
		const int32 health = t.health;
		f.e.battleShoot();
		EXPECT_EQ(t.health != health, c.inSights) << c.what;
	}

	// The tank 1000 ahead: its body (240 wide, 70 high at 100 .. 170) projected at focal 256.
	BattleField f;
	Locate &t = f.tank(0, -3000, -12000, 224);
	f.e.renderBattle();
	EXPECT_EQ(t.boundTop, 240 - 44);
	EXPECT_EQ(t.boundBottom, 240 - 26);
}

// The six sectors whose pyramids are drawn, in their order, for each quarter of the view angle
// (angle / 64), with the player in sector (1, 1): every sector's pyramids stand just ahead of the
// player, so the draw list shows which sectors were drawn, 15 entries each.
TEST(MirvexBattleRender, PyramidSectorsOfEachQuarter) {
	const struct {
		uint8 angle;
		const char *sectors; // column and row of each sector drawn
	} cases[] = {
		{ 0, "11 01 21 12 02 22" },   { 63, "11 01 21 12 02 22" },  { 64, "11 10 12 01 00 02" },
		{ 127, "11 10 12 01 00 02" }, { 128, "11 01 21 10 00 20" }, { 191, "11 01 21 10 00 20" },
		{ 192, "11 10 12 21 20 22" }, { 255, "11 10 12 21 20 22" },
	};
	for (const auto &c : cases) {
		BattleField f;
		f.e.orbit = 1;
		f.place(12288, 12288, c.angle);
		for (Locate &p : f.e.battlePyramids) {
			p.x = 12588;
			p.y = 12388;
		}
		f.e.renderBattle();
		ASSERT_GE(f.e.battleDrawCount, 90) << (int)c.angle;
		Common::String got;
		for (int n = 0; n < 6; n++) {
			const int index = (int)(f.e.battleDrawList[15 * n] - f.e.battlePyramids);
			ASSERT_GE(index, 0);
			ASSERT_LT(index, (int)MirvexEngine::kBattlePyramidCount);
			got += Common::String::format("%s%d%d", n ? " " : "", index / 60, index / 15 % 4);
		}
		EXPECT_EQ(got, c.sectors) << (int)c.angle;
	}
}

TEST(MirvexBattleRender, TheDrawListHoldsAHundred) {
	BattleField f;
	// Near the top of sector (1, 1), looking along +x: the six sectors drawn are (0..2, 1..2), each
	// with its 15 pyramids within reach; 16 tanks and the entrance besides.
	f.place(12288, 16183, 0);
	const struct {
		int i, j;
		int32 x, y;
	} spots[] = { { 1, 1, 12288, 15983 }, { 0, 1, 8042, 16183 }, { 2, 1, 16534, 16183 },
	              { 1, 2, 12288, 16534 }, { 0, 2, 8042, 16534 }, { 2, 2, 16534, 16534 } };
	for (const auto &spot : spots)
		for (int k = 0; k < MirvexEngine::kBattleSectorPyramids; k++) {
			Locate &p = f.e.battlePyramids[60 * spot.i + 15 * spot.j + k];
			p.x = spot.x;
			p.y = spot.y;
		}
	for (int i = 0; i < MirvexEngine::kBattleTankCount; i++)
		f.tank(i, 14300 + 200 * i, 16583, 96);
	f.e.orbit = 1;
	f.e.renderBattle();
	EXPECT_EQ(f.e.battleDrawCount, 100);
	EXPECT_EQ(f.e.battleDrawList[0], &f.e.battlePyramids[60 + 15]);
	EXPECT_EQ(f.e.battleDrawList[99], &f.e.battleTanks[9]);
	// Past the hundredth the objects are drawn all the same: the ground, 90 pyramids of four faces,
	// 16 tanks of 20 and the entrance's six.
	EXPECT_EQ(only(f.rig.take(), { "draw3DPolygon" }).size(), 1u + 90 * 4 + 16 * 20 + 6);
}

// A battle scene in software: the backdrop of a frame with the horizon raised by the pitch, the
// sun in the mountain line and the sky's bands (the 3-D stage is the OpenGL back ends').
TEST(MirvexBattleRender, BackdropGoldenFrame) {
	BattleField f;
	MirvexEngine &e = f.e;
	SoftwareRenderer *r = new SoftwareRenderer(e._canvasWidth, e._canvasHeight);
	e.setRenderer(r);
	r->clear(0);
	f.place(-4000, -12000, 20);
	e._player.pitch = 8;
	e.renderBattle();
	EXPECT_TRUE(Testing::compareToGolden(frameOf(*r), "engines/mirvex/tests/golden/battle_backdrop.png"));
}

// The same scene on each OpenGL pipeline: a tank 1000 ahead drawn where its bounds say (the shot
// finds what the player sees), over the sky and the ground plane.
TEST(MirvexBattleRender, OpenGLDrawsWhereTheBoundsAre) {
	const struct {
		const char *name;
		int mask;
	} pipelines[] = {
		{ "fixed-function", OpenGL::kPipelineFixedFunction },
		{ "shaders", OpenGL::kPipelineShaders | OpenGL::kPipelineFixedFunction },
	};
	BattleField f;
	MirvexEngine &e = f.e;
	if (!initGraphics3d(e._canvasWidth, e._canvasHeight) || !OpenGL::currentContext())
		GTEST_SKIP() << "no headless OpenGL here";
	for (const auto &p : pipelines) {
		OpenGL::currentContext()->limitPipelines(p.mask);
		OpenGLRenderer *gl = OpenGLRenderer::create(*OpenGL::currentContext(), e._canvasWidth, e._canvasHeight);
		ASSERT_TRUE(gl) << p.name;
		e.setRenderer(gl);
		gl->clear(0);
		Locate &t = f.tank(0, -3000, -12000, 0); // faces 32: seen from the side and above
		t.jawAngle = 0;
		t.jawStep = 4;
		e.renderBattle();
		gl->copyToScreen();
		const Backends::RGBFrame &frame = f.rig.host().lastFrame();
		int inside = 0, outside = 0;
		for (int y = 0; y < frame.height; y++)
			for (int x = 0; x < frame.width; x++) {
				const uint32 c = frame.pixel(x, y);
				if (c != 0x8B6914 && c != 0x707070 && c != 0x505050 && c != 0xCC0000)
					continue;
				const bool in = x >= t.boundLeft - 1 && x <= t.boundRight + 1 && y >= t.boundTop - 1 && y <= t.boundBottom + 1;
				inside += in;
				outside += !in;
			}
		EXPECT_GT(inside, 200) << p.name;
		EXPECT_EQ(outside, 0) << p.name;
		EXPECT_EQ(frame.pixel(370, 2), 0x000000u) << p.name << " the top band";
		EXPECT_EQ(frame.pixel(120, 236), 0x0000F0u) << p.name << " the band above the horizon";
		EXPECT_EQ(frame.pixel(370, 470), 0x404040u) << p.name << " the ground";
		EXPECT_EQ(frame.pixel(50, 240), 0x000000u) << p.name << " nothing beside the view";
	}
	OpenGL::currentContext()->limitPipelines(~0);
	Testing::keepOpenGLDriversLoaded();
}

// --- Saved games ---

TEST(MirvexBattleSave, TheWholeBattleRoundTripsByteForByte) {
	Common::Array<byte> saved;
	{
		BattleField f;
		f.e.battleThink();
		f.e.projectileActive = true;
		f.e.projectileLife = 3;
		f.e.battleProjectile.x = -123;
		f.e.separationIndex = 9;
		f.e.battleTanks[4].health = -3;
		f.e.battleTanks[4].jawAngle = -28;
		f.e.horizonProfile[200] = 41;
		f.place(-30000, 31000, 5);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(f.e.saveGameStream(&out).getCode(), Common::kNoError);
		saved = Common::Array<byte>(out.getData(), (uint32)out.size());
	}
	{
	MirvexRig other;
	MirvexEngine &e = other.engine();
	e.startNewGame();
	{
		Common::MemoryReadStream in(saved.data(), saved.size());
		ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	}
	EXPECT_EQ(e.gameMode, kModeBattle);
	EXPECT_EQ(e.separationIndex, 9);
	EXPECT_EQ(e.projectileLife, 3);
	EXPECT_TRUE(e.projectileActive);
	EXPECT_EQ(e.battleTanks[4].health, -3);
	EXPECT_EQ(e._player.cellX, (65536 - 30000 - 32768) / 256) << "the field's cell, up to 127";
	Common::MemoryWriteStreamDynamic again(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&again).getCode(), Common::kNoError);
	EXPECT_EQ(Common::Array<byte>(again.getData(), (uint32)again.size()), saved);
	}

	// A battle block with values the game never makes is refused, the game left as it was.
	const uint32 block = saved.size() - MirvexEngine::kBattleStateSize;
	// A Locate: heading, view angle and pitch, then x at 3, y at 7 and kind at 47.
	const uint32 locate = 55, separationAt = block + 19 * locate + 1 + 4, profileAt = separationAt + 4;
	const uint32 entranceAt = block + 16 * locate, shipAt = block + 17 * locate, pyramidsAt = profileAt + 1024;
	const struct {
		const char *what;
		uint32 at;
		uint32 value;
	} damaged[] = {
		{ "separation index 16", separationAt, 16 },
		{ "a mountain of 42", profileAt + 4 * 7, 42 },
		{ "a tank beyond 16 bits", block + 3, 40000 },
		{ "a pyramid off the field", pyramidsAt + 3, 0xFFFFFFFF },
		// The entrance stands at (16000, 16000) and the ship at (0, 0) on every field.
		{ "the entrance moved to the ship", entranceAt + 3, 0 },
		{ "the entrance moved along y", entranceAt + 7, 16001 },
		{ "the ship moved", shipAt + 3, 5000 },
		{ "the ship moved along y", shipAt + 7, 0xFFFFFFFF },
		// Sector (0, 0) holds x and y of 150 to 8042; its first pyramid stands at (6000, 6000).
		{ "a pyramid in the next sector", pyramidsAt + 3, 8192 + 6000 },
		{ "a pyramid at its sector's edge", pyramidsAt + 7, 149 },
		{ "a pyramid past its sector's far edge", pyramidsAt + 3, 8043 },
		{ "a pyramid of no kind", pyramidsAt + 47, 0 },
		{ "a tank of the pyramids' kind", block + 47, 2 },
	};
	for (const auto &d : damaged) {
		Common::Array<byte> bytes = saved;
		WRITE_BE_UINT32(&bytes[d.at], d.value);
		MirvexRig fresh;
		fresh.engine().startNewGame();
		const int32 tankX = fresh.engine().battleTanks[0].x;
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		EXPECT_EQ(fresh.engine().loadGameStream(&in).getCode(), Common::kReadingFailed) << d.what;
		EXPECT_EQ(fresh.engine().gameMode, kModeMaze) << d.what;
		EXPECT_EQ(fresh.engine().battleTanks[0].x, tankX) << d.what;
	}
}

// A step never ends in the ship's body (349 either side of it along x, 899 along y, while it
// stands on the planet), in the entrance building (299 round (16000, 16000)) or on a pyramid (149
// round it): a player saved there could never move again, and only an airlock's way out puts him
// in such a place. The field's pyramids here stand at (8192 i + 6000, 8192 j + 6000).
TEST(MirvexBattleSave, ThePlayerStandsWhereAStepCanEnd) {
	const struct {
		const char *what;
		int32 x, y;
		int32 orbit;
		bool taken;
	} cases[] = {
		{ "out on the field", -4000, -12000, 0, true },
		{ "inside the ship", 0, 500, 0, false },
		{ "at the ship's far corner", 349, -899, 0, false },
		{ "just past the ship's end", 0, 900, 0, true },
		{ "where the ship stood, in orbit", 0, 500, 1, true },
		{ "inside the entrance", 16000, 16000, 0, false },
		{ "at the entrance's corner", 16299, 15701, 0, false },
		{ "on a pyramid", 6000, 6000, 0, false },
		{ "at a pyramid's corner", 6149, 5851, 0, false },
		{ "beside a pyramid", 6150, 6000, 0, true },
		{ "on a pyramid of the last sector, across the wrap", 30576 - 32768, 30576 - 32768, 0, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<byte> saved;
		{
			BattleField f;
			f.e.orbit = c.orbit;
			f.place(c.x, c.y, 0);
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			ASSERT_EQ(f.e.saveGameStream(&out).getCode(), Common::kNoError);
			saved = Common::Array<byte>(out.getData(), (uint32)out.size());
		}
		MirvexRig fresh;
		fresh.engine().startNewGame();
		Common::MemoryReadStream in(saved.data(), saved.size());
		EXPECT_EQ(fresh.engine().loadGameStream(&in).getCode(), c.taken ? Common::kNoError : Common::kReadingFailed);
		EXPECT_EQ(fresh.engine().gameMode, c.taken ? kModeBattle : kModeMaze);
		if (!c.taken) {
			EXPECT_EQ(fresh.engine()._player.cellX, 1) << "the new game's start";
		}
	}

	// An older save, with no battle block, is checked against the field the game has.
	for (const bool inside : { false, true }) {
		SCOPED_TRACE(inside ? "an older save inside the ship" : "an older save out on the field");
		Common::Array<byte> saved;
		{
			BattleField f;
			f.place(inside ? 0 : -4000, inside ? 500 : -12000, 0);
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			ASSERT_EQ(f.e.saveGameStream(&out).getCode(), Common::kNoError);
			saved = Common::Array<byte>(out.getData(), (uint32)out.size() - MirvexEngine::kBattleStateSize);
			WRITE_BE_UINT32(&saved[saved.size() - 4], 0);
		}
		MirvexRig fresh;
		fresh.engine().startNewGame();
		Common::MemoryReadStream in(saved.data(), saved.size());
		EXPECT_EQ(fresh.engine().loadGameStream(&in).getCode(), inside ? Common::kReadingFailed : Common::kNoError);
	}

	// An airlock leading out into the ship's body (cell (0, 1): (0, 256)) puts the player there,
	// and the game saved then loads.
	MapBuilder maps;
	maps.level(1).feature(1, 1, kSlotXPlus, kFeatureAirlock, false, kSurfaceLevel, 0, 1);
	Common::Array<byte> saved;
	{
		MirvexRig rig(kEditionDOS, maps);
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e.armor = 1;
		ASSERT_TRUE(e.passAirlock(e.map().features[1][1][kSlotXPlus]));
		ASSERT_EQ(e.gameMode, kModeBattle);
		ASSERT_EQ(e._player.y, 256);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
		saved = Common::Array<byte>(out.getData(), (uint32)out.size());
	}
	MirvexRig fresh(kEditionDOS, maps);
	fresh.engine().startNewGame();
	Common::MemoryReadStream in(saved.data(), saved.size());
	EXPECT_EQ(fresh.engine().loadGameStream(&in).getCode(), Common::kNoError);
	EXPECT_EQ(fresh.engine()._player.y, 256);
}

} // End of anonymous namespace
