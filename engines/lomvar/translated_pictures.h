#ifndef LOMVAR_TRANSLATED_PICTURES_H
#define LOMVAR_TRANSLATED_PICTURES_H

// Translated pictures: the lettering painted into a game picture covered by a patch image and
// the translated text drawn over it in the style the translation strings give.
//
// A text block is a group of strings under one key prefix ending in a full stop: "font" (a
// TrueType file of the font archives), "line1", "line2", ... (read up to the first missing
// number), "shadow_offsets" ("x,y;x,y;..."), "shadow_without_stroke", "scale" (supersampling,
// 1 to 8), "text_color" and "shadow_color" ("r,g,b"). A line is
// "text;x;y;size;outline;r,g,b" in picture pixels, every field after the text optional.
//
// A transparent block is drawn into a clear layer "scale" times the picture's size, shrunk with
// the bicubic kernel and laid over the picture; an opaque block starts from the picture itself
// enlarged four times, is shrunk with the Lanczos kernel and replaces the picture.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Lomvar {

class TextStringTable;
struct TextTranslationData;

// The decimal integer the text starts with (white space before it allowed); false, with out
// untouched, for a missing, empty or non-numeric text. Numbers beyond 32 bits are cut to the
// nearest 32-bit value.
bool parseIntValue(const Common::String *text, int &out);
int getIntSetting(const TextStringTable &strings, const Common::String &key, int defaultValue);
// "r,g,b": each number the text gives, in order, replaces the default's component; each is at
// most 255. The colour (opaque) in the format.
uint32 getColorSetting(const TextStringTable &strings, const Common::String &key, const Graphics::PixelFormat &format,
                       byte r, byte g, byte b);
// The offsets "x,y" separated by ";"; malformed pieces are skipped. A missing or empty value
// gives the six standard offsets (0,2), (0,3), (0,4), (1,4), (-1,4), (0,5).
Common::Array<Common::Point> getShadowOffsets(const TextStringTable &strings, const Common::String &key);
// One line record; x, y, size, outline and colour hold the defaults on entry and keep them where
// a field is empty or not a number. False for a missing value or an empty text.
bool parseTranslatedTextLine(const Common::String *value, Common::U32String &text, int &x, int &y, int &size, int &outline,
                             uint32 &color, const Graphics::PixelFormat &format);

// Draws the block of that prefix over the picture; false, with the picture untouched, when the
// font is not valid, "line1" is missing, or any line fails to parse or to draw.
bool drawTranslatedTextBlock(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix,
                             const Common::String &defaultFont, byte textR, byte textG, byte textB,
                             byte shadowR, byte shadowG, byte shadowB, bool opaque);

} // End of namespace Lomvar

#endif
