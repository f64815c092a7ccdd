// The run file: trailer, header and directory, packed integers, compressed records and the
// decompressor.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/run_file_writer.h"
#include "vemra/game_file.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

bool openBytes(Testing::TestHost &host, GameFile &f, const Bytes &bytes) {
	if (!host.writeGameFile("game.exe", bytes.data(), bytes.size()))
		return false;
	return f.open(Common::Path("game.exe"));
}

TEST(VemraRunFile, OpensTrailerHeaderAndDirectory) {
	struct Case {
		const char *name;
		uint32 headerLength;
		uint32 expectedBase; // the program stub is 4 bytes
	};
	const Case cases[] = {
		{ "count only", 4, 0 },
		{ "count and base", 8, 4 },
		{ "longer header", 20, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		RunFileWriter w;
		w.headerLength(c.headerLength).entry(1, bytesOf({ 0x11, 0x12 })).entry(2, bytesOf({ 0x21 }));
		GameFile f;
		ASSERT_TRUE(openBytes(host, f, w.bytes()));
		EXPECT_EQ(c.expectedBase, f.dataBase);
		EXPECT_EQ(c.headerLength + 12, f.tailLength);
		ASSERT_EQ(2, f.dirCount);
		EXPECT_EQ(1, f.dirs[0].id);
		EXPECT_EQ(2, f.dirs[1].id);
		ASSERT_TRUE(f.seekDir(2));
		EXPECT_EQ(w.dataPos(1), (uint32)f.pos());
		EXPECT_EQ(0x21, f.readByte());
		ASSERT_TRUE(f.seekDir(1));
		EXPECT_EQ(0x11, f.readByte());
	}
}

TEST(VemraRunFile, DirectoryLookupsAndRefusedFiles) {
	Testing::TestHost host;
	// Two entries with id 3: the first in file order wins.
	RunFileWriter w;
	w.entry(3, bytesOf({ 0xA1 })).entry(4, bytesOf({ 0xB1 })).entry(3, bytesOf({ 0xC1 }));
	GameFile f;
	ASSERT_TRUE(openBytes(host, f, w.bytes()));
	EXPECT_EQ(0, f.findDirByID(3));
	EXPECT_EQ(1, f.findDirByID(4));
	EXPECT_EQ(-1, f.findDirByID(5));
	// Ids are bytes: 256 + 3 is not id 3.
	EXPECT_EQ(-1, f.findDirByID(259));
	EXPECT_FALSE(f.seekDir(259));
	EXPECT_FALSE(f.seekDir(9));
	ASSERT_TRUE(f.seekDir(3));
	EXPECT_EQ(0xA1, f.readByte());

	// A count above 255 is taken modulo 256: 257 reads the last entry only.
	RunFileWriter many;
	for (int i = 0; i < 257; i++)
		many.entry((uint8)i, bytesOf({ i }));
	GameFile g;
	ASSERT_TRUE(openBytes(host, g, many.bytes()));
	ASSERT_EQ(1, g.dirCount);
	EXPECT_EQ(0, g.dirs[0].id); // entry 256's id byte
	ASSERT_TRUE(g.seekDir(0));
	EXPECT_EQ(0, g.readByte());

	GameFile badMagic;
	EXPECT_FALSE(openBytes(host, badMagic, RunFileWriter().magic(0x3D53563E).entry(1, bytesOf({ 1 })).bytes()));
	GameFile tiny;
	EXPECT_FALSE(openBytes(host, tiny, bytesOf({ 0x3D, 0x56, 0x53, 0x3D })));
	GameFile missing;
	EXPECT_FALSE(missing.open(Common::Path("nothere.exe")));
	// A header length larger than the file.
	Bytes huge = RunFileWriter().entry(1, bytesOf({ 1 })).bytes();
	huge[huge.size() - 12] = 0xFF;
	huge[huge.size() - 11] = 0xFF;
	GameFile broken;
	EXPECT_FALSE(openBytes(host, broken, huge));
}

int32 decodePacked(const Bytes &bytes, int64 *endPos = nullptr) {
	Testing::TestHost host;
	GameFile f;
	Bytes data = bytes;
	data.push_back(0x55);
	RunFileWriter w;
	w.entry(1, data);
	EXPECT_TRUE(openBytes(host, f, w.bytes()));
	EXPECT_TRUE(f.seekDir(1));
	const int32 v = f.readPackedInt();
	if (endPos)
		*endPos = f.pos() - w.dataPos(0);
	return v;
}

TEST(VemraRunFile, PackedIntegersDecodeEveryClass) {
	struct Case {
		Bytes bytes;
		int32 value;
	};
	const Case cases[] = {
		{ bytesOf({ 0x00 }), 0 },
		{ bytesOf({ 0x7F }), 127 },
		{ bytesOf({ 0xBF, 0, 0, 0, 0 }), 1148 },
		{ bytesOf({ 0xA3, 0xFF }), 1151 },
		{ bytesOf({ 0xA0, 0x00 }), 128 },
		{ bytesOf({ 0xB0, 0x00 }), -1 },
		{ bytesOf({ 0xB3, 0xFF }), -1024 },
		{ bytesOf({ 0xA4, 0x00, 0x00 }), 1152 },
		{ bytesOf({ 0xB4, 0x00, 0x00 }), -1025 },
		{ bytesOf({ 0xA8, 0x00, 0x00, 0x00 }), 263296 },
		{ bytesOf({ 0xB8, 0x00, 0x00, 0x00 }), -263169 },
		{ bytesOf({ 0x82, 0x34, 0x12 }), 0x1234 },
		{ bytesOf({ 0x84, 0x78, 0x56, 0x34, 0x12 }), 0x12345678 },
		{ bytesOf({ 0x80 }), 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::PrintToString(std::vector<byte>(c.bytes.begin(), c.bytes.end())));
		int64 end = 0;
		EXPECT_EQ(c.value, decodePacked(c.bytes, &end));
		EXPECT_EQ((int64)c.bytes.size(), end);
	}
	// 0x85: five bytes announced, the first four count, the fifth is skipped with a warning.
	Testing::WarningLog log("readPackedInt");
	int64 end = 0;
	EXPECT_EQ(0x04030201, decodePacked(bytesOf({ 0x85, 1, 2, 3, 4, 5 }), &end));
	EXPECT_EQ(6, end);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_STREQ("readPackedInt skipped 1", log.messages[0].c_str());
}

TEST(VemraRunFile, PackedIntegerWriterUsesTheShortestForm) {
	// The encoded bytes of the class edges are those of the table above.
	EXPECT_EQ(bytesOf({ 0xA3, 0xFF }), packInt(1151));
	EXPECT_EQ(bytesOf({ 0xB3, 0xFF }), packInt(-1024));
	EXPECT_EQ(bytesOf({ 0xA4, 0x00, 0x00 }), packInt(1152));
	const int32 values[] = { 0, 127, 128, 1151, 1152, 263295, 263296, 0x3FFFFFF, -1, -1024, -1025, -263168, -263169 };
	for (int32 v : values)
		EXPECT_EQ(v, decodePacked(packInt(v))) << v;
}

bool readRecord(const Bytes &record, int32 version, Bytes &out, GameFile *info = nullptr) {
	Testing::TestHost host;
	GameFile f;
	f.setVersion(version);
	EXPECT_TRUE(openBytes(host, f, RunFileWriter().entry(1, record).bytes()));
	EXPECT_TRUE(f.seekDir(1));
	const bool ok = f.readCompressedData(&out);
	if (info) {
		info->lastRawSize = f.lastRawSize;
		info->lastUnpackedSize = f.lastUnpackedSize;
		info->lastDataPos = f.lastDataPos;
	}
	return ok;
}

Bytes pattern() {
	// Runs and repeats that give plain and overlapping back-references.
	Bytes data = bytesOf({ 'a', 'b', 'c' });
	for (int i = 0; i < 40; i++)
		data.push_back('x');
	for (int i = 0; i < 30; i++)
		data.push_back((byte)"abcxyz"[i % 6]);
	for (int i = 0; i < 300; i++)
		data.push_back((byte)(i * 7));
	return data;
}

TEST(VemraRunFile, CompressedRecordsOfEveryHeader) {
	const Bytes stored = bytesOf({ 1, 2, 3, 4, 5 });
	const Bytes data = pattern();
	struct Case {
		const char *name;
		Bytes record;
		int32 version;
		bool ok;
		Bytes expected;
		uint32 unpacked;
		const char *warning; // what a refused record is warned with, when it is
	};
	const Case cases[] = {
		{ "short", shortRecord(stored), 24, true, stored, 0, nullptr },
		{ "long plain", longRecord(stored, 0, 1), 24, true, stored, 0, nullptr },
		{ "long packed", packedRecord(data, 2), 24, true, data, data.size(), nullptr },
		{ "packed, three-byte sizes", packedRecord(data, 3), 24, true, data, data.size(), nullptr },
		{ "packed kept packed by version 21", packedRecord(data, 2), 21, true, lzCompress(data), data.size(), nullptr },
		{ "version 11", version11Record(stored, 2), 11, true, stored, 0, nullptr },
		{ "not a record", concat(bytesOf({ 0x40 }), stored), 24, false, Bytes(), 0, nullptr },
		{ "stored size 0", bytesOf({ 0xC0 }), 24, false, Bytes(), 0, nullptr },
		{ "stored past the file", bytesOf({ 0x81, 0xFF, 0x7F, 1, 2 }), 24, false, Bytes(), 0, nullptr },
		{ "stored size of 4 GB", bytesOf({ 0x83, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2 }), 24, false, Bytes(), 0, nullptr },
		{ "unpacked size beyond any payload", longRecord(bytesOf({ 0xFF, 1, 2, 3 }), 0xFFFFFF, 3), 24, false, Bytes(), 0,
		  "of 4 bytes would unpack to 16777215 bytes" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out;
		GameFile info;
		Testing::WarningLog log;
		EXPECT_EQ(c.ok, readRecord(c.record, c.version, out, &info));
		ASSERT_EQ(c.warning ? 1u : 0u, log.messages.size());
		if (c.warning) {
			EXPECT_TRUE(log.messages[0].contains(c.warning)) << log.messages[0].c_str();
		}
		if (!c.ok) {
			// Nothing is allocated for a record the file cannot hold.
			EXPECT_LT(out.size(), 0x10000u);
			continue;
		}
		EXPECT_EQ(c.expected, out);
		EXPECT_EQ(c.unpacked, info.lastUnpackedSize);
	}
	// The record bookkeeping: the stored bytes follow the 5-byte header of a two-byte record.
	Bytes out;
	GameFile info;
	ASSERT_TRUE(readRecord(packedRecord(data, 2), 24, out, &info));
	EXPECT_EQ(lzCompress(data).size(), info.lastRawSize);
	EXPECT_EQ(4u + 5u, info.lastDataPos);
}

TEST(VemraRunFile, DecompressorCopiesOverlapsAndRefusesCorruptInput) {
	struct Case {
		const char *name;
		Bytes in;
		uint32 outSize;
		bool ok;
		Bytes expected;
	};
	const Case cases[] = {
		// 'A', then a reference of distance 1 and length 5 that repeats it.
		{ "overlap distance 1", bytesOf({ 0x01, 'A', 0x01, 0x02 }), 6, true, bytesOf({ 'A', 'A', 'A', 'A', 'A', 'A' }) },
		// "ab", then distance 2, length 4: abab.
		{ "overlap distance 2", bytesOf({ 0x03, 'a', 'b', 0x02, 0x01 }), 6, true, bytesOf({ 'a', 'b', 'a', 'b', 'a', 'b' }) },
		// A group that ends early leaves the rest of the output zero.
		{ "ends inside a group", bytesOf({ 0xFF, 'q' }), 3, true, bytesOf({ 'q', 0, 0 }) },
		{ "reference before the output", bytesOf({ 0x01, 'A', 0x02, 0x00 }), 8, false, Bytes() },
		{ "reference past the output", bytesOf({ 0x01, 'A', 0x01, 0x0F }), 8, false, Bytes() },
		{ "literal past the output", bytesOf({ 0x03, 'A', 'B' }), 1, false, Bytes() },
		{ "reference cut off", bytesOf({ 0x01, 'A', 0x01 }), 8, false, Bytes() },
		// Whole groups of eight items, far from either end.
		{ "reference before the output, in a long stream", concat(bytesOf({ 0x00, 0x01, 0x00 }), Bytes(30, 0x01)), 400, false,
		  Bytes() },
		{ "reference before the output, after a group", concat(bytesOf({ 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x09, 0x00 }), Bytes(30, 0x01)),
		  400, false, Bytes() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out(c.outSize, 0);
		EXPECT_EQ(c.ok, GameFile::decompress(&c.in, &out));
		if (c.ok) {
			EXPECT_EQ(c.expected, out);
		}
	}
	// The writer's references reach back up to 4095 bytes.
	Bytes far;
	for (int i = 0; i < 5000; i++)
		far.push_back((byte)((i * 31) ^ (i >> 3)));
	for (int i = 0; i < 100; i++)
		far.push_back(far[i + 900]);
	const Bytes packed = lzCompress(far);
	Bytes out(far.size(), 0);
	ASSERT_TRUE(GameFile::decompress(&packed, &out));
	EXPECT_EQ(far, out);
	// Runs of one byte and of short periods, each copied over the bytes it makes, and patterns
	// met again further on, in streams long and short.
	Bytes mixed;
	for (int period = 1; period <= 20; period++) {
		for (int i = 0; i < 40 + period * 7; i++)
			mixed.push_back((byte)(period * 11 + i % period));
		for (int i = 0; i < period * 3; i++)
			mixed.push_back((byte)(i * 97 + period));
	}
	for (int i = 0; i < 300; i++)
		mixed.push_back(mixed[i * 3 + 17]);
	for (uint32 size : { 5u, 40u, 150u, 151u, 600u, (uint32)mixed.size() }) {
		SCOPED_TRACE(size);
		const Bytes data(mixed.begin(), mixed.begin() + size);
		const Bytes stream = lzCompress(data);
		Bytes unpacked(data.size(), 0);
		ASSERT_TRUE(GameFile::decompress(&stream, &unpacked));
		EXPECT_EQ(data, unpacked);
	}
}

} // End of anonymous namespace
