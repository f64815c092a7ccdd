/*
 * Makes small pictures in memory, writes them as TGA files, decodes these and compares the result
 * with the source picture. The header tests patch single bytes of a written file: b[17] is the
 * descriptor, b[12] to b[15] hold width and height. Valid variants must give the expected pixels
 * and palette, broken ones must fail with a warning that names the reason.
 */
#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/tga.h"

using namespace ImageTest;

namespace {

// Entry i is the triple (i, i, i), 768 bytes in total: the same palette the decoder makes for
// 8-bit grey.
std::vector<byte> greyRamp() {
	std::vector<byte> p;
	for (int i = 0; i < 256; i++)
		p.insert(p.end(), {(byte)i, (byte)i, (byte)i});
	return p;
}

TEST(TGADecoder, DecodesEveryTypeDepthAndOrigin) {
	struct Case {
		const char *name;
		int type, bits;
		bool topDown, runs;
		int colorBits, alphaBits; // how the channels survive
	} cases[] = {
		{"type 1, 8-bit indices", 1, 8, false, false, 8, 8},
		{"type 9, run-length, top-down", 9, 8, true, true, 8, 8},
		{"type 2, 24 bits", 2, 24, false, false, 8, 0},
		{"type 2, 24 bits, top-down", 2, 24, true, false, 8, 0},
		{"type 2, 32 bits with alpha", 2, 32, false, false, 8, 8},
		{"type 2, 16 bits with 1-bit alpha", 2, 16, true, false, 5, 1},
		{"type 2, 15 bits", 2, 15, false, false, 5, 0},
		{"type 10, 32 bits", 10, 32, false, true, 8, 8},
		{"type 10, 24 bits, top-down", 10, 24, true, true, 8, 0},
		{"type 10, 16 bits", 10, 16, false, true, 5, 1},
		{"type 3, grey", 3, 8, false, false, 8, 8},
		{"type 11, grey, run-length", 11, 8, true, true, 8, 8},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Types 9 to 11 are the run-length forms of 1 to 3, so 10 becomes kind 2.
		int kind = c.type >= 9 ? c.type - 8 : c.type;
		// 200 colours for the mapped kind keep its palette count apart from the 256 that grey
		// pictures report.
		Picture p = kind == 2 ? makeTrueColor(11, 4, true) : makeIndexed(11, 4, kind == 1 ? 200 : 256);
		if (kind == 3)
			p.palette = greyRamp();
		if (c.runs)
			p = withRuns(p);
		Image::TGADecoder d;
		ASSERT_TRUE(decodeBytes(d, writeTGA(p, c.type, c.bits, c.topDown)));
		expectPicture(d, p, p.palette, c.colorBits, c.alphaBits);
		EXPECT_EQ(d.getPaletteColorCount(), kind == 2 ? 0 : kind == 1 ? 200 : 256);
	}
}

TEST(TGADecoder, DescriptorAndMapFieldsChangeTheResult) {
	// 3 x 1 pictures patched after writing.
	Picture mapped = makeIndexed(3, 1, 4);
	Picture color = makeTrueColor(3, 1, true);
	struct Case {
		const char *name;
		Bytes file;
		std::function<void(Bytes &)> patch;
		std::function<void(const Image::TGADecoder &)> check;
	} cases[] = {
		{"right-to-left columns", writeTGA(color, 2, 24, false), [](Bytes &b) { b[17] |= 0x10; },
		 [&](const Image::TGADecoder &d) {
			 for (int x = 0; x < 3; x++) {
				 uint8 r, g, bl;
				 d.getSurface()->format.colorToRGB(d.getSurface()->getPixel(x, 0), r, g, bl);
				 // Column 0 must show source column 2. The mask drops the source's alpha, which
				 // 24-bit pixels do not store.
				 EXPECT_EQ((uint32)r << 16 | g << 8 | bl, color.at(2 - x, 0) & 0xFFFFFF);
			 }
		 }},
		{"32 bits without announced alpha bits are opaque", writeTGA(color, 2, 32, false), [](Bytes &b) { b[17] &= 0xF0; },
		 [&](const Image::TGADecoder &d) {
			 for (int x = 0; x < 3; x++) {
				 uint8 a, r, g, bl;
				 d.getSurface()->format.colorToARGB(d.getSurface()->getPixel(x, 0), a, r, g, bl);
				 // The patch sets the descriptor's alpha bit count to 0, so the fourth byte of
				 // each pixel must be ignored.
				 EXPECT_EQ(a, 0xFF);
				 EXPECT_EQ((uint32)r << 16 | g << 8 | bl, color.at(x, 0) & 0xFFFFFF);
			 }
		 }},
		{"colour map starting at entry 10", writeTGA(mapped, 1, 8, false), [](Bytes &b) { b[3] = 10; },
		 [&](const Image::TGADecoder &d) {
			 // First entry 10 plus 4 map entries gives 14 colours: bytes 0 to 29 are the ten
			 // unsupplied ones, bytes 30 to 41 the map.
			 ASSERT_EQ(d.getPaletteColorCount(), 14);
			 EXPECT_EQ(std::vector<byte>(d.getPalette(), d.getPalette() + 30), std::vector<byte>(30, 0));
			 EXPECT_EQ(std::vector<byte>(d.getPalette() + 30, d.getPalette() + 42), mapped.palette);
		 }},
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.patch(c.file);
		Image::TGADecoder d;
		ASSERT_TRUE(decodeBytes(d, c.file));
		c.check(d);
	}
}

TEST(TGADecoder, RefusesInconsistentHeadersWithAReason) {
	const Bytes valid = writeTGA(makeIndexed(8, 4, 16), 1, 8, false);
	// A damage must pass the checks that come before its own, or another reason is reported. Bytes
	// 1 and 0x40 make a width of 0x4001 = 16385; first entry 250 plus 16 colours is 266; 0x10 in
	// the high length byte asks for 4096 entries; height 40 needs 320 index bytes.
	struct Damage {
		const char *name;
		std::function<void(Bytes &)> apply;
		const char *reason;
	} damages[] = {
		{"type", [](Bytes &b) { b[2] = 4; }, "type"},
		{"map type", [](Bytes &b) { b[1] = 2; }, "colour map type"},
		{"mapped without map", [](Bytes &b) { b[1] = 0; }, "without a colour map"},
		{"zero width", [](Bytes &b) { b[12] = 0; b[13] = 0; }, "empty"},
		{"too wide", [](Bytes &b) { b[12] = 1; b[13] = 0x40; }, "too large"},
		{"16-bit indices", [](Bytes &b) { b[16] = 16; }, "index size"},
		{"true-colour depth", [](Bytes &b) { b[2] = 2; b[16] = 12; }, "true-colour depth"},
		{"map entry size", [](Bytes &b) { b[7] = 20; }, "entry size"},
		{"map beyond 256", [](Bytes &b) { b[3] = 250; }, "256"},
		{"map longer than the file", [](Bytes &b) { b[6] = 0x10; b[3] = 0; b[5] = 0; }, "colour map truncated"},
		{"taller than the data", [](Bytes &b) { b[14] = 40; }, "truncated"},
	};
	for (const Damage &dmg : damages) {
		SCOPED_TRACE(dmg.name);
		Bytes b = valid;
		dmg.apply(b);
		WarningCapture w;
		Image::TGADecoder d;
		EXPECT_FALSE(decodeBytes(d, b));
		// Each of these headers is refused before the decoder creates its surface.
		EXPECT_EQ(d.getSurface(), nullptr);
		EXPECT_TRUE(w.saw(dmg.reason)) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

TEST(TGADecoder, SurvivesTruncatedAndRandomInput) {
	// The cast gives the lambda the base class pointer as its return type.
	auto make = [] { return (Image::ImageDecoder *)new Image::TGADecoder(); };
	// One plain file and three run-length ones, whose packet lengths come from the data itself.
	const Bytes files[] = {writeTGA(makeIndexed(9, 5, 100), 1, 8, false), writeTGA(withRuns(makeIndexed(21, 4, 256)), 9, 8, true),
	                       writeTGA(withRuns(makeTrueColor(17, 4, true)), 10, 32, false),
	                       writeTGA(withRuns(makeTrueColor(17, 3, true)), 10, 16, true)};
	for (const Bytes &f : files)
		checkDamagedInputs(make, f, f.size(), 3);
}

} // End of anonymous namespace
