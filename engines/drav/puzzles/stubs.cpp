#include "common/debug.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

// Puzzle modules of the next share and part 86 of the metapuzzle: until they are written, each
// plays as nextShare says and leaves its status and progress as the module would.

bool DravGame::playNextShareModule(const char *entry) {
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
	if (!nextShare.solves)
		setStateBits(1);
	return nextShare.solves;
}

namespace {

// The success routine of a module: a first solution is status 100, a later one keeps its count.
void solved(int16 &state) {
	if (state < 100)
		state = 100;
}

} // End of anonymous namespace

void DravGame::wordSearchRun() {
	if (playNextShareModule("wordSearchRun"))
		solved(puzzleState);
}

void DravGame::polyominoRun() {
	if (playNextShareModule("polyominoRun"))
		solved(puzzleState);
}

void DravGame::revealRun() {
	if (playNextShareModule("revealRun"))
		solved(puzzleState);
}

void DravGame::sentenceRun() {
	if (playNextShareModule("sentenceRun"))
		solved(puzzleState);
}

void DravGame::shipsRun() {
	if (playNextShareModule("shipsRun"))
		solved(puzzleState);
}

// A solved sun map hands over to the metapuzzle.
void DravGame::sunMapRun() {
	if (!playNextShareModule("sunMapRun"))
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
	if (playNextShareModule("highPriestessRun"))
		solved(puzzleState);
}

// A complete path returns with the state word clear.
void DravGame::straightPathRun() {
	if (playNextShareModule("straightPathRun"))
		stateBits = 0;
}

} // End of namespace Drav
