// Fonts: the input is a font resource; every character code is measured and drawn through the
// screen's colour table at the screen's edges and inside a clip rectangle.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/resource_writers.h"
#include "tormvale/font.h"
#include "tormvale/screen.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("fixture-font", fixtureFontBytes(3));
	seeds.add("offsets", FontBuilder(32, 126, 10, 3)
	                         .glyph({ 'a', 2, 2, 0, 2, 3, { 1, 2, 2, 1 } })
	                         .glyph({ 'b', 3, 1, 1, 1, 4, { 3, 3, 3 } })
	                         .glyph({ ' ', 0, 0, 0, 0, 5, {} })
	                         .build());
	seeds.add("all-codes", FontBuilder(0, 255, 4, 1).build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Tormvale::FontResource font;
	font.load(stream);
	Common::String text;
	for (int c = 1; c < 256; c++)
		text += (char)c;
	Tormvale::Screen screen(nullptr);
	screen.setFontColorTable(1, 7);
	uint32 sum = (uint16)screen.getTextWidth(&font, text);
	screen.drawText(&font, text, 0, 0);
	screen.drawText(&font, text, 600, 479);
	screen.setClipRect(-5, 100, 700, 120);
	screen.drawText(&font, text, -20, 110);
	sum += *(const byte *)screen.getScreen()->getBasePtr(639, 479);
	keep(sum);
}
