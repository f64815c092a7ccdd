// Stand-in for the balloon game's help screen until the help screens arrive: the player
// chooses to play at once, and the help stream's signals do nothing.

#include "quon/festrel/festrel.h"

namespace Festrel {

int16 FestrelEngine::helpPrax() {
	_praxShowHelp = 0;
	return 1;
}

void flashPraxHelpObjectCb(uint32, uint32) {
}

} // End of namespace Festrel
