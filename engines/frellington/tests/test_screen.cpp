#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "testing/testing.h"

#include "frellington/screen.h"

using namespace Frellington;

namespace {

// A w x h picture whose pixel (x, y) is 1 + x + 10 * y (so its source position can be read back).
QJSurface numbered(int w, int h) {
	QJSurface s(w, h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			*(byte *)s.getBasePtr(x, y) = (byte)(1 + x + 10 * y);
	return s;
}

byte at(const Graphics::Surface &s, int x, int y) {
	return *(const byte *)s.getBasePtr(x, y);
}

int countNonZero(const Graphics::Surface &s) {
	int n = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			n += at(s, x, y) != 0;
	return n;
}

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
	EXPECT_EQ(host.frameCount(), before);
	EXPECT_NE(screen.vgaSurface(), nullptr);
	screen.endUpdate();
	EXPECT_EQ(host.frameCount(), before + 1);
	EXPECT_EQ(screen.vgaSurface(), nullptr);

	// A drawing operation on its own shows at once.
	screen.fillSquare(20, 20, 4, 5);
	EXPECT_EQ(host.frameCount(), before + 2);
	Graphics::Surface *vga = g_system->lockScreen();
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
	EXPECT_EQ(at(*screen.screenshot(), 9, 9), 4);
}

} // End of anonymous namespace
