#ifndef DRAV_SHELL_STANDINS_H
#define DRAV_SHELL_STANDINS_H

// Stand-ins for routines of the game object that are not written yet: the redraw mark of the
// host menu bar, the start-up routine, the game file and the metapuzzle.
// Each does what the routine it stands for does, as far as its callers rely on it.

#include "common/str.h"
#include "common/types.h"

namespace Drav {

class DravGame;

namespace ShellStandins {

// Marks the host menu bar for redrawing (the game object has no menu bar yet).
void menuOverlayDirty(DravGame &game);

// The start-up routine of the game program: a new game is asked for (bit 8).
void sub_129_068(DravGame &game);
// Game file routines the main loop serves its requests with (the File menu's own handlers are
// the game object's): each request is served by clearing its bit; the autosave flag is not kept
// yet.
void saveGame(DravGame &game);
void newGame(DravGame &game);
void openGame(DravGame &game);
void printStory(DravGame &game);
void clearAutosave(DravGame &game);
// The metapuzzle: the request is cleared.
void metapuzzleRun(DravGame &game);

} // End of namespace ShellStandins
} // End of namespace Drav

#endif
