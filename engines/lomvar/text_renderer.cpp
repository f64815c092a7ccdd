// The outline text renderer (see text_renderer.h). Positions are FreeType's 26.6 fixed point,
// 64 to a pixel; every glyph is placed at the rounded pen position, which sums the advances and
// kerning of the glyphs before it.

#include "lomvar/text_renderer.h"

#include "common/config-manager.h"
#include "common/fs-directory.h"
#include "common/zip-archive.h"
#include "graphics/fonts/freetype.h"

#include "lomvar/layer_resample.h"

namespace Lomvar {

namespace FT = Graphics::FreeType;

struct HighQualityTextRenderer::FontData {
	// The face reads the font from these bytes, so they live as long as the face.
	Common::Array<byte> bytes;
	FT::Library library = nullptr;
	FT::Face face = nullptr;
};

namespace {

struct PositionedGlyph {
	uint32 index;
	int32 advance; // the glyph's advance plus the kerning before it
	int32 kerning; // between the glyph before and this one
};

int32 roundFixed26_6(int32 v) {
	return (v + 32) >> 6;
}

// A font file is one member of a font archive; names are taken as one path component each, so a
// name with a separator in it names nothing.
bool isPlainName(const Common::String &name) {
	return !name.empty() && !name.contains('/') && !name.contains('\\');
}

bool loadFontFileFromArchive(const Common::String &fontName, const char *archiveName, Common::Array<byte> &bytes) {
	if (!isPlainName(fontName))
		return false;
	Common::SeekableReadStream *stream = nullptr;
	if (ConfMan.hasKey("extrapath")) {
		Common::FSDirectory extra(ConfMan.getPath("extrapath"), 1);
		stream = extra.createReadStreamForMember(Common::Path(archiveName));
	}
	if (!stream)
		stream = SearchMan.createReadStreamForMember(Common::Path(archiveName));
	if (!stream)
		return false;
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(stream, false));
	if (!zip)
		return false;
	Common::ScopedPtr<Common::SeekableReadStream> member(zip->createReadStreamForMember(Common::Path(fontName)));
	if (!member)
		return false;
	const int64 size = member->size();
	if (size <= 0 || size > 0x7FFFFFFF)
		return false;
	bytes.resize((uint32)size);
	return member->read(bytes.data(), (uint32)size) == (uint32)size;
}

bool loadTranslationFontFile(const Common::String &fontName, Common::Array<byte> &bytes) {
	return loadFontFileFromArchive(fontName, "fonts.dat", bytes) || loadFontFileFromArchive(fontName, "fonts-cjk.dat", bytes);
}

// Lays the glyphs out until the pen passes reach (26.6 pixels from the line's start): those
// after it cannot touch the layer, so that a long line costs what the layer shows of it (and the
// pen stays far from overflowing). Every character is still looked up in the face.
bool layoutGlyphs(FT::Face face, const Common::U32String &text, int64 reach, Common::Array<PositionedGlyph> &glyphs) {
	glyphs.clear();
	uint32 previous = 0;
	int64 pen = 0;
	for (uint32 i = 0; i < text.size(); i++) {
		const uint32 index = FT::Get_Char_Index(face, text[i]);
		if (index == 0)
			return false;
		if (pen > reach)
			continue;
		int32 kerning = 0;
		FT::Vector delta;
		if (i > 0 && (face->face_flags & FT::kFaceFlagKerning) &&
		    FT::Get_Kerning(face, previous, index, FT::kKerningDefault, &delta) == 0)
			kerning = delta.x;
		if (FT::Load_Glyph(face, index, FT::kLoadDefault) != 0)
			return false;
		PositionedGlyph g;
		g.index = index;
		g.advance = face->glyph->advance.x + kerning;
		g.kerning = kerning;
		glyphs.push_back(g);
		pen += g.advance;
		previous = index;
	}
	return true;
}

// The run's box in whole pixels around the glyphs, widened by margin on each side.
bool measureGlyphRun(FT::Face face, const Common::Array<PositionedGlyph> &glyphs, int margin, bool stroked,
                     int32 &width, int32 &height) {
	int32 pen = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
	for (const PositionedGlyph &g : glyphs) {
		const int32 x0 = roundFixed26_6(pen + g.kerning);
		pen += g.advance;
		maxX = MAX(maxX, roundFixed26_6(pen));
		if (FT::Load_Glyph(face, g.index, stroked ? FT::kLoadNoBitmap : FT::kLoadDefault) != 0)
			return false;
		FT::Glyph copy = nullptr;
		if (FT::Get_Glyph(face->glyph, &copy) != 0)
			return false;
		FT::BBox box;
		FT::Glyph_Get_CBox(copy, FT::kGlyphBBoxPixels, &box);
		FT::Done_Glyph(copy);
		minX = MIN(minX, box.xMin + x0);
		maxX = MAX(maxX, box.xMax + x0);
		minY = MIN(minY, box.yMin);
		maxY = MAX(maxY, box.yMax);
	}
	width = maxX - minX + 2 * margin;
	height = maxY - minY + 2 * margin;
	return true;
}

void blendBitmap(Graphics::Surface &layer, const FT::Bitmap &bitmap, int x, int y, uint32 color) {
	if (bitmap.pixel_mode != FT::kPixelModeGray || !bitmap.buffer)
		return;
	blendCoverageBitmap(layer, bitmap.buffer, bitmap.rows, bitmap.width, bitmap.pitch, x, y, color);
}

// One copy of the line: plain glyphs, or with strokeWidth > 0 their outside borders.
bool drawGlyphRun(FT::Library library, FT::Face face, const Common::Array<PositionedGlyph> &glyphs, Graphics::Surface &layer,
                  int x, int y, int32 ascender, uint32 color, int strokeWidth) {
	const bool stroked = strokeWidth > 0;
	int32 width, height;
	if (!measureGlyphRun(face, glyphs, strokeWidth, stroked, width, height))
		return false;
	if (width == 0 || height == 0)
		return true;
	FT::Stroker stroker = nullptr;
	if (stroked) {
		if (FT::Stroker_New(library, &stroker) != 0)
			return false;
		FT::Stroker_Set(stroker, strokeWidth * 64, FT::kStrokerLineCapRound, FT::kStrokerLineJoinRound, 0);
	}
	bool ok = true;
	int32 pen = 0;
	// A glyph that ends left of the layer is not drawn at all.
	const int64 glyphReach = 4 * (int64)face->size->metrics.x_ppem + strokeWidth;
	for (const PositionedGlyph &g : glyphs) {
		const int penX = x + roundFixed26_6(pen + g.kerning);
		if ((int64)penX + glyphReach < 0) {
			pen += g.advance;
			continue;
		}
		if (FT::Load_Glyph(face, g.index, stroked ? FT::kLoadNoBitmap : FT::kLoadRender) != 0) {
			ok = false;
			break;
		}
		if (stroked) {
			FT::Glyph glyph = nullptr;
			if (FT::Get_Glyph(face->glyph, &glyph) != 0) {
				ok = false;
				break;
			}
			if (FT::Glyph_StrokeBorder(&glyph, stroker, false, true) != 0 ||
			    FT::Glyph_To_Bitmap(&glyph, FT::kRenderModeNormal, nullptr, true) != 0) {
				FT::Done_Glyph(glyph);
				ok = false;
				break;
			}
			blendBitmap(layer, glyph->bitmap, penX + glyph->left, y + ascender - glyph->top, color);
			FT::Done_Glyph(glyph);
		} else {
			const FT::GlyphSlot slot = face->glyph;
			blendBitmap(layer, slot->bitmap, penX + slot->bitmap_left, y + ascender - slot->bitmap_top, color);
		}
		pen += g.advance;
	}
	if (stroker)
		FT::Stroker_Done(stroker);
	return ok;
}

} // End of anonymous namespace

void blendCoverageBitmap(Graphics::Surface &layer, const byte *coverage, uint32 rows, uint32 width, int32 pitch,
                         int x, int y, uint32 color) {
	if (layer.format.bytesPerPixel != 4 || !layer.getPixels())
		return;
	uint8 cr, cg, cb;
	layer.format.colorToRGB(color, cr, cg, cb);
	const uint32 stride = pitch < 0 ? (uint32)-(int64)pitch : (uint32)pitch;
	for (uint32 r = 0; r < rows; r++) {
		const int64 ly = (int64)y + r;
		if (ly < 0 || ly >= layer.h)
			continue;
		// A negative pitch stores the rows bottom up.
		const byte *src = coverage + (size_t)(pitch < 0 ? rows - 1 - r : r) * stride;
		byte *row = (byte *)layer.getBasePtr(0, (int)ly);
		for (uint32 c = 0; c < width; c++) {
			const int64 lx = (int64)x + c;
			if (lx < 0 || lx >= layer.w)
				continue;
			const uint32 v = src[c];
			if (v == 0)
				continue;
			byte *p = row + lx * 4;
			if (p[3] != 0) {
				p[0] = (byte)lerp255(v, p[0], cr);
				p[1] = (byte)lerp255(v, p[1], cg);
				p[2] = (byte)lerp255(v, p[2], cb);
				p[3] = (byte)MIN<uint32>(255, mul255(p[3], 255 - v) + v);
			} else {
				p[0] = cr;
				p[1] = cg;
				p[2] = cb;
				p[3] = (byte)v;
			}
		}
	}
}

HighQualityTextRenderer::HighQualityTextRenderer(const Common::String &fontName) : _font(new FontData()) {
	if (!loadTranslationFontFile(fontName, _font->bytes))
		return;
	if (FT::Init_FreeType(&_font->library) != 0) {
		_font->library = nullptr;
		return;
	}
	FT::Face face = nullptr;
	if (FT::New_Memory_Face(_font->library, _font->bytes.data(), (int32)_font->bytes.size(), 0, &face) == 0)
		_font->face = face;
}

HighQualityTextRenderer::~HighQualityTextRenderer() {
	if (_font->face)
		FT::Done_Face(_font->face);
	if (_font->library)
		FT::Done_FreeType(_font->library);
}

bool HighQualityTextRenderer::isValid() const {
	return _font->face != nullptr;
}

bool HighQualityTextRenderer::drawLine(Graphics::Surface &layer, int pixelSize, const Common::Array<Common::Point> &shadowOffsets,
                                       const Common::U32String &text, int x, int y, uint32 textColor, uint32 shadowColor,
                                       int outlineWidth, bool yIsBaseline) {
	FT::Face face = _font->face;
	if (!face)
		return false;
	FT::SizeRequestRec request;
	request.type = FT::kSizeRequestTypeNominal;
	request.width = pixelSize * 64;
	request.height = pixelSize * 64;
	request.horiResolution = 0;
	request.vertResolution = 0;
	if (FT::Request_Size(face, &request) != 0)
		return false;
	// How far right of x a glyph may start and still reach the layer: its width, the shadows
	// shifted furthest left and the outline, each far below a few ems.
	int64 shiftLeft = 0;
	for (const Common::Point &offset : shadowOffsets)
		shiftLeft = MAX<int64>(shiftLeft, -(int64)offset.x);
	const int64 reach = ((int64)layer.w - x + shiftLeft + 4 * (int64)pixelSize + outlineWidth) * 64;
	Common::Array<PositionedGlyph> glyphs;
	if (!layoutGlyphs(face, text, reach, glyphs))
		return false;
	const int32 ascender = roundFixed26_6(face->size->metrics.ascender);
	if (yIsBaseline)
		y -= ascender;
	bool ok = true;
	for (const Common::Point &offset : shadowOffsets)
		ok = drawGlyphRun(_font->library, face, glyphs, layer, x + offset.x, y + offset.y, ascender, shadowColor, 0) && ok;
	if (outlineWidth > 0)
		ok = drawGlyphRun(_font->library, face, glyphs, layer, x, y, ascender, shadowColor, outlineWidth) && ok;
	ok = drawGlyphRun(_font->library, face, glyphs, layer, x, y, ascender, textColor, 0) && ok;
	return ok;
}

} // End of namespace Lomvar
