#include <gtest/gtest.h>

#include "graphics/mactoolbox/cursor.h"

using Graphics::MacToolbox::Cursor;

// Image bits are black whatever the mask says; mask-only bits are white; the rest is transparent.
// The leftmost pixel is the high bit of its row.
TEST(MacToolboxCursor, RenderFromImageAndMask) {
	Cursor c;
	c.data[0] = 0x8001;
	c.mask[0] = 0xC000;
	c.mask[15] = 0x0001;
	c.render();
	const struct {
		int x, y;
		byte colour;
	} cases[] = {
		{ 0, 0, Cursor::kBlack },        { 1, 0, Cursor::kWhite },  { 2, 0, Cursor::kTransparent },
		{ 15, 0, Cursor::kBlack },       { 15, 15, Cursor::kWhite }, { 14, 15, Cursor::kTransparent },
		{ 0, 1, Cursor::kTransparent },
	};
	for (const auto &t : cases)
		EXPECT_EQ(t.colour, c.pixels()[t.y * 16 + t.x]) << t.x << "," << t.y;
}
