/*
 * Decodes the input as a GIF; the seeds offer one picture with runs, plain and then transparent
 * and interlaced, and a small one of four colours.
 */
#include "fuzz.h"
#include "image_target.h"

#include "image/gif.h"
#include "image/tests/image_writers.h"

using namespace ImageTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Picture p = withRuns(makeIndexed(30, 7, 200));
	seeds.add("lzw", writeGIF(p));
	seeds.add("transparent-interlaced", writeGIF(p, 3, true));
	seeds.add("literal", writeGIF(makeIndexed(9, 4, 4), -1, false, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::GIFDecoder decoder;
	decodePicture(decoder, data, size);
}
