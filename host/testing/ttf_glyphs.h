#ifndef TESTING_TTF_GLYPHS_H
#define TESTING_TTF_GLYPHS_H

// Glyph bitmaps of a real TrueType face, for fixture builders that pack them into an engine's
// own font format:
//
//   Testing::RenderedFont font;
//   ASSERT_TRUE(Testing::renderTrueTypeFont("DejaVuSans.ttf", 12, Testing::printableAscii(), font));
//   for (const Testing::RenderedGlyph &g : font.glyphs) ... g.coverageAt(x, y) ...
//
// The face is found through the host's font archive (Debian's font folders) and rendered by the
// host's FreeType wrapper.

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/types.h"

namespace Testing {

// One character rendered, in pixels.
struct RenderedGlyph {
	uint32 code = 0;  // the character (a Latin-1 code point)
	int width = 0;    // the bitmap's size; a space has none
	int height = 0;
	int left = 0;     // from the pen to the bitmap's left column
	int top = 0;      // from the baseline up to the bitmap's top row
	int advance = 0;  // how far the pen moves on
	Common::Array<byte> coverage; // width x height, row by row: 0 (empty) to 255 (covered)

	// The coverage at (x, y) of the bitmap; 0 outside it.
	byte coverageAt(int x, int y) const;
	bool inkAt(int x, int y) const { return coverageAt(x, y) >= 128; }
};

// A set of rendered characters. ascent and descent are the reach of the set's ink above and
// below the baseline, so that a line of height() pixels holds every glyph whole.
struct RenderedFont {
	int ascent = 0;
	int descent = 0;
	Common::Array<RenderedGlyph> glyphs;

	int height() const { return ascent + descent; }
	// The glyph of a character; null when the set lacks it.
	const RenderedGlyph *glyph(uint32 code) const;
	// The sum of the advances of the text's characters (unknown ones count 0).
	int textWidth(const Common::String &text) const;
	// The glyph in a cell of cellWidth(g) x height() pixels, row by row, its baseline at row
	// ascent and its pen at column 0 (ink left of the pen is moved right into the cell).
	int cellWidth(const RenderedGlyph &g) const;
	Common::Array<byte> cell(const RenderedGlyph &g) const;
};

// The printable ASCII characters, space (32) to tilde (126).
Common::String printableAscii();
// Every character the texts use, once each, in code order, and the space.
Common::String charactersOf(const Common::StringArray &texts);

// Renders each of `characters` (bytes taken as Latin-1 code points) from the font file, with an
// em of pixelSize pixels. monochrome: hinted one-bit glyphs (coverage 0 or 255), else
// anti-aliased. False, with the reason in *error, when the file is not found or not a font, or
// the face lacks one of the characters.
bool renderTrueTypeFont(const Common::String &fileName, int pixelSize, const Common::String &characters,
                        RenderedFont &font, bool monochrome = true, Common::String *error = nullptr);

} // End of namespace Testing

#endif
