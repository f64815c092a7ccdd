// The polyomino puzzle: flat pieces of up to 4 x 4 cells lie on a patterned play area. The
// player drags the movable ones cell by cell while an inverted outline (the ghost) follows the
// pointer; a drop onto cells another piece covers is refused with a buzz. The puzzle is solved
// when every cell of the target region holds the piece the record expects there.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Plays a puzzle record as a grid of piece numbers, where 0 is a free cell. polyominoReadRecord
// fills the pieces, the cell boxes and the target; polyominoRun records a ghost, a solid and an
// erasing picture for each piece, lays the pieces out and then waits for clicks. polyominoOnClick
// lifts a piece off the grid, drags its ghost and sets it down through polyominoMove, which keeps
// the grid, the piece's place and the screen in step. Walking and drawing work on
// polyominoCurrentPiece, so it has to be set first. Places go to and from puzzleContext as two
// numbers per piece.
enum { kGhost = 0, kSolid = 1, kErase = 2 };

// Item 15 of the puzzle menu names the puzzle.
const uint16 kTitleItem = 15;
// The buzz of a refused drop and of a click on a fixed piece.
const int16 kBuzzPitch = 20, kBuzzMs = 100;
// A piece is dragged no further right than column 18 - width nor further down than row 11 -
// height, whatever the grid.
const int16 kDragColumnBound = 18, kDragRowBound = 11;
// A host quit request ends a drag too, which otherwise takes only the release.
const int32 kQuitEvents = (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);

} // End of anonymous namespace

// Calls f for each cell the current piece covers when its block's top left corner is at the given
// cell. Bits run row by row: shape 51 has bits 0, 1, 4 and 5, a square of 2 x 2. Nothing here
// checks the bounds, so callers must keep the block inside the tables.
template<typename F> void DravGame::polyominoWalk(int16 column, int16 row, F f) {
	const int16 shape = polyominoPieces[polyominoCurrentPiece].shape;
	int16 bit = 0;
	for (int r = row; r <= row + 3; r++)
		for (int c = column; c <= column + 3; c++, bit++)
			if (shape & bitValues[bit])
				f(c, r, bit);
}

// Goes through the cell's number to its box, so the cell must be one that polyominoReadRecord
// numbered.
Common::Point DravGame::polyominoCellCorner(int16 column, int16 row) const {
	const Common::Rect &r = cellRects[polyominoCellNumbers[column][row]];
	return Common::Point(r.left, r.top);
}

void DravGame::polyominoDraw(int16 picture, int16 x, int16 y) {
	basic->picture(x, y, polyominoPictures[picture][polyominoCurrentPiece]);
}

// Returns early, with puzzleContext untouched, if the record is refused. Otherwise the places are
// stored on the way out, solved or not.
void DravGame::polyominoRun() {
	puzzleActive = 1;
	fetchPuzzleData();
	Common::U32String title;
	Common::Array<PolyominoOutline> outlines;
	if (!polyominoReadRecord(title, outlines))
		return;
	basic->menu(8, kTitleItem, 1, basic->str(stringBases[5]) + title + basic->str(stringBases[5] + 1));

	// Reading the record has already set every piece to its starting place, so progress that is
	// refused needs no further repair.
	if (!puzzleContext.empty() && !polyominoUnpack(puzzleContext))
		storedProgressWarning("polyominoRun: the stored places do not fit the puzzle, starting from the record's");

	// The three pictures of every piece, drawn later at the corner of its first cell.
	basic->text(251, 24, 0, srcOr);
	for (int p = 0; p < 3; p++) {
		polyominoPictures[p].clear();
		polyominoPictures[p].resize(polyominoPieceCount + 1);
	}
	const Common::Rect frame(0, 0, 512, 342);
	for (int p = 1; p <= polyominoPieceCount; p++) {
		const PolyominoOutline &o = outlines[p];
		// Until ClosePoly the pen's lines are collected into the polygon instead of being drawn.
		// The three pictures share it, so it is freed after the last.
		PolyHandle poly = toolbox->OpenPoly();
		for (uint i = 0; i < o.points.size(); i++) {
			if (i == 0)
				toolbox->MoveTo(o.points[i].x, o.points[i].y);
			else
				toolbox->LineTo(o.points[i].x, o.points[i].y);
		}
		toolbox->ClosePoly();
		// A label is x, y and a character, with x first, unlike the outline's points.
		const auto drawLabels = [&]() {
			for (uint i = 0; i + 2 < o.labels.size(); i += 3) {
				toolbox->MoveTo(o.labels[i], o.labels[i + 1]);
				toolbox->DrawString(Common::String((char)o.labels[i + 2]));
			}
		};

		toolbox->PenNormal();
		// The ghost is drawn entirely by inversion: drawing it a second time at the same spot
		// takes it off again. The drag and the flash of a fixed piece rely on this.
		polyominoPictures[kGhost][p] = toolbox->OpenPicture(frame);
		toolbox->PenMode(patXor);
		if (!o.labels.empty()) {
			toolbox->TextMode(srcXor);
			drawLabels();
		}
		toolbox->InvertPoly(poly);
		toolbox->ClosePicture();

		toolbox->PenNormal();
		polyominoPictures[kSolid][p] = toolbox->OpenPicture(frame);
		toolbox->FillPoly(poly, pattern(o.fillPattern));
		toolbox->PenPat(pattern(polyominoBackgroundPattern));
		toolbox->FramePoly(poly);
		if (!o.labels.empty()) {
			toolbox->TextMode(o.labelTextMode);
			drawLabels();
		}
		// The outline is drawn again so that it lies over the labels.
		toolbox->FramePoly(poly);
		toolbox->ClosePicture();

		toolbox->PenNormal();
		// The pen hangs right of and below the path, outside what PaintPoly covers, so erasing
		// needs the frame as well as the inside.
		polyominoPictures[kErase][p] = toolbox->OpenPicture(frame);
		toolbox->PenPat(pattern(polyominoBackgroundPattern));
		toolbox->FramePoly(poly);
		toolbox->PaintPoly(poly);
		toolbox->ClosePicture();
		toolbox->KillPoly(poly);
	}
	toolbox->PenNormal();

	screenZap(1, polyominoBackgroundPattern, 0, 1, 1, 1);
	polyominoLayOut(false);
	polyominoCheckIfSolved();

	// This drops the bit the check above may have set, but puzzleSolved stays, so stored places
	// that already solve the puzzle still lead to the success below.
	stateBits = 0;
	for (;;) {
		getNextEvent(everyEvent);
		if (event.what == mouseDown)
			polyominoOnClick();
		if (stateBits == 0 && !puzzleSolved)
			continue;
		if (stateBits == 2)
			polyominoReset();
		// The places must be packed into puzzleContext before the save for it to hold the current
		// layout.
		if (stateBits == 4) {
			polyominoStoreState();
			saveGame();
		}
		if ((stateBits & 1) || puzzleSolved)
			break;
	}
	if (puzzleSolved)
		polyominoSuccess();
	polyominoStoreState();
	for (int p = 0; p < 3; p++)
		polyominoPictures[p].clear();
}

// The reads run straight through the record, so their order is its format and none may be moved or
// skipped. Once the piece count has been read, each failure sets it to 0 before returning false.
bool DravGame::polyominoReadRecord(Common::U32String &title, Common::Array<PolyominoOutline> &outlines) {
	gridInfo = puzzlesReadGridInfo();
	const GridInfo &g = gridInfo;
	// The walk of a piece's 4 x 4 block and the reset's extra row and column stay in the tables.
	if (g.columns < 1 || g.rows < 1 || g.columns > kPolyominoColumns - 4 || g.rows > kPolyominoRows - 4 ||
	    g.columns * g.rows > kCellRects) {
		Common::fileWarning(puzzleRecordName(), "polyominoRun: a grid of %d x %d cells does not fit the puzzle", g.columns, g.rows);
		return false;
	}
	polyominoBackgroundPattern = puzzlesReadShort();
	polyominoPieceCount = puzzlesReadShort();
	polyominoFixedPieceCount = puzzlesReadShort();
	if (polyominoPieceCount < 0 || polyominoPieceCount > kPolyominoMaxPieces) {
		Common::fileWarning(puzzleRecordName(), "polyominoRun: %d pieces do not fit the puzzle", polyominoPieceCount);
		polyominoPieceCount = 0;
		return false;
	}
	title = Common::U32String(puzzlesReadString(), Common::kMacRoman);

	// The boxes of the cells, row by row.
	int16 n = 0;
	// Boxes are spaced by cellWidth and cellHeight but sized by boxWidth and boxHeight, so the two
	// may differ. The count is tested before each box is stored.
	int16 y = g.firstTop;
	do {
		int16 x = g.firstLeft;
		do {
			if (n == kCellRects) {
				Common::fileWarning(puzzleRecordName(), "polyominoRun: the boxes of the grid lay out more than %d cells", (int)kCellRects);
				polyominoPieceCount = 0;
				return false;
			}
			n++;
			cellRects[n] = Common::Rect(x, y, (int16)(x + g.boxWidth), (int16)(y + g.boxHeight));
		} while (basic->incrAndCheck(x, g.lastLeft, g.cellWidth));
	} while (basic->incrAndCheck(y, g.lastTop, g.cellHeight));
	n = 0;
	// Numbers run row by row like the boxes above: with 10 columns, column 3 of row 2 is cell 13.
	// The boxes must come in rows of the same length for number and box to match.
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++) {
			polyominoGrid[c][r] = 0;
			polyominoCellNumbers[c][r] = ++n;
		}

	// The record has the Mac order top, left, bottom, right; Common::Rect takes left and top
	// first.
	const int16 top = puzzlesReadShort(), left = puzzlesReadShort();
	const int16 bottom = puzzlesReadShort(), right = puzzlesReadShort();
	polyominoFrameRect = Common::Rect(left, top, right, bottom);
	polyominoTargetFirstRow = puzzlesReadShort();
	polyominoTargetLastRow = puzzlesReadShort();
	polyominoTargetFirstColumn = puzzlesReadShort();
	polyominoTargetLastColumn = puzzlesReadShort();

	// Entry 0 is unused, so that a number in the grid is directly the piece's index and 0 can mean
	// free.
	polyominoPieces.clear();
	polyominoPieces.resize(polyominoPieceCount + 1);
	outlines.clear();
	outlines.resize(polyominoPieceCount + 1);
	for (int p = 1; p <= polyominoPieceCount; p++) {
		PolyominoPiece &piece = polyominoPieces[p];
		PolyominoOutline &o = outlines[p];
		const int16 last = puzzlesReadShort();
		piece.shape = puzzlesReadShort();
		piece.width = puzzlesReadShort();
		piece.height = puzzlesReadShort();
		// The start place is kept for a reset, while the current one changes with moves and stored
		// progress.
		piece.column = piece.startColumn = puzzlesReadShort();
		piece.row = piece.startRow = puzzlesReadShort();
		// last is the index of the outline's final byte, not a count, so 0 is the smallest
		// allowed. Only the corner cell is held to the grid; the rest of the block may reach into
		// the spare cells.
		if (last < 0 || piece.width < 1 || piece.width > 4 || piece.height < 1 || piece.height > 4 ||
		    piece.column < 1 || piece.column > g.columns || piece.row < 1 || piece.row > g.rows) {
			Common::fileWarning(puzzleRecordName(), "polyominoRun: piece %d (%d x %d at %d, %d, outline of %d bytes) does not fit the puzzle", p,
			                    piece.width, piece.height, piece.column, piece.row, last + 1);
			polyominoPieceCount = 0;
			return false;
		}
		debug(5, "DravGame::polyominoRun: adding polyomino %d:", p);
		for (int j = 0; j < 4; j++) {
			char cells[4][2] = {};
			for (int b = 0; b < 4; b++)
				cells[b][0] = (piece.shape & (1 << (4 * j + b))) ? '#' : ' ';
			debug(5, "%s%s%s%s", cells[0], cells[1], cells[2], cells[3]);
		}
		debug(5, "%d, %d, start position %d, %d", piece.width, piece.height, piece.column, piece.row);
		// Pairs (y, x); a last odd byte has no partner and is passed over.
		for (int i = 0; i <= last; i += 2) {
			// With last = 4 the bytes give two points, and the fifth is still read so that the
			// next field starts at the right place.
			const int16 py = puzzlesReadByte();
			if (i + 1 > last)
				break;
			const int16 px = puzzlesReadByte();
			o.points.push_back(Common::Point(px, py));
		}
		// All label bytes are read even if some are then dropped: of 7 bytes, 6 are kept as two
		// labels.
		const int16 labelBytes = puzzlesReadShort();
		if (labelBytes > 2)
			for (int i = 0; i < labelBytes; i++)
				o.labels.push_back(puzzlesReadByte());
		// Only whole triples make labels.
		o.labels.resize(o.labels.size() - o.labels.size() % 3);
		o.fillPattern = puzzlesReadShort();
		o.labelTextMode = puzzlesReadShort();
		// A pattern number outside the table falls back to 0 instead of refusing the puzzle; the
		// background gets the same treatment below.
		if (o.fillPattern < 0 || o.fillPattern >= kPatterns)
			o.fillPattern = 0;
	}
	if (polyominoBackgroundPattern < 0 || polyominoBackgroundPattern >= kPatterns)
		polyominoBackgroundPattern = 0;

	if (polyominoTargetFirstRow < 1 || polyominoTargetLastRow >= kPolyominoRows || polyominoTargetFirstColumn < 1 ||
	    polyominoTargetLastColumn >= kPolyominoColumns) {
		Common::fileWarning(puzzleRecordName(), "polyominoRun: the target rows %d to %d, columns %d to %d lie outside the grid", polyominoTargetFirstRow,
		                    polyominoTargetLastRow, polyominoTargetFirstColumn, polyominoTargetLastColumn);
		polyominoPieceCount = 0;
		return false;
	}
	// The filler at 0 makes the expected cells count from 1. They are stored row by row, the order
	// in which polyominoCheckIfSolved reads them.
	polyominoTargetCells.clear();
	polyominoTargetCells.push_back(0);
	for (int r = polyominoTargetFirstRow; r <= polyominoTargetLastRow; r++)
		for (int c = polyominoTargetFirstColumn; c <= polyominoTargetLastColumn; c++)
			polyominoTargetCells.push_back((byte)puzzlesReadByte());
	return true;
}

// Expects four bytes per piece, column then row, so three pieces need exactly 12. All places are
// tested before any is written, so a refusal leaves the pieces as they were.
bool DravGame::polyominoUnpack(const Common::String &progress) {
	const int16 n = polyominoPieceCount;
	if (progress.size() != (uint)(4 * n))
		return false;
	Common::Array<int16> places;
	// midStr counts from 1: the numbers start at positions 1, 3, 5 and so on.
	for (int16 k = 0; k < 2 * n; k++)
		places.push_back((int16)basic->decodeInt(basic->midStr(progress, (int16)(2 * k + 1), 2)));
	for (int p = 1; p <= n; p++) {
		const int16 column = places[2 * p - 2], row = places[2 * p - 1];
		// The limits are those of the tables, not of the record's grid: from the last allowed
		// column a block reaches kPolyominoColumns - 1.
		if (column < 1 || column > kPolyominoColumns - 4 || row < 1 || row > kPolyominoRows - 4)
			return false;
	}
	for (int p = 1; p <= n; p++) {
		polyominoPieces[p].column = places[2 * p - 2];
		polyominoPieces[p].row = places[2 * p - 1];
	}
	return true;
}

// Writes the piece's number over whatever the cells hold, so the caller must first have freed its
// old cells and tested the new ones.
void DravGame::polyominoMove(int16 column, int16 row) {
	const int16 piece = polyominoCurrentPiece;
	polyominoWalk(column, row, [&](int16 c, int16 r, int16) { polyominoGrid[c][r] = piece; });
	polyominoPieces[piece].column = column;
	polyominoPieces[piece].row = row;
	// The ghost has to go before the solid picture is drawn, as inverting it later would spoil the
	// piece. During a layout there is no ghost, and drawing one would leave it on the screen.
	if (polyominoEraseGhostOnMove == 1) {
		debug(5, "DravGame::polyominoMove: Blit ghost (%d, %d)", polyominoDrawX, polyominoDrawY);
		polyominoDraw(kGhost, polyominoDrawX, polyominoDrawY);
	}
	const Common::Point at = polyominoCellCorner(column, row);
	polyominoDrawX = at.x;
	polyominoDrawY = at.y;
	debug(5, "DravGame::polyominoMove: Blit solid (%d, %d)", polyominoDrawX, polyominoDrawY);
	polyominoDraw(kSolid, polyominoDrawX, polyominoDrawY);
}

void DravGame::polyominoOnClick() {
	int16 column, row;
	getGridFromMouse(column, row);
	debug(5, "DravGame::polyominoOnClick: grid pos: (%d, %d)", column, row);
	// The bounds are tested first, so the grid is read only for a cell inside it.
	if (column < 1 || column > gridInfo.columns || row < 1 || row > gridInfo.rows || polyominoGrid[column][row] == 0) {
		waitForMouseUp();
		return;
	}
	polyominoCurrentPiece = polyominoGrid[column][row];
	debug(5, "DravGame::polyominoOnClick: selected polyomino: %d", polyominoCurrentPiece);
	// The fixed pieces have the lowest numbers: with a count of 2, pieces 1 and 2 cannot be moved.
	if (polyominoCurrentPiece <= polyominoFixedPieceCount) {
		polyominoOnClickFixed();
		return;
	}

	// Lift the piece.
	PolyominoPiece &piece = polyominoPieces[polyominoCurrentPiece];
	// Freeing the cells first lets the piece be dropped partly over its own old place; otherwise
	// it would block itself.
	polyominoWalk(piece.column, piece.row, [&](int16 c, int16 r, int16) { polyominoGrid[c][r] = 0; });
	// The distance from the clicked cell to the piece's corner: a piece at column 3 clicked at
	// column 5 gives -2, so a pointer at column 9 puts the corner at 7.
	polyominoGrabColumn = (int16)(piece.column - column);
	polyominoGrabRow = (int16)(piece.row - row);
	debug(5, "DravGame::polyominoOnClick: polyGridPosX: %d, polyGridPosY: %d", piece.column, piece.row);
	const Common::Point at = polyominoCellCorner(piece.column, piece.row);
	polyominoDrawX = at.x;
	polyominoDrawY = at.y;
	debug(5, "DravGame::polyominoOnClick: Unblit solid and blit ghost (%d, %d)", polyominoDrawX, polyominoDrawY);
	polyominoDraw(kErase, polyominoDrawX, polyominoDrawY);
	polyominoDrawFrame();
	toggleMouseCursor(false);
	polyominoGhostX = polyominoDrawX;
	polyominoGhostY = polyominoDrawY;
	polyominoDraw(kGhost, polyominoGhostX, polyominoGhostY);

	// Drag until the release; the ghost follows from cell to cell.
	bool quitting = false;
	do {
		// Waits until the ghost's cell differs from the one drawn, or the button is released. The
		// click's own event is still mouseDown, so the body runs at least once and turns column
		// and row from the clicked cell into the piece's corner.
		while (polyominoGhostX == polyominoDrawX && polyominoGhostY == polyominoDrawY && event.what != mouseUp) {
			getNextEvent((1 << mouseUp) | kQuitEvents);
			if (stateBits & 32) {
				quitting = true;
				break;
			}
			getGridFromMouse(column, row);
			// A piece 2 cells wide stops at column 16, one 3 cells high at row 8.
			column = CLIP<int16>((int16)(polyominoGrabColumn + column), 1, (int16)(kDragColumnBound - piece.width));
			row = CLIP<int16>((int16)(polyominoGrabRow + row), 1, (int16)(kDragRowBound - piece.height));
			const Common::Point ghost = polyominoCellCorner(column, row);
			polyominoGhostX = ghost.x;
			polyominoGhostY = ghost.y;
		}
		if (quitting)
			break;
		if (event.what != mouseUp) {
			debug(5, "DravGame::polyominoOnClick: Unblit ghost (%d, %d)", polyominoDrawX, polyominoDrawY);
			// Takes the old ghost off before polyominoDrawX and polyominoDrawY move on; they must
			// name the spot where it was last drawn, because polyominoMove removes it there.
			polyominoDraw(kGhost, polyominoDrawX, polyominoDrawY);
			polyominoDrawX = polyominoGhostX;
			polyominoDrawY = polyominoGhostY;
			debug(5, "DravGame::polyominoOnClick: Blit ghost (%d, %d)", polyominoDrawX, polyominoDrawY);
			polyominoDraw(kGhost, polyominoDrawX, polyominoDrawY);
		}
	} while (event.what != mouseUp);

	if (quitting) {
		// The piece goes back to where it was lifted, so the grid keeps every piece.
		polyominoMove(piece.column, piece.row);
	} else {
		// Only the piece's own cells are looked at, so blanks in its block may lie over other
		// pieces and shapes can interlock. One covered cell is enough to refuse the drop.
		int16 dropMask = 0;
		polyominoWalk(column, row, [&](int16 c, int16 r, int16 bit) {
			if (polyominoGrid[c][r] > 0)
				dropMask = (int16)(dropMask | bitValues[bit]);
		});
		if (dropMask & piece.shape)
			polyominoCancelMove();
		else
			polyominoMove(column, row);
	}
	polyominoDrawFrame();
	polyominoCheckIfSolved();
	toggleMouseCursor(true);
}

// Flashes the piece in place; neither the grid nor its place changes.
void DravGame::polyominoOnClickFixed() {
	playTone(kBuzzPitch, kBuzzMs, false);
	const PolyominoPiece &piece = polyominoPieces[polyominoCurrentPiece];
	const Common::Point at = polyominoCellCorner(piece.column, piece.row);
	debug(5, "DravGame::polyominoOnClickFixed: Draw pic 0 (%d, %d)", at.x, at.y);
	// An even count: the screen ends as it was.
	for (int i = 0; i < 10; i++) {
		polyominoDraw(kGhost, at.x, at.y);
		toolbox->Delay(0);
	}
	polyominoDrawFrame();
	waitForMouseUp();
}

// The drag moves only the ghost, so the piece still holds the place it was lifted from, and moving
// it there refills its cells.
void DravGame::polyominoCancelMove() {
	playTone(kBuzzPitch, kBuzzMs, false);
	const PolyominoPiece &piece = polyominoPieces[polyominoCurrentPiece];
	polyominoMove(piece.column, piece.row);
}

// The grid is emptied first because polyominoMove writes only the cells a piece now covers and
// would leave the old ones behind. Clearing stateBits lets the loop go on.
void DravGame::polyominoReset() {
	for (int r = 1; r <= gridInfo.rows + 1; r++)
		for (int c = 1; c <= gridInfo.columns + 1; c++)
			polyominoGrid[c][r] = 0;
	fillRect(20, 0, 342, 512, polyominoBackgroundPattern);
	polyominoLayOut(true);
	stateBits = 0;
}

// Places every piece, at its start or its current place, and leaves polyominoCurrentPiece at the
// last one. The flag goes back to 1 because each later move ends a drag with a ghost showing.
void DravGame::polyominoLayOut(bool startPlaces) {
	polyominoEraseGhostOnMove = 0;
	for (int p = 1; p <= polyominoPieceCount; p++) {
		polyominoCurrentPiece = p;
		const PolyominoPiece &piece = polyominoPieces[p];
		polyominoMove(startPlaces ? piece.startColumn : piece.column, startPlaces ? piece.startRow : piece.row);
	}
	polyominoEraseGhostOnMove = 1;
	polyominoDrawFrame();
}

// Drawing and erasing pieces can touch the frame, so it is redrawn after them. The pen is reset at
// the end to keep the 3-pixel size from later drawing.
void DravGame::polyominoDrawFrame() {
	toolbox->PenNormal();
	toolbox->PenSize(3, 3);
	toolbox->FrameRect(polyominoFrameRect);
	toolbox->PenNormal();
}

// A target of 0 asks for an empty cell. The first mismatch ends both loops, so k stays in step
// with the cell as long as it is used.
void DravGame::polyominoCheckIfSolved() {
	puzzleSolved = true;
	uint k = 1;
	for (int r = polyominoTargetFirstRow; r <= polyominoTargetLastRow && puzzleSolved; r++)
		for (int c = polyominoTargetFirstColumn; c <= polyominoTargetLastColumn; c++, k++)
			if (polyominoGrid[c][r] != polyominoTargetCells[k]) {
				puzzleSolved = false;
				break;
			}
	if (puzzleSolved)
		stateBits = 1;
}

// A first solution becomes 100, while a higher value from earlier is kept.
void DravGame::polyominoSuccess() {
	if (puzzleState <= 99)
		puzzleState = 100;
	menuClickMessage();
	waitForMouseUp();
	flashRect(polyominoFrameRect.top, polyominoFrameRect.left, polyominoFrameRect.bottom, polyominoFrameRect.right, 150);
}

// Writes the layout polyominoUnpack reads: column, then row, two bytes each in piece order.
void DravGame::polyominoStoreState() {
	puzzleContext.clear();
	for (int p = 1; p <= polyominoPieceCount; p++) {
		puzzleContext += basic->encodeInt((uint16)polyominoPieces[p].column);
		puzzleContext += basic->encodeInt((uint16)polyominoPieces[p].row);
	}
}

} // End of namespace Drav
