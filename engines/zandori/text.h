#ifndef ZANDORI_TEXT_H
#define ZANDORI_TEXT_H

// The character mapping of the game's texts and the small drawing helpers used all over the
// engine.

#include "common/array.h"
#include "common/events.h"
#include "common/str.h"
#include "common/types.h"

namespace Graphics {
class Font;
class ManagedSurface;
}

namespace Zandori {

// The game's letter codes to the code-page positions of the accented letters of its fonts.
byte decodeChar(byte c);

// Draws text on the engine's screen, moved to fit the 640x400 screen and centred in w.
void drawText(const Graphics::Font &font, const Common::String &text, int x, int y, int w, byte colour);
// The same on a given screen surface.
void drawTextOnScreen(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text, int x,
                      int y, int w, byte colour);
// Draws text through a scratch surface onto surface with 255 transparent, moved to fit the
// screen; the alignment is the host's value.
void drawText(Graphics::ManagedSurface &surface, const Graphics::Font &font, const Common::String &text, int x, int y,
              int w, byte colour, int align);

Common::String joinStrings(const Common::Array<Common::String> &strings, const Common::String &separator);

// The outline from (x, y) to (x + w, y + h).
void drawRect(Graphics::ManagedSurface &surface, int x, int y, int w, int h, byte colour);
// Marks a point of the screen with a small disc.
void drawPos(Graphics::ManagedSurface &surface, int x, int y, byte colour);

// Control-f switches the game speed.
void changeGameSpeed(const Common::Event &event);

} // End of namespace Zandori

#endif
