// Text streams of the program file, the character mapping and the text drawing helpers.

#include <gtest/gtest.h>

#include "graphics/managed_surface.h"
#include "testing/testing.h"

#include "fixtures/fixed_font.h"
#include "fixtures/world_writer.h"
#include "zandori/resources.h"
#include "zandori/text.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Checks the text helpers by exact results: byte streams against the lines they split into, single
// characters against their mapped codes, and drawings by the box of pixels they leave on a cleared
// surface. The drawing tests share one measuring helper, so each must clear its surface, or draw
// in a new colour, before it measures again.
typedef Common::Array<Common::String> Lines;

TEST(ZandoriText, ProcessTextData) {
	struct Case {
		const char *name;
		ByteBuffer stream;
		bool map;
		Common::Array<Lines> groups;
	};
	// A group still open at the end survives only if the last byte is ordinary text. In A FD B C8
	// the stream ends on a line end, so B is lost; one more C keeps { B, C }. A byte consumed as
	// the colour after 0x08 does not count as text, so 08 C at the end adds no group.
	const Case cases[] = {
		{ "a line end and a group end", { 'A', 'B', 0xC8, 'C', 0xFD }, false, { { "AB", "C" } } },
		{ "empty lines are dropped by 0xB1", { 0xB1, 0xB1, 'A', 0xFD }, false, { { "A" } } },
		{ "empty lines are kept by 0xC8", { 0xC8, 0xC8, 'A', 0xFD }, false, { { "", "", "A" } } },
		{ "an open group is dropped after a control byte", { 'A', 0xFD, 'B', 0xC8 }, false, { { "A" } } },
		{ "an ordinary last byte closes the group", { 'A', 0xFD, 'B', 0xC8, 'C' }, false, { { "A" }, { "B", "C" } } },
		{ "colour change", { 0x08, 0x05, 'H', 'i', 0xFD }, false, { { Common::String("@\x05Hi") } } },
		{ "colour change skips two when an x follows", { 0x08, 0x05, 'a', 'x', 'x', 'B', 0xFD }, false,
		  { { Common::String("@\x05xB") } } },
		{ "zero bytes are ignored", { 'A', 0, 'B', 0xFD }, false, { { "AB" } } },
		{ "an empty group", { 0xFD }, false, { { "" } } },
		{ "mapping", { 125, 129, 0xFD }, true, { { Common::String("\xA1\x81") } } },
		{ "no mapping", { 125, 129, 0xFD }, false, { { Common::String("\x7D\x81") } } },
		{ "a colour change cut by the end", { 'A', 0xFD, 'B', 0x08 }, false, { { "A" } } },
		{ "a colour byte last", { 'A', 0xFD, 0x08, 'C' }, false, { { "A" } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const TextGroups groups = ResourceManager::processTextData(c.stream.data(), c.stream.size(), c.map);
		// Must stop the test on a mismatch, since the loop indexes the expected groups by the
		// actual count.
		ASSERT_EQ(c.groups.size(), groups.size());
		for (uint32 g = 0; g < groups.size(); g++)
			EXPECT_EQ(c.groups[g], groups[g]);
	}
}

TEST(ZandoriText, DecodeChar) {
	// Code 129 stays as it is although its neighbours 128 and 130 are mapped; 122 and 132 check
	// both outer ends of the range.
	const byte from[] = { 123, 124, 125, 126, 127, 128, 130, 131, 129, 122, 132, 65 };
	const byte to[] = { 160, 130, 161, 162, 163, 164, 173, 168, 129, 122, 132, 65 };
	for (uint i = 0; i < sizeof(from); i++) {
		SCOPED_TRACE(from[i]);
		EXPECT_EQ(to[i], decodeChar(from[i]));
	}
}

// The columns and rows a surface holds colour c in.
Common::Rect painted(const Graphics::ManagedSurface &s, byte c) {
	Common::Rect r;
	bool any = false;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			if (s.getPixel(x, y) == c) {
				// The first hit replaces the empty rectangle; extending that one would pull the
				// box to the origin.
				if (!any)
					r = Common::Rect(x, y, x + 1, y + 1);
				else
					r.extend(Common::Rect(x, y, x + 1, y + 1));
				any = true;
			}
	// Right and bottom are exclusive, and a colour that is not found gives an empty rectangle.
	return r;
}

TEST(ZandoriText, DrawTextKeepsTheTextOnTheScreen) {
	Testing::TestHost host;
	FixedFont font(10, 20);
	struct Case {
		int x, y;
		int screenX, screenY;   // first form, centred in a 100-pixel field
		int scratchX, scratchY; // second form
	};
	// Both forms stop two columns short of the right edge: 640 - 2 - 100 = 538. At the bottom the
	// first form allows 400 - 20 = 380, the second only 378.
	const Case cases[] = {
		{ 600, 100, 538, 100, 538, 100 },
		{ 100, 390, 100, 380, 100, 378 },
		{ -5, -7, 0, 0, 0, 0 },
		{ 10, 10, 10, 10, 10, 10 },
	};
	const Common::String text = "0123456789"; // 100 pixels wide, 20 high
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x * 1000 + c.y);
		Graphics::ManagedSurface screen(640, 400);
		screen.clear(0);
		drawTextOnScreen(screen, font, text, c.x, c.y, 100, 7);
		EXPECT_EQ(Common::Rect(c.screenX, c.screenY, c.screenX + 100, c.screenY + 20), painted(screen, 7));

		Graphics::ManagedSurface target(640, 400);
		target.clear(0);
		// The text is wider than the 30 passed here, yet all 100 pixels are expected.
		drawText(target, font, text, c.x, c.y, 30, 9, Graphics::kTextAlignLeft);
		EXPECT_EQ(Common::Rect(c.scratchX, c.scratchY, c.scratchX + 100, c.scratchY + 20), painted(target, 9));
	}
	// The first form centres a short text in its field.
	Graphics::ManagedSurface screen(640, 400);
	screen.clear(0);
	drawTextOnScreen(screen, font, "ab", 100, 50, 100, 7);
	// Two characters take 20 pixels, so the text starts at 100 + (100 - 20) / 2 = 140.
	EXPECT_EQ(Common::Rect(140, 50, 160, 70), painted(screen, 7));
}

TEST(ZandoriText, JoinsAndMarks) {
	EXPECT_EQ("a, b, c", joinStrings(Lines{ "a", "b", "c" }, ", "));
	EXPECT_EQ("", joinStrings(Lines(), ", "));
	EXPECT_EQ("x", joinStrings(Lines{ "x" }, "-"));

	Testing::TestHost host;
	Graphics::ManagedSurface s(640, 400);
	s.clear(0);
	drawRect(s, 10, 20, 5, 4, 3);
	// Both far edges are drawn, so a width of 5 covers columns 10 to 15; the pixel inside stays
	// clear.
	EXPECT_EQ(Common::Rect(10, 20, 16, 25), painted(s, 3));
	EXPECT_EQ(0u, s.getPixel(12, 22));
	s.clear(0);
	drawPos(s, 100, 100, 6);
	EXPECT_EQ(Common::Rect(97, 97, 104, 104), painted(s, 6));
	s.clear(0);
	// Columns 640 and -1 lie just outside the surface. The mark reaches three pixels each way, but
	// nothing of it may appear when its centre is off the surface.
	drawPos(s, 640, 10, 6);
	drawPos(s, -1, 10, 6);
	EXPECT_TRUE(painted(s, 6).isEmpty());
}

} // End of anonymous namespace
