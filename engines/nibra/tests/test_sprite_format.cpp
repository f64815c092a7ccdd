/*
 * Checks how a sprite's stored codes become its host form and how a picture file's header record
 * is read, with no engine or game files involved. Hand-built cases pin the exact bytes and the
 * result for each kind of code and for sizes that do not fit. Pseudo-random pictures then go
 * through encoder, conversion and decoder and must come back as the same pixels. The stored codes
 * run on across row ends, while the host form restarts at each row, so much of what is tested is
 * the splitting and joining of runs.
 */
#include <gtest/gtest.h>

#include "common/random.h"
#include "fixtures/game_writer.h"
#include "fixtures/sprite_writer.h"
#include "nibra/types.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;
using NibraFixtures::kTransparent;
using NibraFixtures::Pixels;

namespace {

SpriteResource sprite(uint16 w, uint16 h, uint16 converted) {
	SpriteResource r;
	r.header.width = w;
	r.header.height = h;
	r.header.convertedSize = converted;
	return r;
}

TEST(NibraSpriteFormat, ConversionCases) {
	const int a = 0x11, b = 0x22, c = 0x33, k = 0x77;
	struct Case {
		const char *what;
		uint16 w, h, converted;
		Bytes stored;
		bool ok;
		// Compared for failing cases too: rows already converted stay and the rest of the buffer
		// is zeros.
		Bytes host;
	};
	// A run code holds at most 63 pixels, so 70 is split: 63 stay a solid run and the remaining 7
	// become a literal. The length word counts itself: 2 + 2 + 1 + 7 = 12.
	Bytes seventy = bytesOf({ 12, 0x00, 0xBF, k, 0x07, k, k, k, k, k, k, k });
	// Stored as literals of 10 and 63. The host form fills its first code with those 10 and 53 of
	// the next, leaving 10 for a second code: 2 + 1 + 63 + 1 + 10 = 77, or 0x4D.
	Bytes literal73 = bytesOf({ 10 });
	Bytes expect73 = bytesOf({ 0x4D, 0x00, 63 });
	for (int i = 0; i < 10; i++)
		literal73.push_back(i), expect73.push_back(i);
	literal73.push_back(63);
	for (int i = 0; i < 63; i++) {
		literal73.push_back(100 + i);
		if (i < 53)
			expect73.push_back(100 + i);
	}
	expect73.push_back(10);
	for (int i = 53; i < 63; i++)
		expect73.push_back(100 + i);
	// In the first case, the transparent 15 splits into 10 for row one (3 bytes) and 5 for row
	// two, whose literal brings it to 9 bytes; together they are the converted size of 12.
	const Case cases[] = {
		{ "a transparent run across two rows, then a literal", 10, 2, 12,
		  bytesOf({ 0x4F, 0x05, 1, 2, 3, 4, 5 }), true,
		  bytesOf({ 3, 0, 0x4A, 9, 0, 0x45, 5, 1, 2, 3, 4, 5 }) },
		{ "a short solid run joins the literal", 8, 1, 11, bytesOf({ 3, a, b, c, 0x85, k }), true,
		  bytesOf({ 11, 0, 8, a, b, c, k, k, k, k, k }) },
		{ "a solid run of 70", 70, 1, 12, bytesOf({ 0x80 + 63, k, 0xC7 }), true, seventy },
		{ "transparent 68 from two bytes", 68, 1, 4, bytesOf({ 0x7F, 0x45 }), true, bytesOf({ 4, 0, 0x7F, 0x45 }) },
		{ "transparent 131 from C3", 131, 1, 5, bytesOf({ 0xC3 }), true, bytesOf({ 5, 0, 0x7F, 0x7F, 0x45 }) },
		{ "solid 5 + 2 becomes a literal of 7", 7, 1, 10, bytesOf({ 0x85, k, 0xC2 }), true,
		  bytesOf({ 10, 0, 7, k, k, k, k, k, k, k }) },
		{ "literal 10 then 63 fills one code and opens another", 73, 1, 77, literal73, true, expect73 },
		{ "converted size larger than the rows", 10, 1, 6, bytesOf({ 0x4A }), false, bytesOf({ 3, 0, 0x4A, 0, 0, 0 }) },
		{ "converted size too small", 10, 1, 2, bytesOf({ 0x4A }), false, bytesOf({ 0, 0 }) },
		{ "stored data ends early", 10, 2, 12, bytesOf({ 0x4A }), false,
		  bytesOf({ 3, 0, 0x4A, 0, 0, 0, 0, 0, 0, 0, 0, 0 }) },
	};
	for (const Case &cs : cases) {
		SpriteResource r = sprite(cs.w, cs.h, cs.converted);
		EXPECT_EQ(spriteDecompressTile(r, cs.stored.data(), cs.stored.size()), cs.ok) << cs.what;
		EXPECT_EQ(r.data, cs.host) << cs.what;
	}
	// Nothing to convert: the host copy stays as it was.
	for (const SpriteResource &r0 : { sprite(0, 1, 4), sprite(1, 0, 4), sprite(1, 1, 0) }) {
		SpriteResource r = r0;
		// A marker byte tells an untouched copy from one that was cleared.
		r.data = bytesOf({ 9 });
		const Bytes one = bytesOf({ 0x41 });
		EXPECT_FALSE(spriteDecompressTile(r, one.data(), one.size()));
		EXPECT_EQ(r.data, bytesOf({ 9 }));
	}
}

TEST(NibraSpriteFormat, EncodedPicturesConvertBackToTheirPixels) {
	// The same pictures on every run: without a seed set, the source starts from the clock.
	Common::RandomSource rnd("sprites");
	rnd.setSeed(2024);
	for (int round = 0; round < 60; round++) {
		const uint32 w = 1 + rnd.getRandomNumber(300), h = 1 + rnd.getRandomNumber(12);
		Pixels pixels;
		while (pixels.size() < w * h) {
			const uint32 kind = rnd.getRandomNumber(2), n = 1 + rnd.getRandomNumber(kind == 2 ? 10 : 250);
			const int colour = (int)rnd.getRandomNumber(255);
			for (uint32 i = 0; i < n && pixels.size() < w * h; i++)
				pixels.push_back(kind == 0 ? kTransparent : kind == 1 ? colour : (int)rnd.getRandomNumber(255));
		}
		// The encoder is not given the width, so its runs may cross rows and the conversion has to
		// cut them.
		const Bytes stored = NibraFixtures::encodeSprite(pixels);
		// The host form's size: convert once into a generous buffer to learn it.
		SpriteResource probe = sprite(w, h, 0xFFFF);
		// The result is ignored, since a converted size larger than the rows is reported as a
		// failure.
		spriteDecompressTile(probe, stored.data(), stored.size());
		uint32 size = 0;
		// Each row's length word includes its own two bytes, so adding it leads to the next row.
		for (uint32 row = 0; row < h; row++)
			size += probe.data[size] | (probe.data[size + 1] << 8);
		// The header holds this size in 16 bits; a larger one would be cut on the way into it.
		ASSERT_LT(size, 0xFFFFu);
		SpriteResource r = sprite(w, h, size);
		ASSERT_TRUE(spriteDecompressTile(r, stored.data(), stored.size())) << round;
		Pixels back;
		ASSERT_TRUE(NibraFixtures::decodeHostForm(r.data, w, h, back)) << round;
		EXPECT_EQ(back, pixels) << round;
	}
}

TEST(NibraSpriteFormat, HeaderRecords) {
	// Little-endian, 17 bytes: offset, length, width, height, both hot spot words, the flags byte
	// 0x80 and the converted size. Both reads below use the same record, so only the version
	// changes the length.
	const Bytes rec = bytesOf({ 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0x40, 0x01, 0xC8, 0x00, 3, 0, 4, 0, 0x80, 0x34, 0x12 });
	SpriteObjectHeader h;
	readSpriteHeaderRecord(rec.data(), 2, h);
	EXPECT_EQ(h.offset, 0x12345678u);
	EXPECT_EQ(h.length, 0xFFFFu);
	EXPECT_EQ(h.width, 320);
	EXPECT_EQ(h.height, 200);
	EXPECT_EQ(h.hotSpotX, 3);
	EXPECT_EQ(h.hotSpotY, 4);
	EXPECT_EQ(h.convertedSize, 0x1234);
	readSpriteHeaderRecord(rec.data(), 3, h);
	EXPECT_EQ(h.length, 0x1FFFFu) << "bit 7 of the flags is bit 16 of the length";
}

} // End of anonymous namespace

namespace {

TEST(NibraSpriteFormat, AConvertedSizeTooSmallForTheHeightKeepsTheRowsThatFit) {
	// Six rows of a solid run of 10 need 24 bytes; 12 hold three rows, which count as done.
	SpriteResource r = sprite(10, 6, 12);
	// One run of 63 covers all 60 pixels. No colour byte follows it, and the expected rows carry
	// colour 0.
	const Bytes stored = bytesOf({ 0xBF });
	EXPECT_TRUE(spriteDecompressTile(r, stored.data(), stored.size()));
	EXPECT_EQ(r.data, bytesOf({ 4, 0, 0x8A, 0, 4, 0, 0x8A, 0, 4, 0, 0x8A, 0 }));
}

} // End of anonymous namespace
