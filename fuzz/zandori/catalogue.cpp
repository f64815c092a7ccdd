// The library catalogue: the input is the record area of "ORMUND.7", read from the catalogue's
// start.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/catalogue_writer.h"
#include "zandori/catalogue.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	CatalogueRecord a;
	a.title = "FIRST\xC8LINE";
	a.author = "AUTHOR";
	a.reference = "REF";
	CatalogueRecord b;
	b.title = "1 NUMBER";
	b.availability = 1;
	Common::Array<byte> two = catalogueRecord(a);
	for (byte x : catalogueRecord(b))
		two.push_back(x);
	seeds.add("two", two);
	Common::Array<byte> cut = catalogueRecord(a);
	cut.resize(70);
	seeds.add("cut", cut);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// Zero bytes fill the space before the catalogue, so the first input byte lands exactly at
	// kCatalogueOffset.
	Common::Array<byte> file(Zandori::kCatalogueOffset, 0);
	// Input beyond the length of 200 records is dropped, which bounds the work of one run. A last
	// record may be incomplete, since the size is not rounded to whole records.
	for (size_t i = 0; i < size && i < 200 * Zandori::kCatalogueRecordSize; i++)
		file.push_back(data[i]);
	Common::MemoryReadStream s(file.data(), file.size());
	const Common::Array<Zandori::LibraryBook> books = Zandori::readCatalogue(s);
	uint32 sum = books.size();
	// Every book adds its fields to the sum, so the parsed results are read as well as built.
	for (const Zandori::LibraryBook &b : books)
		sum += b.titleLines.size() + b.authorLines.size() + b.reference.size() + b.itemId + b.shelf + b.available;
	keep(sum);
}
