#include <gtest/gtest.h>

#include "lomvar/rects.h"

using namespace Lomvar;

// Left and top edges are inside, right and bottom edges outside.
TEST(LomvarRects, EdgesAndSizes) {
	const StaticRect strip = { 265, 414, 330, 452 };
	struct Case {
		int x, y;
		bool inside;
	} cases[] = {
		{ 265, 414, true }, { 329, 451, true }, { 330, 420, false }, { 300, 452, false }, { 264, 420, false },
		{ 300, 413, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.inside, strip.contains(Common::Point(c.x, c.y))) << c.x << "," << c.y;
		const StaticHitRect hit = { 265, 414, 330, 452 };
		EXPECT_EQ(c.inside, hit.contains(Common::Point(c.x, c.y))) << c.x << "," << c.y;
	}
	EXPECT_EQ(65, strip.width());
	EXPECT_EQ(38, strip.height());
	const Common::Rect r = strip;
	EXPECT_EQ(Common::Rect(265, 414, 330, 452), r);

	// A placeholder holds no point; widths are signed 16-bit and wrap.
	const StaticRect empty = { 0, 0, 0, 0 };
	EXPECT_FALSE(empty.contains(Common::Point(0, 0)));
	EXPECT_EQ(0, empty.width());
	const StaticRect wide = { -20000, 0, 20000, 1 };
	EXPECT_EQ(-25536, wide.width());
}

// The title's buttons: entry 0 is a placeholder, 1 to 4 at x 429, 162 x 32.
TEST(LomvarRects, TitleButtons) {
	EXPECT_EQ(50, kTitleButtonTable[0].id);
	EXPECT_TRUE(kTitleButtonTable[0].rect().isEmpty());
	const int tops[] = { 263, 302, 341, 386 };
	for (int i = 1; i <= 4; i++) {
		EXPECT_EQ(50 + i, kTitleButtonTable[i].id);
		EXPECT_EQ(Common::Rect(429, tops[i - 1], 591, tops[i - 1] + 32), kTitleButtonTable[i].rect());
	}
}

// A piece is copied only when its whole source lies inside the picture.
TEST(LomvarRects, PiecesInsideThePicture) {
	Graphics::Surface picture;
	picture.w = 456;
	picture.h = 272;
	EXPECT_TRUE(pieceFitsInside(picture, 304, 224, 152, 48));
	EXPECT_FALSE(pieceFitsInside(picture, 305, 224, 152, 48));
	EXPECT_FALSE(pieceFitsInside(picture, 304, 225, 152, 48));
	EXPECT_FALSE(pieceFitsInside(picture, -1, 0, 1, 1));
}
