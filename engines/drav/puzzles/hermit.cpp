// The hermit's chapter: its play is the last key stage of the high priestess's quest; the
// chapter's status keeps the stage reached.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

void DravGame::hermitRun() {
	const int32 r = stringBases[13];
	const int32 first = puzzleCompletionStatus[52] < 5 ? r : r + 2;
	basic->menu(8, 3, 1, basic->str((unsigned int)first));
	basic->menu(8, 4, 1, basic->str((unsigned int)first + 1));

	const int16 status = puzzleState;
	if (status == 0 || status == 100)
		hermitStage = 1;
	else if (status == 99)
		hermitStage = 6;
	else if (status > 100)
		hermitStage = (int16)(status - 100);
	else
		hermitStage = status;
	// A status no play leaves (from a damaged game file) starts the chapter afresh.
	if (hermitStage < 1 || hermitStage > 6) {
		storedProgressWarning("hermitRun: status %d has no stage, starting at stage 1", status);
		hermitStage = 1;
	}

	thothKeyLast();

	if (hermitStage == 6)
		puzzleState = 99;
	else if (status < 99)
		puzzleState = puzzleSolved ? 100 : hermitStage;
	else if (status >= 100)
		puzzleState = puzzleSolved ? 101 : (int16)(hermitStage + 100);
}

} // End of namespace Drav
