// The bitmap fonts.

#include "vosk/graphics.h"

#include "graphics/surface.h"

namespace Vosk {

namespace {

// Measures and draws text with two families of bitmap fonts. A string is walked byte by byte: a
// space only advances, other characters are mapped to a glyph number, and those without a glyph
// are skipped with no width, so measuring and drawing agree. Both families share the two glyph
// painters at the top, one for the 320-wide game buffers with up to three colours and one for host
// surfaces with a single colour.
const int kBufferWidth = 320;
const int kCDGlyphCount = 95;
const int kFloppyLastGlyph = 90;
// The pixel codes of a row of the CD font's nine columns.
const uint32 kNineColumns = (1u << 18) - 1;

inline int pixelCode(uint32 row, int x) {
	// The leftmost pixel sits in the lowest two bits: a row of 9 (binary 1001) has code 1 at x 0
	// and code 2 at x 1.
	return (row >> (2 * x)) & 3;
}

} // End of anonymous namespace

void VoskFont::drawGlyphOnSurface(Graphics::Surface *dst, const uint32 *rows, int columns, int x, int y, uint32 color) {
	if (!dst || dst->format.bytesPerPixel != 1)
		return;
	for (int i = 0; i < kGlyphHeight; i++) {
		for (int j = 0; j < columns; j++) {
			const int px = x + j, py = y + i;
			// Clipping is done per pixel, so a glyph partly outside the surface still shows its
			// visible part.
			if (pixelCode(rows[i], j) == 0 || px < 0 || py < 0 || px >= dst->w || py >= dst->h)
				continue;
			*((uint8 *)dst->getBasePtr(px, py)) = (uint8)color;
		}
	}
}

// A row ends at its last code that is not 0.
void VoskFont::drawGlyphInBuffer(uint8 *dst, const uint32 *rows, int x, int y, uint32 columns, const bool draws[4],
                                 const uint8 colors[4]) {
	for (int i = 0; i < kGlyphHeight; i++) {
		uint8 *p = dst + (y + i) * kBufferWidth + x;
		uint32 codes = rows[i] & columns;
		// Stops as soon as no code is left in the shifted row, which saves the empty columns on
		// the right. Nothing is clipped, so the caller has to keep the glyph inside the buffer.
		for (int j = 0; codes; j++, codes >>= 2) {
			const int code = codes & 3;
			if (draws[code])
				p[j] = colors[code];
		}
	}
}

// --- The CD font ---

int Font::glyphOf(uint32 chr) {
	if (chr >= 256)
		return -1;
	const int g = _charIndex[chr];
	// An index past the last glyph marks a character the font does not have.
	return g < kCDGlyphCount ? g : -1;
}

int Font::getCharWidth(uint32 chr) const {
	if (chr == ' ')
		return kSpaceWidth;
	const int g = glyphOf(chr);
	return g < 0 ? 0 : _charWidth[g];
}

int VoskFont::sumCharWidths(const char *text) const {
	int w = 0;
	// The cast keeps characters above 127 in 128 to 255; a negative char would turn into a huge
	// code and count as missing.
	for (; *text; text++)
		w += getCharWidth((uint8)*text);
	return w;
}

int Font::getStringWidth(const char *text) const {
	return sumCharWidths(text);
}

void Font::drawChar(uint8 *dst, int glyph, int x, int y, int color1, int color2, int color3) const {
	const uint32 *rows = _charData + glyph * kGlyphHeight;
	// By pixel code: whether it is drawn, and in which colour.
	const bool draws[4] = { false, true, color2 != -1, color3 != -1 };
	const uint8 colors[4] = { 0, (uint8)color1, (uint8)color2, (uint8)color3 };
	drawGlyphInBuffer(dst, rows, x, y, kNineColumns, draws, colors);
}

void Font::drawString(uint8 *dst, const char *text, int x, int y, int color1, int color2, int color3) const {
	for (; *text; text++) {
		const uint8 c = (uint8)*text;
		if (c == ' ') {
			x += kSpaceWidth;
			continue;
		}
		const int g = glyphOf(c);
		if (g < 0)
			continue;
		// Ends the text at the first glyph that would cross the right edge, where it would run on
		// into the next row. A 9-wide glyph at x 311 ends exactly at 320 and is still drawn.
		if (x + _charWidth[g] > kBufferWidth)
			break;
		drawChar(dst, g, x, y, color1, color2, color3);
		x += _charWidth[g];
	}
}

void Font::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	const int g = glyphOf(chr);
	if (g >= 0)
		drawGlyphOnSurface(dst, _charData + g * kGlyphHeight, 9, x, y, color);
}

// --- The floppy fonts ---

int FloppyFont::getGlyph(uint32 chr) const {
	if (chr >= 256 || _charIndex[chr] > kFloppyLastGlyph)
		return -1;
	return _charIndex[chr];
}

int FloppyFont::getCharWidth(uint32 chr) const {
	if (chr == ' ')
		return kSpaceWidth;
	const int g = getGlyph(chr);
	return g < 0 ? 0 : _widths[g];
}

int FloppyFont::getStringWidth(const char *text) const {
	return sumCharWidths(text);
}

void FloppyFont::drawChar(uint8 *dst, int glyph, int x, int y, int color1, int color2) const {
	const uint32 *rows = _glyphs + glyph * kGlyphHeight;
	// Code 3 is never drawn here, which is why drawString ignores color3.
	const bool draws[4] = { false, true, color2 != -1, false };
	const uint8 colors[4] = { 0, (uint8)color1, (uint8)color2, 0 };
	// Two bits per column: a width of 7 gives the mask 0x3FFF. From 16 columns on the whole word
	// is used, since a shift by 32 is undefined.
	const uint32 columns = _maxWidth >= 16 ? 0xFFFFFFFFu : (1u << (2 * _maxWidth)) - 1;
	drawGlyphInBuffer(dst, rows, x, y, columns, draws, colors);
}

void FloppyFont::drawString(uint8 *dst, const char *text, int x, int y, int color1, int color2, int color3) const {
	(void)color3;
	for (; *text; text++) {
		const uint8 c = (uint8)*text;
		if (c == ' ') {
			x += kSpaceWidth;
			continue;
		}
		const int g = getGlyph(c);
		if (g < 0)
			continue;
		drawChar(dst, g, x, y, color1, color2);
		x += _widths[g];
	}
}

void FloppyFont::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	const int g = getGlyph(chr);
	if (g >= 0)
		drawGlyphOnSurface(dst, _glyphs + g * kGlyphHeight, _maxWidth, x, y, color);
}

} // End of namespace Vosk
