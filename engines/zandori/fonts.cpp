// The small font is 2048 bytes at 36658 of "ORMUND.4"; the large font 4800 bytes at 32200 of
// "ORMUND.7".

#include "zandori/fonts.h"

#include "common/file.h"
#include "graphics/surface.h"

namespace Zandori {

namespace {

const uint32 kSmallOffset = 36658, kSmallBytes = 2048;
const uint32 kLargeOffset = 32200, kLargeBytes = 4800;
const int kLargeGlyphs = 100;

bool readFontBytes(const Common::String &fileName, uint32 offset, uint32 length, ByteBuffer &out) {
	Common::File file;
	// The sum is made in 64 bits. The small font needs a file of at least 36658 + 2048 = 38706
	// bytes.
	if (!file.open(Common::Path(fileName)) || file.size() < (int64)offset + length)
		return false;
	out.resize(length);
	file.seek(offset, SEEK_SET);
	return file.read(out.data(), length) == length;
}

// Drops pixels outside the surface, so callers may draw glyphs that hang over an edge. It writes
// one byte per pixel, as an 8-bit surface needs.
void setPixel(Graphics::Surface *dst, int x, int y, uint32 color) {
	if (x >= 0 && y >= 0 && x < dst->w && y < dst->h)
		*(byte *)dst->getBasePtr(x, y) = (byte)color;
}

} // End of anonymous namespace

bool SmallFont::load(const Common::String &fileName) {
	ByteBuffer bytes;
	// Reading into a local buffer keeps the glyphs already loaded when this load fails.
	if (!readFontBytes(fileName, kSmallOffset, kSmallBytes, bytes))
		return false;
	_glyphs = bytes;
	return true;
}

void SmallFont::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (_glyphs.size() < kSmallBytes || chr > 255)
		return;
	for (int r = 0; r < 8; r++) {
		const byte bits = _glyphs[chr * 8 + r];
		for (int c = 0; c < 8; c++)
			if (bits & (0x80 >> c))
				setPixel(dst, x + c, y + r, color);
	}
}

void DoubleSmallFont::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (_glyphs.size() < kSmallBytes || chr > 255)
		return;
	for (int r = 0; r < 8; r++) {
		const byte bits = _glyphs[chr * 8 + r];
		const int row = y + 2 * r;
		// A pair of rows is left out whole when its lower row falls below the surface. At the top,
		// row -1 passes, and setPixel then draws only the lower row, 0.
		if (row + 1 < 0 || row + 1 >= dst->h)
			continue;
		for (int c = 0; c < 8; c++) {
			if (bits & (0x80 >> c)) {
				setPixel(dst, x + c, row, color);
				setPixel(dst, x + c, row + 1, color);
			}
		}
	}
}

bool LargeFont::load(const Common::String &fileName) {
	ByteBuffer bytes;
	if (!readFontBytes(fileName, kLargeOffset, kLargeBytes, bytes))
		return false;
	setGlyphs(bytes.data());
	return true;
}

void LargeFont::setGlyphs(const byte *data) {
	// resize fills only the elements it adds, so the old cells must go first for each cell to
	// start at 0.
	_cells.clear();
	_cells.resize(kLargeGlyphs * kCellW * kCellH, 0);
	for (int g = 0; g < kLargeGlyphs; g++) {
		byte *cell = _cells.data() + g * kCellW * kCellH;
		const byte *glyph = data + g * 48;
		for (int r = 0; r < 24; r++) {
			// The top 12 of the 16 bits are pixels. Bit 0x8000 lands in column 1 and glyph row 0
			// in cell row 1, which leaves a one-pixel border for the outline.
			const uint32 bits = (uint32)glyph[2 * r] << 8 | glyph[2 * r + 1];
			for (int j = 0; j < 12; j++)
				if (bits & (0x8000 >> j))
					cell[(r + 1) * kCellW + j + 1] = 2;
		}
		// Runs after the whole glyph is in place. Only cells holding 0 become 1, so the outline
		// never covers the glyph, and since only 2 spreads, it stays one pixel thick.
		for (int r = 0; r < kCellH; r++) {
			for (int c = 0; c < kCellW; c++) {
				if (cell[r * kCellW + c] != 2)
					continue;
				for (int dr = -1; dr <= 1; dr++) {
					for (int dc = -1; dc <= 1; dc++) {
						const int rr = r + dr, cc = c + dc;
						if (rr >= 0 && cc >= 0 && rr < kCellH && cc < kCellW && cell[rr * kCellW + cc] == 0)
							cell[rr * kCellW + cc] = 1;
					}
				}
			}
		}
	}
}

void LargeFont::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (_cells.empty() || chr < 32 || chr > 131)
		return;
	// Character 32 is cell 0, so 65 is cell 33 and 131 the last, 99. Cells are 14 wide but the
	// advance is 13, so neighbours share one column.
	const byte *cell = _cells.data() + (chr - 32) * kCellW * kCellH;
	for (int r = 0; r < kCellH; r++) {
		for (int c = 0; c < kCellW; c++) {
			const byte v = cell[r * kCellW + c];
			if (v == 1)
				setPixel(dst, x + c, y + r, 0);
			else if (v == 2)
				setPixel(dst, x + c, y + r, color);
		}
	}
}

} // End of namespace Zandori
