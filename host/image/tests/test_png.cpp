#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/png.h"
#include "testing/heap_peak.h"
#include <zlib.h>

using namespace ImageTest;

namespace {

// What the decoder must give for a picture written as colour type `type`: palette pictures
// unchanged; grey levels of fewer than 8 bits widened (v * 255 / max), grey and grey-alpha
// spread over red, green and blue; alpha 0 where tRNS names the colour of pixel (0, 0).
Picture expectedFor(const Picture &p, int type, int bits, bool transparency) {
	if (type == 3)
		return p;
	Picture e;
	e.w = p.w;
	e.h = p.h;
	e.indexed = false;
	const uint32 max = bits < 8 ? (1u << bits) - 1 : 255;
	for (int y = 0; y < p.h; y++)
		for (int x = 0; x < p.w; x++) {
			const uint32 v = p.at(x, y);
			uint32 rgb, a;
			switch (type) {
			case 0:
				rgb = (v * 255 / max) * 0x010101u;
				a = transparency && v == p.at(0, 0) ? 0 : 255;
				break;
			case 4:
				rgb = ((v >> 16) & 0xFF) * 0x010101u;
				a = v >> 24;
				break;
			case 2:
				rgb = v & 0xFFFFFF;
				a = transparency && rgb == (p.at(0, 0) & 0xFFFFFF) ? 0 : 255;
				break;
			default:
				rgb = v & 0xFFFFFF;
				a = v >> 24;
				break;
			}
			e.pixels.push_back(a << 24 | rgb);
		}
	return e;
}

TEST(PNGDecoder, DecodesEveryColourTypeDepthAndLayout) {
	struct Case {
		int type, bits;
		bool interlaced, transparency;
	} cases[] = {
	    {0, 1, false, false}, {0, 1, true, false}, {0, 2, false, false}, {0, 4, false, true},
	    {0, 8, false, false}, {0, 8, true, true},  {0, 16, false, true}, {2, 8, false, false},
	    {2, 8, true, true},   {2, 16, false, true}, {3, 1, false, false}, {3, 2, false, true},
	    {3, 4, true, false},  {3, 8, false, true},  {4, 8, false, false}, {4, 16, true, false},
	    {6, 8, false, false}, {6, 8, true, false},  {6, 16, false, false}, {6, 16, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("colour type " + std::to_string(c.type) + ", " + std::to_string(c.bits) + " bits" +
		             (c.interlaced ? ", interlaced" : "") + (c.transparency ? ", tRNS" : ""));
		// Odd sizes: partial bytes at the row ends and interlace passes of unequal sizes.
		const int w = 13, h = 11;
		const Picture p = c.type == 0 || c.type == 3 ? makeIndexed(w, h, c.bits >= 8 ? (c.type == 3 ? 200 : 256) : 1 << c.bits)
		                                             : makeTrueColor(w, h, c.type != 2);
		PNGOptions o;
		o.interlaced = c.interlaced;
		o.transparency = c.transparency;
		Image::PNGDecoder d;
		ASSERT_TRUE(decodeBytes(d, writePNG(p, c.type, c.bits, o)));
		expectPicture(d, expectedFor(p, c.type, c.bits, c.transparency), p.palette);
		EXPECT_EQ(d.getPaletteColorCount(), c.type == 3 ? p.palette.size() / 3 : 0u);
		EXPECT_EQ(d.getTransparentColor(), c.type == 3 && c.transparency ? 1 : -1);
	}
}

TEST(PNGDecoder, DamagedFilesAreRefusedOrReadSafely) {
	for (int type : {3, 6}) {
		SCOPED_TRACE("colour type " + std::to_string(type));
		const Picture p = type == 3 ? makeIndexed(9, 5, 16) : makeTrueColor(9, 5, true);
		const Bytes file = writePNG(p, type, 8);
		// The signature and the header chunk are kept by the noise trials.
		checkDamagedInputs([] { return new Image::PNGDecoder(); }, file, file.size(), 33);
	}
}

TEST(PNGDecoder, APictureLargerThanItsDataCanHoldIsRefusedBeforeItsPixelsAreMade) {
	// A 4 x 4 picture whose header claims 4096 x 4096: 64 MB of pixels from about 150 bytes,
	// which deflate can make at most 155 KB of.
	Bytes file = writePNG(makeTrueColor(4, 4, true), 6, 8);
	ASSERT_EQ(memcmp(&file[12], "IHDR", 4), 0);
	WRITE_BE_UINT32(&file[16], 4096);
	WRITE_BE_UINT32(&file[20], 4096);
	WRITE_BE_UINT32(&file[29], (uint32)crc32(0, &file[12], 17));
	WarningCapture w;
	Image::PNGDecoder d;
	size_t peak;
	{
		Testing::HeapPeak heap;
		EXPECT_FALSE(decodeBytes(d, file));
		peak = heap.bytes();
	}
	EXPECT_TRUE(w.saw("image data truncated")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	EXPECT_LE(peak, 1024u * 1024);
}

// A chunk after the header: its length, its name and `data`, with its checksum.
Bytes withChunkAfterHeader(const Bytes &file, const char *name, uint32 length, const Bytes &data) {
	Bytes chunk(8 + data.size() + 4);
	WRITE_BE_UINT32(&chunk[0], length);
	memcpy(&chunk[4], name, 4);
	if (!data.empty())
		memcpy(&chunk[8], data.data(), data.size());
	WRITE_BE_UINT32(&chunk[8 + data.size()], (uint32)crc32(0, &chunk[4], 4 + data.size()));
	Bytes out(file.begin(), file.begin() + 33);
	out.insert(out.end(), chunk.begin(), chunk.end());
	out.insert(out.end(), file.begin() + 33, file.end());
	return out;
}

TEST(PNGDecoder, AncillaryChunksTheDecoderDoesNotUseAreSkippedUnread) {
	// Chunks whose data the PNG library would read whole (palettes, profiles, texts, scales,
	// Exif): one of 64 bytes leaves the picture as it is; one that claims 256 MB in a file of a
	// few hundred bytes is refused where the file ends, without its data being allocated.
	const Picture p = makeTrueColor(5, 4, true);
	const Bytes file = writePNG(p, 6, 8);
	ASSERT_EQ(memcmp(&file[12], "IHDR", 4), 0);
	const Bytes small(64, 'a');
	for (const char *name : { "sPLT", "iCCP", "tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "eXIf" }) {
		SCOPED_TRACE(name);
		Image::PNGDecoder d;
		ASSERT_TRUE(decodeBytes(d, withChunkAfterHeader(file, name, (uint32)small.size(), small)));
		expectPicture(d, expectedFor(p, 6, 8, false), p.palette);
		WarningCapture w;
		size_t peak;
		{
			Testing::HeapPeak heap;
			EXPECT_FALSE(decodeBytes(d, withChunkAfterHeader(file, name, 256u << 20, small)));
			peak = heap.bytes();
		}
		EXPECT_LE(peak, 1024u * 1024);
	}
}

} // End of anonymous namespace
