/*
 * Checks the PCX decoder by round trips: pictures made in memory are written as PCX bytes, decoded
 * and compared with what went in. Some tests patch the written bytes at header offsets or swap
 * their pixel data first. A damaged header must leave no surface and give a warning that names the
 * cause. The last test hands three files to the shared checks for cut and random input.
 */
#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/pcx.h"
#include "common/memstream.h"

using namespace ImageTest;

namespace {

struct PCXCase {
	const char *name;
	int bits, planes;
	bool rle;
	int w, h;
};

// The palette the decoder must report for an indexed picture of the given layout.
std::vector<byte> expectedPalette(const Picture &p, int bits, int planes) {
	// One bit in one plane is black and white whatever palette the picture was made with: index 0
	// is black and index 1 white.
	if (bits == 1 && planes == 1)
		return {0, 0, 0, 255, 255, 255};
	return p.palette;
}

TEST(PCXDecoder, DecodesEveryLayoutToItsPixelsAndPalette) {
	const PCXCase cases[] = {
		{"1-bit mono", 1, 1, true, 13, 3},
		{"1-bit, 4 planes (EGA)", 1, 4, true, 13, 4},
		{"1-bit, 3 planes", 1, 3, false, 9, 2},
		{"2-bit, 1 plane", 2, 1, true, 7, 3},
		{"2-bit, 2 planes", 2, 2, true, 5, 2},
		{"4-bit, 1 plane", 4, 1, true, 7, 3},
		{"4-bit, 2 planes, 256-colour palette", 4, 2, true, 5, 3},
		{"8-bit stored", 8, 1, false, 7, 3},
		{"8-bit run-length", 8, 1, true, 70, 3},
		{"24-bit", 8, 3, true, 7, 5},
		{"24-bit stored", 8, 3, false, 6, 2},
		{"24-bit, runs longer than 31 (green is constant along a row)", 8, 3, true, 100, 2},
		{"32-bit with alpha plane", 8, 4, true, 7, 5},
	};
	for (const PCXCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool trueColor = c.bits == 8 && c.planes >= 3;
		// Planes multiply the colours: 4 bits in 2 planes give 1 << 8 = 256, 1 bit in 3 planes
		// gives 8. Eight bits in 3 or 4 planes are colour channels instead, so no palette is
		// expected.
		Picture p = trueColor ? makeTrueColor(c.w, c.h, c.planes == 4) : makeIndexed(c.w, c.h, 1 << (c.bits * c.planes));
		Image::PCXDecoder d;
		ASSERT_TRUE(decodeBytes(d, writePCX(p, c.bits, c.planes, c.rle)));
		expectPicture(d, p, trueColor ? std::vector<byte>() : expectedPalette(p, c.bits, c.planes), 8, c.planes == 4 ? 8 : 0);
		if (trueColor)
			EXPECT_FALSE(d.hasPalette());
		else
			EXPECT_EQ(d.getPaletteColorCount(), c.bits * c.planes == 1 ? 2 : 1 << (c.bits * c.planes));
	}
}

TEST(PCXDecoder, RunsMayCrossScanLinesAndStreamNeedNotStartAtZero) {
	// 4 x 2, 8 bits: one run of 8 bytes of value 0xC5 covers both lines.
	Picture p = makeIndexed(4, 2, 256);
	// The stored file lends its 128-byte header and its last 769 bytes, a marker and 256 colours
	// of 3 bytes; only the pixel data between them is replaced.
	Bytes file = writePCX(p, 8, 1, false);
	Bytes packed(file.begin(), file.begin() + 128);
	packed[2] = 1; // run-length encoded
	// The top two bits mark a count and the low six hold it: 0xC8 - 0xC0 = 8 bytes. The value 0xC5
	// would itself read as a count if it did not follow one.
	packed.push_back(0xC8);
	packed.push_back(0xC5);
	packed.insert(packed.end(), file.end() - 769, file.end());
	// A little leading data before the picture: the decoder starts at the stream's position.
	Bytes withLead = {1, 2, 3};
	withLead.insert(withLead.end(), packed.begin(), packed.end());
	Common::MemoryReadStream stream(withLead.data(), (uint32)withLead.size());
	stream.seek(3);
	Image::PCXDecoder d;
	ASSERT_TRUE(d.loadStream(stream));
	ASSERT_NE(d.getSurface(), nullptr);
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(d.getSurface()->getPixel(x, y), 0xC5u);
	EXPECT_EQ(d.getPaletteColorCount(), 256);
	EXPECT_EQ(d.getPalette()[3 * 2 + 1], p.palette[3 * 2 + 1]);
}

TEST(PCXDecoder, RefusesInconsistentHeadersWithAReason) {
	Picture p = makeIndexed(8, 4, 256);
	const Bytes valid = writePCX(p, 8, 1, true);
	// Offsets 4 and 8 hold the left and right edges, low byte first: right 0 with left 5 is an
	// inverted window, and right 0x4000 is 16,384. Offset 66 then claims 4 bytes per line for 8
	// pixels of 8 bits.
	struct Damage {
		const char *name;
		std::function<void(Bytes &)> apply;
		const char *reason;
	} damages[] = {
		{"signature", [](Bytes &b) { b[0] = 0x0B; }, "signature"},
		{"encoding", [](Bytes &b) { b[2] = 7; }, "encoding"},
		{"window", [](Bytes &b) { b[8] = 0; b[9] = 0; b[4] = 5; }, "window"},
		{"too wide", [](Bytes &b) { b[8] = 0x00; b[9] = 0x40; }, "too large"},
		{"bits", [](Bytes &b) { b[3] = 3; }, "unsupported"},
		{"planes", [](Bytes &b) { b[65] = 2; }, "unsupported"},
		{"bytes per line", [](Bytes &b) { b[66] = 4; }, "bytes per line"},
		{"palette marker", [](Bytes &b) { b[b.size() - 769] = 0; }, "palette"},
		{"huge height against few bytes", [](Bytes &b) { b[10] = 0xFF; b[11] = 0x3F; }, "truncated"},
	};
	for (const Damage &dmg : damages) {
		SCOPED_TRACE(dmg.name);
		Bytes b = valid;
		dmg.apply(b);
		WarningCapture w;
		Image::PCXDecoder d;
		EXPECT_FALSE(decodeBytes(d, b));
		EXPECT_EQ(d.getSurface(), nullptr);
		EXPECT_TRUE(w.saw(dmg.reason)) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

TEST(PCXDecoder, LoadingAgainReplacesThePictureAndFailureEmptiesIt) {
	Image::PCXDecoder d;
	EXPECT_EQ(d.getSurface(), nullptr);
	EXPECT_FALSE(d.hasPalette());
	Picture small = makeIndexed(3, 2, 256), big = makeTrueColor(9, 4, false);
	ASSERT_TRUE(decodeBytes(d, writePCX(small, 8, 1, true)));
	// Going from indexed to true colour shows that the first picture's palette does not linger.
	ASSERT_TRUE(decodeBytes(d, writePCX(big, 8, 3, true)));
	expectPicture(d, big, {}, 8, 0);
	EXPECT_FALSE(d.hasPalette());
	WarningCapture w;
	// 0x0A passes as the signature, but ten bytes are shorter than the header, so the load fails
	// and must still drop the picture held from before.
	EXPECT_FALSE(decodeBytes(d, Bytes(10, 0x0A)));
	EXPECT_EQ(d.getSurface(), nullptr);
}

TEST(PCXDecoder, SurvivesTruncatedAndRandomInput) {
	auto make = [] { return (Image::ImageDecoder *)new Image::PCXDecoder(); };
	const Bytes files[] = {writePCX(makeIndexed(20, 6, 256), 8, 1, true), writePCX(makeIndexed(13, 5, 16), 1, 4, true),
	                       writePCX(makeTrueColor(9, 4, true), 8, 4, true)};
	for (const Bytes &f : files)
		checkDamagedInputs(make, f, f.size(), 4);
}

} // End of anonymous namespace
