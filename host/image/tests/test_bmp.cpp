/*
 * Builds BMP files in memory, passes them to Image::BitmapDecoder and checks the surface it yields
 * or the warning it gives on refusal. Ordinary files come from the test encoder writeBMP;
 * bitFieldBMP writes a file with channel masks byte by byte. For exact run-length codes, a file
 * from writeBMP is cut at its pixel offset and the codes are appended, so header and palette stay
 * well formed. Expected rows are listed top row first, while the codes of those files describe the
 * bottom row first.
 */
#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/bmp.h"
#include "common/memstream.h"

using namespace ImageTest;

namespace {

TEST(BitmapDecoder, DecodesEveryDepthAndOrientation) {
	struct Case {
		const char *name;
		int bits;
		int colors; // 0: true colour
		bool rle, topDown;
		int w, h;
		// Bits per channel that survive the file and so can be compared: 5-5-5 keeps five of each
		// colour's eight bits, and 0 alpha bits means the file carries no alpha.
		int colorBits, alphaBits;
	} cases[] = {
		{"1-bit", 1, 2, false, false, 13, 3, 8, 8},
		{"4-bit", 4, 16, false, false, 7, 4, 8, 8},
		{"4-bit, 10 colours used", 4, 10, false, true, 9, 2, 8, 8},
		{"4-bit RLE", 4, 16, true, false, 23, 4, 8, 8},
		{"8-bit", 8, 256, false, false, 7, 3, 8, 8},
		{"8-bit, 100 colours, top-down", 8, 100, false, true, 6, 5, 8, 8},
		{"8-bit RLE", 8, 256, true, false, 31, 4, 8, 8},
		{"8-bit RLE, top-down", 8, 200, true, true, 17, 3, 8, 8},
		{"16-bit 5-5-5", 16, 0, false, false, 7, 3, 5, 0},
		{"24-bit", 24, 0, false, false, 5, 3, 8, 0},
		{"24-bit top-down", 24, 0, false, true, 6, 4, 8, 0},
		{"32-bit (fourth byte unused)", 32, 0, false, false, 7, 2, 8, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A colour count of 0 selects true colour. Those pictures have varying alpha, yet their
		// cases expect no alpha bits, even at 32 bits per pixel.
		Picture p = c.colors ? makeIndexed(c.w, c.h, c.colors) : makeTrueColor(c.w, c.h, true);
		if (c.rle)
			p = withRuns(p);
		Image::BitmapDecoder d;
		ASSERT_TRUE(decodeBytes(d, writeBMP(p, c.bits, c.rle, c.topDown)));
		expectPicture(d, p, p.palette, c.colorBits, c.alphaBits);
		// The count is the number of palette entries in the file, not the most the depth allows:
		// 10 colours at 4 bits must give 10, not 16. True colour must give 0.
		EXPECT_EQ(d.getPaletteColorCount(), c.colors);
	}
}

// A 32- or 16-bit picture with explicit channel masks, after a 40-byte header (masks follow it)
// or a 56-byte one (masks inside, with alpha).
Bytes bitFieldBMP(int w, int h, int bits, int infoSize, const uint32 masks[4], const std::vector<uint32> &values) {
	Bytes b;
	auto p16 = [&](uint32 v) { b.push_back((byte)v); b.push_back((byte)(v >> 8)); };
	auto p32 = [&](uint32 v) { p16(v); p16(v >> 16); };
	// Rows are rounded up to whole 32-bit words. Five 16-bit pixels are 80 bits, so (80 + 31) / 32
	// = 3 words, or 12 bytes with two of padding.
	uint32 stride = (uint32)((w * bits + 31) / 32 * 4);
	// Pixels start after the 14-byte file header, the info header and, for a 40-byte header, three
	// masks of four bytes: 14 + 40 + 12 = 66. A 56-byte header already contains its masks, which
	// gives 14 + 56 = 70.
	uint32 offset = 14 + (uint32)infoSize + (infoSize == 40 ? 12 : 0);
	b.push_back('B');
	b.push_back('M');
	p32(offset + stride * h);
	p32(0);
	p32(offset);
	p32((uint32)infoSize);
	p32((uint32)w);
	p32((uint32)h);
	p16(1);
	p16((uint32)bits);
	// Compression 3 announces channel masks; without it the decoder would have no reason to read
	// them.
	p32(3);
	p32(stride * h);
	p32(0);
	p32(0);
	p32(0);
	p32(0);
	// Four masks complete the larger header (40 + 16 = 56 bytes), while three follow the smaller
	// one. Either way the pixels begin exactly at the offset written above.
	for (int i = 0; i < (infoSize == 40 ? 3 : 4); i++)
		p32(masks[i]);
	// The height is written as a positive number, which means bottom-up storage, so the last row
	// goes out first.
	for (int y = h - 1; y >= 0; y--) {
		for (int x = 0; x < w; x++)
			bits == 16 ? p16(values[y * w + x]) : p32(values[y * w + x]);
		for (uint32 pad = (uint32)(w * bits / 8); pad < stride; pad++)
			b.push_back(0);
	}
	return b;
}

// Channels must be moved to their place and stretched to eight bits. In 5-6-5, 0x8410 holds red 16
// of 31, green 32 of 63 and blue 16 of 31, which become 0x84, 0x82 and 0x84.
TEST(BitmapDecoder, BitFieldMasksPlaceAndWidenEachChannel) {
	const uint32 abgr[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
	const uint32 rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
	struct Case {
		const char *name;
		int bits, infoSize;
		const uint32 *masks;
		std::vector<uint32> values;
		std::vector<uint32> argb; // expected
	} cases[] = {
		{"32-bit, red low, alpha mask in a 56-byte header", 32, 56, abgr, {0x80332211, 0x00FFEEDD, 0xFF000000},
		 {0x80112233, 0x00DDEEFF, 0xFF000000}},
		{"32-bit masks after a 40-byte header: no alpha", 32, 40, abgr, {0x80332211, 0x00FFEEDD, 0xFF000000},
		 {0xFF112233, 0xFFDDEEFF, 0xFF000000}},
		{"16-bit 5-6-5", 16, 40, rgb565, {0xF800, 0x07E0, 0x001F, 0x8410, 0xFFFF},
		 {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFFFFFFFF}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		int w = (int)c.values.size();
		Image::BitmapDecoder d;
		ASSERT_TRUE(decodeBytes(d, bitFieldBMP(w, 1, c.bits, c.infoSize, c.masks, c.values)));
		const Graphics::Surface *s = d.getSurface();
		ASSERT_EQ(s->format, Graphics::PixelFormat::createFormatRGBA32());
		for (int x = 0; x < w; x++) {
			uint8 a, r, g, b;
			s->format.colorToARGB(s->getPixel(x, 0), a, r, g, b);
			// Alpha is widened to uint32 before the shift because 0x80 << 24 does not fit in a
			// signed int.
			EXPECT_EQ((uint32)a << 24 | r << 16 | g << 8 | b, c.argb[x]) << "pixel " << x;
		}
	}
}

TEST(BitmapDecoder, RunLengthCodesDeltasAndEarlyLineEnds) {
	struct Case {
		const char *name;
		int bits, w, h;
		std::vector<byte> codes;
		std::vector<std::vector<uint32>> rows; // top row first
	} cases[] = {
		// Bottom-up. Line 0: 2 x 7, end of line. Line 1: 1 x 3, delta (2, 1) to x 3 of line 2,
		// literal 4 5 6, end of line. Line 3: 6 x 9, end of picture.
		{"RLE8", 8, 6, 4, {2, 7, 0, 0, 1, 3, 0, 2, 2, 1, 0, 3, 4, 5, 6, 0, 0, 0, 6, 9, 0, 1},
		 {{9, 9, 9, 9, 9, 9}, {0, 0, 0, 4, 5, 6}, {3, 0, 0, 0, 0, 0}, {7, 7, 0, 0, 0, 0}}},
		// Line 0: a run alternates its two nibbles (1 2 1 2 1). Line 1: literal of three
		// nibbles 4 5 6 (two bytes, already word-sized), end of picture.
		{"RLE4", 4, 6, 2, {5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1}, {{4, 5, 6, 0, 0, 0}, {1, 2, 1, 2, 1, 0}}},
		// Odd literal of 8 bits is padded: 3 pixels, a pad byte, then a run.
		{"RLE8 padding", 8, 5, 1, {0, 3, 1, 2, 3, 0xEE, 2, 8, 0, 1}, {{1, 2, 3, 8, 8}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes file = writeBMP(withRuns(makeIndexed(c.w, c.h, 16)), c.bits, true, false);
		// Bytes 10 to 13 hold the offset of the pixel data. Cutting there drops the encoder's own
		// rows and keeps the header and palette for the codes of the case.
		file.resize(READ_LE_UINT32(&file[10]));
		file.insert(file.end(), c.codes.begin(), c.codes.end());
		Image::BitmapDecoder d;
		ASSERT_TRUE(decodeBytes(d, file));
		// Pixels that the codes skip, by a delta or an early end of line, must read as 0.
		for (int y = 0; y < c.h; y++)
			for (int x = 0; x < c.w; x++)
				EXPECT_EQ(d.getSurface()->getPixel(x, y), c.rows[y][x]) << x << "," << y;
	}
}

// An RLE8 file of the given size whose pixel data are the codes given.
Bytes rle8File(int w, int h, const Bytes &codes) {
	Bytes file = writeBMP(withRuns(makeIndexed(4, 2, 16)), 8, true, false);
	file.resize(READ_LE_UINT32(&file[10]));
	// Width and height sit at bytes 18 and 22. Patching them lets a test claim any size without
	// encoding a picture that large.
	WRITE_LE_UINT32(&file[18], (uint32)w);
	WRITE_LE_UINT32(&file[22], (uint32)h);
	file.insert(file.end(), codes.begin(), codes.end());
	return file;
}

TEST(BitmapDecoder, RunLengthPicturesAreNoLargerThanTheirCodesCanCover) {
	// A two-byte run sets at most 255 pixels. 4096 x 4096 pixels from 8 KB of line ends would
	// need a 16 MB surface for nothing; eight runs of 255 do cover a line of 2040.
	Bytes lineEnds;
	// These 8194 bytes are 4097 codes, which could set at most 4097 x 255 = 1,044,735 pixels, far
	// below the 16,777,216 claimed.
	for (int i = 0; i < 4096; i++)
		lineEnds.insert(lineEnds.end(), {0, 0});
	lineEnds.insert(lineEnds.end(), {0, 1});
	Bytes runs;
	for (int i = 0; i < 8; i++)
		runs.insert(runs.end(), {255, 3});
	runs.insert(runs.end(), {0, 1});
	struct Case {
		const char *name;
		int w, h;
		// A reference, so the code vectors must outlive the table.
		const Bytes &codes;
		bool accepted;
	} cases[] = {
		{"line ends only, 4096 x 4096", 4096, 4096, lineEnds, false},
		{"runs of 255 filling 2040 x 1", 2040, 1, runs, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		WarningCapture w;
		Image::BitmapDecoder d;
		EXPECT_EQ(decodeBytes(d, rle8File(c.w, c.h, c.codes)), c.accepted);
		if (c.accepted) {
			ASSERT_NE(d.getSurface(), nullptr);
			EXPECT_EQ(d.getSurface()->getPixel(c.w - 1, 0), 3u);
		} else {
			EXPECT_TRUE(w.saw("run-length data too short")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
		}
	}
}

TEST(BitmapDecoder, RunsPastTheWidthStopAtTheEndOfTheLine) {
	// 8.5 million runs of 255 on one line would carry a column counter past 2^31; the column
	// stops at the width and the next line is drawn where it belongs.
	Bytes codes(17000000, 255);
	// Even positions keep the count 255 and odd ones become the colour, giving pairs of 255 x 7.
	// Together they ask for 2,167,500,000 pixels on a line four wide.
	for (size_t i = 1; i < codes.size(); i += 2)
		codes[i] = 7;
	// End of line, 3 x 5, end of line, 1 x 9, end of picture. If the overlong line had spilled
	// over, the 5s and the 9 would land elsewhere.
	codes.insert(codes.end(), {0, 0, 3, 5, 0, 0, 1, 9, 0, 1});
	Image::BitmapDecoder d;
	ASSERT_TRUE(decodeBytes(d, rle8File(4, 3, codes)));
	// Bottom-up: line 0 is the last row.
	const uint32 rows[3][4] = {{9, 0, 0, 0}, {5, 5, 5, 0}, {7, 7, 7, 7}};
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(d.getSurface()->getPixel(x, y), rows[y][x]) << x << "," << y;
}

TEST(BitmapDecoder, WriterOutputDecodesToTheSamePicture) {
	Picture indexed = makeIndexed(9, 5, 256), color = makeTrueColor(7, 3, false);
	Graphics::Surface s8, s32;
	s8.create(9, 5);
	for (int y = 0; y < 5; y++)
		for (int x = 0; x < 9; x++)
			s8.setPixel(x, y, indexed.at(x, y));
	Graphics::PixelFormat rgba = Graphics::PixelFormat::createFormatRGBA32();
	s32.create(7, 3, rgba);
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 7; x++) {
			uint32 v = color.at(x, y);
			// Only red, green and blue are passed on; the picture was made with alpha 255
			// throughout, so nothing is lost.
			s32.setPixel(x, y, rgba.RGBToColor((uint8)(v >> 16), (uint8)(v >> 8), (uint8)v));
		}
	struct Case {
		const Graphics::Surface *surface;
		const byte *palette;
		const Picture *picture;
	} cases[] = {{&s8, indexed.palette.data(), &indexed}, {&s32, nullptr, &color}};
	for (const Case &c : cases) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		// The qualified name selects the library's own encoder; plain writeBMP in these tests is
		// the one from ImageTest.
		ASSERT_TRUE(Image::writeBMP(out, *c.surface, c.palette));
		Image::BitmapDecoder d;
		ASSERT_TRUE(decodeBytes(d, Bytes(out.getData(), out.getData() + out.size())));
		expectPicture(d, *c.picture, c.picture->palette, 8, 0);
	}
	s8.free();
	s32.free();
}

TEST(BitmapDecoder, RefusesInconsistentHeadersWithAReason) {
	const Bytes valid = writeBMP(makeIndexed(8, 4, 16), 4, false, false);
	struct Damage {
		const char *name;
		// Each change touches one little-endian header field. For example, bytes 0x01 0x40 at 22
		// make the height 0x4001 = 16385, and 1, 1 at 46 make the palette 257 entries, one over
		// the limit.
		std::function<void(Bytes &)> apply;
		// Text that must occur in the warning, so that a file refused for a different reason fails
		// the test.
		const char *reason;
	} damages[] = {
		{"signature", [](Bytes &b) { b[1] = 'A'; }, "signature"},
		{"info size", [](Bytes &b) { b[14] = 41; }, "info header"},
		{"zero width", [](Bytes &b) { memset(&b[18], 0, 4); }, "size"},
		{"too tall", [](Bytes &b) { b[22] = 0x01; b[23] = 0x40; }, "too large"},
		{"bit depth", [](Bytes &b) { b[28] = 5; }, "bits per pixel"},
		{"RLE8 on 4 bits", [](Bytes &b) { b[30] = 1; }, "RLE8"},
		{"compression", [](Bytes &b) { b[30] = 9; }, "compression"},
		{"palette over 256 colours", [](Bytes &b) { b[46] = 1; b[47] = 1; }, "palette"},
		{"palette past the end of the file", [](Bytes &b) { b[46] = 200; }, "palette truncated"},
		{"data offset", [](Bytes &b) { b[12] = 0x10; }, "offset"},
		{"taller than the data", [](Bytes &b) { b[22] = 40; }, "truncated"},
	};
	for (const Damage &dmg : damages) {
		SCOPED_TRACE(dmg.name);
		// A fresh copy for each case keeps the damages from adding up.
		Bytes b = valid;
		dmg.apply(b);
		WarningCapture w;
		Image::BitmapDecoder d;
		EXPECT_FALSE(decodeBytes(d, b));
		EXPECT_EQ(d.getSurface(), nullptr);
		EXPECT_TRUE(w.saw(dmg.reason)) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

TEST(BitmapDecoder, SurvivesTruncatedAndRandomInput) {
	// The cast fixes the lambda's return type as the base class pointer; otherwise it would be
	// deduced as BitmapDecoder.
	auto make = [] { return (Image::ImageDecoder *)new Image::BitmapDecoder(); };
	// The files cover plain rows, both run-length codings and true colour, in both row orders.
	const Bytes files[] = {writeBMP(makeIndexed(13, 5, 256), 8, false, false),
	                       writeBMP(withRuns(makeIndexed(21, 6, 256)), 8, true, false),
	                       writeBMP(withRuns(makeIndexed(21, 6, 16)), 4, true, true),
	                       writeBMP(makeTrueColor(7, 4, false), 24, false, true)};
	for (const Bytes &f : files)
		checkDamagedInputs(make, f, f.size(), 2);
}

} // End of anonymous namespace
