#include <gtest/gtest.h>
#include "canvas.h"
#include "common/array.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "graphics/fonts/macfont.h"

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
