/*
 * Decodes the input as a TGA, with seeds for stored and run-length packed pictures.
 */
#include "fuzz.h"
#include "image_target.h"

#include "image/tests/image_writers.h"
#include "image/tga.h"

using namespace ImageTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Picture indexed = withRuns(makeIndexed(20, 3, 256)), rgb = withRuns(makeTrueColor(20, 3, true));
	// The seed names carry the TGA image type: 1 and 9 are indexed, 2 and 10 true colour, 11 grey,
	// and 9 to 11 are packed.
	seeds.add("type1", writeTGA(indexed, 1, 8, false));
	seeds.add("type9", writeTGA(indexed, 9, 8, true));
	seeds.add("type2-16", writeTGA(rgb, 2, 16, false));
	seeds.add("type2-24", writeTGA(rgb, 2, 24, true));
	seeds.add("type10-32", writeTGA(rgb, 10, 32, false));
	seeds.add("type10-15", writeTGA(rgb, 10, 15, false));
	seeds.add("type11", writeTGA(indexed, 11, 8, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::TGADecoder decoder;
	decodePicture(decoder, data, size);
}
