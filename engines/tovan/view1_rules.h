#ifndef TOVAN_VIEW1_RULES_H
#define TOVAN_VIEW1_RULES_H

// Small rules of the game view that need no engine state: the music fade step, the palette
// effect cadence, the cursor image, the speech box layout and the mapping of a line of the
// dialogue box to a choice. The view applies them to the engine's and interpreter's fields.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "tovan/view1_draw.h"

namespace Tovan {

// What one tick of the music fade asks for.
enum MusicFadeAction {
	kMusicFadeIdle,      // nothing to do
	kMusicFadeSetVolume, // program the new level
	kMusicFadeStop       // the fade-out ended: stop the music
};

// One tick of the music fade. mode: 0 none, 1 fading in, anything else fading out; level is an
// attenuation 0 (loudest) .. 63 (silent); the step moves by at least 1. The fade runs only while
// a song is active (activeSlot not 0). A fade-in that reaches 0 ends with mode and level 0 and
// the song still active; a fade-out that would pass 62 ends with mode and activeSlot 0 instead
// of programming 63.
MusicFadeAction stepMusicFade(uint16 &activeSlot, uint16 &mode, uint16 step, uint16 &level);

// Counts one tick of the palette effect and answers whether the engine's palette update is due:
// every second tick in mode 3, every fortieth in mode 2, never otherwise (the counter keeps
// counting).
bool paletteEffectDue(uint32 &ticks, uint16 mode);

// The cursor picture in 32-bit pixels (red in the highest byte, alpha in the lowest): pixel 0
// stays 0, the key colour; any other pixel takes its palette colour (black beyond the palette)
// with full alpha. palette8 holds paletteSize RGB entries.
void buildCursorImage(const PixelView &sprite, const byte *palette8, uint paletteSize, Common::Array<uint32> &out);

// The hot spot of a cursor picture: the table entry when either coordinate is not 0, else the
// picture's centre.
Common::Point cursorHotspot(const Common::Point &entry, uint16 width, uint16 height);

// A text box's size for its text's extent: a box larger than 16 bits of pixels holds at the
// largest, so that it still reaches past the screen's edges instead of wrapping to a small or
// negative size.
Common::Point boxExtent(int width, int height);

// Where a speech act's boxes go. The text box is boxSize large; with a portrait of width pw
// the text moves right of it (or, with rightSide, ends pw + gap left of the position and the
// portrait box starts 4 pixels right of the text box).
struct SpeechLayout {
	Common::Point textPosition;
	Common::Point portraitPosition;
	Common::Point boxSize;
};
SpeechLayout layoutSpeechAct(const Common::Point &position, bool rightSide, int widestLine, int lineCount,
                             int lineHeight, int padW, int padH, int portraitWidth, int gap);

// The 1-based choice whose lines include line (0-based, counted over all choices in order), or 0
// beyond the last choice or for a negative line; firstLine, when given, receives the choice's
// first line.
uint16 choiceAtLine(const Common::Array<uint16> &lineCounts, int line, int *firstLine = nullptr);

} // End of namespace Tovan

#endif
