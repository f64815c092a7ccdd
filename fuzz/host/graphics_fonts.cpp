// The font loaders: a Macintosh 'NFNT'/'FONT' resource or a TrueType file (through our wrapper
// of the font library); the first byte chooses. Each loaded font draws a line of text.

#include "fuzz.h"

#include "common/archive.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "graphics/font.h"
#include "graphics/fonts/macfont.h"
#include "graphics/fonts/ttf.h"
#include "graphics/surface.h"

namespace {

// 'A' to 'C' with 'B' missing, four rows high, and the missing-glyph image.
Fuzz::Bytes nfnt() {
	Fuzz::ByteWriter w;
	const uint16 record[13] = { 0x9000, 'A', 'C', 5, (uint16)-1, (uint16)-1, 6, 4, 14, 3, 1, 1, 1 };
	for (uint16 v : record)
		w.be16(v);
	for (uint16 row : { 0x5F80, 0xB480, 0xF480, 0xBF80 })
		w.be16(row);
	for (uint16 loc : { 0, 3, 3, 5, 9 })
		w.be16(loc);
	for (uint16 ow : { 0x104, 0xFFFF, 0x003, 0x105, 0xFFFF })
		w.be16(ow);
	return w.bytes();
}

void drawText(const Graphics::Font &font) {
	Graphics::Surface s;
	s.create(64, 32, Graphics::PixelFormat::createFormatCLUT8());
	font.drawString(&s, Common::String("ABC xyz \xE9"), -3, 4, 80, 7);
	Fuzz::keep(font.getStringWidth("ABCABC") + font.getFontHeight());
	s.free();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("nfnt", chosen(0, nfnt()));
	Common::ScopedPtr<Common::SearchSet> fonts(Graphics::createTTFFontArchive());
	Common::ScopedPtr<Common::SeekableReadStream> ttf(fonts ? fonts->createReadStreamForMember("DejaVuSans.ttf") : nullptr);
	if (ttf) {
		Bytes bytes((size_t)ttf->size());
		ttf->read(bytes.data(), (uint32)bytes.size());
		seeds.add("truetype", chosen(1, bytes));
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::MemoryReadStream in(c.rest, (uint32)c.restSize);
	if (c.value & 1) {
		Common::ScopedPtr<Graphics::Font> font(Graphics::loadTTFFont(in, 10 + c.value % 5));
		if (font)
			drawText(*font);
	} else {
		Graphics::MacFONTFont font;
		if (font.loadFont(in, 12, c.value >> 1 & 3))
			drawText(font);
	}
}
