/*
 * Parses the whole input as a font, seeded with a digit font, and uses the strip's sizes only when
 * the parser returns 0.
 */
#include "fuzz.h"

#include "fixtures/cft_writer.h"
#include "quorvaine/graphics/cft_font.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("digits", writeCft(makeDigitFont()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Quorvaine::CftFontResource font;
	if (Quorvaine::parseCftFont(Common::Array<byte>(data, (uint32)size), "FONT.CFT", font) == 0)
		keep(font.stripPixels.size() + font.stripWidth * font.stripHeight);
}
