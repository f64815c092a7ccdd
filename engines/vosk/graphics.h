#ifndef VOSK_GRAPHICS_H
#define VOSK_GRAPHICS_H

// The game's bitmap fonts: glyphs 11 rows high of 2-bit pixel codes (0 transparent, 1 the text
// colour, 2 the second colour, 3 the third colour), drawn straight into 320-wide buffers.

#include "common/types.h"
#include "graphics/font.h"

namespace Vosk {

class VoskFont : public Graphics::Font {
public:
	~VoskFont() override {}
	virtual int getStringWidth(const char *text) const = 0;
	// Draws into a buffer 320 pixels wide; a colour of -1 is not drawn.
	virtual void drawString(uint8 *dst, const char *text, int x, int y, int color1, int color2, int color3) const = 0;
	using Graphics::Font::drawChar;

protected:
	static const int kGlyphHeight = 11;
	static const int kSpaceWidth = 5;
	// Draws the pixels of a glyph that are not 0 in one colour, clipped to a surface of one byte
	// per pixel.
	// The sum of the advances of the characters.
	int sumCharWidths(const char *text) const;
	static void drawGlyphOnSurface(Graphics::Surface *dst, const uint32 *rows, int columns, int x, int y, uint32 color);
	// Draws a glyph's rows of 2-bit pixel codes (each row's codes masked by columns) into a
	// buffer 320 pixels wide at (x, y): each code's pixels where draws says so, in its colour.
	static void drawGlyphInBuffer(uint8 *dst, const uint32 *rows, int x, int y, uint32 columns, const bool draws[4],
	                              const uint8 colors[4]);
};

// The font of the CD editions.
class Font : public VoskFont {
public:
	int getFontHeight() const override { return kGlyphHeight; }
	int getMaxCharWidth() const override { return 9; }
	int getCharWidth(uint32 chr) const override;
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	int getStringWidth(const char *text) const override;
	void drawString(uint8 *dst, const char *text, int x, int y, int color1, int color2, int color3) const override;
	void drawChar(uint8 *dst, int glyph, int x, int y, int color1, int color2, int color3) const;

	static const uint8 _charIndex[256];
	static const uint8 _charWidth[100];
	static const uint32 _charData[95 * 11];

private:
	static int glyphOf(uint32 chr);
};

// The fonts of the floppy editions share one character index.
class FloppyFont : public VoskFont {
public:
	FloppyFont(const uint8 *widths, const uint32 *glyphs, int maxWidth)
		: _widths(widths), _glyphs(glyphs), _maxWidth(maxWidth) {}
	int getFontHeight() const override { return kGlyphHeight; }
	int getMaxCharWidth() const override { return _maxWidth; }
	int getCharWidth(uint32 chr) const override;
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	int getStringWidth(const char *text) const override;
	void drawString(uint8 *dst, const char *text, int x, int y, int color1, int color2, int color3) const override;
	int getGlyph(uint32 chr) const;
	void drawChar(uint8 *dst, int glyph, int x, int y, int color1, int color2) const;

	static const uint8 _charIndex[256];

private:
	const uint8 *_widths;
	const uint32 *_glyphs;
	int _maxWidth;
};

class FloppyDialogueFont : public FloppyFont {
public:
	FloppyDialogueFont() : FloppyFont(_charWidth, _charData, 9) {}
	static const uint8 _charWidth[91];
	static const uint32 _charData[91 * 11];
};

class FloppySentenceFont : public FloppyFont {
public:
	FloppySentenceFont() : FloppyFont(_charWidth, _charData, 7) {}
	static const uint8 _charWidth[91];
	static const uint32 _charData[91 * 11];
};

} // End of namespace Vosk

#endif
