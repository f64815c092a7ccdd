#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "image/gif.h"
#include "testing/heap_peak.h"

using namespace ImageTest;

namespace {

// Indices from a small linear congruential generator: little repetition, so the LZW table
// fills up and must be cleared.
Picture noisy(int w, int h, int colors) {
	Picture p = makeIndexed(w, h, colors);
	uint32 s = 1;
	for (uint32 &v : p.pixels) {
		s = s * 1103515245u + 12345u;
		v = (s >> 16) % (uint32)colors;
	}
	return p;
}

TEST(GIFDecoder, DecodesFirstFrameWithPaletteAndTransparency) {
	struct Case {
		const char *name;
		Picture picture;
		int transparent;
		bool interlaced, compress;
		int tableSize;
	} cases[] = {
		{"2 colours, literal codes", makeIndexed(13, 3, 2), -1, false, false, 4},
		{"2 colours, LZW", makeIndexed(13, 3, 2), -1, false, true, 4},
		{"16 colours, transparent 5", makeIndexed(9, 7, 16), 5, false, true, 16},
		{"100 colours padded to 128", makeIndexed(10, 4, 100), -1, false, true, 128},
		{"256 colours, literal codes", makeIndexed(20, 9, 256), -1, false, false, 256},
		{"interlaced, 13 rows", makeIndexed(6, 13, 32), 0, true, true, 32},
		{"interlaced, 3 rows", makeIndexed(6, 3, 32), -1, true, false, 32},
		{"long runs", withRuns(makeIndexed(300, 2, 4)), -1, false, true, 4},
		{"noise fills the code table", noisy(160, 120, 256), -1, false, true, 256},
		{"noise, 4 colours", noisy(90, 70, 4), 3, true, true, 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Image::GIFDecoder d;
		ASSERT_TRUE(decodeBytes(d, writeGIF(c.picture, c.transparent, c.interlaced, c.compress)));
		expectPicture(d, c.picture, c.picture.palette);
		EXPECT_EQ(d.getPaletteColorCount(), c.tableSize);
		EXPECT_EQ(d.getTransparentColor(), c.transparent);
	}
}

TEST(GIFDecoder, LocalTableWinsATableIsOptionalAndTransparencyNeedsItsFlag) {
	Picture p = makeIndexed(5, 3, 4);
	Bytes global = writeGIF(p, -1, false, true);
	// Flags byte of the frame: at the end of the 10-byte descriptor after the extensions.
	size_t frame = 13 + 12 + 19;
	ASSERT_EQ(global[frame], 0x2C);

	Bytes local = global;
	local[frame + 9] |= 0x81; // a local table of 4 entries follows the descriptor
	const byte localTable[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	local.insert(local.begin() + frame + 10, localTable, localTable + 12);

	Bytes none = global;
	none[10] &= 0x7F; // no global table: drop it
	none.erase(none.begin() + 13, none.begin() + 25);

	// A control extension with an index but without the transparency flag.
	Bytes unflagged = writeGIF(p, 2, false, true);
	ASSERT_EQ(unflagged[frame], 0x21);
	unflagged[frame + 3] = 0;

	struct Case {
		const char *name;
		const Bytes &file;
		std::vector<byte> palette;
		int transparent;
	} cases[] = {
		{"local table", local, std::vector<byte>(localTable, localTable + 12), -1},
		{"no table at all", none, {}, -1},
		{"index without the transparency flag", unflagged, p.palette, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Image::GIFDecoder d;
		ASSERT_TRUE(decodeBytes(d, c.file));
		ASSERT_NE(d.getSurface(), nullptr);
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 5; x++)
				EXPECT_EQ(d.getSurface()->getPixel(x, y), p.at(x, y));
		EXPECT_EQ(std::vector<byte>(d.getPalette(), d.getPalette() + d.getPaletteColorCount() * 3), c.palette);
		EXPECT_EQ(d.getTransparentColor(), c.transparent);
	}
}

TEST(GIFDecoder, RefusesBrokenFilesWithAReason) {
	const Bytes valid = writeGIF(makeIndexed(8, 4, 16), -1, false, true);
	const size_t frame = 13 + 48 + 19;
	const size_t codeSize = frame + 10;
	struct Damage {
		const char *name;
		std::function<void(Bytes &)> apply;
		const char *reason;
	} damages[] = {
		{"signature", [](Bytes &b) { b[4] = '8'; }, "signature"},
		{"unknown block", [&](Bytes &b) { b[frame] = 0x99; }, "unknown block"},
		{"trailer before a frame", [&](Bytes &b) { b[frame] = 0x3B; }, "no picture"},
		{"empty frame", [&](Bytes &b) { b[frame + 5] = 0; b[frame + 6] = 0; }, "empty frame"},
		{"huge frame", [&](Bytes &b) { b[frame + 5] = 0x00; b[frame + 6] = 0x41; }, "too large"},
		{"minimum code size", [&](Bytes &b) { b[codeSize] = 11; }, "code size"},
		{"first code not a literal", [&](Bytes &b) { b[codeSize + 2] = 0xFF; }, "bad LZW code"},
		{"end code at once", [&](Bytes &b) { b[codeSize + 2] = 0x11; }, "end code before the last pixel"},
		{"taller frame than the data", [&](Bytes &b) { b[frame + 7] = 0x40; }, "truncated"},
	};
	for (const Damage &dmg : damages) {
		SCOPED_TRACE(dmg.name);
		Bytes b = valid;
		dmg.apply(b);
		WarningCapture w;
		Image::GIFDecoder d;
		EXPECT_FALSE(decodeBytes(d, b));
		EXPECT_EQ(d.getSurface(), nullptr);
		EXPECT_EQ(d.getTransparentColor(), -1);
		EXPECT_TRUE(w.saw(dmg.reason)) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

TEST(GIFDecoder, SetsAsideNoMoreThanThePictureAndWhatItsCodesCanCover) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap use is measured in the sanitizer build";
	// An interlaced picture is put in order within its own surface.
	const Picture picture = withRuns(makeIndexed(1024, 512, 4));
	const Bytes interlaced = writeGIF(picture, -1, true, true);
	// 2048 x 2048 pixels claimed by 1,200 bytes of codes, which can give at most 569,011 of
	// them (1,066 codes of 9 bits, each at most one pixel longer than the one before).
	Bytes claimed = writeGIF(makeIndexed(4, 4, 256), -1, false, false);
	const size_t frame = 13 + 768 + 19;
	ASSERT_EQ(claimed[frame], 0x2C);
	WRITE_LE_UINT16(&claimed[frame + 5], 2048);
	WRITE_LE_UINT16(&claimed[frame + 7], 2048);
	claimed.resize(frame + 11);
	for (int block = 0; block < 5; block++) {
		claimed.push_back(240);
		claimed.insert(claimed.end(), 240, 0x55);
	}
	claimed.insert(claimed.end(), {0, 0x3B});
	// 4096 x 4096 pixels claimed by 8,160 bytes: codes of 9 bits would give them all, but the
	// codes widen as the table grows (up to 12 bits), and so give fewer than 14.5 million.
	Bytes wide = writeGIF(makeIndexed(4, 4, 256), -1, false, false);
	WRITE_LE_UINT16(&wide[frame + 5], 4096);
	WRITE_LE_UINT16(&wide[frame + 7], 4096);
	wide.resize(frame + 11);
	for (int block = 0; block < 34; block++) {
		wide.push_back(240);
		wide.insert(wide.end(), 240, 0x55);
	}
	wide.insert(wide.end(), {0, 0x3B});
	struct Case {
		const char *name;
		const Bytes &file;
		bool accepted;
		size_t limit;
	} cases[] = {
		{"interlaced 1024 x 512", interlaced, true, 1024 * 512 + 2 * interlaced.size() + 65536},
		{"2048 x 2048 from 1,200 bytes", claimed, false, 65536},
		{"4096 x 4096 from 8,160 bytes", wide, false, 65536},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		WarningCapture w;
		Image::GIFDecoder d;
		size_t peak;
		{
			Testing::HeapPeak heap;
			EXPECT_EQ(decodeBytes(d, c.file), c.accepted);
			peak = heap.bytes();
		}
		EXPECT_LE(peak, c.limit);
		if (c.accepted)
			expectPicture(d, picture, picture.palette);
	}
}

TEST(GIFDecoder, SurvivesTruncatedAndRandomInput) {
	auto make = [] { return (Image::ImageDecoder *)new Image::GIFDecoder(); };
	const Bytes files[] = {writeGIF(makeIndexed(20, 6, 16), 3, false, true), writeGIF(noisy(30, 20, 256), -1, true, true),
	                       writeGIF(makeIndexed(9, 5, 4), -1, false, false)};
	for (const Bytes &f : files)
		checkDamagedInputs(make, f, f.size() - 1, 6); // the trailer is optional
}

} // End of anonymous namespace
