#ifndef GRAPHICS_FONTS_SJIS_H
#define GRAPHICS_FONTS_SJIS_H

#include "common/array.h"
#include "common/hashmap.h"
#include "common/platform.h"
#include "common/stream.h"
#include "graphics/font.h"
#include "graphics/fonts/freetype.h"

namespace Graphics {

// A 16-dot Japanese font for Shift JIS text: two-byte characters in 16 x 16 cells, one-byte
// characters (ASCII and half-width katakana) in 8 x 16 cells. The glyphs are drawn once from the
// host's Japanese TrueType font at 16 pixels, one bit a pixel, and kept.
//
// A character code holds a two-byte character as lead byte | (trail byte << 8), that is
// (second byte x 256) + first byte, and a one-byte character as the byte itself. A code is a
// two-byte character when its low byte is a Shift JIS lead byte (0x81..0x9F, 0xE0..0xFC) and its
// high byte a valid trail byte (0x40..0xFC except 0x7F); anything else is taken as the one-byte
// character of its low byte. Characters without a glyph still take their cell width and draw
// nothing.
class FontSJIS : public Font {
public:
	enum {
		kFullWidth = 16,
		kHalfWidth = 8,
		kHeight = 16
	};

	// The font for a game platform. Every platform (kPlatformUnknown, -1, included) currently
	// gets the same glyphs. Null, with a warning, when the font archive has no Japanese font.
	static FontSJIS *createFont(Common::Platform platform);

	~FontSJIS() override;

	static bool isLeadByte(byte b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
	static bool isTrailByte(byte b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
	static bool isDoubleByte(uint32 code) { return isLeadByte((byte)code) && isTrailByte((byte)(code >> 8)); }

	int getFontHeight() const override { return kHeight; }
	int getFontAscent() const override { return _baseline; }
	int getFontDescent() const override { return kHeight - _baseline; }
	int getMaxCharWidth() const override { return kFullWidth; }
	Common::String getFontName() const override { return "sjis-16"; }
	// 16 for a two-byte character, 8 for a one-byte one.
	int getCharWidth(uint32 code) const override { return isDoubleByte(code) ? kFullWidth : kHalfWidth; }

	using Font::drawChar;
	// The Font form draws without an outline.
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override {
		drawChar(dst, (uint16)chr, x, y, color, 0);
	}
	// Draws the character's cell with its top-left corner at (x, y), clipped to the surface, on
	// 1- to 4-byte surfaces. outlineColor 0 means no outline; any other value first draws a
	// one-pixel outline around the glyph's pixels in that colour (it may reach one pixel beyond
	// the cell on every side).
	void drawChar(Surface *dst, uint16 code, int x, int y, uint32 color, uint32 outlineColor) const;
	void drawChar(ManagedSurface *dst, uint16 code, int x, int y, uint32 color, uint32 outlineColor) const;

	// Whether the font has a glyph for the code.
	bool hasGlyph(uint16 code) const { return glyph(code).present; }

private:
	struct Glyph {
		bool present = false;
		uint16 rows[kHeight] = {}; // bit 15 is the leftmost pixel
	};

	FontSJIS() {}
	bool init(Common::SeekableReadStream &stream);
	const Glyph &glyph(uint16 code) const;
	// Whether the glyph's outline lies within kMostEms of the size, so that its picture is worth making.
	bool fitsTheCell(uint32 index) const;
	uint32 unicodeOf(uint16 code) const;

	Common::Array<byte> _data; // the face reads from these bytes
	FreeType::Library _library = nullptr;
	FreeType::Face _face = nullptr;
	int _baseline = 14;
	mutable Common::HashMap<uint32, Glyph> _cache;
};

} // End of namespace Graphics

#endif
