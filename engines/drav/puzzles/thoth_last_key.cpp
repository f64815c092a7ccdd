// The last key of the high priestess's quest: on a grid of 20 x 14 cells the player presses the
// first cell of a sequence and, holding the button, passes over the following cells in order.
// In the high priestess's chapter the grid flickers with random patterns and the sequence is
// never shown; in the hermit's lessons (stages 1 to 6) it is shown cell by cell before each try.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/drav.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Follows key 3's section, which holds 16 shorts: 452 + 32 = 484.
const int32 kLastKeySection = 484;
const int16 kHighPriestessFirst = 156, kHighPriestessLast = 205;

bool inRange(int16 v, int16 low, int16 high) {
	return v >= low && v <= high;
}

} // End of anonymous namespace

// The drawing and click code index cellSequence and the grid on the strength of this test. It
// refuses a range that is reversed or leaves the table, and any cell number outside 1 to
// kLastKeyCells.
bool DravGame::sequenceInGrid(int16 stage) const {
	const int16 first = stageStart[stage], last = stageEnd[stage];
	if (!inRange(first, 0, kLastKeySequence - 1) || !inRange(last, first, kLastKeySequence - 1))
		return false;
	for (int i = first; i <= last; i++)
		if (!inRange(cellSequence[i], 1, kLastKeyCells))
			return false;
	return true;
}

void DravGame::lastKeyFillCell(int16 cell, int16 pat) {
	if (inRange(cell, 1, kLastKeyCells))
		toolbox->FillRect(cellRects[cell], pattern(pat));
}

// Puts back the picture that thothKeyLastSetup stored as its last step, so it is of use only after
// a setup that succeeded.
void DravGame::lastKeyRestoreGrid() {
	copyScreen(1, puzzleBitmaps[0]);
}

// Stage 6 takes its grid and sequence from the thoth record, the other stages from the running
// chapter's own data over a fixed grid. On false nothing may be played, and thothKeyLast leaves
// with state 1.
bool DravGame::thothKeyLastSetup() {
	const int16 stage = hermitStage;
	if (stage == 6) {
		thothKeySection(kLastKeySection);
		gridInfo = puzzlesReadGridInfo();
	} else {
		fetchPuzzleData();
		// Columns start at 55, 75 and so on to 435, as 455 is past 445: 20 columns. Rows run from
		// 41 to 301: 14 rows, 280 cells. The boxes are one pixel larger than the pitch and share
		// their borders.
		gridInfo.originX = 55;
		gridInfo.originY = 41;
		gridInfo.cellWidth = 20;
		gridInfo.cellHeight = 20;
		gridInfo.firstTop = 41;
		gridInfo.lastTop = 301;
		gridInfo.firstLeft = 55;
		gridInfo.lastLeft = 445;
		gridInfo.boxHeight = 21;
		gridInfo.boxWidth = 21;
	}
	bool sound = true;
	for (int16 &c : columnOrder) {
		c = puzzlesReadShort();
		// The verdict is only collected here; reading goes on after a bad value, so that the later
		// fields are still read from their right places.
		sound = sound && inRange(c, 0, kLastKeyColumns - 1);
	}
	for (int16 &r : rowOrder) {
		r = puzzlesReadShort();
		sound = sound && inRange(r, 0, kLastKeyRows - 1);
	}
	if (stage == 6) {
		for (int16 i = kHighPriestessFirst; i <= kHighPriestessLast; i++)
			cellSequence[i] = puzzlesReadShort();
		stageStart[6] = kHighPriestessFirst;
		stageEnd[6] = kHighPriestessLast;
		sound = sound && sequenceInGrid(6);
	} else {
		// The table holds multiples of 4 counted from 0, the game cell numbers from 1: 0 becomes 1
		// and 1116 becomes 280.
		for (int16 &v : cellSequence)
			v = (int16)(puzzlesReadShort() / 4 + 1);
		for (int s = 1; s <= kLastKeyStages; s++) {
			stageStart[s] = puzzlesReadShort();
			stageEnd[s] = puzzlesReadShort();
		}
		for (int16 s = 1; s <= kLastKeyStages; s++)
			sound = sound && sequenceInGrid(s);
	}
	if (!sound) {
		Common::fileWarning(puzzleRecordName(), "thothKeyLastSetup: stage %d of chapter %d has cells or a range the grid does not hold", stage,
		                    currentPuzzle);
		return false;
	}

	// The cells, row by row; each loop runs at least once, as the program's loops do.
	const GridInfo &g = gridInfo;
	// With a pitch of zero or less the loops below would not reach the last row or column.
	if (g.cellWidth <= 0 || g.cellHeight <= 0) {
		Common::fileWarning(puzzleRecordName(), "thothKeyLastSetup: a grid pitch of %d x %d", g.cellWidth, g.cellHeight);
		return false;
	}
	int32 n = 0;
	// Wider than the record's 16 bits, so that a step past a large limit cannot wrap round and
	// keep the loop going.
	int32 y = g.firstTop;
	do {
		int32 x = g.firstLeft;
		do {
			// Tested before the store, so cellRects is not overrun. The surplus count also ends
			// the outer loop and makes the check for the exact number of cells fail.
			if (++n > kLastKeyCells)
				break;
			cellRects[n] = Common::Rect((int16)x, (int16)y, (int16)(x + g.boxWidth), (int16)(y + g.boxHeight));
			x += g.cellWidth;
		} while (x <= g.lastLeft);
		y += g.cellHeight;
	} while (y <= g.lastTop && n <= kLastKeyCells);
	if (n != kLastKeyCells) {
		Common::fileWarning(puzzleRecordName(), "thothKeyLastSetup: the grid has %d cells, not %d", n, (int)kLastKeyCells);
		return false;
	}

	if (stage == 6) {
		// Each pass moves one column on with every row and wraps at the last, so the cells appear
		// along diagonals. As the passes start at different columns, each pair of entries from the
		// two orders comes up once.
		for (int16 k = 0; k < kLastKeyColumns; k++) {
			int16 c = k;
			for (int16 r = 0; r < kLastKeyRows; r++) {
				lastKeyFillCell(lastKeyCell(columnOrder[c], rowOrder[r]), (int16)(basic->rndInt(78) + 2));
				if ((r + 13 * k) % 6 == 0)
					toolbox->Delay(0);
				c = (int16)((c + 1) % kLastKeyColumns);
			}
		}
		if (currentPuzzle != kThothChapter) {
			basic->menu(8, 0, 1, thothText(23));
			basic->menu(8, 1, 1, thothText(24));
		}
	} else {
		toolbox->PenPat(pattern(1));
		for (int16 c = 0; c < kLastKeyColumns; c++) {
			for (int16 r = 0; r < kLastKeyRows; r++) {
				const Common::Rect &cell = cellRects[lastKeyCell(columnOrder[c], rowOrder[r])];
				toolbox->EraseRect(cell);
				toolbox->FrameRect(cell);
				if ((r + 13 * c) % 6 == 0)
					toolbox->Delay(0);
			}
		}
	}
	// Taken when the grid is complete; both the lessons and a wrong try return to this picture.
	copyScreen(0, puzzleBitmaps[0]);
	return true;
}

void DravGame::thothKeyLast() {
	puzzleSolved = false;
	stateBits = 0;
	if (!thothKeyLastSetup()) {
		stateBits = 1;
		return;
	}
	sub_140_2978();
	lastKeyRestoreGrid();
	// -1 is no cell number, so the first cell pressed is not mistaken for one already handled.
	lastCell = -1;
	sequenceIndex = stageStart[hermitStage];
	debugC(5, kDebugTables, "thothKeyLast: 1de6: %d, target: %d", sequenceIndex, stageEnd[hermitStage] + 1);

	while (!thothLeaving() && !puzzleSolved) {
		if (currentPuzzle == kThothChapter) {
			const int16 pat = (int16)(basic->rndInt(78) + 2);
			// rndInt counts from 1: the patterns are 3 to 80, and the column and row below need
			// the 1 taken off to count from 0.
			const int16 c = (int16)(basic->rndInt(20) - 1);
			const int16 r = (int16)(basic->rndInt(14) - 1);
			lastKeyFillCell(lastKeyCell(c, r), pat);
			getNextEvent(everyEvent);
		} else {
			for (int i = stageStart[hermitStage]; i <= stageEnd[hermitStage]; i++) {
				getNextEvent(everyEvent);
				lastKeyFillCell(cellSequence[i], sequencePattern);
				// A press ends the showing at once, so the player need not sit through the whole
				// sequence.
				if (event.what == mouseDown || thothLeaving())
					break;
			}
			if (event.what == nullEvent && !thothLeaving())
				delay(hermitStage == 5 ? 15 : 7);
			// Wipes the cells just shown before the press is handled, so the player's own trail
			// starts on a clear grid.
			lastKeyRestoreGrid();
		}
		if (event.what == mouseDown && !thothLeaving())
			thothKeyLastOnClick();
		if (stateBits == 4)
			saveGame();
	}
}

// Follows the pointer for as long as the button is held. Positions off the grid and further events
// in the same cell are passed over; any other cell must be the next of the sequence. Releasing
// before the end counts as a wrong try.
void DravGame::thothKeyLastOnClick() {
	const int16 end = (int16)(stageEnd[hermitStage] + 1);
	while (buttonDown() && sequenceIndex != end && !thothLeaving()) {
		getNextEvent(everyEvent);
		int16 column, row;
		getGridFromMouse(column, row);
		if (!inRange(column, 0, kLastKeyColumns - 1) || !inRange(row, 0, kLastKeyRows - 1))
			continue;
		cellUnderMouse = lastKeyCell(column, row);
		if (cellUnderMouse == lastCell)
			continue;
		// The index stays past a completed stage; one past the sequence's end matches no cell.
		if (!inRange(sequenceIndex, 0, kLastKeySequence - 1) || cellUnderMouse != cellSequence[sequenceIndex]) {
			thothBadSelect();
			return;
		}
		lastCell = cellUnderMouse;
		// The pitch rises by 5 with each cell: index 156 plays 830, index 157 plays 835.
		playTone((int16)(sequenceIndex * 5 + 50), 40, false);
		lastKeyFillCell(cellUnderMouse, 2);
		sequenceIndex++;
		debugC(5, kDebugTables, "thothKeyLastOnClick: 1de6: %d, target: %d", sequenceIndex, end);
	}
	// Compared with the end and not with the button, so a release right after the last cell still
	// completes the stage.
	if (sequenceIndex == end)
		hermitNextStage();
	else if (!thothLeaving())
		thothBadSelect();
}

// Flickers the cell last touched until the button is released, then sets the sequence back to its
// first cell.
void DravGame::thothBadSelect() {
	playTone(20, 100, false);
	while (buttonDown() && !thothLeaving()) {
		getNextEvent(everyEvent);
		lastKeyFillCell(cellUnderMouse, basic->rndInt(80));
	}
	const int16 first = stageStart[hermitStage];
	if (currentPuzzle == kThothChapter) {
		// The stored picture no longer matches a grid that has gone on flickering, so the trail is
		// painted over with new random patterns instead. The index can be one past the table after
		// a completed stage, hence the cap.
		for (int16 i = MIN<int16>(sequenceIndex, kLastKeySequence - 1); i >= first; i--)
			lastKeyFillCell(cellSequence[i], (int16)(basic->rndInt(78) + 2));
	} else {
		lastKeyRestoreGrid();
	}
	lastCell = -1;
	sequenceIndex = first;
}

} // End of namespace Drav
