// A KRO archive: the entry table, then every entry read back (stored or raw deflate).

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/kro_writer.h"
#include "tormvale/archive.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	TormvaleFixtures::Bytes text = bytesOf("The quick brown fox jumps over the lazy dog, the quick brown fox again");
	seeds.add("stored", KroBuilder().add(bytesOf("plain")).add(TormvaleFixtures::Bytes()).fillTo(5).build());
	seeds.add("deflated", KroBuilder().add(text, true).add(bytesOf("x")).add(text, true).build());
	seeds.add("unused-words", KroBuilder().add(text).withUnusedWords(0xA5A5A5A5).build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Tormvale::KroArchive archive;
	archive.open(memoryStream(data, size), "FUZZ.KRO");
	uint32 sum = 0;
	// At most 64 entries are loaded, so a damaged table that claims many thousands costs no more
	// time than one with 64.
	const uint32 count = MIN<uint32>(archive.getEntryCount(), 64);
	for (uint32 i = 0; i < count; i++) {
		Common::Array<byte> entry;
		archive.load(i, entry);
		sum += entry.size() + archive.getSize(i);
		// An entry can be empty, as the second one added to the "stored" seed is, and then has no
		// first or last byte to read. A one-byte entry passes the test and has its byte added
		// twice.
		if (!entry.empty())
			sum += entry[0] + entry.back();
	}
	keep(sum);
}
