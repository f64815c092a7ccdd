// Puzzle dispatch and chapter status: what a puzzle has reached lives in the story's tables
// between runs and in puzzleState and puzzleContext while it runs.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

namespace {

const int16 kProgressTable = 2;

} // End of anonymous namespace

// The puzzle number comes from the game file too; one outside the tables has no context.
static bool inTables(const char *routine, int16 puzzle) {
	if (puzzle >= 1 && puzzle <= DravGame::kMaxChapters)
		return true;
	warning("DravGame::%s: no puzzle %d", routine, puzzle);
	return false;
}

void DravGame::puzzleLoadContext() {
	puzzleState = 0;
	puzzleContext.clear();
	if (!inTables("puzzleLoadContext", currentPuzzle))
		return;
	puzzleState = puzzleCompletionStatus[currentPuzzle];
	if (puzzleState == 100)
		puzzleState = 101;
	puzzleContext = basic->indexRaw(kProgressTable, currentPuzzle);
	debugC(5, kDebugTables, "puzzleLoadContext: loading puzzle %d context, state %d, size %d", currentPuzzle,
	       puzzleState, (int)puzzleContext.size());
	debugHexDump(puzzleContext);
}

void DravGame::puzzleSaveContext() {
	if (!inTables("puzzleSaveContext", currentPuzzle))
		return;
	puzzleCompletionStatus[currentPuzzle] = puzzleState;
	basic->indexRawSet(puzzleContext, kProgressTable, currentPuzzle);
	debugC(5, kDebugTables, "puzzleSaveContext: saving puzzle %d context, state %d, size %d", currentPuzzle,
	       puzzleState, (int)puzzleContext.size());
	debugHexDump(puzzleContext);
}

} // End of namespace Drav
