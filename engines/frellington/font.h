#ifndef FRELLINGTON_FONT_H
#define FRELLINGTON_FONT_H

// The game's bitmap fonts (".gft"): one strip of 1-bit glyphs side by side, a table of the
// column at which each character begins, drawing, widths and word wrapping.
//
// Layout (little-endian): first and last character code at 36 and 38, the positions of the
// offset table and of the bitmap at 72 and 76, bytes per bitmap row at 80, glyph height at 82.

#include "common/array.h"
#include "common/str.h"
#include "graphics/surface.h"

namespace Common {
class SeekableReadStream;
}

namespace Frellington {

class GFTFont {
public:
	GFTFont();
	~GFTFont();

	// A missing or malformed file is a fatal error.
	void loadFromFile(const char *fileName);
	// False (the font stays empty) when the data do not hold a whole font.
	bool loadFromStream(Common::SeekableReadStream &stream);

	int getCharWidth(byte c) const;
	int getTextWidth(const Common::String &text) const;
	int drawChar(Graphics::Surface *surface, byte c, int x, int y, byte colour) const;
	void drawText(Graphics::Surface *surface, const Common::String &text, int x, int y, byte colour) const;
	// Lines no wider than width, broken at the last space before the character that would
	// overflow; a word wider than a line is broken inside.
	void drawWrappedText(Graphics::Surface *surface, const Common::String &text, int x, int y, int width, byte colour) const;

	int16 getHeight() const { return _height; }
	uint8 getFirstChar() const { return _firstChar; }
	uint8 getLastChar() const { return _lastChar; }

private:
	void clear();
	// Draws text[from, to) from x on; returns the x after it.
	int drawRange(Graphics::Surface *surface, const Common::String &text, uint from, uint to, int x, int y, byte colour) const;

	uint8 _firstChar;
	uint8 _lastChar;
	Common::Array<uint16> _charOffsets;
	Common::Array<byte> _fontPixels;
	int16 _rowBytes;
	int16 _height;
};

} // End of namespace Frellington

#endif
