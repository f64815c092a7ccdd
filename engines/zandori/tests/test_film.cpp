// The intro film's chunk file: chunk headers and their data, the two picture codings over an
// all-zero picture, pictures laid over the frame, and the palette chunk.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/film_writer.h"
#include "zandori/film.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriFilmChunks, ReadsHeadersAndWholeBlocks) {
	ByteBuffer file = filmChunk(4, filmPalette());
	Testing::appendAll(file, filmChunk(1, rleFilmPicture(filled(1000, 7)), 3));
	Testing::appendAll(file, filmChunk(3, ByteBuffer()));
	Common::MemoryReadStream s(file.data(), file.size());
	ChunkHeader c;
	ASSERT_TRUE(readChunk(s, c));
	EXPECT_EQ(1u, c._blockCount);
	EXPECT_EQ(0x12345678u, c._reserved);
	EXPECT_EQ(4, c._type);
	EXPECT_EQ(20480u - 9, c._data.size());
	EXPECT_EQ(1, c._data[1]); // entry 0's green
	ASSERT_TRUE(readChunk(s, c));
	EXPECT_EQ(3u, c._blockCount);
	EXPECT_EQ(1, c._type);
	EXPECT_EQ(3u * 20480 - 9, c._data.size());
	ASSERT_TRUE(readChunk(s, c));
	EXPECT_EQ(3, c._type);
	EXPECT_FALSE(readChunk(s, c)); // the end of the file
}

TEST(ZandoriFilmChunks, DamagedHeadersEndTheFilm) {
	// No blocks: the next chunk cannot be found.
	ByteBuffer none = filmChunk(1, ByteBuffer(), 1);
	none[0] = 0;
	Testing::appendAll(none, filmChunk(3, ByteBuffer()));
	Common::MemoryReadStream a(none.data(), none.size());
	ChunkHeader c;
	EXPECT_FALSE(readChunk(a, c));

	// A block count far past the file's end: only what is there is read, and nothing after it.
	ByteBuffer huge = filmChunk(2, runsFilmPicture({ { 10, { 1, 2, 3 } } }));
	huge[0] = 0xFF;
	huge[1] = 0xFF;
	huge[2] = 0xFF;
	huge[3] = 0xFF;
	Common::MemoryReadStream b(huge.data(), huge.size());
	ASSERT_TRUE(readChunk(b, c));
	EXPECT_EQ(20480u - 9, c._data.size());
	EXPECT_FALSE(readChunk(b, c));

	// A header cut short.
	ByteBuffer cut = filled(5, 1);
	Common::MemoryReadStream d(cut.data(), cut.size());
	EXPECT_FALSE(readChunk(d, c));
}

TEST(ZandoriFilmPictures, RunCoding) {
	struct Case {
		const char *name;
		ByteBuffer stream; // after the 4 unused bytes
		ByteBuffer start;  // the picture's first bytes
		uint32 zeroFrom;   // from here on the picture stays zero
	};
	const Case cases[] = {
		{ "single pixels", { 1, 2, 0xBF }, { 1, 2, 0xBF }, 3 },
		{ "a run", { 0xC3, 9, 4 }, { 9, 9, 9, 4 }, 4 },
		{ "a run of 0 takes its value byte", { 0xC0, 9, 5 }, { 5 }, 1 },
		{ "a run of 63", { 0xFF, 8 }, filled(63, 8), 63 },
		{ "a run without its value", { 3, 0xC5 }, { 3 }, 1 },
		{ "nothing", {}, {}, 0 },
	};
	for (const Case &c : cases) {
		ByteBuffer data = filled(4, 0xC5); // ignored even though they look like runs
		Testing::appendAll(data, c.stream);
		ByteBuffer picture;
		decodeRLE(data, picture);
		ASSERT_EQ(kFilmFrameBytes, picture.size()) << c.name;
		for (uint32 i = 0; i < c.start.size(); i++)
			EXPECT_EQ(c.start[i], picture[i]) << c.name << " " << i;
		for (uint32 i = c.zeroFrom; i < c.zeroFrom + 70; i++)
			EXPECT_EQ(0, picture[i]) << c.name << " " << i;
	}
	// A whole picture, and runs that would pass its end are cut at it.
	ByteBuffer pixels;
	for (uint32 i = 0; i < kFilmFrameBytes; i++)
		pixels.push_back((byte)((i / 97) % 256));
	ByteBuffer picture;
	decodeRLE(rleFilmPicture(pixels), picture);
	EXPECT_EQ(pixels, picture);
	ByteBuffer over = rleFilmPicture(filled(kFilmFrameBytes, 3));
	Testing::appendAll(over, ByteBuffer{ 0xFF, 4, 0xFF, 4 });
	decodeRLE(over, picture);
	EXPECT_EQ(filled(kFilmFrameBytes, 3), picture);
}

TEST(ZandoriFilmPictures, ChangedRuns) {
	ByteBuffer picture;
	decodeCopyBlock(runsFilmPicture({ { 0, { 1, 2 } }, { 640 * 399 + 639, { 9 } }, { 70000, filled(255, 4) } }),
	                picture);
	ASSERT_EQ(kFilmFrameBytes, picture.size());
	EXPECT_EQ(1, picture[0]);
	EXPECT_EQ(2, picture[1]);
	EXPECT_EQ(0, picture[2]);
	EXPECT_EQ(9, picture[kFilmFrameBytes - 1]);
	EXPECT_EQ(4, picture[70000 + 254]);
	EXPECT_EQ(0, picture[70000 + 255]);

	// A run ending exactly at the picture's end is copied; one past it ends the records.
	decodeCopyBlock(runsFilmPicture({ { kFilmFrameBytes - 2, { 5, 6 } }, { 0, { 7 } } }), picture);
	EXPECT_EQ(5, picture[kFilmFrameBytes - 2]);
	EXPECT_EQ(7, picture[0]);
	decodeCopyBlock(runsFilmPicture({ { kFilmFrameBytes - 1, { 5, 6 } }, { 0, { 7 } } }), picture);
	EXPECT_EQ(0, picture[kFilmFrameBytes - 1]);
	EXPECT_EQ(0, picture[0]);

	// A record whose bytes pass the chunk's end ends the records without reading past it.
	ByteBuffer cut = runsFilmPicture({ { 100, { 1 } }, { 200, filled(50, 8) } });
	cut.resize(cut.size() - 5 - 10);
	decodeCopyBlock(cut, picture);
	EXPECT_EQ(1, picture[100]);
	EXPECT_EQ(0, picture[200]);
	// A count of 0 ends them.
	decodeCopyBlock(runsFilmPicture({ { 10, {} }, { 20, { 3 } } }), picture);
	EXPECT_EQ(0, picture[20]);
}

TEST(ZandoriFilmPictures, TheFirstReplacesLaterOnesExclusiveOr) {
	ByteBuffer frame = filled(kFilmFrameBytes, 0x55);
	ByteBuffer first = filled(kFilmFrameBytes, 0);
	first[0] = 0x0F;
	applyPicture(frame, first, 0);
	EXPECT_EQ(0x0F, frame[0]);
	EXPECT_EQ(0, frame[1]);
	ByteBuffer later = filled(kFilmFrameBytes, 0);
	later[0] = 0xFF;
	later[1] = 0x30;
	applyPicture(frame, later, 1);
	EXPECT_EQ(0xF0, frame[0]);
	EXPECT_EQ(0x30, frame[1]);
	EXPECT_EQ(0, frame[2]);
}

TEST(ZandoriFilmPictures, PaletteEntriesAreMadeEightBit) {
	byte palette[768] = {};
	ASSERT_TRUE(readFilmPalette(filmPalette(), palette));
	EXPECT_EQ(0, palette[0]);
	EXPECT_EQ(4, palette[1]);
	EXPECT_EQ(63 * 4, palette[3 * 63]);
	EXPECT_EQ(1 * 4, palette[767]); // entry 255's blue: (255 + 2) % 64
	ByteBuffer shortData = filled(767, 1);
	palette[0] = 99;
	EXPECT_FALSE(readFilmPalette(shortData, palette));
	EXPECT_EQ(99, palette[0]);
}

} // End of anonymous namespace
