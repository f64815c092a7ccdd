/*
 * Checks how the two actors are scaled, drawn, switched and animated, and how one of them picks up
 * an object. The tests call the engine's methods directly, without its main loop, then compare
 * single screen pixels, stored positions and the host's clock. Each picture the fixtures write has
 * a colour of its own, so one pixel tells which picture is on top.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Builds by hand the parts of the engine these tests use. Room 10 is the starting room because its
// scale stays at 100 for any y, which keeps picture sizes fixed unless a test changes the room.
class FrellingtonActors : public ::testing::Test {
protected:
	void SetUp() override {
		// The host comes first, as initGraphics and the engine work on g_system.
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		// A failed write ends SetUp here, and the test body is then not run.
		ASSERT_TRUE(writeStartupFiles(*host));
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_backgroundSurface.reset(new QJSurface(320, 150));
		engine->_inventorySurface.reset(new QJSurface(312, 52));
		engine->_roomMask.resize(6000);
		engine->_logic.reset(new GameLogic(engine.get()));
		engine->_m01Gxl.reset(new GxlArchive("m01"));
		engine->loadMainActorSprites();
		engine->_introRunning = false;
		engine->_currentRoomNumber = 10; // scale 100 everywhere
	}
	// Reads one pixel of what the host shows, not of the engine's own surfaces. The position must
	// lie within 320x200.
	byte screenAt(int x, int y) {
		Graphics::Surface *vga = g_system->lockScreen();
		const byte v = *(byte *)vga->getBasePtr(x, y);
		g_system->unlockScreen();
		return v;
	}
	// Declared before the engine so that it is destroyed after it.
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonActors, ScaleFollowsTheRoomsFormulaWithinTwentyToAHundred) {
	struct Case {
		int room, y, scale;
	};
	// Room 0 uses y - 10 and shows both limits: 112 gives 102, held to 100, and 20 gives 10,
	// raised to 20. In room 17, 20 rows add 30 to the scale.
	const Case cases[] = {
		{ 0, 112, 100 }, { 0, 90, 80 }, { 0, 20, 20 }, { 2, 100, 70 }, { 6, 99, 41 }, { 17, 81, 21 }, { 17, 101, 51 },
		{ 30, 99, 72 }, { 36, 120, 85 }, { 10, 0, 100 }, { 31, 5, 100 }, { 100, 5, 100 },
	};
	for (const Case &c : cases) {
		engine->_currentRoomNumber = c.room;
		EXPECT_EQ(engine->getActorScaleFromY(c.y), c.scale) << "room " << c.room << " y " << c.y;
	}
}

TEST_F(FrellingtonActors, AFrameShowsBothActorsTheNearerOneInFront) {
	engine->_backgroundSurface->clear(1);
	// Any value but -1 serves here: -1 marks an actor as away, and drawActors replaces the 0 with
	// the position it is given.
	engine->_bexelX = engine->_fennickX = 0; // both in the room
	engine->drawActors(2, 1, 1, 0, 100, 120, 110, 120);
	// Scale 100: 27x48 from (x - 13, y - 48). Fennick covers Bexel at equal y.
	EXPECT_EQ(screenAt(100, 100), 22);
	// Bexel covers columns 87 to 113 and Fennick 97 to 123, so column 100 lies in both and column
	// 87 in Bexel alone.
	EXPECT_EQ(screenAt(87, 100), 12);  // Bexel's left edge, outside Fennick
	EXPECT_EQ(screenAt(86, 100), 1);
	// The top row is 120 - 48 = 72; row 71 still shows the background.
	EXPECT_EQ(screenAt(100, 72), 22);
	EXPECT_EQ(screenAt(100, 71), 1);
	EXPECT_EQ(engine->_bexelX, 100);
	EXPECT_EQ(engine->_actorDirection, 2);
	// Bexel lower down: he is in front.
	engine->drawActors(3, 0, 1, 2, 100, 121, 110, 120);
	// Colour 54 stands for direction 3 and step 2. Bexel's y of 121 against 120 is enough to put
	// him on top.
	EXPECT_EQ(screenAt(100, 100), 40 + 4 * 3 + 2);
	// Reaching: left picture above direction 4.
	engine->drawActors(5, 2, 1, 0, 100, 121, 200, 120);
	EXPECT_EQ(screenAt(100, 100), 101);
	engine->drawActors(4, 1, 2, 0, 100, 121, 200, 120);
	EXPECT_EQ(screenAt(200, 100), 102);
}

TEST_F(FrellingtonActors, HalfScaleGivesAThirteenByTwentyFourPicture) {
	engine->_currentRoomNumber = 0; // scale y - 10
	engine->_backgroundSurface->clear(1);
	engine->_bexelX = 0;
	engine->_fennickX = -1;
	// At y 60 the scale is 50, so 27x48 becomes 13x24: columns 94 to 106 and rows 38 to 61. The
	// checks below take two opposite corners and the pixels just outside.
	EXPECT_EQ(engine->drawActors(0, 1, 1, 0, 100, 60, -1, -1), 50);
	// Bexel: h 6, o 26, so from (94, 60 + 26 - 48 = 38), 13 wide and 24 high.
	EXPECT_EQ(screenAt(94, 38), 10);
	EXPECT_EQ(screenAt(106, 61), 10);
	EXPECT_EQ(screenAt(107, 61), 1);
	EXPECT_EQ(screenAt(94, 62), 1);
	EXPECT_EQ(screenAt(93, 38), 1);
	engine->_bexelX = -1;
	engine->_fennickX = 0;
	// Cleared again so that the second actor is checked against a plain background.
	engine->_backgroundSurface->clear(1);
	engine->drawActors(0, 1, 1, 0, -1, -1, 100, 60);
	// Fennick: o 24, from (94, 36).
	EXPECT_EQ(screenAt(94, 36), 20);
	EXPECT_EQ(screenAt(94, 35), 1);
}

TEST_F(FrellingtonActors, WithBothActorsAwayOnlyTheRoomIsShownAndNothingIsStored) {
	engine->_backgroundSurface->clear(3);
	engine->_bexelX = engine->_fennickX = -1;
	engine->_actorDirection = 6;
	// The room's scale is still returned, although neither actor is drawn.
	EXPECT_EQ(engine->drawActors(1, 0, 0, 3, 50, 100, 60, 100), 100);
	EXPECT_EQ(screenAt(50, 90), 3);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->_actorDirection, 6);
}

TEST_F(FrellingtonActors, TogglingTwiceKeepsTheActor) {
	// The unchanged frame count shows that toggling presents no frame of its own.
	const uint32 frames = host->frameCount();
	engine->toggleActor();
	EXPECT_TRUE(engine->isActorFennick());
	engine->toggleActor();
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_EQ(host->frameCount(), frames);
	engine->selectActorFennick();
	EXPECT_FALSE(engine->isActorBexel());
	engine->selectActorBexel();
	EXPECT_TRUE(engine->isActorBexel());
}

TEST_F(FrellingtonActors, FrameAnimationsPlayUpOrDownAndMayEndOnTheFirst) {
	Common::Array<GxlMember> frames;
	for (int i = 0; i < 4; i++)
		frames.push_back(pcxMember(Common::String::format("x%d", i), solidPcx(4, 4, (byte)(60 + i))));
	ASSERT_TRUE(writeRoom(*host, 10, frames, writeMask(true)));
	engine->openRoomLibrary(10);

	uint32 start = host->millis();
	// The sign of the count gives the direction: from 3 with -2 it shows x3, then x2, at 100 ms
	// each. The last picture also stays in the background surface, so later redraws keep it.
	engine->playAnimation("x", 3, -2, 10, 10, 0, 100);
	EXPECT_EQ(screenAt(10, 10), 62);  // x3 then x2
	EXPECT_EQ(*(byte *)engine->_backgroundSurface->getBasePtr(10, 10), 62);
	EXPECT_GE(host->millis() - start, 200u);
	EXPECT_LT(host->millis() - start, 300u);

	start = host->millis();
	// With the flag set to 1 the first picture is drawn once more after the three counted ones.
	engine->playAnimation("x", 0, 3, 20, 20, 1, 100);
	EXPECT_EQ(screenAt(20, 20), 60); // x0, x1, x2, then x0 again
	EXPECT_GE(host->millis() - start, 300u);
	start = host->millis();
	// A count of 0 must take no time at all.
	engine->playAnimation("x", 0, 0, 30, 30, 0, 100); // none
	EXPECT_EQ(host->millis() - start, 0u);
	start = host->millis();
	engine->playAnimationLoops("x", 0, 2, 30, 30, 0, 100, 4);
	// Four rounds of two pictures at 100 ms make 800 ms, ending on x1.
	EXPECT_GE(host->millis() - start, 800u);
	EXPECT_EQ(screenAt(30, 30), 61);
}

TEST_F(FrellingtonActors, PickingUpMovesTheObjectIntoTheCurrentActorsHands) {
	ASSERT_TRUE(writeRoom(*host, 10, Common::Array<GxlMember>(), writeMask(true)));
	engine->openRoomLibrary(10);
	engine->_bexelX = 100;
	engine->_bexelY = 120;
	engine->_currentActorNum = 0; // Fennick
	uint8 flags = 0x01;
	const uint32 start = host->millis();
	// The object in the room, 182, goes to room -2 and its carried form, 68, to room 99. The bit
	// 0x04 is added to the flags, so the 0x01 already there must survive.
	engine->pickupObject(182, flags, 0x04, 68);
	EXPECT_GE(host->millis() - start, 1000u);
	EXPECT_LE(host->millis() - start, 1010u);
	EXPECT_EQ(flags, 0x05);
	EXPECT_EQ(engine->getObjectRoom(182), -2);
	EXPECT_EQ(engine->getObjectRoom(68), 99);
	// The quantity goes only to the actor in _currentActorNum.
	EXPECT_EQ(engine->getFennickInventoryItemQuantity(68), 1);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(68), 0);
	// The reaching pose has ended, and the sprite kind is back at 1.
	EXPECT_EQ(engine->_fennickSpriteKind, 1);
}

// The reach is held a second also on a machine whose frames take 200 or 1,000 ms, not a frame for
// each of its 20 steps.
TEST_F(FrellingtonActors, PickingUpIsHeldASecondOnASlowMachine) {
	ASSERT_TRUE(writeRoom(*host, 10, Common::Array<GxlMember>(), writeMask(true)));
	engine->openRoomLibrary(10);
	// At a frame for each of 20 steps these costs would take 4,000 and 20,000 ms; the limits below
	// come to 1,620 and 4,020.
	for (uint32 cost : { 200u, 1000u }) {
		SCOPED_TRACE(testing::Message() << "frame cost " << cost);
		// Fresh in each pass, since the pickup sets a bit in it.
		uint8 flags = 0x01;
		host->system().setFrameCost(cost);
		const uint32 start = host->millis();
		engine->pickupObject(182, flags, 0x04, 68);
		// Reset here so that the cost does not carry over into what follows.
		host->system().setFrameCost(0);
		EXPECT_GE(host->millis() - start, 1000u);
		// The hold's last step and the pictures drawn after it each cost a frame.
		EXPECT_LE(host->millis() - start, 1000u + 3 * cost + 20);
		EXPECT_EQ(flags, 0x05);
	}
}

} // End of anonymous namespace
