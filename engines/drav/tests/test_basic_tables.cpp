#include <gtest/gtest.h>

#include "drav/basic.h"
#include "fixtures/scot_writer.h"
#include "testing/testing.h"

using namespace Drav;
using DravFixtures::ScotWriter;

namespace {

void load(DravBasic &basic, const ScotWriter &w) {
	basic.loadTables(w.bytes().data(), (uint32)w.bytes().size());
}

} // End of anonymous namespace

// Every entry kind with its offset: entries start at even offsets, skipped entries leave no
// index behind, and the string table counts 1 + L per string without pads.
TEST(DravBasicTables, EntriesOffsetsAndPads) {
	ScotWriter w;
	w.null()                                  // 0: 2 bytes
		.intZero()                            // 2: 2 bytes
		.intEntry(-2)                         // 4: 4 bytes
		.dblInt(-100000)                      // 8: 6 bytes
		.dblIntZero()                         // 14: 2 bytes
		.str("abc")                           // 16: 5 + pad
		.str("ab")                            // 22: 4
		.other(3)                             // 26: 2, no entry
		.other(0x81)                          // 28: 2, no entry
		.sized(1, { 1, 2, 3 })                // 30: 5 + pad, warning, no entry
		.sized(2, { 1, 2 })                   // 36: 4, warning, no entry
		.bcd({ 8, 0x12, 0x34, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78 }) // 40: 10
		.bcd({ 4, 0xAB, 0xCD, 0x98, 0x76 })   // 50: 6
		.bcd({ 0 })                           // 56: 2
		.bcd({ 3, 9, 9, 9 })                  // 58: 5 + pad, warning, kept as zero
		.str(std::string("x\0y", 3))          // 64
		.end()
		.tableStr("one")                      // string offset 0, 4 bytes
		.tableStr("\x8a" "b")                 // offset 4, 3 bytes + pad
		.tableStr("");                        // offset 7
	DravBasic basic;
	load(basic, w);

	const struct {
		DravBasicDatum::Kind kind;
		uint32 offset;
		int32 value;
		const char *text;
	} data[] = {
		{ DravBasicDatum::kNull, 0, 0, "" },    { DravBasicDatum::kInt, 2, 0, "" },
		{ DravBasicDatum::kInt, 4, -2, "" },    { DravBasicDatum::kDblInt, 8, -100000, "" },
		{ DravBasicDatum::kDblInt, 14, 0, "" }, { DravBasicDatum::kStr, 16, 0, "abc" },
		{ DravBasicDatum::kStr, 22, 0, "ab" },  { DravBasicDatum::kBcd, 40, 0, "" },
		{ DravBasicDatum::kBcd, 50, 0, "" },    { DravBasicDatum::kBcd, 56, 0, "" },
		{ DravBasicDatum::kBcd, 58, 0, "" },    { DravBasicDatum::kStr, 64, 0, "x" },
	};
	const Common::Array<DravBasicDatum> &table = basic.dataTable();
	ASSERT_EQ(ARRAYSIZE(data), table.size());
	for (uint i = 0; i < ARRAYSIZE(data); i++) {
		EXPECT_EQ(data[i].kind, table[i].kind) << i;
		EXPECT_EQ(data[i].offset, table[i].offset) << i;
		EXPECT_EQ(data[i].value, table[i].intValue) << i;
		EXPECT_EQ(data[i].text, table[i].text.encode()) << i;
	}
	const struct {
		uint16 leading;
		uint64 digits;
		uint8 bits;
	} bcds[] = { { 0x1234, 0x12345678ull, 48 }, { 0xABCD, 0x9876, 16 }, { 0, 0, 0 }, { 0, 0, 0 } };
	for (uint i = 0; i < ARRAYSIZE(bcds); i++) {
		EXPECT_EQ(bcds[i].leading, table[7 + i].bcd.leading) << i;
		EXPECT_EQ(bcds[i].bits, table[7 + i].bcd.digitBits) << i;
		EXPECT_EQ(bcds[i].digits, table[7 + i].bcd.digits) << i;
	}

	ASSERT_EQ(3u, basic.stringTable().size());
	const uint32 offsets[] = { 0, 4, 7 };
	for (uint i = 0; i < 3; i++)
		EXPECT_EQ(offsets[i], basic.stringTable()[i].offset) << i;
	EXPECT_EQ("one", basic.str(0).encode());
	EXPECT_EQ("\xc3\xa4" "b", basic.str(1).encode()) << "Mac OS Roman 0x8A is a-umlaut";
	EXPECT_EQ("\x8a" "b", basic.strRaw(1));
	EXPECT_EQ("", basic.str(2).encode());
	EXPECT_EQ("", basic.str(3).encode()) << "one past the end";
	EXPECT_EQ("", basic.strRaw(3));
}

TEST(DravBasicTables, NoEndMarkerMeansNoStrings) {
	ScotWriter w;
	w.intEntry(7).str("z");
	DravBasic basic;
	load(basic, w);
	EXPECT_EQ(2u, basic.dataTable().size());
	EXPECT_TRUE(basic.stringTable().empty());

	// A later load replaces both tables.
	ScotWriter second;
	second.end(0x80).tableStr("only");
	load(basic, second);
	EXPECT_TRUE(basic.dataTable().empty());
	ASSERT_EQ(1u, basic.stringTable().size());
	EXPECT_EQ("only", basic.str(0).encode());
}

// READ takes entries in order; a wrong kind gives 0 or empty and still moves on; past the end
// the pointer stays; RESTORE starts again.
TEST(DravBasicTables, ReadAndRestore) {
	ScotWriter w;
	w.intEntry(5).dblInt(70000).str("t").bcd({ 0 }).null().end();
	DravBasic basic;
	load(basic, w);
	EXPECT_EQ(5, basic.readDataInt());
	EXPECT_EQ(70000, basic.readDataDblInt());
	EXPECT_EQ("t", basic.readDataStr().encode());
	EXPECT_EQ(0, basic.readDataInt()) << "BCD";
	EXPECT_EQ("", basic.readDataStr().encode()) << "null";
	EXPECT_EQ(5u, basic.getReadPointer());
	EXPECT_EQ(0, basic.readDataDblInt()) << "past the end";
	EXPECT_EQ(5u, basic.getReadPointer());
	basic.restore(0);
	EXPECT_EQ(5, basic.readDataInt());
	basic.restore(2);
	EXPECT_EQ(0, basic.readDataInt()) << "a string read as int";
	EXPECT_EQ(3u, basic.getReadPointer());
}

// Truncated resources stop at their end without reading past it.
TEST(DravBasicTables, TruncatedEntries) {
	ScotWriter w;
	w.intEntry(0x1234).dblInt(0x12345678).str("long text").end().tableStr("tail");
	const std::vector<byte> &all = w.bytes();
	for (uint32 n = 0; n < all.size(); n++) {
		std::vector<byte> part(all.begin(), all.begin() + n);
		DravBasic basic;
		basic.loadTables(part.data(), n);
		EXPECT_LE(basic.dataTable().size(), 3u) << n;
		EXPECT_LE(basic.stringTable().size(), 1u) << n;
	}
}

// A table of two-byte entries would take dozens of times its bytes: each table keeps 2^20
// entries, told once naming the program file, and the string table after a cut DATA table is
// still read (a resource of 16 MB, all null entries, would otherwise take about a gigabyte).
TEST(DravBasicTables, ATableIsHeldToItsLargestCount) {
	const uint kLargest = 1 << 20;
	struct Case {
		uint dataEntries, strings;
		uint keptData, keptStrings;
	};
	const Case cases[] = {
		{ kLargest + 1, 3, kLargest, 3 },
		{ 2, kLargest + 1, 2, kLargest },
	};
	for (const Case &c : cases) {
		ScotWriter w;
		for (uint i = 0; i < c.dataEntries; i++)
			w.null();
		w.end();
		for (uint i = 0; i < c.strings; i++)
			w.tableStr("s");
		DravBasic basic;
		Testing::WarningLog log("DravBasic::loadProgram");
		basic.loadTables(w.bytes().data(), (uint32)w.bytes().size(), "Folder:Program");
		EXPECT_EQ(c.keptData, basic.dataTable().size()) << c.dataEntries;
		EXPECT_EQ(c.keptStrings, basic.stringTable().size()) << c.strings;
		ASSERT_EQ(1u, log.messages.size()) << c.dataEntries << " " << c.strings;
		EXPECT_TRUE(log.messages[0].contains("Folder:Program")) << log.messages[0].c_str();
	}
}
