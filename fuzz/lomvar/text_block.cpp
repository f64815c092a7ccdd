// The text blocks of a translation package's string file: every value read as a line record,
// a colour, a number and a list of shadow offsets, as the translated pictures read them.

#include "fuzz.h"

#include "common/memstream.h"

#include "lomvar/translated_pictures.h"
#include "lomvar/translation.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("block", std::string("still_headings:\n\t1:\n\t\tfont: LiberationSerif-BoldItalic.ttf\n"
	                               "\t\tline1: \"Harbour;12;30;44;2;255,240,200\"\n\t\tline2: Night;12;80\n"
	                               "\t\tshadow_offsets: 0,2;1,4;-1,4\n\t\tscale: 6\n\t\ttext_color: 10,20,30\n"));
	// Values that break the expected shapes: an empty text, a letter where a number belongs,
	// missing fields, a lone comma, and colour parts of 999 and -1. The keys are written with dots
	// instead of nested sections.
	seeds.add("odd", std::string("b.line1: \";1;2\"\nb.line2: A;x;;300;99;1,2\nb.shadow_offsets: a;3,;,4;5,5\n"
	                             "b.scale: -4\nb.text_color: 999,-1\nb.shadow_without_stroke: 1\n"));
	seeds.add("ending", std::string("endings:\n\tpgood:\n\t\tpatch: p.png\n\t\tline1: The end;20;400;30\n"
	                                "\t\twidth_percent: 80\n\t\tshadow_opacity: 50\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// The stream releases this copy with free, so data itself can't be handed over; one spare byte
	// keeps the request above zero for empty input.
	byte *copy = (byte *)malloc(size + 1);
	memcpy(copy, data, size);
	Lomvar::TextStringTable table;
	if (!table.load(new Common::MemoryReadStream(copy, (uint32)size, DisposeAfterUse::YES)))
		return;
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGBA32Bytes();
	uint32 sum = 0;
	for (const auto &entry : table.entries()) {
		Common::U32String text;
		// This size hides the parameter of the same name until the loop body ends, so the input's
		// length can't be read here.
		int x = 0, y = 0, size = 44, outline = 0;
		uint32 colour = 0;
		if (Lomvar::parseTranslatedTextLine(&entry.second, text, x, y, size, outline, colour, format))
			sum += text.size() + x + y + size + outline + colour;
		// Each entry's own key is looked up whatever its value was meant for, so a line record
		// also reaches the colour, number and offset parsers.
		sum += Lomvar::getColorSetting(table, entry.first, format, 1, 2, 3);
		sum += Lomvar::getIntSetting(table, entry.first, 7);
		for (const Common::Point &p : Lomvar::getShadowOffsets(table, entry.first))
			sum += p.x + p.y;
	}
	Fuzz::keep(sum);
}
