// The console's text printer: control codes, print delays, glyph drawing into the text layer's
// tiles and the rows it reports changed.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/recording_parts.h"
#include "veltrink/text_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// 102 glyphs: each has its top-left and bottom-right pixels set, and advances 5, 6 or 7 pixels.
struct Printer {
	// The log comes first because the animator records into it, and the text printer is given the
	// animator's address.
	Log log;
	RecAnimator animator{log};
	TextRenderer_SCD text{&animator};
	// 102 glyphs of 8 bytes, one byte a pixel row with the leftmost pixel in the top bit.
	uint8 font[816];
	uint8 widths[102];
	// A member and not a local of print(), so the stream is still there when a later draw() reads
	// on. The next print() overwrites it.
	Common::Array<uint8> bytes;

	Printer() {
		for (int g = 0; g < 102; g++) {
			memset(font + 8 * g, 0, 8);
			font[8 * g] = 0x80;
			font[8 * g + 7] = 0x01;
			// Glyph 0 is character 0x20, so '!' is glyph 1 and 6 wide, '"' is 7, 'A' (glyph 33) is
			// 5 and 'B' is 6.
			widths[g] = (uint8)(5 + g % 3);
		}
		text.setFont(font, sizeof(font));
		text.setCharWidthTable(widths, sizeof(widths));
	}
	// No length is handed over, so a stream needs its closing 0xFF.
	void print(std::initializer_list<int> stream) {
		bytes.clear();
		for (int b : stream)
			bytes.push_back((uint8)b);
		text.enqueuePrintJob(bytes.data());
	}
	// The 4-bit pixel at (x, y) of the layer: 32 tiles of 32 bytes a tile row, 4 bytes a pixel
	// row, the left pixel in the high nibble.
	int pixel(int x, int y) const {
		// For (23, 15): tile row 1 gives 1024, pixel row 7 gives 28, tile column 2 gives 64 and
		// pixel 7 gives 3, so byte 1119; x is odd, so the low nibble.
		const uint8 b = animator.text[(y / 8) * 1024 + (y % 8) * 4 + (x / 8) * 32 + (x % 8) / 2];
		return (x & 1) ? b & 0x0F : b >> 4;
	}
	Log uploads() const {
		Log l;
		for (const Common::String &s : log)
			if (s.hasPrefix("an.renderText"))
				l.push_back(s);
		return l;
	}
};

TEST(VeltrinkText, PrintsAtTheGivenPositionInItsColour) {
	Printer p;
	p.print({0xFE, 0x1B, 0xFB, 0x10, 0x08, 'A', 0xFF});
	EXPECT_TRUE(p.text.needsPrint());
	p.text.draw();
	EXPECT_FALSE(p.text.needsPrint());
	EXPECT_EQ(0xB, p.pixel(16, 8));
	EXPECT_EQ(0xB, p.pixel(23, 15));
	EXPECT_EQ(0, p.pixel(17, 8));
	EXPECT_EQ(0, p.pixel(15, 8));
	EXPECT_EQ(Log({"an.renderText 1 1"}), p.uploads());
	EXPECT_EQ(16 + p.widths['A' - 0x20], p.text.x());
}

TEST(VeltrinkText, ControlCodes) {
	struct Case {
		const char *name;
		std::initializer_list<int> stream;
		int x, y;
		const char *upload;
	};
	const Case cases[] = {
		{"a glyph across two tile rows", {0xFB, 0, 5, '!', 0xFF}, 6, 5, "an.renderText 0 2"},
		{"line feed to column 24, nine rows down", {0xFB, 100, 10, 0xFD, 0, '!', 0xFF}, 24 + 6, 19, "an.renderText 2 2"},
		{"codes below 0x20 and 0xF8, 0xF9 skip", {0xFB, 0, 0, 0x01, 0x1F, 0xF8, 'x', 'x', 0xF9, 'x', '"', 0xFF}, 7, 0,
		 "an.renderText 0 1"},
		{"two glyphs, rows 0 to 2", {0xFB, 0, 0, '!', 0xFB, 0, 12, '!', 0xFF}, 6, 12, "an.renderText 0 3"},
		{"fixed pitch", {0xF7, 1, 0xFB, 0, 0, '!', '!', 0xFF}, 18, 0, "an.renderText 0 1"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Printer p;
		p.print(c.stream);
		p.text.draw();
		EXPECT_EQ(c.x, p.text.x());
		EXPECT_EQ(c.y, p.text.y());
		// One draw() makes one upload spanning all the rows it touched, even for glyphs printed at
		// separate positions.
		EXPECT_EQ(Log({c.upload}), p.uploads());
	}
}

TEST(VeltrinkText, FixedPitchCentresTheOneAndCapitalI) {
	for (int c : {'1', 'I', 'J'}) {
		SCOPED_TRACE(c);
		Printer p;
		p.print({0xFE, 3, 0xF7, 1, 0xFB, 40, 0, c, 0xFF});
		p.text.draw();
		const int shift = c == 'J' ? 0 : 1;
		EXPECT_EQ(3, p.pixel(40 + shift, 0));
		// The neighbouring pixel must stay clear: column 40 for the shifted '1' and 'I', column 41
		// for 'J'.
		EXPECT_EQ(0, p.pixel(40 + 1 - shift, 0));
		EXPECT_EQ(49, p.text.x());
	}
}

TEST(VeltrinkText, DelayCodePrintsOneCharacterEveryFewFrames) {
	Printer p;
	p.print({0xFB, 0, 0, 'A', 0xFC, 3, 'B', 'C', 0xFF});
	const int xa = p.widths['A' - 0x20], xb = xa + p.widths['B' - 0x20], xc = xb + p.widths['C' - 0x20];
	// The delay code acts from where it stands, so A appears at once and B and C follow three
	// draws apart. The end code waits its turn as well, which is why printing is over only on the
	// tenth draw.
	const int expected[] = {xa, xa, xa, xb, xb, xb, xc, xc, xc};
	for (int frame = 0; frame < 9; frame++) {
		p.text.draw();
		EXPECT_EQ(expected[frame], p.text.x()) << frame;
		EXPECT_TRUE(p.text.needsPrint()) << frame;
	}
	p.text.draw();
	EXPECT_FALSE(p.text.needsPrint());
}

TEST(VeltrinkText, PrintDelaySetFromOutside) {
	Printer p;
	p.print({0xFB, 0, 0, 'A', 'B', 0xFF});
	// Set after print(), since a new text starts without delay.
	p.text.setPrintDelay(2);
	p.text.draw(); // A, then the wait of 2 starts and runs down once
	EXPECT_EQ(p.widths['A' - 0x20], p.text.x());
	p.text.draw();
	EXPECT_EQ(p.widths['A' - 0x20], p.text.x());
	p.text.draw();
	EXPECT_EQ(p.widths['A' - 0x20] + p.widths['B' - 0x20], p.text.x());
}

TEST(VeltrinkText, IdleSuspendedAndRestarted) {
	Printer p;
	p.print({0xFB, 0, 0, 'A', 0xFF});
	p.text.reset();
	p.text.draw();
	EXPECT_TRUE(p.uploads().empty()); // not printing: nothing drawn

	// 0xFA and its two operands suspend the printer before the 'A', so x stays at 8. The job still
	// counts as unfinished, and a later print() does not lift the suspension.
	p.print({0xFB, 8, 0, 0xFA, 0, 0, 'A', 0xFF});
	p.text.draw();
	EXPECT_TRUE(p.text.suspended());
	EXPECT_TRUE(p.text.needsPrint());
	p.text.draw();
	p.print({'A', 0xFF});
	p.text.draw();
	EXPECT_TRUE(p.uploads().empty()); // suspended for good
	EXPECT_EQ(8, p.text.x());

	// A new text while one prints goes on from where the old one stood.
	Printer q;
	q.print({0xFB, 30, 0, 0xFC, 5, 'A', 'A', 0xFF});
	q.text.draw(); // waits before the first A
	q.print({'B', 0xFF});
	q.text.draw(); // the new text starts without delay
	EXPECT_EQ(30 + q.widths['B' - 0x20], q.text.x());
	EXPECT_FALSE(q.text.needsPrint());
}

TEST(VeltrinkText, GlyphsDrawOverAndClipAtTheLayer) {
	Printer p;
	p.animator.text[0] = 0x55; // pixels (0, 0) and (1, 0) of colour 5
	// The second glyph's other corner would fall on (259, 67), outside the layer. It is dropped,
	// not pulled back to (255, 63).
	p.print({0xFE, 0xF2, 0xFB, 0, 0, '!', 0xFB, 252, 60, '!', 0xFF});
	p.text.draw();
	EXPECT_EQ(2, p.pixel(0, 0));
	EXPECT_EQ(5, p.pixel(1, 0)); // a clear bit keeps what is there
	EXPECT_EQ(2, p.pixel(252, 60));
	EXPECT_EQ(0, p.pixel(255, 63));
}

TEST(VeltrinkText, InvalidCharacters) {
	struct Case {
		const char *name;
		uint32 fontSize, widthSize;
		int c;
		const char *message;
	};
	// The messages give the glyph number, the character less 0x20, in hex: 0x2A is 000A. A font of
	// 80 bytes holds glyphs 0 to 9. 0xF6 is beyond both tables, and the font's message shows that
	// the glyph is drawn before its width is looked up.
	const Case cases[] = {
		{"beyond the font", 8 * 10, 102, 0x20 + 10, "drawGlyph(): Invalid char 000A"},
		{"beyond the width table", 816, 4, 0x20 + 4, "draw(): Invalid char 0004"},
		{"last glyph code", 816, 102, 0xF6, "drawGlyph(): Invalid char 00D6"},
		{"last glyph of the font", 816, 102, 0x20 + 101, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Printer p;
		p.text.setFont(p.font, c.fontSize);
		p.text.setCharWidthTable(p.widths, c.widthSize);
		p.print({c.c, 0xFF});
		if (c.message)
			EXPECT_TRUE(Testing::expectFatalError([&]() { p.text.draw(); }, c.message));
		else
			p.text.draw();
	}
}

// The length includes the end code. Operands are stepped over unread, so a 0xFF among them ends
// nothing: after 0xFB two bytes are skipped. In 'A', 0xFB, 0xFF the second operand is missing,
// which gives -1.
TEST(VeltrinkText, TextLengthFollowsTheOperands) {
	struct Case {
		const char *name;
		Common::Array<uint8> bytes;
		int32 length;
	};
	const Case cases[] = {
		{"plain", {'A', 'B', 0xFF}, 3},
		{"an end code as a position operand", {0xFB, 0xFF, 0xFF, 'A', 0xFF}, 5},
		{"an end code as a colour", {0xFE, 0xFF, 0xFF}, 3},
		{"a delay and a line feed", {0xFC, 0xFF, 0xFD, 0xFF, 0xFF}, 5},
		{"two-byte codes", {0xF8, 0xFF, 0xFF, 0xFA, 0xFF, 0xFF, 0xFF}, 7},
		{"an operand running off the end", {'A', 0xFB, 0xFF}, -1},
		{"no end", {'A', 'B'}, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.length, TextRenderer_SCD::textLength(c.bytes.data(), c.bytes.size()));
	}
}

} // End of anonymous namespace
