// The CD player's track names: the input is the name block of "JUEGO.EXE".

#include "fuzz.h"

#include "fixtures/world_writer.h"
#include "zandori/cd_player.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer names;
	for (const char *n : { "Opening", "A name of exactly thirty bytes", "" }) {
		ByteBuffer field;
		Testing::appendText(field, n);
		// Zeros pad each name to its 30-byte field. The second name fills its field completely,
		// leaving no zero to end it.
		field.resize(30, 0);
		Testing::appendAll(names, field);
	}
	seeds.add("three", names);
	// Cuts inside the third field: two whole names and 10 bytes remain.
	names.resize(70);
	seeds.add("cut", names);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// At most 31 fields, 930 bytes, are passed on.
	const Common::StringArray names = Zandori::parseTrackNames(data, (uint32)MIN<size_t>(size, 31 * 30), 31);
	uint32 sum = names.size();
	for (const Common::String &n : names)
		sum += n.size();
	keep(sum);
}
