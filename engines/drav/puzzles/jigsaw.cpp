// The jigsaw: a picture cut into a grid of pieces that stand in the wrong cells. The player
// spans a block of cells with a drag, the block follows the mouse as a frame and the next press
// drops it; the pieces it covers there move into the cells it left. The last move can be undone
// from the puzzle menu.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/game.h"
#include "drav/puzzles/board_blocks.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Item 3 of the puzzle menu undoes the last move.
const uint16 kUndoItem = 3;
// How often a BASIC FOR loop from first to last by step runs its body (at least once); cap + 1
// for more than cap.
int forCount(const DravBasic &basic, int16 first, int16 last, int16 step, int cap) {
	int n = 0;
	int16 v = first;
	do {
		if (++n > cap)
			break;
	} while (basic.incrAndCheck(v, last, step));
	return n;
}

int16 cellOf(const DravGame &g, int16 column, int16 row) { return g.jigsawCellNumber[column][row]; }

void showPiece(DravGame &g, int16 k) {
	g.basic->put(g.cellRects[k].left, g.cellRects[k].top, g.jigsawPieceImages[g.jigsawPieceAt[k]], srcCopy);
}

} // End of anonymous namespace

void DravGame::jigsawRun() {
	puzzleActive = 1;
	fetchPuzzleData();
	int16 pictureId = 0;
	if (!jigsawReadRecord(pictureId))
		return;
	const int16 n = jigsawPieceCount;

	if (pictures.size() <= (uint)kJigsawPicture)
		pictures.resize(kJigsawPicture + 1);
	// The pieces are cut from the picture: without it there is nothing to put together.
	pictures[kJigsawPicture] = recordPicture("jigsawRun", pictureId);
	if (!pictures[kJigsawPicture])
		return;
	basic->picture(0, 20, pictures[kJigsawPicture]);
	toolbox->ReleaseResource(pictures[kJigsawPicture]);
	pictures[kJigsawPicture].reset();

	// The image in cell k is piece jigsawPieceAt[k].
	int16 k = 0;
	int16 y = gridInfo.firstTop;
	do {
		int16 x = gridInfo.firstLeft;
		do {
			k++;
			cellRects[k] = Common::Rect((int16)(x + 1), (int16)(y + 1), (int16)(x + gridInfo.boxWidth),
			                            (int16)(y + gridInfo.boxHeight));
			const Common::Rect &r = cellRects[k];
			basic->get(r.left, r.top, r.right, r.bottom, jigsawPieceImages[jigsawPieceAt[k]], false);
		} while (basic->incrAndCheck(x, gridInfo.lastLeft, gridInfo.cellWidth));
	} while (basic->incrAndCheck(y, gridInfo.lastTop, gridInfo.cellHeight));

	k = 0;
	for (int r = 1; r <= gridInfo.rows; r++)
		for (int c = 1; c <= gridInfo.columns; c++)
			jigsawCellNumber[c][r] = ++k;

	if (!puzzleContext.empty()) {
		if (jigsawUnpack(puzzleContext)) {
			for (k = 1; k <= n; k++)
				basic->put(cellRects[k].left, cellRects[k].top, jigsawPieceImages[jigsawPieceAt[k]], srcCopy);
		} else {
			storedProgressWarning("jigsawRun: the stored arrangement does not fit the puzzle, starting from the picture");
		}
	}

	stateBits = 0;
	basic->menu(8, kUndoItem, 0, Common::U32String());
	toolbox->InitCursor();
	jigsawCheckIfSolved();
	while (!(stateBits & 1) && !puzzleSolved) {
		while (stateBits == 0 && !puzzleSolved) {
			getNextEvent(everyEvent);
			if (event.what == mouseDown)
				jigsawOnClick();
		}
		if (stateBits == 2)
			jigsawCancelSelect();
		if (stateBits & 4) {
			jigsawStoreState();
			saveGame();
		}
	}
	if (puzzleSolved)
		jigsawSuccess();
	jigsawStoreState();
}

bool DravGame::jigsawReadRecord(int16 &picture) {
	picture = puzzlesReadShort();
	gridInfo = puzzlesReadGridInfo();
	const GridInfo &g = gridInfo;
	if (g.columns < 1 || g.rows < 1 || g.columns > kJigsawGridSide || g.rows > kJigsawGridSide ||
	    g.columns * g.rows > kJigsawMaxPieces) {
		Common::fileWarning(puzzleRecordName(), "jigsawRun: a grid of %d x %d cells does not fit the puzzle", g.columns, g.rows);
		return false;
	}
	const int16 n = (int16)(g.columns * g.rows);
	const int laid = forCount(*basic, g.firstTop, g.lastTop, g.cellHeight, kJigsawMaxPieces) *
	                 forCount(*basic, g.firstLeft, g.lastLeft, g.cellWidth, kJigsawMaxPieces);
	if (laid != n) {
		Common::fileWarning(puzzleRecordName(), "jigsawRun: the boxes of the grid lay out %d cells for %d pieces", laid, n);
		return false;
	}
	bool seen[kJigsawMaxPieces + 1] = {};
	int16 pieces[kJigsawMaxPieces + 1] = {};
	for (int k = 1; k <= n; k++) {
		const int16 p = puzzlesReadByte();
		if (p < 1 || p > n || seen[p]) {
			Common::fileWarning(puzzleRecordName(), "jigsawRun: cell %d holds piece %d, which is not one of 1 to %d once", k, p, n);
			return false;
		}
		seen[p] = true;
		pieces[k] = p;
	}
	jigsawPieceCount = n;
	for (int k = 1; k <= n; k++)
		jigsawPieceAt[k] = pieces[k];
	return true;
}

bool DravGame::jigsawUnpack(const Common::String &progress) {
	const int16 n = jigsawPieceCount;
	if (n < 1 || n > kJigsawMaxPieces || progress.size() != (uint)(2 * n))
		return false;
	bool seen[kJigsawMaxPieces + 1] = {};
	int16 pieces[kJigsawMaxPieces + 1] = {};
	for (int k = 1; k <= n; k++) {
		const int16 p = (int16)basic->decodeInt(basic->midStr(progress, (int16)(2 * k - 1), 2));
		if (p < 1 || p > n || seen[p])
			return false;
		seen[p] = true;
		pieces[k] = p;
	}
	for (int k = 1; k <= n; k++)
		jigsawPieceAt[k] = pieces[k];
	return true;
}

void DravGame::jigsawOnClick() {
	int16 column, row;
	getGridFromMouse(column, row);
	if (column < 1 || column > gridInfo.columns || row < 1 || row > gridInfo.rows)
		return;

	menusLocked = true;
	basic->menu(8, kUndoItem, 0, Common::U32String());
	toolbox->PenNormal();
	toolbox->PenSize(3, 3);
	toolbox->PenMode(patXor);
	jigsawAnchor[0] = column;
	jigsawAnchor[1] = row;

	jigsawDragSelect(column, row);
	if (!(stateBits & 32)) {
		// The frame stays shown while the block moves.
		toolbox->FrameRect(jigsawSelectionFrame);
		jigsawAnchor[0] = (int16)(jigsawAnchor[0] - column);
		jigsawAnchor[1] = (int16)(jigsawAnchor[1] - row);
		jigsawMoveSelected(column, row);
		toolbox->FrameRect(jigsawSelectionFrame);
	}
	// A quit request leaves the arrangement as it was.
	if (!(stateBits & 32)) {
		jigsawDropSelected();
		jigsawCheckIfSolved();
		waitForMouseUp();
	}
	basic->menu(8, kUndoItem, 1, Common::U32String());
	menusLocked = false;
}

void DravGame::jigsawDragSelect(int16 &column, int16 &row) {
	BoardBlocks::dragSelect(*this, jigsawAnchor, column, row, jigsawSource, jigsawSelectionFrame, cellOf);
}

// The release corner of the block follows the mouse; the block stays inside the grid. A press in
// the menu bar's strip does not drop it.
void DravGame::jigsawMoveSelected(int16 &column, int16 &row) {
	BoardBlocks::carry(*this, jigsawAnchor, column, row, gridInfo.columns, gridInfo.rows, jigsawTarget, jigsawMoveFrame,
	                   cellOf, 21);
}

void DravGame::jigsawDropSelected() {
	BoardBlocks::drop(*this, jigsawPieceAt, jigsawPieceAt, jigsawPieceCount, jigsawSource, jigsawTarget, cellOf,
	                  showPiece);
}

void DravGame::jigsawCancelSelect() {
	stateBits = 0;
	BoardBlocks::swap(*this, jigsawSource, jigsawTarget);
	jigsawDropSelected();
}

void DravGame::jigsawCheckIfSolved() {
	puzzleSolved = true;
	for (int k = 1; k <= jigsawPieceCount; k++) {
		if (jigsawPieceAt[k] != k) {
			puzzleSolved = false;
			break;
		}
	}
	if (puzzleSolved)
		stateBits = 1;
}

void DravGame::jigsawStoreState() {
	puzzleContext.clear();
	for (int k = 1; k <= jigsawPieceCount; k++)
		puzzleContext += basic->encodeInt((uint16)jigsawPieceAt[k]);
}

void DravGame::jigsawSuccess() {
	if (puzzleState < 100) {
		puzzleState = 100;
		for (int pass = 0; pass < 2; pass++) {
			for (int k = 1; k <= jigsawPieceCount; k++) {
				toolbox->InvertRect(cellRects[k]);
				delay(1);
			}
		}
	}
	menuClickMessage();
	waitForClick();
}

} // End of namespace Drav
