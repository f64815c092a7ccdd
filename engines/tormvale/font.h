#ifndef TORMVALE_FONT_H
#define TORMVALE_FONT_H

// Bitmap fonts: a glyph's pixels are small numbers that the screen's font colour table turns into
// palette indices. The engine keeps four font slots, one of them active.

#include "common/array.h"

#include "tormvale/resource_manager.h"

namespace Tormvale {

struct FontChar {
	byte width, height, xOffset, yOffset, advance;
	uint32 dataOffset; // from the start of the resource; 0: no pixels
};

class FontResource : public BaseResource {
public:
	FontResource() : _firstChar(0), _lastChar(0), _glyphDataBase(0), _height(0), _unk1(0), _unk2(0), _serial(0) {}
	void load(Common::MemoryReadStream &source) override;
	// A number no other font loaded in this process has (0 before the load).
	uint32 getSerial() const { return _serial; }

	// A code of the font's range that has a glyph record.
	bool isValidChar(byte c) const { return c >= _firstChar && c <= _lastChar && (uint)(c - _firstChar) < _glyphs.size(); }
	const FontChar &getFontChar(byte c) const { return _glyphs[c - _firstChar]; }
	// The glyph's pixels (height rows of width bytes); null for a glyph without pixels.
	const byte *getFontCharData(byte c) const;
	// For each row of the glyph's pixels, the columns [first, end) from its first to its last
	// pixel that is not 0 (first == end: a row of 0s), two bytes a row; null for a glyph
	// without pixels.
	const byte *getFontCharInk(byte c) const;

	byte getFirstChar() const { return _firstChar; }
	byte getLastChar() const { return _lastChar; }
	uint getGlyphCount() const { return _glyphs.size(); }
	uint32 getGlyphDataBase() const { return _glyphDataBase; }
	int16 getHeight() const { return _height; }
	int16 getUnk1() const { return _unk1; }
	int16 getUnk2() const { return _unk2; }

private:
	byte _firstChar, _lastChar;
	Common::Array<FontChar> _glyphs;
	Common::Array<byte> _glyphData;
	// The rows' ink columns of every glyph with pixels, and where each glyph's begin.
	Common::Array<byte> _ink;
	Common::Array<uint32> _inkOffsets;
	uint32 _glyphDataBase;
	int16 _height, _unk1, _unk2;
	uint32 _serial;
};

// One font slot of the engine.
struct Font {
	int16 resourceSlot; // -1: empty
	FontResource *font;
	int16 interletter;
	int16 colorIndex1, colorIndex2;
	int16 color1, color2;

	Font() { clear(); }
	bool isEmpty() const { return resourceSlot == -1; }
	void clear() {
		resourceSlot = -1;
		font = nullptr;
		interletter = 1;
		colorIndex1 = colorIndex2 = color1 = color2 = 0;
	}
};

} // End of namespace Tormvale

#endif
