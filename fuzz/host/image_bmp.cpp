/*
 * Decodes the input as a BMP through the shared decodePicture. The seeds run from 1 to 32 bits a
 * pixel, with packed forms at 4 and 8.
 */
#include "fuzz.h"
#include "image_target.h"

#include "image/bmp.h"
#include "image/tests/image_writers.h"

using namespace ImageTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("1bit", writeBMP(makeIndexed(13, 3, 2), 1, false, false));
	seeds.add("4bit-rle", writeBMP(withRuns(makeIndexed(20, 3, 16)), 4, true, false));
	seeds.add("8bit-rle", writeBMP(withRuns(makeIndexed(20, 3, 256)), 8, true, true));
	// BMP rows are padded to four bytes: 7 pixels take 7 bytes and one of padding.
	seeds.add("8bit", writeBMP(makeIndexed(7, 3, 256), 8, false, false));
	seeds.add("16bit", writeBMP(makeTrueColor(7, 3, false), 16, false, false));
	seeds.add("24bit", writeBMP(makeTrueColor(7, 3, false), 24, false, true));
	seeds.add("32bit", writeBMP(makeTrueColor(7, 3, false), 32, false, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::BitmapDecoder decoder;
	decodePicture(decoder, data, size);
}
