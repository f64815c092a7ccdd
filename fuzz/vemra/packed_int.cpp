// A stream of packed integers, read until it ends.

#include "fuzz.h"

#include "fixtures/run_file_writer.h"
#include "vemra/game_file.h"

using namespace VemraFixtures;

// Packed integers are read back to back until the stream's position reaches its size, with no
// count in front of them.
void Fuzz::writeSeeds(Seeds &seeds) {
	VemraFixtures::Bytes every;
	// Neighbours on both sides of each step: 128 to 1151 spans 1024 values and 1152 to 263295
	// spans 262144; -1 to -1024 and -1025 to -263168 span the same numbers.
	const int32 values[] = { 0, 127, 128, 1151, 1152, 263295, 263296, -1, -1024, -1025, -263168, -263169, 0x7FFFFFFF };
	for (int32 v : values)
		every.push_back(packInt(v));
	every.push_back(packUnbiased(0x12345678, 4));
	every.push_back(packUnbiased(7, 9));
	seeds.add("every-class", every);
	seeds.add("four-byte-biased", bytesOf({ 0xBF, 0, 0, 0, 0, 0xAF, 1, 2, 3, 4 }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Vemra::GameFile f;
	if (!f.open(Fuzz::memoryStream(data, size), "fuzz.bin"))
		return;
	uint32 sum = 0;
	// The position is the only exit, so the loop relies on each read moving it forward.
	while (f.pos() < f.size())
		sum += (uint32)f.readPackedInt();
	Fuzz::keep(sum);
}
