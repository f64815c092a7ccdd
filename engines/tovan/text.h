#ifndef TOVAN_TEXT_H
#define TOVAN_TEXT_H

// Bitmap fonts of the game: one glyph per byte value, drawn with its own colours and advancing
// by its width plus one pixel. The engine keeps one Text with three fonts of up to 256 glyphs:
// the dialogue font (slots 0..255), the interface font (256..511) and the overlay font
// (512..767). The resource loader fills the tables, counts and heights directly.

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "tovan/animation.h"

namespace Common {
class File;
}

namespace Tovan {

// One glyph: its picture and the character code (a byte of code page 437).
struct GlyphData {
	Sprite sprite;
	byte code = 0;

	GlyphData() {}
	GlyphData(const GlyphData &) = default;
	GlyphData &operator=(const GlyphData &) = default;
	~GlyphData() {}

	// Reads one glyph record at the stream's position: code (byte), width and height
	// (little-endian 16-bit), then width x height pixel bytes row by row. Returns the number of
	// pixel bytes read; a short read leaves the rest of the pixels 0.
	uint32 readFromMemory(Common::SeekableReadStream *stream);
	uint32 readFromeFile(Common::File &file);
};

// The glyphs of a font by character code, for drawing or measuring many characters at once:
// the first of the table's first count glyphs with a code wins, as in Text::glyphFor.
class GlyphIndex {
public:
	GlyphIndex(const GlyphData *table, uint16 count);
	const GlyphData *operator[](char c) const { return _byCode[(byte)c]; }

private:
	const GlyphData *_byCode[256];
};

class Text {
public:
	static const uint16 kFontSlots = 256;
	static const uint16 kDialogueFont = 0;
	static const uint16 kInterfaceFont = 256;
	static const uint16 kOverlayFont = 512;

	GlyphData _glyphs[3 * 256];
	uint16 _dialogueGlyphCount;  // 79 in a new Text
	uint16 _dialogueFontHeight;
	uint16 _overlayGlyphCount;
	uint16 _overlayFontHeight;
	uint16 _interfaceGlyphCount;
	uint16 _interfaceFontHeight;
	uint16 _planarLineHeight;    // dialogue line height of the planar-disk data; 0 for none
	// Moved by everything that writes glyphs into the tables' first count places (a font read or
	// copied, a glyph changed in place; a glyph added past the count moves the count): a line
	// drawn again is known to look as before by its characters, its font's place and count and
	// this number, without its glyphs read again.
	uint32 _glyphWrites;

	Text();

	void glyphsWritten() { _glyphWrites++; }
	// Whether table is one of the three fonts' tables (its glyphs counted by _glyphWrites).
	bool holdsFont(const GlyphData *table) const {
		return table == _glyphs + kDialogueFont || table == _glyphs + kInterfaceFont || table == _glyphs + kOverlayFont;
	}
	// The index of one of the three fonts' first count glyphs, and the widest of them (see
	// widestGlyph), made again only after a counted write or for another count; null for a
	// table that is none of the fonts.
	const GlyphIndex *fontIndex(const GlyphData *table, uint16 count, int *widest = nullptr) const;

	// The first of the first count glyphs of table whose code is c, copied to out.
	bool findGlyph(char c, GlyphData &out, const GlyphData *table, uint16 count) const;
	bool findGlyph(char c, GlyphData &out) const;
	// The same without copying; null when there is none.
	const GlyphData *glyphFor(char c, const GlyphData *table, uint16 count) const;

	// Width of s in the dialogue font: a glyph takes its width + 1; a character without one
	// takes the widest glyph among the string's own characters (0 when none has a glyph).
	int measureString(const Common::String &s) const;
	// Width of s in the given font: a character without a glyph takes the widest of the font's
	// first count glyphs, at least 1.
	int measureString(const Common::String &s, const GlyphData *table, uint16 count) const;
	// The widest line in the dialogue font; -1 for no lines.
	int measureStrings(const Common::Array<Common::String> &lines) const;
	// The same with the dialogue font's index made already.
	static int measureStrings(const Common::Array<Common::String> &lines, const GlyphIndex &dialogueFont);
	int measureStringsVertically(const Common::Array<Common::String> &lines, int lineHeight) const;

	// The widest of the first count glyphs of table, at least 1.
	static int widestGlyph(const GlyphData *table, uint16 count);

	const GlyphData *dialogueFont() const { return _glyphs + kDialogueFont; }
	const GlyphData *interfaceFont() const { return _glyphs + kInterfaceFont; }
	const GlyphData *overlayFont() const { return _glyphs + kOverlayFont; }

	// Completes the dialogue font after loading: a ";" made of "," and ":" and the 8-pixel
	// fallback letters the font lacks.
	void addDialogueFontFallbacks();
	// Completes an overlay font of exactly the 26 capitals (15 x 18 each): accented capitals
	// and lower-case letters drawn like the capitals.
	void addIntroFontFallbacks();

private:
	struct MadeIndex {
		const Text *owner = nullptr; // a copied Text makes its own
		uint16 count = 0;
		uint32 writes = 0;
		int widest = 1;
		GlyphIndex index{nullptr, 0};
	};
	mutable MadeIndex _madeIndexes[3];
};

} // End of namespace Tovan

#endif
