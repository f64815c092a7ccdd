/*
 * Reads pictures and bitmap fonts from files and draws them on 8-bit surfaces, with the Mac colour
 * handling that goes with them. Both loaders check counts and sizes against the stream and take
 * the new content over only at the end, so a failed load leaves the object empty. Text is first
 * split into lines by wrap, then drawn glyph by glyph with drawString. The blits share one routine
 * that skips the key colour and, for the Mac, sends colours 0 and 255 through a MacColourMap.
 */
#include "zub/media.h"

#include "common/file.h"
#include "common/system.h"
#include "graphics/palette.h"

namespace Zub {

namespace {

const uint kMaxPictureSide = 1024;

} // End of anonymous namespace

bool DBDArchive::load(Common::SeekableReadStream &stream) {
	_entries.clear();
	byte magic[4];
	if (stream.read(magic, 4) != 4 || memcmp(magic, "ZDBD", 4) != 0)
		return false;
	const uint count = stream.readUint16LE();
	if (stream.eos() || stream.err())
		return false;
	Common::Array<Picture> entries;
	for (uint i = 0; i < count; i++) {
		byte head[10];
		if (stream.read(head, sizeof(head)) != sizeof(head))
			return false;
		const uint w = READ_LE_UINT16(head + 6);
		const uint h = READ_LE_UINT16(head + 8);
		// The pixels must still be in the stream before a surface is made for them: 1000 x 1000
		// with 500 bytes left fails here, with no memory taken.
		if (w > kMaxPictureSide || h > kMaxPictureSide || (int64)w * h > stream.size() - stream.pos())
			return false;
		Picture p;
		p.flags = READ_LE_UINT16(head);
		p.anchor = Common::Point(READ_LE_INT16(head + 2), READ_LE_INT16(head + 4));
		p.surface.create((int16)w, (int16)h);
		// Read by rows, as a surface's pitch may be wider than w.
		for (uint y = 0; y < h; y++) {
			if (stream.read(p.surface.getBasePtr(0, (int)y), w) != w)
				return false;
		}
		entries.push_back(p);
	}
	// The file ends with its last entry: bytes after it are entries the count left out.
	if (stream.pos() != stream.size())
		return false;
	_entries = entries;
	return true;
}

bool DBDArchive::loadFile(const Common::String &name) {
	Common::File f;
	if (!f.open(Common::Path(name)))
		return false;
	return load(f);
}

bool DBDArchive::getPicture(uint n, Picture &picture) const {
	if (n == 0)
		return false;
	return loadEntry(n - 1, picture);
}

bool DBDArchive::loadEntry(uint i, Picture &picture) const {
	if (i >= _entries.size())
		return false;
	picture = _entries[i];
	return true;
}

// --- ZUBFont ---

bool ZUBFont::load(Common::SeekableReadStream &stream) {
	*this = ZUBFont();
	byte head[7];
	if (stream.read(head, sizeof(head)) != sizeof(head) || memcmp(head, "ZFNT", 4) != 0)
		return false;
	const int height = head[4];
	const byte first = head[5];
	const uint count = head[6];
	// Character codes end at 255: first 32 with count 224 just fits, 225 does not.
	if (height < 1 || height > 32 || first + count > 256)
		return false;
	Common::Array<byte> advances;
	Common::Array<uint16> rows;
	for (uint c = 0; c < count; c++) {
		const byte advance = stream.readByte();
		if (stream.eos() || advance > 16)
			return false;
		advances.push_back(advance);
		// Each glyph takes height words, so glyph k starts at row k * height, as drawString
		// expects.
		for (int y = 0; y < height; y++)
			rows.push_back(stream.readUint16LE());
		if (stream.eos() || stream.err())
			return false;
	}
	// The file ends with its last character: bytes after it are characters the count left out.
	if (stream.pos() != stream.size())
		return false;
	setGlyphs(height, first, advances, rows);
	return true;
}

bool ZUBFont::loadFile(const Common::String &name) {
	Common::File f;
	if (!f.open(Common::Path(name)))
		return false;
	return load(f);
}

void ZUBFont::setGlyphs(int height, byte firstChar, const Common::Array<byte> &advances, const Common::Array<uint16> &rows) {
	_height = height;
	_first = firstChar;
	_advances = advances;
	_rows = rows;
	// Missing rows are filled up, so that drawString can index each glyph that has an advance.
	if (_rows.size() < _advances.size() * (uint)_height)
		_rows.resize(_advances.size() * (uint)_height);
}

int ZUBFont::charWidth(byte c) const {
	if (c < _first || c - _first >= (int)_advances.size())
		return 0;
	return _advances[c - _first];
}

int ZUBFont::stringWidth(const Common::String &text) const {
	int w = 0;
	// The byte cast keeps codes above 127 from turning negative where char is signed.
	for (uint i = 0; i < text.size(); i++)
		w += charWidth((byte)text[i]);
	return w;
}

// Width 50, blank 4 and words of 20, 20 and 10: the second word ends at 44 and fits, the third
// would end at 58 and starts a new line. Runs of blanks count as one.
Common::Array<Common::String> ZUBFont::wrap(const Common::String &text, int width) const {
	// Each word is measured once and the line's width carried along: a line of words and blanks
	// that take no width never fills, and measuring it again for each word would take time
	// growing with the square of the text.
	Common::Array<Common::String> lines;
	Common::String line;
	int lineWidth = 0;
	const int blank = charWidth(' ');
	uint i = 0;
	bool pending = false; // a line was begun (possibly empty after a line feed)
	while (i < text.size()) {
		// Two line feeds in a row give an empty line, but one at the very end adds none after it.
		if (text[i] == '\n') {
			lines.push_back(line);
			line.clear();
			lineWidth = 0;
			pending = false;
			i++;
			continue;
		}
		if (text[i] == ' ') {
			i++;
			continue;
		}
		uint j = i;
		while (j < text.size() && text[j] != ' ' && text[j] != '\n')
			j++;
		const Common::String word(text.c_str() + i, j - i);
		const int wordWidth = stringWidth(word);
		// The first word of a line is taken without a width test; were it tested, a word wider
		// than the width would push an empty line first.
		if (line.empty() && !pending) {
			line = word;
			lineWidth = wordWidth;
		} else if (lineWidth + blank + wordWidth <= width) {
			line += ' ';
			line += word;
			lineWidth += blank + wordWidth;
		} else {
			lines.push_back(line);
			line = word;
			lineWidth = wordWidth;
		}
		pending = true;
		i = j;
	}
	if (pending || !line.empty())
		lines.push_back(line);
	return lines;
}

void ZUBFont::drawString(Graphics::ManagedSurface &surface, int x, int y, const Common::String &text, byte colour) const {
	// Characters only move right: those from the surface's right edge on cannot show.
	for (uint i = 0; i < text.size() && x < surface.w; i++) {
		const byte c = (byte)text[i];
		const int advance = charWidth(c);
		// A width above 0 also proves that c is in the font, so the row index holds; other
		// characters are skipped without moving on.
		if (advance) {
			const uint16 *rows = &_rows[(c - _first) * (uint)_height];
			for (int row = 0; row < _height; row++) {
				for (int col = 0; col < 16; col++) {
					if (rows[row] & (1u << col))
						surface.setPixel(x + col, y + row, colour);
				}
			}
		}
		x += advance;
	}
}

void ZUBFont::drawWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
                          byte colour, int lineHeight) const {
	if (!isLoaded())
		return;
	const Common::Array<Common::String> lines = wrap(text, width);
	// Lines from the surface's bottom on cannot show: a long text is not drawn glyph by glyph
	// below it.
	for (uint i = 0; i < lines.size() && y + (int64)i * lineHeight < surface.h; i++)
		drawString(surface, x, y + (int)i * lineHeight, lines[i], colour);
}

void ZUBFont::drawWordWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
                              byte colour) const {
	drawWrapped(surface, x, y, width, text, colour, _height + 1);
}

void ZUBFont::drawMacWordWrapped(Graphics::ManagedSurface &surface, int x, int y, int width, const Common::String &text,
                                 byte colour, int lineHeight) const {
	drawWrapped(surface, x + 5, y + 5, width - 10, text, colour, lineHeight);
}

// --- Mac colours and blits ---

MacColourMap macColourMapOf(const byte *pal) {
	MacColourMap map;
	auto is = [&](int i, byte v) { return pal[i * 3] == v && pal[i * 3 + 1] == v && pal[i * 3 + 2] == v; };
	// Index 0 is kept when it is already white; otherwise the lowest white index wins, and with no
	// white at all the default 0 stays. Black works the same way, with 255 as its default.
	if (!is(0, 255)) {
		for (int i = 1; i < 256; i++) {
			if (is(i, 255)) {
				map.white = (byte)i;
				break;
			}
		}
	}
	if (!is(255, 0)) {
		for (int i = 0; i < 255; i++) {
			if (is(i, 0)) {
				map.black = (byte)i;
				break;
			}
		}
	}
	return map;
}

MacColourMap getMacSpritePaletteMap() {
	byte pal[768];
	g_system->getPaletteManager()->grabPalette(pal, 0, 256);
	return macColourMapOf(pal);
}

namespace {

void blitPicture(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored,
                 const MacColourMap *map) {
	const Graphics::ManagedSurface &src = picture.surface;
	const byte key = picture.keyColour();
	for (int sy = 0; sy < src.h; sy++) {
		const int dy = y + sy;
		if (dy < 0 || dy >= surface.h)
			continue;
		const byte *row = (const byte *)src.getBasePtr(0, sy);
		for (int sx = 0; sx < src.w; sx++) {
			// Mirrored, a picture 10 wide puts its column 0 at x + 9.
			const int dx = x + (mirrored ? src.w - 1 - sx : sx);
			if (dx < 0 || dx >= surface.w)
				continue;
			// The key is compared with the picture's own pixel, before the map, so a mapped colour
			// equal to the key is still drawn.
			byte c = row[sx];
			if (c == key)
				continue;
			if (map)
				c = c == 0 ? map->white : c == 255 ? map->black : c;
			*(byte *)surface.getBasePtr(dx, dy) = c;
		}
	}
	// The pixels were written through pointers, which the surface does not notice, so the changed
	// part is reported here.
	const Common::Rect changed = Common::Rect((int16)x, (int16)y, (int16)(x + src.w), (int16)(y + src.h)).findIntersectingRect(surface.getBounds());
	if (!changed.isEmpty())
		surface.addDirtyRect(changed);
}

} // End of anonymous namespace

void blitMacMaskedSurface(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored) {
	blitMacMaskedSurface(surface, picture, x, y, mirrored, getMacSpritePaletteMap());
}

void blitMacMaskedSurface(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored,
                          const MacColourMap &map) {
	blitPicture(surface, picture, x, y, mirrored, &map);
}

void blitKeyed(Graphics::ManagedSurface &surface, const Picture &picture, int x, int y, bool mirrored) {
	blitPicture(surface, picture, x, y, mirrored, nullptr);
}

// No key colour is left out here. Each pixel is mapped once, so with white at 255 a 0 becomes 255
// and is not then turned into black.
void remapMacSurfaceEndpoints(Graphics::ManagedSurface &surface, const MacColourMap &map) {
	for (int y = 0; y < surface.h; y++) {
		byte *row = (byte *)surface.getBasePtr(0, y);
		for (int x = 0; x < surface.w; x++) {
			if (row[x] == 0)
				row[x] = map.white;
			else if (row[x] == 255)
				row[x] = map.black;
		}
	}
}

void fadeCurrentPaletteToBlack(uint stepDelay) {
	byte start[768], now[768];
	g_system->getPaletteManager()->grabPalette(start, 0, 256);
	// Each step is scaled from the starting palette, so rounding does not add up: 200 goes to 187,
	// 175 and so on to 0. The call blocks for 16 delays.
	for (int step = 15; step >= 0; step--) {
		for (int i = 0; i < 768; i++)
			now[i] = (byte)(start[i] * step / 16);
		g_system->getPaletteManager()->setPalette(now, 0, 256);
		g_system->updateScreen();
		g_system->delayMillis(stepDelay);
	}
}

} // End of namespace Zub
