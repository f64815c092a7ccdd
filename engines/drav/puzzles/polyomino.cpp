#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
void DravGame::polyominoRun() { playNextShareModule("polyominoRun"); }

} // End of namespace Drav
