/*
 * Wraps FreeType objects in the host's own records, so that callers work with plain fields and
 * handles. A call unwraps the FreeType object, runs FreeType on it and copies what changed back
 * into the record. A library comes first, then faces, whose single glyph slot is overwritten by
 * each load, then glyph objects taken from the slot, which stroking and rendering may replace.
 * Errors come back as FreeType codes, except that calls passed through failWhenOutOfMemory throw
 * when memory runs out. The entry at the end hands all the wrappers over as one table.
 */
#include "graphics/fonts/freetype.h"
#include "common/host-module.h"
#include "common/ptr.h"
#include "graphics/fonts/freetype-module.h"

#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace Graphics {

// The throw leaves the calling wrapper before its copying steps, so the host record keeps its
// earlier fields.
int failWhenOutOfMemory(int freeTypeError) {
	if (freeTypeError == FT_Err_Out_Of_Memory)
		throw std::bad_alloc();
	return freeTypeError;
}

namespace FreeType {

// The host's constants must equal FreeType's, since callers pass them straight through.
#define SAME_VALUE(ours, theirs) static_assert((long)(ours) == (long)(theirs), #ours)
// Checked at compile time: a FreeType header with another value stops the build instead of
// silently changing what a flag means.
SAME_VALUE(kFaceFlagKerning, FT_FACE_FLAG_KERNING);
SAME_VALUE(kFaceFlagScalable, FT_FACE_FLAG_SCALABLE);
SAME_VALUE(kFaceFlagFixedWidth, FT_FACE_FLAG_FIXED_WIDTH);
SAME_VALUE(kLoadDefault, FT_LOAD_DEFAULT);
SAME_VALUE(kLoadRender, FT_LOAD_RENDER);
SAME_VALUE(kLoadNoBitmap, FT_LOAD_NO_BITMAP);
SAME_VALUE(kLoadNoScale, FT_LOAD_NO_SCALE);
SAME_VALUE(kLoadNoHinting, FT_LOAD_NO_HINTING);
SAME_VALUE(kLoadForceAutohint, FT_LOAD_FORCE_AUTOHINT);
SAME_VALUE(kLoadMonochrome, FT_LOAD_MONOCHROME);
SAME_VALUE(kLoadTargetNormal, FT_LOAD_TARGET_NORMAL);
SAME_VALUE(kLoadTargetLight, FT_LOAD_TARGET_LIGHT);
SAME_VALUE(kLoadTargetMono, FT_LOAD_TARGET_MONO);
SAME_VALUE(kKerningDefault, FT_KERNING_DEFAULT);
SAME_VALUE(kKerningUnfitted, FT_KERNING_UNFITTED);
SAME_VALUE(kKerningUnscaled, FT_KERNING_UNSCALED);
SAME_VALUE(kSizeRequestTypeNominal, FT_SIZE_REQUEST_TYPE_NOMINAL);
SAME_VALUE(kSizeRequestTypeRealDim, FT_SIZE_REQUEST_TYPE_REAL_DIM);
SAME_VALUE(kSizeRequestTypeBBox, FT_SIZE_REQUEST_TYPE_BBOX);
SAME_VALUE(kSizeRequestTypeCell, FT_SIZE_REQUEST_TYPE_CELL);
SAME_VALUE(kSizeRequestTypeScales, FT_SIZE_REQUEST_TYPE_SCALES);
SAME_VALUE(kGlyphBBoxUnscaled, FT_GLYPH_BBOX_UNSCALED);
SAME_VALUE(kGlyphBBoxGridfit, FT_GLYPH_BBOX_GRIDFIT);
SAME_VALUE(kGlyphBBoxTruncate, FT_GLYPH_BBOX_TRUNCATE);
SAME_VALUE(kGlyphBBoxPixels, FT_GLYPH_BBOX_PIXELS);
SAME_VALUE(kRenderModeNormal, FT_RENDER_MODE_NORMAL);
SAME_VALUE(kRenderModeLight, FT_RENDER_MODE_LIGHT);
SAME_VALUE(kRenderModeMono, FT_RENDER_MODE_MONO);
SAME_VALUE(kStrokerLineCapButt, FT_STROKER_LINECAP_BUTT);
SAME_VALUE(kStrokerLineCapRound, FT_STROKER_LINECAP_ROUND);
SAME_VALUE(kStrokerLineCapSquare, FT_STROKER_LINECAP_SQUARE);
SAME_VALUE(kStrokerLineJoinRound, FT_STROKER_LINEJOIN_ROUND);
SAME_VALUE(kStrokerLineJoinBevel, FT_STROKER_LINEJOIN_BEVEL);
SAME_VALUE(kStrokerLineJoinMiterVariable, FT_STROKER_LINEJOIN_MITER_VARIABLE);
SAME_VALUE(kStrokerLineJoinMiterFixed, FT_STROKER_LINEJOIN_MITER_FIXED);
SAME_VALUE(kGlyphFormatBitmap, FT_GLYPH_FORMAT_BITMAP);
SAME_VALUE(kGlyphFormatOutline, FT_GLYPH_FORMAT_OUTLINE);
SAME_VALUE(kPixelModeMono, FT_PIXEL_MODE_MONO);
SAME_VALUE(kPixelModeGray, FT_PIXEL_MODE_GRAY);
#undef SAME_VALUE

// Allocated by Init_FreeType and freed by Done_FreeType; New_Memory_Face and Stroker_New borrow
// ft.
struct LibraryRec {
	FT_Library ft;
};

struct StrokerRec {
	FT_Stroker ft;
};

namespace {

// Needs a non-null face; the public functions check that first.
FT_Face ftFace(Face face) {
	return (FT_Face)face->_impl;
}

// Copies the buffer's address, not its pixels, so dst is usable only while the FreeType object
// behind src keeps its bitmap. For a slot that ends with the next load.
void copyBitmap(const FT_Bitmap &src, Bitmap &dst) {
	dst.rows = src.rows;
	dst.width = src.width;
	dst.pitch = src.pitch;
	dst.buffer = src.buffer;
	dst.pixel_mode = src.pixel_mode;
}

// Mirrors FreeType's slot into the record's own _slot. Its address never changes, so a pointer
// taken from face->glyph stays valid for the face's life but shows the latest load.
void refreshSlot(Face face) {
	FT_GlyphSlot s = ftFace(face)->glyph;
	GlyphSlotRec &slot = face->_slot;
	slot.glyph_index = (int32)s->glyph_index;
	slot.advance.x = (Pos)s->advance.x;
	slot.advance.y = (Pos)s->advance.y;
	slot.format = (int)s->format;
	copyBitmap(s->bitmap, slot.bitmap);
	slot.bitmap_left = s->bitmap_left;
	slot.bitmap_top = s->bitmap_top;
	slot._impl = s;
}

void refreshSize(Face face) {
	FT_Face f = ftFace(face);
	SizeMetrics &m = face->_size.metrics;
	if (!f->size) {
		m = SizeMetrics();
		return;
	}
	// Scales are 16.16 factors, the lengths 26.6 pixels: an ascender of 832 means 832 / 64 = 13
	// pixels.
	const FT_Size_Metrics &s = f->size->metrics;
	m.x_ppem = s.x_ppem;
	m.y_ppem = s.y_ppem;
	m.x_scale = (Fixed)s.x_scale;
	m.y_scale = (Fixed)s.y_scale;
	m.ascender = (Pos)s.ascender;
	m.descender = (Pos)s.descender;
	m.height = (Pos)s.height;
	m.max_advance = (Pos)s.max_advance;
}

// A host glyph record for a FreeType glyph object (taking it over).
Glyph wrapGlyph(FT_Glyph g) {
	GlyphRec *rec = new GlyphRec();
	// Copied without conversion, and a glyph object's advance is 16.16 while a scaled slot's is
	// 26.6: ten pixels are 655360 here but 640 in the slot.
	rec->format = (int)g->format;
	rec->advance.x = (Pos)g->advance.x;
	rec->advance.y = (Pos)g->advance.y;
	// An outline keeps these empty values; real offsets and pixels exist only once the glyph is a
	// bitmap.
	rec->left = rec->top = 0;
	rec->bitmap = Bitmap();
	if (g->format == FT_GLYPH_FORMAT_BITMAP) {
		FT_BitmapGlyph b = (FT_BitmapGlyph)g;
		rec->left = b->left;
		rec->top = b->top;
		copyBitmap(b->bitmap, rec->bitmap);
	}
	rec->_impl = g;
	return rec;
}

// After a FreeType call that may replace a glyph object: when FreeType handed back another
// object, the host record follows it. With destroy, FreeType has released the source object,
// so its record goes too; without, the caller's record of the source stays valid, and when
// FreeType produced nothing the caller keeps the source.
void replaceGlyph(Glyph *glyph, FT_Glyph now, FT_Glyph before, bool destroy) {
	// The same object means nothing was replaced, for instance when Glyph_To_Bitmap gets a glyph
	// that is already a bitmap. Dropping the record here would lose a live glyph.
	if (now == before)
		return;
	if (destroy) {
		// Frees the old record at the end of this block, after *glyph has moved on; other copies
		// of the old handle are then dangling.
		Common::ScopedPtr<GlyphRec> released(*glyph);
		*glyph = now ? wrapGlyph(now) : nullptr;
	} else if (now) {
		*glyph = wrapGlyph(now);
	}
}

} // End of anonymous namespace

Error Init_FreeType(Library *library) {
	if (!library)
		return FT_Err_Invalid_Argument;
	*library = nullptr;
	FT_Library ft = nullptr;
	Error e = failWhenOutOfMemory(FT_Init_FreeType(&ft));
	if (e)
		return e;
	*library = new LibraryRec{ft};
	return 0;
}

// FreeType also discards faces still open in the library, so finish faces, glyphs and strokers
// before this call.
Error Done_FreeType(Library library) {
	if (!library)
		return FT_Err_Invalid_Library_Handle;
	Common::ScopedPtr<LibraryRec> rec(library);
	return FT_Done_FreeType(rec->ft);
}

// FreeType reads the font from fileBase without copying it, so the caller must keep those bytes
// unchanged until Done_Face.
Error New_Memory_Face(Library library, const byte *fileBase, int32 fileSize, int32 faceIndex, Face *face) {
	if (!face)
		return FT_Err_Invalid_Argument;
	*face = nullptr;
	if (!library)
		return FT_Err_Invalid_Library_Handle;
	FT_Face f = nullptr;
	Error e = failWhenOutOfMemory(FT_New_Memory_Face(library->ft, fileBase, (FT_Long)fileSize, (FT_Long)faceIndex, &f));
	if (e)
		return e;
	FaceRec *rec = new FaceRec();
	rec->num_faces = (int32)f->num_faces;
	rec->face_index = (int32)f->face_index;
	rec->face_flags = (uint32)f->face_flags;
	rec->num_glyphs = (int32)f->num_glyphs;
	// These are font units, not pixels: with 1000 units per EM, an ascender of 800 is 16 pixels at
	// 20 pixels per EM. Scaled values are in size->metrics.
	rec->units_per_EM = f->units_per_EM;
	rec->ascender = f->ascender;
	rec->descender = f->descender;
	rec->height = f->height;
	rec->_impl = f;
	// Both point into the record itself, so a FaceRec must not be copied by value: the copy would
	// still refer to the original's slot and size.
	rec->glyph = &rec->_slot;
	rec->size = &rec->_size;
	refreshSlot(rec);
	refreshSize(rec);
	*face = rec;
	return 0;
}

// Ends face->glyph and face->size too; glyph objects made by Get_Glyph are separate and still need
// Done_Glyph.
Error Done_Face(Face face) {
	if (!face)
		return FT_Err_Invalid_Face_Handle;
	Common::ScopedPtr<FaceRec> rec(face);
	return FT_Done_Face(ftFace(face));
}

Error Request_Size(Face face, const SizeRequestRec *request) {
	if (!face)
		return FT_Err_Invalid_Face_Handle;
	if (!request)
		return FT_Err_Invalid_Argument;
	FT_Size_RequestRec req;
	req.type = (FT_Size_Request_Type)request->type;
	// Sizes are 26.6, in points when a resolution is given: a nominal height of 768 (12 points) at
	// 96 dpi gives 768 * 96 / 72 = 1024, or 16 pixels per EM. With resolution 0 they count as
	// pixels.
	req.width = request->width;
	req.height = request->height;
	req.horiResolution = request->horiResolution;
	req.vertResolution = request->vertResolution;
	Error e = failWhenOutOfMemory(FT_Request_Size(ftFace(face), &req));
	// Runs after a returned error as well, so the mirror shows whatever size FreeType is left
	// with.
	refreshSize(face);
	return e;
}

// 0 is the missing-glyph index, so a null face looks like a font without the character.
uint32 Get_Char_Index(Face face, uint32 charCode) {
	if (!face)
		return 0;
	return (uint32)FT_Get_Char_Index(ftFace(face), charCode);
}

Error Get_Kerning(Face face, uint32 leftGlyph, uint32 rightGlyph, uint32 kernMode, Vector *kerning) {
	if (!face)
		return FT_Err_Invalid_Face_Handle;
	if (!kerning)
		return FT_Err_Invalid_Argument;
	// Starts at zero because the vector is copied out even on an error, which then reads as no
	// kerning.
	FT_Vector v = {0, 0};
	Error e = FT_Get_Kerning(ftFace(face), leftGlyph, rightGlyph, kernMode, &v);
	kerning->x = (Pos)v.x;
	kerning->y = (Pos)v.y;
	return e;
}

// Overwrites the face's only slot: use its bitmap, or take the glyph with Get_Glyph, before
// loading the next one.
Error Load_Glyph(Face face, uint32 glyphIndex, int32 loadFlags) {
	if (!face)
		return FT_Err_Invalid_Face_Handle;
	Error e = failWhenOutOfMemory(FT_Load_Glyph(ftFace(face), glyphIndex, loadFlags));
	refreshSlot(face);
	return e;
}

// Copies the slot's content into an object the caller owns, which survives later loads and must go
// to Done_Glyph.
Error Get_Glyph(GlyphSlot slot, Glyph *glyph) {
	if (!glyph)
		return FT_Err_Invalid_Argument;
	*glyph = nullptr;
	if (!slot || !slot->_impl)
		return FT_Err_Invalid_Slot_Handle;
	FT_Glyph g = nullptr;
	Error e = failWhenOutOfMemory(FT_Get_Glyph((FT_GlyphSlot)slot->_impl, &g));
	if (e)
		return e;
	*glyph = wrapGlyph(g);
	return 0;
}

void Glyph_Get_CBox(Glyph glyph, uint32 bboxMode, BBox *cbox) {
	if (!cbox)
		return;
	if (!glyph) {
		*cbox = BBox();
		return;
	}
	FT_BBox b;
	FT_Glyph_Get_CBox((FT_Glyph)glyph->_impl, bboxMode, &b);
	cbox->xMin = (Pos)b.xMin;
	cbox->yMin = (Pos)b.yMin;
	cbox->xMax = (Pos)b.xMax;
	cbox->yMax = (Pos)b.yMax;
}

// Without destroy, a success puts a new record in *glyph, so the caller needs its own copy of the
// old handle to release the source later.
Error Glyph_StrokeBorder(Glyph *glyph, Stroker stroker, bool inside, bool destroy) {
	if (!glyph || !*glyph || !stroker)
		return FT_Err_Invalid_Argument;
	FT_Glyph g = (FT_Glyph)(*glyph)->_impl;
	// FreeType overwrites g, so the old pointer is kept for replaceGlyph to compare.
	FT_Glyph before = g;
	Error e = failWhenOutOfMemory(FT_Glyph_StrokeBorder(&g, stroker->ft, inside, destroy));
	replaceGlyph(glyph, g, before, destroy);
	return e;
}

Error Glyph_To_Bitmap(Glyph *glyph, int renderMode, const Vector *origin, bool destroy) {
	if (!glyph || !*glyph)
		return FT_Err_Invalid_Argument;
	FT_Glyph g = (FT_Glyph)(*glyph)->_impl;
	FT_Glyph before = g;
	// Filled only when an origin is given; otherwise FreeType gets a null pointer, meaning no
	// shift. Units are 26.6, so x = 32 moves the outline half a pixel to the right.
	FT_Vector o;
	if (origin) {
		o.x = origin->x;
		o.y = origin->y;
	}
	Error e = failWhenOutOfMemory(FT_Glyph_To_Bitmap(&g, (FT_Render_Mode)renderMode, origin ? &o : nullptr, destroy));
	replaceGlyph(glyph, g, before, destroy);
	return e;
}

void Done_Glyph(Glyph glyph) {
	if (!glyph)
		return;
	Common::ScopedPtr<GlyphRec> rec(glyph);
	FT_Done_Glyph((FT_Glyph)glyph->_impl);
}

Error Stroker_New(Library library, Stroker *stroker) {
	if (!stroker)
		return FT_Err_Invalid_Argument;
	*stroker = nullptr;
	if (!library)
		return FT_Err_Invalid_Library_Handle;
	FT_Stroker s = nullptr;
	Error e = failWhenOutOfMemory(FT_Stroker_New(library->ft, &s));
	if (e)
		return e;
	*stroker = new StrokerRec{s};
	return 0;
}

// Affects later Glyph_StrokeBorder calls. The radius is 26.6, so 64 puts the border one pixel from
// the outline; miterLimit is 16.16.
void Stroker_Set(Stroker stroker, Pos radius, int lineCap, int lineJoin, Fixed miterLimit) {
	if (!stroker)
		return;
	FT_Stroker_Set(stroker->ft, radius, (FT_Stroker_LineCap)lineCap, (FT_Stroker_LineJoin)lineJoin, miterLimit);
}

void Stroker_Done(Stroker stroker) {
	if (!stroker)
		return;
	Common::ScopedPtr<StrokerRec> rec(stroker);
	FT_Stroker_Done(stroker->ft);
}

} // End of namespace FreeType
} // End of namespace Graphics

TAVRINO_MODULE_ENTRY const Graphics::FreeTypeModule *tavrinoFreeTypeModule() {
	using namespace Graphics::FreeType;
	// The entries are matched to FreeTypeModule's fields by position, so both lists must keep the
	// same order. Being static, the table stays valid for callers that hold on to the pointer.
	static const Graphics::FreeTypeModule table = {
		&Init_FreeType, &Done_FreeType, &New_Memory_Face, &Done_Face, &Request_Size, &Get_Char_Index,
		&Get_Kerning, &Load_Glyph, &Get_Glyph, &Glyph_Get_CBox, &Glyph_StrokeBorder, &Glyph_To_Bitmap,
		&Done_Glyph, &Stroker_New, &Stroker_Set, &Stroker_Done, &Graphics::loadTTFFont};
	return &table;
}
