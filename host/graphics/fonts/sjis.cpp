#include "graphics/fonts/sjis.h"

#include "common/ptr.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "graphics/fonts/ttf.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

// Japanese fonts tried in order; the monospaced one first, as its half-width glyphs fill
// exactly half a cell.
const char *const kJapaneseFonts[] = {"VL-Gothic-Regular.ttf", "NotoSansJP-Regular.otf"};

const int kPixelSize = 16;
// The most ems a face's line and a glyph's outline may span a side (as the outline fonts of
// ttf-freetype.cpp): more is a face whose units per em are set against its outlines, each glyph
// a picture of megabytes to make for a cell of 16 pixels.
const int kMostEms = 8;

} // End of anonymous namespace

FontSJIS *FontSJIS::createFont(Common::Platform platform) {
	(void)platform; // one set of glyphs serves every platform
	for (const char *name : kJapaneseFonts) {
		Common::ScopedPtr<Common::SeekableReadStream> s(openTTFFontFile(name));
		if (!s)
			continue;
		Common::ScopedPtr<FontSJIS> font(new FontSJIS());
		if (font->init(*s))
			return font.release();
		Common::fileWarning(name, "FontSJIS::createFont: not a font the Japanese text can be drawn with");
	}
	warning("FontSJIS::createFont: no Japanese font available");
	return nullptr;
}

FontSJIS::~FontSJIS() {
	if (_face)
		FreeType::Done_Face(_face);
	if (_library)
		FreeType::Done_FreeType(_library);
}

bool FontSJIS::init(Common::SeekableReadStream &stream) {
	int64 len = stream.size() - stream.pos();
	if (len <= 0 || len > 0x7FFFFFFF)
		return false;
	_data.resize((uint32)len);
	if (stream.read(_data.data(), (uint32)len) != (uint32)len)
		return false;
	if (FreeType::Init_FreeType(&_library))
		return false;
	if (FreeType::New_Memory_Face(_library, _data.data(), (int32)len, 0, &_face))
		return false;
	if ((int32)_face->ascender - _face->descender > kMostEms * (int32)_face->units_per_EM)
		return false;
	FreeType::SizeRequestRec req = {FreeType::kSizeRequestTypeNominal, kPixelSize * 64, kPixelSize * 64, 0, 0};
	if (FreeType::Request_Size(_face, &req))
		return false;
	// The baseline divides the cell as the design's ascender and descender divide the line.
	int asc = _face->ascender, desc = -_face->descender;
	if (asc > 0 && asc + desc > 0)
		_baseline = (kHeight * asc + (asc + desc) / 2) / (asc + desc);
	if (_baseline > kHeight)
		_baseline = kHeight;
	return true;
}

uint32 FontSJIS::unicodeOf(uint16 code) const {
	byte lo = (byte)code;
	if (isDoubleByte(code)) {
		const char bytes[2] = {(char)lo, (char)(code >> 8)};
		Common::U32String u(Common::String(bytes, 2), Common::kWindows932);
		return (u.size() == 1 && u[0] != 0xFFFD) ? u[0] : 0;
	}
	if (lo >= 0x20 && lo < 0x7F)
		return lo;
	if (lo >= 0xA1 && lo <= 0xDF)
		return 0xFF61u + (lo - 0xA1); // half-width katakana
	return 0;
}

bool FontSJIS::fitsTheCell(uint32 index) const {
	if (FreeType::Load_Glyph(_face, index, FreeType::kLoadTargetMono))
		return false;
	if (_face->glyph->format != FreeType::kGlyphFormatOutline)
		return true;
	FreeType::Glyph outline;
	if (FreeType::Get_Glyph(_face->glyph, &outline))
		return false;
	FreeType::BBox box;
	FreeType::Glyph_Get_CBox(outline, FreeType::kGlyphBBoxPixels, &box);
	FreeType::Done_Glyph(outline);
	const int64 most = (int64)kMostEms * kPixelSize;
	return (int64)box.xMax - box.xMin <= most && (int64)box.yMax - box.yMin <= most;
}

const FontSJIS::Glyph &FontSJIS::glyph(uint16 code) const {
	uint32 key = isDoubleByte(code) ? code : (byte)code;
	if (_cache.contains(key))
		return _cache.getVal(key);
	Glyph &g = _cache[key];
	uint32 u = unicodeOf(code);
	uint32 index = u ? FreeType::Get_Char_Index(_face, u) : 0;
	if (!index || !fitsTheCell(index) ||
	    FreeType::Load_Glyph(_face, index, FreeType::kLoadRender | FreeType::kLoadTargetMono))
		return g;
	const FreeType::GlyphSlotRec &slot = *_face->glyph;
	const FreeType::Bitmap &b = slot.bitmap;
	const int cellW = getCharWidth(code);
	// Centre the glyph's advance in the cell, so proportional fallback fonts stay centred.
	int advance = (slot.advance.x + 32) >> 6;
	int x0 = slot.bitmap_left + (advance < cellW ? (cellW - advance) / 2 : 0);
	int y0 = _baseline - slot.bitmap_top;
	for (uint32 r = 0; r < b.rows; r++) {
		int y = y0 + (int)r;
		if (y < 0 || y >= kHeight)
			continue;
		const byte *src = b.buffer + (ptrdiff_t)r * b.pitch;
		for (uint32 c = 0; c < b.width; c++) {
			int x = x0 + (int)c;
			if (x < 0 || x >= cellW)
				continue;
			bool on = b.pixel_mode == FreeType::kPixelModeMono ? (src[c >> 3] & (0x80 >> (c & 7))) != 0 : src[c] >= 128;
			if (on)
				g.rows[y] |= (uint16)(0x8000 >> x);
		}
	}
	g.present = true;
	return g;
}

void FontSJIS::drawChar(Surface *dst, uint16 code, int x, int y, uint32 color, uint32 outlineColor) const {
	if (!dst || !dst->getPixels())
		return;
	const Glyph &g = glyph(code);
	if (!g.present)
		return;
	const int bpp = dst->format.bytesPerPixel;
	auto plot = [&](int px, int py, uint32 c) {
		if (px >= 0 && py >= 0 && px < dst->w && py < dst->h)
			writePixelValue((byte *)dst->getBasePtr(px, py), bpp, c);
	};
	if (outlineColor != 0) {
		// Every pixel next to a glyph pixel (of the 8 around it) that is not itself a glyph pixel.
		for (int row = -1; row <= kHeight; row++) {
			for (int col = -1; col <= kFullWidth; col++) {
				auto on = [&](int cx, int cy) {
					return cx >= 0 && cy >= 0 && cx < kFullWidth && cy < kHeight && (g.rows[cy] & (0x8000 >> cx));
				};
				if (on(col, row))
					continue;
				bool near = false;
				for (int dy = -1; dy <= 1 && !near; dy++)
					for (int dx = -1; dx <= 1 && !near; dx++)
						near = on(col + dx, row + dy);
				if (near)
					plot(x + col, y + row, outlineColor);
			}
		}
	}
	for (int row = 0; row < kHeight; row++) {
		uint16 bits = g.rows[row];
		for (int col = 0; bits && col < kFullWidth; col++) {
			if (bits & (0x8000 >> col))
				plot(x + col, y + row, color);
		}
	}
}

void FontSJIS::drawChar(ManagedSurface *dst, uint16 code, int x, int y, uint32 color, uint32 outlineColor) const {
	if (!dst)
		return;
	drawChar(&dst->rawSurface(), code, x, y, color, outlineColor);
	Common::Rect r((int16)(x - 1), (int16)(y - 1), (int16)(x + getCharWidth(code) + 1), (int16)(y + kHeight + 1));
	r.clip(dst->getBounds());
	if (!r.isEmpty())
		dst->addDirtyRect(r);
}

} // End of namespace Graphics
