#ifndef DRAV_SHELL_STANDINS_H
#define DRAV_SHELL_STANDINS_H

// Stand-ins for shell routines of the game object that the drawing and story routines call
// while those routines are being written: the cursor switch and the tone of the game object,
// the waits of the event pump and the redraw mark of the host menu bar. Each does what the
// routine it stands for does, as far as the drawing routines rely on it.

#include "common/str.h"
#include "common/types.h"

namespace Drav {

class DravGame;

namespace ShellStandins {

// ShowCursor when showing a hidden cursor, HideCursor when hiding a shown one.
void toggleMouseCursor(DravGame &game, bool show);
// The tone is not played: the sound statement is not there yet.
void playTone(DravGame &game, int16 frequency, int16 milliseconds, bool wait);
// Until the button is up, then a press, then up again; a host quit ends the wait.
void waitForClick(DravGame &game);
// Until a null event comes with the button up.
void waitQueueQuiet(DravGame &game);
// Entry card of the card game's table of card numbers: the card itself until the card game
// keeps its table.
int16 cardNumber(DravGame &game, int16 card);
// The puzzle button under the page with its label.
void drawPuzzleButton(DravGame &game, const Common::U32String &label);
// ORs bits into the main loop's state word.
void setStateBits(DravGame &game, uint16 bits);
// Brings the Sound item up to date: nothing until the item is there.
void menuToggleSound(DravGame &game);
// The menu statement as the chapter menus use it: item 0 makes the menu with the title; state
// 0 disables an item, 1 enables it, 2 enables it with a check mark; an empty text keeps the
// item's text; "/" and a character in front give the command key.
void menu(DravGame &game, int16 menuId, int16 item, int16 state, const Common::U32String &text);
// Marks the host menu bar for redrawing (the game object has no menu bar yet).
void menuOverlayDirty(DravGame &game);

} // End of namespace ShellStandins
} // End of namespace Drav

#endif
