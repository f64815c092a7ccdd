// Texts for the console's text printer: the input is a text of character and control codes;
// one the game core would refuse (no end code within it) is skipped, the others are printed
// over up to 64 frames in a font of 102 glyphs.

#include "fuzz.h"

#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/recording_parts.h"
#include "veltrink/text_scd.h"

using namespace VeltrinkFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("positioned", bytesOf({0xFE, 0x1B, 0xFB, 0x10, 0x08, 'A', 'b', '1', 'I', 0xFD, 0, 'c', 'd', 0xFF}));
	seeds.add("delays", bytesOf({0xF7, 1, 0xFC, 2, 'H', 'I', 0xF8, 1, 2, 0xF9, 3, 0xF7, 0, 'x', 0xFC, 0, 'y', 'z', 0xFF}));
	seeds.add("suspended", bytesOf({'a', 'b', 0xFA, 0, 1, 'c', 'd', 0xFF}));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (Veltrink::TextRenderer_SCD::textLength(data, (uint32)size) < 0)
		return;
	static Testing::TestHost host;
	static uint8 font[816], widths[102];
	static bool ready = false;
	if (!ready) {
		for (int i = 0; i < 816; i++)
			font[i] = (uint8)(i * 37);
		for (int g = 0; g < 102; g++)
			widths[g] = (uint8)(g % 11);
		ready = true;
	}
	Log log;
	RecAnimator animator(log);
	Veltrink::TextRenderer_SCD text(&animator);
	text.setFont(font, sizeof(font));
	text.setCharWidthTable(widths, sizeof(widths));
	text.enqueuePrintJob(data);
	try {
		for (int frame = 0; frame < 64 && text.needsPrint(); frame++)
			text.draw();
	} catch (const Common::FatalError &) {
		// A glyph beyond the font ends the run.
	}
	Fuzz::keep(animator.text[1024]);
}
