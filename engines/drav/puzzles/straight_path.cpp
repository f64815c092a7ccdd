// The straight-path puzzle, part 86 of the metapuzzle: a grid of letters hides a path. Each
// click adds to the line at the bottom the step's own text when the cell is the next one of the
// path, else only the cell's letter. After as many clicks as the path has steps a wrong line
// flickers and starts again; Enter or Return starts it again at any time. The line and the
// click count are the chapter's progress and status, so an attempt resumes where it stopped.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Indexed string table of the steps' texts (entry k for step k).
const int16 kPathTable = 1;
const int16 kEnter = 3, kReturn = 13;

} // End of anonymous namespace

bool DravGame::straightPathLayOutCells() {
	const GridInfo &g = gridInfo;
	if (g.columns < 1 || g.rows < 1 || g.columns >= kPathGrid || g.rows >= kPathGrid) {
		Common::fileWarning(puzzleRecordName(), "straightPathRun: a grid of %d x %d cells does not fit the puzzle", g.columns, g.rows);
		return false;
	}
	int16 n = 0;
	int16 y = g.firstTop;
	do {
		int16 x = g.firstLeft;
		do {
			// A zero step, or one away from the last box, would lay boxes out for ever.
			if (++n > kCellRects) {
				Common::fileWarning(puzzleRecordName(), "straightPathRun: the boxes of the grid do not fit the table of cells");
				return false;
			}
			cellRects[n] = Common::Rect(x, y, (int16)(x + g.boxWidth - 1), (int16)(y + g.boxHeight - 1));
		} while (basic->incrAndCheck(x, g.lastLeft, g.cellWidth));
	} while (basic->incrAndCheck(y, g.lastTop, g.cellHeight));
	return true;
}

bool DravGame::straightPathReadRecord() {
	gridInfo = puzzlesReadGridInfo();
	if (!straightPathLayOutCells())
		return false;
	const GridInfo &g = gridInfo;
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++)
			straightPathGrid[c][r] = straightPathLetters[c][r] = 0;
	pathText.clear();

	pathLength = puzzlesReadShort();
	for (int k = 1; k <= pathLength; k++) {
		const int16 c = puzzlesReadByte();
		const int16 r = puzzlesReadByte();
		if (c < 1 || c > g.columns || r < 1 || r > g.rows) {
			Common::fileWarning(puzzleRecordName(), "straightPathRun: step %d at column %d, row %d is off the grid", k, c, r);
			return false;
		}
		basic->indexRawSet(puzzlesReadString(), kPathTable, k);
		straightPathGrid[c][r] = k;
		straightPathLetters[c][r] = basic->asc(basic->index(kPathTable, k));
		pathText += basic->indexRaw(kPathTable, k);
	}
	return true;
}

void DravGame::straightPathRun() {
	fetchPuzzleData();
	if (!straightPathReadRecord())
		return;
	const GridInfo &g = gridInfo;
	basic->text(251, (uint16)g.textSize, 0, srcOr);
	for (int r = 1; r <= g.rows; r++) {
		const int16 top = (int16)(g.firstTop + g.cellHeight * (r - 1));
		fillRect(top, 0, (int16)(top + g.cellHeight + 2), 512, 0);
		for (int c = 1; c <= g.columns; c++) {
			int16 &letter = straightPathLetters[c][r];
			if (letter == 0)
				letter = (int16)(basic->rndInt(26) + 64);
			const Common::Rect &cell = cellRects[c + g.columns * (r - 1)];
			toolbox->MoveTo((int16)(cell.left + g.textDx - 1), (int16)(cell.top + g.textDy));
			toolbox->DrawString(Common::String((char)letter));
		}
	}

	straightPathDrawText();
	pathMark = 0;
	stateBits = 0;
	puzzleSolved = pathText == puzzleContext;
	while (!(stateBits & 1) && !puzzleSolved) {
		do {
			getNextEvent(everyEvent);
			if (event.what == mouseDown)
				straightPathOnClick();
			if (keyChar == kEnter || keyChar == kReturn)
				straightPathReset();
			if (pathText == puzzleContext)
				puzzleSolved = true;
		} while (stateBits == 0 && !puzzleSolved);
		if (stateBits == 4)
			saveGame();
	}
	if (puzzleSolved)
		straightPathSuccess();
}

void DravGame::straightPathOnClick() {
	const GridInfo &g = gridInfo;
	int16 c, r;
	getGridFromMouse(c, r);
	if (pathMark > 0) {
		toolbox->InvertRect(cellRects[pathMark]);
		pathMark = 0;
	}
	if (c < 1 || c > g.columns || r < 1 || r > g.rows)
		return;

	puzzleState++;
	if (straightPathGrid[c][r] == puzzleState)
		puzzleContext += basic->indexRaw(kPathTable, puzzleState);
	else
		puzzleContext += (char)straightPathLetters[c][r];
	straightPathDrawText();
	if (puzzleState < pathLength) {
		pathMark = (int16)(c + g.columns * (r - 1));
		toolbox->InvertRect(cellRects[pathMark]);
	} else if (puzzleContext != pathText) {
		straightPathReset();
	}
	waitForMouseUp();
}

void DravGame::straightPathReset() {
	if (pathMark > 0)
		toolbox->InvertRect(cellRects[pathMark]);
	const int16 cells = (int16)(gridInfo.columns * gridInfo.rows);
	for (int i = 0; i < 21; i++) {
		const Common::Rect &cell = cellRects[basic->rndInt(cells)];
		toolbox->InvertRect(cell);
		toolbox->Delay(0);
		playTone((int16)(basic->rndInt(9000) + 15), 40, true);
		toolbox->InvertRect(cell);
	}
	puzzleState = 0;
	puzzleContext.clear();
	pathMark = 0;
	keyChar = 0;
	straightPathClearText();
}

void DravGame::straightPathDrawText() {
	straightPathClearText();
	basic->text(254, 24, 24, srcBic);
	drawTextCenter(Common::U32String(puzzleContext, Common::kMacRoman), 328);
}

void DravGame::straightPathClearText() {
	fillRect(295, 0, 342, 512, 2);
}

void DravGame::straightPathSuccess() {
	const GridInfo &g = gridInfo;
	toolbox->PenPat(pattern(1));
	toolbox->PenMode(patBic);
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++)
			if (straightPathGrid[c][r] == 0)
				toolbox->PaintRect(cellRects[c + g.columns * (r - 1)]);
	toolbox->PenNormal();
	menuClickMessage();
	waitForClick();
}

} // End of namespace Drav
