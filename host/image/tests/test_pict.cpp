/*
 * Checks the PICT decoder against pictures with known pixels, palettes and layouts. Some tests
 * patch or insert bytes at fixed offsets from the writer's first pixel block; others build the
 * opcode stream word by word to reach shapes such as rows without data. Damaged pictures must
 * yield no surface and a warning with the expected reason. Two tests also bound the heap used
 * while decoding, and the last hands several files to the shared checks for cut and random input.
 */
#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/pict.h"
#include "testing/heap_peak.h"

using namespace ImageTest;

namespace {

// Where the first pixel block's fields sit in writePICT's output (resource form).
const size_t kBlockOp = 74;
// The offsets count from a two-byte opcode, so they fit version 2 pictures written without the
// file header.
const size_t kRowBytes = kBlockOp + 2;
// Four words: top, left, bottom, right. The right edge is therefore at kBounds + 6.
const size_t kBounds = kBlockOp + 4;
const size_t kPixelSize = kBlockOp + 30;
// Holds the number of entries less one. The flags word lies just before it, and the 8-byte entries
// start 2 bytes after it, each opening with its value.
const size_t kTableSize = kBlockOp + 54;

TEST(PICTDecoder, DecodesEveryPixelBlockKind) {
	struct Case {
		const char *name;
		Picture picture;
		int bits;
		PICTOptions options;
		int colorBits, alphaBits;
	};
	auto opts = [](std::function<void(PICTOptions &)> set) {
		PICTOptions o;
		set(o);
		return o;
	};
	Picture twoTone = makeIndexed(21, 3, 2);
	// A bitmap has no colour table, so the decoder supplies the palette itself: 0 is white and 1
	// is black.
	twoTone.palette = {255, 255, 255, 0, 0, 0};
	const Case cases[] = {
		{"8 bits, packed rows", withRuns(makeIndexed(20, 4, 256)), 8, {}, 8, 8},
		{"8 bits, rows under 8 bytes stored unpacked", makeIndexed(5, 3, 200), 8, {}, 8, 8},
		{"8 bits, rows over 250 bytes (16-bit counts)", withRuns(makeIndexed(300, 2, 256)), 8, {}, 8, 8},
		{"4 bits", withRuns(makeIndexed(23, 3, 16)), 4, {}, 8, 8},
		{"2 bits", makeIndexed(37, 2, 4), 2, {}, 8, 8},
		{"1 bit pixel map", makeIndexed(70, 3, 2), 1, {}, 8, 8},
		{"1 bit bitmap", twoTone, 1, opts([](PICTOptions &o) { o.bitmap = true; }), 8, 8},
		{"version 1 bitmap", twoTone, 1, opts([](PICTOptions &o) { o.bitmap = true; o.version1 = true; }), 8, 8},
		{"version 1 bitmap in two bands, in a file", twoTone, 1,
		 opts([](PICTOptions &o) { o.bitmap = true; o.version1 = true; o.bands = 2; o.fileHeader = true; }), 8, 8},
		{"8 bits with a mask region", makeIndexed(12, 3, 64), 8, opts([](PICTOptions &o) { o.region = true; }), 8, 8},
		{"8 bits in three bands", withRuns(makeIndexed(16, 7, 256)), 8, opts([](PICTOptions &o) { o.bands = 3; }), 8, 8},
		{"8 bits in a file", makeIndexed(9, 4, 256), 8, opts([](PICTOptions &o) { o.fileHeader = true; }), 8, 8},
		{"32 bits, channel planes", withRuns(makeTrueColor(17, 4, true)), 32, {}, 8, 0},
		{"32 bits, channel planes with alpha", withRuns(makeTrueColor(17, 4, true)), 32, opts([](PICTOptions &o) { o.components = 4; }), 8, 8},
		{"32 bits, whole pixels", makeTrueColor(6, 3, true), 32, opts([](PICTOptions &o) { o.packType = 1; }), 8, 0},
		{"32 bits, triples", makeTrueColor(6, 3, true), 32, opts([](PICTOptions &o) { o.packType = 2; }), 8, 0},
		{"32 bits with region, in two bands", makeTrueColor(9, 5, false), 32,
		 opts([](PICTOptions &o) { o.region = true; o.bands = 2; }), 8, 0},
		{"16 bits, packed words", withRuns(makeTrueColor(19, 3, true)), 16, {}, 5, 0},
		{"16 bits, narrow rows unpacked", makeTrueColor(3, 3, true), 16, {}, 5, 0},
		{"16 bits, packing type 1", makeTrueColor(8, 2, true), 16, opts([](PICTOptions &o) { o.packType = 1; }), 5, 0},
		{"32 bits in a file", makeTrueColor(5, 5, false), 32, opts([](PICTOptions &o) { o.fileHeader = true; }), 8, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Image::PICTDecoder d;
		ASSERT_TRUE(decodeBytes(d, writePICT(c.picture, c.bits, c.options)));
		expectPicture(d, c.picture, c.picture.palette, c.colorBits, c.alphaBits);
		EXPECT_EQ(d.getPaletteColorCount() * 3u, c.picture.indexed ? c.picture.palette.size() : 0u);
	}
}

TEST(PICTDecoder, ColourTableEntriesGoWhereTheirValueSaysUnlessDeviceOrdered) {
	Picture p = makeIndexed(6, 2, 4);
	const size_t entries = kTableSize + 2;
	struct Case {
		const char *name;
		uint16 flags;
		uint16 values[4];
		// This is the inverse of values. With values {1, 3, 0, 2}, table entry 2 goes to palette
		// entry 0, entry 0 to 1, entry 3 to 2 and entry 1 to 3, which gives {2, 0, 3, 1}. With
		// flag 0x8000 the entries keep their positions, so repeated or too large values have no
		// effect.
		int order[4]; // palette entry i holds the picture's colour order[i]
	} cases[] = {
		{"values reversed", 0, {3, 2, 1, 0}, {3, 2, 1, 0}},
		{"values shuffled", 0, {1, 3, 0, 2}, {2, 0, 3, 1}},
		{"device table ignores values", 0x8000, {200, 200, 7, 7}, {0, 1, 2, 3}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes b = writePICT(p, 8);
		b[kTableSize - 2] = (byte)(c.flags >> 8);
		for (int i = 0; i < 4; i++) {
			b[entries + i * 8] = (byte)(c.values[i] >> 8);
			b[entries + i * 8 + 1] = (byte)c.values[i];
		}
		Image::PICTDecoder d;
		ASSERT_TRUE(decodeBytes(d, b));
		ASSERT_EQ(d.getPaletteColorCount(), 4);
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(std::vector<byte>(d.getPalette() + i * 3, d.getPalette() + i * 3 + 3),
			          std::vector<byte>(p.palette.begin() + c.order[i] * 3, p.palette.begin() + c.order[i] * 3 + 3))
			    << "entry " << i;
	}
}

TEST(PICTDecoder, SkipsWhatCarriesNoPixels) {
	Picture p = makeIndexed(10, 3, 16);
	Bytes plain = writePICT(p, 8);
	// Opcodes inserted before the pixels: each must be skipped by its exact size.
	const std::vector<Bytes> extras = {
		{0x00, 0x03, 0x00, 0x15},                                     // text font
		{0x00, 0x2C, 0x00, 0x05, 0x00, 0x10, 3, 'a', 'b'},            // font name (padded after)
		{0x00, 0x28, 0, 1, 0, 2, 3, 'x', 'y', 'z'},                    // long text
		{0x00, 0x34, 0, 0, 0, 0, 0, 5, 0, 5},                          // fill rectangle
		{0x00, 0x3C},                                                   // fill same rectangle
		{0x00, 0x61, 0, 0, 0, 0, 0, 9, 0, 9, 0, 1, 0, 2},              // arc
		{0x00, 0x70, 0x00, 0x12, 0, 0, 0, 0, 0, 4, 0, 4, 0, 1, 0, 1, 0, 3, 0, 2}, // polygon
		{0x00, 0x12, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}, // dither pattern
		{0x00, 0xA0, 0x00, 0x82},                                     // short comment
		{0x00, 0xB5},                                                   // reserved, no data
		{0x00, 0xD3, 0, 0, 0, 2, 9, 9},                                // reserved, 32-bit length
		{0x0E, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28},
		{0x81, 0x00, 0, 0, 0, 4, 1, 2, 3, 4},                          // reserved, 32-bit length
		{0x82, 0x01, 0, 0, 0, 2, 7, 7},                                // uncompressed QuickTime
	};
	for (const Bytes &extra : extras) {
		SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << (extra[0] << 8 | extra[1]));
		Bytes b = plain;
		Bytes insert = extra;
		// Version 2 opcodes start at even offsets: the 9-byte font name gets a tenth byte, without
		// which the pixel opcode would sit one byte off.
		if (insert.size() & 1)
			insert.push_back(0);
		// The pixel block follows directly, so a skip of the wrong size would make the decoder
		// take its next opcode from the wrong place. For example, 0x0E00 must pass over 28 bytes,
		// twice its high byte.
		b.insert(b.begin() + kBlockOp, insert.begin(), insert.end());
		WarningCapture w;
		Image::PICTDecoder d;
		ASSERT_TRUE(decodeBytes(d, b)) << (w.messages().empty() ? "" : w.messages()[0]);
		expectPicture(d, p, p.palette);
		// A QuickTime block is skipped with a warning, yet the pixels after it still make the
		// picture.
		if (extra[0] == 0x82) {
			EXPECT_TRUE(w.saw("QuickTime"));
		}
	}
}

TEST(PICTDecoder, RefusesBrokenPicturesWithAReason) {
	const Bytes valid = writePICT(makeIndexed(8, 4, 16), 8);
	Bytes quickTimeOnly(valid.begin(), valid.begin() + kBlockOp);
	quickTimeOnly.insert(quickTimeOnly.end(), {0x82, 0x00, 0, 0, 0, 4, 1, 2, 3, 4, 0x00, 0xFF});
	struct Damage {
		const char *name;
		// The edits rely on the 8 x 4 picture with 16 colours. Its right edge 0x0008 becomes 0 or
		// 0x5008 = 20,488; two row bytes are too few for 8 pixels; table size 15 becomes 0x010F,
		// which means 272 entries. The first packed row's count lies after 16 * 8 bytes of table
		// and 18 bytes for two rectangles and the mode.
		std::function<void(Bytes &)> apply;
		const char *reason;
	} damages[] = {
		{"no version opcode", [](Bytes &b) { b[11] = 0x12; }, "no version opcode"},
		{"version 3", [](Bytes &b) { b[12] = 0x03; }, "no version opcode"},
		{"only a QuickTime block", [&](Bytes &b) { b = quickTimeOnly; }, "no pixel data"},
		{"empty bounds", [](Bytes &b) { b[kBounds + 7] = 0; }, "bounds"},
		{"huge bounds", [](Bytes &b) { b[kBounds + 6] = 0x50; }, "too large"},
		{"pixel size", [](Bytes &b) { b[kPixelSize + 1] = 3; }, "pixel size"},
		{"row bytes", [](Bytes &b) { b[kRowBytes + 1] = 2; }, "row bytes"},
		{"colour table", [](Bytes &b) { b[kTableSize] = 0x01; }, "colour table"},
		{"unknown pattern", [](Bytes &b) { b.insert(b.begin() + kBlockOp, {0x00, 0x12, 0x00, 0x07}); }, "pattern"},
		{"packed row longer than its count", [](Bytes &b) { b[kTableSize + 2 + 16 * 8 + 18] = 1; }, "packed row"},
		{"bad region", [](Bytes &b) { b[56] = 0x00; b[57] = 0x01; b[58] = 0x00; b[59] = 0x01; }, "region"},
	};
	for (const Damage &dmg : damages) {
		SCOPED_TRACE(dmg.name);
		Bytes b = valid;
		dmg.apply(b);
		WarningCapture w;
		Image::PICTDecoder d;
		EXPECT_FALSE(decodeBytes(d, b));
		EXPECT_EQ(d.getSurface(), nullptr);
		EXPECT_TRUE(w.saw(dmg.reason)) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

// A version 2 picture of one packed bitmap block of w x h pixels (rows of more than 250 bytes)
// whose rows are only their counts, each count 0.
Bytes emptyRowsBitmap(int w, int h) {
	Bytes b;
	auto p16 = [&](uint32 v) { b.push_back((byte)(v >> 8)); b.push_back((byte)v); };
	auto rect = [&]() { p16(0); p16(0); p16((uint32)h); p16((uint32)w); };
	p16(0);
	rect();
	p16(0x0011);
	p16(0x02FF);
	p16(0x0098);
	// Row bytes without the top bit mean a bitmap, not a pixel map. 2048 / 8 = 256 is over 250, so
	// each row's count takes two bytes.
	p16((uint32)w / 8);
	rect();
	rect();
	rect();
	p16(0); // mode
	for (int y = 0; y < h; y++)
		p16(0);
	p16(0x00FF);
	return b;
}

TEST(PICTDecoder, APackedBlockIsNoLargerThanItsRowsCanGive) {
	struct Case {
		const char *name;
		int w, h;
		bool accepted;
	} cases[] = {
		{"2048 x 2048, every row empty", 2048, 2048, false},
		{"2048 x 1, its only row empty", 2048, 1, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		WarningCapture w;
		Image::PICTDecoder d;
		// A single empty row is refused just like 2048 of them: what counts is how much the rows
		// can give, not how large the picture is.
		EXPECT_EQ(decodeBytes(d, emptyRowsBitmap(c.w, c.h)), c.accepted);
		EXPECT_TRUE(w.saw("packed rows too short")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
	// Half of the rows given is enough: the rest stays white (index 0).
	Bytes half = emptyRowsBitmap(2048, 2);
	// The file ends with two counts and the end opcode, 2 bytes each, so the first count starts 6
	// bytes from the end. Once it is gone, end - 4 is the second row's count, and the black row
	// goes in before it.
	half.erase(half.end() - 6, half.end() - 4); // the first row's count of 0
	// The count is 8 bytes. In PackBits 0xC1 repeats the next byte 257 - 193 = 64 times, so four
	// pairs fill the 256 bytes of a 2048-pixel row.
	const byte blackRow[] = {0x00, 0x08, 0xC1, 0xFF, 0xC1, 0xFF, 0xC1, 0xFF, 0xC1, 0xFF}; // 4 x 64 bytes of 0xFF
	half.insert(half.end() - 4, blackRow, blackRow + sizeof(blackRow));
	Image::PICTDecoder d;
	ASSERT_TRUE(decodeBytes(d, half));
	EXPECT_EQ(d.getSurface()->getPixel(0, 0), 1u);
	EXPECT_EQ(d.getSurface()->getPixel(2047, 0), 1u);
	EXPECT_EQ(d.getSurface()->getPixel(0, 1), 0u);
	EXPECT_EQ(d.getSurface()->getPixel(2047, 1), 0u);
}

TEST(PICTDecoder, BlocksAreReadStraightIntoThePicture) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap use is measured in the sanitizer build";
	// Four bands of a 512 x 512 one-bit picture: a byte a pixel in the picture, and nothing of
	// that size for each band.
	PICTOptions bands;
	bands.bands = 4;
	bands.bitmap = true;
	const Picture picture = makeIndexed(512, 512, 2);
	const Bytes file = writePICT(picture, 1, bands);
	Image::PICTDecoder d;
	size_t peak;
	{
		Testing::HeapPeak heap;
		ASSERT_TRUE(decodeBytes(d, file));
		peak = heap.bytes();
	}
	// One byte for each of the 262,144 pixels, twice the file and 64 KB for the rest; a second
	// buffer of the picture's size would not fit.
	EXPECT_LE(peak, 512 * 512 + 2 * file.size() + 65536);
	expectPicture(d, picture, {0xFF, 0xFF, 0xFF, 0, 0, 0});
}

// A picture of many small blocks keeps no more for each than a few times its bytes: here
// 20,000 one-pixel bitmap blocks (32 bytes each) on one spot, the last one black.
TEST(PICTDecoder, ManySmallBlocksCostLittleMoreThanTheirBytes) {
	const int kBlocks = 20000;
	Bytes b;
	auto p16 = [&](uint32 v) { b.push_back((byte)(v >> 8)); b.push_back((byte)v); };
	auto rect = [&]() { p16(0); p16(0); p16(1); p16(1); };
	p16(0);
	rect();
	p16(0x0011);
	p16(0x02FF);
	for (int i = 0; i < kBlocks; i++) {
		p16(0x0090); // BitsRect
		p16(1);      // row bytes
		rect();      // bounds, source and destination
		rect();
		rect();
		p16(0);      // mode
		// Rows of one byte are stored unpacked and have no count. 0x8000 sets the leftmost bit,
		// the block's one pixel, to black; a black result shows that later blocks draw over
		// earlier ones.
		p16(i == kBlocks - 1 ? 0x8000 : 0); // the row, and a byte to the next even offset
	}
	p16(0x00FF);
	Image::PICTDecoder d;
	// A failing ASSERT leaves only the lambda, so the surface is checked again below before it is
	// used.
	const size_t peak = Testing::heapPeakOf([&] { ASSERT_TRUE(decodeBytes(d, b)); });
	// The file has 20,000 * 32 + 16 = 640,016 bytes, so the limit comes to about 256 bytes a
	// block. Only this limit needs the heap meter; the pixels are checked in every build.
	if (Testing::HeapPeak::available()) {
		EXPECT_LE(peak, 8 * b.size());
	}
	ASSERT_NE(d.getSurface(), nullptr);
	EXPECT_EQ(d.getSurface()->w, 1);
	EXPECT_EQ(d.getSurface()->getPixel(0, 0), 1u);
	ASSERT_EQ(d.getPaletteColorCount(), 2);
	const byte bitmapColours[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
	EXPECT_EQ(memcmp(d.getPalette(), bitmapColours, 6), 0);
}

TEST(PICTDecoder, SurvivesTruncatedAndRandomInput) {
	auto make = [] { return (Image::ImageDecoder *)new Image::PICTDecoder(); };
	PICTOptions bands;
	bands.bands = 2;
	PICTOptions planes4;
	planes4.components = 4;
	PICTOptions v1;
	v1.version1 = true;
	v1.bitmap = true;
	const Bytes files[] = {writePICT(withRuns(makeIndexed(20, 5, 256)), 8, bands), writePICT(makeIndexed(70, 4, 2), 1, v1), writePICT(makeIndexed(13, 3, 16), 4),
	                       writePICT(withRuns(makeTrueColor(15, 4, true)), 32, planes4),
	                       writePICT(withRuns(makeTrueColor(12, 3, false)), 16)};
	// The 14 bytes that the noise leaves alone are the size word, the frame and the version opcode
	// of a version 2 picture (2 + 8 + 4).
	for (const Bytes &f : files)
		checkDamagedInputs(make, f, f.size(), 14);
}

} // End of anonymous namespace
