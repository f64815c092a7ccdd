// The library catalogue: its 108-byte records, the display-line split of the texts, and files
// that end early.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/catalogue_writer.h"
#include "testing/testing.h"
#include "zandori/catalogue.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

Common::Array<LibraryBook> readFrom(const Common::Array<byte> &bytes) {
	Common::MemoryReadStream s(bytes.data(), bytes.size());
	return readCatalogue(s);
}

// The warnings told that say what.
int told(const Testing::WarningLog &log, const Common::String &what) {
	int n = 0;
	for (const Common::String &m : log.messages)
		n += m.contains(what) ? 1 : 0;
	return n;
}

TEST(ZandoriCatalogue, SplitAtEveryLineMark) {
	struct Case {
		const char *text;
		Common::Array<Common::String> lines;
	};
	const Case cases[] = {
		{ "ONE", { "ONE" } },
		{ "", { "" } },
		{ "A\xC8" "B", { "A", "B" } },
		{ "A\xC8", { "A", "" } },
		{ "\xC8\xC8" "C", { "", "", "C" } },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.lines, split(c.text)) << c.text;
}

TEST(ZandoriCatalogue, RecordFields) {
	CatalogueRecord r;
	r.title = "  THE LONG\xC8" "ROAD  ";
	r.author = " SMITH ";
	r.reference = "  R-12 ";
	r.itemCode = 66;
	r.shelf = 3;
	r.availability = 2;
	const Common::Array<byte> bytes = catalogueRecord(r);
	ASSERT_EQ(108u, bytes.size());
	LibraryBook b = parseLibraryBook(bytes.data());
	EXPECT_EQ(Common::Array<Common::String>({ "THE LONG", "ROAD" }), b.titleLines);
	EXPECT_EQ(Common::Array<Common::String>({ "SMITH" }), b.authorLines);
	EXPECT_EQ(Common::String("R-12"), b.reference);
	EXPECT_EQ(11, b.itemId);
	EXPECT_EQ(3, b.shelf);
	EXPECT_TRUE(b.available);
	for (byte a : { 0, 1, 3, 255 }) {
		r.availability = a;
		EXPECT_FALSE(parseLibraryBook(catalogueRecord(r).data()).available) << (int)a;
	}
	// A title filling its whole field, with no zero byte after it.
	r.title = Common::String(60, 'T');
	r.author = "";
	b = parseLibraryBook(catalogueRecord(r).data());
	EXPECT_EQ(Common::String(55, 'T'), b.titleLines[0]);
	EXPECT_EQ(Common::Array<Common::String>({ "" }), b.authorLines);
}

TEST(ZandoriCatalogue, ReadsTheWholeCatalogueAndNoMore) {
	Common::Array<CatalogueRecord> records;
	for (int i = 0; i < 130; i++) {
		CatalogueRecord r;
		r.title = Common::String::format("BOOK %d", i);
		r.shelf = (byte)i;
		records.push_back(r);
	}
	const Common::Array<LibraryBook> all = readFrom(catalogueFile(records));
	ASSERT_EQ(126u, all.size()); // records up to byte 212744
	EXPECT_EQ(Common::String("BOOK 0"), all[0].titleLines[0]);
	EXPECT_EQ(125, all[125].shelf);

	// A file that ends inside the fourth record.
	Common::Array<byte> cut = catalogueFile(records);
	cut.resize(199136 + 3 * 108 + 50);
	EXPECT_EQ(3u, readFrom(cut).size());
	// One that ends before the catalogue.
	cut.resize(1000);
	EXPECT_EQ(0u, readFrom(cut).size());
}

// A memorised book hands out its item, which is one of the books (items 11 to 58): a record
// that names another item is told and is not lent.
TEST(ZandoriCatalogue, ABookWhoseItemIsNoBookIsNotLent) {
	struct Case {
		byte itemCode;
		bool lent;
	};
	const Case cases[] = { { 66, true }, { 113, true }, { 65, false }, { 114, false }, { 0, false }, { 255, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE((int)c.itemCode);
		CatalogueRecord r;
		r.itemCode = c.itemCode;
		Testing::WarningLog log;
		const Common::Array<LibraryBook> books = readFrom(catalogueFile({ CatalogueRecord(), r }));
		ASSERT_EQ(2u, books.size());
		EXPECT_TRUE(books[0].available);
		EXPECT_EQ(c.lent, books[1].available);
		EXPECT_EQ(c.lent ? 0 : 1, told(log, "not a book"));
		if (!c.lent) {
			EXPECT_EQ(1, told(log, Common::String::format("catalogue record 1 names item %d, not a book",
			                                              (byte)(c.itemCode - 55))));
		}
	}
	// A record that is not lent anyway is not told.
	CatalogueRecord shut;
	shut.itemCode = 0;
	shut.availability = 0;
	Testing::WarningLog log;
	readFrom(catalogueFile({ shut }));
	EXPECT_EQ(0, told(log, "not a book"));
}

} // namespace
