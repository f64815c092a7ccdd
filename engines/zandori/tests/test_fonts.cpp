// The three game fonts: measures, glyph drawing, the large font's outline, and clipping.

#include <gtest/gtest.h>

#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/fonts.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Small font glyph c: row r holds c's bit pattern when r is even, nothing when odd. Large
// glyph g: the top-left pixel only.
void writeFonts(Testing::TestHost &host) {
	SparseFile four;
	ByteBuffer small;
	for (int c = 0; c < 256; c++)
		for (int r = 0; r < 8; r++)
			small.push_back(r % 2 == 0 ? (byte)c : 0);
	four.put(36658, small);
	ASSERT_TRUE(four.write(host.gameDir() + "/ORMUND.4"));
	SparseFile seven;
	ByteBuffer large = filled(4800, 0);
	for (int g = 0; g < 100; g++)
		large[g * 48] = 0x80;
	seven.put(32200, large);
	ASSERT_TRUE(seven.write(host.gameDir() + "/ORMUND.7"));
}

int count(const Graphics::ManagedSurface &s, uint32 colour) {
	int n = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			n += s.getPixel(x, y) == colour;
	return n;
}

TEST(ZandoriFonts, MeasuresAndDraws) {
	Testing::TestHost host;
	writeFonts(host);
	SmallFont small;
	DoubleSmallFont twice;
	LargeFont large;
	ASSERT_TRUE(small.load("ORMUND.4"));
	ASSERT_TRUE(twice.load("ORMUND.4"));
	ASSERT_TRUE(large.load("ORMUND.7"));
	EXPECT_EQ(80, small.getStringWidth("0123456789"));
	EXPECT_EQ(80, twice.getStringWidth("0123456789"));
	EXPECT_EQ(130, large.getStringWidth("0123456789"));
	EXPECT_EQ(8, small.getFontHeight());
	EXPECT_EQ(16, twice.getFontHeight());
	EXPECT_EQ(24, large.getFontHeight());

	Graphics::ManagedSurface s(40, 40);
	s.clear(9);
	// Glyph 0x81: the leftmost and rightmost bits of the even rows.
	small.drawChar(s.surfacePtr(), 0x81, 2, 3, 5);
	EXPECT_EQ(5u, s.getPixel(2, 3));
	EXPECT_EQ(5u, s.getPixel(9, 3));
	EXPECT_EQ(9u, s.getPixel(3, 3));
	EXPECT_EQ(9u, s.getPixel(2, 4));
	EXPECT_EQ(8, count(s, 5));
	// Doubled: each even row fills two rows.
	s.clear(9);
	twice.drawChar(s.surfacePtr(), 0x80, 0, 0, 5);
	EXPECT_EQ(5u, s.getPixel(0, 0));
	EXPECT_EQ(5u, s.getPixel(0, 1));
	EXPECT_EQ(9u, s.getPixel(0, 2));
	EXPECT_EQ(8, count(s, 5));

	// Large glyph 65 is cell 33: its one pixel at (1, 1) of the cell, outlined in colour 0.
	s.clear(9);
	large.drawChar(s.surfacePtr(), 65, 10, 10, 7);
	EXPECT_EQ(7u, s.getPixel(11, 11));
	EXPECT_EQ(1, count(s, 7));
	EXPECT_EQ(8, count(s, 0));
	EXPECT_EQ(0u, s.getPixel(10, 10));
	EXPECT_EQ(0u, s.getPixel(12, 12));
	for (uint32 code : { 31u, 132u, 300u }) {
		s.clear(9);
		large.drawChar(s.surfacePtr(), code, 10, 10, 7);
		EXPECT_EQ(40 * 40, count(s, 9)) << code;
	}
	s.clear(9);
	small.drawChar(s.surfacePtr(), 256, 0, 0, 5);
	EXPECT_EQ(40 * 40, count(s, 9));
}

TEST(ZandoriFonts, Clipping) {
	Testing::TestHost host;
	writeFonts(host);
	DoubleSmallFont twice;
	ASSERT_TRUE(twice.load("ORMUND.4"));
	// 15 rows: the last pair (rows 14 and 15) is not drawn.
	Graphics::ManagedSurface s(8, 15);
	s.clear(9);
	ByteBuffer all;
	twice.drawChar(s.surfacePtr(), 0xFF, 0, 0, 5);
	EXPECT_EQ(5u, s.getPixel(0, 12));
	EXPECT_EQ(5u, s.getPixel(0, 13));
	EXPECT_EQ(9u, s.getPixel(0, 14));
	SmallFont small;
	ASSERT_TRUE(small.load("ORMUND.4"));
	Graphics::ManagedSurface t(10, 8);
	t.clear(9);
	small.drawChar(t.surfacePtr(), 0xFF, 6, 0, 5);
	EXPECT_EQ(5u, t.getPixel(9, 0));
	// A missing file leaves the font empty: it draws nothing.
	LargeFont none;
	EXPECT_FALSE(none.load("ORMUND.9"));
	t.clear(9);
	none.drawChar(t.surfacePtr(), 65, 0, 0, 5);
	EXPECT_EQ(9u, t.getPixel(1, 1));
}

} // End of anonymous namespace
