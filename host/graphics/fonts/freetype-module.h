#ifndef GRAPHICS_FONTS_FREETYPE_MODULE_H
#define GRAPHICS_FONTS_FREETYPE_MODULE_H

#include "graphics/fonts/freetype.h"
#include "graphics/fonts/ttf.h"

// What the host module "freetype" offers the host: the wrapper functions of freetype.h and the
// outline font loader of ttf.h, handed over as one table by the entry tavrinoFreeTypeModule.

namespace Graphics {

// FreeType's error for memory that ran out fails as an allocation does (a glyph or a face left
// out would be text drawn wrong without a word); any other error is handed back.
int failWhenOutOfMemory(int freeTypeError);

struct FreeTypeModule {
	decltype(&FreeType::Init_FreeType) Init_FreeType;
	decltype(&FreeType::Done_FreeType) Done_FreeType;
	decltype(&FreeType::New_Memory_Face) New_Memory_Face;
	decltype(&FreeType::Done_Face) Done_Face;
	decltype(&FreeType::Request_Size) Request_Size;
	decltype(&FreeType::Get_Char_Index) Get_Char_Index;
	decltype(&FreeType::Get_Kerning) Get_Kerning;
	decltype(&FreeType::Load_Glyph) Load_Glyph;
	decltype(&FreeType::Get_Glyph) Get_Glyph;
	decltype(&FreeType::Glyph_Get_CBox) Glyph_Get_CBox;
	decltype(&FreeType::Glyph_StrokeBorder) Glyph_StrokeBorder;
	decltype(&FreeType::Glyph_To_Bitmap) Glyph_To_Bitmap;
	decltype(&FreeType::Done_Glyph) Done_Glyph;
	decltype(&FreeType::Stroker_New) Stroker_New;
	decltype(&FreeType::Stroker_Set) Stroker_Set;
	decltype(&FreeType::Stroker_Done) Stroker_Done;
	decltype(&Graphics::loadTTFFont) loadFont;
};

typedef const FreeTypeModule *(*FreeTypeModuleEntry)();

} // End of namespace Graphics

#endif
