#ifndef GRAPHICS_FONTS_MACFONT_H
#define GRAPHICS_FONTS_MACFONT_H

#include "common/array.h"
#include "common/stream.h"
#include "graphics/font.h"

namespace Graphics {

// A Macintosh bitmap font read from a 'FONT' or 'NFNT' resource (the two share one layout, all
// big-endian):
//   font record: fontType, firstChar, lastChar, widMax, kernMax, nDescent, fRectWidth,
//     fRectHeight, owTLoc, ascent, descent, leading, rowWords (13 words);
//   bit image: fRectHeight rows of rowWords words, every glyph side by side, bit 15 of a word
//     leftmost;
//   location table: lastChar - firstChar + 3 words, the bit offset of each glyph's image in a
//     row (glyph i spans loc[i] .. loc[i + 1]); entry lastChar - firstChar + 1 is the missing
//     glyph, the last entry ends it;
//   offset/width table at word 8 (owTLoc) + 2 * owTLoc bytes, the same number of words: high
//     byte the image's offset from kernMax, low byte the advance; 0xFFFF for a character the
//     font lacks. For fonts larger than 64 KB nDescent, when positive, is the high word of owTLoc.
// Characters outside firstChar..lastChar and those marked missing are drawn and measured as the
// missing glyph. The font's height is fRectHeight; its ascent, descent and leading are the
// record's.
class MacFONTFont : public Font {
public:
	MacFONTFont() {}
	~MacFONTFont() override {}

	// Reads the resource from the stream's current position. size and style (bits of the
	// Macintosh text styles, 0 = plain) describe the font for those who look it up; the glyphs
	// come from the resource as they are. False, with nothing loaded, for a truncated or
	// inconsistent resource.
	bool loadFont(Common::SeekableReadStream &stream, int size = 12, int style = 0);

	bool isLoaded() const { return _loaded; }
	int getFontSize() const { return _size; }
	int getFontStyle() const { return _style; }
	int getFirstChar() const { return _firstChar; }
	int getLastChar() const { return _lastChar; }
	int getFontType() const { return _fontType; }

	int getFontHeight() const override { return _fRectHeight; }
	int getFontAscent() const override { return _ascent; }
	int getFontDescent() const override { return _descent; }
	int getFontLeading() const override { return _leading; }
	int getMaxCharWidth() const override { return _widMax; }
	int getCharWidth(uint32 chr) const override;
	// The columns the glyph's image covers, from kernMax + its offset, over the font's height.
	Common::Rect getBoundingBox(uint32 chr) const override;
	using Font::drawChar;
	// Writes the colour into the glyph's set pixels (1- to 4-byte surfaces), clipped.
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	// The image pixels drawing has looked at so far (the work of drawing; for the tests).
	uint64 drawSteps() const { return _drawSteps; }

private:
	struct Glyph {
		int bitOffset = 0; // in the bit image's rows
		int imageWidth = 0;
		int kernOffset = 0; // image start relative to the pen
		int advance = 0;
	};
	const Glyph *findGlyph(uint32 chr) const;
	bool pixelAt(int bitX, int row) const;

	bool _loaded = false;
	int _size = 0, _style = 0, _fontType = 0;
	int _firstChar = 0, _lastChar = -1;
	int _widMax = 0, _kernMax = 0, _fRectWidth = 0, _fRectHeight = 0;
	int _ascent = 0, _descent = 0, _leading = 0, _rowWords = 0;
	Common::Array<uint16> _bits;     // fRectHeight x rowWords
	Common::Array<Glyph> _glyphs;    // firstChar..lastChar, then the missing glyph
	Common::Array<byte> _present;  // 1 where the glyph exists
	mutable uint64 _drawSteps = 0;
};

} // End of namespace Graphics

#endif
