#include <gtest/gtest.h>
#include "canvas.h"
#include "common/array.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "graphics/fonts/macfont.h"
#include "testing/byte_writer.h"

using Graphics::MacFONTFont;
using GraphicsTest::Canvas;

namespace {

// A hand-built 'NFNT' resource for 'A'..'C' with 'B' missing, 4 rows high, kernMax -1:
//   'A': image bits 0..2, offset 1 (image starts at the pen), advance 4
//   'C': image bits 3..4, offset 0 (one pixel left of the pen), advance 3
//   missing glyph: image bits 5..8, offset 1, advance 5
struct NfntFixture {
	uint16 fontType = 0x9000;
	int16 firstChar = 'A', lastChar = 'C';
	int16 kernMax = -1;
	int16 nDescent = -1;
	int32 owTLoc = -1; // the low word of the offset table's position; -1: where build() puts it
	Common::Array<uint16> loc = {0, 3, 3, 5, 9};
	Common::Array<uint16> ow = {(1 << 8) | 4, 0xFFFF, (0 << 8) | 3, (1 << 8) | 5, 0xFFFF};

	Common::Array<byte> build() const {
		static const char *const rows[4] = {
			// AAACCMMMM
			"010111111",
			"101101001",
			"111101001",
			"101111111",
		};
		const int rowWords = 1, height = 4;
		Common::Array<byte> out;
		auto word = [&out](uint16 w) {
			byte b[2];
			WRITE_BE_UINT16(b, w);
			out.push_back(b[0]);
			out.push_back(b[1]);
		};
		const uint16 owWord = owTLoc >= 0 ? (uint16)owTLoc : (uint16)((26 + rowWords * 2 * height + loc.size() * 2 - 16) / 2);
		const uint16 record[13] = {fontType, (uint16)firstChar, (uint16)lastChar, 5, (uint16)kernMax, (uint16)nDescent, 6,
		                           (uint16)height, owWord, 3, 1, 1, (uint16)rowWords};
		for (uint16 w : record)
			word(w);
		for (const char *r : rows) {
			uint16 w = 0;
			for (int i = 0; r[i]; i++)
				if (r[i] == '1')
					w |= (uint16)(0x8000 >> i);
			word(w);
		}
		for (uint16 w : loc)
			word(w);
		for (uint16 w : ow)
			word(w);
		return out;
	}
};

bool load(MacFONTFont &f, const Common::Array<byte> &bytes, uint32 len) {
	Common::MemoryReadStream s(bytes.data(), len);
	return f.loadFont(s, 12, 0);
}

TEST(MacFONTFont, MetricsWidthsAndDrawing) {
	Common::Array<byte> bytes = NfntFixture().build();
	MacFONTFont f;
	ASSERT_TRUE(load(f, bytes, bytes.size()));
	EXPECT_TRUE(f.isLoaded());
	EXPECT_EQ(f.getFontHeight(), 4);
	EXPECT_EQ(f.getFontAscent(), 3);
	EXPECT_EQ(f.getFontDescent(), 1);
	EXPECT_EQ(f.getFontLeading(), 1);
	EXPECT_EQ(f.getMaxCharWidth(), 5);
	EXPECT_EQ(f.getFontSize(), 12);

	struct WidthCase {
		uint32 chr;
		int width;
	} widths[] = {{'A', 4}, {'B', 5}, {'C', 3}, {'@', 5}, {'Z', 5}, {0x263A, 5}};
	for (const WidthCase &c : widths)
		EXPECT_EQ(f.getCharWidth(c.chr), c.width) << (char)c.chr;
	EXPECT_EQ(f.getStringWidth("AC"), 7);
	EXPECT_EQ(f.getBoundingBox((uint32)'C'), Common::Rect(-1, 0, 1, 4));
	EXPECT_EQ(f.getBoundingBox((uint32)'A'), Common::Rect(0, 0, 3, 4));

	// "ABC" from x = 2: A at 2, the missing glyph for B at 6, C one pixel left of its pen at 11.
	const char *expected =
		"...#..######....\n"
		"..#.#.#..##.....\n"
		"..###.#..##.....\n"
		"..#.#.######....\n";
	const Graphics::PixelFormat formats[] = {Graphics::PixelFormat::createFormatCLUT8(),
	                                         Graphics::PixelFormat::createFormatRGB565(),
	                                         Graphics::PixelFormat::createFormatARGB32()};
	for (const Graphics::PixelFormat &fmt : formats) {
		SCOPED_TRACE((int)fmt.bytesPerPixel);
		Canvas cv(16, 4, fmt);
		const uint32 color = fmt.bytesPerPixel == 1 ? 9 : fmt.RGBToColor(10, 200, 30);
		f.drawString(&cv.s, "ABC", 2, 0, 0, color);
		EXPECT_STREQ(cv.picture().c_str(), expected);
		EXPECT_EQ(cv.s.getPixel(3, 0), color);
		EXPECT_TRUE(cv.guardIntact());
	}

	// Clipped at the edges: C's image starts one pixel left of its pen, and its top row lies
	// above the surface.
	Canvas cv(3, 3);
	f.drawChar(&cv.s, 'C', 1, -1, 1);
	EXPECT_STREQ(cv.picture().c_str(), "#..\n#..\n##.\n");
	Canvas left(3, 3);
	f.drawChar(&left.s, 'C', 0, -1, 1);
	EXPECT_STREQ(left.picture().c_str(), "...\n...\n#..\n");
	EXPECT_TRUE(cv.guardIntact() && left.guardIntact());
}

// A font of the one character 'W' whose image is width columns by height rows (rowWords words
// a row, kernMax -3, image offset 1: the image starts two pixels left of the pen). Pixel
// (column, row) of the image is set when wideGlyphPixel says so.
bool wideGlyphPixel(int64 column, int64 row) {
	return (column * 7 + row * 3) % 5 != 0;
}

Common::Array<byte> writeWideGlyphFont(int rowWords, int height, uint16 width) {
	Common::Array<byte> out;
	auto word = [&out](uint16 w) { Testing::appendBE16(out, w); };
	const uint32 imageBytes = (uint32)rowWords * 2 * (uint32)height;
	const uint32 owTLoc = (26 + imageBytes + 3 * 2 - 16) / 2;
	const uint16 record[13] = {0x9000, 'W', 'W', 255, (uint16)-3, (uint16)(owTLoc >> 16), 255, (uint16)height, (uint16)owTLoc,
	                           (uint16)height, 0, 0, (uint16)rowWords};
	for (uint16 w : record)
		word(w);
	for (int row = 0; row < height; row++) {
		for (int i = 0; i < rowWords; i++) {
			uint16 w = 0;
			for (int bit = 0; bit < 16; bit++)
				if (i * 16 + bit < width && wideGlyphPixel(i * 16 + bit, row))
					w |= (uint16)(0x8000 >> bit);
			word(w);
		}
	}
	for (uint16 w : {(uint16)0, width, width}) // the locations: 'W', then an empty missing glyph
		word(w);
	for (uint16 w : {(uint16)((1 << 8) | 255), (uint16)0xFFFF, (uint16)0xFFFF})
		word(w);
	return out;
}

// A glyph as wide as the 16-bit locations allow and a font as tall as 64 KB of image make it:
// drawing a character looks at the image pixels that land on the surface and no others, and
// draws them where the glyph puts them.
TEST(MacFONTFont, GlyphsOfTheLargestImagesDrawOnlyWhatLandsOnTheSurface) {
	const Common::Array<byte> wide = writeWideGlyphFont(4096, 4, 0xFFFF);
	const Common::Array<byte> tall = writeWideGlyphFont(1, 32767, 16);
	struct Case {
		const char *what;
		const Common::Array<byte> &font;
		int64 columns;
		int x, y;
	};
	const Case cases[] = {
		{"a wide glyph from its start", wide, 0xFFFF, 2, 1},
		{"a wide glyph's far columns", wide, 0xFFFF, -65500, 0},
		{"a wide glyph at the bottom right corner", wide, 0xFFFF, 60, 46},
		{"a wide glyph wholly to the right", wide, 0xFFFF, 70, 0},
		{"a wide glyph wholly above", wide, 0xFFFF, 0, -4},
		{"a tall glyph from the top", tall, 16, 10, 0},
		{"a tall glyph's last rows", tall, 16, 10, -32740},
		{"a tall glyph half off the left", tall, 16, -5, 3},
		{"a tall glyph wholly below", tall, 16, 0, 48},
	};
	for (const Case &c : cases) {
		MacFONTFont f;
		ASSERT_TRUE(load(f, c.font, c.font.size())) << c.what;
		Canvas cv(64, 48);
		f.drawChar(&cv.s, 'W', c.x, c.y, 1);
		const int64 columns = c.columns, rows = f.getFontHeight();
		const int64 left = (int64)c.x - 2;
		uint64 landing = 0, wrong = 0;
		for (int sy = 0; sy < cv.s.h; sy++) {
			for (int sx = 0; sx < cv.s.w; sx++) {
				const int64 col = sx - left, row = (int64)sy - c.y;
				const bool inGlyph = col >= 0 && col < columns && row >= 0 && row < rows;
				landing += inGlyph;
				wrong += cv.s.getPixel(sx, sy) != (inGlyph && wideGlyphPixel(col, row) ? 1u : 0u);
			}
		}
		EXPECT_EQ(wrong, 0u) << c.what;
		EXPECT_TRUE(cv.guardIntact()) << c.what;
		EXPECT_LE(f.drawSteps(), landing) << c.what;
	}
}

TEST(MacFONTFont, RefusesTruncatedAndInconsistentResources) {
	Common::Array<byte> bytes = NfntFixture().build();
	for (uint32 len = 0; len < bytes.size(); len++) {
		MacFONTFont f;
		EXPECT_FALSE(load(f, bytes, len)) << len;
		EXPECT_FALSE(f.isLoaded());
		EXPECT_EQ(f.getCharWidth('A'), 0);
	}

	struct Case {
		const char *what;
		void (*change)(NfntFixture &);
	} cases[] = {
		{"first character after the last", [](NfntFixture &n) { n.firstChar = 'D'; }},
		{"negative first character", [](NfntFixture &n) { n.firstChar = -2; }},
		{"location table running backwards", [](NfntFixture &n) { n.loc[2] = 1; }},
		{"glyph image beyond the row", [](NfntFixture &n) { n.loc[4] = 17; }},
		{"several bits a pixel", [](NfntFixture &n) { n.fontType = 0x9004; }},
		// A positive nDescent is the high word of the table offset, which then lies far beyond
		// the data.
		{"offset table beyond the data", [](NfntFixture &n) { n.nDescent = 1; }},
		// At the largest high words the table's byte position, 16 + 2 * (2^31 - 8) and on,
		// lies beyond 4 GB: neither at the record's start nor just short of 4 GB.
		{"offset table at 4 GB", [](NfntFixture &n) { n.nDescent = 0x7FFF; n.owTLoc = 0xFFF8; }},
		{"offset table ending past 4 GB", [](NfntFixture &n) { n.nDescent = 0x7FFF; n.owTLoc = 0xFFF6; }},
		// The offset/width table's position naming the record, the image or the locations.
		{"offset table over the record", [](NfntFixture &n) { n.owTLoc = 0; }},
		{"offset table over the image", [](NfntFixture &n) { n.owTLoc = (26 - 16) / 2; }},
		{"offset table over the locations", [](NfntFixture &n) { n.owTLoc = (26 + 8 + 2 - 16) / 2; }},
	};
	for (const Case &c : cases) {
		NfntFixture n;
		c.change(n);
		Common::Array<byte> b = n.build();
		MacFONTFont f;
		EXPECT_FALSE(load(f, b, b.size())) << c.what;
	}

	// The resource may be followed by other bytes, and read from the stream's position.
	Common::Array<byte> padded(3, 0xEE);
	padded.insert(padded.end(), bytes.begin(), bytes.end());
	padded.push_back(0x55);
	Common::MemoryReadStream s(padded.data(), padded.size());
	s.seek(3);
	MacFONTFont f;
	EXPECT_TRUE(f.loadFont(s));
	EXPECT_EQ(f.getStringWidth("AC"), 7);
}

} // End of anonymous namespace
