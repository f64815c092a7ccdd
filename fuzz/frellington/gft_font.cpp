// A bitmap font: its tables, then text measured, drawn and wrapped with it.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/media_writers.h"
#include "frellington/font.h"
#include "frellington/screen.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("standard", standardGft());
	Common::Array<int> widths;
	widths.push_back(4);
	widths.push_back(0);
	widths.push_back(9);
	// The font covers only 'A' to 'C', with a zero width for 'B', so most characters of the texts
	// below lie outside its range.
	seeds.add("three", writeGft('A', 'C', widths, 5));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Frellington::GFTFont font;
	Common::MemoryReadStream s(data, (uint32)size);
	if (!font.loadFromStream(s))
		return;
	static const char *const kTexts[] = { "ab cd ef", "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnop", "", "\xFF\x01 \x7F" };
	Frellington::QJSurface surface(64, 40);
	uint32 sum = 0;
	for (const char *text : kTexts) {
		sum += (uint32)font.getTextWidth(text);
		// Both calls start partly off the 64 by 40 surface, at x = -3 here and y = -4 below, so
		// that clipping is needed on the left and at the top.
		font.drawText(&surface, text, -3, 30, 5);
		font.drawWrappedText(&surface, text, 2, -4, 20, 6);
	}
	Fuzz::keep(sum + *(const byte *)surface.getBasePtr(10, 10));
}
