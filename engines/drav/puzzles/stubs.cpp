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

void DravGame::wordSearchRun() { playNextShareModule("wordSearchRun"); }
void DravGame::polyominoRun() { playNextShareModule("polyominoRun"); }
void DravGame::revealRun() { playNextShareModule("revealRun"); }
void DravGame::sentenceRun() { playNextShareModule("sentenceRun"); }
void DravGame::shipsRun() { playNextShareModule("shipsRun"); }

// A solved sun map hands over to the metapuzzle.
void DravGame::sunMapRun() {
	if (!playNextShareModule("sunMapRun", false))
		return;
	currentPuzzle = 0;
	puzzleState = 100;
	metapuzzleStage = 1;
}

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

// A complete path returns with the state word clear.
void DravGame::straightPathRun() {
	if (playNextShareModule("straightPathRun", false))
		stateBits = 0;
}

} // End of namespace Drav
