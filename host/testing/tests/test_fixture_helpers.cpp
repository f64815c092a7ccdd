// The fixture helpers the engines' builders share: TrueType glyphs, procedural pictures, tones.

#include <gtest/gtest.h>

#include "testing/procedural_art.h"
#include "testing/tones.h"
#include "testing/ttf_glyphs.h"
#include "testing/testing.h"

namespace {

// Rows of the glyph's cell that hold ink.
int inkRows(const Testing::RenderedFont &font, const Testing::RenderedGlyph &g, int &first, int &last) {
	// The cell covers the font's whole height, so the row numbers compare directly between glyphs.
	// Coverage under 128 is not counted, which leaves out the faint edges of anti-aliased glyphs.
	const Common::Array<byte> cell = font.cell(g);
	const int w = font.cellWidth(g);
	first = -1, last = -1;
	for (int y = 0; y < font.height(); y++)
		for (int x = 0; x < w; x++)
			if (cell[(uint32)(y * w + x)] >= 128) {
				if (first < 0)
					first = y;
				last = y;
			}
	// The span from first to last with any blank rows between: ink in rows 3 and 7 alone gives 5.
	// A blank cell gives 0 and leaves both at -1.
	return first < 0 ? 0 : last - first + 1;
}

TEST(TrueTypeGlyphs, RenderThePrintableSetOfADebianFace) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	for (bool mono : {true, false}) {
		SCOPED_TRACE(mono ? "monochrome" : "anti-aliased");
		Testing::RenderedFont font;
		Common::String error;
		ASSERT_TRUE(Testing::renderTrueTypeFont("DejaVuSans.ttf", 12, Testing::printableAscii(), font, mono, &error))
		    << error.c_str();
		// Codes 32 to 126, one glyph each.
		ASSERT_EQ(95u, font.glyphs.size());
		EXPECT_GT(font.ascent, 7);
		EXPECT_GT(font.descent, 1);
		EXPECT_LE(font.height(), 18);

		const Testing::RenderedGlyph *space = font.glyph(' '), *cap = font.glyph('H'), *g = font.glyph('g');
		const Testing::RenderedGlyph *dot = font.glyph('.'), *w = font.glyph('W');
		ASSERT_TRUE(space && cap && g && dot && w);
		EXPECT_GT(space->advance, 0);
		int first, last;
		EXPECT_EQ(0, inkRows(font, *space, first, last)) << "a space has no ink";
		// A capital stands on the baseline; a g reaches below it; a full stop sits on it.
		EXPECT_GT(inkRows(font, *cap, first, last), 6);
		// Row ascent is the first one below the baseline, so a glyph standing on it has its last
		// ink in the row before.
		EXPECT_EQ(font.ascent - 1, last) << "H ends on the baseline";
		inkRows(font, *g, first, last);
		EXPECT_GT(last, font.ascent - 1) << "g descends";
		inkRows(font, *dot, first, last);
		EXPECT_EQ(font.ascent - 1, last);
		EXPECT_LT(dot->advance, w->advance);
		// textWidth adds up plain advances, with no kerning between the pairs.
		EXPECT_EQ(cap->advance * 2 + dot->advance, font.textWidth("H.H"));
		if (mono) {
			for (byte c : cap->coverage)
				EXPECT_TRUE(c == 0 || c == 255);
		}
	}
}

TEST(TrueTypeGlyphs, CharactersOfTextsAndFailures) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	// Sorted by code, each character once, with the space put in even when no text has one.
	EXPECT_EQ(" !Hdelorw", Testing::charactersOf({"Hello", "world!"}));
	EXPECT_EQ(" ", Testing::charactersOf({}));

	Testing::RenderedFont font;
	Common::String error;
	EXPECT_FALSE(Testing::renderTrueTypeFont("NoSuchFace.ttf", 12, "abc", font, true, &error));
	EXPECT_NE(-1, error.find("NoSuchFace.ttf"));
	// A size of 0 is refused before the file is opened.
	EXPECT_FALSE(Testing::renderTrueTypeFont("DejaVuSans.ttf", 0, "abc", font, true, &error));
	// A control character is in no face.
	EXPECT_FALSE(Testing::renderTrueTypeFont("DejaVuSans.ttf", 12, "a\x01", font, true, &error));
	// The "a" renders first; the error then names the code 1, not the position in the string.
	EXPECT_NE(-1, error.find("character 1"));
	// Latin-1 letters are their code points.
	ASSERT_TRUE(Testing::renderTrueTypeFont("LiberationSans-Regular.ttf", 14, "e\xE9", font, true, &error)) << error.c_str();
	ASSERT_EQ(2u, font.glyphs.size());
	EXPECT_GT(font.glyph(0xE9)->top, font.glyph('e')->top) << "the accent rises above the e";
}

TEST(ProceduralArt, ShapesShadeOutlineAndText) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Testing::Canvas c(40, 30, 0);
	c.shadedEllipse(Common::Rect(5, 5, 35, 25), 10, 8);
	// The corner of the bounding box, which the curve does not reach.
	EXPECT_EQ(0, c.at(5, 5)) << "outside the ellipse";
	const byte lit = c.at(14, 11), dark = c.at(28, 20);
	// Eight shades from 10 up are the values 10 to 17.
	EXPECT_TRUE(lit >= 10 && lit <= 17 && dark >= 10 && dark <= 17);
	EXPECT_GT(lit, dark) << "lit from the top left";
	c.outline(1, 0);
	// The box starts at row 5, so row 4 at the middle column is the pixel just over the ellipse.
	EXPECT_EQ(1, c.at(20, 4)) << "above the top";
	EXPECT_EQ(0, c.at(20, 2));
	EXPECT_EQ(0, c.at(0, 0));

	Testing::Canvas r(10, 10, 0);
	r.shadedRect(Common::Rect(0, 0, 10, 10), 20, 4);
	// Four shades from 20 up: the top edge gets the brightest, 23, and the bottom edge the base
	// value.
	EXPECT_EQ(23, r.at(3, 0));
	EXPECT_EQ(20, r.at(3, 9));
	r.fillTriangle(Common::Point(0, 0), Common::Point(9, 0), Common::Point(0, 9), 5);
	EXPECT_EQ(5, r.at(1, 1));
	// Beyond the slanted side from (9, 0) to (0, 9), so the rectangle's shade is still there.
	EXPECT_NE(5, r.at(9, 9));
	r.line(Common::Point(0, 9), Common::Point(9, 9), 6);
	EXPECT_EQ(6, r.at(9, 9));
	r.set(50, 50, 1); // outside: ignored

	Testing::Canvas big(60, 20, 0);
	big.blit(r, 50, 15, 0);
	// Pixel (1, 1) of r, moved by (50, 15). Only the top five rows of r fit above the lower edge.
	EXPECT_EQ(5, big.at(51, 16));
	EXPECT_EQ(r.at(9, 4), big.at(59, 19)) << "the rest of r is clipped off";
	Testing::RenderedFont font;
	ASSERT_TRUE(Testing::renderTrueTypeFont("DejaVuSans.ttf", 12, "Hi", font));
	Testing::Canvas t(30, 20, 0);
	t.text(font, 2, 14, "Hi", 9);
	int ink = 0;
	for (byte p : t.pixels())
		ink += p == 9;
	EXPECT_GT(ink, 15);
	EXPECT_EQ(9, t.at(3, 10)) << "the H's left stem";

	Common::Array<byte> pal;
	Testing::paletteRamp(pal, 252, 4, 0x000000, 0xFF8040);
	ASSERT_EQ(768u, pal.size());
	EXPECT_EQ(0, pal[252 * 3]);
	// Entry 253 is one of three steps from 0 to 255 in red: 255 / 3 = 85.
	EXPECT_EQ(85, pal[253 * 3]);
	EXPECT_EQ(255, pal[255 * 3]);
	EXPECT_EQ(64, pal[255 * 3 + 2]);
	Testing::paletteRamp(pal, 255, 4, 0x102030, 0xFFFFFF); // runs off the end: only 255 is set
	EXPECT_EQ(768u, pal.size());
	// The one entry that fits takes the starting colour, whose blue is 0x30.
	EXPECT_EQ(0x30, pal[255 * 3 + 2]);
}

// Zero crossings of a stretch of samples: twice the frequency for a second of tone.
int crossings(const Common::Array<int16> &s, uint32 from, uint32 to) {
	int n = 0;
	// Starts at from + 1 because each sample is compared with the one before. Zero counts as
	// positive, so silence adds no crossings.
	for (uint32 i = from + 1; i < to; i++)
		n += (s[i - 1] < 0) != (s[i] < 0);
	return n;
}

TEST(Tones, MelodySweepAndNoise) {
	const uint32 rate = 22050;
	EXPECT_NEAR(440.0, Testing::keyFrequency(69), 1e-9);
	EXPECT_NEAR(880.0, Testing::keyFrequency(81), 1e-9);
	const Common::Array<int16> m = Testing::synthMelody({{69, 1000}, {0, 500}, {81, 1000}}, rate, 10000);
	// 1000 + 500 + 1000 ms is 2.5 seconds, 55125 samples.
	ASSERT_EQ(rate * 5 / 2, m.size());
	EXPECT_NEAR(880, crossings(m, 0, rate), 4);
	EXPECT_NEAR(1760, crossings(m, rate * 3 / 2, m.size()), 4);
	int16 peak = 0;
	for (uint32 i = rate + 10; i < rate * 3 / 2; i++)
		EXPECT_EQ(0, m[i]) << "the rest";
	// The samples are clamped to -32767 at the lowest, so ABS fits in an int16.
	for (int16 v : m)
		peak = MAX<int16>(peak, ABS(v));
	EXPECT_LE(peak, 10000);
	EXPECT_GT(peak, 9000);
	EXPECT_EQ(0, m[0]) << "fades in";

	const Common::Array<int16> s = Testing::synthSweep(200, 2000, 1000, rate);
	// Stretches of equal length, averaging about 425 Hz and 1325 Hz: some 210 crossings against
	// 660.
	EXPECT_LT(crossings(s, 0, rate / 4), crossings(s, rate / 2, rate * 3 / 4)) << "it rises";
	const Common::Array<int16> n1 = Testing::synthNoise(100, rate, 8000, 7), n2 = Testing::synthNoise(100, rate, 8000, 7);
	EXPECT_EQ(n1, n2);
	// 2205 samples whose signs flip about every second time, so 500 leaves a wide margin.
	EXPECT_GT(crossings(n1, 0, n1.size()), 500);
	const Common::Array<byte> u = Testing::toUnsigned8({0, 32767, -32767});
	// 32767 >> 8 is 127 and -32767 >> 8 is -128; adding 128 gives the two ends of the byte range.
	EXPECT_EQ((Common::Array<byte>{128, 255, 0}), u);
}

} // End of anonymous namespace
