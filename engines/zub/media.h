#ifndef ZUB_MEDIA_H
#define ZUB_MEDIA_H

// Pictures, picture archives, the bitmap fonts and the Mac blits.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"

namespace Common {
class SeekableReadStream;
}

namespace Zub {

// One picture: flags (high byte: the key colour of transparent pixels), an anchor and its
// 8-bit pixels.
struct Picture {
	uint16 flags = 0;
	Common::Point anchor;
	Graphics::ManagedSurface surface;

	byte keyColour() const { return (byte)(flags >> 8); }
	int16 width() const { return surface.w; }
	int16 height() const { return surface.h; }
};

// A numbered collection of pictures.
//
// File form (all numbers little-endian): "ZDBD", count (16 bits), then per entry flags (16),
// anchor x and y (signed 16), width and height (16 each, at most 1024) and width x height pixel
// bytes, row by row; the file ends with the last entry.
class DBDArchive {
public:
	// Reads an archive file; false (and the archive left empty) when it is malformed.
	bool load(Common::SeekableReadStream &stream);
	bool loadFile(const Common::String &name);
	void add(const Picture &picture) { _entries.push_back(picture); }
	void clear() { _entries.clear(); }

	// Picture number n (1-based, entry n - 1); false when there is none.
	bool getPicture(uint n, Picture &picture) const;
	// Entry i (0-based); false when there is none.
	bool loadEntry(uint i, Picture &picture) const;
	// The entry itself, or null.
	const Picture *entry(uint i) const { return i < _entries.size() ? &_entries[i] : nullptr; }
	uint size() const { return _entries.size(); }

private:
	Common::Array<Picture> _entries;
};

// A bitmap font of glyphs up to 16 pixels wide.
//
// File form (little-endian): "ZFNT", height (byte, 1 to 32), first character (byte), character
// count (byte), then per character its advance (byte, at most 16) and `height` rows of 16 bits,
// bit m of a row being column m from the left; the file ends with the last character.
//
// Wrapping: a text breaks into lines at blanks; a word goes on the current line when it fits
// within the width together with the blank before it, else it starts a new line; a word wider
// than the width stands alone on its line. A line feed ends a line.
class ZUBFont {
public:
	virtual ~ZUBFont() {}
	bool load(Common::SeekableReadStream &stream);
	bool loadFile(const Common::String &name);
	// Sets the font from glyph rows directly (tests and the builders of game files).
	void setGlyphs(int height, byte firstChar, const Common::Array<byte> &advances, const Common::Array<uint16> &rows);

	bool isLoaded() const { return _height > 0; }
	int height() const { return _height; }
	// Virtual so that a test can count the widths a wrap asks for.
	virtual int charWidth(byte c) const;
	int stringWidth(const Common::String &text) const;
	// The lines of a text wrapped within width.
	Common::Array<Common::String> wrap(const Common::String &text, int width) const;
	void drawString(Graphics::ManagedSurface &surface, int x, int y, const Common::String &text, byte colour) const;
	// Word-wrapped drawing at the font's height plus one pixel a line.
	void drawWordWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
	                     byte colour) const;
	// The Mac form: inset by 5 pixels on the left and at the top (and by 10 in width), at
	// lineHeight pixels a line.
	void drawMacWordWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
	                        byte colour, int lineHeight) const;

private:
	void drawWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
	                 byte colour, int lineHeight) const;
	int _height = 0;
	byte _first = 0;
	Common::Array<byte> _advances;
	Common::Array<uint16> _rows;
};

// The current palette's white and black for the Mac blits.
struct MacColourMap {
	byte white = 0;
	byte black = 255;
};

// The current screen palette's index of white (preferring 0) and of black (preferring 255).
MacColourMap getMacSpritePaletteMap();
// The map of a palette of 256 colours.
MacColourMap macColourMapOf(const byte *palette);

// Mac masked blit: the picture's key-colour pixels are left out, colours 0 and 255 go through
// the map (the current palette's when none), clipped to the target.
void blitMacMaskedSurface(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored);
void blitMacMaskedSurface(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored,
                          const MacColourMap &map);
// Key-colour blit, clipped to the target.
void blitKeyed(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored = false);
// Maps every pixel of colour 0 or 255 through the map.
void remapMacSurfaceEndpoints(Graphics::ManagedSurface &surface, const MacColourMap &map);
// Fades the screen palette to black in 16 steps of stepDelay ms.
void fadeCurrentPaletteToBlack(uint stepDelay);

} // End of namespace Zub

#endif
