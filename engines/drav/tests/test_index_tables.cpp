/*
 * Exercises the numbered index tables of DravBasic through their two access forms, text (indexSet,
 * index) and raw bytes (indexRawSet, indexRaw). Each test fills a DravBasic of its own, and a
 * scoped WarningLog gathers the class's warnings, so a refused access is checked by its message as
 * well as by its empty result.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/basic.h"

using namespace Drav;

TEST(DravIndexTables, GrowthAndRanges) {
	DravBasic b;
	// A set past the end makes the entries below it too: writing entry 5 leaves six, 0 to 5, so 3
	// reads empty without a warning and 6 is the first index out of range.
	b.indexSet("five", 1, 5);
	{
		Testing::WarningLog log("DravBasic::");
		EXPECT_EQ("", b.index(1, 3).encode());
		EXPECT_TRUE(log.messages.empty()) << "entries made by the growth exist";
		EXPECT_EQ("five", b.index(1, 5).encode());
		EXPECT_EQ("", b.indexRaw(1, 6));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ("DravBasic::indexRaw: asked for index 6 but only 6 entries in table 1", log.messages[0]);
	}
	b.indexRawSet("over", 1, 5);
	EXPECT_EQ("over", b.indexRaw(1, 5));

	// Clearing empties a table but keeps it; clearing an unknown table does not make it.
	b.indexClear(1);
	b.indexClear(7);
	Testing::WarningLog log("DravBasic::");
	EXPECT_EQ("", b.index(1, 0).encode());
	EXPECT_EQ("", b.index(7, 0).encode());
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_EQ("DravBasic::index: asked for index 0 but only 0 entries in table 1", log.messages[0]);
	EXPECT_EQ("DravBasic::index: table 7 not found", log.messages[1]);
}

TEST(DravIndexTables, NegativeEntriesAreRefused) {
	DravBasic b;
	b.indexSet("x", 0, 0);
	for (int16 entry : { (int16)-1, (int16)-32768 }) {
		Testing::WarningLog log("DravBasic::");
		b.indexSet("y", 0, entry);
		b.indexRawSet("y", 0, entry);
		EXPECT_EQ("", b.index(0, entry).encode());
		EXPECT_EQ("", b.indexRaw(0, entry));
		const char *routines[] = { "indexSet", "indexRawSet", "index", "indexRaw" };
		// The log is new on each pass and the four calls warn once each, in the order of routines.
		ASSERT_EQ(4u, log.messages.size());
		for (uint i = 0; i < 4; i++)
			EXPECT_EQ(Common::String::format("DravBasic::%s: index must be positive, not %d", routines[i], entry),
			          log.messages[i]);
	}
	EXPECT_EQ("x", b.indexRaw(0, 0)) << "nothing changed";
}

// Text is kept as Mac OS Roman, so the text and raw forms see the same entries; negative table
// numbers are ordinary tables.
TEST(DravIndexTables, TextAndRawShareEntries) {
	DravBasic b;
	b.indexSet("\xc3\xa4" "b", -3, 0);
	EXPECT_EQ("\x8a" "b", b.indexRaw(-3, 0));
	// The explicit length 3 is needed, as the zero byte would otherwise end the string after 0x8E.
	b.indexRawSet(Common::String("\x8e\x00\x01", 3), 2, 1);
	EXPECT_EQ(Common::String("\x8e\x00\x01", 3), b.indexRaw(2, 1)) << "bytes kept whole";
	EXPECT_EQ("\xc3\xa9", b.index(2, 1).substr(0, 1).encode()) << "0x8E is e-acute";
}
