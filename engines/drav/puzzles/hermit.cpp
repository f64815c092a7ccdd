#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

// Not written yet: the puzzle returns at once, its progress unchanged.
void DravGame::hermitRun() {
	warning("hermitRun: this puzzle is not written yet");
}

} // End of namespace Drav
