#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
// A solved sun map hands over to the metapuzzle.
void DravGame::sunMapRun() {
	if (!playNextShareModule("sunMapRun", false))
		return;
	currentPuzzle = 0;
	puzzleState = 100;
	metapuzzleStage = 1;
}

} // End of namespace Drav
