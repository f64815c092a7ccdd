#ifndef DRAV_SHELL_STANDINS_H
#define DRAV_SHELL_STANDINS_H

// Stand-in for the one routine of the game object that is not written yet: the metapuzzle. It
// does what the routine does, as far as its callers rely on it.

#include "common/str.h"
#include "common/types.h"

namespace Drav {

class DravGame;

namespace ShellStandins {

// The metapuzzle: the request is cleared.
void metapuzzleRun(DravGame &game);

} // End of namespace ShellStandins
} // End of namespace Drav

#endif
