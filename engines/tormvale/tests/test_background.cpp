/*
 * Checks how the engine places, redraws and scrolls a background picture, and how it finds click
 * boxes. The fixture writes a small game with five pictures of different sizes and starts an
 * engine on it. The tests then set engine fields and call its methods directly, without running
 * whole frames, and read the results from those fields and from screen pixels. One engine serves
 * all the cases of a test, so each table loop sets the picture or the camera anew before it
 * checks.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A picture whose pixel (x, y) is 1 + (x + y) % 200.
Bytes picture(uint16 w, uint16 h) {
	// The values run from 1 to 200 and are never 0, so a drawn pixel can be told from a cleared
	// screen. Along a row they also give the column: pixel (100, 0) is 101.
	Bytes pixels;
	for (uint y = 0; y < h; y++)
		for (uint x = 0; x < w; x++)
			pixels.push_back((byte)(1 + (x + y) % 200));
	return pictureBytes(w, h, pixels);
}

// Pictures of "SA02": slot 0 320 x 198, 1 640 x 316, 2 1280 x 316, 3 400 x 400, 4 1920 x 400.
class TormvaleBackground : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SA02", 0, picture(320, 198) }, { "SA02", 1, picture(640, 316) },
		                                { "SA02", 2, picture(1280, 316) }, { "SA02", 3, picture(400, 400) },
		                                { "SA02", 4, picture(1920, 400) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		// The engine was made by the host, so it goes before the base fixture takes the host down.
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	byte at(int x, int y) { return *(const byte *)engine->_screen->getScreen()->getBasePtr(x, y); }
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleBackground, PicturePlacement) {
	// Slot 0 fits the 640 x 316 area that starts at row 82, and sits in its middle: x = (640 -
	// 320) / 2 = 160, y = 82 + (316 - 198) / 2 = 141. Slot 1 fills the area exactly and so does
	// not scroll; slots 2 and 3 exceed it in one direction, and their draw size is cut to it
	// there.
	const struct {
		int16 slot;
		int16 drawX, drawY, drawW, drawH;
		bool small, scrollable;
	} cases[] = {
		{ 0, 160, 141, 320, 198, true, false },
		{ 1, 0, 82, 640, 316, false, false },
		{ 2, 0, 82, 640, 316, false, true },
		{ 3, 160, 82, 400, 316, false, true },
	};
	for (const auto &c : cases) {
		TormvaleEngine &e = *engine;
		// No clearBackground() between the cases: a new picture has to release the one before,
		// which the reference count after the loop relies on.
		e.setBackground("SA02", c.slot, 5);
		EXPECT_EQ(c.drawX, e._backgroundDrawX) << c.slot;
		EXPECT_EQ(c.drawY, e._backgroundDrawY) << c.slot;
		EXPECT_EQ(c.drawW, e._backgroundDrawWidth) << c.slot;
		EXPECT_EQ(c.drawH, e._backgroundDrawHeight) << c.slot;
		EXPECT_EQ(c.small, e._backgroundSmall) << c.slot;
		EXPECT_EQ(c.scrollable, e._backgroundScrollable) << c.slot;
		EXPECT_EQ(5, e._backgroundFlag);
		// Drawn at once: the picture's top-left pixel at the draw position.
		EXPECT_EQ(1, at(c.drawX, c.drawY)) << c.slot;
	}
	// Only one picture is held at a time.
	EXPECT_EQ(1, engine->_res->getRefCount(engine->_backgroundResourceIndex));
	engine->clearBackground(2);
	EXPECT_EQ(-1, engine->_backgroundResourceIndex);
	// The last picture was drawn from (160, 82), so a 0 here shows that clearing wipes the screen
	// too.
	EXPECT_EQ(0, at(160, 82));
	EXPECT_EQ(2, engine->_backgroundFlag);
}

TEST_F(TormvaleBackground, WhichPicturesAreRedrawnEveryFrame) {
	TormvaleEngine &e = *engine;
	// The small picture is redrawn even with scrolling on, the one that fits exactly is not
	// redrawn either way, and the wide one is redrawn only with scrolling off.
	const struct {
		int16 slot;
		bool scrolling;
		bool redrawn;
	} cases[] = { { 0, true, true }, { 1, true, false }, { 1, false, false }, { 2, true, false }, { 2, false, true } };
	for (const auto &c : cases) {
		e._scrollingEnabled = c.scrolling;
		e.setBackground("SA02", c.slot, 0);
		// setBackground() has already drawn the picture; without this clear the pixel would be 1
		// whether or not updateBackground() draws.
		e._screen->clear();
		e.updateBackground(false);
		EXPECT_EQ(c.redrawn ? 1 : 0, at(e._backgroundDrawX, e._backgroundDrawY)) << c.slot << " " << c.scrolling;
	}
	// A jump of the camera with no actor to follow redraws without centring.
	e._scrollingEnabled = true;
	e.setBackground("SA02", 2, 0);
	e._cameraX = 100;
	e.setCameraFollowsActor(-1);
	e._screen->clear();
	e.updateBackground(false);
	EXPECT_FALSE(e._cameraFollowJump);
	EXPECT_EQ(100, e._cameraX);
	// With the camera at 100 the left screen edge shows picture column 100: 1 + (100 + 0) % 200 =
	// 101.
	EXPECT_EQ(101, at(0, 82));
}

TEST_F(TormvaleBackground, Centring) {
	TormvaleEngine &e = *engine;
	// The point goes to the middle of the draw area, within the picture. Slot 2 at x 1200: 1200 -
	// 320 = 880, held to 1280 - 640 = 640. Slot 4 at y 300: 300 - 82 - 158 = 60; at y 900 the
	// result 660 is held to 400 - 316 = 84.
	const struct {
		int16 slot;
		int16 x, y;
		int16 cameraX, cameraY;
	} cases[] = {
		{ 2, 1200, 100, 640, 0 }, { 2, 500, 100, 180, 0 }, { 2, 100, 100, 0, 0 },
		{ 4, 1000, 300, 680, 60 }, { 4, 1000, 900, 680, 84 }, { 0, 1000, 900, 0, 0 },
	};
	for (const auto &c : cases) {
		e.setBackground("SA02", c.slot, 0);
		e.updateCameraPosition(c.x, c.y);
		EXPECT_EQ(c.cameraX, e._cameraX) << c.slot << " at " << c.x;
		EXPECT_EQ(c.cameraY, e._cameraY) << c.slot << " at " << c.y;
	}
}

TEST_F(TormvaleBackground, FollowingTheActor) {
	TormvaleEngine &e = *engine;
	e.setBackground("SA02", 4, 0); // 1920 x 400: draw size 640 x 316, margins 64 and 31
	// With scrolling on, the camera pages by half the width, 320, once the actor is past a margin:
	// 577 is beyond 640 - 64 = 576, while 576 is not. With scrolling off it moves half the actor's
	// distance from the middle: 640 + (500 - 320) / 2 = 730, and a distance of -1 rounds to no
	// move. Both stop at 0 and at 1920 - 640 = 1280.
	const struct {
		const char *name;
		bool scrolling;
		int16 cameraX;
		int16 rx; // the actor within the visible part
		int16 toX;
	} cases[] = {
		{ "page right", true, 640, 577, 960 },
		{ "page left", true, 640, 63, 320 },
		{ "inside the margins", true, 640, 64, 640 },
		{ "inside the right margin", true, 640, 576, 640 },
		{ "page right at the edge", true, 1100, 600, 1280 },
		{ "page left at the edge", true, 100, 10, 0 },
		{ "glide right", false, 640, 500, 730 },
		{ "glide by nothing", false, 640, 319, 640 },
		{ "glide left", false, 640, 100, 530 },
		{ "glide to the edge", false, 1270, 600, 1280 },
	};
	for (const auto &c : cases) {
		e._scrollingEnabled = c.scrolling;
		e._cameraX = c.cameraX;
		e._cameraY = 0;
		// The actor at the middle row of the visible part, so that y stays.
		e.followCameraTo(c.cameraX + c.rx, 82 + 158);
		EXPECT_EQ(c.toX, e._cameraX) << c.name;
		EXPECT_EQ(0, e._cameraY) << c.name;
	}
}

TEST_F(TormvaleBackground, ClickBoxes) {
	TormvaleEngine &e = *engine;
	e._clickBoxes.clear(); // the main menu's boxes
	const int16 a = e.addClickBox(100, 50, 20, 10, 3);
	EXPECT_EQ(20, e._clickBoxes[a].x1);
	EXPECT_EQ(10, e._clickBoxes[a].y1);
	EXPECT_EQ(100, e._clickBoxes[a].x2);
	EXPECT_EQ(50, e._clickBoxes[a].y2);
	const int16 b = e.addClickBox(50, 30, 200, 60, 4);
	// Point (60, 40) lies in both boxes. With -1 for the tag the box added first wins; another tag
	// limits the search to boxes that carry it.
	EXPECT_EQ(a, e.findClickBoxAtPos(60, 40, -1));
	EXPECT_EQ(b, e.findClickBoxAtPos(60, 40, 4));
	EXPECT_EQ(-1, e.findClickBoxAtPos(60, 40, 5));
	// All four edges belong to the box, so (20, 10) and (200, 60) hit and one pixel further out
	// misses.
	EXPECT_EQ(a, e.findClickBoxAtPos(20, 10, -1));
	EXPECT_EQ(-1, e.findClickBoxAtPos(19, 10, -1));
	EXPECT_EQ(b, e.findClickBoxAtPos(200, 60, -1));
	EXPECT_EQ(-1, e.findClickBoxAtPos(201, 60, -1));
	// Disabling hides a box from the search only; isPointInClickBox() still tests its rectangle.
	e._clickBoxes[a].enabled = false;
	EXPECT_EQ(b, e.findClickBoxAtPos(60, 40, -1));
	EXPECT_TRUE(e.isPointInClickBox(a, 60, 40));
	EXPECT_EQ(4, e.getClickBoxTag(b));
	// Two boxes exist already, so 108 more fill the 110 slots and the next one must be fatal.
	for (int i = 2; i < 110; i++)
		e.addClickBox(0, 0, 1, 1, 0);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.addClickBox(0, 0, 1, 1, 0); }, "No free slots found"));
}
