/*
 * Exercises CFT fonts from file bytes to drawn pixels, wrapped lines and edited text entries.
 * Tests start from a CftFontData, often the digit font with a few fields changed, which writeCft
 * turns into bytes. Those bytes go either into a game file that Text::loadFont reads or through
 * resourceFor straight into a CftFontResource. A QuorvaineCftFont built on that resource then
 * measures and draws, and drawn surfaces are read back pixel by pixel. The wrapping and entry
 * tests use the same font for its widths alone.
 */
#include <gtest/gtest.h>

#include "common/textconsole.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/cft_writer.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/text.h"
#include "quorvaine/resource_manager.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The engine's own warnings (the host's decoders add theirs about the same files).
class WarningLog : public Testing::WarningLog {
public:
	WarningLog() : Testing::WarningLog("Quorvaine: ") {}
};

// Sends the data through the writer and the parser, so tests see what a file would give and not
// the fixture's own fields. The check is an EXPECT because gtest's fatal ASSERT cannot be used in
// a function that returns a value; after a failed parse the caller still gets the resource and
// carries on.
CftFontResource resourceFor(const CftFontData &data) {
	CftFontResource font;
	EXPECT_EQ(0, parseCftFont(writeCft(data), "test.cft", font));
	return font;
}

// The surface as text rows: '.' for 0, the digit for small values, '#' for anything else.
Common::String picture(const Graphics::Surface &s) {
	Common::String out;
	for (int y = 0; y < s.h; y++) {
		for (int x = 0; x < s.w; x++) {
			const uint32 p = s.getPixel(x, y);
			out += p == 0 ? '.' : (p < 10 ? (char)('0' + p) : '#');
		}
		// Each row ends in a bar, the last one too, so an empty 4 x 2 surface reads "....|....|".
		out += '|';
	}
	return out;
}

} // End of anonymous namespace

// Loading needs game files, hence the host fixture; the CftFont and CftText tests work in memory
// and use plain TEST.
class FontFiles : public Testing::HostFixture {};

TEST_F(FontFiles, LoadChecksSizes) {
	const CftFontData digits = makeDigitFont("QUORFONT");
	const uint32 full = 30 * 6;
	CftFontData noStrip = digits;
	noStrip.stripWidth = 0;
	CftFontData overflowing = digits;
	// 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits. A size check done in 32-bit
	// arithmetic would take this strip for an empty one, so the product has to be formed in a
	// wider type.
	overflowing.stripWidth = 0x10000;
	overflowing.stripHeight = 0x10000;

	struct Case {
		const char *what;
		Common::Array<byte> file;
		const char *warning; // null: loads
	};
	Common::Array<byte> headerOnlyShort = writeCft(digits, 0);
	// A header with no strip is 1108 bytes; one less makes the header itself incomplete, which is
	// reported as "unable to load" and not as "invalid".
	headerOnlyShort.pop_back();
	const Case cases[] = {
		{ "exactly 1108 + width x height bytes", writeCft(digits), nullptr },
		{ "one strip byte missing", writeCft(digits, full - 1), "Quorvaine: invalid font 'GRAPHIC/FONT/CASE.CFT'" },
		{ "1107 bytes", headerOnlyShort, "Quorvaine: unable to load font 'GRAPHIC/FONT/CASE.CFT'" },
		{ "zero strip width", writeCft(noStrip), "Quorvaine: invalid font 'GRAPHIC/FONT/CASE.CFT'" },
		{ "strip size beyond 32 bits", writeCft(overflowing, full), "Quorvaine: invalid font 'GRAPHIC/FONT/CASE.CFT'" },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(host().writeGameFile("GRAPHIC/FONT/CASE.CFT", c.file.data(), c.file.size()));
		ResourceManager resources;
		// A new Text for each case: the first case loads a font, and with a shared Text the
		// getFonts().empty() check of the failing cases would find it.
		Text text;
		WarningLog log;
		EXPECT_EQ(c.warning == nullptr, text.loadFont(resources, "GRAPHIC/FONT/CASE.CFT")) << c.what;
		if (c.warning) {
			// Fatal, because the next line indexes messages[0].
			ASSERT_EQ(1u, log.messages.size()) << c.what;
			EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
			EXPECT_TRUE(text.getFonts().empty());
		} else {
			EXPECT_TRUE(log.messages.empty()) << c.what;
			// Fonts are found by the name inside the file, here QUORFONT, whatever the path
			// CASE.CFT says, and the letter case of the request does not matter.
			ASSERT_NE(nullptr, text.findFont("quorfont"));
			EXPECT_EQ(full, text.findFont("QuorFont")->stripPixels.size());
			// The resource keeps 1096 of the 1108 bytes that precede the strip in its header
			// field.
			EXPECT_EQ(1096u, text.findFont("QUORFONT")->header.size());
		}
	}

	ResourceManager resources;
	Text text;
	WarningLog log;
	EXPECT_FALSE(text.loadFont(resources, "GRAPHIC/FONT/MISSING.CFT"));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to load font 'GRAPHIC/FONT/MISSING.CFT'"), log.messages[0]);
}

TEST(CftFont, DigitFontMetricsAndDrawing) {
	const CftFontResource resource = resourceFor(makeDigitFont());
	const QuorvaineCftFont font(resource);
	ASSERT_TRUE(font.isValid());
	EXPECT_EQ(Common::String("DIGITS"), font.getFontName());
	EXPECT_EQ(5, font.getFontHeight());
	EXPECT_EQ(5, font.getDrawRows());
	EXPECT_EQ(3, font.getMaxCharWidth());
	EXPECT_EQ(12, font.getStringWidth("0123"));
	// Space, underscore and missing glyphs advance by the default width.
	EXPECT_EQ(3 + 4 + 4 + 4 + 3, font.getStringWidth("1 _A2"));
	EXPECT_TRUE(font.hasGlyph(' '));
	EXPECT_TRUE(font.hasGlyph('_'));
	EXPECT_FALSE(font.hasGlyph('A'));
	// 300 does not fit in a byte; the lookup answers null for such a code.
	EXPECT_EQ(nullptr, font.findGlyph(300));

	Graphics::Surface surface;
	// Nine columns and seven rows leave one blank row above and below the five drawn ones, so a
	// glyph drawn a row too far would show. The digits' set pixels hold the digit plus one: '1'
	// appears as 2 and '5' as 6.
	surface.create(9, 7);
	font.drawString(&surface, "1 5", 1, 1, 0, 200);
	// '1' at x = 1, then four pixels of space, then '5' at x = 8 (clipped after one column);
	// the colour argument is ignored and the strip's bottom row never shows.
	EXPECT_EQ(Common::String(".........|"
	                         ".222....6|"
	                         ".2......6|"
	                         ".2......6|"
	                         ".2......6|"
	                         ".2.2....6|"
	                         ".........|"),
	          picture(surface));
	surface.free();

	struct Depth {
		Graphics::PixelFormat format;
	};
	// On 16-bit and 32-bit surfaces the strip's byte is stored as the pixel value itself, with no
	// palette or colour conversion in between.
	const Depth depths[] = { { Graphics::PixelFormat::createFormatRGB565() }, { Graphics::PixelFormat::createFormatRGBA32() } };
	for (const Depth &d : depths) {
		Graphics::Surface wide;
		// One column wider than the glyph, so that writing past its third column can be noticed.
		wide.create(4, 5, d.format);
		font.drawChar(&wide, '9', 0, 0, 0);
		for (uint32 y = 0; y < 5; y++) {
			for (uint32 x = 0; x < 3; x++)
				EXPECT_EQ((uint32)digitGlyphPixel(9, x, y), wide.getPixel(x, y)) << d.format.bytesPerPixel << " " << x << "," << y;
		}
		EXPECT_EQ(0u, wide.getPixel(3, 0));
		wide.free();
	}
}

TEST(CftFont, GlyphsAtTheStripEdgeAndDegenerateStrips) {
	CftFontData data = makeDigitFont();
	data.setGlyph('A', 30, 3); // starts at the strip's width: absent
	data.setGlyph('B', 28, 5); // runs past the edge: narrowed to 2
	data.setGlyph('C', 29, 0); // no width: absent
	data.setGlyph(' ', 0, 3);  // a glyph for space is never used
	// The fallback yields 3, the digits' width, and not the 5 given to 'B', which counts with its
	// narrowed width of 2.
	data.defaultWidth = 0;
	const CftFontResource resource = resourceFor(data);
	const QuorvaineCftFont font(resource);
	EXPECT_EQ(nullptr, font.findGlyph('A'));
	ASSERT_NE(nullptr, font.findGlyph('B'));
	EXPECT_EQ(2u, font.findGlyph('B')->glyphWidth);
	EXPECT_EQ(nullptr, font.findGlyph('C'));
	// Without a default width, the widest glyph is used.
	EXPECT_EQ(3, font.getDefaultWidth());
	EXPECT_EQ(3, font.getCharWidth(' '));

	Graphics::Surface surface;
	surface.create(4, 5);
	// The glyph set for space covers columns 0 to 2, where digit 0 lies. Were it used, digit 0
	// would appear here.
	font.drawChar(&surface, ' ', 0, 0, 0);
	font.drawChar(&surface, '_', 0, 0, 0);
	EXPECT_EQ(Common::String("....|....|....|....|....|"), picture(surface));
	font.drawChar(&surface, 'B', 0, 0, 0); // columns 28 and 29: digit 9's middle and last column
	EXPECT_EQ((uint32)digitGlyphPixel(9, 1, 0), surface.getPixel(0, 0));
	EXPECT_EQ((uint32)digitGlyphPixel(9, 2, 0), surface.getPixel(1, 0));
	EXPECT_EQ(0u, surface.getPixel(2, 0));
	surface.free();

	struct Case {
		const char *what;
		uint32 stripHeight;
		uint16 height;
		bool valid;
		int fontHeight;
	};
	const Case cases[] = {
		{ "a strip of height 1 draws no rows", 1, 5, false, 5 },
		{ "a height of 0 takes the drawn rows", 6, 0, true, 5 },
		{ "a strip of height 2", 2, 9, true, 9 },
	};
	for (const Case &c : cases) {
		CftFontData d = makeDigitFont();
		d.stripHeight = c.stripHeight;
		// The bytes follow the new height, 30 x 1 or 30 x 2, so that header and strip still agree.
		d.strip.resize(d.stripWidth * c.stripHeight);
		d.height = c.height;
		const CftFontResource r = resourceFor(d);
		const QuorvaineCftFont f(r);
		EXPECT_EQ(c.valid, f.isValid()) << c.what;
		// The strip's last row is never drawn, so a strip of height 1 has 0 rows and is invalid,
		// yet the font still answers with its stated height of 5.
		EXPECT_EQ((int)c.stripHeight - 1, f.getDrawRows()) << c.what;
		EXPECT_EQ(c.fontHeight, f.getFontHeight()) << c.what;
	}

	// A resource without data is simply an invalid font.
	CftFontResource empty;
	EXPECT_FALSE(QuorvaineCftFont(empty).isValid());
}

// A strip as tall as a few megabytes of file make it, and a glyph as wide as its 16-bit width:
// drawing a character looks at the pixels that land on the surface and no others, and draws
// them where the glyph puts them.
TEST(CftFont, GlyphsOfTheLargestStripsDrawOnlyWhatLandsOnTheSurface) {
	// Every strip pixel is set, and tells its column and row apart from its neighbours'.
	auto stripPixel = [](uint32 column, uint32 row) { return (byte)((column + 3 * row) % 251 + 1); };
	auto strip = [&](uint32 w, uint32 h, byte chr) {
		CftFontData d;
		d.name = "LARGE";
		d.height = 8;
		d.defaultWidth = 4;
		d.stripWidth = w;
		d.stripHeight = h;
		d.strip.resize(w * h);
		for (uint32 r = 0; r < h; r++)
			for (uint32 c = 0; c < w; c++)
				d.strip[r * w + c] = stripPixel(c, r);
		// The glyph spans the whole strip. The cap matters for wider strips: 65536 cast to 16 bits
		// would be 0, a glyph without width, which counts as absent.
		d.setGlyph(chr, 0, (uint16)MIN<uint32>(w, 0xFFFF));
		return resourceFor(d);
	};
	const CftFontResource tall = strip(2, 2000001, 'T');
	const CftFontResource wide = strip(0xFFFF, 3, 'W');
	struct Case {
		const char *what;
		// A reference, so the strips of megabytes are not copied; tall and wide must outlive the
		// table.
		const CftFontResource &resource;
		byte chr;
		int x, y;
	};
	// The tall glyph draws 2000000 rows. At y = -1999900 its rows 1999900 to 1999999 land on
	// surface rows 0 to 99, and at -2000000 the last row would be at -1. At x = -65000 the wide
	// glyph shows columns 65000 to 65319, and at (300, 198) only 20 columns by 2 rows fit.
	const Case cases[] = {
		{ "a tall glyph from the top", tall, 'T', 5, 0 },
		{ "a tall glyph's last rows", tall, 'T', 5, -1999900 },
		{ "a tall glyph half off the left", tall, 'T', -1, 10 },
		{ "a tall glyph wholly above", tall, 'T', 0, -2000000 },
		{ "a tall glyph wholly below", tall, 'T', 0, 200 },
		{ "a wide glyph's far columns", wide, 'W', -65000, 0 },
		{ "a wide glyph at the bottom right corner", wide, 'W', 300, 198 },
		{ "a wide glyph wholly to the right", wide, 'W', 320, 0 },
	};
	for (const Case &c : cases) {
		const QuorvaineCftFont font(c.resource);
		ASSERT_TRUE(font.isValid()) << c.what;
		Graphics::Surface surface;
		surface.create(320, 200);
		font.drawChar(&surface, c.chr, c.x, c.y, 0);
		const int64 rows = (int64)c.resource.stripHeight - 1, columns = font.findGlyph(c.chr)->glyphWidth;
		uint64 landing = 0, wrong = 0;
		for (int sy = 0; sy < surface.h; sy++) {
			for (int sx = 0; sx < surface.w; sx++) {
				// Maps the surface pixel back into the glyph, independently of how drawChar clips.
				const int64 k = (int64)sx - c.x, r = (int64)sy - c.y;
				const bool inGlyph = k >= 0 && k < columns && r >= 0 && r < rows;
				landing += inGlyph;
				// Counts missing pixels and stray ones alike, since strip pixels are never 0 and
				// the background is.
				wrong += surface.getPixel(sx, sy) != (inGlyph ? stripPixel((uint32)k, (uint32)r) : 0u);
			}
		}
		surface.free();
		EXPECT_EQ(0u, wrong) << c.what;
		// At most one step for each pixel that lands, so a glyph wholly off the surface must cost
		// none at all.
		EXPECT_LE(font.drawSteps(), landing) << c.what;
	}
}

TEST(CftText, WrapByCharacterCount) {
	// The digit font's space is 4 wide, so each character counts 3 pixels.
	const CftFontResource resource = resourceFor(makeDigitFont());
	const QuorvaineCftFont font(resource);
	struct Case {
		const char *what;
		const char *text;
		int maxWidth;
		Common::StringArray expected;
	};
	// A width of 18 allows six characters. In "1234   5678" index 6 is a space, so the line keeps
	// six characters, two of them spaces, and the third space is dropped. In "1234 5678" index 6
	// is a digit, and the break falls back to the space at index 4.
	const Case cases[] = {
		{ "two words, six a line", "1234 5678", 18, { "1234", "5678" } },
		{ "two words, three a line: no space to break at", "1234 5678", 9, { "1234 5678" } },
		{ "a break at the limit keeps the spaces before it", "1234   5678", 18, { "1234  ", "5678" } },
		{ "spaces after a break are dropped", "1234 5   678", 18, { "1234 5", "678" } },
		{ "fits on one line", "12 34", 15, { "12 34" } },
		{ "line feeds are kept, carriage returns dropped", "12\r\n34", 18, { "12", "34" } },
		{ "a final line feed gives no empty line", "12\n", 18, { "12" } },
		{ "a lone line feed gives one empty line", "\n", 18, { "" } },
		{ "inner empty lines stay", "1\n\n2", 18, { "1", "", "2" } },
		{ "no room for one character: the text as it is", "1 2\n3", 2, { "1 2\n3" } },
		{ "three lines", "11 22 33 44", 15, { "11 22", "33 44" } },
		{ "empty text", "", 18, {} },
	};
	for (const Case &c : cases) {
		Common::StringArray lines;
		// The wrapper must empty the list first; the empty text, which adds no line, would
		// otherwise leave this entry behind.
		lines.push_back("stale");
		wrapCftTextByCharacterCount(font, c.text, c.maxWidth, lines);
		EXPECT_EQ(c.expected, lines) << c.what;
	}

	// A text as long as a response line or a town script text may be (a run of blanks after a
	// break, a word or blanks filling it), wrapped in work that grows with its length.
	const uint32 kLong = 200000;
	struct LongCase {
		const char *what;
		Common::String text;
		Common::StringArray expected;
	};
	const LongCase longCases[] = {
		{ "blanks after a break", "12 34" + Common::String(kLong, ' ') + "56", { "12 34 ", "56" } },
		{ "blanks after each of many breaks", [&] {
			  Common::String t;
			  // 200 rounds of "12" and 1000 blanks. Each gives one line of six characters, "12"
			  // and four blanks; the other blanks are dropped, and those at the very end make no
			  // further line.
			  for (uint32 i = 0; i < kLong / 1000; i++)
				  t += "12" + Common::String(1000, ' ');
			  return t;
		  }(), Common::StringArray(kLong / 1000, "12    ") },
		{ "one long word", "1 " + Common::String(kLong, '7'), { "1", Common::String(kLong, '7') } },
	};
	for (const LongCase &c : longCases) {
		Common::StringArray lines;
		uint64 steps = 0;
		wrapCftTextByCharacterCount(font, c.text, 18, lines, &steps);
		EXPECT_EQ(c.expected.size(), lines.size()) << c.what;
		// Compared inside EXPECT_TRUE, so a failure does not print strings of 200000 characters.
		EXPECT_TRUE(lines == c.expected) << c.what;
		// The first text has 200007 characters and may take 800028 steps; rescanning the rest of
		// the blanks from each blank would take billions.
		EXPECT_LE(steps, 4u * c.text.size()) << c.what;
	}
}

TEST(CftText, TextEntryEditing) {
	const CftFontResource resource = resourceFor(makeDigitFont());
	const QuorvaineCftFont font(resource);
	struct Case {
		const char *what;
		const char *entry;
		uint32 chr;
		uint32 maxLength;
		int maxWidth;
		bool accepted;
		const char *result;
	};
	// The width limit applies to the entry with the new character and is inclusive: "1234"
	// measures 4 x 3 = 12, refused at 11 and accepted at 12. 0x135 loses its high bits and becomes
	// 0x35, '5'. A refused character leaves the entry unchanged.
	const Case cases[] = {
		{ "appends", "12", '3', 8, 100, true, "123" },
		{ "length limit reached", "123", '4', 3, 100, false, "123" },
		{ "too wide although short enough", "123", '4', 8, 11, false, "123" },
		{ "exactly as wide as allowed", "123", '4', 8, 12, true, "1234" },
		{ "only the low eight bits count", "1", 0x135, 8, 100, true, "15" },
	};
	for (const Case &c : cases) {
		Common::String entry = c.entry;
		EXPECT_EQ(c.accepted, appendTextEntryCharacter(entry, font, c.chr, c.maxLength, c.maxWidth)) << c.what;
		EXPECT_EQ(Common::String(c.result), entry) << c.what;
	}
	Common::String entry = "7";
	EXPECT_TRUE(deleteTextEntryCharacter(entry));
	EXPECT_TRUE(entry.empty());
	// Deleting from an empty entry reports false, so a caller can tell that nothing changed.
	EXPECT_FALSE(deleteTextEntryCharacter(entry));
}
