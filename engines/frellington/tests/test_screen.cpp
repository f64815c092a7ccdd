/*
 * Checks pixel drawing on plain surfaces and on the game screen. The blit tests compare single
 * pixels and the count of non-zero ones, which works because a new surface is expected to be all
 * zero. The screen tests start a test host and 320x200 graphics before they make a Screen, then
 * read the result back from the host. One repeats each operation on a plain model surface and
 * compares the two pixel by pixel; the other follows nested updates through the host's frame
 * count.
 */
#include <gtest/gtest.h>

#include <functional>

#include "backends/graphics-init.h"
#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/media_writers.h"
#include "frellington/font.h"
#include "frellington/screen.h"

using namespace Frellington;

namespace {

// A w x h picture whose pixel (x, y) is 1 + x + 10 * y (so its source position can be read back).
QJSurface numbered(int w, int h) {
	// The value is cut to a byte and repeats in pictures wider than 10: (10, 0) and (0, 1) both
	// give 11. The 5x4, 9x9 and 30x12 pictures stay between 1 and 140, so this leaves no zero
	// pixel in them.
	QJSurface s(w, h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			*(byte *)s.getBasePtr(x, y) = (byte)(1 + x + 10 * y);
	return s;
}

byte at(const Graphics::Surface &s, int x, int y) {
	return *(const byte *)s.getBasePtr(x, y);
}

// Equals the number of pixels drawn only if the surface was zero before and the source has no
// zeros.
int countNonZero(const Graphics::Surface &s) {
	int n = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			n += at(s, x, y) != 0;
	return n;
}

// Expected counts are the visible width times the visible height. At (-2, -1) 3 columns and 3 rows
// remain, so 9 pixels; at (17, 8) 3 columns and 2 rows, so 6.
TEST(FrellingtonBlit, ClipsToTheDestination) {
	struct Case {
		const char *what;
		int x, y;
		int drawn;          // destination pixels written
		int probeX, probeY; // a destination pixel ...
		int expect;         // ... and its value (0: untouched)
	};
	// A 5x4 source onto a 20x10 destination.
	const Case cases[] = {
		{ "inside", 3, 2, 20, 3, 2, 1 },
		{ "left and top cut: source column 2 and row 1 at the corner", -2, -1, 9, 0, 0, 1 + 2 + 10 },
		{ "x = width: nothing", 20, 0, 0, 19, 0, 0 },
		{ "x = width - 1: one column", 19, 0, 4, 19, 3, 1 + 30 },
		{ "y = height - 1: one row", 0, 9, 5, 4, 9, 5 },
		{ "wholly left", -5, 0, 0, 0, 0, 0 },
		{ "wholly above", 0, -4, 0, 0, 0, 0 },
		{ "right and bottom cut", 17, 8, 6, 19, 9, 3 + 10 },
	};
	const QJSurface src = numbered(5, 4);
	for (const Case &c : cases) {
		QJSurface dst(20, 10);
		dst.drawSurface(&src, c.x, c.y);
		EXPECT_EQ(countNonZero(dst), c.drawn) << c.what;
		EXPECT_EQ(at(dst, c.probeX, c.probeY), c.expect) << c.what;
	}
}

// Only two source pixels are set. The 99 lands on the corner, while the 98 one column to its left
// would land at x = -1 and must appear nowhere, hence the count of 1.
TEST(FrellingtonBlit, DrawingAtMinusTenMinusFiveShowsSourceColumnTenRowFive) {
	QJSurface src(40, 30);
	*(byte *)src.getBasePtr(10, 5) = 99;
	*(byte *)src.getBasePtr(9, 5) = 98;
	QJSurface dst(320, 200);
	dst.drawSurface(&src, -10, -5);
	EXPECT_EQ(at(dst, 0, 0), 99);
	EXPECT_EQ(countNonZero(dst), 1);
}

TEST(FrellingtonBlit, TransparentLeavesColourZeroOut) {
	QJSurface dst(8, 8);
	// With 5 everywhere, a zero copied by mistake lowers the count from 64.
	dst.clear(5);
	QJSurface zero(8, 8);
	dst.drawSurfaceTransparent(&zero, 0, 0);
	EXPECT_EQ(countNonZero(dst), 64);
	EXPECT_EQ(at(dst, 7, 7), 5);
	QJSurface spot(8, 8);
	*(byte *)spot.getBasePtr(2, 3) = 9;
	dst.drawSurfaceTransparent(&spot, 0, 0);
	EXPECT_EQ(at(dst, 2, 3), 9);
	EXPECT_EQ(at(dst, 3, 3), 5);
	// Opaque copies the zeros too.
	dst.drawSurface(&spot, 0, 0);
	EXPECT_EQ(countNonZero(dst), 1);
	dst.drawSurface(nullptr, 0, 0);
	EXPECT_EQ(countNonZero(dst), 1);
}

// A destination pixel is read from the source at its position times the size ratio, rounded down,
// with no blending: halving reads every second pixel, doubling shows each one as a 2x2 block.
TEST(FrellingtonBlit, ScalingTakesOrRepeatsPixels) {
	const QJSurface src = numbered(40, 80);
	QJSurface half(20, 40);
	half.scaleSurface(&src);
	for (int y = 0; y < 40; y += 7)
		for (int x = 0; x < 20; x += 3)
			EXPECT_EQ(at(half, x, y), at(src, 2 * x, 2 * y)) << x << "," << y;
	QJSurface twice(80, 160);
	twice.scaleSurface(&src);
	for (int y = 0; y < 160; y += 5)
		for (int x = 0; x < 80; x += 3)
			EXPECT_EQ(at(twice, x, y), at(src, x / 2, y / 2)) << x << "," << y;
	// Five columns onto two: step 2 with remainder 1, so columns 0 and 2.
	const QJSurface five = numbered(5, 1);
	QJSurface two(2, 1);
	two.scaleSurface(&five);
	EXPECT_EQ(at(two, 0, 0), 1);
	EXPECT_EQ(at(two, 1, 0), 3);
}

// fillRect from (2, 2) to (5, 4) covers columns 2 to 4 and rows 2 to 3, 6 pixels. A 4x4 frame has
// 16 - 4 = 12 border pixels, and a square of 5 at (8, 8) keeps only the 2x2 part inside the
// surface.
TEST(FrellingtonBlit, RectanglesHaveExclusiveRightAndBottomEdges) {
	QJSurface s(10, 10);
	s.fillRect(2, 2, 5, 4, 3);
	EXPECT_EQ(countNonZero(s), 6);
	EXPECT_EQ(at(s, 4, 3), 3);
	EXPECT_EQ(at(s, 5, 3), 0);
	s.clear(0);
	s.frameRect(0, 0, 4, 4, 1);
	EXPECT_EQ(countNonZero(s), 12);
	EXPECT_EQ(at(s, 1, 1), 0);
	s.clear(0);
	s.fillSquare(8, 8, 5, 2);
	EXPECT_EQ(countNonZero(s), 4);
}

// Each drawing operation of the screen reaches the host screen, on a host screen that already
// showed a picture: afterwards the host screen holds what the same drawing gives on a copy of
// that picture, everywhere.
TEST(FrellingtonScreen, TheHostScreenShowsWhatEachOperationDrew) {
	Testing::TestHost host;
	initGraphics(320, 200);
	QJSurface model(320, 200);
	// Values run from 7 to 206, so no background pixel is 0 and an area that was wrongly blanked
	// shows up.
	for (int y = 0; y < 200; y++)
		for (int x = 0; x < 320; x++)
			*(byte *)model.getBasePtr(x, y) = (byte)(7 + (x * 3 + y * 5) % 200);
	g_system->copyRectToScreen(model.getPixels(), model.pitch, 0, 0, 320, 200);

	Common::Array<int> widths;
	widths.push_back(4);
	widths.push_back(6);
	widths.push_back(3);
	GFTFont font;
	{
		const FrellingtonFixtures::Bytes bytes = FrellingtonFixtures::writeGft('A', 'C', widths, 5);
		Common::MemoryReadStream s(bytes.data(), bytes.size());
		ASSERT_TRUE(font.loadFromStream(s));
	}
	QJSurface picture = numbered(30, 12);
	QJSurface holed = numbered(9, 9);
	*(byte *)holed.getBasePtr(4, 4) = 0;

	// Both functions draw the same thing, so the plain drawing functions serve as the reference
	// for the Screen methods.
	struct Case {
		const char *what;
		std::function<void(Screen &)> onScreen;
		std::function<void(Graphics::Surface &)> onModel;
	};
	// The cases run in this order on one screen and one model, so each starts from the picture the
	// earlier ones left.
	const Case cases[] = {
		{ "a picture", [&](Screen &s) { s.drawSurface(&picture, 40, 30); },
		  [&](Graphics::Surface &m) { drawSurfaceIntern(&m, &picture, 40, 30, false); } },
		{ "a picture over the top left corner", [&](Screen &s) { s.drawSurface(&picture, -10, -5); },
		  [&](Graphics::Surface &m) { drawSurfaceIntern(&m, &picture, -10, -5, false); } },
		{ "a picture over the bottom right corner", [&](Screen &s) { s.drawSurface(&picture, 305, 195); },
		  [&](Graphics::Surface &m) { drawSurfaceIntern(&m, &picture, 305, 195, false); } },
		{ "a picture with a hole", [&](Screen &s) { s.drawSurfaceTransparent(&holed, 100, 100); },
		  [&](Graphics::Surface &m) { drawSurfaceIntern(&m, &holed, 100, 100, true); } },
		{ "a frame", [&](Screen &s) { s.frameRect(200, 20, 260, 70, 3); },
		  [&](Graphics::Surface &m) { frameRectOn(&m, 200, 20, 260, 70, 3); } },
		{ "a square", [&](Screen &s) { s.fillSquare(150, 150, 6, 4); },
		  [&](Graphics::Surface &m) { fillRectOn(&m, 150, 150, 156, 156, 4); } },
		{ "a box", [&](Screen &s) { s.fillRect(10, 120, 90, 140, 5); },
		  [&](Graphics::Surface &m) { fillRectOn(&m, 10, 120, 90, 140, 5); } },
		{ "a line of text", [&](Screen &s) { s.drawText(&font, "ABCAB", 250, 90, 6); },
		  [&](Graphics::Surface &m) { font.drawText(&m, "ABCAB", 250, 90, 6); } },
		{ "wrapped text", [&](Screen &s) { s.drawWrappedText(&font, "AB CA BC AB CA", 20, 160, 30, 8); },
		  [&](Graphics::Surface &m) { font.drawWrappedText(&m, "AB CA BC AB CA", 20, 160, 30, 8); } },
		{ "pixels written on the screen's own picture",
		  [&](Screen &s) {
			  // The surface is there only while an update is open, so direct writes need this pair
			  // around them.
			  s.beginUpdate();
			  s.vgaSurface()->setPixel(300, 10, 9);
			  s.vgaSurface()->setPixel(5, 190, 9);
			  s.endUpdate();
		  },
		  [&](Graphics::Surface &m) {
			  m.setPixel(300, 10, 9);
			  m.setPixel(5, 190, 9);
		  } },
		{ "nested updates", [&](Screen &s) {
			  s.beginUpdate();
			  s.fillRect(60, 60, 70, 64, 10);
			  s.drawSurface(&picture, 270, 150);
			  s.endUpdate();
		  },
		  [&](Graphics::Surface &m) {
			  fillRectOn(&m, 60, 60, 70, 64, 10);
			  drawSurfaceIntern(&m, &picture, 270, 150, false);
		  } },
		{ "a cleared screen", [&](Screen &s) { s.clear(11); }, [&](Graphics::Surface &m) { fillRectOn(&m, 0, 0, 320, 200, 11); } },
		{ "a line of text on it", [&](Screen &s) { s.drawText(&font, "CAB", 0, 0, 12); },
		  [&](Graphics::Surface &m) { font.drawText(&m, "CAB", 0, 0, 12); } },
	};
	Screen screen;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		c.onScreen(screen);
		c.onModel(model);
		const Graphics::Surface *shown = g_system->lockScreen();
		// The count goes up at each mismatch, but its old value is 0 only at the first, so firstX
		// and firstY keep the first one in row order.
		int wrong = 0, firstX = -1, firstY = -1;
		for (int y = 0; y < 200; y++)
			for (int x = 0; x < 320; x++)
				if (at(*shown, x, y) != at(model, x, y) && wrong++ == 0) {
					firstX = x;
					firstY = y;
				}
		g_system->unlockScreen();
		EXPECT_EQ(0, wrong) << "first at " << firstX << "," << firstY;
	}
}

TEST(FrellingtonScreen, UpdatesNestAndShowOnceAtTheOuterEnd) {
	Testing::TestHost host;
	initGraphics(320, 200);
	Screen screen;
	const uint32 before = host.frameCount();

	screen.endUpdate(); // without an open update: nothing
	EXPECT_EQ(host.frameCount(), before);
	EXPECT_EQ(screen.updateCounter(), 0);

	screen.beginUpdate();
	screen.beginUpdate();
	EXPECT_NE(screen.vgaSurface(), nullptr);
	screen.fillRect(0, 0, 10, 10, 4);
	screen.endUpdate();
	// The inner end closes one of two levels: nothing is shown yet and the surface stays
	// available.
	EXPECT_EQ(host.frameCount(), before);
	EXPECT_NE(screen.vgaSurface(), nullptr);
	screen.endUpdate();
	EXPECT_EQ(host.frameCount(), before + 1);
	EXPECT_EQ(screen.vgaSurface(), nullptr);

	// A drawing operation on its own shows at once.
	screen.fillSquare(20, 20, 4, 5);
	EXPECT_EQ(host.frameCount(), before + 2);
	Graphics::Surface *vga = g_system->lockScreen();
	// (9, 9) and (23, 23) are the last pixels of the two shapes; (24, 23) is just past the square,
	// which spans 20 to 23.
	EXPECT_EQ(at(*vga, 9, 9), 4);
	EXPECT_EQ(at(*vga, 23, 23), 5);
	EXPECT_EQ(at(*vga, 24, 23), 0);
	g_system->unlockScreen();

	Testing::WarningLog log;
	screen.drawSurface(nullptr, 0, 0);
	screen.drawSurfaceTransparent(nullptr, 0, 0);
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_TRUE(log.messages[0].contains("drawSurface - Trying to draw on a null surface!"));

	screen.saveScreenshot();
	ASSERT_NE(screen.screenshot(), nullptr);
	EXPECT_EQ(screen.screenshot()->w, 320);
	// The 4 comes from the box filled inside the nested update, so the screenshot holds what is on
	// the screen.
	EXPECT_EQ(at(*screen.screenshot(), 9, 9), 4);
}

} // End of anonymous namespace
