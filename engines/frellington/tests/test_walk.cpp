#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/roommask.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonWalking : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_backgroundSurface.reset(new QJSurface(320, 150));
		engine->_inventorySurface.reset(new QJSurface(312, 52));
		engine->_logic.reset(new GameLogic(engine.get()));
		engine->_introRunning = false;
		engine->_currentRoomNumber = 10; // scale 100
		setMask(writeMask(true));
	}
	void setMask(const Bytes &mask) {
		Common::MemoryReadStream s(mask.data(), mask.size());
		ASSERT_TRUE(readRoomMask(s, engine->_roomMask));
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonWalking, DirectionsOfMovements) {
	struct Case {
		int dx, dy; // start minus end
		int direction;
	};
	const Case cases[] = {
		{ 0, -10, 0 }, { -10, -10, 1 }, { -10, 0, 2 }, { -10, 10, 3 }, { 0, 10, 4 }, { 10, 10, 5 }, { 10, 0, 6 }, { 10, -10, 7 },
		{ -4, -9, 0 }, { -4, -8, 1 }, { -9, -4, 2 }, { -8, -4, 1 }, { 4, -9, 0 }, { 4, -8, 7 }, { 9, 4, 6 }, { 8, 4, 5 },
		{ -4, 9, 4 }, { -4, 8, 3 }, { 9, -4, 6 }, { 8, -4, 7 }, { -9, 4, 2 }, { -8, 4, 3 }, { 0, 0, 5 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(FrellingtonEngine::walkCalcDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

TEST_F(FrellingtonWalking, AStraightWalkOfFortyPixelsHasTwelvePoints) {
	const int n = engine->walkCalcPath(0, 100, 120, 140, 120, 0);
	ASSERT_EQ(n, 12);
	const int xs[12] = { 100, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140 };
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(engine->_bexelWalkPoints[i]._x, xs[i]) << i;
		EXPECT_EQ(engine->_bexelWalkPoints[i]._y, 120) << i;
		EXPECT_EQ(engine->_bexelWalkPoints[i]._direction, 2) << i;
	}
	// A steep line: x follows the slope, truncated.
	const int m = engine->walkCalcPath(1, 10, 10, 13, 30, 0);
	EXPECT_EQ(m, 1 + 5 + 1);
	EXPECT_EQ(engine->_fennickWalkPoints[2]._x, 10);
	EXPECT_EQ(engine->_fennickWalkPoints[3]._y, 18);
	EXPECT_EQ(engine->_fennickWalkPoints[5]._x, 12);
	EXPECT_EQ(engine->_fennickWalkPoints[6]._x, 13);
	EXPECT_EQ(engine->_fennickWalkPoints[6]._direction, 0);
}

TEST_F(FrellingtonWalking, DestinationsMoveOntoTheNearestRing) {
	struct Case {
		const char *what;
		int mx1, my1, mx2, my2; // walkable rectangle
		int x, y;
		bool found;
		int ex, ey;
	};
	const Case cases[] = {
		{ "already walkable", 0, 100, 319, 149, 50, 120, true, 50, 120 },
		{ "one pixel above the floor: one down", 0, 100, 319, 149, 50, 99, true, 50, 100 },
		{ "right before left in the row below", 52, 105, 52, 105, 51, 103, true, 52, 105 },
		{ "left when the right is blocked", 40, 105, 48, 105, 50, 103, true, 48, 105 },
		{ "at the bottom row: rows above", 0, 0, 319, 140, 60, 149, true, 60, 140 },
		{ "a column on the right", 70, 40, 70, 40, 60, 40, true, 70, 40 },
		{ "nothing walkable", 0, 0, -1, -1, 60, 40, false, 60, 40 },
	};
	for (const Case &c : cases) {
		setMask(c.mx2 >= 0 ? writeMaskRect(c.mx1, c.my1, c.mx2, c.my2) : writeMask(false));
		int x = c.x, y = c.y;
		EXPECT_EQ(engine->walkAdjustDestPoint(x, y), c.found) << c.what;
		EXPECT_EQ(x, c.ex) << c.what;
		EXPECT_EQ(y, c.ey) << c.what;
	}
}

TEST_F(FrellingtonWalking, PathsGoRoundWallsAndStopWhereNoProgressIsLeft) {
	// A pillar across x 150..153 from y 40 to 80.
	Bytes mask = writeMask(true);
	for (int y = 40; y <= 80; y++)
		for (int x = 150; x <= 153; x++)
			mask[y * 40 + x / 8] &= (byte)~(0x80 >> (x & 7));
	setMask(mask);
	EXPECT_FALSE(engine->walkIsLineWalkable(100, 60, 200, 60));
	const int n = engine->walkCalcPath(0, 100, 60, 200, 60, 0);
	ASSERT_GT(n, 2);
	EXPECT_LE(n, 300);
	EXPECT_EQ(engine->_bexelWalkPoints[n - 1]._x, 200);
	EXPECT_EQ(engine->_bexelWalkPoints[n - 1]._y, 60);
	for (int i = 0; i + 1 < n; i++)
		EXPECT_TRUE(engine->walkIsLineWalkable(engine->_bexelWalkPoints[i]._x, engine->_bexelWalkPoints[i]._y,
		                                       engine->_bexelWalkPoints[i + 1]._x, engine->_bexelWalkPoints[i + 1]._y)) << i;

	// A closed wall: the path ends short of the destination, on the near side.
	for (int y = 0; y < 150; y++)
		for (int x = 150; x <= 153; x++)
			mask[y * 40 + x / 8] &= (byte)~(0x80 >> (x & 7));
	setMask(mask);
	const int m = engine->walkCalcPath(0, 100, 60, 200, 60, 0);
	EXPECT_LE(m, 300);
	if (m > 0) {
		EXPECT_LT(engine->_bexelWalkPoints[m - 1]._x, 150);
	}
}

TEST_F(FrellingtonWalking, BothActorsWalkStepByStep) {
	engine->_bexelX = 100;
	engine->_bexelY = 120;
	engine->_fennickX = 150;
	engine->_fennickY = 121;
	const uint32 start = host->millis();
	const uint32 frames = host->frameCount();
	EXPECT_TRUE(engine->walkTo(140, 120, -1, -1, -1));
	// 12 points for Bexel, drawn every second one: 6 steps of 100 ms, then the final pose.
	const int steps = (int)(host->millis() - start) / 100;
	EXPECT_GE(steps, 6);
	EXPECT_EQ(engine->_bexelX, 140);
	EXPECT_EQ(engine->_bexelY, 120);
	EXPECT_EQ(engine->_actorDirection, 2);
	EXPECT_EQ(engine->_bexelSpriteKind, 1);
	// Fennick was to the right of the destination, below it by one: direction 2, so x + 20, y - 20.
	EXPECT_EQ(engine->_fennickX, 160);
	EXPECT_EQ(engine->_fennickY, 100);
	EXPECT_GT(host->frameCount(), frames);

	// The other actor's path is cut to 20 points more than the current actor's.
	// Bexel: 4 points (140, 140, 144, 148); Fennick's 74 points from x 10 to 300 are cut to 24,
	// 12 drawn steps; the final pose puts him at his target.
	engine->_fennickX = 10;
	engine->_fennickY = 140;
	const uint32 second = host->millis();
	engine->walkTo(148, 120, 3, 300, 140);
	EXPECT_GE(host->millis() - second, 1200u);
	EXPECT_LT(host->millis() - second, 1400u);
	EXPECT_EQ(engine->_actorDirection, 3);
	EXPECT_EQ(engine->_fennickX, 300);
}

TEST_F(FrellingtonWalking, AnAbsentOrClickedOnActor) {
	engine->_bexelX = 100;
	engine->_bexelY = 120;
	engine->_fennickX = -1;
	engine->_fennickY = 77;
	uint32 start = host->millis();
	EXPECT_TRUE(engine->walkTo(100, 120, -1, -1, -1));
	EXPECT_EQ(host->millis(), start); // only redrawn
	EXPECT_TRUE(engine->walkTo(120, 120, -1, -1, -1));
	EXPECT_EQ(engine->_bexelX, 120);
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->_fennickY, 77);
	setMask(writeMask(false));
	EXPECT_FALSE(engine->walkTo(50, 50, -1, -1, -1));
	EXPECT_EQ(engine->_bexelX, 120);
}

TEST(FrellingtonWalk, AClickOnFreeFloorInRoomZeroWalksBexelWithFennickFollowing) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeStartedGameSave(host, 3));
	ConfMan.setInt("save_slot", 3);
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	host.clickAfterFrame(3, 134, 112);
	host.runEngine(engine.get(), 400);
	ConfMan.removeKey("save_slot");
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_EQ(fe->_bexelX, 134);
	EXPECT_EQ(fe->_bexelY, 112);
	// Fennick at (147, 111) is right of and above the destination: direction 2, d = 100 / 5.
	EXPECT_EQ(fe->_fennickX, 154);
	EXPECT_EQ(fe->_fennickY, 92);
	EXPECT_GE(host.millis(), 600u);
}

} // End of anonymous namespace
