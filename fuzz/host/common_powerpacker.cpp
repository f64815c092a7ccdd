/*
 * Unpacks the input as one PowerPacker buffer and touches the first and last bytes of the result.
 */
#include "fuzz.h"

#include "common/compression/powerpacker.h"
#include "common/memstream.h"
#include "common/tests/format_writers.h"

#include <cstdlib>

using namespace FormatWriters;

void Fuzz::writeSeeds(Seeds &seeds) {
	const byte narrow[4] = { 9, 10, 10, 10 }, wide[4] = { 9, 10, 12, 13 };
	seeds.add("text", packPowerPacker(sampleText(3000, 6), wide));
	seeds.add("noise", packPowerPacker(sampleNoise(200, 7), narrow));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	uint32 length = 0;
	byte *out = Common::PowerPackerStream::unpackBuffer(data, (uint32)size, length);
	if (out) {
		keep(out[0] + out[length - 1]);
		// The buffer belongs to the caller and is released with free(), not delete[].
		free(out);
	}
}
