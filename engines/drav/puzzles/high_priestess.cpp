#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
// Its status counts the key stages: 0 starts the first, 100 is the last one solved. The demo
// gives the solution to anyone who has begun.
void DravGame::highPriestessRun() {
	if (isDemo && puzzleState != 0) {
		nextShare.entered.push_back("highPriestessRun");
		puzzleState = 100;
		return;
	}
	if (puzzleState == 0)
		puzzleState = 1;
	playNextShareModule("highPriestessRun");
}

} // End of namespace Drav
