/*
 * Checks the CD font and the two floppy fonts by measuring text and by drawing it into plain byte
 * buffers and surfaces. Drawing is judged by counting the pixels of a colour, against a background
 * that holds none of it. The glyph data are also read directly, to tell a colour the font leaves
 * out from one the glyph lacks. The last test starts an engine and compares its verb panel with
 * captions drawn by the same font.
 */
#include <gtest/gtest.h>

#include "graphics/pixelformat.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/graphics.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The pixel codes of a glyph's rows.
int countCode(const uint32 *rows, int columns, int code) {
	int n = 0;
	// A glyph has eleven rows of one 32-bit word each, two bits to a pixel: column j sits at bits
	// 2j and 2j + 1.
	for (int i = 0; i < 11; i++)
		for (int j = 0; j < columns; j++)
			n += (int)((rows[i] >> (2 * j)) & 3) == code;
	return n;
}

int countColor(const Bytes &buf, uint8 color) {
	int n = 0;
	for (uint8 b : buf)
		n += b == color;
	return n;
}

TEST(VoskFonts, Widths) {
	const Font cd;
	const FloppyDialogueFont dialogue;
	const FloppySentenceFont sentence;
	const VoskFont *fonts[] = { &cd, &dialogue, &sentence };
	for (const VoskFont *f : fonts) {
		EXPECT_EQ(f->getFontHeight(), 11);
		EXPECT_EQ(f->getCharWidth(' '), 5);
		EXPECT_GT(f->getCharWidth('a'), 0);
		EXPECT_LE(f->getCharWidth('W'), f->getMaxCharWidth());
		EXPECT_EQ(f->getStringWidth("a b"), f->getCharWidth('a') + 5 + f->getCharWidth('b'));
		// Code 1 and the tilde add no width. The tilde also ends the hex escape, which would
		// otherwise take in the b as a digit.
		EXPECT_EQ(f->getStringWidth("a\x01~b"), f->getCharWidth('a') + f->getCharWidth('b'));
		EXPECT_EQ(f->getCharWidth(0x1234), 0);
		EXPECT_GT(f->getCharWidth(164), 0); // n with tilde
		EXPECT_GT(f->getCharWidth(168), 0); // inverted question mark
	}
	EXPECT_EQ(cd.getMaxCharWidth(), 9);
	EXPECT_EQ(dialogue.getMaxCharWidth(), 9);
	EXPECT_EQ(sentence.getMaxCharWidth(), 7);
	// The floppy index lacks $, & and @ and the middle dot.
	for (uint32 c : { 36u, 38u, 64u, 250u }) {
		EXPECT_GT(cd.getCharWidth(c), 0) << c;
		EXPECT_EQ(dialogue.getCharWidth(c), 0) << c;
		EXPECT_EQ(dialogue.getGlyph(c), -1) << c;
	}
}

TEST(VoskFonts, CDFontStopsAtTheRightEdgeFloppyDoesNot) {
	const Font cd;
	const FloppyDialogueFont floppy;
	const char *text = "MMMMMM";
	struct Case {
		const VoskFont *font;
		bool cut;
	};
	const Case cases[] = { { &cd, true }, { &floppy, false } };
	for (const Case &c : cases) {
		// Thirty rows leave room for what spills over the right edge, so it stays inside the
		// buffer.
		Bytes buf(320 * 30, 0);
		const int w = c.font->getCharWidth('M');
		// With a width of 9, x is 301: the glyphs at 301 and 310 end at column 318, and the third,
		// at 319, crosses the edge.
		const int x = 320 - 2 * w - 1; // two glyphs fit, the third does not
		c.font->drawString(buf.data(), text, x, 0, 1, -1, -1);
		// Pixels past x = 320 land at the start of the next rows of the flat buffer.
		bool wrapped = false;
		for (int y = 1; y < 12; y++)
			for (int k = 0; k < 4 * w; k++)
				wrapped |= buf[y * 320 + k] == 1;
		EXPECT_EQ(wrapped, !c.cut);
		int drawnColumns = 0;
		for (int k = x; k < 320; k++) {
			bool any = false;
			for (int y = 0; y < 11; y++)
				any |= buf[y * 320 + k] == 1;
			drawnColumns += any;
		}
		EXPECT_GT(drawnColumns, 0);
	}
}

TEST(VoskFonts, Colours) {
	const Font cd;
	const FloppyDialogueFont floppy;
	struct Case {
		const VoskFont *font;
		int color2, color3;
		bool draws2, draws3;
	};
	// A colour of -1 leaves its pixels undrawn. The floppy font does not draw the third colour
	// even when one is given, though its glyphs hold that code, as the end of the test shows.
	const Case cases[] = {
		{ &cd, 2, 3, true, true },     { &cd, -1, 3, false, true },  { &cd, 2, -1, true, false },
		{ &floppy, 2, 3, true, false }, { &floppy, -1, 3, false, false },
	};
	for (const Case &c : cases) {
		Bytes buf(320 * 12, 9);
		c.font->drawString(buf.data(), "A", 0, 0, 1, c.color2, c.color3);
		EXPECT_GT(countColor(buf, 1), 0);
		EXPECT_EQ(countColor(buf, 2) > 0, c.draws2);
		EXPECT_EQ(countColor(buf, 3) > 0, c.draws3);
	}
	// The glyph data hold all three codes in the dialogue fonts.
	const int a = Font::_charIndex[(uint8)'A'];
	EXPECT_GT(countCode(Font::_charData + a * 11, 9, 3), 0);
	EXPECT_GT(countCode(FloppyDialogueFont::_charData + FloppyFont::_charIndex[(uint8)'A'] * 11, 9, 3), 0);
}

TEST(VoskFonts, DrawCharOnSurfaces) {
	const Font cd;
	Graphics::Surface s;
	s.create(8, 8, Graphics::PixelFormat::createFormatCLUT8());
	memset(s.getPixels(), 0, 64);
	// Three of the eleven rows fall above the surface, and the other eight fill it exactly.
	cd.drawChar(&s, 'M', -2, -3, 7); // clipped
	int lit = 0;
	for (int i = 0; i < 64; i++)
		lit += ((uint8 *)s.getPixels())[i] == 7;
	EXPECT_GT(lit, 0);
	s.free();

	Graphics::Surface wide;
	// Two bytes to a pixel, so 8 by 8 pixels take 128 bytes. The fonts leave such a surface
	// untouched.
	wide.create(8, 8, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	memset(wide.getPixels(), 0, 128);
	cd.drawChar(&wide, 'M', 0, 0, 7);
	FloppyDialogueFont().drawChar(&wide, 'M', 0, 0, 7);
	for (int i = 0; i < 128; i++)
		ASSERT_EQ(((uint8 *)wide.getPixels())[i], 0);
	wide.free();
}

TEST(VoskFonts, VerbCaptionsOfVersionFive) {
	VoskFixture f;
	// The panel picture is replaced by an empty one, so the captions are all it can show.
	f.startupResources(5).replace(322, Bytes(320 * 12, 0)).string(402, 0, "Go").string(408, 0, "Give");
	VoskRig rig(VoskFixture::description(5, kFeatureSpeech), f);
	FixtureEngine &e = rig.engine();
	e.startUp();
	const Font &font = e._font;
	// Half the width is taken off to centre the captions on columns 21 and 297.
	const int left = 21 - font.getStringWidth("Go") / 2;
	const int right = 297 - font.getStringWidth("Give") / 2;
	Bytes expected(320 * 12, 0);
	font.drawString(expected.data(), "Go", left, 0, 242, -1, 0);
	font.drawString(expected.data(), "Give", right, 0, 242, -1, 0);
	EXPECT_EQ(Bytes(e._verbsPanelImage, e._verbsPanelImage + 320 * 12), expected);
	// Without this, two empty pictures would also compare as equal.
	EXPECT_GT(countColor(expected, 242), 0);
}

} // End of anonymous namespace
