/*
 * Loads a bitmap font into memory and draws text with it. Loading checks the header and the
 * tables' places, then unpacks the bitmap to one byte per pixel in a strip that holds the glyphs
 * side by side. A character's width is the distance between its column and the next one's, and
 * drawing, measuring and wrapping rest on that one width. Characters the font lacks have width 0
 * and leave no trace. An object without a loaded font can still be asked to measure or draw: it
 * gives widths of 0.
 */
#include "frellington/font.h"

#include "common/file.h"
#include "common/textconsole.h"

namespace Frellington {

namespace {

// The header's fields the reader takes: the character codes at 36 to the glyph height at 82.
const int64 kHeaderFieldsStart = 36;
const int64 kHeaderFieldsEnd = 84;

} // End of anonymous namespace

GFTFont::GFTFont() : _firstChar(0), _lastChar(0), _rowBytes(0), _height(0) {
}

GFTFont::~GFTFont() {
}

void GFTFont::clear() {
	_firstChar = _lastChar = 0;
	_charOffsets.clear();
	_fontPixels.clear();
	_rowBytes = _height = 0;
}

void GFTFont::loadFromFile(const char *fileName) {
	Common::File file;
	if (!file.open(Common::Path(fileName)))
		error("GFTFont::loadFromFile() Could not open %s", fileName);
	if (!loadFromStream(file))
		error("%s: GFTFont::loadFromFile() invalid font", fileName);
}

// The old font is dropped first, and the new one is built in local arrays that are swapped in
// after the last check. A failure at any point therefore leaves an empty font, not a mixture.
bool GFTFont::loadFromStream(Common::SeekableReadStream &stream) {
	clear();
	const int64 size = stream.size();
	if (size < kHeaderFieldsEnd)
		return false;
	stream.seek(36);
	// The codes are stored in 16 bits, of which the low byte is kept.
	const uint8 first = (uint8)stream.readUint16LE();
	const uint8 last = (uint8)stream.readUint16LE();
	stream.seek(72);
	const uint32 offsetsPos = stream.readUint32LE();
	const uint32 bitmapPos = stream.readUint32LE();
	const int16 rowBytes = stream.readSint16LE();
	const int16 height = stream.readSint16LE();
	if (stream.err() || last < first || rowBytes <= 0 || height <= 0)
		return false;

	// Both tables must lie inside the file before anything is allocated.
	const uint32 offsetCount = (uint32)(last - first) + 2;
	// Worked out in 64 bits: a position close to the 32-bit limit plus a size would otherwise wrap
	// to a small number and pass the test below.
	const int64 bitmapBytes = (int64)rowBytes * height;
	if ((int64)offsetsPos + (int64)offsetCount * 2 > size || (int64)bitmapPos + bitmapBytes > size)
		return false;
	// Each table holds its own bytes: neither lies over the other or over the fields read above.
	auto overlaps = [](int64 a, int64 aSize, int64 b, int64 bSize) { return a < b + bSize && b < a + aSize; };
	if (overlaps(offsetsPos, (int64)offsetCount * 2, bitmapPos, bitmapBytes) ||
	    overlaps(offsetsPos, (int64)offsetCount * 2, kHeaderFieldsStart, kHeaderFieldsEnd - kHeaderFieldsStart) ||
	    overlaps(bitmapPos, bitmapBytes, kHeaderFieldsStart, kHeaderFieldsEnd - kHeaderFieldsStart))
		return false;

	Common::Array<uint16> offsets;
	// One entry for each character and one more to close the last: codes 32 to 126 are 95
	// characters and take 96 entries. getCharWidth() reads entry i + 1 and depends on it.
	offsets.resize(offsetCount);
	stream.seek(offsetsPos);
	for (uint32 i = 0; i < offsetCount; i++)
		offsets[i] = stream.readUint16LE();

	const int32 stripWidth = 8 * rowBytes;
	Common::Array<byte> pixels;
	pixels.resize((uint32)stripWidth * height);
	stream.seek(bitmapPos);
	// The highest bit is the leftmost pixel: a byte of 0xA0 becomes 1, 0, 1 and five zeros.
	for (int row = 0; row < height; row++) {
		byte *out = &pixels[(size_t)row * stripWidth];
		for (int b = 0; b < rowBytes; b++) {
			const byte v = stream.readByte();
			for (int bit = 0; bit < 8; bit++)
				*out++ = (v >> (7 - bit)) & 1;
		}
	}
	if (stream.err())
		return false;

	_firstChar = first;
	_lastChar = last;
	_charOffsets.swap(offsets);
	_fontPixels.swap(pixels);
	_rowBytes = rowBytes;
	_height = height;
	return true;
}

int GFTFont::getCharWidth(byte c) const {
	// The test for an empty table is needed beside the range: an empty font has 0 as both first
	// and last code, so character 0 would pass and read past the array.
	if (_charOffsets.empty() || c < _firstChar || c > _lastChar)
		return 0;
	const int i = c - _firstChar;
	// Columns 10 and 16 give a width of 6. A table that runs backwards gives 0 and not a negative
	// width, which would move the text to the left.
	const int width = (int)_charOffsets[i + 1] - (int)_charOffsets[i];
	return width > 0 ? width : 0;
}

int GFTFont::getTextWidth(const Common::String &text) const {
	int width = 0;
	// The cast matters where char is signed: codes above 127 would otherwise be negative.
	for (uint i = 0; i < text.size(); i++)
		width += getCharWidth((byte)text[i]);
	return width;
}

// Set pixels are written and the others left, so the background shows between the strokes. The
// full width is returned even if the glyph is clipped or there is no surface, which keeps the
// characters after it in their places.
int GFTFont::drawChar(Graphics::Surface *surface, byte c, int x, int y, byte colour) const {
	const int width = getCharWidth(c);
	if (width == 0 || !surface || !surface->pixels)
		return width;
	const int32 stripWidth = 8 * _rowBytes;
	const int start = _charOffsets[c - _firstChar];
	for (int row = 0; row < _height; row++) {
		const int py = y + row;
		if (py < 0 || py >= surface->h)
			continue;
		const byte *glyph = &_fontPixels[(size_t)row * stripWidth];
		byte *dst = (byte *)surface->getBasePtr(0, py);
		for (int col = 0; col < width; col++) {
			const int sx = start + col;
			const int px = x + col;
			// Columns past the strip hold no pixels.
			if (sx >= stripWidth)
				break;
			if (glyph[sx] && px >= 0 && px < surface->w)
				dst[px] = colour;
		}
	}
	return width;
}

void GFTFont::drawText(Graphics::Surface *surface, const Common::String &text, int x, int y, byte colour) const {
	drawRange(surface, text, 0, text.size(), x, y, colour);
}

int GFTFont::drawRange(Graphics::Surface *surface, const Common::String &text, uint from, uint to, int x, int y, byte colour) const {
	// The end is also held to the text's length, so a range that reaches too far stops at the last
	// character.
	for (uint i = from; i < to && i < text.size(); i++)
		x += drawChar(surface, (byte)text[i], x, y, colour);
	return x;
}

// The current line is text[q, p), with sum its width so far. With characters 5 wide and a width of
// 15, "ab cd" reaches the c with sum 15; 20 is too wide, so "ab" is drawn and the next line starts
// at the c. Each break moves q forward by at least one character, so the loop ends whatever the
// width.
void GFTFont::drawWrappedText(Graphics::Surface *surface, const Common::String &text, int x, int y, int width, byte colour) const {
	const uint len = text.size();
	uint p = 0, q = 0;
	int r = -1; // the last space seen in the current line
	int sum = 0;
	while (p < len) {
		if (p > q && text[p - 1] == ' ')
			r = (int)p - 1;
		const int w = getCharWidth((byte)text[p]);
		if (sum + w > width) {
			if (r >= (int)q) {
				// Break at the space, which is not drawn.
				drawRange(surface, text, q, (uint)r, x, y, colour);
				// p goes back to the start of the broken word, whose characters are measured again
				// for the new line.
				p = q = (uint)r + 1;
			} else if (p > q) {
				// A word wider than the line is broken before the character that overflows.
				drawRange(surface, text, q, p, x, y, colour);
				q = p;
			} else {
				// A single character wider than the line stands alone.
				drawRange(surface, text, q, p + 1, x, y, colour);
				p = q = p + 1;
			}
			r = -1;
			sum = 0;
			y += _height;
			// The character that did not fit has not been used up: it is measured again on the new
			// line, with sum back at 0.
			continue;
		}
		// The last line meets no overflow, so it is drawn here on reaching the final character.
		if (p + 1 == len) {
			drawRange(surface, text, q, p + 1, x, y, colour);
			return;
		}
		sum += w;
		p++;
	}
}

} // End of namespace Frellington
