#include "drav/game.h"

namespace Drav {

// The main loop is not there yet: the game ends once it has started up.
void DravGame::dravRun() {
}

} // End of namespace Drav
