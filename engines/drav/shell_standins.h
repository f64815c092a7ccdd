#ifndef DRAV_SHELL_STANDINS_H
#define DRAV_SHELL_STANDINS_H

// Stand-ins for routines of the game object that are not written yet: the card table, the
// Sound item, the puzzle dispatch and the about box, cinematics and end of game. Each does what the routine
// it stands for does, as far as its callers rely on it.

#include "common/str.h"
#include "common/types.h"

namespace Drav {

class DravGame;

namespace ShellStandins {

// Entry card of the card game's table of card numbers: the card itself until the card game
// keeps its table.
int16 cardNumber(DravGame &game, int16 card);
// Brings the Sound item up to date: nothing until the item is there.
void menuToggleSound(DravGame &game);
// Puzzle dispatch and the metapuzzle: the request is cleared.
void puzzleRun(DravGame &game);
void metapuzzleRun(DravGame &game);
// About box, cinematics, end of game and demo screens: nothing is shown; the end of the game
// clears its request.
void menuAbout(DravGame &game);
void menuDemoAbout(DravGame &game);
void menuDemoInstructions(DravGame &game);
void menuPrologue(DravGame &game);
void menuFinale(DravGame &game);
void metapuzzleComplete(DravGame &game);

} // End of namespace ShellStandins
} // End of namespace Drav

#endif
