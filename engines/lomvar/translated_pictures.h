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
#include "common/stream.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Lomvar {

class TextStringTable;
struct TextTranslationData;

// The game's pictures are the 640 x 480 screen and sheets of parts cut from it; a picture, or a
// patch laid over one, with a side beyond this is not one of them and is refused from its header.
const int kMaxPictureSide = 2048;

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

// The supersampling factor a block is drawn at over a w x h picture: the one asked for, lowered
// as far as needed for the layer (w x h x factor squared pixels of 4 bytes) to stay within what a
// picture of the screen's width and the tallest the game takes (640 x kMaxPictureSide) takes at
// the largest factor, 8; at least 1.
int textLayerScale(int w, int h, int asked);

// Draws the block of that prefix over the picture; false, with the picture untouched, when the
// font is not valid, "line1" is missing, or any line fails to parse or to draw.
bool drawTranslatedTextBlock(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix,
                             const Common::String &defaultFont, byte textR, byte textG, byte textB,
                             byte shadowR, byte shadowG, byte shadowB, bool opaque);

// --- the pictures ---
//
// Each entry point works on a copy of the picture and copies it back only when every step
// succeeded, so a picture is translated whole or left as it was loaded. Patch images are PNG
// files "data/<name>" of the global file search, laid over the picture's top left corner.

// Lays the PNG patch the stream holds (taken over; null gives false silently) over the picture:
// opaque patch pixels replace, partial ones mix with, transparent ones keep the picture's. An
// undecodable patch warns "<contextName>: Could not decode image patch".
bool applyPatchImage(Graphics::Surface &picture, Common::SeekableReadStream *stream, const char *contextName);

// A computer card "computer_cards.<name>." (the bitmap file's name in lower case, without its
// folders and extension) with its "patch" and its lines, drawn opaque.
void applyTranslatedComputerCard(Graphics::Surface &picture, const char *bitmapFileName, const TextTranslationData &data);
// Stills 0 to 4 get their patch and their heading "still_headings.<n>.", 5 and 6 the good and
// the bad ending's text ("endings.pgood.", "endings.pbad.").
void applyTranslatedStillImage(Graphics::Surface &picture, int still, const TextTranslationData &data);
// The computer picture's strips, buttons and labels copied from the package's atlas
// "256com_buttons.png" (234x290) into a computer picture of at least 640x738.
void applyTranslatedComputerButtons(Graphics::Surface &computerBitmap, const TextTranslationData &data);
// The gallery's button on the title picture, normal and pressed; false when the package does
// not carry both.
bool applyTranslatedCinemaTitleButton(Graphics::Surface &picture, const TextTranslationData &data);
void applyTranslatedCinemaMenu(Graphics::Surface &picture, const TextTranslationData &data);
void applyTranslatedTitleMenu(Graphics::Surface &picture, const TextTranslationData &data);

// An ending's text: lines condensed to "width_percent", blended over the picture in the text
// colour above a soft offset shadow that only darkens. False, with the picture untouched, when
// a package is not loaded or the ending's "patch", "font" or "line1" is missing.
bool drawTranslatedEnding(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix);
// One channel of the ending's blend: the shadow of strength A lowers it toward the shadow
// colour's channel, the text of coverage T lies over that; rounded to the nearest, ties to even.
byte blendEndingChannel(double channel, double shadowChannel, double textChannel, double shadowStrength, double textCoverage);

} // End of namespace Lomvar

#endif
