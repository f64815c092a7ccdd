// The sun map: a board of 9 x 9 tiles, one a chapter. The player spans a block of tiles with a
// drag, carries its outline to a new place and clicks; the tiles it covers there fill the cells
// it left. Tiles earned since the last visit lie face down until clicked. The puzzle menu's
// third item takes the last move back. In order and all turned over, the map opens the
// metapuzzle.

#include "common/textconsole.h"

#include "drav/game.h"
#include "drav/puzzles/board_blocks.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const uint16 kUndoItem = 3;
const int16 kPuzzleMenu = 8;
const int16 kMapLeft = 110, kMapTop = 26, kTileStep = 35;
// Menus 3 to 7 with 16 items each make 5 x 16 = 80 items, one for each of the map's chapters.
const int16 kChapterMenus = 3, kLastChapterMenu = 7;
const int16 kMapChapters = 80;

// This and showCell are plain functions so that BoardBlocks can be handed the map's cell numbering
// and drawing as arguments.
int16 cellOf(const DravGame &g, int16 column, int16 row) { return g.sunMapCellNumber[column][row]; }

void showCell(DravGame &g, int16 cell) { g.sunMapDrawCell(cell); }

} // End of anonymous namespace

// The flags are looked up through the tile's target chapter, not the tile number. A target above
// kMaxChapters has no entry in puzzleFlags and reads as 0, the same as a chapter with nothing
// earned.
int16 DravGame::sunMapChapterFlags(int16 tile) const {
	const int16 chapter = sunMapTarget[tile];
	return chapter <= kMaxChapters ? puzzleFlags[chapter] : 0;
}

void DravGame::sunMapDrawCell(int16 cell) {
	const int16 face = sunMapFaces[sunMapTileIds[cell]];
	// The cast turns a negative face into a huge number, so one comparison refuses both ends of
	// the range and nothing is drawn.
	if ((uint)face < pictures.size())
		basic->picture(cellRects[cell].left, cellRects[cell].top, pictures[face]);
}

// Makes the tile order a permutation again. The first holder of a number keeps it; repeats and
// numbers out of range are zeroed, then the missing tiles fill those cells in rising order. With
// cells 1 to 3 holding 2, 2, 0 and the others right, tiles 1 and 3 are missing, so cell 2 gets 1
// and cell 3 gets 3.
void DravGame::sunMapMendTiles() {
	bool seen[kSunMapTiles + 1] = {};
	bool mended = false;
	for (int16 n = 1; n <= kSunMapTiles; n++) {
		const int16 t = sunMapTileIds[n];
		if (t >= 1 && t <= kSunMapTiles && !seen[t]) {
			seen[t] = true;
		} else {
			sunMapTileIds[n] = 0;
			mended = true;
		}
	}
	if (!mended)
		return;
	storedProgressWarning("sunMapRun: the tile order of the game file is damaged, missing tiles take the free cells");
	int16 t = 1;
	for (int16 n = 1; n <= kSunMapTiles; n++) {
		if (sunMapTileIds[n] != 0)
			continue;
		// There are as many missing tiles as zeroed cells, so this search finds one before t can
		// pass the last tile.
		while (seen[t])
			t++;
		sunMapTileIds[n] = t;
		seen[t] = true;
	}
}

void DravGame::sunMapRun() {
	puzzleActive = 1;
	fillRect(1, patOr, 20, 0, 342, 512);

	gridInfo.columns = gridInfo.rows = kSunMapSide;
	// The origin lies one step up and left of the board (110 - 35 = 75, 26 - 35 = -9), in keeping
	// with columns and rows that count from 1.
	gridInfo.originX = kMapLeft - kTileStep;
	gridInfo.originY = kMapTop - kTileStep;
	gridInfo.cellWidth = gridInfo.cellHeight = kTileStep;
	int16 n = 0;
	for (int16 r = 1; r <= kSunMapSide; r++) {
		for (int16 c = 1; c <= kSunMapSide; c++) {
			n++;
			const int16 left = (int16)(kMapLeft + kTileStep * (c - 1)), top = (int16)(kMapTop + kTileStep * (r - 1));
			// The extra pixel makes neighbours share a border line: the first tile spans x 110 to
			// 146 and the second starts at 145.
			cellRects[n] = Common::Rect(left, top, (int16)(left + kTileStep + 1), (int16)(top + kTileStep + 1));
			sunMapCellNumber[c][r] = n;
		}
	}
	// Has to come before the drawing, which uses the tile numbers as indexes into sunMapFaces.
	sunMapMendTiles();

	for (int16 t = 1; t <= kSunMapTiles; t++) {
		const int16 chapter = sunMapTarget[t];
		const int16 flags = sunMapChapterFlags(t);
		sunMapFaces[t] = (flags & 3) ? t : (int16)kSunMapBlank;
		// Bit 4 of the chapter's flags marks a newly earned tile. It is moved to the entry of the
		// tile's own number as the face-down flag, so it is taken up once, and the tile stays face
		// down on later visits until sunMapRevealPiece turns it.
		if ((flags & 4) && chapter <= kMaxChapters) {
			puzzleFlags[chapter] = (int16)(flags & ~4);
			puzzleFlags[t] = (int16)(puzzleFlags[t] | kSunMapFaceDownFlag);
		}
		if (puzzleFlags[t] & kSunMapFaceDownFlag)
			sunMapFaces[t] = kSunMapFaceDown;
	}

	// The board covers x 110 to 426, so this leaves a margin of 7 pixels on the left and on the
	// right.
	fillRect(20, 103, 342, 433, 2);
	for (n = 1; n <= kSunMapTiles; n++)
		sunMapDrawCell(n);

	stateBits = 0;
	// There is no move to take back yet; sunMapOnClick enables the item after the first drop.
	basic->menu(kPuzzleMenu, kUndoItem, 0, Common::U32String());
	toolbox->InitCursor();
	sunMapCheckIfSolved();
	while (!(stateBits & 1) && !puzzleSolved) {
		// Any state bit ends the inner loop, so that a menu request is served between two events
		// and not in the middle of a click.
		while (stateBits == 0 && !puzzleSolved) {
			getNextEvent(everyEvent);
			if (event.what == mouseDown)
				sunMapOnClick();
		}
		if (stateBits == 2)
			sunMapUndoMove();
		if (stateBits == 4)
			saveGame();
	}
	if (!puzzleSolved)
		return;

	// An even number of inversions leaves the board looking as it did before the flashing.
	for (int pass = 0; pass < 6; pass++)
		for (n = 1; n <= kSunMapTiles; n++)
			toolbox->InvertRect(cellRects[n]);
	currentPuzzle = 0;
	puzzleState = 100;
	metapuzzleStage = 1;
	basic->menu(2, 7, 1, Common::U32String());
	// Plain assignment: besides marking the chapters it wipes their other bits, the face-down flag
	// among them.
	for (int16 c = 1; c <= kMapChapters; c++)
		puzzleFlags[c] = 1;
	for (int16 m = kChapterMenus; m <= kLastChapterMenu; m++)
		for (uint16 item = 1; item <= 16; item++)
			basic->menu(m, item, 1, Common::U32String());
}

void DravGame::sunMapOnClick() {
	int16 column, row;
	getGridFromMouse(column, row);
	if (column < 1 || column > kSunMapSide || row < 1 || row > kSunMapSide)
		return;

	menusLocked = true;
	// The drag and the carry overwrite the source and destination the undo relies on, so the item
	// stays off until the drop has completed a new pair.
	basic->menu(kPuzzleMenu, kUndoItem, 0, Common::U32String());
	toolbox->PenNormal();
	toolbox->PenSize(3, 3);
	toolbox->PenMode(patXor);
	sunMapAnchor[0] = column;
	sunMapAnchor[1] = row;
	// A face-down tile is turned and not lifted. The early return skips the unlocking below, so
	// sunMapRevealPiece unlocks the menus itself.
	if (puzzleFlags[sunMapTileIds[sunMapCellNumber[column][row]]] & kSunMapFaceDownFlag) {
		sunMapRevealPiece(column, row);
		return;
	}

	sunMapDragSelect(column, row);
	if (!(stateBits & 32)) {
		// The outline stays shown while the block is carried.
		toolbox->FrameRect(sunMapSourceFrame);
		// From here on the anchor is a distance from the pointer's cell, no longer a cell: anchor
		// column 2 with the pointer at column 4 becomes -2. The carry uses it to place the block
		// relative to the pointer.
		sunMapAnchor[0] = (int16)(sunMapAnchor[0] - column);
		sunMapAnchor[1] = (int16)(sunMapAnchor[1] - row);
		sunMapMoveSelected(column, row);
		toolbox->FrameRect(sunMapSourceFrame);
	}
	// A quit request leaves the arrangement as it was.
	if (!(stateBits & 32)) {
		sunMapDropSelected();
		sunMapCheckIfSolved();
		waitForMouseUp();
		basic->menu(kPuzzleMenu, kUndoItem, 1, Common::U32String());
	}
	menusLocked = false;
}

void DravGame::sunMapDragSelect(int16 &column, int16 &row) {
	BoardBlocks::dragSelect(*this, sunMapAnchor, column, row, sunMapSource, sunMapSourceFrame, cellOf);
}

// Any press drops the block.
void DravGame::sunMapMoveSelected(int16 &column, int16 &row) {
	BoardBlocks::carry(*this, sunMapAnchor, column, row, kSunMapSide, kSunMapSide, sunMapDest, sunMapDestFrame, cellOf,
	                   INT16_MIN);
}

void DravGame::sunMapDropSelected() {
	BoardBlocks::drop(*this, sunMapTileIds, sunMapMoveList, kSunMapTiles, sunMapSource, sunMapDest, cellOf, showCell);
}

// Plays the last move backwards by exchanging source and destination and dropping again. The state
// word is cleared first because sunMapRun reads events only while it is 0.
void DravGame::sunMapUndoMove() {
	stateBits = 0;
	BoardBlocks::swap(*this, sunMapSource, sunMapDest);
	sunMapDropSelected();
}

// Solved means that tile n lies in cell n throughout and that no tile's chapter flags are zero or
// face down. Both loops stop at the first miss. State 1 then ends the loops of sunMapRun.
void DravGame::sunMapCheckIfSolved() {
	puzzleSolved = true;
	for (int16 n = 1; n <= kSunMapTiles && puzzleSolved; n++)
		puzzleSolved = sunMapTileIds[n] == n;
	for (int16 t = 1; t <= kSunMapTiles && puzzleSolved; t++) {
		const int16 flags = sunMapChapterFlags(t);
		puzzleSolved = flags != 0 && !(flags & kSunMapFaceDownFlag);
	}
	if (puzzleSolved)
		stateBits = 1;
}

// Expects a face-down tile, as the flag is toggled: called on an open tile it would set the flag.
// The frame is drawn with the xor pen that sunMapOnClick has set up.
void DravGame::sunMapRevealPiece(int16 &column, int16 &row) {
	const int16 cell = sunMapCellNumber[column][row];
	const int16 t = sunMapTileIds[cell];
	puzzleFlags[t] = (int16)(puzzleFlags[t] ^ kSunMapFaceDownFlag);
	sunMapFaces[t] = t;
	sunMapRevealFrame = cellRects[cell];
	// The steps add up, so the inset is 0, 1, 3, 6, 10 and 15 pixels for k from 0 to 5. That
	// leaves 6 of the tile's 36 pixels, and from k = 6 the edges have crossed.
	for (int16 k = 0; k <= 15; k++) {
		sunMapRevealFrame.top += k;
		sunMapRevealFrame.left += k;
		sunMapRevealFrame.bottom -= k;
		sunMapRevealFrame.right -= k;
		toolbox->FrameRect(sunMapRevealFrame);
		delay(1);
	}
	// Painting the tile's new face also covers what the frames left behind.
	sunMapDrawCell(cell);
	waitForMouseUp();
	sunMapCheckIfSolved();
	menusLocked = false;
}

} // End of namespace Drav
