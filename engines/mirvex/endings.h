#ifndef MIRVEX_ENDINGS_H
#define MIRVEX_ENDINGS_H

// The Macintosh dialogs of the game (the save question and the choice after death) and what
// their layout and the endings are made of.

#include "common/array.h"
#include "common/str.h"
#include "graphics/macgui/macdialog.h"

namespace Graphics {
class Font;
class MacWindowManager;
}

namespace Mirvex {

class Renderer;

// The text page of an ending: the planet destroyed or not, and all six, some or none of the
// cryogenic chambers brought back.
int endingTextPage(bool kill, int savedCryos);

// Where the three buttons and the message of a save-question or endgame dialog go.
struct MacDialogLayout {
	int buttonWidth[3];
	int buttonX[3];
	int buttonTop;
	int messageWidth; // Wt
	int dialogWidth;
};
// font may be null (80-pixel buttons); messageHeight is the wrapped message's height.
MacDialogLayout layoutMacDialog(const Graphics::Font *font, const Common::U32String labels[3], int canvasWidth,
                                int messageHeight);
// The message width alone: canvas width - 48 within 180..280.
int macDialogMessageWidth(int canvasWidth);

// A dialog run through the renderer: the screen surface is drawn onto the renderer whenever it
// changed, and the pointer's window positions are mapped onto it.
class MirvexMacDialog : public Graphics::MacDialog {
public:
	MirvexMacDialog(Graphics::ManagedSurface *screen, Graphics::MacWindowManager *wm, int width, Graphics::MacText *text,
	                int maxTextWidth, Graphics::MacDialogButtonArray *buttons, uint32 defaultButton);

	// The chosen button, -1 after Escape, -2 without a screen surface or renderer or after a
	// quit request. The screen surface under the box is as it was afterwards.
	int runWithRenderer(Renderer *renderer);
};

} // End of namespace Mirvex

#endif
