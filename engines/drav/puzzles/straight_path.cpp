#include "drav/game.h"

namespace Drav {

// Not written yet: plays as the test stand-in (nextShare) says.
// A complete path returns with the state word clear.
void DravGame::straightPathRun() {
	if (playNextShareModule("straightPathRun", false))
		stateBits = 0;
}

} // End of namespace Drav
