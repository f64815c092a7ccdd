// Game files with the CD's load time, checked pointers at the console's addresses, and data
// modules.

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "veltrink/memmap.h"
#include "veltrink/resource.h"
#include "veltrink/veltrink.h"
#include "veltrink/detection.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

GameDescription description() {
	GameDescription d = veltrinkGameDescription()->game;
	d.language = Common::EN_ANY;
	d.platform = Common::kPlatformConsoleCD;
	return d;
}

class VeltrinkFiles : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MemMapping::initMapping(0);
	}
	void write(const char *name, const Bytes &bytes) {
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	}
};

TEST_F(VeltrinkFiles, TableOfNames) {
	const struct {
		int index;
		const char *name;
	} names[] = { { 0, "DATA_A0.BIN" }, { 2, "DATA_D0.BIN" }, { 3, "DATA_D1.BIN" }, { 4, "DATA_D2.BIN" },
	              { 8, "DATA_H00.BIN" }, { 18, "DATA_H11.BIN" }, { 52, "DATA_Y16.BIN" }, { 53, "FMWR_1.BIN" },
	              { 56, "PCMLT_01.BIN" }, { 57, "SP00.BIN" }, { 63, "SP06.BIN" }, { 95, "SP38.BIN" },
	              { 96, "SUBCODE.BIN" } };
	for (const auto &n : names)
		EXPECT_STREQ(n.name, FIO::_resFileList[n.index]) << n.index;
}

TEST_F(VeltrinkFiles, LoadsWholeFilesWithTheCDTime) {
	host().system().setClockStart(0);  // the load ends below are the clock's own
	write("SP00.BIN", Bytes(5000, 1));
	write("SP01.BIN", Bytes(2048, 2));
	write("SP02.BIN", Bytes());
	FIO fio(nullptr);
	const struct {
		int index;
		uint32 size;
		uint32 loadMillis; // 13.5 ms a started 2048-byte sector, rounded down
	} cases[] = { { 57, 5000, 40 }, { 58, 2048, 13 }, { 59, 0, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.index);
		const uint32 start = host().millis();
		uint32 size = 99;
		ByteBuffer data = fio.fileData(c.index, &size);
		ASSERT_TRUE((bool)data);
		EXPECT_EQ(c.size, size);
		EXPECT_EQ(start + c.loadMillis, fio.loadingEndTime());
		if (c.loadMillis > 0) {
			EXPECT_FALSE(fio.loadingCompleted());
			host().advanceTime(c.loadMillis - 1);
			EXPECT_FALSE(fio.loadingCompleted());
			host().advanceTime(1);
		}
		EXPECT_TRUE(fio.loadingCompleted());
		EXPECT_EQ(0u, fio.loadingEndTime());
		EXPECT_TRUE(fio.loadingCompleted());
	}
	// A load that ends past the clock's wrap ends: the end is a distance from now, not a
	// larger number. Here the clock reads a few ms since 0, the load ending 5 ms before the
	// wrap (read as ended) or 5 ms from now.
	ASSERT_LT(host().millis(), 1000u);
	fio.setLoadingEndTime(0u - 5);
	EXPECT_TRUE(fio.loadingCompleted());
	fio.setLoadingEndTime(host().millis() + 5);
	EXPECT_FALSE(fio.loadingCompleted());
	host().advanceTime(5);
	EXPECT_TRUE(fio.loadingCompleted());

	ByteBuffer first = fio.fileData(57, nullptr);
	EXPECT_EQ(1, first.get()[4999]);
}

// The CD's load time is the game's: while the host's menu or another of its dialogs holds the
// engine paused, the load stands where it was and takes the rest of its time after Resume,
// rather than ending at once on the time the menu was open.
TEST_F(VeltrinkFiles, TheCDTimeStandsStillWhileTheEngineIsPaused) {
	write("SP00.BIN", Bytes(5000, 1)); // 3 sectors: 40 ms
	VeltrinkEngine engine(&host().system(), description());
	FIO fio(&engine);
	const struct {
		uint32 before;  // ms of the load before the pause
		uint32 paused;  // ms the engine stood paused
	} cases[] = { { 0, 5000 }, { 20, 5000 }, { 39, 3600000 }, { 10, 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.before << " ms, then paused " << c.paused << " ms");
		ASSERT_TRUE((bool)fio.fileData(57, nullptr));
		host().advanceTime(c.before);
		{
			PauseToken pause = engine.pauseEngine();
			host().advanceTime(c.paused);
		}
		EXPECT_FALSE(fio.loadingCompleted());
		host().advanceTime(40 - c.before - 1);
		EXPECT_FALSE(fio.loadingCompleted());
		host().advanceTime(1);
		EXPECT_TRUE(fio.loadingCompleted());
	}
}

TEST_F(VeltrinkFiles, IndicesOutsideTheTableAndMissingFiles) {
	FIO fio(nullptr);
	uint32 size = 1234;
	EXPECT_FALSE((bool)fio.fileData(97, &size));
	EXPECT_FALSE((bool)fio.fileData(-1, &size));
	EXPECT_EQ(1234u, size);
	EXPECT_EQ(nullptr, fio.readStream(-1));
	EXPECT_EQ(nullptr, fio.readStream(97));
	EXPECT_EQ(nullptr, fio.loadModule(97));

	Testing::WarningLog log;
	EXPECT_FALSE((bool)fio.fileData(96, &size));
	EXPECT_EQ(0u, size);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), "SUBCODE.BIN: fileData(): Unable to open the file"));
}

// The console holds each file whole and none of the game's comes near 16 MiB: a larger one (a
// damaged copy, a disc image in a file's place) is refused before anything is read or allocated
// for it, naming the file and its size.
TEST_F(VeltrinkFiles, FilesLargerThanTheGameHoldsAreRefusedUnread) {
	const struct {
		int index;
		uint32 size;
	} cases[] = { { 96, (16u << 20) + 1 }, { 0, 1u << 30 }, { 53, 0xFFFFFFFFu } };
	FIO fio(nullptr);
	for (const auto &c : cases) {
		const char *name = FIO::_resFileList[c.index];
		SCOPED_TRACE(name);
		write(name, Bytes(16, 1));
		ASSERT_EQ(0, truncate((host().gameDir() + "/" + name).c_str(), c.size));
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		uint32 size = 99;
		EXPECT_FALSE((bool)fio.fileData(c.index, &size));
		EXPECT_EQ(0u, size);
		EXPECT_EQ(0u, fio.loadingEndTime());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_NE(nullptr, strstr(log.messages[0].c_str(),
		                          Common::String::format("%s: fileData(): The file is %u bytes, more than any of the "
		                                                 "game's files holds", name, c.size).c_str()))
			<< log.messages[0].c_str();
	}
	// A file of 16 MiB is read.
	write("SP00.BIN", Bytes(16, 1));
	ASSERT_EQ(0, truncate((host().gameDir() + "/SP00.BIN").c_str(), 16u << 20));
	uint32 size = 0;
	EXPECT_TRUE((bool)fio.fileData(57, &size));
	EXPECT_EQ(16u << 20, size);
}

TEST(VeltrinkPointer, AddressesAndBounds) {
	MemMapping::initMapping(0);
	const uint8 block[10] = { 0xFF, 0xFE, 2, 3, 4, 5, 6, 7, 8, 9 };
	// An emulated address and a plain offset give the same position.
	EXPECT_EQ(4u, ResourcePointer(block, 10, 0x28004, 0x28000).offset());
	EXPECT_EQ(4u, ResourcePointer(block, 10, 4, 0x28000).offset());
	EXPECT_EQ(6u, ResourcePointer(block, 10, 0xD406, 0xD400).offset());

	ResourcePointer p(block, 10, 0, 0x28000);
	EXPECT_EQ(-2, p.readSINT16());
	EXPECT_EQ(65534, p.readUINT16());
	EXPECT_EQ(0xFFFE0203u, p.readUINT32());
	EXPECT_EQ(0xFFFE, p.readIncrUINT16());
	EXPECT_EQ(2u, p.offset());
	EXPECT_EQ(0x0203, p.readIncrSINT16());
	EXPECT_EQ(0x04050607u, p.readIncrUINT32());
	EXPECT_EQ(8u, p.offset());
	EXPECT_EQ(0x0809, p.readUINT16());

	struct Case {
		uint32 offset;
		int which; // 0 readUINT16, 1 readUINT32, 2 operator[](-1), 3 operator[](1)
		const char *message;
	};
	const Case cases[] = {
		{ 9, 0, "readUINT16(): Offset 10 is out of bounds (data size 10)" },
		{ 7, 1, "readUINT32(): Offset 10 is out of bounds (data size 10)" },
		// A step back from the start wraps the unsigned offset.
		{ 0, 2, "operator[](): Offset 4294967295 is out of bounds (data size 10)" },
		{ 9, 3, "operator[](): Offset 10 is out of bounds (data size 10)" },
		// A position far past the end stays out even when the sum wraps into the block.
		{ 0xFFFFFFFF, 0, "readUINT16(): Offset 4294967295 is out of bounds (data size 10)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ResourcePointer q(block, 10, 0, 0x28000);
		q += (int)c.offset;
		EXPECT_TRUE(Testing::expectFatalError(
			[&]() {
				switch (c.which) {
				case 0: q.readUINT16(); break;
				case 1: q.readUINT32(); break;
				case 2: q[-1]; break;
				default: q[1]; break;
				}
			},
			c.message));
	}
	// A pointer can only be made inside its block.
	EXPECT_TRUE(Testing::expectFatalError([&]() { ResourcePointer(block, 10, 10, 0x28000); },
	                                      "ResourcePointer(): Offset 10 is out of bounds (data size 10)"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { ResourcePointer((const uint8 *)nullptr, 0, 0, 0x28000); },
	                                      "ResourcePointer(): Offset 0 is out of bounds (data size 0)"));
}

TEST(VeltrinkPointer, TablesWritesAndOwnership) {
	MemMapping::initMapping(0);
	uint8 block[12] = { 0, 0, 0, 0, 0, 4, 0xFF, 0xFC, 0xFF, 0xF0, 0, 0 };
	ResourcePointer table((const uint8 *)block, 12, 0x28004, 0x28000);
	// Entries are counted from the table's start.
	EXPECT_EQ(8u, table.getDataFromTable(0).offset());
	// Entry -4: four bytes before the table's start.
	EXPECT_EQ(0u, table.getDataFromTable(1).offset());
	EXPECT_EQ(0x28008u, (table + 4).offset() + 0x28000);
	// An entry that points before the block, or an entry outside the data, stops the engine.
	EXPECT_TRUE(Testing::expectFatalError([&]() { table.getDataFromTable(2); }, "out of bounds"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { table.getDataFromTable(4); }, "getDataFromTable(): Offset"));

	ResourcePointer w(block, 12, 0x2800A, 0x28000);
	w.writeUINT16(0x1234);
	EXPECT_EQ(0x12, block[10]);
	EXPECT_EQ(0x34, block[11]);
	EXPECT_TRUE(Testing::expectFatalError([&]() { w.writeUINT32(1); }, "writeUINT32(): Offset 13"));
	ResourcePointer fromWritable = w.makePtr(0x28000);
	EXPECT_TRUE(fromWritable.isWriteable());
	EXPECT_FALSE(table.makePtr(0).isWriteable());
	EXPECT_TRUE(table < w);
	EXPECT_TRUE(w > table);
	EXPECT_TRUE(w.makePtr(4) == table);

	// Moving hands the block on; the moved-to pointer frees it.
	ByteBuffer owned(new uint8[4]);
	owned.get()[0] = 0x5A;
	ResourcePointer owner(std::move(owned), 4, 0, 0xD400);
	EXPECT_TRUE(owner.ownsBuffer());
	ResourcePointer moved(std::move(owner));
	EXPECT_TRUE(moved.ownsBuffer());
	EXPECT_FALSE(owner.ownsBuffer());
	EXPECT_EQ(0x5A, moved[0]);
	ResourcePointer view = moved.makePtr(0xD401);
	EXPECT_FALSE(view.ownsBuffer());
	EXPECT_EQ(1u, view.offset());
}

TEST_F(VeltrinkFiles, DataModules) {
	write("DATA_D2.BIN", ModuleBuilder(0x28010).placeBE16(0x28010, 0x0002).placeBE16(0x28012, 0xABCD).build());
	write("DATA_A0.BIN", bytesOf({ 0, 0, 0, 0, 0, 2 })); // too short for its header
	FIO fio(nullptr);
	Common::ScopedPtr<SceneModule> title(fio.loadModule(4));
	ASSERT_TRUE((bool)title);
	EXPECT_EQ(20u, title->size());
	const ResourcePointer gfx = title->getGfxData();
	EXPECT_EQ(0x10u, gfx.offset());
	EXPECT_EQ(0xABCD, gfx.getDataFromTable(0).readUINT16());
	EXPECT_FALSE(gfx.isWriteable());

	Common::ScopedPtr<SceneModule> shortOne(fio.loadModule(0));
	EXPECT_TRUE(Testing::expectFatalError([&]() { shortOne->getGfxData(); },
	                                      "DATA_A0.BIN: readUINT32(): Offset 7 is out of bounds (data size 6)"));
	// Pointers made from a module's pointer name its file too.
	const ResourcePointer table = title->getPtr(0x28010);
	EXPECT_TRUE(Testing::expectFatalError([&]() { table.getDataFromTable(0).readUINT32(); },
	                                      "DATA_D2.BIN: readUINT32(): Offset 21 is out of bounds (data size 20)"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { table[-0x28011]; },
	                                      "DATA_D2.BIN: operator[](): Offset 4294803455 is out of bounds (data size 20)"));

	// A module whose file is missing is made without data and fails when first used.
	Testing::WarningLog log;
	Common::ScopedPtr<SceneModule> missing(fio.loadModule(5));
	ASSERT_TRUE((bool)missing);
	EXPECT_EQ(0u, missing->size());
	EXPECT_TRUE(Testing::expectFatalError([&]() { missing->getPtr(0x28000); },
	                                      "DATA_F0.BIN: ResourcePointer(): Offset 0 is out of bounds (data size 0)"));
}

TEST(VeltrinkMemoryMap, EditionsAndLocations) {
	MemMapping::initMapping(0);
	EXPECT_EQ(0x16CDCu, MEM_RAWDATA_06);
	EXPECT_EQ(0x0D400u, MEM_SUBCODE_LOCATION);
	EXPECT_EQ(0x1A800u, MEM_SCRIPT_LOCATION);
	EXPECT_EQ(0x1E000u, MEM_SCRIPT_TEXT_LOCATION);
	EXPECT_EQ(0x28000u, MEM_MODULE_LOCATION);
	EXPECT_EQ(0x11FD0u, MEM_ACTIONSEQDATA_12);
	EXPECT_EQ(0x14B7Cu, MEM_RAWDATA_04);
	MemMapping::initMapping(1);
	// The 50-Hz edition has the opcode table 16 bytes further into the resident block.
	EXPECT_EQ(0x16CECu, MEM_RAWDATA_06);
	EXPECT_EQ(0x14B7Cu, MEM_RAWDATA_04);
	MemMapping::initMapping(0);
}

} // End of anonymous namespace
