// The maze: its record, board, walls, moves, menu and run loop.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Loads a maze from its record, draws it and moves the player one cell at a time until the
// player's column takes the solved value or the run is interrupted. Cells are numbered row by row
// from 1, and that number indexes the boxes and the wall masks. mazeCurrentCell is shared state:
// the drawing of whole walls works on it, so loops set it before each call. The player is drawn by
// inversion, so each oval has to be inverted again before the next one is drawn. After each
// arrival the cell's hot spot runs, and it may send the player on.
const int kMazeStrings = 8; // entry of the string bases that the maze's strings count from

// Sides are 1 left, 2 top, 3 right and 4 bottom. In a cell's mask the plain bit is a wall that
// blocks, the bit shifted by 4 a wall drawn at set-up, and the bit shifted by 8 a wall that has
// been drawn.
uint16 wallBit(int16 side) {
	return (uint16)(DravGame::kMazeWallLeft << (side - 1));
}

} // End of anonymous namespace

Common::String DravGame::mazeString(int16 k) const {
	return basic->strRaw((unsigned int)(stringBases[kMazeStrings] + k));
}

Common::U32String DravGame::mazeText(int16 k) const {
	return basic->str((unsigned int)(stringBases[kMazeStrings] + k));
}

Common::Rect DravGame::mazeBox(int16 cell) const {
	// Cell 0, or a number past the table, is a possible argument, since mazeDrawPlayer sets the
	// current cell to 0 outside the tables.
	return cell >= 0 && cell <= kCellRects ? cellRects[cell] : Common::Rect();
}

void DravGame::mazeReadRecord() {
	// The record is read as a stream, so the order here is fixed: grid, words, entries, wall
	// masks, hot spots.
	gridInfo = puzzlesReadGridInfo();
	for (int i = 15; i <= 23; i++)
		gridWords[i] = puzzlesReadShort();
	const GridInfo &g = gridInfo;
	// The cell tables have room for 31 columns, 31 rows and 511 cells; the items for 127 entries.
	if (g.columns < 1 || g.rows < 1 || g.columns >= kMazeTable || g.rows >= kMazeTable || mazeCells() >= kMazeCells)
		error("%s: DravGame::mazeRun: a grid of %d x %d cells does not fit", puzzleRecordName().c_str(), g.columns, g.rows);
	if (!mazeInTable(mazeStartColumn(), mazeStartRow()))
		error("%s: DravGame::mazeRun: the start (%d, %d) lies outside the cell tables", puzzleRecordName().c_str(),
		      mazeStartColumn(), mazeStartRow());
	if (mazeEntryCount() < 0 || mazeEntryCount() >= kMazeItems)
		error("%s: DravGame::mazeRun: %d entries, at most %d", puzzleRecordName().c_str(), mazeEntryCount(), kMazeItems - 1);

	// The boxes, as the program's FOR loops lay them out; the layout stops at the table's end
	// (a zero step would lay boxes for ever).
	int16 j = 0;
	int16 top = g.firstTop;
	// Both loops test at the end and so lay at least one box. Boxes run row by row like the cells,
	// so box j fits cell j when the inner loop makes one box per column.
	do {
		int16 left = g.firstLeft;
		do {
			if (j == kCellRects)
				break;
			j++;
			Toolbox::SetRect(cellRects[j], left, top, (int16)(left + g.boxWidth), (int16)(top + g.boxHeight));
		} while (basic->incrAndCheck(left, g.lastLeft, g.cellWidth));
	} while (j < kCellRects && basic->incrAndCheck(top, g.lastTop, g.cellHeight));
	if (j < mazeCells())
		error("%s: DravGame::mazeRun: %d boxes for %d cells", puzzleRecordName().c_str(), j, mazeCells());

	for (int k = 1; k <= mazeEntryCount(); k++) {
		basic->indexRawSet(puzzlesReadString(), 1, k);
		mazeItemCount[k] = 0;
	}
	j = 0;
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++) {
			j++;
			// The plain assignment also clears the drawn bits, which lie above this byte, left
			// from an earlier maze.
			mazeCellMask[j] = (uint16)puzzlesReadByte();
			// Indexed by column first. With 10 columns, column 3 of row 2 is cell 13.
			mazeCellNumber[c][r] = j;
			mazeCellLetter[j] = 0;
		}
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++)
			mazeHotspotEntry[c][r] = puzzlesReadByte();
}

void DravGame::mazeRun() {
	fetchPuzzleData();
	mazeSetUp();

	// Set-up can already leave the player in the solved column; mazePlay then returns at once.
	puzzleSolved = mazePlayerColumn == kMazeSolvedColumn;
	mazePlay();
	if (puzzleSolved)
		sub_136_3a70();
	mazeStoreState();
}

void DravGame::mazeSetUp() {
	toggleMouseCursor(false);
	mazeReadRecord();
	if (mazePictureId() != 0) {
		mazePicture = recordPicture("mazeSetUp", mazePictureId());
		if (mazePicture)
			basic->picture(mazePictureX(), mazePictureY(), mazePicture);
	}

	const int16 n = mazeCells();
	screenZap(1, mazeWallPattern(), 0, 1, 0, 1);
	// The box of cell n - 1 gives the corner: the area ends one column before the last.
	fillRect((int16)(cellRects[1].top + 3), (int16)(cellRects[1].left + 3), (int16)(cellRects[n - 1].bottom - 3),
	         (int16)(cellRects[n - 1].right - 3), 2);
	mazeWallPen(mazeWallPattern());
	mazeMessagePattern = mazeWallPattern();

	mazeCurrentCell = 0;
	for (int r = 1; r <= gridInfo.rows; r++) {
		for (int c = 1; c <= gridInfo.columns; c++) {
			mazeCurrentCell++;
			// Walls without the shifted bit still block, but stay unseen until the player runs
			// into them.
			for (int16 side = 1; side <= 4; side++)
				if (mazeCellMask[mazeCurrentCell] & (wallBit(side) << 4))
					mazeAddWall(side);
		}
		// An exit opening from the row's last cell to the screen's right edge.
		const int16 last = mazeCurrentCell;
		// The last column lies outside the painted floor, so the way out is the open right side of
		// the cell before it.
		if (!(mazeCellMask[last - 1] & wallBit(3)))
			fillRect((int16)(cellRects[last].top + 3), (int16)(cellRects[last].left - 3),
			         (int16)(cellRects[last].bottom - 3), 512, 2);
	}

	if (puzzleContext.empty()) {
		for (int k = 1; k <= mazeEntryCount(); k++) {
			const Common::String entry = basic->indexRaw(1, k);
			// The word at position 3 says how often the entry goes to sub_136_2582; 666 marks an
			// entry to pass over. This happens on a fresh start only, as stored progress takes the
			// other branch.
			const int16 a = (int16)basic->decodeInt(basic->midStr(entry, 3, 2));
			if (a == 666)
				continue;
			for (int i = 0; i < a; i++)
				sub_136_2582(entry);
		}
		mazePlayerColumn = mazeStartColumn();
		mazePlayerRow = mazeStartRow();
		mazePrevCell = 0;
		mazeDoorOpenSide = mazeDoorShutSide = mazeDoorCell = 0;
	} else {
		mazeLoadState();
	}

	mazeLastMessage.clear();
	// Comes after the progress is loaded, because the menu may list the items held.
	mazeSetupMenu();
	sub_136_ade();
	stateBits = 0;
	toggleMouseCursor(true);
}

void DravGame::mazePlay() {
	while (!(stateBits & 1) && !puzzleSolved) {
		while (stateBits == 0 && !puzzleSolved) {
			getNextEvent(-1);
			// Every pass with the button held moves one cell toward the mouse.
			if (!(event.modifiers & btnState))
				mazeOnClick();
			if (mazePlayerColumn == kMazeSolvedColumn)
				puzzleSolved = true;
		}
		if (stateBits == 4) {
			mazeStoreState();
			saveGame();
		}
	}
}

void DravGame::mazeOnClick() {
	int16 c, r;
	getGridFromMouse(c, r);
	if (c == mazePlayerColumn && r == mazePlayerRow)
		return;
	// Each later test overrides the earlier ones.
	int16 direction = 0;
	// The order gives right the highest priority, then down, left and up. With the player at
	// column 3, row 4 and the mouse at column 5, row 2, direction ends as 3, and a wall there does
	// not make the move fall back to up.
	if (r < mazePlayerRow)
		direction = 2;
	if (c < mazePlayerColumn)
		direction = 1;
	if (r > mazePlayerRow)
		direction = 4;
	if (c > mazePlayerColumn)
		direction = 3;
	mazeMoveDirection = direction;

	// The open side lets the player through even where the mask has a wall. The shut side stops
	// the move where it has none, and without the flash.
	if (mazeDoorOpenSide != direction) {
		if (mazeCellValid(mazeCurrentCell) && (mazeCellMask[mazeCurrentCell] & wallBit(direction))) {
			mazeFlashWall();
			return;
		}
		if (mazeDoorShutSide == direction)
			return;
	}

	// Indexed by direction, with entry 0 unused.
	static const int16 dc[5] = { 0, -1, 0, 1, 0 }, dr[5] = { 0, 0, -1, 0, 1 };
	const int16 column = (int16)(mazePlayerColumn + dc[direction]), row = (int16)(mazePlayerRow + dr[direction]);
	// The cell tables end at column and row 31.
	if (!mazeInTable(column, row))
		return;
	mazePlayerColumn = column;
	mazePlayerRow = row;
	mazeMovePlayer();
}

void DravGame::mazeFlashWall() {
	toolbox->PenNormal();
	toolbox->PenSize(5, 5);
	if (mazeMoveDirection < 1 || mazeMoveDirection > 4) {
		warning("mazeFlashWall: breaking out of switch");
		return;
	}
	// Where walls are revealed, the wall is painted to stay. In either case mazeAddWall sets its
	// drawn bit, but the progress stores that bit only when walls are revealed.
	if (mazeRevealWalls() != 0) {
		toolbox->PenPat(pattern(mazeWallPattern()));
	} else {
		// Drawn twice in exclusive or: it shows and goes again.
		toolbox->PenMode(patXor);
		mazeAddWall(mazeMoveDirection);
		toolbox->Delay(0);
	}
	mazeAddWall(mazeMoveDirection);
	toolbox->Delay(0);
}

void DravGame::mazeMovePlayer() {
	// The sides a script changed for the cell just left are put back.
	if (mazeDoorShutSide != 0)
		mazeDrawDoorSide(mazeDoorShutSide, 2, "mazeMovePlayer");
	if (mazeDoorOpenSide != 0)
		mazeDrawDoorSide(mazeDoorOpenSide, mazeWallPattern(), "mazeMovePlayer");
	// Repeats while the hot spot has changed the current cell, so that the hot spot of the new
	// cell runs too.
	do {
		mazeDoorShutSide = mazeDoorOpenSide = mazeDoorCell = 0;
		toolbox->InvertOval(mazePlayerOval);
		mazeDrawPlayer();
		mazeCellBefore = mazeCurrentCell;
		mazeHotspot();
	} while (mazeCurrentCell != mazeCellBefore);
}

// The same loop as in mazeMovePlayer for the first appearance: no oval is on the screen yet, so it
// draws before it inverts anything away.
void DravGame::sub_136_ade() {
	for (;;) {
		mazeDrawPlayer();
		mazeCellBefore = mazeCurrentCell;
		mazeHotspot();
		if (mazeCurrentCell == mazeCellBefore)
			break;
		mazeDoorShutSide = mazeDoorOpenSide = mazeDoorCell = 0;
		toolbox->InvertOval(mazePlayerOval);
	}
}

void DravGame::mazeDrawPlayer() {
	// Brings the current cell into line with the player's column and row; code that changes those
	// must call this before using mazeCurrentCell.
	mazeCurrentCell = mazeInTable(mazePlayerColumn, mazePlayerRow) ? mazeCellNumber[mazePlayerColumn][mazePlayerRow] : 0;
	const Common::Rect b = mazeBox(mazeCurrentCell);
	Toolbox::SetRect(mazePlayerOval, (int16)(b.left + 4), (int16)(b.top + 4), (int16)(b.right - 4), (int16)(b.bottom - 4));
	gridWords[24] = mazePlayerOval.top;
	gridWords[25] = mazePlayerOval.left;
	gridWords[26] = mazePlayerOval.bottom;
	gridWords[27] = mazePlayerOval.right;
	toolbox->InvertOval(mazePlayerOval);
}

// Whole walls cover the side with both corner posts; the inner parts leave the posts standing.
bool DravGame::mazeAddWall(int16 side) {
	if (side < 1 || side > 4)
		return false;
	const Common::Rect b = mazeBox(mazeCurrentCell);
	// The 5 x 5 pen hangs right of and below its point, so the offsets centre the wall near the
	// box's edge. For a box from 100 to 135 the left wall covers 98 to 102 and the right one 132
	// to 136.
	const int16 l = (int16)(b.left - 2), t = (int16)(b.top - 2), r = (int16)(b.right - 3), bo = (int16)(b.bottom - 3);
	const int16 from[5][2] = { {}, { l, t }, { l, t }, { r, t }, { l, bo } };
	const int16 to[5][2] = { {}, { l, bo }, { r, t }, { r, bo }, { r, bo } };
	toolbox->MoveTo(from[side][0], from[side][1]);
	toolbox->LineTo(to[side][0], to[side][1]);
	// Recorded for the progress, whatever pen the line was drawn with.
	if (mazeCellValid(mazeCurrentCell))
		mazeCellMask[mazeCurrentCell] |= (uint16)(wallBit(side) << 8);
	return true;
}

void DravGame::mazeWallPen(int16 pat) {
	toolbox->PenNormal();
	toolbox->PenPat(pattern(pat));
	toolbox->PenSize(5, 5);
}

// The pattern decides the meaning: the wall pattern closes the side, 2 wipes it to floor.
void DravGame::mazeDrawDoorSide(int16 side, int16 pat, const char *routine) {
	mazeWallPen(pat);
	if (!mazeDrawWall(side))
		warning("%s: breaking out of switch", routine);
}

bool DravGame::mazeDrawWall(int16 side) {
	if (side < 1 || side > 4)
		return false;
	// Works on mazeDoorCell, not on the current cell, and leaves the masks alone.
	const Common::Rect b = mazeBox(mazeDoorCell);
	const int16 l = (int16)(b.left - 2), t = (int16)(b.top - 2), r = (int16)(b.right - 3), bo = (int16)(b.bottom - 3);
	// For a box from 100 to 135 the inner part runs from 103 to 131, which spares the posts at 98
	// to 102 and 132 to 136.
	const int16 from[5][2] = { {}, { l, (int16)(b.top + 3) }, { (int16)(b.left + 3), t }, { r, (int16)(b.top + 3) },
		                       { (int16)(b.left + 3), bo } };
	const int16 to[5][2] = { {}, { l, (int16)(b.bottom - 8) }, { (int16)(b.right - 8), t }, { r, (int16)(b.bottom - 8) },
		                     { (int16)(b.right - 8), bo } };
	toolbox->MoveTo(from[side][0], from[side][1]);
	toolbox->LineTo(to[side][0], to[side][1]);
	return true;
}

void DravGame::mazeAddWallLeft() { mazeAddWall(1); }
void DravGame::mazeAddWallTop() { mazeAddWall(2); }
void DravGame::mazeAddWallRight() { mazeAddWall(3); }
void DravGame::mazeAddWallBottom() { mazeAddWall(4); }
void DravGame::mazeDrawWallLeft() { mazeDrawWall(1); }
void DravGame::mazeDrawWallTop() { mazeDrawWall(2); }
void DravGame::mazeDrawWallRight() { mazeDrawWall(3); }
void DravGame::mazeDrawWallBottom() { mazeDrawWall(4); }

void DravGame::mazeSetupMenu() {
	// The handle is fetched first because DeleteMenu only takes the menu out of the menu bar; its
	// memory is released by DisposeMenu.
	MenuHandle old = toolbox->GetMHandle(8);
	toolbox->DeleteMenu(8);
	if (old)
		toolbox->DisposeMenu(old);
	const bool hasTitle = currentPuzzle >= 0 && currentPuzzle <= kMaxChapters;
	basic->menu(8, 0, 1, hasTitle ? chapterTitles[currentPuzzle] : Common::U32String());
	basic->menu(8, 1, 1, mazeText(currentPuzzle > 79 ? 21 : 20));
	basic->menu(8, 2, 0, mazeText(22));
	for (int16 i = 3; i <= 5; i++)
		basic->menu(8, (uint16)i, 1, mazeText((int16)(20 + i)));
	if (currentPuzzle != 87)
		return;

	// The items held, on the metapuzzle's maze.
	int16 item = 7;
	const Common::U32String marker = mazeText(26), open = mazeText(29), close = mazeText(30), drop = mazeText(31);
	for (int k = 1; k <= mazeEntryCount(); k++) {
		if (mazeItemCount[k] < 1)
			continue;
		mazePassSteps++;
		const Common::U32String entry = basic->index(1, k);
		if (basic->instr(1, entry, marker) == 0)
			continue;
		// The two heading lines are added once, before the first item listed, so items start at 8
		// and a player with none sees no headings.
		if (item == 7) {
			basic->menu(8, 6, 0, mazeText(27));
			basic->menu(8, 7, 1, mazeText(28));
		}
		const int16 p = basic->instr(1, entry, open), q = basic->instr(1, entry, close);
		// The name starts two characters after the opening mark and ends just before the closing
		// one. With marks at 10 and 20 it is the 8 characters from 12 to 19.
		Common::U32String name = basic->midStr(entry, (int16)(p + 2), (int16)(q - p - 2));
		if (!name.empty() && basic->leftStr(name, 1) == drop)
			name = basic->midStr(name, 2, (int16)(name.size() - 1));
		const Common::U32String count(Common::String::format(" %d", mazeItemCount[k]));
		// Pads the count to four characters: " 3" gets two spaces and " 12" gets one.
		Common::U32String line = basic->space((int16)(4 - (int16)count.size())) + count + mazeText(32) + name;
		if (mazeItemCount[k] > 1)
			line += mazeText(33);
		line += mazeText(34);
		item++;
		basic->menu(8, (uint16)item, 1, line);
	}
}

void DravGame::sub_136_3a70() {
	debugC(5, kDebugTables, "sub_136_3a70");
	if (currentPuzzle == 87) {
		puzzleState = 100;
		menuClickMessage();
		waitForClick();
		return;
	}
	if (puzzleState <= 99)
		puzzleState = 100;

	const Common::Rect &o = mazePlayerOval;
	// Adding 1 makes 36 steps enough despite the rounding down. A top of 160 gives 140 / 35 + 1 =
	// 5, and 36 steps of 5 cover 180, more than the 140 needed; the surplus is cut off at 20.
	const int16 dt = (int16)((o.top - 20) / 35 + 1), dl = (int16)(o.left / 35 + 1), db = (int16)((342 - o.bottom) / 35 + 1);
	toolbox->PenNormal();
	for (int pass = 0; pass < 2; pass++) {
		if (pass == 1) {
			toolbox->PenMode(notPatOr);
			toolbox->PenPat(pattern(1));
		}
		int16 top = o.top, left = o.left, bottom = o.bottom;
		for (int i = 0; i < 36; i++) {
			top = (int16)(top - dt);
			left = (int16)(left - dl);
			bottom = (int16)(bottom + db);
			if (top <= 19)
				top = 20;
			Common::Rect r;
			Toolbox::SetRect(r, left, top, 512, bottom);
			// Each larger rectangle inverts the earlier ones again, which leaves bands; the second
			// pass paints over the same growing area.
			if (pass == 0)
				toolbox->InvertRect(r);
			else
				toolbox->PaintRect(r);
			toolbox->Delay(0);
		}
	}
}

} // End of namespace Drav
