/*
 * Decodes the input as a PCX, with seeds for indexed and true-colour layouts, packed and stored.
 */
#include "fuzz.h"
#include "image_target.h"

#include "image/pcx.h"
#include "image/tests/image_writers.h"

using namespace ImageTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Picture mono = makeIndexed(13, 3, 2), ega = makeIndexed(13, 4, 16), pal = withRuns(makeIndexed(40, 3, 256));
	seeds.add("mono", writePCX(mono, 1, 1, true));
	// The numbers after the picture are bits per pixel and planes: 16 colours are 1 bit in each of
	// 4 planes.
	seeds.add("ega", writePCX(ega, 1, 4, true));
	seeds.add("2bit", writePCX(makeIndexed(7, 3, 4), 2, 1, true));
	seeds.add("8bit-rle", writePCX(pal, 8, 1, true));
	seeds.add("8bit-stored", writePCX(pal, 8, 1, false));
	seeds.add("24bit", writePCX(makeTrueColor(7, 5, false), 8, 3, true));
	seeds.add("32bit", writePCX(makeTrueColor(7, 5, true), 8, 4, true));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::PCXDecoder decoder;
	decodePicture(decoder, data, size);
}
