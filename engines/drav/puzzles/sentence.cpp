#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
void DravGame::sentenceRun() { playNextShareModule("sentenceRun"); }

} // End of namespace Drav
