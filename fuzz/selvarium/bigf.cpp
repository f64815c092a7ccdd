// BIGF archives: the whole input is the archive file.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "selvarium/bigf.h"

using namespace SelvariumTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	// The numbers are size and offset within the data: "a" covers "data" at 0, "bc" covers "xy" at
	// 4.
	seeds.add("two-entries", bigfFile({ { "a", 4, 0 }, { "bc", 2, 4 } }, bytesOf("dataxy")));
	// No entries, yet a byte of data follows.
	seeds.add("empty", bigfFile({}, bytesOf("d")));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	if (!host.writeGameFile("archive.big", data, (uint32)size))
		return;
	Selvarium::BIGF bigf("archive.big");
	keep(bigf.dataStart());
}
