// The room names of the background book: the input is the name block of "JUEGO.EXE".

#include "fuzz.h"

#include "fixtures/screens_writer.h"
#include "zandori/background_book.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("three", roomNamesBlock({ "Hall", "Street", "Museum" }));
	ByteBuffer cut = roomNamesBlock({ "Hall", "Cellar" });
	cut.resize(cut.size() - 2);
	seeds.add("cut", cut);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Common::StringArray names = Zandori::parseRoomNames(data, (uint32)MIN<size_t>(size, 1297));
	uint32 sum = names.size();
	for (const Common::String &n : names)
		sum += n.size();
	keep(sum);
}
