/*
 * Checks the picture code on data held in memory: the BM and ABM decoders, the run-length
 * unpacking of frames, the display palette and the transparent blit. The writer fixtures build
 * well-formed files, which the tests then cut, extend or give false sizes and counts. Output
 * buffers are filled with a marker value first where it matters which bytes get written. Besides
 * the return values, the tests pin down what a failed call leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/managed_surface.h"

#include "fixtures/bitmap_writer.h"
#include "quorvaine/graphics/bitmap.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Takes ints so that the tables can list plain numbers; each is cut to its low byte.
Bytes bytesOf(std::initializer_list<int> values) {
	Bytes out;
	for (int v : values)
		out.push_back((byte)v);
	return out;
}

// Consecutive values make a shifted or swapped pixel visible. They repeat after 256 bytes.
Bytes sequence(uint32 n, byte start = 1) {
	Bytes out;
	for (uint32 i = 0; i < n; i++)
		out.push_back((byte)(start + i));
	return out;
}

} // End of anonymous namespace

TEST(BmDecoder, SizesAndPixels) {
	struct Case {
		const char *what;
		Bytes file;
		bool ok;
	};
	const Bytes pixels = sequence(6);
	// The size is tested from both sides: one pixel byte too few fails, one too many is ignored.
	Bytes shortByOne = writeBm(3, 2, pixels);
	shortByOne.pop_back();
	Bytes elevenBytes = writeBm(3, 2, pixels);
	elevenBytes.resize(11);
	Bytes withTail = writeBm(3, 2, pixels);
	withTail.push_back(0x77);
	const Case cases[] = {
		{ "exact size", writeBm(3, 2, pixels), true },
		{ "bytes after the pixels", withTail, true },
		{ "one pixel byte short", shortByOne, false },
		{ "zero width", writeBm(0, 2, pixels), false },
		{ "zero height", writeBm(3, 0, pixels), false },
		{ "width x height beyond 32 bits", writeBm(0x10000, 0x10001, pixels), false },
		{ "11-byte header", elevenBytes, false },
	};
	for (const Case &c : cases) {
		IndexedBitmap bitmap;
		EXPECT_EQ(c.ok, decodeBitmap(c.file, bitmap)) << c.what;
		// Each case starts from a fresh bitmap, so a failed decode must not leave a valid one
		// behind.
		EXPECT_EQ(c.ok, bitmap.isValid()) << c.what;
		if (c.ok) {
			EXPECT_EQ(3u, bitmap.width);
			EXPECT_EQ(2u, bitmap.height);
			EXPECT_EQ(pixels, bitmap.pixels) << c.what;
		}
	}
}

TEST(IndexedBitmapTest, AValidBitmapHoldsEveryPixelOfItsSize) {
	const struct {
		uint32 width, height, pixels;
		bool valid;
	} cases[] = {
		{ 3, 2, 6, true },
		{ 3, 2, 5, false },
		{ 0x10000, 0x10000, 4, false },      // the product wraps to 0 in 32 bits
		{ 0x10000, 0x10001, 0x10000, false }, // and to 0x10000
	};
	for (const auto &c : cases) {
		IndexedBitmap b;
		b.width = c.width;
		b.height = c.height;
		// In the last row the real product is 4295032832, and the pixels supplied are exactly the
		// 65536 left of it in 32 bits. A check on the wrapped product would accept that bitmap,
		// and code trusting its width and height would then read far past the pixels.
		b.pixels.resize(c.pixels);
		EXPECT_EQ(c.valid, b.isValid()) << c.width << "x" << c.height;
	}
}

TEST(BmDecoder, FailedSizeKeepsOldPixelsAndShortHeaderTouchesNothing) {
	IndexedBitmap bitmap;
	ASSERT_TRUE(decodeBitmap(writeBm(2, 2, sequence(4)), bitmap));
	// The 5 x 5 file has 4 of its 25 pixels. The new width is already stored when the lack is
	// noticed, while the pixels are still the old four, so the size of a bitmap means nothing
	// after a failure unless isValid() agrees.
	EXPECT_FALSE(decodeBitmap(writeBm(5, 5, sequence(4)), bitmap));
	EXPECT_EQ(5u, bitmap.width);
	EXPECT_EQ(sequence(4), bitmap.pixels);

	IndexedBitmap untouched;
	ASSERT_TRUE(decodeBitmap(writeBm(2, 2, sequence(4)), untouched));
	// Eleven bytes that begin with a width of 9 but end inside the header, so not even the width
	// may be taken over.
	EXPECT_FALSE(decodeBitmap(bytesOf({ 9, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0 }), untouched));
	EXPECT_EQ(2u, untouched.width);
}

// A control byte up to 127 copies that many literals, and one from 128 repeats the next byte
// (control - 128) times: 131, 7, 2, 8, 9 gives 7, 7, 7, 8, 9. This differs from the packing of
// archive members at 128, which there copies 128 literals and here is a run of length 0 that still
// uses up its fill byte. The two decoders cannot stand in for each other.
TEST(AbmPixels, RunLengthCode) {
	struct Case {
		const char *what;
		Bytes source;
		uint32 pixels;
		bool compressed;
		bool ok;
		Bytes expected;
	};
	const Case cases[] = {
		{ "run and literal", bytesOf({ 131, 7, 2, 8, 9 }), 5, true, true, bytesOf({ 7, 7, 7, 8, 9 }) },
		{ "control 128 eats its fill byte and writes nothing", bytesOf({ 128, 5, 130, 6 }), 2, true, true, bytesOf({ 6, 6 }) },
		{ "control 255 writes 127", bytesOf({ 255, 4 }), 127, true, true, Bytes(127, 4) },
		{ "literal 0 is an empty group", bytesOf({ 0, 2, 1, 2 }), 2, true, true, bytesOf({ 1, 2 }) },
		{ "output beyond the frame is cut", bytesOf({ 140, 3 }), 4, true, true, bytesOf({ 3, 3, 3, 3 }) },
		{ "literal longer than the frame is cut", bytesOf({ 4, 1, 2, 3, 4 }), 2, true, true, bytesOf({ 1, 2 }) },
		{ "too few pixels", bytesOf({ 131, 1 }), 4, true, false, Bytes() },
		{ "literal running past the data", bytesOf({ 5, 1, 2 }), 5, true, false, Bytes() },
		{ "run control without fill byte", bytesOf({ 1, 9, 130 }), 3, true, false, Bytes() },
		{ "trailing run control after a full frame is never read", bytesOf({ 2, 9, 8, 130 }), 2, true, true, bytesOf({ 9, 8 }) },
		{ "raw with extra bytes", bytesOf({ 1, 2, 3, 4 }), 3, false, true, bytesOf({ 1, 2, 3 }) },
		{ "raw too short", bytesOf({ 1, 2 }), 3, false, false, Bytes() },
	};
	for (const Case &c : cases) {
		// The size of the destination is how the unpacker learns the number of pixels, so it has
		// to be set beforehand and must stay the same even on failure. The contents after a
		// failure are left open.
		Bytes destination(c.pixels, 0xCC);
		EXPECT_EQ(c.ok, unpackAbmPixels(c.source.data(), c.source.size(), c.compressed, destination)) << c.what;
		EXPECT_EQ(c.pixels, destination.size()) << c.what;
		if (c.ok) {
			EXPECT_EQ(c.expected, destination) << c.what;
		}
	}
}

TEST(AbmDecoder, FramesOffsetsAndFailures) {
	const Bytes a = bytesOf({ 1, 1, 1, 1, 2, 3 });
	const Bytes b = bytesOf({ 0, 5, 5, 5 });
	Common::Array<AbmFrameData> two;
	// One raw and one packed frame, with a negative offset on each axis between them, so an offset
	// read as unsigned would show.
	two.push_back(rawAbmFrame(3, 2, a, -4, 7));
	two.push_back(packedAbmFrame(2, 2, b, 10, -20));

	Common::Array<AbmFrame> frames;
	ASSERT_TRUE(decodeAbm(writeAbm(two), frames));
	ASSERT_EQ(2u, frames.size());
	EXPECT_EQ(-4, frames[0].offsetX);
	EXPECT_EQ(7, frames[0].offsetY);
	EXPECT_EQ(a, frames[0].bitmap.pixels);
	EXPECT_EQ(10, frames[1].offsetX);
	EXPECT_EQ(-20, frames[1].offsetY);
	EXPECT_EQ(2u, frames[1].bitmap.width);
	EXPECT_EQ(b, frames[1].bitmap.pixels);

	// A file with no frames at all is a valid, empty animation.
	EXPECT_TRUE(decodeAbm(writeAbm(Common::Array<AbmFrameData>()), frames));
	// The array still held the two frames decoded above, so a successful decode has to replace old
	// contents, not add to them.
	EXPECT_TRUE(frames.empty());

	struct Case {
		const char *what;
		Bytes file;
	};
	Bytes truncatedData = writeAbm(two);
	truncatedData.pop_back();
	Bytes truncatedHeader = writeAbm(two);
	// The 8-byte file header, the first frame's 25-byte header and its 6 pixels, then only 10
	// bytes of the second header.
	truncatedHeader.resize(8 + 25 + 6 + 10);
	Common::Array<AbmFrameData> zeroWidth;
	zeroWidth.push_back(rawAbmFrame(0, 2, a));
	Common::Array<AbmFrameData> shortPacked;
	shortPacked.push_back(two[0]);
	// 4 x 4 needs 16 pixels, and the packed data yields 4.
	shortPacked.push_back(packedAbmFrame(4, 4, b));
	Common::Array<AbmFrameData> huge;
	// 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits; a wrapped product would make this
	// frame look empty and complete.
	huge.push_back(packedAbmFrame(0x10000, 0x10000, bytesOf({ 255, 1 })));
	const Case cases[] = {
		{ "7-byte header", bytesOf({ 1, 0, 0, 0, 0, 0, 0 }) },
		{ "last frame's data cut short", truncatedData },
		{ "second frame header cut short", truncatedHeader },
		{ "zero width", writeAbm(zeroWidth) },
		{ "packed data yields too few pixels", writeAbm(shortPacked) },
		{ "more frames claimed than written", writeAbm(two, 3) },
		{ "a count no file of this size can hold", writeAbm(two, 0xFFFFFFFF) },
		{ "4G pixels from two bytes", writeAbm(huge) },
	};
	for (const Case &c : cases) {
		Common::Array<AbmFrame> out;
		EXPECT_FALSE(decodeAbm(c.file, out)) << c.what;
		// Frames may be left in the array after a failure, but it must not have been sized by the
		// count in the header, which is 0xFFFFFFFF in one case.
		EXPECT_LE(out.size(), 3u) << c.what;
	}
}

TEST(AbmDecoder, WriterPackingRoundTrips) {
	Bytes pixels;
	// The first 300 pixels form a run too long for one group. After them three 9s alternate with
	// four changing values, so short runs and literals follow each other closely.
	for (uint32 i = 0; i < 600; i++)
		pixels.push_back((byte)(i < 300 ? 4 : (i % 7 < 3 ? 9 : i)));
	Common::Array<AbmFrameData> frames;
	frames.push_back(packedAbmFrame(30, 20, pixels));
	// Without this check a writer that only emitted literals would pass the round trip as well.
	EXPECT_LT(frames[0].data.size(), pixels.size());
	Common::Array<AbmFrame> decoded;
	ASSERT_TRUE(decodeAbm(writeAbm(frames), decoded));
	EXPECT_EQ(pixels, decoded[0].bitmap.pixels);
}

TEST(DisplayPalette, SixBitsBrightnessAndEntryZero) {
	EXPECT_EQ(0, expandQuorvaineVgaDacColor(0));
	EXPECT_EQ(255, expandQuorvaineVgaDacColor(63));
	// 32 becomes 130, not 128: a plain shift by two would end at 252 for 63, short of full
	// brightness.
	EXPECT_EQ(130, expandQuorvaineVgaDacColor(32));

	Bytes source(768, 0);
	for (uint32 i = 0; i < 768; i++)
		source[i] = (byte)(i * 7);
	// Entry 0 is white in the source and still has to come out black at each scale. Entry 1
	// becomes 32, 0 and 63 in six bits.
	source[0] = source[1] = source[2] = 255;
	source[3] = 128;
	source[4] = 3;
	source[5] = 255;

	struct Case {
		float scale;
		byte entry1[3];
	};
	// The scale applies to the six-bit values. At 2.0 the 3 stays 0, since 3 >> 2 is 0 before it
	// is doubled, while 32 becomes 64 and is held at 63. At 0.5 the 63 gives 31.5, rounded to 32.
	// A negative or NaN scale gives black.
	const Case cases[] = {
		{ 1.0f, { expandQuorvaineVgaDacColor(32), 0, 255 } },
		{ 2.0f, { 255, 0, 255 } },
		{ 0.5f, { expandQuorvaineVgaDacColor(16), 0, expandQuorvaineVgaDacColor(32) } },
		{ -1.0f, { 0, 0, 0 } },
		{ NAN, { 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		byte out[768];
		memset(out, 0x55, sizeof(out));
		buildQuorvaineDisplayPalette(source.data(), c.scale, out);
		EXPECT_EQ(0, out[0] | out[1] | out[2]) << c.scale;
		for (int k = 0; k < 3; k++)
			EXPECT_EQ(c.entry1[k], out[3 + k]) << c.scale << " component " << k;
		if (c.scale == 1.0f) {
			for (uint32 i = 3; i < 768; i++)
				ASSERT_EQ(expandQuorvaineVgaDacColor(source[i] >> 2), out[i]) << i;
		}
	}

	byte black[768];
	memset(black, 0x55, sizeof(black));
	// Without a source palette all 768 bytes are still written, as black.
	buildQuorvaineDisplayPalette(nullptr, 1.0f, black);
	for (uint32 i = 0; i < 768; i++)
		ASSERT_EQ(0, black[i]);
}

TEST(TransparentBlit, ClipsAndSkipsZero) {
	IndexedBitmap bitmap;
	bitmap.width = 3;
	bitmap.height = 2;
	// The rows are 1 0 2 and 3 4 0, so each has one transparent pixel.
	bitmap.pixels = bytesOf({ 1, 0, 2, 3, 4, 0 });

	struct Case {
		int x, y;
		const char *expected; // 5x3 destination, '.' = untouched background 9
	};
	// The expected text is the destination row by row, five characters each. At (1, 1) it reads
	// ".....", ".1.2.", ".34..". At (-2, 0) only the right column is left, a 2 and a transparent
	// 0, and at (4, 2) only the first pixel.
	const Case cases[] = {
		{ 0, 0, "1.2..34........" },
		{ 1, 1, "......1.2..34.." },
		{ -3, 0, "..............." },
		{ -2, 0, "2.............." },
		{ 0, -2, "..............." },
		{ 0, -1, "34............." },
		{ 4, 2, "..............1" },
		{ 5, 0, "..............." },
		{ 0, 3, "..............." },
	};
	for (const Case &c : cases) {
		Graphics::ManagedSurface dest(5, 3);
		// 9 does not occur in the bitmap, so a pixel that still has it was not drawn.
		dest.clear(9);
		blitTransparentBitmap(dest, bitmap, c.x, c.y);
		Common::String got;
		for (int y = 0; y < 3; y++) {
			for (int x = 0; x < 5; x++) {
				const uint32 p = dest.getPixel(x, y);
				got += p == 9 ? '.' : (char)('0' + p);
			}
		}
		EXPECT_EQ(Common::String(c.expected), got) << c.x << "," << c.y;
	}

	// An invalid bitmap draws nothing.
	IndexedBitmap broken = bitmap;
	// Five pixels for a 3 x 2 size make it invalid. The first pixel would be a 1 if the blit went
	// ahead until the data ran out.
	broken.pixels.pop_back();
	Graphics::ManagedSurface dest(5, 3);
	dest.clear(9);
	blitTransparentBitmap(dest, broken, 0, 0);
	EXPECT_EQ(9u, dest.getPixel(0, 0));
}
