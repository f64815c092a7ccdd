#ifndef DRAV_SHELL_STANDINS_H
#define DRAV_SHELL_STANDINS_H

// Stand-ins for shell routines of the game object that are not written yet: the waits of the
// event pump, the card table, the state word, the Sound item and the redraw mark of the host
// menu bar. Each does what the routine it stands for does, as far as its callers rely on it.

#include "common/str.h"
#include "common/types.h"

namespace Drav {

class DravGame;

namespace ShellStandins {

// Until the button is up, then a press, then up again; a host quit ends the wait.
void waitForClick(DravGame &game);
// Until a null event comes with the button up.
void waitQueueQuiet(DravGame &game);
// Entry card of the card game's table of card numbers: the card itself until the card game
// keeps its table.
int16 cardNumber(DravGame &game, int16 card);
// ORs bits into the main loop's state word.
void setStateBits(DravGame &game, uint16 bits);
// Brings the Sound item up to date: nothing until the item is there.
void menuToggleSound(DravGame &game);
// Marks the host menu bar for redrawing (the game object has no menu bar yet).
void menuOverlayDirty(DravGame &game);

} // End of namespace ShellStandins
} // End of namespace Drav

#endif
