#include "graphics/fonts/ttf.h"

#include "common/array.h"
#include "common/config-manager.h"
#include "common/fs-directory.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "common/zip-archive.h"
#include "graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Graphics {

namespace {

// Fonts that engines name, and the Debian package files standing in for them. The general
// sans fonts fall back on DejaVu, Japanese on VL Gothic, Chinese on WenQuanYi Micro Hei and
// Korean on Nanum Gothic; the Liberation and VL Gothic names are the packages' own files.
const TTFFontSubstitute kSubstitutes[] = {
	{"NotoSans-Regular.ttf", "DejaVuSans.ttf", "fonts-dejavu-core"},
	{"NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
	{"NotoSans-Italic.ttf", "DejaVuSans-Oblique.ttf", "fonts-dejavu-core"},
	{"NotoSans-BoldItalic.ttf", "DejaVuSans-BoldOblique.ttf", "fonts-dejavu-core"},
	{"NotoSerif-Regular.ttf", "DejaVuSerif.ttf", "fonts-dejavu-core"},
	{"NotoSerif-Bold.ttf", "DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
	{"NotoSansMono-Regular.ttf", "DejaVuSansMono.ttf", "fonts-dejavu-core"},
	{"NotoSansJP-Regular.otf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"NotoSansJP-Bold.otf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf", "fonts-vlgothic"},
	{"VL-PGothic-Regular.ttf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"NotoSansTC-Regular.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansTC-Bold.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansSC-Regular.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansSC-Bold.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansKR-Regular.otf", "NanumGothic.ttf", "fonts-nanum"},
	{"NotoSansKR-Bold.otf", "NanumGothicBold.ttf", "fonts-nanum"},
	{"LiberationSans-Regular.ttf", "LiberationSans-Regular.ttf", "fonts-liberation"},
	{"LiberationSans-Bold.ttf", "LiberationSans-Bold.ttf", "fonts-liberation"},
	{"LiberationSans-Italic.ttf", "LiberationSans-Italic.ttf", "fonts-liberation"},
	{"LiberationSans-BoldItalic.ttf", "LiberationSans-BoldItalic.ttf", "fonts-liberation"},
	{"LiberationSerif-Regular.ttf", "LiberationSerif-Regular.ttf", "fonts-liberation"},
	{"LiberationSerif-Bold.ttf", "LiberationSerif-Bold.ttf", "fonts-liberation"},
	{"LiberationSerif-Italic.ttf", "LiberationSerif-Italic.ttf", "fonts-liberation"},
	{"LiberationSerif-BoldItalic.ttf", "LiberationSerif-BoldItalic.ttf", "fonts-liberation"},
	{"LiberationMono-Regular.ttf", "LiberationMono-Regular.ttf", "fonts-liberation"},
	{"LiberationMono-Bold.ttf", "LiberationMono-Bold.ttf", "fonts-liberation"},
	{nullptr, nullptr, nullptr}
};

const char *const kSystemFontFolders[] = {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"};
const char *const kFontZipArchives[] = {"fonts.dat", "fonts-cjk.dat"};
const int kFolderDepth = 4;

// 26.6 fixed point to whole pixels.
int roundPos(FT_Pos v) {
	return (int)((v + 32) >> 6);
}

int ceilPos(FT_Pos v) {
	return (int)((v + 63) >> 6);
}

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
	if (FT_Init_FreeType(&_library))
		return false;
	if (FT_New_Memory_Face(_library, _data.data(), (FT_Long)len, 0, &_face)) {
		_face = nullptr;
		return false;
	}
	if (!FT_IS_SCALABLE(_face))
		return false;
	if (dpi == 0)
		dpi = 72;

	FT_Size_RequestRec req;
	req.type = sizeMode == kTTFSizeModeCell ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
	req.width = 0;
	req.height = (FT_Long)size * 64;
	req.horiResolution = dpi;
	req.vertResolution = dpi;
	if (FT_Request_Size(_face, &req))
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
	if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | _loadFlags))
		return;
	FT_GlyphSlot slot = _face->glyph;
	g.advance = roundPos(slot->advance.x);
	if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, _renderMode))
		return;
	const FT_Bitmap &b = slot->bitmap;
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

// The member of a file name; the folders are flat, so only the name itself matters. The streams
// of folder files and ZIP members stand on their own, so they outlive the archive.
Common::SeekableReadStream *openFromArchive(const Common::Archive &arc, const Common::String &name) {
	return arc.createReadStreamForMember(Common::Path(name));
}

} // End of anonymous namespace

Font *loadTTFFont(Common::SeekableReadStream &stream, int size, int sizeMode, uint dpi, int renderMode,
                  const uint32 *mapping) {
	TTFFont *font = new TTFFont();
	if (!font->load(stream, size, sizeMode, dpi, renderMode, mapping)) {
		delete font;
		return nullptr;
	}
	return font;
}

const TTFFontSubstitute *getTTFFontSubstitutes() {
	return kSubstitutes;
}

Common::SearchSet *createTTFFontArchive() {
	Common::SearchSet *set = new Common::SearchSet();
	Common::ScopedPtr<Common::FSDirectory> extra;
	if (ConfMan.hasKey("extrapath")) {
		Common::FSNode node(ConfMan.getPath("extrapath"));
		if (node.exists() && node.isDirectory()) {
			extra.reset(new Common::FSDirectory(node, kFolderDepth, true));
		}
	}
	for (const char *zipName : kFontZipArchives) {
		Common::SeekableReadStream *s = nullptr;
		if (extra)
			s = extra->createReadStreamForMember(Common::Path(zipName));
		if (!s)
			s = SearchMan.createReadStreamForMember(Common::Path(zipName));
		if (!s)
			continue;
		Common::Archive *zip = Common::makeZipArchive(s, true);
		if (zip)
			set->add(zipName, zip, 20);
	}
	if (extra)
		set->add("extrapath", extra.release(), 30);
	for (const char *folder : kSystemFontFolders)
		set->addDirectory(folder, Common::Path(folder), 10, kFolderDepth, true);
	return set;
}

Common::SeekableReadStream *openTTFFontFile(const Common::String &filename) {
	if (filename.empty())
		return nullptr;
	Common::ScopedPtr<Common::SearchSet> arc(createTTFFontArchive());
	if (Common::SeekableReadStream *s = openFromArchive(*arc, filename))
		return s;
	for (const TTFFontSubstitute *sub = kSubstitutes; sub->requested; sub++) {
		if (filename.equalsIgnoreCase(sub->requested)) {
			if (Common::SeekableReadStream *s = openFromArchive(*arc, sub->file))
				return s;
		}
	}
	return nullptr;
}

Font *loadTTFFontFromArchive(const Common::String &filename, int size, int sizeMode, uint dpi, int renderMode,
                             const uint32 *mapping) {
	Common::ScopedPtr<Common::SeekableReadStream> s(openTTFFontFile(filename));
	if (!s) {
		warning("loadTTFFontFromArchive: font file '%s' not found", filename.c_str());
		return nullptr;
	}
	Font *font = loadTTFFont(*s, size, sizeMode, dpi, renderMode, mapping);
	if (!font)
		warning("loadTTFFontFromArchive: could not load font file '%s' at size %d", filename.c_str(), size);
	return font;
}

} // End of namespace Graphics
