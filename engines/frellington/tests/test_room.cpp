/*
 * Runs the room side of the engine on a test host: room changes, the walk mask, animation timers
 * and sprites, and the scroll from one room into the next. The tests write small archives and
 * masks whose colours and bits tell where a pixel came from, then read the engine's fields
 * directly. A scroll takes three calls in order: loadScrollSprite picks picture and direction from
 * the current room and the hovered object, scrollRoom moves the picture and both actors 8 pixels a
 * call, and changeRoomScrolling enters the new room.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/roommask.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {


// Puts the engine together by hand instead of calling run, so a test starts without start-up files
// and writes just the rooms it enters.
class FrellingtonRooms : public ::testing::Test {
protected:
	void SetUp() override {
		// The host has to be up before initGraphics and the engine, which both work on g_system.
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_backgroundSurface.reset(new QJSurface(320, 150));
		// The mask holds one bit per room pixel: 320 / 8 = 40 bytes a row, times 150 rows, makes
		// 6000 bytes.
		engine->_roomMask.resize(kRoomMaskBytes);
		engine->_logic.reset(new GameLogic(engine.get()));
		engine->_introRunning = false;
	}
	// Reads one palette index from the room picture; x must stay below 320 and y below 150, as
	// nothing is checked here.
	byte background(int x, int y) { return *(const byte *)engine->_backgroundSurface->getBasePtr(x, y); }
	// Members are destroyed in reverse order of declaration, so the engine goes before the host it
	// runs on. Keep host first.
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonRooms, ARoomChangeOpensTheArchiveMaskAndBackground) {
	// The mask opens the single pixel (10, 20): both corners of the rectangle are the same and
	// belong to it.
	ASSERT_TRUE(writeRoom(*host, 3, blankPictures({ "grill", "tolby" }), writeMaskRect(10, 20, 10, 20)));
	// Room 4's background in colour 9, with the pictures its animations load.
	Common::Array<GxlMember> office = blankPictures({ "bktalk0", "bktalk1", "bkarm0", "bkarm1" });
	office.insert_at(0, pcxMember("backg", solidPcx(320, 150, 9)));
	// No r04.msk is written yet, so the change to room 4 below can succeed only if it leaves the
	// mask alone.
	ASSERT_TRUE(host->writeGameFile("r04.GXL", writeGxl(office).data(), writeGxl(office).size()));
	engine->changeRoom(3);
	EXPECT_EQ(engine->_currentRoomNumber, 3);
	EXPECT_EQ(engine->_roomGxlName, "r03");
	EXPECT_EQ(engine->_roomChangeCount, 1);
	EXPECT_TRUE(engine->walkIsPixelWalkable(10, 20));
	EXPECT_FALSE(engine->walkIsPixelWalkable(11, 20));

	// With Bexel hidden the archive and background change, the walk mask stays.
	engine->_bexelX = -1;
	engine->_actorDirection = 5;
	engine->changeRoom(4);
	EXPECT_EQ(engine->_currentRoomNumber, 4);
	EXPECT_EQ(engine->_roomChangeCount, 2);
	EXPECT_EQ(engine->_actorDirection, 0);
	// This is still room 3's one open pixel, which shows that its mask was kept.
	EXPECT_TRUE(engine->walkIsPixelWalkable(10, 20));
	EXPECT_EQ(background(100, 100), 9);
	// The new background must be on the screen as well, down to the last pixel of the room area.
	// The lock is paired with unlockScreen below.
	Graphics::Surface *vga = g_system->lockScreen();
	EXPECT_EQ(*(byte *)vga->getBasePtr(319, 149), 9);
	g_system->unlockScreen();
	// The palette of the background is the screen's.
	EXPECT_EQ(host->palette()[3 * 7 + 1], 248);

	// With Bexel back in the room the mask is wanted again, and a missing mask file is a fatal
	// error.
	engine->_bexelX = 50;
	EXPECT_TRUE(Testing::expectFatalError([&] { engine->changeRoom(4); }, "FrellingtonEngine::loadRoomMask() Could not open r04.msk"));
	// One byte short of the 6000 a mask needs, so the size check has to refuse it.
	ASSERT_TRUE(host->writeGameFile("r04.msk", Bytes(5999, 0xFF).data(), 5999));
	EXPECT_TRUE(Testing::expectFatalError([&] { engine->loadRoomMask(4); }, "r04.msk: FrellingtonEngine::loadRoomMask() wrong file size"));
}

TEST_F(FrellingtonRooms, WalkabilityFollowsTheMaskBits) {
	Bytes mask(6000, 0);
	// The highest bit of a byte is its leftmost pixel, so 0x80 in byte 0 is x = 0.
	mask[0] = 0x80;            // (0, 0)
	// Byte 40 * 149 + 39 = 5999 is the last of the mask, and its lowest bit is x = 39 * 8 + 7 =
	// 319.
	mask[40 * 149 + 39] = 0x01; // (319, 149)
	// Byte 2 of the row covers x 16 to 23; 0x20 is the third bit from the left, hence x = 18.
	mask[40 * 10 + 2] = 0x20;   // (18, 10)
	Common::MemoryReadStream s(mask.data(), mask.size());
	ASSERT_TRUE(readRoomMask(s, engine->_roomMask));
	struct Case {
		int x, y;
		bool walkable;
	};
	// The last four points lie just outside the room and count as not walkable. Taken as an index,
	// (320, 149) would be byte 6000, one past the end of the mask.
	const Case cases[] = {
		{ 0, 0, true }, { 1, 0, false }, { 319, 149, true }, { 318, 149, false }, { 18, 10, true }, { 17, 10, false },
		{ 19, 10, false }, { -1, 0, false }, { 320, 149, false }, { 0, 150, false }, { 0, -1, false },
	};
	for (const Case &c : cases)
		EXPECT_EQ(engine->walkIsPixelWalkable(c.x, c.y), c.walkable) << c.x << "," << c.y;
	// Only 100 of the 6000 bytes are on offer: readRoomMask reports failure, and pixel (0, 0) is
	// still walkable afterwards.
	Common::MemoryReadStream shortMask(mask.data(), 100);
	EXPECT_FALSE(readRoomMask(shortMask, engine->_roomMask));
	EXPECT_TRUE(engine->walkIsPixelWalkable(0, 0));
}

TEST_F(FrellingtonRooms, MaskAreasOpenAndClosePassages) {
	Common::MemoryReadStream s(writeMask(true).data(), 6000);
	const Bytes all = writeMask(true);
	Common::MemoryReadStream full(all.data(), all.size());
	ASSERT_TRUE(readRoomMask(full, engine->_roomMask));
	// With true the area is closed, with false it is opened, and both corners belong to it. The
	// edge at x = 180 falls inside byte 22 (x 176 to 183), so 176 to 180 must close while 181 to
	// 183 stay open.
	engine->fillRoomMaskArea(0, 0, 180, 149, true);
	for (int y = 0; y < 150; y += 37) {
		EXPECT_FALSE(engine->walkIsPixelWalkable(0, y));
		EXPECT_FALSE(engine->walkIsPixelWalkable(180, y));
		EXPECT_TRUE(engine->walkIsPixelWalkable(181, y));
		EXPECT_TRUE(engine->walkIsPixelWalkable(319, y));
	}
	// Reopens four pixels of one row. They are the low half of byte 12, so x = 104, the first
	// pixel of byte 13, and the row below have to stay closed.
	engine->fillRoomMaskArea(100, 40, 103, 40, false);
	EXPECT_TRUE(engine->walkIsPixelWalkable(100, 40));
	EXPECT_TRUE(engine->walkIsPixelWalkable(103, 40));
	EXPECT_FALSE(engine->walkIsPixelWalkable(104, 40));
	EXPECT_FALSE(engine->walkIsPixelWalkable(100, 41));
	// A rectangle reaching past the room is kept inside it.
	engine->fillRoomMaskArea(300, 140, 400, 200, true);
	EXPECT_FALSE(engine->walkIsPixelWalkable(319, 149));
}

TEST_F(FrellingtonRooms, TimersFireAtOnceThenEveryDelay) {
	// The arguments are the timer's index, its delay in milliseconds and the starting value of its
	// counter.
	engine->setAnimationTimer(0, 200, 0);
	engine->setAnimationTimer(3, 50, 7);
	// The first update fires both timers at once but leaves the counters at their starting values,
	// 0 and 7.
	engine->updateAnimationTimers();
	EXPECT_TRUE(engine->isAnimationTimerExpired(0));
	EXPECT_EQ(engine->getAnimationTimerCounter(0), 0);
	EXPECT_EQ(engine->getAnimationTimerCounter(3), 7);
	// At 199 ms timer 0 is 1 ms short of its delay, while timer 3 has passed three delays of 50
	// ms. It still counts one step, 7 to 8: a late update does not catch up. The expired state of
	// timer 0 from the first update is gone too.
	host->advanceTime(199);
	engine->updateAnimationTimers();
	EXPECT_FALSE(engine->isAnimationTimerExpired(0));
	EXPECT_TRUE(engine->isAnimationTimerExpired(3));
	EXPECT_EQ(engine->getAnimationTimerCounter(3), 8);
	host->advanceTime(1);
	engine->updateAnimationTimers();
	EXPECT_TRUE(engine->isAnimationTimerExpired(0));
	EXPECT_EQ(engine->getAnimationTimerCounter(0), 1);
	// Timers that were never set are not expired and count 0.
	EXPECT_FALSE(engine->isAnimationTimerExpired(4));
	EXPECT_EQ(engine->getAnimationTimerCounter(9), 0);
}

TEST_F(FrellingtonRooms, TimersDoNotCountTheHostsMenu) {
	// The cloud's 4 s step, then the host's menu read for 10 s in a short wait of the room:
	// the step is still 3.9 s away when the menu closes.
	engine->setAnimationTimer(0, 4000, 0);
	// Uses up the firing that comes at once, so that the full 4 s delay is measured from here.
	engine->updateAnimationTimers();
	Common::Event menuKey(Common::EVENT_KEYDOWN);
	menuKey.kbd = Common::KeyState(Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	host->system().queueEvent(menuKey);
	{
		Testing::HeldDialogs menu(host->system(), 10000);
		// The clock moves on by about 10100 ms in this call, of which only the 100 ms of the wait
		// may count for the timer.
		engine->waitMillis(100);
		EXPECT_EQ(menu.held, 1u);
	}
	engine->updateAnimationTimers();
	EXPECT_FALSE(engine->isAnimationTimerExpired(0));
	EXPECT_EQ(engine->getAnimationTimerCounter(0), 0);
	// 100 + 3900 reaches the 4000 ms of the delay exactly.
	host->advanceTime(3900);
	engine->updateAnimationTimers();
	EXPECT_TRUE(engine->isAnimationTimerExpired(0));
	EXPECT_EQ(engine->getAnimationTimerCounter(0), 1);
}

TEST_F(FrellingtonRooms, AnimationSpritesAreLoadedDrawnAndFreed) {
	Common::Array<GxlMember> frames;
	// Makes dog0, dog1 and dog2 in colours 10, 11 and 12, so a drawn pixel names its frame.
	for (int i = 0; i < 3; i++)
		frames.push_back(pcxMember(Common::String::format("dog%d", i), solidPcx(4, 4, (byte)(10 + i))));
	ASSERT_TRUE(writeRoom(*host, 6, frames, writeMask(true)));
	// The sprites come out of the open room archive, so it has to be opened before they are
	// loaded.
	engine->openRoomLibrary(6);
	// Three frames from slot 5 on fill slots 5, 6 and 7; slot 7 therefore holds dog2 in colour 12.
	engine->loadAnimationSpriteRange(5, "dog", 3);
	ASSERT_TRUE((bool)engine->_animationSprites[7]);
	EXPECT_FALSE((bool)engine->_animationSprites[8]);
	engine->drawAnimationSprite(7, 30, 40);
	EXPECT_TRUE(engine->_animationsRedrawActors);
	// The sprite is 4 by 4 and drawn at (30, 40), so (33, 43) is its last pixel.
	EXPECT_EQ(background(33, 43), 12);
	engine->startRoomAnimations();
	EXPECT_TRUE(engine->_roomAnimationsActive);
	engine->stopRoomAnimations();
	EXPECT_FALSE(engine->_roomAnimationsActive);
	// Stopping the animations frees the sprites in all the slots looked at here, not just the
	// three that were loaded.
	for (int i = 0; i < 20; i++)
		EXPECT_FALSE((bool)engine->_animationSprites[i]) << i;
}

TEST_F(FrellingtonRooms, APendingRoomEventRunsOnce) {
	engine->_roomEventNum = 3;
	engine->handleRoomEvent();
	EXPECT_EQ(engine->_roomEventNum, 0);
	// With 0 no event is pending, and the second call leaves it so.
	engine->handleRoomEvent();
	EXPECT_EQ(engine->_roomEventNum, 0);
}

// A scroll picture whose strip k (8 columns) has colour 1 + k.
GxlMember scrollPicture(const char *name, int width) {
	Bytes pixels(width * 150);
	for (int y = 0; y < 150; y++)
		for (int x = 0; x < width; x++)
			pixels[y * width + x] = (byte)(1 + x / 8);
	return pcxMember(name, writePcx(width, 150, pixels, testPalette()));
}

TEST_F(FrellingtonRooms, ARightScrollOf112PixelsTakes14Steps) {
	Common::Array<GxlMember> pictures;
	pictures.push_back(scrollPicture("scroll", 112));
	ASSERT_TRUE(writeRoom(*host, 14, pictures, writeMask(true)));
	// Room 19's mask is fully closed and room 14's fully open, so one pixel tells later which of
	// them is loaded.
	ASSERT_TRUE(writeRoom(*host, 19, Common::Array<GxlMember>(), writeMask(false)));
	engine->changeRoom(14);
	// Colour 200 marks the old picture. It is painted after changeRoom, which loads a background
	// of its own, and no strip of the scroll picture uses it.
	engine->_backgroundSurface->fillRect(0, 0, 320, 150, 200);
	engine->_bexelX = 200;
	engine->_fennickX = 250;
	engine->_hoverObjectNumber = 230;
	engine->loadScrollSprite();
	ASSERT_TRUE((bool)engine->_backgroundScrollSurface);
	EXPECT_EQ(engine->_scrollWidth, 112);
	EXPECT_EQ(engine->_scrollRemaining, 112);
	EXPECT_TRUE(engine->_scrollDirection);
	int steps = 0;
	// The limit of 100 keeps a scroll that never finishes from hanging the test.
	while (engine->_scrollRemaining > 0 && steps < 100) {
		engine->scrollRoom();
		steps++;
	}
	EXPECT_EQ(steps, 14);
	EXPECT_EQ(engine->_scrollRemaining, 0);
	EXPECT_FALSE((bool)engine->_backgroundScrollSurface);
	// Both actors move with the picture, 14 steps of 8 pixels to the left.
	EXPECT_EQ(engine->_bexelX, 200 - 112);
	EXPECT_EQ(engine->_fennickX, 250 - 112);
	// 104 = 13 * 8 is where the last of the 14 strips begins.
	EXPECT_EQ(engine->_scrollPosition, 104);
	// The old picture moved 112 to the left; the scroll picture fills the right 112 columns.
	EXPECT_EQ(background(207, 75), 200);
	// The new part starts at column 320 - 112 = 208, and the + 3 samples inside a strip. For k =
	// 13 that is column 315 in colour 14.
	for (int k = 0; k < 14; k++)
		EXPECT_EQ(background(208 + 8 * k + 3, 75), 1 + k) << k;

	// The archive and the mask are now room 19's, but the scrolled picture stays, and the room
	// change is not added to _roomChangeCount.
	engine->changeRoomScrolling();
	EXPECT_EQ(engine->_currentRoomNumber, 19);
	EXPECT_EQ(engine->_scrollPosition, 0);
	EXPECT_EQ(engine->_scrollWidth, 0);
	EXPECT_FALSE(engine->walkIsPixelWalkable(10, 10));
	EXPECT_EQ(background(315, 75), 1 + 13); // the background is not reloaded
	EXPECT_EQ(engine->_roomChangeCount, 1);
}

TEST_F(FrellingtonRooms, ALeftScrollFeedsThePictureInFromItsRightEdge) {
	Common::Array<GxlMember> none;
	ASSERT_TRUE(writeRoom(*host, 19, none, writeMask(true)));
	Common::Array<GxlMember> r14;
	// Here the scroll picture is the whole background of the room being entered, 320 wide, of
	// which only the 112 columns on the left come into view.
	ASSERT_TRUE(host->writeGameFile("r14.GXL", writeGxl(Common::Array<GxlMember>(1, scrollPicture("backg", 320))).data(),
	                                writeGxl(Common::Array<GxlMember>(1, scrollPicture("backg", 320))).size()));
	ASSERT_TRUE(host->writeGameFile("r14.msk", writeMask(true).data(), 6000));
	engine->changeRoom(19);
	engine->_backgroundSurface->fillRect(0, 0, 320, 150, 200);
	engine->_bexelX = 100;
	engine->_hoverObjectNumber = 270;
	engine->loadScrollSprite();
	EXPECT_FALSE(engine->_scrollDirection);
	for (int i = 0; i < 14; i++)
		engine->scrollRoom();
	EXPECT_EQ(engine->_bexelX, 212);
	EXPECT_FALSE((bool)engine->_backgroundScrollSurface);
	// Strip 13, columns 104 to 111, comes in first and strip 0 last, so the strips end up in their
	// own order at the left edge.
	for (int k = 0; k < 14; k++)
		EXPECT_EQ(background(8 * k + 3, 75), 1 + k) << k;
	// Column 112 is the first of the old picture, moved there from column 0.
	EXPECT_EQ(background(112, 75), 200);
	engine->changeRoomScrolling();
	EXPECT_EQ(engine->_currentRoomNumber, 14);
}

TEST_F(FrellingtonRooms, OtherObjectsSetUpNoScroll) {
	ASSERT_TRUE(writeRoom(*host, 14, Common::Array<GxlMember>(), writeMask(true)));
	engine->changeRoom(14);
	// A leftover position shows that loadScrollSprite clears the scroll state even when the object
	// starts no scroll.
	engine->_scrollPosition = 40;
	engine->_hoverObjectNumber = 231;
	engine->loadScrollSprite();
	EXPECT_EQ(engine->_scrollPosition, 0);
	EXPECT_EQ(engine->_scrollWidth, 0);
	EXPECT_FALSE((bool)engine->_backgroundScrollSurface);
}

TEST_F(FrellingtonRooms, AfterAScrollTheOtherActorIsPlacedInTheNewRoom) {
	struct Case {
		int room, hover, actor;
		int newRoom;
		int bexelX, bexelY, fennickX, fennickY;
	};
	// Rooms 22, 32 and 33 get the pictures that entering them asks for.
	ASSERT_TRUE(writeRoom(*host, 22, blankPictures({ "chairs" }), writeMask(true)));
	ASSERT_TRUE(writeRoom(*host, 32, blankPictures({ "wall", "wall2" }), writeMask(true)));
	ASSERT_TRUE(writeRoom(*host, 33, blankPictures({ "wall" }), writeMask(true)));
	// The current actor (1 is Bexel, 0 is Fennick) keeps its position, and the other one is put at
	// the new room's entry. In the second row Bexel stays at (90, 100) and Fennick goes to (319,
	// 131); in the third the parts are swapped. The last three rows move neither.
	const Case cases[] = {
		{ 21, 284, 1, 8, 90, 100, 5, 130 },
		{ 21, 285, 1, 22, 90, 100, 319, 131 },
		{ 21, 285, 0, 22, 319, 131, 95, 101 },
		{ 22, 291, 1, 21, 90, 100, 2, 131 },
		{ 8, 172, 0, 21, 319, 131, 95, 101 },
		{ 14, 230, 1, 19, 90, 100, 95, 101 },
		{ 32, 346, 0, 33, 90, 100, 95, 101 },
		{ 33, 348, 1, 32, 90, 100, 95, 101 },
	};
	for (const Case &c : cases) {
		// Writing these three again without pictures would replace the archives made above.
		if (c.newRoom != 22 && c.newRoom != 32 && c.newRoom != 33) {
			ASSERT_TRUE(writeRoom(*host, c.newRoom, Common::Array<GxlMember>(), writeMask(true)));
		}
		engine->_currentRoomNumber = c.room;
		engine->_hoverObjectNumber = c.hover;
		engine->_currentActorNum = c.actor;
		engine->_bexelX = 90;
		engine->_bexelY = 100;
		engine->_fennickX = 95;
		engine->_fennickY = 101;
		// Set to a value other than 0, so that the reset at the end of the loop can be seen.
		engine->_scrollWidth = 320;
		engine->changeRoomScrolling();
		EXPECT_EQ(engine->_currentRoomNumber, c.newRoom) << c.room << "/" << c.hover;
		EXPECT_EQ(engine->_roomGxlName, Common::String::format("r%02d", c.newRoom)) << c.room;
		EXPECT_EQ(engine->_bexelX, c.bexelX) << c.room << "/" << c.hover;
		EXPECT_EQ(engine->_bexelY, c.bexelY) << c.room << "/" << c.hover;
		EXPECT_EQ(engine->_fennickX, c.fennickX) << c.room << "/" << c.hover;
		EXPECT_EQ(engine->_fennickY, c.fennickY) << c.room << "/" << c.hover;
		EXPECT_EQ(engine->_scrollWidth, 0);
	}
}

} // End of anonymous namespace
