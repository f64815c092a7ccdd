#include "common/debug.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

// Puzzle modules of the next share and part 86 of the metapuzzle: until they are written, each
// plays as nextShare says and leaves its status and progress as the module would.

bool DravGame::playNextShareModule(const char *entry, bool successRoutine) {
	debugC(5, kDebugTables, "%s: stand-in play", entry);
	nextShare.entered.push_back(entry);
	puzzleActive = 1;
	stateBits = 0;
	for (uint16 request : nextShare.requests) {
		setStateBits(request);
		if (stateBits & 4) {
			puzzleContext = nextShare.progress;
			saveGame();
		}
		clearStateBits(2);
		if (stateBits & 1)
			break;
	}
	puzzleContext = nextShare.progress;
	if (stateBits & 1)
		return false;
	if (nextShare.stage)
		puzzleState = nextShare.stage;
	if (!nextShare.solves) {
		setStateBits(1);
		return false;
	}
	// The success routine: a first solution is status 100, a later one keeps its count.
	if (successRoutine && puzzleState < 100)
		puzzleState = 100;
	return true;
}


} // End of namespace Drav
