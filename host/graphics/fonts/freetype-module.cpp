// The FreeType wrappers and the outline font loader as the host sees them: each call goes to the
// host module "freetype" (freetype.cpp and ttf-freetype.cpp).

#include "common/host-module.h"
#include "common/textconsole.h"
#include "graphics/fonts/freetype-module.h"

namespace Graphics {
namespace {

const FreeTypeModule *module() {
	static const FreeTypeModule *const table = [] {
		FreeTypeModuleEntry entry = Common::findHostModuleFunction<FreeTypeModuleEntry>("freetype", "tavrinoFreeTypeModule");
		return entry ? entry() : nullptr;
	}();
	return table;
}

// FreeType's own code for "cannot open resource", for a library that is not there.
const FreeType::Error kUnavailable = 1;

} // End of anonymous namespace

Font *loadTTFFont(Common::SeekableReadStream &stream, int size, int sizeMode, uint dpi, int renderMode,
                  const uint32 *mapping) {
	if (!module()) {
		warning("Outline fonts are not available in this build of the host");
		return nullptr;
	}
	return module()->loadFont(stream, size, sizeMode, dpi, renderMode, mapping);
}

namespace FreeType {

// Without the module no library starts, so no face, glyph or stroker exists: the calls that make
// one fail, the others do nothing.

Error Init_FreeType(Library *library) {
	const FreeTypeModule *m = module();
	if (!m && library)
		*library = nullptr;
	return m ? m->Init_FreeType(library) : kUnavailable;
}

Error Done_FreeType(Library library) {
	const FreeTypeModule *m = module();
	return m ? m->Done_FreeType(library) : kUnavailable;
}

Error New_Memory_Face(Library library, const byte *fileBase, int32 fileSize, int32 faceIndex, Face *face) {
	const FreeTypeModule *m = module();
	if (!m && face)
		*face = nullptr;
	return m ? m->New_Memory_Face(library, fileBase, fileSize, faceIndex, face) : kUnavailable;
}

Error Done_Face(Face face) {
	const FreeTypeModule *m = module();
	return m ? m->Done_Face(face) : kUnavailable;
}

Error Request_Size(Face face, const SizeRequestRec *request) {
	const FreeTypeModule *m = module();
	return m ? m->Request_Size(face, request) : kUnavailable;
}

uint32 Get_Char_Index(Face face, uint32 charCode) {
	const FreeTypeModule *m = module();
	return m ? m->Get_Char_Index(face, charCode) : 0;
}

Error Get_Kerning(Face face, uint32 leftGlyph, uint32 rightGlyph, uint32 kernMode, Vector *kerning) {
	const FreeTypeModule *m = module();
	return m ? m->Get_Kerning(face, leftGlyph, rightGlyph, kernMode, kerning) : kUnavailable;
}

Error Load_Glyph(Face face, uint32 glyphIndex, int32 loadFlags) {
	const FreeTypeModule *m = module();
	return m ? m->Load_Glyph(face, glyphIndex, loadFlags) : kUnavailable;
}

Error Get_Glyph(GlyphSlot slot, Glyph *glyph) {
	const FreeTypeModule *m = module();
	if (!m && glyph)
		*glyph = nullptr;
	return m ? m->Get_Glyph(slot, glyph) : kUnavailable;
}

void Glyph_Get_CBox(Glyph glyph, uint32 bboxMode, BBox *cbox) {
	if (const FreeTypeModule *m = module())
		m->Glyph_Get_CBox(glyph, bboxMode, cbox);
}

Error Glyph_StrokeBorder(Glyph *glyph, Stroker stroker, bool inside, bool destroy) {
	const FreeTypeModule *m = module();
	return m ? m->Glyph_StrokeBorder(glyph, stroker, inside, destroy) : kUnavailable;
}

Error Glyph_To_Bitmap(Glyph *glyph, int renderMode, const Vector *origin, bool destroy) {
	const FreeTypeModule *m = module();
	return m ? m->Glyph_To_Bitmap(glyph, renderMode, origin, destroy) : kUnavailable;
}

void Done_Glyph(Glyph glyph) {
	if (const FreeTypeModule *m = module())
		m->Done_Glyph(glyph);
}

Error Stroker_New(Library library, Stroker *stroker) {
	const FreeTypeModule *m = module();
	if (!m && stroker)
		*stroker = nullptr;
	return m ? m->Stroker_New(library, stroker) : kUnavailable;
}

void Stroker_Set(Stroker stroker, Pos radius, int lineCap, int lineJoin, Fixed miterLimit) {
	if (const FreeTypeModule *m = module())
		m->Stroker_Set(stroker, radius, lineCap, lineJoin, miterLimit);
}

void Stroker_Done(Stroker stroker) {
	if (const FreeTypeModule *m = module())
		m->Stroker_Done(stroker);
}

} // End of namespace FreeType
} // End of namespace Graphics
