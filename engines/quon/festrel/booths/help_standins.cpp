// Stand-ins for the help screens of the balloon and asteroid games until they arrive: the
// player chooses to play at once, and the help stream's signals do nothing.

#include "quon/festrel/festrel.h"

namespace Festrel {

int16 FestrelEngine::helpPrax() {
	_praxShowHelp = 0;
	return 1;
}

int16 FestrelEngine::helpTolver() {
	return 1;
}

void flashPraxHelpObjectCb(uint32, uint32) {
}

} // End of namespace Festrel
