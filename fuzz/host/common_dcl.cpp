// DCL explode; the first byte chooses the unpacked size.

#include "fuzz.h"

#include "common/compression/dcl.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

namespace {

// The seeds rely on this order: choice 3 gives 2000 and choice 2 gives 300, the lengths of their
// texts.
const uint32 kSizes[] = { 1, 17, 300, 2000, 20000 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes text = sampleText(2000, 4), noise = sampleNoise(300, 5);
	seeds.add("ascii-6", chosen(3, implodeDCL(text, true, 6)));
	seeds.add("binary-4", chosen(3, implodeDCL(text, false, 4)));
	seeds.add("binary-5-noise", chosen(2, implodeDCL(noise, false, 5)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	// The size comes from the choice and not from the packed data, so the output may be too small
	// or too large for it.
	const uint32 unpacked = kSizes[c.value % 5];
	Common::Array<byte> out(unpacked, 0);
	Common::decompressDCL(c.rest, (uint32)c.restSize, out.data(), unpacked);
}
