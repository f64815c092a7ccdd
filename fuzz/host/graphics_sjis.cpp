// The Japanese font over game text: Shift JIS bytes become character codes (a lead byte and
// the byte after it, or one byte), drawn with and without an outline on surfaces of one to
// four bytes a pixel, from positions around and beyond the surface's edges.
//
// Input: one byte choosing the pixel size (low two bits) and the outline (bit 2), two signed
// bytes of start position, then the text.

#include "fuzz.h"

#include "common/ptr.h"
#include "graphics/fonts/sjis.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

namespace {

Graphics::FontSJIS *font() {
	static Common::ScopedPtr<Graphics::FontSJIS> f(Graphics::FontSJIS::createFont(Common::kPlatformUnknown));
	return f.get();
}

const Graphics::PixelFormat kFormats[4] = {
	Graphics::PixelFormat::createFormatCLUT8(),
	Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0),
	Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0),
	Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0),
};

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// "konnichiwa", full-width A, a half-width katakana pair, ASCII and a lone lead byte.
	const Bytes hello = {0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD};
	Bytes mixed = {0x82, 0x60, 0xB1, 0xB2, 'H', 'i', '!', 0x88, 0x9F, 0xE0, 0x40, 0x81};
	Bytes a = {0, 2, 3};
	a.insert(a.end(), hello.begin(), hello.end());
	seeds.add("hello", a);
	Bytes b = {7, (byte)-6, (byte)-5};
	b.insert(b.end(), mixed.begin(), mixed.end());
	seeds.add("mixed", b);
	Bytes c = {5, 40, 10};
	c.insert(c.end(), hello.begin(), hello.end());
	seeds.add("edge", c);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Graphics::FontSJIS *f = font();
	if (!f || size < 3)
		return;
	const Graphics::PixelFormat &format = kFormats[data[0] & 3];
	const uint32 outline = (data[0] & 4) ? 0x1234567 & (0xFFFFFFFFu >> (32 - 8 * format.bytesPerPixel)) : 0;
	int x = (int8)data[1], y = (int8)data[2];
	Graphics::ManagedSurface s(48, 24, format);
	for (size_t i = 3; i < size;) {
		uint16 code = data[i];
		if (Graphics::FontSJIS::isLeadByte(data[i]) && i + 1 < size)
			code = (uint16)(data[i] | (data[i + 1] << 8));
		i += Graphics::FontSJIS::isDoubleByte(code) ? 2 : 1;
		keep(f->hasGlyph(code));
		if (i & 1)
			f->drawChar(&s, code, x, y, 0xFF, outline);
		else
			f->drawChar(&s.rawSurface(), code, x, y, 0xFF, outline);
		x += f->getCharWidth(code);
		if (x > 48) {
			x -= 64;
			y += 9;
		}
	}
	uint32 sum = 0;
	for (int row = 0; row < s.h; row++) {
		const byte *p = (const byte *)s.getBasePtr(0, row);
		for (int i = 0; i < s.w * format.bytesPerPixel; i++)
			sum += p[i];
	}
	keep(sum);
}
