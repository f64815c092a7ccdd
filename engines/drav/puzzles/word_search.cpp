#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
void DravGame::wordSearchRun() { playNextShareModule("wordSearchRun"); }

} // End of namespace Drav
