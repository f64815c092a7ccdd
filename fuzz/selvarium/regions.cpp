// Region files: the first byte chooses the version (1 or 2) and whether the warp is a
// 360-degree one.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/region_writer.h"
#include "selvarium/regions.h"

using namespace SelvariumTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<RegionRecord> records;
	records.push_back(RegionRecord{ 100, 200, 100, 200 });
	records.push_back(RegionRecord{ -30, 30, -10, 10 });
	seeds.add("v1", chosen(0, writeRegionFile(1, records)));
	seeds.add("v2-3d", chosen(3, writeRegionFile(2, records, 5)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::MemoryReadStream in(c.rest, (uint32)c.restSize);
	Selvarium::RegionSet regions(in, c.value & 2, c.value & 1 ? 2 : 1);
	keep(regions.size());
}
