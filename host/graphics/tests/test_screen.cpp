#include <gtest/gtest.h>
#include "fake_system.h"
#include "graphics/screen.h"
#include "graphics/cursorman.h"
#include "graphics/framelimiter.h"
#include "graphics/palette.h"

using Graphics::PixelFormat;
using GraphicsTest::FakeSystem;

namespace {

TEST(DirtyRects, MergeTouchingAndOverlappingKeepSeparateOnes) {
	struct Case {
		const char *name;
		Common::Array<Common::Rect> add;
		Common::Array<Common::Rect> expected;
	} cases[] = {
		{"separate", {Common::Rect(0, 0, 5, 5), Common::Rect(10, 10, 12, 12)}, {Common::Rect(0, 0, 5, 5), Common::Rect(10, 10, 12, 12)}},
		{"overlapping", {Common::Rect(0, 0, 5, 5), Common::Rect(3, 3, 8, 8)}, {Common::Rect(0, 0, 8, 8)}},
		{"sharing an edge", {Common::Rect(0, 0, 5, 5), Common::Rect(5, 2, 9, 7)}, {Common::Rect(0, 0, 9, 7)}},
		{"corner only", {Common::Rect(0, 0, 5, 5), Common::Rect(5, 5, 9, 9)}, {Common::Rect(0, 0, 5, 5), Common::Rect(5, 5, 9, 9)}},
		{"contained", {Common::Rect(0, 0, 10, 10), Common::Rect(2, 2, 4, 4)}, {Common::Rect(0, 0, 10, 10)}},
		{"containing", {Common::Rect(2, 2, 4, 4), Common::Rect(6, 6, 7, 7), Common::Rect(0, 0, 10, 10)}, {Common::Rect(0, 0, 10, 10)}},
		// The third joins the first two, whose union then covers nothing else.
		{"chain", {Common::Rect(0, 0, 2, 2), Common::Rect(8, 0, 10, 2), Common::Rect(1, 0, 9, 1)}, {Common::Rect(0, 0, 10, 2)}},
		// The union with the second reaches up to the first, which the new one does not touch.
		{"grown over one passed by", {Common::Rect(1, 0, 2, 3), Common::Rect(4, 3, 6, 5), Common::Rect(0, 4, 5, 5)},
		 {Common::Rect(0, 0, 6, 5)}},
		{"empty ignored", {Common::Rect(3, 3, 3, 8)}, {}},
	};
	for (const Case &c : cases) {
		Graphics::DirtyRectList l;
		for (const Common::Rect &r : c.add)
			l.add(r);
		Common::Array<Common::Rect> got(l.begin(), l.end());
		ASSERT_EQ(got.size(), c.expected.size()) << c.name;
		for (const Common::Rect &e : c.expected)
			EXPECT_TRUE(got.contains(e)) << c.name;
	}
}

TEST(Screen, TakesTheSystemModeAndPresentsOnlyDirtyAreas) {
	FakeSystem sys(64, 40, PixelFormat::createFormatRGB565());
	Graphics::Screen screen;
	EXPECT_EQ(screen.w, 64);
	EXPECT_EQ(screen.h, 40);
	EXPECT_EQ(screen.format, PixelFormat::createFormatRGB565());
	EXPECT_FALSE(screen.isDirty());

	screen.fillRect(Common::Rect(2, 2, 10, 6), 0x1234);
	screen.fillRect(Common::Rect(8, 4, 12, 9), 0x4321);
	screen.setPixel(60, 35, 0xFFFF);
	// Drawing reaches the system only at update.
	EXPECT_EQ(sys._screen.getPixel(3, 3), 0u);
	screen.update();
	EXPECT_EQ(sys._updates, 1);
	ASSERT_EQ(sys._copies.size(), 2u);
	EXPECT_TRUE(sys._copies.contains(Common::Rect(2, 2, 12, 9)));
	EXPECT_TRUE(sys._copies.contains(Common::Rect(60, 35, 61, 36)));
	EXPECT_EQ(sys._screen.getPixel(3, 3), 0x1234u);
	EXPECT_EQ(sys._screen.getPixel(11, 8), 0x4321u);
	EXPECT_EQ(sys._screen.getPixel(60, 35), 0xFFFFu);
	EXPECT_FALSE(screen.isDirty());

	// Nothing dirty: no copy, but the display is still updated.
	sys._copies.clear();
	screen.update();
	EXPECT_TRUE(sys._copies.empty());
	EXPECT_EQ(sys._updates, 2);

	screen.makeAllDirty();
	screen.addDirtyRect(Common::Rect(-10, -10, 5, 5));
	screen.update();
	ASSERT_EQ(sys._copies.size(), 1u);
	EXPECT_EQ(sys._copies[0], Common::Rect(0, 0, 64, 40));

	Graphics::Screen sized(16, 8);
	EXPECT_EQ(sized.w, 16);
	EXPECT_TRUE(sized.format.isCLUT8());
}

// Every pixel of r, row by row or column by column.
Common::Array<Common::Point> boxPixels(const Common::Rect &r, bool byColumns) {
	Common::Array<Common::Point> out;
	for (int a = 0; a < (byColumns ? r.width() : r.height()); a++)
		for (int b = 0; b < (byColumns ? r.height() : r.width()); b++)
			out.push_back(byColumns ? Common::Point(r.left + a, r.top + b) : Common::Point(r.left + b, r.top + a));
	return out;
}

TEST(Screen, PixelsDrawnOneByOneReachTheSystemAsTheAreasTheyCover) {
	Common::Array<Common::Point> rowThenBack = boxPixels(Common::Rect(0, 0, 10, 1), false);
	rowThenBack.push_back(Common::Point(40, 20));
	rowThenBack.push_back(Common::Point(10, 0));
	struct Case {
		const char *name;
		Common::Array<Common::Point> pixels;
		Common::Array<Common::Rect> expected;
		Common::Rect filledBefore; // filled before the pixels are drawn (colour 9 too)
		Common::Rect filledAfter;
	} cases[] = {
		{"box by rows", boxPixels(Common::Rect(10, 5, 30, 9), false), {Common::Rect(10, 5, 30, 9)}, {}, {}},
		{"box by columns", boxPixels(Common::Rect(10, 5, 30, 9), true), {Common::Rect(10, 5, 30, 9)}, {}, {}},
		{"apart", {Common::Point(1, 1), Common::Point(50, 30)}, {Common::Rect(1, 1, 2, 2), Common::Rect(50, 30, 51, 31)}, {}, {}},
		{"corner only", {Common::Point(1, 1), Common::Point(2, 2)}, {Common::Rect(1, 1, 2, 2), Common::Rect(2, 2, 3, 3)}, {}, {}},
		{"back beside an earlier run", rowThenBack, {Common::Rect(0, 0, 11, 1), Common::Rect(40, 20, 41, 21)}, {}, {}},
		{"a pixel joining two runs", {Common::Point(0, 0), Common::Point(2, 0), Common::Point(1, 0)}, {Common::Rect(0, 0, 3, 1)}, {}, {}},
		{"off the screen", {Common::Point(-1, 0), Common::Point(64, 0), Common::Point(5, 40), Common::Point(5, 5)},
		 {Common::Rect(5, 5, 6, 6)}, {}, {}},
		{"inside and beside an area drawn before", {Common::Point(5, 5), Common::Point(10, 5), Common::Point(10, 6)},
		 {Common::Rect(0, 0, 11, 10)}, Common::Rect(0, 0, 10, 10), {}},
		{"a row then an area beside it", boxPixels(Common::Rect(20, 3, 30, 4), false), {Common::Rect(20, 3, 30, 9)},
		 Common::Rect(), Common::Rect(20, 4, 30, 9)},
		{"a column then an area apart", boxPixels(Common::Rect(3, 3, 4, 8), true),
		 {Common::Rect(3, 3, 4, 8), Common::Rect(5, 3, 9, 8)}, Common::Rect(), Common::Rect(5, 3, 9, 8)},
	};
	for (const Case &c : cases) {
		FakeSystem sys(64, 40);
		Graphics::Screen screen;
		screen.fillRect(c.filledBefore, 9);
		for (const Common::Point &p : c.pixels)
			screen.setPixel(p.x, p.y, 9);
		screen.fillRect(c.filledAfter, 9);
		EXPECT_TRUE(screen.isDirty()) << c.name;
		screen.update();
		ASSERT_EQ(sys._copies.size(), c.expected.size()) << c.name;
		for (const Common::Rect &e : c.expected)
			EXPECT_TRUE(sys._copies.contains(e)) << c.name;
		for (const Common::Point &p : c.pixels) {
			if (screen.getBounds().contains(p)) {
				EXPECT_EQ(sys._screen.getPixel(p.x, p.y), 9u) << c.name;
			}
		}
		EXPECT_FALSE(screen.isDirty()) << c.name;
	}

	// Pixels not yet reported are dropped with the list.
	FakeSystem sys(64, 40);
	Graphics::Screen screen;
	screen.setPixel(3, 3, 9);
	screen.setPixel(4, 3, 9);
	screen.clearDirtyRects();
	EXPECT_FALSE(screen.isDirty());
	screen.update();
	EXPECT_TRUE(sys._copies.empty());

	// Freed or given other pixels while pixels are pending: drawing where they were stays off
	// the pixels it has now.
	screen.setPixel(20, 30, 9);
	screen.setPixel(21, 30, 9);
	screen.free();
	screen.setPixel(21, 30, 7);
	Graphics::Surface small;
	small.create(8, 8, PixelFormat::createFormatCLUT8());
	screen.create(64, 40);
	screen.setPixel(20, 4, 9);
	screen.setPixel(21, 4, 9);
	screen.setSurface(small);
	screen.setPixel(21, 4, 7);
	screen.setPixel(2, 2, 7);
	EXPECT_EQ(small.getPixel(2, 2), 7u);
	small.free();

	// Coordinates past 16 bits beside a pending pixel are off the screen, not that pixel again:
	// the screen's pixels lie at the start of rows 70000 bytes apart, so a write they made
	// would land inside the buffer.
	Common::Array<byte> wide(70000 * 2, 0);
	Graphics::Surface view;
	view.init(8, 2, 70000, wide.data(), PixelFormat::createFormatCLUT8());
	screen.setSurface(view);
	screen.setPixel(5, 0, 9);
	screen.setPixel(5 + 65536, 0, 7);
	screen.setPixel(5 - 65536, 0, 7);
	screen.setPixel(5, 65536, 7);
	EXPECT_EQ(wide[5], 9);
	for (size_t i = 0; i < wide.size(); i++) {
		if (i != 5) {
			ASSERT_EQ(wide[i], 0) << "byte " << i;
		}
	}
	screen.free();
}

TEST(Screen, PaletteIsThePaletteManagersPalette) {
	FakeSystem sys(8, 8);
	Graphics::Screen screen;
	byte pal[768];
	for (int i = 0; i < 768; i++)
		pal[i] = (byte)(i * 7);
	screen.setPalette(pal);
	EXPECT_EQ(0, memcmp(sys._palette, pal, 768));
	// Set through the manager, read through the screen.
	byte three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	sys.getPaletteManager()->setPalette(three, 100, 3);
	byte out[768];
	screen.getPalette(out);
	EXPECT_EQ(0, memcmp(out + 300, three, 9));
	EXPECT_EQ(out[0], pal[0]);
	byte part[6];
	screen.getPalette(part, 101, 2);
	EXPECT_EQ(0, memcmp(part, three + 3, 6));
	screen.setPalette(three, 254, 3); // clipped to the last two entries
	EXPECT_EQ(sys._palette[767], 6);
	screen.clearPalette();
	byte zero[768] = {0};
	EXPECT_EQ(0, memcmp(sys._palette, zero, 768));
}

TEST(Palette, SetGetResizeAndNearestColour) {
	Graphics::Palette p;
	EXPECT_EQ(p.size(), 256u);
	p.set(5, 10, 20, 30);
	byte r, g, b;
	p.get(5, r, g, b);
	EXPECT_EQ(r, 10);
	EXPECT_EQ(b, 30);
	p.resize(8);
	p.get(5, r, g, b);
	EXPECT_EQ(g, 20);
	p.get(300, r, g, b);
	EXPECT_EQ(r + g + b, 0);
	p.resize(256, false);
	p.get(5, r, g, b);
	EXPECT_EQ(r, 0);

	// Entry 1 is nearest to (100, 0, 0) by plain distance, entry 2 by the weighted ones (a red
	// error counts less than a green one).
	const byte pal[9] = {0, 0, 0, 100, 40, 0, 60, 0, 0};
	struct Case {
		Graphics::ColorDistanceMethod m;
		byte expected;
	} cases[] = {{Graphics::kColorDistanceNaive, 1}, {Graphics::kColorDistanceEuclidean, 2}};
	Graphics::PaletteLookup lookup(pal, 3);
	for (const Case &c : cases) {
		EXPECT_EQ(Graphics::findBestColor(pal, 3, 100, 0, 0, c.m), c.expected) << (int)c.m;
		EXPECT_EQ(lookup.findBestColor(100, 0, 0, c.m), c.expected) << (int)c.m;
	}
	EXPECT_EQ(Graphics::colorDistance(0, 0, 0, 1, 1, 1, Graphics::kColorDistanceEuclidean), 100u);
	// Ties go to the lowest index; a new palette clears the cache.
	const byte twins[6] = {9, 9, 9, 9, 9, 9};
	EXPECT_TRUE(lookup.setPalette(twins, 2));
	EXPECT_EQ(lookup.findBestColor(100, 0, 0), 0);
	EXPECT_FALSE(lookup.setPalette(twins, 2));
}

TEST(CursorManager, StackPassesTheTopCursorToTheSystem) {
	FakeSystem sys(8, 8);
	Graphics::CursorManager::destroy();
	byte a[4] = {1, 2, 3, 4}, b[9] = {5, 5, 5, 5, 0, 5, 5, 5, 5};
	CursorMan.pushCursor(a, 2, 2, 0, 1, 0);
	EXPECT_EQ(sys._cursorW, 2u);
	EXPECT_EQ(sys._cursorHotY, 1);
	CursorMan.pushCursor(b, 3, 3, 1, 1, 0);
	EXPECT_EQ(sys._cursorW, 3u);
	EXPECT_EQ(sys._cursorPixels[4], 0);
	CursorMan.replaceCursor(a, 2, 2, 1, 1, 4, false, nullptr, nullptr, 0x10000, 0x10000);
	EXPECT_EQ(CursorMan.getCursorCount(), 2u);
	EXPECT_EQ(sys._cursorKey, 4u);
	EXPECT_FALSE(sys._cursorDontScale);
	CursorMan.popCursor();
	EXPECT_EQ(sys._cursorHotX, 0);
	EXPECT_EQ(sys._cursorKey, 0u);
	// True-colour cursor pixels keep their format.
	PixelFormat rgba = PixelFormat::createFormatRGBA32();
	uint32 px[2] = {0xFF0000FF, 0};
	CursorMan.replaceCursor(px, 2, 1, 0, 0, 0, false, &rgba);
	EXPECT_TRUE(sys._cursorTrueColor);
	EXPECT_EQ(sys._cursorPixels.size(), 8u);
	// The pixels were copied: changing the caller's buffer changes nothing.
	px[0] = 0;
	CursorMan.popCursor();
	CursorMan.pushCursor(a, 2, 2, 0, 0, 0);
	CursorMan.popAllCursors();
	EXPECT_EQ(CursorMan.getCursorCount(), 0u);
	EXPECT_EQ(sys._cursorW, 0u);

	EXPECT_FALSE(CursorMan.showMouse(true));
	EXPECT_TRUE(sys._mouseVisible);
	EXPECT_TRUE(CursorMan.isVisible());
	EXPECT_TRUE(CursorMan.showMouse(false));
	EXPECT_FALSE(sys._mouseVisible);

	// The arrow: pushed with true, replacing the top with false.
	CursorMan.setDefaultArrowCursor(true);
	CursorMan.setDefaultArrowCursor(false);
	EXPECT_EQ(CursorMan.getCursorCount(), 1u);
	EXPECT_EQ(sys._cursorW, 11u);
	EXPECT_EQ(sys._cursorH, 16u);
	ASSERT_TRUE(sys._cursorTrueColor);
	ASSERT_EQ(sys._cursorPixels.size(), 11u * 16 * 4);
	EXPECT_EQ(READ_UINT32(&sys._cursorPixels[0]), rgba.RGBToColor(0, 0, 0)); // outline at the tip
	EXPECT_EQ(READ_UINT32(&sys._cursorPixels[4]), 0u);                      // transparent beside it
	EXPECT_EQ(READ_UINT32(&sys._cursorPixels[(2 * 11 + 1) * 4]), rgba.RGBToColor(255, 255, 255));
	EXPECT_EQ(sys._cursorKey, 0u);

	// Locked: the stack changes, the system sees it at unlock.
	int calls = sys._cursorCalls;
	EXPECT_FALSE(CursorMan.lock(true));
	CursorMan.pushCursor(b, 3, 3, 2, 2, 0);
	CursorMan.showMouse(true);
	EXPECT_EQ(sys._cursorCalls, calls);
	EXPECT_FALSE(sys._mouseVisible);
	EXPECT_TRUE(CursorMan.lock(false));
	EXPECT_EQ(sys._cursorW, 3u);
	EXPECT_TRUE(sys._mouseVisible);

	// Cursor palettes.
	byte grey[6] = {0, 0, 0, 128, 128, 128};
	CursorMan.replaceCursorPalette(grey, 254, 2);
	EXPECT_TRUE(sys._cursorPaletteOn);
	EXPECT_EQ(sys._cursorPalette[255 * 3], 128);
	CursorMan.disableCursorPalette(true);
	EXPECT_FALSE(sys._cursorPaletteOn);
	EXPECT_TRUE(CursorMan.isCursorPaletteDisabled());
	CursorMan.pushCursorPalette(grey, 0, 2);
	EXPECT_TRUE(sys._cursorPaletteOn);
	CursorMan.popCursorPalette();
	EXPECT_FALSE(sys._cursorPaletteOn);
	Graphics::CursorManager::destroy();
}

TEST(FrameLimiter, SleepsTheRestOfEachFrameOnTheSystemClock) {
	// The back ends present without waiting for vertical sync, so both flag values pace alike.
	for (bool deferToVsync : {true, false}) {
		SCOPED_TRACE(deferToVsync ? "defer to vsync" : "no vsync");
		FakeSystem sys(8, 8);
		sys._now = 0xFFFFFFF0u; // the clock wraps during the test
		Graphics::FrameLimiter limiter(&sys, 50, deferToVsync); // 20 ms frames
		EXPECT_EQ(limiter.startFrame(), 0u);
		struct Step {
			uint work;          // milliseconds the frame's work takes
			uint expectedSleep; // delay before the swap (0: none)
		} steps[] = {{5, 15}, {0, 20}, {19, 1}, {20, 0}, {35, 0}, {1, 19}};
		uint32 prevStart = sys._now;
		for (const Step &s : steps) {
			sys._now += s.work;
			sys._delays.clear();
			limiter.delayBeforeSwap();
			if (s.expectedSleep) {
				ASSERT_EQ(sys._delays.size(), 1u) << "work " << s.work;
				EXPECT_EQ(sys._delays[0], s.expectedSleep) << "work " << s.work;
			} else {
				EXPECT_TRUE(sys._delays.empty()) << "work " << s.work;
			}
			uint dt = limiter.startFrame();
			EXPECT_EQ(dt, (uint)(uint32)(sys._now - prevStart));
			EXPECT_EQ(dt, MAX(s.work, 20u));
			prevStart = sys._now;
		}
	}
	// 60 frames a second: 17 ms frames (1000 / 60 rounded).
	FakeSystem sys(8, 8);
	Graphics::FrameLimiter sixty(&sys, 60, true);
	sixty.startFrame();
	sixty.delayBeforeSwap();
	ASSERT_EQ(sys._delays.size(), 1u);
	EXPECT_EQ(sys._delays[0], 17u);
	// No system: nothing happens, no crash.
	Graphics::FrameLimiter none(nullptr, 60, false);
	EXPECT_EQ(none.startFrame(), 0u);
	none.delayBeforeSwap();
}

} // End of anonymous namespace
