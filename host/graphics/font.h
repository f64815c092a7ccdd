#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "common/types.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/rect.h"

namespace Graphics {

struct Surface;
class ManagedSurface;

// Horizontal alignment of drawString within its field. The host has no right-to-left text, so
// start means left and end means right.
enum TextAlign {
	kTextAlignInvalid = 0, // treated as left
	kTextAlignStart = 1,
	kTextAlignLeft = 2,
	kTextAlignCenter = 3,
	kTextAlignEnd = 4,
	kTextAlignRight = 5
};

// Mode bits of wordWrapText:
enum WordWrapMode {
	// No bit: lines break only at spaces; spaces at the end of a broken line are dropped, and a
	// '\n' is measured like any other character.
	kWordWrapDefault = 0,
	// Keep the spaces at the end of broken lines.
	kWordWrapAllowTrailingWhitespace = 1 << 0,
	// Also break at every '\n' (which is not part of any line; "a\n\nb" gives "a", "", "b").
	kWordWrapOnExplicitNewLines = 1 << 1
	// Other bits are reserved and ignored. A word wider than the whole width is always split
	// between characters (at least one character a line).
};

// A font: measuring and drawing characters. Subclasses give the metrics and draw single
// characters; the base measures, aligns, draws and wraps whole strings with them.
class Font {
public:
	Font() {}
	virtual ~Font() {}

	virtual int getFontHeight() const = 0;
	virtual Common::String getFontName() const { return Common::String(); }
	// Pixels above the baseline; the height by default.
	virtual int getFontAscent() const;
	// Pixels below the baseline; 0 by default.
	virtual int getFontDescent() const;
	// Extra space between lines; 0 by default.
	virtual int getFontLeading() const;
	virtual int getMaxCharWidth() const = 0;
	virtual int getCharWidth(uint32 chr) const = 0;
	// Extra advance between two characters; 0 by default.
	virtual int getKerningOffset(uint32 left, uint32 right) const;
	// Pixels a character covers relative to its drawing position; (0, 0, width, height) by default.
	virtual Common::Rect getBoundingBox(uint32 chr) const;
	// Draws one character with its top left corner at (x, y), clipped to the surface.
	virtual void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const = 0;
	// Draws on the managed surface's pixels and reports the character's box dirty.
	virtual void drawChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const;
	// Anti-aliased drawing; bitmap fonts draw as drawChar.
	virtual void drawAlphaChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const;
	virtual void drawAlphaChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const;

	// Sum of the characters' widths and kerning offsets. Bytes of a String count as code points.
	int getStringWidth(const Common::String &str) const;
	int getStringWidth(const Common::U32String &str) const;
	// A plain C string counts as bytes, like a String.
	int getStringWidth(const char *str) const { return getStringWidth(Common::String(str)); }

	// Where the end of str that fits in w pixels starts: the first character from which the
	// rest is no wider than w, at most the last one (0 for an empty str).
	uint32 getFittingEndStart(const Common::U32String &str, int w) const;

	// The area drawString would cover for the same arguments.
	Common::Rect getBoundingBox(const Common::String &str, int x = 0, int y = 0, const int w = 0,
	                            TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	Common::Rect getBoundingBox(const Common::U32String &str, int x = 0, int y = 0, const int w = 0,
	                            TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	Common::Rect getBoundingBox(const char *str, int x = 0, int y = 0, const int w = 0, TextAlign align = kTextAlignLeft,
	                            int deltax = 0, bool useEllipsis = false) const {
		return getBoundingBox(Common::String(str), x, y, w, align, deltax, useEllipsis);
	}

	// Draws one line of text in the field of width w starting at x (w <= 0: no field, the text
	// starts at x). The text is aligned within the field; a text wider than the field is drawn
	// from its left edge, and with useEllipsis it is cut to the longest start that fits followed
	// by "...". deltax shifts the text (scrolling). Only characters lying entirely inside the
	// field are drawn.
	void drawString(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	void drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	void drawString(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	void drawString(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
	void drawString(Surface *dst, const char *str, int x, int y, int w, uint32 color, TextAlign align = kTextAlignLeft,
	                int deltax = 0, bool useEllipsis = false) const {
		drawString(dst, Common::String(str), x, y, w, color, align, deltax, useEllipsis);
	}
	void drawString(ManagedSurface *dst, const char *str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const {
		drawString(dst, Common::String(str), x, y, w, color, align, deltax, useEllipsis);
	}

	// Breaks text into lines no wider than maxWidth (the first line has maxWidth - initWidth,
	// and when its first word does not fit there but fits a whole line, the first line is
	// empty). mode: WordWrapMode bits. Returns the width of the widest line.
	int wordWrapText(const Common::String &str, int maxWidth, Common::StringArray &lines, int initWidth = 0,
	                 uint32 mode = kWordWrapOnExplicitNewLines) const;
	int wordWrapText(const Common::U32String &str, int maxWidth, Common::U32StringArray &lines, int initWidth = 0,
	                 uint32 mode = kWordWrapOnExplicitNewLines) const;

	// Internal helpers shared by the String and U32String forms.
	int measure(const uint32 *chars, uint32 n) const;
	int layout(const uint32 *chars, uint32 n, int x, int w, TextAlign align, int deltax, bool useEllipsis,
	           Common::Array<uint32> &out) const;
};

} // End of namespace Graphics

#endif
