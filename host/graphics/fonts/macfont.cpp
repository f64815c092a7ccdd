#include "graphics/fonts/macfont.h"

#include "common/endian.h"
#include <cstring>
#include "common/textconsole.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

const uint32 kRecordSize = 26;       // 13 words
const uint32 kOwTLocPosition = 16;   // owTLoc counts words from its own position
const int kFontDepthMask = 0x000C;   // fontType bits of colour fonts (more than one bit a pixel)

} // End of anonymous namespace

bool MacFONTFont::loadFont(Common::SeekableReadStream &stream, int size, int style) {
	_loaded = false;
	int64 start = stream.pos();
	int64 avail = stream.size() - start;
	if (avail < (int64)kRecordSize)
		return false;
	byte rec[kRecordSize];
	if (stream.read(rec, kRecordSize) != kRecordSize)
		return false;
	int fontType = READ_BE_UINT16(rec);
	int firstChar = (int16)READ_BE_UINT16(rec + 2);
	int lastChar = (int16)READ_BE_UINT16(rec + 4);
	int widMax = (int16)READ_BE_UINT16(rec + 6);
	int kernMax = (int16)READ_BE_UINT16(rec + 8);
	int nDescent = (int16)READ_BE_UINT16(rec + 10);
	int fRectWidth = (int16)READ_BE_UINT16(rec + 12);
	int fRectHeight = (int16)READ_BE_UINT16(rec + 14);
	uint32 owTLoc = READ_BE_UINT16(rec + 16);
	int ascent = (int16)READ_BE_UINT16(rec + 18);
	int descent = (int16)READ_BE_UINT16(rec + 20);
	int leading = (int16)READ_BE_UINT16(rec + 22);
	int rowWords = (int16)READ_BE_UINT16(rec + 24);

	if ((fontType & kFontDepthMask) != 0)
		return false; // only one-bit images are drawn
	if (firstChar < 0 || lastChar > 255 || firstChar > lastChar || fRectHeight <= 0 || rowWords < 0)
		return false;
	if (nDescent > 0)
		owTLoc |= (uint32)nDescent << 16;

	// Positions are worked out in 64 bits: with a high word the width table's may lie past 4 GB.
	const uint32 entries = (uint32)(lastChar - firstChar + 3);
	const uint64 imageBytes = (uint64)rowWords * 2 * (uint64)fRectHeight;
	const uint64 locEnd = kRecordSize + imageBytes + entries * 2;
	const uint64 owEnd = kOwTLocPosition + (uint64)owTLoc * 2 + entries * 2;
	// The offset/width table follows the location table: one over the image or the locations
	// would read their words as widths.
	const uint64 owStart = owEnd - entries * 2;
	if ((int64)MAX(locEnd, owEnd) > avail || owStart < locEnd)
		return false;
	const uint32 locPos = (uint32)(kRecordSize + imageBytes);
	const uint32 owPos = (uint32)(kOwTLocPosition + (uint64)owTLoc * 2);
	const uint32 needed = (uint32)MAX(locEnd, owEnd);

	Common::Array<byte> data(needed);
	memcpy(data.data(), rec, kRecordSize);
	if (stream.read(data.data() + kRecordSize, needed - kRecordSize) != needed - kRecordSize)
		return false;

	Common::Array<uint16> bits(imageBytes / 2);
	for (uint32 i = 0; i < bits.size(); i++)
		bits[i] = READ_BE_UINT16(data.data() + kRecordSize + i * 2);

	const uint32 rowBits = (uint32)rowWords * 16;
	Common::Array<Glyph> glyphs(entries - 1);
	Common::Array<byte> present(entries - 1);
	for (uint32 i = 0; i + 1 < entries; i++) {
		uint32 loc = READ_BE_UINT16(data.data() + locPos + i * 2);
		uint32 next = READ_BE_UINT16(data.data() + locPos + (i + 1) * 2);
		uint16 ow = READ_BE_UINT16(data.data() + owPos + i * 2);
		// The locations never run backwards (a missing character repeats the next one) and
		// every image lies inside the rows.
		if (next < loc || next > rowBits)
			return false;
		if (ow == 0xFFFF) {
			present[i] = 0;
			continue;
		}
		present[i] = 1;
		glyphs[i].bitOffset = (int)loc;
		glyphs[i].imageWidth = (int)(next - loc);
		glyphs[i].kernOffset = kernMax + (ow >> 8);
		glyphs[i].advance = ow & 0xFF;
	}

	_fontType = fontType;
	_firstChar = firstChar;
	_lastChar = lastChar;
	_widMax = widMax;
	_kernMax = kernMax;
	_fRectWidth = fRectWidth;
	_fRectHeight = fRectHeight;
	_ascent = ascent;
	_descent = descent;
	_leading = leading;
	_rowWords = rowWords;
	_bits = bits;
	_glyphs = glyphs;
	_present = present;
	_size = size;
	_style = style;
	_loaded = true;
	return true;
}

const MacFONTFont::Glyph *MacFONTFont::findGlyph(uint32 chr) const {
	if (!_loaded)
		return nullptr;
	uint32 missing = (uint32)(_lastChar - _firstChar + 1);
	uint32 i = missing;
	if (chr >= (uint32)_firstChar && chr <= (uint32)_lastChar && _present[chr - (uint32)_firstChar])
		i = chr - (uint32)_firstChar;
	return _present[i] ? &_glyphs[i] : nullptr;
}

bool MacFONTFont::pixelAt(int bitX, int row) const {
	uint16 word = _bits[(uint32)(row * _rowWords + (bitX >> 4))];
	return (word & (0x8000 >> (bitX & 15))) != 0;
}

int MacFONTFont::getCharWidth(uint32 chr) const {
	const Glyph *g = findGlyph(chr);
	return g ? g->advance : 0;
}

Common::Rect MacFONTFont::getBoundingBox(uint32 chr) const {
	const Glyph *g = findGlyph(chr);
	if (!g)
		return Common::Rect();
	return Common::Rect((int16)g->kernOffset, 0, (int16)(g->kernOffset + g->imageWidth), (int16)_fRectHeight);
}

void MacFONTFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	const Glyph *g = findGlyph(chr);
	if (!g || !dst || !dst->getPixels())
		return;
	const int bpp = dst->format.bytesPerPixel;
	// Only the rows and columns that land on the surface are looked at: a glyph may be as wide
	// as its 16-bit locations allow and the font as tall as its record says, and walking the rest
	// of them for every character drawn would cost that on each frame.
	const int64 left = (int64)x + g->kernOffset;
	const int64 rowBegin = MAX<int64>(0, -(int64)y);
	const int64 rowEnd = MIN<int64>(_fRectHeight, (int64)dst->h - y);
	const int64 colBegin = MAX<int64>(0, -left);
	const int64 colEnd = MIN<int64>(g->imageWidth, (int64)dst->w - left);
	for (int64 row = rowBegin; row < rowEnd; row++) {
		for (int64 col = colBegin; col < colEnd; col++) {
			_drawSteps++;
			if (pixelAt(g->bitOffset + (int)col, (int)row))
				writePixelValue((byte *)dst->getBasePtr((int)(left + col), (int)(y + row)), bpp, color);
		}
	}
}

} // End of namespace Graphics
