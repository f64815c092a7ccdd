#ifndef GRAPHICS_FONTS_FREETYPE_H
#define GRAPHICS_FONTS_FREETYPE_H

#include "common/types.h"

// Thin wrappers over the FreeType library for code that lays out and strokes glyphs itself.
// Every function does exactly what the FreeType function of the same name does (same argument
// order, same error codes, same ownership rules); only the types are the host's own, so that no
// caller needs FreeType's headers. The constants below carry FreeType's numeric values.
//
// Handles returned here must be released with the matching Done_ function, in FreeType's order:
// glyphs and strokers before the library, faces before the library.

namespace Graphics {
namespace FreeType {

typedef int Error;       // 0 on success, else FreeType's error code
typedef int32 Pos;       // 26.6 fixed point (64 to a pixel) unless stated otherwise
typedef int32 Fixed;     // 16.16 fixed point

struct Vector {
	Pos x;
	Pos y;
};

struct BBox {
	Pos xMin, yMin, xMax, yMax;
};

// An image of rows x width pixels; pitch is the byte distance between rows (negative when the
// rows go up). pixel_mode 2 (gray) holds one coverage byte a pixel, 1 (mono) one bit a pixel.
struct Bitmap {
	uint32 rows;
	uint32 width;
	int32 pitch;
	const byte *buffer;
	int pixel_mode;
};

enum {
	kPixelModeMono = 1,
	kPixelModeGray = 2
};

// What the last Load_Glyph of a face left in its glyph slot. advance is in 26.6; the bitmap,
// bitmap_left (pixels from the pen to the image's left edge) and bitmap_top (pixels from the
// baseline up to the image's top row) are set when the glyph was rendered.
struct GlyphSlotRec {
	int32 glyph_index;
	Vector advance;
	int format;
	Bitmap bitmap;
	int32 bitmap_left;
	int32 bitmap_top;
	void *_impl;
};
typedef GlyphSlotRec *GlyphSlot;

// Metrics of the face's current size: ascender (positive, up) and descender (negative) from
// the baseline, the line height and the widest advance, all 26.6 and in pixels.
struct SizeMetrics {
	uint16 x_ppem;
	uint16 y_ppem;
	Fixed x_scale;
	Fixed y_scale;
	Pos ascender;
	Pos descender;
	Pos height;
	Pos max_advance;
};

struct SizeRec {
	SizeMetrics metrics;
};
typedef SizeRec *Size;

// A face opened by New_Memory_Face. glyph and size always point into the face and are
// refreshed by Load_Glyph and Request_Size; the design metrics are in font units.
struct FaceRec {
	int32 num_faces;
	int32 face_index;
	uint32 face_flags;
	int32 num_glyphs;
	uint16 units_per_EM;
	int16 ascender;
	int16 descender;
	int16 height;
	GlyphSlot glyph;
	Size size;
	void *_impl;
	GlyphSlotRec _slot;
	SizeRec _size;
};
typedef FaceRec *Face;

// A copy of a glyph image (Get_Glyph). For a bitmap glyph (format kGlyphFormatBitmap, made by
// Glyph_To_Bitmap) left, top and bitmap describe the image as in the glyph slot. advance is
// 16.16, as FreeType keeps it in glyph objects.
struct GlyphRec {
	int format;
	Vector advance;
	int32 left;
	int32 top;
	Bitmap bitmap;
	void *_impl;
};
typedef GlyphRec *Glyph;

struct LibraryRec;
typedef LibraryRec *Library;
struct StrokerRec;
typedef StrokerRec *Stroker;

struct SizeRequestRec {
	int type;           // kSizeRequestType...
	int32 width;        // 26.6; 0 means the same as height
	int32 height;       // 26.6
	uint32 horiResolution; // dots per inch; 0 means width and height are in pixels
	uint32 vertResolution;
};

enum : uint32 {
	kFaceFlagScalable = 1u << 0,
	kFaceFlagFixedWidth = 1u << 2,
	kFaceFlagKerning = 1u << 6
};

enum : int32 {
	kLoadDefault = 0,
	kLoadNoScale = 1 << 0,
	kLoadNoHinting = 1 << 1,
	kLoadRender = 1 << 2,
	kLoadNoBitmap = 1 << 3,
	kLoadForceAutohint = 1 << 5,
	kLoadMonochrome = 1 << 12,
	kLoadTargetNormal = 0,
	kLoadTargetLight = 1 << 16,
	kLoadTargetMono = 2 << 16
};

enum {
	kKerningDefault = 0,
	kKerningUnfitted = 1,
	kKerningUnscaled = 2
};

enum {
	kSizeRequestTypeNominal = 0,
	kSizeRequestTypeRealDim = 1,
	kSizeRequestTypeBBox = 2,
	kSizeRequestTypeCell = 3,
	kSizeRequestTypeScales = 4
};

enum {
	kGlyphBBoxUnscaled = 0,
	kGlyphBBoxSubpixels = 0,
	kGlyphBBoxGridfit = 1,
	kGlyphBBoxTruncate = 2,
	kGlyphBBoxPixels = 3
};

enum {
	kRenderModeNormal = 0,
	kRenderModeLight = 1,
	kRenderModeMono = 2
};

enum {
	kStrokerLineCapButt = 0,
	kStrokerLineCapRound = 1,
	kStrokerLineCapSquare = 2
};

enum {
	kStrokerLineJoinRound = 0,
	kStrokerLineJoinBevel = 1,
	kStrokerLineJoinMiterVariable = 2,
	kStrokerLineJoinMiter = kStrokerLineJoinMiterVariable,
	kStrokerLineJoinMiterFixed = 3
};

// Four-character image tags of glyph formats.
enum : int {
	kGlyphFormatNone = 0,
	kGlyphFormatBitmap = ('b' << 24) | ('i' << 16) | ('t' << 8) | 's',
	kGlyphFormatOutline = ('o' << 24) | ('u' << 16) | ('t' << 8) | 'l'
};

Error Init_FreeType(Library *library);
Error Done_FreeType(Library library);

// Opens face faceIndex of a font file held in memory. The bytes are not copied: they must stay
// valid until Done_Face.
Error New_Memory_Face(Library library, const byte *fileBase, int32 fileSize, int32 faceIndex, Face *face);
Error Done_Face(Face face);

Error Request_Size(Face face, const SizeRequestRec *request);
// The glyph index of a character code in the face's character map; 0 when the face lacks it.
uint32 Get_Char_Index(Face face, uint32 charCode);
// The kerning between two glyph indices (26.6 unless kKerningUnscaled). Faces without kerning
// information (no kFaceFlagKerning) give a zero vector.
Error Get_Kerning(Face face, uint32 leftGlyph, uint32 rightGlyph, uint32 kernMode, Vector *kerning);
// Loads a glyph into the face's glyph slot (with kLoadRender also renders it).
Error Load_Glyph(Face face, uint32 glyphIndex, int32 loadFlags);

// A new copy of the slot's glyph image, released with Done_Glyph.
Error Get_Glyph(GlyphSlot slot, Glyph *glyph);
void Glyph_Get_CBox(Glyph glyph, uint32 bboxMode, BBox *cbox);
// Replaces *glyph by its inside or outside border drawn with the stroker; with destroy the
// source glyph is released on success, else the caller keeps both.
Error Glyph_StrokeBorder(Glyph *glyph, Stroker stroker, bool inside, bool destroy);
// Replaces *glyph by a rendered bitmap glyph; origin (26.6) shifts the image, null for none;
// with destroy the source glyph is released on success.
Error Glyph_To_Bitmap(Glyph *glyph, int renderMode, const Vector *origin, bool destroy);
void Done_Glyph(Glyph glyph);

Error Stroker_New(Library library, Stroker *stroker);
// radius in 26.6, miterLimit in 16.16.
void Stroker_Set(Stroker stroker, Pos radius, int lineCap, int lineJoin, Fixed miterLimit);
void Stroker_Done(Stroker stroker);

} // End of namespace FreeType
} // End of namespace Graphics

#endif
