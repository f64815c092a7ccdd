/*
 * Decodes the input as a PICT through the image decoder. Each seed sets a few writer options, so
 * that indexed, bitmap and direct pixels are each written in their own layout.
 */
#include "fuzz.h"
#include "image_target.h"

#include "image/pict.h"
#include "image/tests/image_writers.h"

using namespace ImageTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Picture indexed = withRuns(makeIndexed(20, 4, 256)), rgb = withRuns(makeTrueColor(20, 4, false));
	PICTOptions banded;
	banded.bands = 2;
	banded.region = true;
	banded.fileHeader = true;
	PICTOptions bitmap;
	bitmap.bitmap = true;
	// Copied after the bitmap option is set, so the version 1 seed is a bitmap too.
	PICTOptions v1 = bitmap;
	v1.version1 = true;
	PICTOptions whole;
	whole.packType = 1;
	PICTOptions triples;
	triples.packType = 2;
	// Only the component count changes here; the pack type keeps its default, unlike in the two
	// sets above.
	PICTOptions alpha;
	alpha.components = 4;
	seeds.add("packbits8", writePICT(indexed, 8, banded));
	seeds.add("packbits4", writePICT(makeIndexed(20, 4, 16), 4));
	seeds.add("bitmap", writePICT(makeIndexed(20, 4, 2), 1, bitmap));
	seeds.add("version1", writePICT(makeIndexed(20, 4, 2), 1, v1));
	seeds.add("direct32-planes", writePICT(rgb, 32, alpha));
	seeds.add("direct32-whole", writePICT(rgb, 32, whole));
	seeds.add("direct32-triples", writePICT(rgb, 32, triples));
	seeds.add("direct16", writePICT(rgb, 16));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::PICTDecoder decoder;
	decodePicture(decoder, data, size);
}
