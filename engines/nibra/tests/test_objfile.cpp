/*
 * Opens pattern-filled data files through the engine's paged reader and checks slot counts, memory
 * accounting, delivered bytes and the order in which tiles are evicted. The expected value of a
 * byte follows from its file offset alone, so a read is checked without keeping the file's
 * contents. openPaged writes the file, makes an engine and leaves engine and file in an
 * OpenedFile, whose destructor closes the file. Reads on one open file share its tile cache, so
 * the order of cases within a test matters. The last test parses an object file header straight
 * from memory, without an engine.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/textconsole.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::patternByte;

namespace {

// The destructor body runs before the members are destroyed, so the file is closed while its
// engine still exists. Tests declare the host before this struct, so the host outlives both.
struct OpenedFile {
	Common::ScopedPtr<NibraEngine> engine;
	ObjFile *file = nullptr;
	~OpenedFile() {
		if (engine)
			engine->objFileClose(file);
	}
};

// A data file of size pattern bytes in the data directory, opened as a paged file.
void openPaged(Testing::TestHost &host, OpenedFile &o, uint32 size, uint16 tileSize, uint32 budget,
               byte version = 2, const char *title = "vix") {
	// The ASSERT macros return from this function only, not from the test. Results therefore come
	// back through o, and o.file stays null after a failure; a caller that must not go on has to
	// check it, as Geometry does.
	const Bytes data = NibraFixtures::patternBytes(size);
	ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/DATA.BIN", data.data(), data.size()));
	o.engine = NibraFixtures::makeEngine(host, title, version);
	ASSERT_TRUE(o.engine);
	// Has to come before the open, because DATA.BIN is named relative to this directory.
	o.engine->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
	o.file = o.engine->objFileOpen(Common::Path("DATA.BIN"), tileSize, budget);
	ASSERT_TRUE(o.file);
}

::testing::AssertionResult holdsFileBytes(const byte *p, uint32 offset, uint32 length) {
	// A refused read arrives here as null and becomes a reported failure instead of a crash.
	// Otherwise p[0] is the byte at file offset offset, not the start of the file.
	if (!p)
		return ::testing::AssertionFailure() << "no bytes";
	for (uint32 i = 0; i < length; i++)
		if (p[i] != patternByte(offset + i))
			return ::testing::AssertionFailure() << "byte " << i << " of the range (file offset " << offset + i
			                                     << ") is " << (int)p[i] << ", not " << (int)patternByte(offset + i);
	return ::testing::AssertionSuccess();
}

// An entry of 0xFFFF means the tile is in no slot. The check looks at the map without reading
// through the engine, so it does not disturb the order of use that the eviction test depends on.
bool tileCached(const ObjFile *f, uint16 tile) {
	return tile < f->tileCount && f->tileMap[tile] != 0xFFFF;
}

TEST(NibraObjFile, Geometry) {
	struct Case {
		uint32 fileSize;
		uint16 tileSize;
		uint32 budget;
		uint16 expectTileSize, expectTiles, expectSlots;
		uint32 expectCacheBytes;
	};
	// Slots are the budget divided by the rounded tile size, held to the tile count but never
	// below four: 40960 / 2048 gives 20, 409600 / 2048 gives 200 and is cut to 49. The cache block
	// is slots times tile size plus 1024 bytes, so 20 slots take 41984 bytes, which is 41 * 1024.
	const Case cases[] = {
		{ 10, 2048, 0, 2048, 1, 4, 9 * 1024 },            // the minimum of four slots
		{ 100000, 2000, 40960, 2048, 49, 20, 41 * 1024 }, // rounded up to 2048
		{ 100000, 4096, 40960, 4096, 25, 10, 41 * 1024 },
		{ 100000, 2048, 409600, 2048, 49, 49, 99 * 1024 }, // no more slots than tiles
		{ 0, 2048, 40960, 2048, 0, 4, 9 * 1024 },         // an empty file opens too
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		OpenedFile o;
		openPaged(host, o, c.fileSize, c.tileSize, c.budget);
		ASSERT_TRUE(o.file);
		EXPECT_EQ(o.file->tileSize, c.expectTileSize) << c.fileSize;
		EXPECT_EQ(o.file->tileCount, c.expectTiles) << c.fileSize;
		EXPECT_EQ(o.file->slotCount, c.expectSlots) << c.fileSize;
		EXPECT_EQ(o.engine->xmsBlock(o.file->xmsHandle).size, c.expectCacheBytes) << c.fileSize;
		// Two bytes for each tile and twelve for each slot, plus fixed amounts. The first case
		// gives (1 + 24) * 2 + 88 = 138, and with its cache of 9216 + 4 bytes a total of 9358.
		const uint32 accounted = ((uint32)c.expectTiles + c.expectSlots * 6u) * 2 + 84 + 4;
		EXPECT_EQ(o.engine->xmsAccountedBytes(), accounted + c.expectCacheBytes + 4) << c.fileSize;
		// Closed by hand so that the accounting can be checked while the engine is still alive.
		// The call also nulls the pointer, which is what the destructor then passes on.
		o.engine->objFileClose(o.file);
		EXPECT_FALSE(o.file);
		EXPECT_EQ(o.engine->xmsAccountedBytes(), 0u);
		EXPECT_EQ(o.engine->xmsBlockCount(), 0);
	}
}

TEST(NibraObjFile, RefusesWhatItCannotPage) {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine = NibraFixtures::makeEngine(host, "vix");
	ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/DATA.BIN", "abc"));
	engine->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
	EXPECT_FALSE(engine->objFileOpen(Common::Path("MISSING.BIN"), 2048, 40960));
	EXPECT_FALSE(engine->objFileOpen(Common::Path("DATA.BIN"), 0, 40960));
	EXPECT_FALSE(engine->objFileOpen(Common::Path("../DATA.BIN"), 2048, 40960));
	// A refused open must leave nothing allocated, whichever of the three steps it failed at.
	EXPECT_EQ(engine->xmsAccountedBytes(), 0u);
	EXPECT_EQ(engine->xmsBlockCount(), 0);
}

TEST(NibraObjFile, FieldReadsDeliverTheFileBytes) {
	struct Case {
		uint32 offset, length;
	};
	// Read in this order on one file of 8 tiles with 4 slots: cached and uncached tiles,
	// odd lengths and offsets, ranges across tiles and past the cache.
	const Case cases[] = {
		{ 2047, 1 }, { 2047, 1 }, { 3, 3 }, { 1, 4000 }, { 2048, 2048 }, { 5000, 7000 }, { 0, 16384 },
		{ 16380, 4 }, { 4095, 2 }, { 12287, 4097 },
	};
	for (byte version : { 1, 2, 3 }) {
		Testing::TestHost host;
		OpenedFile o;
		openPaged(host, o, 16384, 2048, 8192, version);
		ASSERT_EQ(o.file->slotCount, 4);
		for (const Case &c : cases) {
			// One guard byte on either side of the range shows a write before its start or past
			// its end.
			Bytes out(c.length + 2, 0xEE);
			o.engine->objFileReadField(out.data() + 1, c.offset, c.length, o.file);
			EXPECT_TRUE(holdsFileBytes(out.data() + 1, c.offset, c.length))
				<< "version " << (int)version << " offset " << c.offset << " length " << c.length;
			EXPECT_EQ(out[0], 0xEE);
			EXPECT_EQ(out[c.length + 1], 0xEE) << "written past the range";
		}
		// A range that runs past the end of the file stops there.
		Bytes out(10, 0xEE);
		// The file ends at 16384, so four of the eight bytes asked for exist and out[4] must keep
		// its filler.
		o.engine->objFileReadField(out.data(), 16380, 8, o.file);
		EXPECT_TRUE(holdsFileBytes(out.data(), 16380, 4));
		EXPECT_EQ(out[4], 0xEE);
	}
}

// A paged file cut while the game has it open (a disc that fails, a copy that was replaced)
// delivers zeros where its bytes are lost and says so once, naming the file; the short last
// tile of a whole file is no loss.
TEST(NibraObjFile, TilesLostFromAFileCutUnderTheGameAreToldOnce) {
	for (byte version : { 1, 2, 3 }) {
		Testing::TestHost host;
		OpenedFile o;
		openPaged(host, o, 5 * 2048 + 100, 2048, 8192, version);
		Common::forgetFileWarnings(); // each version's file is told of anew
		Testing::WarningLog log;
		Bytes out(200, 0xEE);
		// Tile 5 holds just the file's last 100 bytes. Reading it must not count as a loss, which
		// the empty log below confirms.
		o.engine->objFileReadField(out.data(), 5 * 2048, 100, o.file);
		EXPECT_TRUE(holdsFileBytes(out.data(), 5 * 2048, 100));
		o.engine->objFileReadField(out.data(), 10, 100, o.file);
		EXPECT_TRUE(holdsFileBytes(out.data(), 10, 100));
		EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();

		// Shortens the file in place, so the stream the engine already holds is affected. The new
		// end lies in tile 1 (2048 to 4095), and tiles 2 and 3, read next, are wholly gone.
		ASSERT_EQ(0, truncate((host.gameDir() + "/VIX/ENGLISH/DATA.BIN").c_str(), 3000));
		o.engine->objFileReadField(out.data(), 2 * 2048 + 7, 100, o.file);
		// The buffer still held pattern bytes from the read before, so zeros here prove that the
		// engine wrote them.
		EXPECT_EQ(Bytes(100, 0), Bytes(out.data(), 100)) << "version " << (int)version;
		o.engine->objFileReadField(out.data(), 3 * 2048, 100, o.file);
		// The host's stream tells where the file now ends, the engine what it left out.
		ASSERT_EQ(2u, log.messages.size()) << "version " << (int)version;
		EXPECT_TRUE(log.messages[0].contains("ends at byte 4096")) << log.messages[0].c_str();
		for (const Common::String &m : log.messages)
			EXPECT_TRUE(m.contains("DATA.BIN")) << m.c_str();
		// What was read before the cut is still there.
		o.engine->objFileReadField(out.data(), 10, 100, o.file);
		// Tiles 5, 0, 2 and 3 have been touched, no more than the four slots, so tile 0 has not
		// had to give way.
		EXPECT_TRUE(holdsFileBytes(out.data(), 10, 100));
	}
}

TEST(NibraObjFile, LeastRecentlyUsedTileGivesWay) {
	Testing::TestHost host;
	OpenedFile o;
	openPaged(host, o, 10 * 2048, 2048, 0);
	ASSERT_EQ(o.file->slotCount, 4);
	byte b;
	// The second read of tile 0 makes it the newest, leaving 1, 2, 3, 0 from oldest to newest.
	// Tile 4 then displaces 1, and tile 5 displaces 2. Without that second read tile 0 would go
	// first.
	for (uint16 tile : { 0, 1, 2, 3, 0 })
		o.engine->objFileReadField(&b, tile * 2048u + 5, 1, o.file);
	for (uint16 tile = 0; tile < 4; tile++)
		EXPECT_TRUE(tileCached(o.file, tile)) << tile;
	o.engine->objFileReadField(&b, 4 * 2048 + 5, 1, o.file);
	EXPECT_EQ(b, patternByte(4 * 2048 + 5));
	EXPECT_TRUE(tileCached(o.file, 0));
	EXPECT_FALSE(tileCached(o.file, 1)) << "tile 1 was the least recently used";
	EXPECT_TRUE(tileCached(o.file, 2));
	EXPECT_TRUE(tileCached(o.file, 4));
	o.engine->objFileReadField(&b, 5 * 2048, 1, o.file);
	EXPECT_FALSE(tileCached(o.file, 2));
	EXPECT_TRUE(tileCached(o.file, 3));
	// A cached tile is read from the cache, not from the file.
	EXPECT_TRUE(holdsFileBytes(o.engine->objFileReadTiled(4 * 2048, 2048, o.file), 4 * 2048, 2048));
}

TEST(NibraObjFile, TiledReads) {
	struct Case {
		const char *what;
		uint32 offset, length;
		uint32 expectLength; // 0: null expected
	};
	const uint32 size = 200000;
	// The cases run in order on one open file, so the fourth finds its tiles cached by the third.
	// The cache is 20 slots of 2048 bytes, 40960 in all, so the 64 KB ranges cannot come from it
	// alone. A range past the end is clipped, but one with nothing left to deliver gives null.
	const Case cases[] = {
		{ "inside a tile", 100, 50, 50 },
		{ "across tiles", 2040, 20, 20 },
		{ "ends at a tile boundary", 4000, 2144, 2144 },
		{ "the same range, now cached", 4000, 2144, 2144 },
		{ "64 KB from a cached tile", 4000, 65536, 65536 },
		{ "long range widened", 70001, 65540, 65540 },
		{ "clipped at the end", size - 1, 10, 1 },
		{ "at the end", size, 10, 0 },
		{ "zero length", 10, 0, 0 },
		{ "longer than the staging buffer", 0, 65553, 0 },
	};
	for (byte version : { 1, 2 }) {
		Testing::TestHost host;
		OpenedFile o;
		openPaged(host, o, size, 2048, 40960, version);
		for (const Case &c : cases) {
			// The bytes belong to the engine, so they are compared before the next read and not
			// freed here.
			const byte *p = o.engine->objFileReadTiled(c.offset, c.length, o.file);
			if (!c.expectLength) {
				EXPECT_FALSE(p) << c.what;
				continue;
			}
			EXPECT_TRUE(holdsFileBytes(p, c.offset, c.expectLength)) << c.what << ", version " << (int)version;
		}
	}
}

TEST(NibraObjFile, LongFramesOfTheNewestRuntime) {
	{
		Testing::TestHost host;
		OpenedFile o;
		openPaged(host, o, 300000, 2048, 204800, 3);
		EXPECT_EQ(o.file->stagingSize, 131088u);
		EXPECT_TRUE(holdsFileBytes(o.engine->frameLoaderReadFrameData(1234, 100000, o.file), 1234, 100000));
		EXPECT_TRUE(holdsFileBytes(o.engine->frameLoaderReadFrameData(7, 131088, o.file), 7, 131088));
		EXPECT_FALSE(o.engine->frameLoaderReadFrameData(0, 131089, o.file));
		// 250000 + 100000 exceeds 300000. A frame is refused outright here, where objFileReadTiled
		// would clip the range.
		EXPECT_FALSE(o.engine->frameLoaderReadFrameData(250000, 100000, o.file)) << "runs past the file";
	}
	Testing::TestHost host;
	OpenedFile o;
	openPaged(host, o, 300000, 2048, 40960, 2);
	EXPECT_EQ(o.file->stagingSize, 65552u);
	// 100000 bytes do not fit the 65552-byte staging buffer, though the same length was read above
	// with 131088.
	EXPECT_FALSE(o.engine->frameLoaderReadFrameData(0, 100000, o.file));
}

TEST(NibraObjFile, ObjectFileHeader) {
	NibraFixtures::ObjectFileWriter w;
	w.stringCount = 0;
	w.highestScene = 9;
	w.keyBitCount = 140;
	w.variableCount = 5;
	w.animationFile = true;
	// Needs more than 16 bits, so a size cut to a 16-bit field would come back as 0x2345.
	w.objectDataSize = 0x12345;
	const Bytes b = w.bytes();
	ObjectFileHeader h;
	ASSERT_TRUE(readObjectFileHeader(b.data(), b.size(), h));
	EXPECT_EQ(h.stringCount, 0);
	EXPECT_EQ(h.highestScene, 9);
	EXPECT_EQ(h.keyBitCount, 140);
	EXPECT_EQ(h.objectDataSize, 0x12345u);
	EXPECT_TRUE(h.hasAnimationFile);
	EXPECT_EQ(h.variableCount, 5);
	// One byte short of 20 is refused, even though the buffer behind it holds the whole header.
	EXPECT_FALSE(readObjectFileHeader(b.data(), 19, h));
}

} // End of anonymous namespace
