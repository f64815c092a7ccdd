#ifndef GRAPHICS_BITMAPFONT_H
#define GRAPHICS_BITMAPFONT_H

#include "common/array.h"
#include "graphics/font.h"

namespace Graphics {

// A font of one-bit glyphs of up to 16 pixels a row, for character codes 0..255. Each glyph
// has its own advance width; codes without a glyph draw nothing and advance by the default width.
class BitmapFont : public Font {
public:
	BitmapFont(const Common::String &name, int height, int ascent, int defaultWidth);

	// rows: height values, bit 15 = leftmost pixel.
	void setGlyph(uint32 chr, int width, const uint16 *rows);
	bool hasGlyph(uint32 chr) const { return chr < 256 && _glyphs[chr].present; }

	int getFontHeight() const override { return _height; }
	Common::String getFontName() const override { return _name; }
	int getFontAscent() const override { return _ascent; }
	int getFontDescent() const override { return _height - _ascent; }
	int getMaxCharWidth() const override { return _maxWidth; }
	int getCharWidth(uint32 chr) const override;
	using Font::drawChar;
	// Writes the colour into the set pixels (1 to 4 bytes a pixel), clipped.
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;

private:
	struct Glyph {
		bool present = false;
		int width = 0;
		Common::Array<uint16> rows;
	};
	Common::String _name;
	int _height, _ascent, _defaultWidth, _maxWidth;
	Glyph _glyphs[256];
};

// The host's built-in 8 x 8 DOS font for byte codes 0..255: printable ASCII, shade, line-drawing
// and block characters (176..223), a hollow box for the other codes (0, 32 and 255 are blank).
class DosFont : public BitmapFont {
public:
	DosFont();
};

// The built-in fonts behind the font manager's usages.
// Fixed 6 x 8 cells (5 x 7 glyphs), printable ASCII.
BitmapFont *createConsoleFont();
// Proportional, 8 pixels high, printable ASCII.
BitmapFont *createGUIFont();
// Proportional, 16 pixels high (the 5 x 7 glyphs doubled), printable ASCII.
BitmapFont *createBigGUIFont();

} // End of namespace Graphics

#endif
