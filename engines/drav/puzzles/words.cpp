// The word puzzles: one record racks its sub-puzzles one after another on the same board, each
// played in the way of its kind (words_play.cpp); the progress is the letters as they stand.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kTextFont = 250, kLetterFont = 251;

Common::U32String decodeMac(const Common::String &bytes) {
	return Common::U32String(bytes, Common::kMacRoman);
}

// Takes the sides in the order top, left, bottom, right, as fillRect does, while SetRect wants
// left and top first.
Common::Rect rectOf(int16 top, int16 left, int16 bottom, int16 right) {
	Common::Rect r;
	Toolbox::SetRect(r, left, top, right, bottom);
	return r;
}

} // End of anonymous namespace

// --- Board ---

void DravGame::jumbleLayOutCells() {
	// The letters' tables hold a board of up to 31 x 31 cells.
	if (gridInfo.columns < 0 || gridInfo.columns >= kJumbleGrid || gridInfo.rows < 0 || gridInfo.rows >= kJumbleGrid)
		error("%s: DravGame::jumbleRun: a board of %d x %d cells", puzzleRecordName().c_str(), gridInfo.columns, gridInfo.rows);
	// Cells are numbered from 1 in the order they are laid out, row by row; entry 0 of cellRects
	// is not written here.
	jumbleCellCount = 0;
	int16 y = gridInfo.firstTop;
	do {
		int16 x = gridInfo.firstLeft;
		do {
			// More boxes than the table holds would be laid out past its end.
			if (jumbleCellCount == kCellRects) {
				// The count stays at the table's size, and jumbleOnBoard then rejects any cell
				// number beyond it.
				Common::fileWarning(puzzleRecordName(), "DravGame::jumbleRun: more than %d cells; the rest are left out", kCellRects);
				return;
			}
			jumbleCellCount++;
			cellRects[jumbleCellCount] = rectOf(y, x, (int16)(y + gridInfo.boxHeight), (int16)(x + gridInfo.boxWidth));
		} while (basic->incrAndCheck(x, gridInfo.lastLeft, gridInfo.cellWidth));
	} while (basic->incrAndCheck(y, gridInfo.lastTop, gridInfo.cellHeight));
}

// A cell of the board whose column and row lie inside the letters' tables.
bool DravGame::jumbleOnBoard(int16 cell) const {
	// The test for columns comes before the division that needs it. The column always fits because
	// it is a remainder, so only the row is checked: with 10 columns and 5 rows, cell 51 falls in
	// row 6 and is off the board even if a box was laid out for it.
	return cell >= 1 && cell <= jumbleCellCount && gridInfo.columns > 0 &&
	       (cell - 1) / gridInfo.columns + 1 <= gridInfo.rows;
}

// Reads a cell number and stops the engine if it is off the board. With signedMark a negative
// number is a marked cell, and the sign is returned for jumbleLetterCell to keep; without it
// negative numbers are refused. The value -32768 has no positive int16 and fails the check too.
int16 DravGame::jumbleReadCell(bool signedMark) {
	const int16 v = puzzlesReadShort();
	const int16 cell = (int16)(signedMark && v < 0 ? -(int32)v : v);
	if (!jumbleOnBoard(cell))
		error("%s: DravGame::jumbleRun: cell %d is not on the board of %d cells", puzzleRecordName().c_str(), v, jumbleCellCount);
	return v;
}

// The sign is only the mark, so it is dropped first. With 10 columns, an entry of -23 gives column
// 3, row 3. The cursor must stand on a letter, as entry 0 holds no cell.
Common::Point DravGame::jumbleGetGridPos() const {
	const int16 cell = (int16)ABS(jumbleLetterCell[jumbleCursor]);
	return Common::Point((int16)((cell - 1) % gridInfo.columns + 1), (int16)((cell - 1) / gridInfo.columns + 1));
}

// Returns 0 for a point outside the board, the same value a cell without a word has.
int16 DravGame::jumbleWordAt(const Common::Point &p) const {
	if (p.x < 1 || p.x > gridInfo.columns || p.y < 1 || p.y > gridInfo.rows)
		return 0;
	return jumbleCellWord[p.x][p.y];
}

// Letters are counted from 1; a number outside the string gives a blank, which lets the racking
// draw letters before short progress has been filled up.
Common::U32String DravGame::jumbleLetterAt(int16 k) const {
	Common::U32String c;
	c += (k >= 1 && (uint)k <= jumbleLetters.size()) ? jumbleLetters[k - 1] : (uint32)' ';
	return c;
}

// Replaces one character, counted from 0, by way of a copy of the string. A position past the end
// leaves the text as it was.
void DravGame::jumbleSetChar(Common::U32String &s, uint32 pos, uint32 c) {
	std::u32string t = s.str();
	if (pos < t.size())
		t[pos] = (char32_t)c;
	s = Common::U32String(t);
}

// --- Drawing ---

bool DravGame::jumbleMarked() const {
	// Judges the letter at jumbleCursor, not the cell in jumbleCell. Whoever draws a cell must
	// therefore set both to the same letter first.
	return jumbleCursor >= 1 && (uint)jumbleCursor < jumbleLetterCell.size() && jumbleLetterCell[jumbleCursor] < 0;
}

// Draws the empty box of jumbleCell: fill, frame and, for a marked letter outside the metapuzzle
// style, a second frame two pixels further in. The letter has to be drawn afterwards, since the
// fill wipes it out.
void DravGame::sub_130_1c6c() {
	debugC(5, kDebugTables, "sub_130_1c6c");
	toolbox->PenNormal();
	const Common::Rect &r = cellRects[jumbleCell];
	toolbox->FillRect(r, pattern(jumbleCellPattern));
	toolbox->PenPat(pattern(jumbleFramePattern));
	toolbox->FrameRect(r);
	if (jumbleMarked() && !jumbleMetapuzzleStyle()) {
		Common::Rect inner = r;
		Toolbox::InsetRect(inner, 2, 2);
		toolbox->FrameRect(inner);
	}
}

void DravGame::jumbleDrawLetter() {
	basic->text(kLetterFont, (uint16)gridInfo.textSize, 0, (SourceMode)jumbleTextMode);
	const Common::Rect &r = cellRects[jumbleCell];
	toolbox->MoveTo((int16)(r.left + gridInfo.textDx), (int16)(r.top + gridInfo.textDy));
	toolbox->DrawString(jumbleLetter.encode(Common::kMacRoman));
}

// Repaints only the inside of the box. The inset of 3 starts just within the second frame, which
// lies at 2, so both frames survive. A letter that is not marked is then greyed by clearing the
// pixels of pattern 1.
void DravGame::sub_130_1e76() {
	debugC(5, kDebugTables, "sub_130_1e76");
	Common::Rect inner = cellRects[jumbleCell];
	Toolbox::InsetRect(inner, 3, 3);
	toolbox->FillRect(inner, pattern(jumbleCellPattern));
	jumbleDrawLetter();
	if (!jumbleMarked()) {
		toolbox->PenNormal();
		toolbox->PenPat(pattern(1));
		toolbox->PenMode(patBic);
		toolbox->PaintRect(inner);
	}
}

// The whole box is inverted and its inside then painted normally again, so only the three-pixel
// border changes. A second call turns the border back.
void DravGame::sub_130_1e5c() {
	debugC(5, kDebugTables, "sub_130_1e5c");
	toolbox->PenNormal();
	toolbox->InvertRect(cellRects[jumbleCell]);
	sub_130_1e76();
}

// The cursor is moved for the drawing because jumbleMarked looks at it, and is put back
// afterwards. jumbleCell and jumbleLetter are left at letter k.
void DravGame::jumbleRedrawLetter(int16 k) {
	const int16 keptCursor = jumbleCursor;
	jumbleCursor = k;
	jumbleCell = (int16)ABS(jumbleLetterCell[k]);
	jumbleLetter = jumbleLetterAt(k);
	sub_130_1c6c();
	jumbleDrawLetter();
	jumbleCursor = keptCursor;
}

// --- Hint line ---

int16 DravGame::jumbleHintWidth(int16 mode) {
	// Besides measuring, this sets the font and mode in which the callers go on to draw the hint.
	basic->text(kTextFont, 12, 0, (SourceMode)mode);
	return toolbox->StringWidth(jumbleHint.encode(Common::kMacRoman));
}

// The hint lines that differ only in their places: what is always filled (pattern -1: the shade
// pattern), the text mode, the box behind the text (grown by half the text's width each side;
// none when its top is 0) and the pen's start before half the text's width is taken off.
const DravGame::JumbleHintLine DravGame::kJumbleHintLines[4] = {
	{ 292, 100, 313, 495, 0, srcOr, 0, 0, 0, 0, 295, 307 },     // any other puzzle
	{ 300, 140, 342, 390, -1, srcBic, 304, 256, 324, 276, 266, 318 }, // 20
	{ 305, 132, 342, 382, -1, srcBic, 316, 246, 336, 266, 256, 330 }, // 60
	{ 293, 32, 310, 350, 2, srcBic, 0, 0, 0, 0, 196, 305 },      // 53
};

void DravGame::jumbleDrawHintLine(const JumbleHintLine &l) {
	// The strip is cleared before the hint is looked at, so drawing an empty hint wipes the old
	// one; jumbleSuccess relies on this.
	fillRect(l.top, l.left, l.bottom, l.right, l.pattern < 0 ? jumbleShadePattern : l.pattern);
	if (jumbleHint.empty())
		return;
	// For puzzle 20 a hint 100 pixels wide gives h = 50: the box runs from 206 to 326 and the pen
	// starts at 216, which leaves 10 pixels on each side.
	const int16 h = (int16)(jumbleHintWidth(l.mode) / 2);
	if (l.boxTop)
		fillRect(l.boxTop, (int16)(l.boxLeft - h), l.boxBottom, (int16)(l.boxRight + h), 2);
	toolbox->MoveTo((int16)(l.penX - h), l.penY);
	toolbox->DrawString(jumbleHint.encode(Common::kMacRoman));
}

void DravGame::jumbleDrawHint() {
	switch (currentPuzzle) {
	case 20:
		jumbleDrawHintBlacksmith();
		return;
	case 60:
		jumbleDrawHintBoat();
		return;
	case 53:
		jumbleDrawHintSentry();
		return;
	case 85:
		jumbleDrawHintMetapuzzle();
		return;
	default:
		jumbleDrawHintLine(kJumbleHintLines[0]);
		return;
	}
}

void DravGame::jumbleDrawHintBlacksmith() {
	jumbleDrawHintLine(kJumbleHintLines[1]);
}

void DravGame::jumbleDrawHintBoat() {
	jumbleDrawHintLine(kJumbleHintLines[2]);
}

void DravGame::jumbleDrawHintSentry() {
	jumbleDrawHintLine(kJumbleHintLines[3]);
}

void DravGame::jumbleDrawHintMetapuzzle() {
	const int16 w = jumbleHintWidth(srcOr);
	fillRect(305, 0, 342, 270, 71);
	if (jumbleHint.empty())
		return;
	// The hint starts at a fixed left edge here, so only the right side of its box follows the
	// width.
	fillRect(318, 12, 334, (int16)(w + 22), 0);
	toolbox->MoveTo(22, 330);
	toolbox->DrawString(jumbleHint.encode(Common::kMacRoman));
}

// Shows the hint of the word under jumblePoint when that word changes. Kind 2 is left out because
// it keeps text of its own in jumbleHint, part of which jumbleStoreState saves. The word is
// remembered even if it has no hint, in which case the previous line stays on the screen.
void DravGame::sub_130_2178() {
	debugC(5, kDebugTables, "sub_130_2178");
	const int16 w = jumbleWordAt(jumblePoint);
	if (w == jumbleHintWord || jumbleKind == 2)
		return;
	jumbleHintWord = w;
	const Common::String hint = basic->indexRaw(kJumbleHintTable, w);
	if (hint.empty())
		return;
	jumbleHint = decodeMac(hint);
	jumbleDrawHint();
}

// Drops the selection and shows the hint of word 1. Noting word 1 as shown keeps sub_130_2178 from
// drawing it again while the pointer is over that word.
void DravGame::sub_130_1426() {
	debugC(5, kDebugTables, "sub_130_1426");
	jumbleSelection = 0;
	const Common::String hint = basic->indexRaw(kJumbleHintTable, 1);
	if (hint.empty())
		return;
	jumbleHintWord = 1;
	jumbleHint = decodeMac(hint);
	jumbleDrawHint();
}

// --- Shuffles ---

void DravGame::jumbleShuffle(int16 n) {
	// Fills jumblePermutation[1..n] with the numbers 1 to n so that none stands at its own place,
	// as long as n is at least 2. The places are filled from n downwards out of a shrinking pool.
	Common::Array<int16> pool;
	for (int i = 1; i <= n; i++)
		pool.push_back(i);
	bool lastFixed = false;
	for (int16 m = n; m >= 1; m--) {
		int16 r;
		if (m == 1) {
			r = basic->rndInt(1);
			lastFixed = pool[r - 1] == 1;
		} else {
			// The pool holds m different numbers here and at most one of them is m, so for m of 2
			// or more another choice always exists and the draw ends.
			do
				r = basic->rndInt(m);
			while (pool[r - 1] == m);
		}
		jumblePermutation[m] = pool[r - 1];
		pool.remove_at(r - 1);
	}
	// The last place has no choice and may get its own number. With n = 3, drawing 2 for place 3
	// and 3 for place 2 leaves 1 for place 1; the swap turns 1, 3, 2 into 3, 1, 2. Place 2 never
	// held 2, so no number lands at home.
	if (lastFixed && n >= 2)
		basic->swapInt(jumblePermutation[1], jumblePermutation[2]);
}

Common::U32String DravGame::sub_130_25d8(const Common::U32String &word) {
	debugC(5, kDebugTables, "sub_130_25d8");
	// Longer words than the table keep the letters past it where they are.
	const int16 n = (int16)MIN<uint>(word.size(), kJumblePermutation);
	jumbleShuffle(n);
	Common::U32String out = word;
	// Letter j comes from place jumblePermutation[j] of the word. Places change but equal letters
	// can still coincide: the order 3, 1, 2 makes LAL of ALL, with the last L looking unmoved.
	for (int j = 1; j <= n; j++)
		jumbleSetChar(out, j - 1, word[jumblePermutation[j] - 1]);
	return out;
}

Common::U32String DravGame::sub_130_2790(const Common::U32String &word) {
	debugC(5, kDebugTables, "sub_130_2790");
	// The permutation serves as a letter table here: if entry 3 is 17, every C of the word becomes
	// Q. Each call draws a new table, and characters other than A to Z are kept.
	jumbleShuffle(kJumblePermutation);
	Common::U32String out = word;
	for (uint i = 0; i < out.size(); i++) {
		if (out[i] >= 'A' && out[i] <= 'Z')
			jumbleSetChar(out, i, (uint32)(jumblePermutation[out[i] - 64] + 64));
	}
	return out;
}

// --- Progress ---

void DravGame::jumbleStoreState() {
	// State 100 stands for solved, 101 for a puzzle that was already above 99, and a lower value
	// names the sub-puzzle in play with its letters as context. The solved flag is used up here,
	// so a second call after a success would change 100 to 101.
	if (puzzleSolved) {
		puzzleState = 100;
		puzzleContext.clear();
		puzzleSolved = false;
	} else if (puzzleState > 99) {
		puzzleState = 101;
		puzzleContext.clear();
	} else {
		puzzleState = jumbleSubpuzzle;
		Common::U32String packed = jumbleLetters;
		// The start of the hint line belongs to the progress of kind 2 and is stored behind the
		// letters: a jumbleEqualsPos of 8 adds its first 6 characters.
		if (jumbleKind == 2 && !jumbleHint.empty() && jumbleEqualsPos > 2)
			packed += jumbleHint.substr(0, (uint32)(jumbleEqualsPos - 2));
		puzzleContext = packed.encode(Common::kMacRoman);
	}
}

// Packs the progress before the game is written, then clears the state word so that the request is
// not served again.
void DravGame::jumbleSave() {
	jumbleStoreState();
	saveGame();
	stateBits = 0;
}

// --- Racking ---

void DravGame::jumbleRackSubpuzzle(int16 s) {
	// The record is read strictly in sequence, so finished sub-puzzles must be racked too, or the
	// next one would start reading at the wrong place.
	debugC(5, kDebugTables, "DravGame::jumbleRun: subpuzzle %d", s);
	const int16 flags = puzzlesReadShort();
	// Without bit 1 the grid of the preceding sub-puzzle stays in force; without bit 2 its
	// patterns do.
	if (flags & 1)
		gridInfo = puzzlesReadGridInfo();
	jumbleLayOutCells();

	if (flags & 2) {
		jumbleFramePattern = puzzlesReadShort();
		jumbleCellPattern = puzzlesReadShort();
		jumbleShadePattern = puzzlesReadShort();
		const int16 x = puzzlesReadShort(), y = puzzlesReadShort(), number = puzzlesReadShort();
		if (number > 0) {
			// The picture is held in slot 84 only while it is drawn, and the list must have 85
			// entries for that slot to exist.
			if (pictures.size() <= 84)
				pictures.resize(85);
			pictures[84] = recordPicture("jumbleRackSubpuzzle", number);
			if (pictures[84]) {
				basic->picture(x, y, pictures[84]);
				toolbox->ReleaseResource(pictures[84]);
				pictures[84].reset();
			}
		}
	}

	jumbleKind = puzzlesReadShort();
	for (int c = 0; c < kJumbleGrid; c++)
		for (int r = 0; r < kJumbleGrid; r++)
			jumbleCellWord[c][r] = jumbleCellLetter[c][r] = 0;
	if (jumbleKind == 6) {
		for (int r = 1; r <= gridInfo.rows; r++)
			for (int c = 1; c <= gridInfo.columns; c++)
				jumbleCellWord[c][r] = puzzlesReadByte();
	}

	// Each mask covers 16 cells in order, so bit 3 of the second mask is cell 20. An empty mask
	// just moves on by 16, and bits of the last mask beyond the board are passed over.
	const int16 masks = puzzlesReadShort();
	if (masks > 0) {
		toolbox->PenNormal();
		toolbox->PenPat(pattern(jumbleShadePattern));
		int16 cell = 0;
		for (int i = 0; i < masks; i++) {
			const int16 mask = puzzlesReadShort();
			if (mask == 0) {
				cell = (int16)(cell + 16);
				continue;
			}
			for (int b = 0; b < 16; b++) {
				cell++;
				if ((mask & bitValues[b]) && cell >= 1 && cell <= jumbleCellCount)
					toolbox->PaintRect(cellRects[cell]);
			}
		}
	}

	// On cells of pattern 2 the letters are cleared out of the fill instead of being added to it.
	jumbleTextMode = jumbleCellPattern == 2 ? srcBic : srcOr;
	if (jumbleKind == 4)
		fillRect(99, 174, 264, 339, 2);

	jumbleCursor = 0;
	jumbleLetters.clear();
	jumbleAnswer.clear();
	jumbleLetterCell.clear();
	// A filler, so that letter k has its cell at entry k.
	jumbleLetterCell.push_back(0);
	const int16 words = puzzlesReadShort();
	for (int w = 1; w <= words; w++) {
		const Common::U32String word = decodeMac(puzzlesReadString());
		jumbleAnswer += word;
		// Sub-puzzles before the stored one show their answer, the stored one takes its letters
		// from the progress, and later ones are made up afresh according to their kind.
		if (s < puzzleState) {
			jumbleLetters += word;
		} else if (s == puzzleState && !puzzleContext.empty()) {
			// An assignment and not an addition: the progress holds the letters of all words, so
			// every further word sets the same full string again.
			jumbleLetters = decodeMac(puzzleContext);
		} else {
			switch (jumbleKind) {
			case 1:
			case 5:
				jumbleLetters += sub_130_25d8(word);
				break;
			case 2:
				jumbleLetters += sub_130_2790(word);
				break;
			case 3:
			case 6:
				for (uint i = 0; i < word.size(); i++)
					jumbleLetters += ' ';
				break;
			case 4: {
				// The fifth letter stays in place and the groups around it are shuffled
				// separately: in a nine-letter word letters 1 to 4 and letters 6 to 9 never mix.
				jumbleLetters += sub_130_25d8(word.substr(0, 4));
				if (word.size() > 4)
					jumbleLetters += word[4];
				if (word.size() > 5)
					jumbleLetters += sub_130_25d8(word.substr(5));
				break;
			}
			default:
				jumbleLetters += word;
				break;
			}
		}
		for (uint i = 0; i < word.size(); i++) {
			jumbleCursor++;
			// The check inside also guarantees at least one column, which the divisions below
			// depend on. The cell is entered in the table before drawing because sub_130_1c6c
			// looks up its mark there.
			const int16 cell = jumbleReadCell(true);
			jumbleLetterCell.push_back(cell);
			jumbleCell = (int16)ABS(cell);
			const int16 c = (int16)((jumbleCell - 1) % gridInfo.columns + 1), r = (int16)((jumbleCell - 1) / gridInfo.columns + 1);
			// Where two words share a cell, the later word and letter number replace the earlier
			// ones.
			jumbleCellWord[c][r] = w;
			jumbleCellLetter[c][r] = jumbleCursor;
			sub_130_1c6c();
			jumbleLetter = jumbleLetterAt(jumbleCursor);
			if (jumbleMetapuzzleStyle())
				sub_130_1e76();
			else
				jumbleDrawLetter();
		}
		basic->indexRawSet(puzzlesReadString(), kJumbleHintTable, w);
	}
	// The length comes from the answer, since stored letters of kind 2 can carry a piece of the
	// hint line behind them.
	jumbleLength = (int16)jumbleAnswer.size();
	// Progress shorter than the answer (a damaged game file) has blanks for its missing letters.
	if (jumbleLetters.size() < jumbleAnswer.size())
		storedProgressWarning("jumbleRun: the stored letters are fewer than the answer's, the missing ones are blank");
	while (jumbleLetters.size() < jumbleAnswer.size())
		jumbleLetters += ' ';

	if (currentPuzzle == 81 || currentPuzzle == 84) {
		toolbox->PenPat(pattern(1));
		toolbox->PenSize(3, 3);
		if (currentPuzzle == 81) {
			toolbox->MoveTo(243, 111);
			toolbox->LineTo(243, 228);
			toolbox->MoveTo(155, 169);
			toolbox->LineTo(332, 169);
		} else {
			toolbox->MoveTo(233, 129);
			toolbox->LineTo(381, 129);
			toolbox->MoveTo(292, 71);
			toolbox->LineTo(292, 218);
		}
		toolbox->PenNormal();
	}

	// Labels are drawn at their points.
	const int16 labels = puzzlesReadShort();
	for (int i = 0; i < labels; i++) {
		const int16 x = puzzlesReadShort(), y = puzzlesReadShort();
		jumbleHint = decodeMac(puzzlesReadString());
		basic->text(kTextFont, 12, 0, srcOr);
		toolbox->MoveTo(x, y);
		toolbox->DrawString(jumbleHint.encode(Common::kMacRoman));
	}
	// The labels used jumbleHint as scratch, so it is emptied before play; otherwise the last
	// label would pass for a hint.
	jumbleHintWord = 0;
	jumbleHint.clear();

	// The final cells are read only after the last sub-puzzle. They carry no marks, so a negative
	// number is an error here.
	if (s == jumbleSubpuzzleCount) {
		const int16 finals = puzzlesReadShort();
		jumbleFinalCells.clear();
		for (int i = 0; i < finals; i++)
			jumbleFinalCells.push_back(jumbleReadCell(false));
	}
}

void DravGame::jumbleSuccess() {
	if (jumbleHintWord > 0 && !jumbleHint.empty()) {
		jumbleHint.clear();
		jumbleDrawHint();
	}
	for (int i = 0; i < 3; i++)
		playTone((int16)(basic->rndInt(500) + 25), 66, false);
	// Turns 12 - L / 10 milliseconds into ticks of a sixtieth of a second, rounded down: 25
	// letters give 10 * 60 / 1000 = 0. A very long answer would go negative, hence the lower
	// limit.
	const int32 ticks = MAX<int32>(0, ((12 - jumbleLength / 10) * 60) / 1000);
	// The second pass inverts each cell back.
	for (int pass = 0; pass < 2; pass++) {
		for (int k = 1; k <= jumbleLength; k++) {
			toolbox->Delay((uint32)ticks);
			toolbox->InvertRect(cellRects[ABS(jumbleLetterCell[k])]);
		}
	}
	// Earlier sub-puzzles get the same display without completing the puzzle.
	if (jumbleSubpuzzle == jumbleSubpuzzleCount)
		puzzleSolved = true;
}

// The final cells blink in turn until the player presses the button. A quit request ends the
// wait too (the button may never come).
void DravGame::jumbleWaitOnFinalCells() {
	const uint16 kQuit = 32;
	if (currentPuzzle == 85) {
		fillRect(305, 0, 342, 270, 71);
		puzzleSolved = false;
		metapuzzleRegion = 0;
		// metapuzzleRegion flips after each pass over the cells, and the loop ends on a press only
		// when it is 1, after an odd number of passes. The final cells are then left inverted.
		do {
			// Without final cells the press is looked for on every pass.
			if (jumbleFinalCells.empty()) {
				getNextEvent(0);
				if (!(event.modifiers & btnState))
					puzzleSolved = true;
			}
			for (uint i = 0; i < jumbleFinalCells.size(); i++) {
				toolbox->Delay(0);
				toolbox->InvertRect(cellRects[jumbleFinalCells[i]]);
				// An empty event mask takes nothing from the queue but still brings the button's
				// state. A press is held in puzzleSolved until the pass is complete.
				getNextEvent(0);
				if (!(event.modifiers & btnState))
					puzzleSolved = true;
			}
			metapuzzleRegion = (int16)(1 - metapuzzleRegion);
		} while (!(puzzleSolved && metapuzzleRegion == 1) && !(stateBits & kQuit));
		return;
	}
	// Milliseconds for each cell: a single cell blinks every 200 * 60 / 1000 = 12 ticks, several
	// follow each other after 2.
	const int32 period = jumbleFinalCells.size() == 1 ? 200 : 34;
	while ((event.modifiers & btnState) && !(stateBits & kQuit)) {
		if (jumbleFinalCells.empty()) {
			getNextEvent(everyEvent);
			continue;
		}
		for (uint i = 0; i < jumbleFinalCells.size() && (event.modifiers & btnState) && !(stateBits & kQuit); i++) {
			const uint32 t0 = toolbox->TickCount();
			toolbox->InvertRect(cellRects[jumbleFinalCells[i]]);
			getNextEvent(everyEvent);
			// The time spent on the event is taken off to keep the rhythm even. A negative
			// remainder must become 0, as it would turn into an enormous unsigned delay.
			const int32 left = period * 60 / 1000 - (int32)(toolbox->TickCount() - t0);
			toolbox->Delay((uint32)MAX<int32>(0, left));
		}
	}
}

// Racks and plays the sub-puzzles in turn, then waits for the closing press. Leaving in the middle
// stores the sub-puzzle reached and skips the ending.
void DravGame::jumbleRun() {
	puzzleSolved = false;
	fetchPuzzleData();
	jumbleSubpuzzleCount = puzzlesReadShort();
	debugC(5, kDebugTables, "DravGame::jumbleRun: racking %d subpuzzles", jumbleSubpuzzleCount);
	bool left = false;
	for (jumbleSubpuzzle = 1; jumbleSubpuzzle <= jumbleSubpuzzleCount; jumbleSubpuzzle++) {
		jumbleRackSubpuzzle(jumbleSubpuzzle);
		// With a stored state of 3 the first two are only shown; a state of 100 or more shows a
		// whole board of fewer sub-puzzles without play.
		if (jumbleSubpuzzle < puzzleState)
			continue;
		switch (jumbleKind) {
		case 1:
			jumbleRunRearrange();
			break;
		case 2:
			jumbleRunSubstitution();
			break;
		case 3:
			sub_130_1004();
			break;
		case 4:
		case 5:
			jumbleRunWordSquare();
			break;
		case 6:
			jumbleRunHiddenMessage();
			break;
		default:
			// No play: the sub-puzzle counts as done, without the success.
			continue;
		}
		if (stateBits & 1) {
			// Stored while jumbleSubpuzzle still names the one in play, because that number
			// becomes the state to resume from.
			jumbleStoreState();
			left = true;
			break;
		}
		// Puzzles above 80 do without this display and the solved flag it sets; for 85,
		// jumbleWaitOnFinalCells sets the flag.
		if (currentPuzzle <= 80)
			jumbleSuccess();
	}
	if (left)
		return;

	toolbox->PenNormal();
	menuClickMessage();
	// The button must be up first, or the press still held from play would end the wait on the
	// final cells at once.
	waitForMouseUp();
	sub_128_61ec();
	jumbleWaitOnFinalCells();
	// Must follow the wait, since for puzzle 85 the press there is what marks it solved.
	jumbleStoreState();
}

} // End of namespace Drav
