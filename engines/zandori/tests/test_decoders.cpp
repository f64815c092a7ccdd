// The run-length decoder, "BUDA" blocks, the screen merger, the frame copier and the
// transparent blit.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "graphics/managed_surface.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/decoders.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

ByteBuffer withMarker(ByteBuffer b) {
	Testing::appendText(b, "BUDA");
	return b;
}

TEST(ZandoriRle, DecodesPairsInEveryMode) {
	struct Case {
		const char *name;
		ByteBuffer input;
		uint32 expectedSize;
		bool untilBuda;
		ByteBuffer expected;
	};
	const Case cases[] = {
		{ "empty block", {}, 0, true, {} },
		{ "one byte", { 5 }, 0, true, {} },
		{ "marker repeats the last value", withMarker({ 3, 7, 0, 9, 2, 1 }), 0, true, { 7, 7, 7, 1, 1, 1 } },
		{ "no marker", { 3, 7, 0, 9, 2, 1 }, 0, true, { 7, 7, 7, 1, 1 } },
		{ "zero count sets the value the marker repeats", withMarker({ 2, 4, 0, 9 }), 0, true, { 4, 4, 9 } },
		{ "fixed size cuts the run", { 3, 5, 3, 6 }, 4, false, { 5, 5, 5, 6 } },
		{ "fixed size ignores the marker", withMarker({ 1, 5 }), 6, false, { 5, 0x55, 0x55, 0x55, 0x55, 0x55 } },
		{ "growing without marker mode", { 2, 8, 1, 9 }, 0, false, { 8, 8, 9 } },
		{ "trailing odd byte is not a pair", { 2, 3, 4 }, 0, true, { 3, 3 } },
		// A marker at an odd position is read as the pairs (0x42, 0x55) and (0x44, 0x41).
		{ "marker off a pair boundary", { 1, 2, 9, 'B', 'U', 'D', 'A' }, 0, true, {} },
		{ "block mode grows without an expected size", withMarker({ 5, 1 }), 0, true, { 1, 1, 1, 1, 1, 1 } },
		{ "block mode stops at the expected size", withMarker({ 5, 1, 3, 2 }), 6, true, { 1, 1, 1, 1, 1, 2 } },
		{ "block mode drops the marker's byte when full", withMarker({ 5, 1 }), 5, true, { 1, 1, 1, 1, 1 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ByteBuffer out;
		const uint32 n = rleDecompress(c.input.data(), c.input.size(), c.input.size(), 0, c.expectedSize, out, c.untilBuda);
		if (strcmp(c.name, "marker off a pair boundary") == 0) {
			// 2, then 9 copies of 'B' from (9, 'B'), then (0x55 'U' count, 'D'): 85 'D', the 'A' left over.
			ASSERT_EQ(1u + 9u + 85u, n);
			EXPECT_EQ(2, out[0]);
			EXPECT_EQ('B', out[1]);
			EXPECT_EQ('D', out[n - 1]);
			continue;
		}
		EXPECT_EQ(c.expected.size(), n);
		EXPECT_EQ(c.expected, out);
	}
}

TEST(ZandoriRle, RawBlocksAreCopiedWhateverTheirContent) {
	for (uint32 size : { kRawBlockSizeA, kRawBlockSizeB }) {
		SCOPED_TRACE(size);
		ByteBuffer raw;
		for (uint32 i = 0; i < size; i++)
			raw.push_back((byte)(i * 7));
		// A marker inside changes nothing.
		memcpy(raw.data() + 100, "BUDA", 4);
		ByteBuffer out;
		EXPECT_EQ(size, rleDecompress(raw.data(), raw.size(), size, 0, 10, out, true));
		EXPECT_EQ(raw, out);
	}
	// One byte more is run-length coded.
	ByteBuffer pairs = filled(kRawBlockSizeA + 2, 1);
	ByteBuffer out;
	EXPECT_EQ((kRawBlockSizeA + 2) / 2, rleDecompress(pairs.data(), pairs.size(), pairs.size(), 0, 0, out, false));
}

// A block that expands 128 times, as a damaged file may hold: the output, and the memory it
// takes, stop at what the caller keeps.
TEST(ZandoriRle, BlockModeKeepsNoMoreThanTheCallerKeeps) {
	const ByteBuffer block = withMarker(filled(2 * 1024 * 1024, 0xFF));
	ByteBuffer out;
	EXPECT_EQ(kScreenBytes, rleDecompress(block.data(), block.size(), block.size(), 0, kScreenBytes, out, true));
	EXPECT_EQ(filled(kScreenBytes, 0xFF), out);
	EXPECT_LT(out.capacity(), 2u * kScreenBytes);

	Common::MemoryReadStream s(block.data(), block.size());
	rleDecompressSingleBuda(s, 0, out, 1000);
	EXPECT_EQ(filled(1000, 0xFF), out);

	// Three such blocks merged into a screen fill it once.
	ByteBuffer three;
	for (int i = 0; i < 3; i++)
		Testing::appendAll(three, block);
	Common::MemoryReadStream t(three.data(), three.size());
	ByteBuffer screen;
	EXPECT_EQ(kScreenBytes, mergeRleBlocks(t, 0, 3, screen));
	EXPECT_EQ(filled(kScreenBytes, 0xFF), screen);
}

TEST(ZandoriRle, RangesOutsideTheSourceDecodeToNothing) {
	const ByteBuffer src = { 2, 1, 2, 2, 2, 3 };
	ByteBuffer out = { 9 };
	EXPECT_EQ(0u, rleDecompress(src.data(), src.size(), 6, 2, 0, out, false));
	EXPECT_TRUE(out.empty());
	EXPECT_EQ(0u, rleDecompress(src.data(), src.size(), 2, 7, 0, out, false));
	// A start inside the source reads from there.
	EXPECT_EQ(4u, rleDecompress(src.data(), src.size(), 4, 2, 0, out, false));
	EXPECT_EQ((ByteBuffer{ 2, 2, 3, 3 }), out);
}

TEST(ZandoriRle, EncoderRoundTripsThroughBlockMode) {
	ByteBuffer pixels;
	for (int i = 0; i < 5000; i++)
		pixels.push_back((byte)((i / 66) * 3 + (i % 13 == 0)));
	// Runs of exactly the marker letters' counts.
	Testing::appendAll(pixels, filled(0x42, 0x55));
	Testing::appendAll(pixels, filled(0x44, 0x41));
	const ByteBuffer block = rleBlock(pixels);
	Common::MemoryReadStream s(block.data(), block.size());
	ByteBuffer read, decoded;
	// Read as a caller that keeps all the pixels reads it: whole.
	readUntilBuda(s, 0, read, pixels.size());
	EXPECT_EQ(block.size(), read.size());
	rleDecompress(read.data(), read.size(), read.size(), 0, 0, decoded, true);
	EXPECT_EQ(pixels, decoded);
}

TEST(ZandoriBudaBlocks, ReadsUpToAndIncludingTheMarker) {
	ByteBuffer file = { 9, 9 };
	Testing::appendAll(file, withMarker({ 1, 2, 3 }));
	Testing::appendAll(file, withMarker({ 4 }));
	Testing::appendAll(file, ByteBuffer{ 5, 6 });
	Common::MemoryReadStream s(file.data(), file.size());

	ByteBuffer block;
	readUntilBuda(s, 2, block, 0);
	EXPECT_EQ(withMarker({ 1, 2, 3 }), block);
	EXPECT_EQ(9, s.pos());
	readUntilBuda(s, (uint32)s.pos(), block, 0);
	EXPECT_EQ(withMarker({ 4 }), block);
	// No marker: everything to the end.
	readUntilBuda(s, (uint32)s.pos(), block, 0);
	EXPECT_EQ((ByteBuffer{ 5, 6 }), block);
	// A marker across the reader's 4096-byte chunks is found.
	ByteBuffer big = filled(4094, 3);
	Testing::appendText(big, "BUDA");
	Testing::appendAll(big, filled(10, 1));
	Common::MemoryReadStream b(big.data(), big.size());
	readUntilBuda(b, 0, block, 0);
	EXPECT_EQ(4098u, block.size());
	EXPECT_EQ(4098, b.pos());
}

// A stream of zeros as long as asked, holding none of them in memory: a damaged file of a few
// gigabytes, as a sparse file gives.
class ZeroStream : public Common::SeekableReadStream {
public:
	explicit ZeroStream(int64 size) : _size(size) {}
	uint32 read(void *dataPtr, uint32 dataSize) override {
		const uint32 n = (uint32)MIN<int64>(dataSize, MAX<int64>(0, _size - _pos));
		memset(dataPtr, 0, n);
		_pos += n;
		_eos = n < dataSize;
		return n;
	}
	bool eos() const override { return _eos; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		_pos = whence == SEEK_SET ? offset : whence == SEEK_CUR ? _pos + offset : _size + offset;
		_eos = false;
		return true;
	}

private:
	int64 _size, _pos = 0;
	bool _eos = false;
};

// A block is read no further than what the caller keeps of it can take: a file without a marker
// is not read whole. Blocks within that bound, raw ones among them, decode as before.
TEST(ZandoriBudaBlocks, AreReadNoFurtherThanWhatTheCallerKeepsCanTake) {
	const int64 huge = (int64)1 << 30;
	{
		ZeroStream zeros(huge);
		ByteBuffer out;
		const size_t peak = Testing::heapPeakOf([&]() { rleDecompressSingleBuda(zeros, 0, out, 1000); });
		EXPECT_TRUE(out.empty()); // empty pairs decode to nothing
		EXPECT_LT(zeros.pos(), 1 << 20);
		if (Testing::HeapPeak::available()) {
			EXPECT_LT(peak, 1u << 20);
		}
	}
	{
		ZeroStream zeros(huge);
		ByteBuffer screen;
		const size_t peak = Testing::heapPeakOf([&]() { EXPECT_EQ(0u, mergeRleBlocks(zeros, 0, 8, screen)); });
		EXPECT_LT(zeros.pos(), 8 << 20);
		if (Testing::HeapPeak::available()) {
			EXPECT_LT(peak, 4u << 20);
		}
	}
	// A block longer than the bound still gives the bytes kept; a raw block is copied whole.
	struct Case {
		const char *name;
		ByteBuffer block;
		uint32 keep;
		uint32 decoded;
		byte first;
	};
	ByteBuffer ones;
	for (int i = 0; i < 5000; i++)
		Testing::appendAll(ones, ByteBuffer{ 1, (byte)(i % 200) });
	const Case cases[] = {
		{ "5000 pairs, 100 kept", withMarker(ones), 100, 100, 0 },
		{ "one pixel of each colour, all kept", rleBlock(filled(3000, 7)), 3000, 3000, 7 },
		{ "a raw block", withMarker(filled(kRawBlockSizeA - 4, 9)), 10, kRawBlockSizeA, 9 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::MemoryReadStream s(c.block.data(), c.block.size());
		ByteBuffer out;
		rleDecompressSingleBuda(s, 0, out, c.keep);
		ASSERT_EQ(c.decoded, out.size());
		EXPECT_EQ(c.first, out[0]);
	}
}

TEST(ZandoriBudaBlocks, MergesBlocksIntoOneScreen) {
	// Three blocks of 100000 bytes each: the third crosses the end of the 256000-byte screen.
	ByteBuffer file = filled(3, 0);
	for (int i = 0; i < 3; i++)
		Testing::appendAll(file, rleBlock(filled(100000, (byte)(10 + i))));
	Common::MemoryReadStream s(file.data(), file.size());
	ByteBuffer screen;
	EXPECT_EQ(kScreenBytes, mergeRleBlocks(s, 3, 3, screen));
	ASSERT_EQ(kScreenBytes, screen.size());
	EXPECT_EQ(10, screen[0]);
	EXPECT_EQ(11, screen[100000]);
	EXPECT_EQ(12, screen[200000]);
	EXPECT_EQ(12, screen[kScreenBytes - 1]);

	// Fewer bytes than a screen leave the rest at 0.
	Common::MemoryReadStream t(file.data(), file.size());
	ByteBuffer fresh;
	EXPECT_EQ(100000u, mergeRleBlocks(t, 3, 1, fresh));
	ASSERT_EQ(kScreenBytes, fresh.size());
	EXPECT_EQ(0, fresh[100000]);
}

TEST(ZandoriFrames, CopiesOneFrameOfAStrip) {
	ByteBuffer strip;
	for (int f = 0; f < 3; f++)
		for (int i = 0; i < 6; i++)
			strip.push_back((byte)(f * 10 + i));
	ByteBuffer frame;
	ASSERT_TRUE(extractSingleFrame(strip, frame, 0, 3, 2));
	EXPECT_EQ((ByteBuffer{ 0, 1, 2, 3, 4, 5 }), frame);
	ASSERT_TRUE(extractSingleFrame(strip, frame, 2, 3, 2));
	EXPECT_EQ((ByteBuffer{ 20, 21, 22, 23, 24, 25 }), frame);
	// A frame past the strip is refused.
	EXPECT_FALSE(extractSingleFrame(strip, frame, 3, 3, 2));
	EXPECT_TRUE(frame.empty());
	EXPECT_FALSE(extractSingleFrame(strip, frame, 1, 4, 3));
}

TEST(ZandoriFrames, TransparentBlitSkipsTheKeyAndClips) {
	Testing::TestHost host;
	Graphics::ManagedSurface surface(8, 4);
	surface.clear(9);
	const ByteBuffer pixels = { 1, 2, 5, 3, 255, 4 };
	drawSpriteToBuffer(surface, pixels.data(), 6, 1, 3, 2, 255);
	EXPECT_EQ(1u, surface.getPixel(6, 1));
	EXPECT_EQ(2u, surface.getPixel(7, 1)); // the third column is clipped away
	EXPECT_EQ(3u, surface.getPixel(6, 2));
	EXPECT_EQ(9u, surface.getPixel(7, 2)); // transparent
	EXPECT_EQ(9u, surface.getPixel(5, 1));
	EXPECT_EQ(9u, surface.getPixel(6, 0));
	// Another key colour draws 255 and skips its own.
	drawSpriteToBuffer(surface, pixels.data(), 0, 0, 3, 2, 1);
	EXPECT_EQ(9u, surface.getPixel(0, 0));
	EXPECT_EQ(255u, surface.getPixel(1, 1));
}

} // End of anonymous namespace
