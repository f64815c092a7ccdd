#include "graphics/bitmapfont.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

// 5 x 7 glyphs for codes 32..126, one byte per column from left to right; bit 0 is the top row.
const byte kGlyphs5x7[95][5] = {
	{0x00, 0x00, 0x00, 0x00, 0x00}, // ' '
	{0x00, 0x00, 0x5F, 0x00, 0x00}, // !
	{0x00, 0x07, 0x00, 0x07, 0x00}, // "
	{0x14, 0x7F, 0x14, 0x7F, 0x14}, // #
	{0x24, 0x2A, 0x7F, 0x2A, 0x12}, // $
	{0x23, 0x13, 0x08, 0x64, 0x62}, // %
	{0x36, 0x49, 0x55, 0x22, 0x50}, // &
	{0x00, 0x05, 0x03, 0x00, 0x00}, // '
	{0x00, 0x1C, 0x22, 0x41, 0x00}, // (
	{0x00, 0x41, 0x22, 0x1C, 0x00}, // )
	{0x08, 0x2A, 0x1C, 0x2A, 0x08}, // *
	{0x08, 0x08, 0x3E, 0x08, 0x08}, // +
	{0x00, 0x50, 0x30, 0x00, 0x00}, // ,
	{0x08, 0x08, 0x08, 0x08, 0x08}, // -
	{0x00, 0x60, 0x60, 0x00, 0x00}, // .
	{0x20, 0x10, 0x08, 0x04, 0x02}, // /
	{0x3E, 0x51, 0x49, 0x45, 0x3E}, // 0
	{0x00, 0x42, 0x7F, 0x40, 0x00}, // 1
	{0x42, 0x61, 0x51, 0x49, 0x46}, // 2
	{0x21, 0x41, 0x45, 0x4B, 0x31}, // 3
	{0x18, 0x14, 0x12, 0x7F, 0x10}, // 4
	{0x27, 0x45, 0x45, 0x45, 0x39}, // 5
	{0x3C, 0x4A, 0x49, 0x49, 0x30}, // 6
	{0x01, 0x71, 0x09, 0x05, 0x03}, // 7
	{0x36, 0x49, 0x49, 0x49, 0x36}, // 8
	{0x06, 0x49, 0x49, 0x29, 0x1E}, // 9
	{0x00, 0x36, 0x36, 0x00, 0x00}, // :
	{0x00, 0x56, 0x36, 0x00, 0x00}, // ;
	{0x08, 0x14, 0x22, 0x41, 0x00}, // <
	{0x14, 0x14, 0x14, 0x14, 0x14}, // =
	{0x00, 0x41, 0x22, 0x14, 0x08}, // >
	{0x02, 0x01, 0x51, 0x09, 0x06}, // ?
	{0x32, 0x49, 0x79, 0x41, 0x3E}, // @
	{0x7E, 0x11, 0x11, 0x11, 0x7E}, // A
	{0x7F, 0x49, 0x49, 0x49, 0x36}, // B
	{0x3E, 0x41, 0x41, 0x41, 0x22}, // C
	{0x7F, 0x41, 0x41, 0x22, 0x1C}, // D
	{0x7F, 0x49, 0x49, 0x49, 0x41}, // E
	{0x7F, 0x09, 0x09, 0x09, 0x01}, // F
	{0x3E, 0x41, 0x49, 0x49, 0x7A}, // G
	{0x7F, 0x08, 0x08, 0x08, 0x7F}, // H
	{0x00, 0x41, 0x7F, 0x41, 0x00}, // I
	{0x20, 0x40, 0x41, 0x3F, 0x01}, // J
	{0x7F, 0x08, 0x14, 0x22, 0x41}, // K
	{0x7F, 0x40, 0x40, 0x40, 0x40}, // L
	{0x7F, 0x02, 0x0C, 0x02, 0x7F}, // M
	{0x7F, 0x04, 0x08, 0x10, 0x7F}, // N
	{0x3E, 0x41, 0x41, 0x41, 0x3E}, // O
	{0x7F, 0x09, 0x09, 0x09, 0x06}, // P
	{0x3E, 0x41, 0x51, 0x21, 0x5E}, // Q
	{0x7F, 0x09, 0x19, 0x29, 0x46}, // R
	{0x46, 0x49, 0x49, 0x49, 0x31}, // S
	{0x01, 0x01, 0x7F, 0x01, 0x01}, // T
	{0x3F, 0x40, 0x40, 0x40, 0x3F}, // U
	{0x1F, 0x20, 0x40, 0x20, 0x1F}, // V
	{0x3F, 0x40, 0x38, 0x40, 0x3F}, // W
	{0x63, 0x14, 0x08, 0x14, 0x63}, // X
	{0x07, 0x08, 0x70, 0x08, 0x07}, // Y
	{0x61, 0x51, 0x49, 0x45, 0x43}, // Z
	{0x00, 0x7F, 0x41, 0x41, 0x00}, // [
	{0x02, 0x04, 0x08, 0x10, 0x20}, // backslash
	{0x00, 0x41, 0x41, 0x7F, 0x00}, // ]
	{0x04, 0x02, 0x01, 0x02, 0x04}, // ^
	{0x40, 0x40, 0x40, 0x40, 0x40}, // _
	{0x00, 0x01, 0x02, 0x04, 0x00}, // `
	{0x20, 0x54, 0x54, 0x54, 0x78}, // a
	{0x7F, 0x48, 0x44, 0x44, 0x38}, // b
	{0x38, 0x44, 0x44, 0x44, 0x20}, // c
	{0x38, 0x44, 0x44, 0x48, 0x7F}, // d
	{0x38, 0x54, 0x54, 0x54, 0x18}, // e
	{0x08, 0x7E, 0x09, 0x01, 0x02}, // f
	{0x0C, 0x52, 0x52, 0x52, 0x3E}, // g
	{0x7F, 0x08, 0x04, 0x04, 0x78}, // h
	{0x00, 0x44, 0x7D, 0x40, 0x00}, // i
	{0x20, 0x40, 0x44, 0x3D, 0x00}, // j
	{0x7F, 0x10, 0x28, 0x44, 0x00}, // k
	{0x00, 0x41, 0x7F, 0x40, 0x00}, // l
	{0x7C, 0x04, 0x18, 0x04, 0x78}, // m
	{0x7C, 0x08, 0x04, 0x04, 0x78}, // n
	{0x38, 0x44, 0x44, 0x44, 0x38}, // o
	{0x7C, 0x14, 0x14, 0x14, 0x08}, // p
	{0x08, 0x14, 0x14, 0x18, 0x7C}, // q
	{0x7C, 0x08, 0x04, 0x04, 0x08}, // r
	{0x48, 0x54, 0x54, 0x54, 0x20}, // s
	{0x04, 0x3F, 0x44, 0x40, 0x20}, // t
	{0x3C, 0x40, 0x40, 0x20, 0x7C}, // u
	{0x1C, 0x20, 0x40, 0x20, 0x1C}, // v
	{0x3C, 0x40, 0x30, 0x40, 0x3C}, // w
	{0x44, 0x28, 0x10, 0x28, 0x44}, // x
	{0x0C, 0x50, 0x50, 0x50, 0x3C}, // y
	{0x44, 0x64, 0x54, 0x4C, 0x44}, // z
	{0x00, 0x08, 0x36, 0x41, 0x00}, // {
	{0x00, 0x00, 0x7F, 0x00, 0x00}, // |
	{0x00, 0x41, 0x36, 0x08, 0x00}, // }
	{0x08, 0x04, 0x08, 0x10, 0x08}, // ~
};

// Rows (bit 15 = left) of the 5 x 7 glyph of chr, placed at column offset xOff, each pixel
// scaled by `scale`; returns the first and last used columns (unscaled) in first/last, -1 if blank.
void glyphRows(uint32 chr, int xOff, int scale, uint16 *rows, int nRows, int &first, int &last) {
	for (int i = 0; i < nRows; i++)
		rows[i] = 0;
	first = last = -1;
	if (chr < 32 || chr > 126)
		return;
	const byte *g = kGlyphs5x7[chr - 32];
	for (int col = 0; col < 5; col++) {
		if (!g[col])
			continue;
		if (first < 0)
			first = col;
		last = col;
	}
	for (int col = 0; col < 5; col++)
		for (int row = 0; row < 7; row++) {
			if (!(g[col] >> row & 1))
				continue;
			for (int sy = 0; sy < scale; sy++)
				for (int sx = 0; sx < scale; sx++) {
					int x = xOff + col * scale + sx, y = row * scale + sy;
					if (y < nRows && x < 16)
						rows[y] |= (uint16)(0x8000 >> x);
				}
		}
}

// A proportional font from the 5 x 7 glyphs: each glyph trimmed to its used columns plus `gap`
// blank pixels after it; the space advances by spaceWidth.
BitmapFont *makeProportional(const char *name, int scale, int height, int ascent, int spaceWidth, int gap) {
	BitmapFont *f = new BitmapFont(name, height, ascent, spaceWidth);
	uint16 rows[16];
	for (uint32 c = 32; c <= 126; c++) {
		int first, last;
		glyphRows(c, 0, scale, rows, height, first, last);
		if (first < 0) {
			f->setGlyph(c, spaceWidth, rows);
			continue;
		}
		// Move the used columns to the left edge.
		const byte *g = kGlyphs5x7[c - 32];
		for (int i = 0; i < height; i++)
			rows[i] = 0;
		for (int col = first; col <= last; col++)
			for (int row = 0; row < 7; row++)
				if (g[col] >> row & 1)
					for (int sy = 0; sy < scale; sy++)
						for (int sx = 0; sx < scale; sx++) {
							int x = (col - first) * scale + sx, y = row * scale + sy;
							if (y < height)
								rows[y] |= (uint16)(0x8000 >> x);
						}
		f->setGlyph(c, (last - first + 1) * scale + gap, rows);
	}
	return f;
}

// Line-drawing characters 179..218: the line style going up, down, left and right from the
// cell's centre (0 none, 1 single, 2 double).
const char *const kBoxLines[40] = {
	"1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020", // 179..188
	"2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102", // 189..198
	"2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011", // 199..208
	"0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101", // 209..218
};

// Draws a line-drawing glyph in an 8 x 8 cell: single lines on column/row 3, double ones on 2 and 5.
void boxGlyph(const char *lines, uint16 *rows) {
	for (int r = 0; r < 8; r++)
		rows[r] = 0;
	const int up = lines[0] - '0', down = lines[1] - '0', left = lines[2] - '0', right = lines[3] - '0';
	auto vertical = [&](int style, int from, int to) {
		for (int r = from; r <= to; r++)
			rows[r] |= style == 1 ? 0x1000 : (style == 2 ? 0x2400 : 0);
	};
	auto horizontal = [&](int style, int from, int to) {
		uint16 bits = 0;
		for (int x = from; x <= to; x++)
			bits |= (uint16)(0x8000 >> x);
		if (style == 1)
			rows[3] |= bits;
		else if (style == 2) {
			rows[2] |= bits;
			rows[5] |= bits;
		}
	};
	vertical(up, 0, 3);
	vertical(down, 3, 7);
	horizontal(left, 0, 3);
	horizontal(right, 3, 7);
}

} // End of anonymous namespace

BitmapFont::BitmapFont(const Common::String &name, int height, int ascent, int defaultWidth)
	: _name(name), _height(height), _ascent(ascent), _defaultWidth(defaultWidth), _maxWidth(defaultWidth) {}

void BitmapFont::setGlyph(uint32 chr, int width, const uint16 *rows) {
	if (chr >= 256)
		return;
	Glyph &g = _glyphs[chr];
	g.present = true;
	g.width = width;
	g.rows.assign(rows, rows + _height);
	_maxWidth = MAX(_maxWidth, width);
}

int BitmapFont::getCharWidth(uint32 chr) const {
	if (chr < 256 && _glyphs[chr].present)
		return _glyphs[chr].width;
	return _defaultWidth;
}

void BitmapFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (!dst || chr >= 256 || !_glyphs[chr].present)
		return;
	const Glyph &g = _glyphs[chr];
	int bpp = dst->format.bytesPerPixel;
	if (bpp < 1 || bpp > 4 || !dst->pixels)
		return;
	for (int row = 0; row < _height; row++) {
		int py = y + row;
		if (py < 0 || py >= dst->h)
			continue;
		uint16 bits = g.rows[row];
		for (int col = 0; bits && col < 16; col++, bits = (uint16)(bits << 1)) {
			if (!(bits & 0x8000))
				continue;
			int px = x + col;
			if (px >= 0 && px < dst->w)
				writePixelValue((byte *)dst->getBasePtr(px, py), bpp, color);
		}
	}
}

BitmapFont *createConsoleFont() {
	BitmapFont *f = new BitmapFont("console-6x8", 8, 7, 6);
	uint16 rows[8];
	for (uint32 c = 32; c <= 126; c++) {
		int first, last;
		glyphRows(c, 0, 1, rows, 8, first, last);
		f->setGlyph(c, 6, rows);
	}
	return f;
}

BitmapFont *createGUIFont() {
	return makeProportional("gui-8", 1, 8, 7, 3, 1);
}

BitmapFont *createBigGUIFont() {
	return makeProportional("gui-big-16", 2, 16, 14, 6, 2);
}

DosFont::DosFont() : BitmapFont("dos-8x8", 8, 7, 8) {
	uint16 rows[8];
	for (uint32 c = 0; c < 256; c++) {
		int first, last;
		if (c >= 32 && c <= 126) {
			glyphRows(c, 1, 1, rows, 8, first, last);
		} else if (c >= 176 && c <= 178) {
			// Light, medium and dark shades.
			for (int r = 0; r < 8; r++) {
				uint16 light = (r & 1) ? 0x2200 : 0x8800, medium = (r & 1) ? 0x5500 : 0xAA00;
				rows[r] = c == 176 ? light : (c == 177 ? medium : (uint16)(0xFF00 & ~light));
			}
		} else if (c >= 219 && c <= 223) {
			// Full block, lower half, left half, right half, upper half.
			for (int r = 0; r < 8; r++) {
				switch (c) {
				case 219: rows[r] = 0xFF00; break;
				case 220: rows[r] = r >= 4 ? 0xFF00 : 0; break;
				case 221: rows[r] = 0xF000; break;
				case 222: rows[r] = 0x0F00; break;
				default: rows[r] = r < 4 ? 0xFF00 : 0; break;
				}
			}
		} else if (c >= 179 && c <= 218) {
			boxGlyph(kBoxLines[c - 179], rows);
		} else if (c == 0 || c == 255) {
			for (int r = 0; r < 8; r++)
				rows[r] = 0;
		} else {
			// No drawing of its own: a hollow box marks the code.
			for (int r = 0; r < 8; r++)
				rows[r] = (r == 1 || r == 6) ? 0x7E00 : ((r > 1 && r < 6) ? 0x4200 : 0);
		}
		setGlyph(c, 8, rows);
	}
}

} // End of namespace Graphics
