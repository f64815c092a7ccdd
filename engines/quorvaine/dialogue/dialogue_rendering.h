#ifndef QUORVAINE_DIALOGUE_DIALOGUE_RENDERING_H
#define QUORVAINE_DIALOGUE_DIALOGUE_RENDERING_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/font.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

// Where the conversation screen puts its parts and where it is hot. Stateless helpers; the
// session draws with them.
namespace DialogueRendering {

// Portraits and the text box or keyword panel (top-left corners).
const int kNpcPortraitX = 6;
const int kNpcPortraitY = 6;
const int kPcPortraitX = 474;
const int kPcPortraitY = 6;
const int kTextBoxX = 167;
const int kTextBoxY = 6;

// Subtitles.
const int kSubtitleX = 178;
const int kSubtitleY = 12;
const int kSubtitleWidth = 316;

// Keyword menu.
const int kKeywordTitleY = 10;
const int kMenuRowsX = 178;
const int kMenuRowsY = 34;
const int kKeywordRowWidth = 300;
const int kOtherLabelX = 171;
const int kOtherLabelY = 183;
const int kOtherLabelWidth = 120;
const int kTypedTextX = 208;
const int kTypedTextY = 184;
const int kTypedTextWidth = 550;

// Response menu.
const int kResponseTitleY = 11;
const int kResponseWidth = 316;

// Hit areas (edges included).
const int kMenuHitLeft = 168;
const int kMenuHitRight = 482;
const int kOtherHitTop = 170;
const int kOtherHitBottom = 193;

// Colours: titles, highlighted rows and typed text; rows that are not highlighted.
const byte kHighlightColour = 255;
const byte kNormalColour = 251;

// The font's height plus 2.
int getDialogueTextLineHeight(const Graphics::Font &font);
// The text box that fits a subtitle of lineCount lines (0..7).
int resolveDialogueTextboxIndex(uint lineCount);
// The text box that fits a response menu of rowCount rows (0, 3, 4, 5 or 6).
int resolveDialogueResponseTextboxIndex(uint rowCount);
// Line i at (x, y + i x row height), left-aligned in colour 0 (the game's fonts carry their
// own colours).
void drawDialogueTextLines(Graphics::Screen &screen, const Graphics::Font &font, const Common::Array<Common::String> &lines,
                           int x, int y, int width);
// Wraps as the game does: with its own fonts by character count, otherwise by pixel width
// (a text the host cannot wrap stays one line). An empty text gives no lines.
void wrapDialogueTextLikeNative(const Graphics::Font &font, bool native, const Common::String &text, int width,
                                Common::Array<Common::String> &lines);
// The keyword row under the point, or -1.
int getDialogueMenuItemAt(const Graphics::Font &font, uint itemCount, const Common::Point &point);
// Whether the point lies on the "Other" entry of the keyword menu.
bool isDialogueOtherHit(const Common::Point &point);
// The x at which a title of titleWidth pixels is centred in availableWidth from left; never
// left of `left`.
int centredTitleX(int left, int availableWidth, int titleWidth);

} // End of namespace DialogueRendering

} // End of namespace Quorvaine

#endif
