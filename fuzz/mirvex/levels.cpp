// The level file reader over the fixture map builder's files.

#include "fuzz.h"

#include "fixtures/mirvex_fixtures.h"
#include "mirvex/level_file.h"

using namespace MirvexFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	MapBuilder maps;
	maps.level(1).box(0, 0, 3, 3).door(1, 1, Mirvex::kSlotXPlus, true).thing(20, true, 3, 0x180, 0x280).moved(33, 4, 2, 2);
	seeds.add("levels", maps.levelFile());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::Array<Mirvex::LevelMap> levels;
	// The reader gets a bare pointer without a length, so the array must already hold kLevelCount
	// maps.
	levels.resize(Mirvex::kLevelCount);
	int count = 0;
	// The first level is read only after the reader has reported success.
	if (Mirvex::readLevelFile(data, (uint32)size, levels.data(), count))
		keep((uint32)count + levels[0].things.size() + levels[0].walls[1][1]);
}
