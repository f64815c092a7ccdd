#ifndef ZANDORI_FONTS_H
#define ZANDORI_FONTS_H

// The game's three bitmap fonts: an 8x8 font, the same with every row doubled, and a 12x24
// font whose glyphs get a one-pixel dark outline when loaded.

#include "common/str.h"
#include "graphics/font.h"

#include "zandori/decoders.h"

namespace Zandori {

class SmallFont : public Graphics::Font {
public:
	// The glyphs from the named data file; false when it cannot be opened or is too short.
	bool load(const Common::String &fileName);
	int getFontHeight() const override { return 8; }
	int getMaxCharWidth() const override { return 8; }
	int getCharWidth(uint32 chr) const override {
		(void)chr;
		return 8;
	}
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;

protected:
	ByteBuffer _glyphs; // 256 glyphs of 8 rows, most significant bit leftmost
};

class DoubleSmallFont : public SmallFont {
public:
	int getFontHeight() const override { return 16; }
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
};

class LargeFont : public Graphics::Font {
public:
	static const int kCellW = 14, kCellH = 26;

	bool load(const Common::String &fileName);
	// Builds the outlined cells from 100 glyphs of 24 rows of 2 bytes.
	void setGlyphs(const byte *data);
	int getFontHeight() const override { return 24; }
	int getMaxCharWidth() const override { return 12; }
	int getCharWidth(uint32 chr) const override {
		(void)chr;
		return 13;
	}
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;

private:
	ByteBuffer _cells; // 100 cells of 26 x 14: 2 glyph, 1 outline, 0 empty
};

} // End of namespace Zandori

#endif
