#include <functional>

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/system.h"
#include "engines/util.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/animation.h"
#include "tormvale/detection.h"
#include "tormvale/font.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

template<class T>
void loadFrom(T &res, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), bytes.size());
	res.load(stream);
}

byte pixel(Screen &s, int x, int y) {
	return *(const byte *)s.getScreen()->getBasePtr(x, y);
}

// The pixels of row y from x1 to x2 as decimal values.
Common::String row(Screen &s, int y, int x1, int x2) {
	Common::String r;
	for (int x = x1; x <= x2; x++)
		r += Common::String::format(x > x1 ? " %d" : "%d", pixel(s, x, y));
	return r;
}

// Glyphs of the test font: 'a' a 2 x 2 block of values 1 and 2, advance 3; 'b' 3 x 1 of 3s,
// advance 4, starting one column left of the pen and one row above it; ' ' without pixels; 'c'
// 4 x 3 with one pixel of 1 in the middle row, the rest 0s.
FontResource *testFont() {
	FontResource *font = new FontResource();
	loadFrom(*font, FontBuilder(32, 126, 10, 3)
	                    .glyph({ 'a', 2, 2, 0, 2, 3, { 1, 2, 2, 1 } })
	                    .glyph({ 'b', 3, 1, 1, 1, 4, { 3, 3, 3 } })
	                    .glyph({ ' ', 0, 0, 0, 0, 5, {} })
	                    .glyph({ 'c', 4, 3, 0, 3, 5, { 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 } })
	                    .build());
	return font;
}

class TormvaleScreen : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		screen.reset(new Screen(g_system));
		font.reset(testFont());
	}
	void TearDown() override {
		screen.reset();
		font.reset();
		Testing::HostFixture::TearDown();
	}
	Common::ScopedPtr<Screen> screen;
	Common::ScopedPtr<FontResource> font;
};

} // End of anonymous namespace

TEST(TormvaleFont, LayoutAndLookup) {
	FontResource font;
	loadFrom(font, fixtureFontBytes(3));
	EXPECT_EQ(32, font.getFirstChar());
	EXPECT_EQ(126, font.getLastChar());
	EXPECT_EQ(95u, font.getGlyphCount());
	EXPECT_EQ(958u, font.getGlyphDataBase());
	EXPECT_EQ(8, font.getHeight());
	EXPECT_EQ(2, font.getUnk2());
	EXPECT_EQ(10, font.getUnk1());
	EXPECT_FALSE(font.isValidChar(31));
	EXPECT_TRUE(font.isValidChar(32));
	EXPECT_TRUE(font.isValidChar(126));
	EXPECT_FALSE(font.isValidChar(127));
	EXPECT_EQ(nullptr, font.getFontCharData(' '));
	// Glyph 33 is the first with pixels: they start right after the table.
	EXPECT_EQ(958u, font.getFontChar('!').dataOffset);
	EXPECT_EQ(1, font.getFontCharData('!')[0]);
	EXPECT_EQ(4, font.getFontChar('!').advance);
}

TEST(TormvaleFont, DamagedFontsStopCleanly) {
	Bytes pastEnd = FontBuilder(65, 65, 5, 1).glyph({ 'A', 4, 4, 0, 0, 4, Bytes(16, 1) }).build();
	pastEnd.resize(pastEnd.size() - 1);
	Bytes insideTable = FontBuilder(65, 65, 5, 1).glyph({ 'A', 1, 1, 0, 0, 1, { 1 } }).build();
	insideTable[8] = 4; // the pixels would start inside the header
	const struct {
		const char *name;
		Bytes bytes;
		const char *message;
	} cases[] = {
		{ "header cut", Bytes(7, 0), "A font needs a header of 8 bytes" },
		{ "glyph table cut", Bytes({ 0, 0, 32, 40, 5, 1, 0, 0, 0 }), "9 glyph records do not fit" },
		{ "pixels past the end", pastEnd, "The pixels of glyph 0" },
		{ "pixels inside the table", insideTable, "The pixels of glyph 0" },
	};
	for (const auto &c : cases) {
		FontResource font;
		EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(font, c.bytes); }, c.message)) << c.name;
	}
	// Codes 0 to 255 make 256 glyphs, which the count byte holds as 0: no code is valid then.
	FontResource all;
	loadFrom(all, FontBuilder(0, 255, 5, 1).build());
	EXPECT_EQ(0u, all.getGlyphCount());
	EXPECT_FALSE(all.isValidChar(0));
	EXPECT_FALSE(all.isValidChar(200));
}

TEST_F(TormvaleScreen, TextWidth) {
	const struct {
		const char *text;
		int16 interletter;
		int16 width;
	} cases[] = {
		{ "", 1, 0 },     { "a", 1, 3 },    { "ab", 1, 3 + 1 + 4 }, { "ab", 0, 7 },
		{ "\x01\x7f", 1, 0 }, { "a\x7f" "b", 2, 3 + 2 + 4 }, { "a b", 1, 3 + 1 + 5 + 1 + 4 },
	};
	for (const auto &c : cases) {
		screen->setFontInterletter(c.interletter);
		EXPECT_EQ(c.width, screen->getTextWidth(font.get(), c.text)) << c.text;
	}
}

TEST_F(TormvaleScreen, TextDrawsThroughTheColourTable) {
	screen->setFontColorTable(1, 200);
	screen->setFontColorTable(2, 0); // value 2 is not drawn
	screen->setFontInterletter(1);
	// 'a' at pen 10 covers columns 10-11, rows 8-9; ' ' advances 5 without drawing; 'b' starts
	// one column left of pen 10 + 3 + 1 + 5 + 1 = 20, on row 9.
	screen->drawText(font.get(), "a b", 10, 10);
	EXPECT_EQ("0 200 0 0", row(*screen, 8, 9, 12));
	EXPECT_EQ("0 0 200 0", row(*screen, 9, 9, 12));
	EXPECT_EQ("0 3 3 3 0", row(*screen, 9, 18, 22));
	EXPECT_EQ("0 0 0 0 0", row(*screen, 10, 18, 22));
}

// A glyph's 0s leave the screen as it is while the table keeps 0 transparent, and take the
// table's colour for 0 once it has one, across the glyph's whole box.
TEST_F(TormvaleScreen, GlyphZerosFollowTheColourTable) {
	screen->fillRect(0, 0, 20, 20, 7);
	screen->drawText(font.get(), "c", 10, 10);
	EXPECT_EQ("7 7 7 7 7 7", row(*screen, 7, 9, 14));
	EXPECT_EQ("7 7 7 1 7 7", row(*screen, 8, 9, 14));
	EXPECT_EQ("7 7 7 7 7 7", row(*screen, 9, 9, 14));
	screen->setFontColorTable(0, 9);
	screen->drawText(font.get(), "c", 10, 10);
	EXPECT_EQ("7 9 9 9 9 7", row(*screen, 7, 9, 14));
	EXPECT_EQ("7 9 9 1 9 7", row(*screen, 8, 9, 14));
	EXPECT_EQ("7 9 9 9 9 7", row(*screen, 9, 9, 14));
	EXPECT_EQ("7 7 7 7 7 7", row(*screen, 10, 9, 14));
}

// A text drawn again where it was, over the pixels it was drawn over the last time, shows what it
// showed then; when a pixel of its box, its colours or its font changed since, it is drawn anew.
TEST_F(TormvaleScreen, TextDrawnAgainShowsWhatIsUnderItNow) {
	FontResource other;
	loadFrom(other, FontBuilder(32, 126, 10, 3)
	                    .glyph({ 'c', 4, 3, 0, 3, 5, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } })
	                    .build());
	const struct {
		const char *name;
		int pixelX; // a pixel of the box set to 4 before the second drawing (-1: none)
		int colour1; // what the table makes of value 1 then
		bool otherFont;
		const char *rows[3]; // rows 7 to 9, columns 9 to 14, after the second drawing
	} cases[] = {
		{ "nothing changed", -1, 1, false, { "7 7 7 7 7 7", "7 7 7 1 7 7", "7 7 7 7 7 7" } },
		{ "a pixel of its box", 10, 1, false, { "7 4 7 7 7 7", "7 7 7 1 7 7", "7 7 7 7 7 7" } },
		{ "its colours", -1, 30, false, { "7 7 7 7 7 7", "7 7 7 30 7 7", "7 7 7 7 7 7" } },
		{ "its font", -1, 1, true, { "7 1 7 7 7 7", "7 7 7 7 7 7", "7 7 7 7 1 7" } },
	};
	for (const auto &c : cases) {
		screen.reset(new Screen(g_system));
		screen->fillRect(0, 0, 20, 20, 7);
		screen->drawText(font.get(), "c", 10, 10);
		// The same pixels as before the first drawing, but for the case's change.
		screen->fillRect(0, 0, 20, 20, 7);
		if (c.pixelX >= 0)
			screen->fillRect(c.pixelX, 7, c.pixelX, 7, 4);
		screen->setFontColorTable(1, c.colour1);
		screen->drawText(c.otherFont ? &other : font.get(), "c", 10, 10);
		for (int r = 0; r < 3; r++)
			EXPECT_EQ(c.rows[r], row(*screen, 7 + r, 9, 14)) << c.name << ", row " << 7 + r;
	}
}

// A cel drawn at one scale, then at its own size, then at the first scale again (mirrored)
// shows each time what that scale makes of it.
TEST_F(TormvaleScreen, CelsDrawAtEachScaleTheyAreGiven) {
	// 10 x 10, pixel = 10 * row + column + 1; 40 per cent keeps rows and columns 0, 2, 4 and 7.
	Common::Array<Bytes> rows;
	for (int y = 0; y < 10; y++) {
		Bytes lit;
		for (int x = 0; x < 10; x++)
			lit.push_back((byte)(10 * y + x + 1));
		rows.push_back(celRow({ { 0, lit } }, 0));
	}
	AnimationResource anim;
	loadFrom(anim, AnimationBuilder().element(0, { { 1, 0, 0, { { 0, 0 } } } }).cel(10, 10, rows).build());
	AnimationCel &cel = *anim.getCel(0);
	const struct {
		int16 scale;
		uint16 flags;
		const char *top, *bottom; // rows 100 and 103 from column 50 on
	} cases[] = {
		{ 40, 0, "1 3 5 8 0", "71 73 75 78 0" },
		{ 100, 0, "61 62 63 64 65", "91 92 93 94 95" },
		{ 40, 0x8000, "0 8 5 3 1", "0 78 75 73 71" },
		{ 100, 0, "61 62 63 64 65", "91 92 93 94 95" },
	};
	for (const auto &c : cases) {
		screen->clear();
		cel.scale = c.scale;
		screen->drawAnimationCelSprite(cel, 50, 103, c.flags);
		EXPECT_EQ(c.top, row(*screen, 100, 50, 54)) << c.scale << " " << c.flags;
		EXPECT_EQ(c.bottom, row(*screen, 103, 50, 54)) << c.scale << " " << c.flags;
	}
}

// A cel drawn again at the same place over the pixels it was drawn over the last time shows what
// it showed then; when a pixel of its box changed since, or another cel or the mirrored one is
// drawn there, that is drawn anew.
TEST_F(TormvaleScreen, CelDrawnAgainShowsWhatIsUnderItNow) {
	// Cel 0: 3 x 1 of a transparent pixel, 5 and 6; cel 1: 8, a transparent pixel, 9.
	AnimationResource anim;
	loadFrom(anim, AnimationBuilder()
	                   .element(0, { { 1, 0, 0, { { 0, 0 } } } })
	                   .cel(3, 1, { celRow({ { 1, { 5, 6 } } }, 0) })
	                   .cel(3, 1, { celRow({ { 0, { 8 } }, { 1, { 9 } } }, 0) })
	                   .build());
	const struct {
		const char *name;
		int pixelX; // a pixel of the box set to 4 before the second drawing (-1: none)
		int cel; // the second drawing's cel
		uint16 flags; // and its flags
		const char *row; // row 100 from column 49 to 54 after the second drawing
	} cases[] = {
		{ "nothing changed", -1, 0, 0, "7 7 5 6 7 7" },
		{ "a pixel of its box", 50, 0, 0, "7 4 5 6 7 7" },
		{ "another cel", -1, 1, 0, "7 8 7 9 7 7" },
		{ "mirrored", -1, 0, 0x8000, "7 7 6 5 7 7" },
	};
	for (const auto &c : cases) {
		screen.reset(new Screen(g_system));
		screen->fillRect(0, 0, 200, 200, 7);
		screen->drawAnimationCelSprite(*anim.getCel(0), 50, 100, 0);
		// The same pixels as before the first drawing, but for the case's change.
		screen->fillRect(0, 0, 200, 200, 7);
		if (c.pixelX >= 0)
			screen->fillRect(c.pixelX, 100, c.pixelX, 100, 4);
		screen->drawAnimationCelSprite(*anim.getCel(c.cel), 50, 100, c.flags);
		EXPECT_EQ(c.row, row(*screen, 100, 49, 54)) << c.name;
	}
}

// The same for boxes of every kind of width (those compared and copied in steps of sixteen bytes,
// shorter and longer ones): a change of one pixel of the box's lower row, at its start, its
// middle or its end, is seen, and with no change the whole box shows the first drawing again.
TEST_F(TormvaleScreen, CelDrawnAgainSeesAChangeAnywhereInItsRows) {
	for (int boxWidth : { 3, 15, 16, 17, 31, 33, 40, 47, 64, 65, 100 }) {
		// The cel is one column narrower than its box: 5 at the upper row's left, 6 at the
		// lower row's right, the rest transparent.
		const int w = boxWidth - 1;
		AnimationResource anim;
		loadFrom(anim, AnimationBuilder()
		                   .element(0, { { 1, 0, 0, { { 0, 0 } } } })
		                   .cel((int16)w, 2, { celRow({ { 0, { 5 } } }, (byte)(w - 1)), celRow({ { (byte)(w - 1), { 6 } } }, 0) })
		                   .build());
		for (int changed : { -1, 1, boxWidth / 2, boxWidth - 17, boxWidth - 16, boxWidth - 1 }) {
			// -1: no change. Pixels the cel covers cannot show one.
			if (changed == 0 || changed == w - 1 || changed < -1)
				continue;
			screen.reset(new Screen(g_system));
			screen->fillRect(0, 0, 200, 200, 7);
			screen->drawAnimationCelSprite(*anim.getCel(0), 50, 101, 0);
			screen->fillRect(0, 0, 200, 200, 7);
			if (changed >= 0)
				screen->fillRect(50 + changed, 101, 50 + changed, 101, 4);
			screen->drawAnimationCelSprite(*anim.getCel(0), 50, 101, 0);
			Common::String upper = "5", lower;
			for (int x = 1; x < boxWidth; x++)
				upper += " 7";
			for (int x = 0; x < boxWidth; x++)
				lower += Common::String::format(x ? " %d" : "%d", x == w - 1 ? 6 : x == changed ? 4 : 7);
			EXPECT_EQ(upper, row(*screen, 100, 50, 50 + boxWidth - 1)) << "box " << boxWidth << ", changed " << changed;
			EXPECT_EQ(lower, row(*screen, 101, 50, 50 + boxWidth - 1)) << "box " << boxWidth << ", changed " << changed;
		}
	}
}

// A cel claiming far more pixels than its few bytes make is neither unpacked nor drawn, at its
// own size or shrunk; the cel after it draws as always.
TEST_F(TormvaleScreen, ACelItsDataCannotFillIsNotUnpacked) {
	AnimationResource anim;
	loadFrom(anim, AnimationBuilder()
	                   .cel(8000, 4000, { celRow({ { 0, { 9, 9 } } }, 255) })
	                   .cel(2, 1, { celRow({ { 0, { 5, 6 } } }, 0) })
	                   .build());
	AnimationCel &huge = *anim.getCel(0);
	for (int16 scale : { 100, 50 }) {
		screen->fillRect(0, 0, 640, 480, 3);
		huge.scale = scale;
		screen->drawAnimationCelSprite(huge, 10, 20, 0);
		EXPECT_EQ(0u, huge.unpacked.size()) << scale;
		EXPECT_EQ("3 3 3 3", row(*screen, 20, 9, 12)) << scale;
		screen->drawAnimationCelSprite(*anim.getCel(1), 10, 20, 0);
		EXPECT_EQ("3 5 6 3", row(*screen, 20, 9, 12)) << scale;
	}
}

TEST_F(TormvaleScreen, GlyphClipping) {
	const FontChar &g = font->getFontChar('b'); // 3 x 1, one column left of the pen, one row up
	const byte *data = font->getFontCharData('b');
	const struct {
		const char *name;
		int32 clipX1, clipY1, clipX2, clipY2;
		int16 x;
		const char *pixels; // columns 0 to 6 of row 4
	} cases[] = {
		{ "inside", 0, 0, 639, 479, 3, "0 0 3 3 3 0 0" },
		{ "left part cut", 3, 0, 639, 479, 3, "0 0 0 3 3 0 0" },
		{ "entirely left of the clip", 6, 0, 639, 479, 3, "0 0 0 0 0 0 0" },
		{ "the column at clipX2 is lost", 0, 0, 4, 479, 3, "0 0 3 3 0 0 0" },
		{ "entirely right of the clip", 0, 0, 2, 479, 3, "0 0 0 0 0 0 0" },
		{ "row at clipY2 is lost", 0, 0, 639, 4, 3, "0 0 0 0 0 0 0" },
		{ "row below clipY1 stays", 0, 4, 639, 5, 3, "0 0 3 3 3 0 0" },
		{ "left of the screen", -10, 0, 639, 479, 0, "3 3 0 0 0 0 0" },
	};
	for (const auto &c : cases) {
		screen->clear();
		screen->setClipRect(c.clipX1, c.clipY1, c.clipX2, c.clipY2);
		screen->drawChar(g, data, c.x, 5);
		EXPECT_EQ(c.pixels, row(*screen, 4, 0, 6)) << c.name;
	}
	// At the right screen edge nothing is written past the row.
	screen->clear();
	screen->setClipRect(0, 0, 10000, 10000);
	screen->drawChar(g, data, 639, 479);
	EXPECT_EQ("3 3", row(*screen, 478, 638, 639));
	EXPECT_EQ(0, pixel(*screen, 0, 479));
}

TEST_F(TormvaleScreen, PaletteTranslation) {
	screen->initPaletteTransTable(65);
	EXPECT_EQ(0, screen->getBlendPart(0));
	EXPECT_EQ(166, screen->getBlendPart(255));
	EXPECT_EQ(89, screen->getKeepPart(255));
	EXPECT_EQ(0, screen->getKeepPart(0));
	// (100 + 1) x 65 / 100 = 65; 100 - 65 = 35.
	EXPECT_EQ(65, screen->getBlendPart(100));
	EXPECT_EQ(35, screen->getKeepPart(100));

	// Blend colour 0 black: a colour keeps 35 % (less a rounding) of each component. Colour 1
	// (200, 100, 0) becomes (200 - 130, 100 - 65, 0) = (70, 35, 0): colour 2 (70, 35, 0) exactly.
	// Colour 3 (100, 100, 100) becomes (35, 35, 35), equally near colours 4 and 5: the lower wins.
	byte palette[768] = {};
	const byte colours[][3] = { { 0, 0, 0 }, { 200, 100, 0 }, { 70, 35, 0 }, { 100, 100, 100 },
	                            { 34, 35, 35 }, { 36, 35, 35 } };
	for (int i = 0; i < 6; i++)
		memcpy(palette + 3 * i, colours[i], 3);
	for (int i = 6; i < 256; i++)
		palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 255;
	screen->buildPaletteTransTable(palette, 0);
	EXPECT_EQ(0, screen->getPaletteTransTable(0));
	EXPECT_EQ(2, screen->getPaletteTransTable(1));
	EXPECT_EQ(4, screen->getPaletteTransTable(3));

	// A second call with the same percentage keeps the halves; another percentage remakes them.
	screen->initPaletteTransTable(65);
	EXPECT_EQ(166, screen->getBlendPart(255));
	screen->initPaletteTransTable(50);
	EXPECT_EQ(128, screen->getBlendPart(255));
}

TEST_F(TormvaleScreen, TransparentRectangles) {
	byte palette[768] = {};
	for (int i = 0; i < 256; i++)
		palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = (byte)i;
	screen->initPaletteTransTable(65);
	screen->buildPaletteTransTable(palette, 0);
	const byte dark = screen->getPaletteTransTable(200);
	// Grey 200 keeps 200 - 201 x 65 / 100 = 200 - 130 = 70: the grey of index 70.
	EXPECT_EQ(70, dark);
	const struct {
		const char *name;
		int16 x1, y1, x2, y2;
		int32 clipY1;
		int probeX, probeY;
		bool darkened;
	} cases[] = {
		{ "inside", 10, 10, 20, 20, 0, 20, 20, true },
		{ "x2 below x1", 20, 10, 10, 20, 0, 15, 15, false },
		{ "past the right edge", 630, 470, 700, 500, 0, 639, 479, true },
		{ "above the clip", 0, 0, 5, 5, 3, 2, 2, false },
		{ "inside the clip", 0, 0, 5, 5, 3, 2, 3, true },
	};
	for (const auto &c : cases) {
		screen->getScreen()->fillRect(Common::Rect(640, 480), 200);
		screen->setClipRect(0, c.clipY1, 639, 479);
		screen->drawTransparentRect(c.x1, c.y1, c.x2, c.y2);
		EXPECT_EQ(c.darkened ? dark : 200, pixel(*screen, c.probeX, c.probeY)) << c.name;
	}
}

TEST_F(TormvaleScreen, RectanglesAreInclusive) {
	screen->fillRect(1, 1, 3, 2, 7);
	EXPECT_EQ("0 7 7 7 0", row(*screen, 1, 0, 4));
	EXPECT_EQ("0 7 7 7 0", row(*screen, 2, 0, 4));
	EXPECT_EQ("0 0 0 0 0", row(*screen, 3, 0, 4));
	screen->clear();
	screen->frameRect(0, 0, 4, 2, 9);
	EXPECT_EQ("9 9 9 9 9", row(*screen, 0, 0, 4));
	EXPECT_EQ("9 0 0 0 9", row(*screen, 1, 0, 4));
	EXPECT_EQ("9 9 9 9 9", row(*screen, 2, 0, 4));
	screen->clear();
	screen->fillRect(5, 5, 4, 6, 9); // empty
	EXPECT_EQ("0 0 0", row(*screen, 5, 3, 5));
}

TEST_F(TormvaleScreen, CopiedRectanglesStayInsideSourceAndScreen) {
	// A 4 x 3 source whose pixel (x, y) is 10 y + x + 1.
	Graphics::Surface source;
	source.create(4, 3, Graphics::PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 4; x++)
			*(byte *)source.getBasePtr(x, y) = (byte)(10 * y + x + 1);
	const struct {
		const char *name;
		int16 sourceX, sourceY, destX, destY, width, height;
		int rowY, fromX, toX;
		const char *expected;
	} cases[] = {
		{ "whole", 0, 0, 2, 1, 4, 3, 2, 1, 6, "0 11 12 13 14 0" },
		{ "a part", 1, 1, 0, 0, 2, 1, 0, 0, 2, "12 13 0" },
		{ "wider than the source", 2, 0, 0, 0, 5, 1, 0, 0, 3, "3 4 0 0" },
		{ "left of the source", -2, 2, 0, 0, 4, 1, 0, 0, 3, "0 0 21 22" },
		{ "left of the screen", 0, 0, -3, 0, 4, 1, 0, 0, 2, "4 0 0" },
		{ "below the screen", 0, 0, 0, 478, 4, 3, 479, 0, 3, "11 12 13 14" },
		{ "past the right edge", 0, 2, 637, 5, 4, 1, 5, 636, 639, "0 21 22 23" },
		{ "above the source", 0, -2, 0, 0, 1, 3, 2, 0, 0, "1" },
	};
	for (const auto &c : cases) {
		screen->clear();
		screen->copyRectFrom(source, c.sourceX, c.sourceY, c.destX, c.destY, c.width, c.height);
		EXPECT_EQ(c.expected, row(*screen, c.rowY, c.fromX, c.toX)) << c.name;
	}
	// Nothing is written outside the rectangle's rows.
	screen->clear();
	screen->copyRectFrom(source, 0, 0, 10, 10, 4, 2);
	EXPECT_EQ("0 0 0 0", row(*screen, 12, 10, 13));
	source.free();
}

// A 16384 x 16384 cel of transparent runs (255 pixels in 2 bytes) but for a lit pixel at the
// left of each of its two bottom rows: drawn at its own size and shrunk, it shows them and keeps
// no more unpacked pixels than the screen has, where unpacking it whole would take 256 MB.
TEST_F(TormvaleScreen, AHugeCelIsDrawnWithoutUnpackingItWhole) {
	const uint32 side = 16384;
	Bytes data;
	auto transparent = [&data](uint32 left) {
		for (; left > 0;) {
			const byte n = (byte)MIN<uint32>(left, 255);
			data.push_back(0);
			data.push_back(n);
			left -= n;
		}
	};
	// One packet: no transparent pixels, one literal pixel of 9, none after.
	const Bytes lit = { 1, 0, 0, 1, 9, 0 };
	transparent((side - 2) * side);
	data.insert(data.end(), lit.begin(), lit.end());
	transparent(side - 1);
	data.insert(data.end(), lit.begin(), lit.end());
	transparent(side - 1);
	AnimationResource anim;
	loadFrom(anim, AnimationBuilder().cel((uint16)side, (uint16)side, { data }).build());
	AnimationCel &cel = *anim.getCel(0);
	ASSERT_TRUE(cel.drawable);
	for (int16 scale : { 100, 50 }) {
		SCOPED_TRACE(scale);
		screen->fillRect(0, 0, 640, 480, 3);
		cel.scale = scale;
		screen->drawAnimationCelSprite(cel, 10, 200, 0);
		EXPECT_EQ("3 9 3", row(*screen, 200, 9, 11));
		EXPECT_EQ("3 3 3", row(*screen, 197, 9, 11));
		EXPECT_EQ("3 3 3", row(*screen, 201, 9, 11));
		EXPECT_LE(cel.unpacked.capacity(), (size_t)640 * 480);
	}
	cel.scale = 100;
}

TEST_F(TormvaleScreen, ElementsAndCommands) {
	// Element 0: cel 0 at (2, 0) and element 1 at (0, 3); element 1: cel 1 at (1, 1); element 2
	// an unknown command; element 3 draws itself.
	AnimationResource anim;
	loadFrom(anim, AnimationBuilder()
	                   .element(0, { { 1, 0, 0, { { 2, 0 } } }, { 0, 1, 0, { { 0, 3 } } } })
	                   .element(0, { { 1, 1, 0, { { 1, 1 } } } })
	                   .element(0, { { 2, 0, 0, { { 0, 0 } } } })
	                   .element(0, { { 0, 3, 0, { { 0, 0 } } } })
	                   .cel(3, 1, { celRow({ { 0, { 5, 6, 7 } } }, 0) })
	                   .cel(2, 2, { celRow({ { 0, { 8, 9 } } }, 0), celRow({ { 1, { 4 } } }, 0) })
	                   .build());
	screen->drawAnimationElement(&anim, 0, 10, 10, 0);
	EXPECT_EQ("5 6 7", row(*screen, 10, 12, 14));
	// Element 1 at (10, 13), its cel's bottom-left at (11, 14): rows 13 and 14.
	EXPECT_EQ("8 9", row(*screen, 13, 11, 12));
	EXPECT_EQ("0 4", row(*screen, 14, 11, 12));

	// A cel reaching past clipX2 is drawn up to and including that column.
	screen->clear();
	screen->setClipRect(0, 0, 13, 479);
	screen->drawAnimationElement(&anim, 0, 10, 10, 0);
	EXPECT_EQ("5 6 0", row(*screen, 10, 12, 14));
	screen->setClipRect(0, 0, 639, 479);

	{
		Testing::WarningLog log;
		screen->clear();
		screen->drawAnimationElement(&anim, 2, 10, 10, 0);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("Screen::drawAnimationCommand() Unknown command 2")) << log.messages[0].c_str();
	}
	{
		Testing::WarningLog log;
		screen->drawAnimationElement(&anim, 3, 10, 10, 0);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("nested too deep")) << log.messages[0].c_str();
	}
}

// Elements may draw the same element many times over, but one drawing carries out no more
// commands than the animation has bytes: fifteen levels that each draw the next four times
// (4^15 cels) end at once, told once, where an element drawn twice draws both.
TEST_F(TormvaleScreen, WhatAnElementDrawsIsBoundByItsAnimationsSize) {
	AnimationBuilder builder;
	for (byte k = 0; k < 15; k++) {
		const byte next = (byte)(k + 1);
		builder.element(0, { { 0, next, 0, { { 0, 0 } } }, { 0, next, 0, { { 1, 0 } } }, { 0, next, 0, { { 0, 1 } } },
		                     { 0, next, 0, { { 1, 1 } } } });
	}
	builder.element(0, { { 1, 0, 0, { { 0, 0 } } } });
	builder.element(0, { { 0, 17, 0, { { 0, 0 } } }, { 0, 17, 0, { { 5, 0 } } } });
	builder.element(0, { { 1, 0, 0, { { 0, 0 } } } });
	builder.cel(1, 1, { celRow({ { 0, { 4 } } }, 0) });
	AnimationResource anim;
	loadFrom(anim, builder.build());
	{
		Testing::WarningLog log;
		screen->drawAnimationElement(&anim, 0, 100, 100, 0);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("draw more than the animation's")) << log.messages[0].c_str();
	}
	EXPECT_EQ("4", row(*screen, 100, 100, 100));
	// Element 16 draws element 17 twice, 5 columns apart.
	Testing::WarningLog log;
	screen->clear();
	screen->drawAnimationElement(&anim, 16, 20, 20, 0);
	EXPECT_TRUE(log.messages.empty());
	EXPECT_EQ("4 0 0 0 0 4", row(*screen, 20, 20, 25));
}

TEST_F(TormvaleScreen, UpdateShowsTheFrameBuffer) {
	initGraphics(640, 480);
	byte palette[768] = {};
	palette[3 * 7] = 255;
	screen->setFullPalette(palette);
	screen->fillRect(0, 0, 639, 479, 7);
	screen->update();
	ASSERT_EQ(1u, host().frameCount());
	EXPECT_EQ(0xFF0000u, host().lastFrame().pixel(639, 479));
}

// Every drawing counts as a write on the rows it draws on, a background put back on the rows it
// puts back; no other row counts as written.
TEST_F(TormvaleScreen, DrawingsCountAsWritesOnTheirRows) {
	Graphics::Surface picture;
	picture.create(40, 20, Graphics::PixelFormat::createFormatCLUT8());
	memset(picture.getPixels(), 3, 40 * 20);
	const struct {
		const char *name;
		std::function<void(Screen &)> before, draw; // before the count is taken, then after it
		int16 first, last; // the rows written
	} cases[] = {
		{ "a fill", [](Screen &) {}, [](Screen &s) { s.fillRect(10, 20, 30, 25, 1); }, 20, 25 },
		{ "a text", [](Screen &) {}, [&](Screen &s) { s.drawText(font.get(), "a", 10, 50); }, 48, 49 },
		{ "a background put back where a fill was", [](Screen &s) { s.fillRect(12, 33, 14, 35, 1); },
		  [&](Screen &s) { s.copyBackground(picture, 0, 0, 10, 30, 40, 20); }, 33, 35 },
	};
	for (const auto &c : cases) {
		screen.reset(new Screen(g_system));
		screen->copyBackground(picture, 0, 0, 10, 30, 40, 20);
		c.before(*screen);
		const uint32 count = screen->writeCount();
		c.draw(*screen);
		for (int16 y = 0; y < Screen::kHeight; y++)
			EXPECT_EQ(y >= c.first && y <= c.last, screen->rowsWrittenSince(y, y, count)) << c.name << ", row " << y;
		EXPECT_TRUE(screen->rowsWrittenSince(0, Screen::kHeight - 1, count)) << c.name;
		EXPECT_FALSE(screen->rowsWrittenSince(c.last + 1, Screen::kHeight - 1, count)) << c.name;
	}
	picture.free();
}

TEST_F(TormvaleScreen, TheDisplayGetsEveryChangeAndTheBackgroundComesBackWhole) {
	initGraphics(640, 480);
	// Colour i shows as grey level i.
	byte palette[768];
	for (int i = 0; i < 768; i++)
		palette[i] = (byte)(i / 3);
	screen->setFullPalette(palette);
	// A background of 40 x 20 whose pixel (x, y) is 100 + x + y, copied to (10, 30).
	Graphics::Surface picture;
	picture.create(40, 20, Graphics::PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 20; y++)
		for (int x = 0; x < 40; x++)
			*(byte *)picture.getBasePtr(x, y) = (byte)(100 + x + y);
	auto shown = [&](int x, int y) { return (int)(host().lastFrame().pixel(x, y) & 0xFF); };
	screen->copyBackground(picture, 0, 0, 10, 30, 40, 20);
	screen->fillRect(600, 400, 609, 409, 5);
	screen->update();
	EXPECT_EQ(100, shown(10, 30));
	EXPECT_EQ(105, shown(13, 32));
	EXPECT_EQ(5, shown(605, 405));
	// Drawn over: a rectangle on the background and text beside it.
	screen->fillRect(12, 31, 15, 33, 9);
	screen->drawText(font.get(), "a", 300, 300);
	screen->update();
	EXPECT_EQ(9, shown(13, 32));
	EXPECT_EQ(1, shown(300, 298));
	// The same background again takes the rectangle away and leaves the rest as it is.
	screen->copyBackground(picture, 0, 0, 10, 30, 40, 20);
	screen->update();
	EXPECT_EQ(105, shown(13, 32));
	EXPECT_EQ(1, shown(300, 298));
	EXPECT_EQ(5, shown(605, 405));
	// A picture changed in place after forgetBackground is copied whole; another camera
	// position too.
	*(byte *)picture.getBasePtr(30, 10) = 7;
	screen->forgetBackground();
	screen->copyBackground(picture, 0, 0, 10, 30, 40, 20);
	screen->update();
	EXPECT_EQ(7, shown(40, 40));
	screen->copyBackground(picture, 1, 0, 10, 30, 39, 20);
	screen->update();
	EXPECT_EQ(101, shown(10, 30));
	// Pixels written through getScreen reach the display.
	*(byte *)screen->getScreen()->getBasePtr(500, 10) = 77;
	screen->update();
	EXPECT_EQ(77, shown(500, 10));
	// Whatever else drew on the display is drawn over by the whole frame after forgetShownFrame.
	byte red[640];
	memset(red, 200, sizeof(red));
	g_system->copyRectToScreen(red, 640, 0, 479, 640, 1);
	screen->forgetShownFrame();
	screen->update();
	EXPECT_EQ(0, shown(320, 479));
	picture.free();
}

namespace {

// The engine over the fixture game with one more font in "S_FONT" slot 2: height 10, unk2 3,
// 'a' a 1 x 1 glyph of value 1 at the pen's top-left (advance 1), 'W' 100 columns of advance.
class TormvaleFonts : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		const Bytes font = FontBuilder(32, 126, 10, 3)
		                       .glyph({ 'a', 1, 1, 0, 0, 1, { 1 } })
		                       .glyph({ 'W', 0, 0, 0, 0, 100, {} })
		                       .build();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', { { "S_FONT", 2, font } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	byte at(int x, int y) { return *(const byte *)engine->_screen->getScreen()->getBasePtr(x, y); }
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleFonts, StartUpFontsAndSlots) {
	TormvaleEngine &e = *engine;
	EXPECT_EQ(0, e._menuFont);
	EXPECT_EQ(1, e._mainFont);
	int16 c1, c2;
	e.getFontColors(e._menuFont, c1, c2);
	EXPECT_EQ(255, c1);
	EXPECT_EQ(255, c2);
	e.getFontColors(e._mainFont, c1, c2);
	EXPECT_EQ(134, c1);
	EXPECT_EQ(140, c2);
	EXPECT_EQ(0, e._fonts[e._mainFont].interletter);
	EXPECT_EQ(96, e._fonts[e._mainFont].colorIndex1);
	EXPECT_EQ(255, e._fonts[e._mainFont].colorIndex2);

	e.setActiveFont(e._mainFont);
	EXPECT_EQ(0, e._screen->getFontInterletter());
	EXPECT_EQ(134, e._screen->getFontColorTable(96));
	EXPECT_EQ(140, e._screen->getFontColorTable(255));
	// Main font glyphs are 5 wide with advance 6; letter spacing 0.
	EXPECT_EQ(12, e.getTextWidth("ab"));
	EXPECT_EQ(8, e.getActiveFontHeight());
	EXPECT_EQ(10, e.getActiveFontUnk1());
	EXPECT_EQ(2, e.getActiveFontUnk2());

	EXPECT_EQ(2, e.addFont("S_FONT", 2, 1, 2));
	EXPECT_EQ(3, e.addFont("S_FONT", 2, 1, 2));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.addFont("S_FONT", 2, 1, 2); },
	                                      "ObjectStorage::getFreeSlot() No free slots found"));
	e.unloadFont(3);
	EXPECT_TRUE(e._fonts[3].isEmpty());
	EXPECT_EQ(3, e.addFont("S_FONT", 2, 1, 2));
}

TEST_F(TormvaleFonts, ColoursReachTheScreenWhenTheSlotIsMadeActive) {
	TormvaleEngine &e = *engine;
	const int16 f = e.addFont("S_FONT", 2, 1, 2);
	e.setFontColors(f, 50, 60);
	e.setActiveFont(f);
	e.drawText(10, 10, "a");
	EXPECT_EQ(50, at(10, 10));
	e.setFontColors(f, 70, 80);
	e.drawText(20, 10, "a");
	EXPECT_EQ(50, at(20, 10));
	e.setActiveFont(f);
	e.drawText(30, 10, "a");
	EXPECT_EQ(70, at(30, 10));
	// Letter spacing of the active slot reaches the screen at once.
	e.setFontInterletter(f, 4);
	EXPECT_EQ(4, e._screen->getFontInterletter());
	EXPECT_EQ(1 + 4 + 1, e.getTextWidth("aa"));
}

TEST_F(TormvaleFonts, TextInABox) {
	TormvaleEngine &e = *engine;
	const int16 f = e.addFont("S_FONT", 2, 1, 2);
	e.setFontColors(f, 50, 60);
	e.setActiveFont(f);
	const struct {
		const char *name;
		int16 x1, x2, y1, y2;
		const char *text;
		int x, y; // where the first glyph's pixel lands
	} cases[] = {
		{ "no box", 100, -1, 200, -1, "a", 100, 200 },
		// (10 + 50 - 101) / 2 = -20, left of x1: the text starts at x1.
		{ "wider than the box", 10, 50, 200, -1, "aW", 10, 200 },
		// (10 + 51 - 1) / 2 = 30.
		{ "centred", 10, 51, 200, -1, "a", 30, 200 },
		// (0 + 20 + 13) / 2 - 3 = 13.
		{ "vertically centred", 300, -1, 0, 20, "a", 300, 13 },
	};
	for (const auto &c : cases) {
		e._screen->clear();
		e.drawTextEx(c.x1, c.x2, c.y1, c.y2, c.text);
		EXPECT_EQ(50, at(c.x, c.y)) << c.name;
	}
}
