// The outline font of ttf.h, drawn with FreeType; in the host module "freetype" (see
// freetype-module.cpp for what the host sees of it).

#include "graphics/fonts/ttf.h"
#include "graphics/fonts/freetype-module.h"

#include "common/array.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace Graphics {

namespace {

// 26.6 fixed point to whole pixels.
int roundPos(FT_Pos v) {
	return (int)((v + 32) >> 6);
}

int ceilPos(FT_Pos v) {
	return (int)((v + 63) >> 6);
}

// The most ems a font's line (ascender to descender) and a glyph's ink may span a side. Fonts
// reach some 3 ems at most (marks stacked over tall letters, swashes); a font whose units per em
// are set against its outlines asks for glyphs of hundreds of times the size drawn, each a
// picture of megabytes kept for as long as the font.
const int kMostEms = 8;

class TTFFont : public Font {
public:
	TTFFont() {}
	~TTFFont() override;

	bool load(Common::SeekableReadStream &stream, int size, int sizeMode, uint dpi, int renderMode,
	          const uint32 *mapping);

	int getFontHeight() const override { return _ascent + _descent; }
	int getFontAscent() const override { return _ascent; }
	int getFontDescent() const override { return _descent; }
	int getFontLeading() const override { return _leading; }
	int getMaxCharWidth() const override { return _maxWidth; }
	int getCharWidth(uint32 chr) const override { return glyph(chr).advance; }
	int getKerningOffset(uint32 left, uint32 right) const override;
	Common::Rect getBoundingBox(uint32 chr) const override;
	using Font::drawChar;
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	Common::String getFontName() const override { return _name; }

private:
	// A rendered glyph: coverage bytes (0..255) of w x h pixels whose top-left lies at
	// (left, top) from the drawing position.
	struct Glyph {
		int advance = 0;
		int left = 0, top = 0, w = 0, h = 0;
		Common::Array<byte> coverage;
	};

	uint32 glyphIndex(uint32 chr) const;
	const Glyph &glyph(uint32 chr) const;
	void renderGlyph(uint32 index, Glyph &g) const;

	Common::Array<byte> _data; // FreeType reads the face from these bytes
	FT_Library _library = nullptr;
	FT_Face _face = nullptr;
	int _ascent = 0, _descent = 0, _leading = 0, _maxWidth = 0;
	int _mostInk = 0; // the widest and tallest ink of a glyph, in pixels
	FT_Int32 _loadFlags = FT_LOAD_TARGET_NORMAL;
	FT_Render_Mode _renderMode = FT_RENDER_MODE_NORMAL;
	bool _hasMapping = false;
	uint32 _mapping[256] = {};
	Common::String _name;
	mutable Common::HashMap<uint32, Glyph> _cache;
};

TTFFont::~TTFFont() {
	if (_face)
		FT_Done_Face(_face);
	if (_library)
		FT_Done_FreeType(_library);
}

bool TTFFont::load(Common::SeekableReadStream &stream, int size, int sizeMode, uint dpi, int renderMode,
                   const uint32 *mapping) {
	if (size <= 0)
		return false;
	int64 len = stream.size() - stream.pos();
	if (len <= 0 || len > 0x7FFFFFFF)
		return false;
	_data.resize((uint32)len);
	if (stream.read(_data.data(), (uint32)len) != (uint32)len)
		return false;
	if (failWhenOutOfMemory(FT_Init_FreeType(&_library)))
		return false;
	if (failWhenOutOfMemory(FT_New_Memory_Face(_library, _data.data(), (FT_Long)len, 0, &_face))) {
		_face = nullptr;
		return false;
	}
	if (!FT_IS_SCALABLE(_face))
		return false;
	if ((int64)_face->ascender - _face->descender > (int64)kMostEms * _face->units_per_EM)
		return false;
	if (dpi == 0)
		dpi = 72;

	FT_Size_RequestRec req;
	req.type = sizeMode == kTTFSizeModeCell ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
	req.width = 0;
	req.height = (FT_Long)size * 64;
	req.horiResolution = dpi;
	req.vertResolution = dpi;
	if (failWhenOutOfMemory(FT_Request_Size(_face, &req)))
		return false;

	const FT_Size_Metrics &m = _face->size->metrics;
	if (sizeMode == kTTFSizeModeCell) {
		// The cell is the size asked for, whatever the rounding of the two halves.
		// FreeType rounds the scaled ascender up and the descender down, which can make the
		// line a pixel taller than asked; split the cell at the unrounded baseline instead.
		int cell = (int)(((int64)size * dpi + 36) / 72);
		_ascent = roundPos(FT_MulFix(_face->ascender, m.y_scale));
		if (_ascent > cell)
			_ascent = cell;
		_descent = cell - _ascent;
	} else {
		_ascent = ceilPos(m.ascender);
		_descent = ceilPos(-m.descender);
	}
	if (_descent < 0)
		_descent = 0;
	_leading = roundPos(m.height) - (_ascent + _descent);
	if (_leading < 0)
		_leading = 0;
	_maxWidth = ceilPos(m.max_advance);
	const int em = ceilPos(FT_MulFix(_face->units_per_EM, m.y_scale));
	_mostInk = kMostEms * MAX(1, MAX(em, _ascent + _descent));
	if (_maxWidth > _mostInk)
		_maxWidth = _mostInk;

	switch (renderMode) {
	case kTTFRenderModeLight:
		_loadFlags = FT_LOAD_TARGET_LIGHT;
		_renderMode = FT_RENDER_MODE_LIGHT;
		break;
	case kTTFRenderModeMonochrome:
		_loadFlags = FT_LOAD_TARGET_MONO;
		_renderMode = FT_RENDER_MODE_MONO;
		break;
	default:
		_loadFlags = FT_LOAD_TARGET_NORMAL;
		_renderMode = FT_RENDER_MODE_NORMAL;
		break;
	}
	if (mapping) {
		_hasMapping = true;
		for (int i = 0; i < 256; i++)
			_mapping[i] = mapping[i];
	}
	if (_face->family_name)
		_name = _face->family_name;
	if (_face->style_name && *_face->style_name)
		_name += Common::String(" ") + _face->style_name;
	return true;
}

uint32 TTFFont::glyphIndex(uint32 chr) const {
	if (_hasMapping) {
		if (chr > 255 || _mapping[chr] == 0)
			return 0;
		chr = _mapping[chr];
	}
	return (uint32)FT_Get_Char_Index(_face, chr);
}

void TTFFont::renderGlyph(uint32 index, Glyph &g) const {
	if (failWhenOutOfMemory(FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | _loadFlags)))
		return;
	FT_GlyphSlot slot = _face->glyph;
	g.advance = MIN(roundPos(slot->advance.x), _mostInk);
	if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
		// An outline far larger than the font's size is drawn without ink, before its
		// picture is made.
		FT_BBox box;
		FT_Outline_Get_CBox(&slot->outline, &box);
		const int64 most = (int64)_mostInk * 64;
		if ((int64)box.xMax - box.xMin > most || (int64)box.yMax - box.yMin > most)
			return;
	}
	if (slot->format != FT_GLYPH_FORMAT_BITMAP && failWhenOutOfMemory(FT_Render_Glyph(slot, _renderMode)))
		return;
	const FT_Bitmap &b = slot->bitmap;
	if ((int64)b.width > _mostInk || (int64)b.rows > _mostInk)
		return;
	g.left = slot->bitmap_left;
	g.top = _ascent - slot->bitmap_top;
	g.w = (int)b.width;
	g.h = (int)b.rows;
	g.coverage.assign((uint32)(g.w * g.h), 0);
	for (int row = 0; row < g.h; row++) {
		const byte *src = b.buffer + (ptrdiff_t)row * b.pitch;
		byte *dst = g.coverage.data() + row * g.w;
		for (int col = 0; col < g.w; col++) {
			if (b.pixel_mode == FT_PIXEL_MODE_MONO)
				dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
			else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
				dst[col] = (byte)(b.num_grays == 256 ? src[col] : src[col] * 255 / (b.num_grays - 1));
		}
	}
}

const TTFFont::Glyph &TTFFont::glyph(uint32 chr) const {
	if (_cache.contains(chr))
		return _cache.getVal(chr);
	Glyph &g = _cache[chr];
	uint32 index = glyphIndex(chr);
	if (index)
		renderGlyph(index, g);
	return g;
}

int TTFFont::getKerningOffset(uint32 left, uint32 right) const {
	if (!FT_HAS_KERNING(_face))
		return 0;
	uint32 l = glyphIndex(left), r = glyphIndex(right);
	if (!l || !r)
		return 0;
	FT_Vector k;
	if (FT_Get_Kerning(_face, l, r, FT_KERNING_DEFAULT, &k))
		return 0;
	return roundPos(k.x);
}

Common::Rect TTFFont::getBoundingBox(uint32 chr) const {
	const Glyph &g = glyph(chr);
	if (g.w <= 0 || g.h <= 0)
		return Common::Rect();
	return Common::Rect((int16)g.left, (int16)g.top, (int16)(g.left + g.w), (int16)(g.top + g.h));
}

// Mixes one 8-bit channel: a = 0 keeps d, 255 gives s.
inline byte mix(byte d, byte s, uint32 a) {
	return (byte)((d * (255 - a) + s * a + 127) / 255);
}

void TTFFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (!dst || !dst->getPixels())
		return;
	const Glyph &g = glyph(chr);
	const int bpp = dst->format.bytesPerPixel;
	const PixelFormat &f = dst->format;
	uint8 ca, cr, cg, cb;
	f.colorToARGB(color, ca, cr, cg, cb);
	for (int row = 0; row < g.h; row++) {
		int py = y + g.top + row;
		if (py < 0 || py >= dst->h)
			continue;
		const byte *cov = g.coverage.data() + row * g.w;
		for (int col = 0; col < g.w; col++) {
			int px = x + g.left + col;
			uint32 a = cov[col];
			if (a == 0 || px < 0 || px >= dst->w)
				continue;
			byte *p = (byte *)dst->getBasePtr(px, py);
			if (bpp == 1) {
				if (a >= 128)
					*p = (byte)color;
				continue;
			}
			if (a == 255) {
				writePixelValue(p, bpp, color);
				continue;
			}
			uint8 da, dr, dg, db;
			f.colorToARGB(readPixelValue(p, bpp), da, dr, dg, db);
			uint8 oa = 0xFF;
			if (f.aBits() > 0) {
				oa = (uint8)(a + (da * (255 - a) + 127) / 255);
				if (da == 0) {
					// Nothing below: the colour itself, as opaque as it is covered.
					writePixelValue(p, bpp, f.ARGBToColor(oa, cr, cg, cb));
					continue;
				}
			}
			writePixelValue(p, bpp, f.ARGBToColor(oa, mix(dr, cr, a), mix(dg, cg, a), mix(db, cb, a)));
		}
	}
}

} // End of anonymous namespace

Font *loadTTFFont(Common::SeekableReadStream &stream, int size, int sizeMode, uint dpi, int renderMode,
                  const uint32 *mapping) {
	Common::ScopedPtr<TTFFont> font(new TTFFont());
	if (!font->load(stream, size, sizeMode, dpi, renderMode, mapping))
		return nullptr;
	return font.release();
}

} // End of namespace Graphics
