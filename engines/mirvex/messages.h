#ifndef MIRVEX_MESSAGES_H
#define MIRVEX_MESSAGES_H

// Modal text output: the picture saved behind a message, the Macintosh zoom rectangle and text
// popup, and the game's text file of numbered pages.
//
// Text file ("T.DAT", else "Tdata"), big-endian: a 32-bit entry count N, then N index records of
// eight bytes (32-bit absolute offset of the data, 16-bit length, 16-bit line count; 0 lines: as
// many as the text holds). An entry's data are scrambled by a backward chain of exclusive-ors
// that ends in a one-byte key (unscrambleText).

#include "common/ptr.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/types.h"

class OSystem;

namespace Common {
class SeekableReadStream;
}

namespace Graphics {
class MacWindowManager;
class ManagedSurface;
}

namespace Mirvex {

class Renderer;

// The key of the text file's scrambling when the "text_key" setting does not give one.
const byte kDefaultTextKey = 0x5A;

// The lines "-Press Any Key to Continue-" and "-Press Any Key For More...-" of messages and pages.
extern const char *const kPressAnyKey;
extern const char *const kPressAnyKeyForMore;

enum MacTextPopupStyle {
	kMacTextPopupFitted = 0, // sized to the text and centred on a given point
	kMacTextPopupFixed = 1   // 370 x 72 at (56, 60), the text centred vertically
};

// What reading one entry of the text file gave.
enum TextEntryResult {
	kTextEntryOk,
	kTextEntryEmpty,      // length 0: nothing to show
	kTextEntryOutOfRange, // entry outside 0..count-1
	kTextEntryDamaged     // the index record or the data reach past the end of the file
};

// Reverses the scrambling in place: the last byte is combined with the key, then each byte with
// the (already unscrambled) byte after it.
void unscrambleText(byte *data, uint32 length, byte key);
// Splits at CR or LF (CR LF is one line end); text after the last line end is one more line.
// A non-zero lineCount then resizes the list to exactly that many lines.
Common::StringArray splitTextLines(const byte *data, uint32 length, uint16 lineCount);
// Reads entry `entry` of the text file into lines; count receives the file's entry count.
TextEntryResult readTextEntry(Common::SeekableReadStream &file, int entry, byte key, Common::StringArray &lines, uint32 &count);

typedef Common::ScopedPtr<Graphics::ManagedSurface> MessageBackground;

// The picture on screen scaled to width x height (32-bit RGBA); empty when there is no renderer
// or it cannot read its picture back.
MessageBackground captureMessageBackground(Renderer *renderer, int width, int height);
// Puts the background back on screen and frees it; nothing for an empty one.
void restoreMessageBackground(Renderer *renderer, MessageBackground &background);
// Nine exclusive-or outlines from `from` to `to`, 12 ms each; nothing for an empty rectangle.
void animateMacZoom(Renderer *renderer, OSystem *system, const Common::Rect &from, const Common::Rect &to);
// The rectangle moved into `bounds`: right, then left, then down, then up.
Common::Rect clampRectInto(const Common::Rect &r, const Common::Rect &bounds);
// The Macintosh-style text popup: with a window manager in its system font at 12 points inside its
// dialog border, otherwise (or without that font) a plain box in the host's GUI font (usage 2,
// else 3). visibleLines from 0 to lines.size() - 1 limits the lines drawn (the box is always
// sized for all). With measureOnly only outRect is set (the bordered window's outer rectangle).
// False when there is no renderer, no line or no font.
bool drawMacTextPopup(Graphics::MacWindowManager *wm, Renderer *renderer, int screenWidth, int screenHeight, int centerX,
                      int centerY, const Common::StringArray &lines, bool centred, bool macColor, int visibleLines,
                      Common::Rect *outRect, bool measureOnly, MacTextPopupStyle style);
// The most lines of a fitted popup whose box, 18 pixels a line, lies within the bounds the popup
// is kept in on a screen this high (at least 1).
int macTextPopupLineLimit(int screenHeight);

} // End of namespace Mirvex

#endif
