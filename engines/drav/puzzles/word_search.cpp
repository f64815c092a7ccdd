// The word search: a grid of letters hides a list of words. A drag over a straight run of cells
// whose letters spell a word not yet found greys those cells for good; the footer tells how many
// words remain. The words found and the greyed cells are the progress.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Entry of the edition table that holds the base of the word search's texts.
const int kWordSearchStrings = 3;
// The first character of this text is what the words' search forms leave out; wordSearchRun reads
// it once before it loads the words.
const int16 kSeparatorText = 2;
// The shown form of word i is entry W + i, held in an int16: with 16383 words the highest entry is
// 32766, just inside the type's range.
const int16 kMaxWords = 16383;
// A host quit request ends a drag too, which otherwise takes no event.
const int32 kQuitEvents = (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);

} // End of anonymous namespace

Common::U32String DravGame::wordSearchText(int16 k) const {
	return basic->str((unsigned int)(stringBases[kWordSearchStrings] + k));
}

// Numbers the cells from 1, row by row, and refuses the record unless the steps of the grid give
// exactly columns times rows boxes. The marks and letters are indexed from 1 as well, hence both
// sizes must stay below kWordSearchGrid.
bool DravGame::wordSearchLayOutCells() {
	const GridInfo &g = gridInfo;
	if (g.columns < 1 || g.rows < 1 || g.columns >= kWordSearchGrid || g.rows >= kWordSearchGrid) {
		Common::fileWarning(puzzleRecordName(), "wordSearchRun: a grid of %d x %d cells does not fit the puzzle", g.columns, g.rows);
		return false;
	}
	const int16 cells = (int16)(g.columns * g.rows);
	int16 n = 0;
	int16 y = g.firstTop;
	do {
		int16 x = g.firstLeft;
		do {
			// The count is tested before the box is written, so a grid with too many steps writes
			// nothing beyond the expected cells; n then stands at cells + 1, which also ends the
			// outer loop.
			if (++n > cells)
				break;
			cellRects[n] = Common::Rect(x, y, (int16)(x + g.boxWidth - 1), (int16)(y + g.boxHeight - 1));
		} while (basic->incrAndCheck(x, g.lastLeft, g.cellWidth));
	} while (n <= cells && basic->incrAndCheck(y, g.lastTop, g.cellHeight));
	// Cell numbers are turned back into column and row by dividing by the column count, which
	// holds only if the boxes laid out match the declared size. A 10 x 10 grid whose steps give 9
	// boxes a row ends at 90 and is refused.
	if (n != cells) {
		Common::fileWarning(puzzleRecordName(), "wordSearchRun: the boxes of the grid lay out %s%d cells for %d", n > cells ? "more than " : "",
		                    MIN(n, cells), cells);
		return false;
	}
	return true;
}

// The progress is one flag character for each word, then the mask count and the masks, two
// characters each. With 10 words the count starts at position 11, mask 1 at 13 and mask 2 at 15.
// wordSearchStoreState writes the same layout, so the two must change together.
void DravGame::wordSearchUnpackMasks(const Common::String &progress) {
	const int16 w = wordCount;
	maskCount = (int16)basic->decodeInt(basic->midStr(progress, (int16)(w + 1), 2));
	// Only the words that hold cells of the grid are read.
	const int16 cells = (int16)(gridInfo.columns * gridInfo.rows);
	const int16 used = MIN<int16>(maskCount, (int16)(cells / 16 + 1));
	// Entry 0 stays as a filler so that the first mask read becomes masks[1].
	masks.resize(1);
	for (int j = 1; j <= used; j++)
		masks.push_back(basic->decodeInt(basic->midStr(progress, (int16)(w + 2 * j + 1), 2)));
	int16 k = 0;
	for (int r = 1; r <= gridInfo.rows; r++)
		for (int c = 1; c <= gridInfo.columns; c++, k++) {
			// Cells are counted from 0 here: k = 17 is bit 1 of mask 2. Cells whose mask was not
			// read stay unmarked.
			const int16 j = (int16)(k / 16 + 1);
			if (j <= used && (masks[j] & (uint16)bitValues[k % 16]))
				wordSearchMarks[c][r] = 1;
		}
}

void DravGame::wordSearchRun() {
	puzzleSolved = false;
	fetchPuzzleData();
	footerText = Common::U32String(puzzlesReadString(), Common::kMacRoman);
	gridInfo = puzzlesReadGridInfo();
	if (!wordSearchLayOutCells())
		return;
	const GridInfo &g = gridInfo;
	for (int16 c = 0; c < kWordSearchGrid; c++)
		for (int16 r = 0; r < kWordSearchGrid; r++)
			wordSearchMarks[c][r] = wordSearchLetters[c][r] = 0;
	// A negative count is taken as 0, and a puzzle without words then succeeds after the first
	// event of the loop below.
	wordCount = MAX<int16>(puzzlesReadShort(), 0);
	const int16 w = wordCount;
	// Both forms of every word are entries of table 1, numbered up to 2 W.
	if (w > kMaxWords) {
		Common::fileWarning(puzzleRecordName(), "wordSearchRun: %d words do not fit the puzzle", w);
		return;
	}

	// Without progress the flags are W blanks and no masks follow, so the marks stay as cleared
	// above.
	if (puzzleContext.empty())
		puzzleContext = Common::String(basic->space(w).encode(Common::kMacRoman));
	else
		wordSearchUnpackMasks(puzzleContext);
	wordFound = Common::Array<int16>((uint)w + 1, 0);
	wordsFound = 0;
	for (int i = 1; i <= w; i++) {
		wordFound[i] = basic->castInt(basic->midStr(puzzleContext, i, 1));
		if (wordFound[i])
			wordsFound++;
	}

	// Entry W + i of table 1 is word i as shown, entry i the form the drag must spell.
	const Common::String separator = basic->strRaw((unsigned int)(stringBases[kWordSearchStrings] + kSeparatorText));
	// The drag collects letters only from cells, so the form it is compared with must lack the
	// separator that the shown form keeps for the footer. Words and rows come from the same
	// running record, so this loop has to finish before the rows are read.
	for (int i = 1; i <= w; i++) {
		const Common::String shown = puzzlesReadString();
		basic->indexRawSet(shown, 1, (int16)(w + i));
		Common::String search;
		for (char ch : shown)
			if (separator.empty() || ch != separator[0])
				search += ch;
		basic->indexRawSet(search, 1, i);
	}

	toolbox->PenNormal();
	wordSearchScratch = footerText;
	wordSearchDrawFooter();

	// wordSearchDrawFooter leaves its own font and mode behind, so the letters' font is set after
	// it.
	basic->text(251, (uint16)g.textSize, 0, srcOr);
	toolbox->PenPat(pattern(1));
	toolbox->PenMode(patBic);
	for (int r = 1; r <= g.rows; r++) {
		const Common::String row = puzzlesReadString();
		const Common::Rect &first = cellRects[wordSearchCellNumber(1, r)];
		fillRect((int16)(first.top - 1), 0, (int16)(first.bottom + 1), 512, 0);
		for (int c = 1; c <= g.columns; c++) {
			// A row shorter than the grid gives letter 0 for its missing cells: nothing is drawn
			// there, but the cell can still be dragged over.
			const byte letter = (uint32)c <= row.size() ? (byte)row[c - 1] : 0;
			wordSearchLetters[c][r] = letter;
			const Common::Rect &cell = cellRects[wordSearchCellNumber(c, r)];
			toolbox->MoveTo((int16)(cell.left + g.textDx - 1), (int16)(cell.top + g.textDy));
			toolbox->DrawString(Common::String((const char *)&letter, letter ? 1 : 0));
			// The pen clears the pixels of its black pattern: the letter greys.
			if (wordSearchMarks[c][r])
				toolbox->PaintRect(cell);
		}
	}
	toolbox->PenNormal();
	if (wordsFound > 0 && wordsFound < w) {
		wordSearchScratch = wordSearchText(3) + Common::U32String(Common::String::format(" %d", w - wordsFound)) +
		                    wordSearchText(4);
		wordSearchDrawFooter();
	}

	menuText = Common::U32String(Common::String::format(" %d", w));
	const bool lastShare = currentPuzzle == 80;
	basic->menu(8, 3, 1, wordSearchText(lastShare ? 8 : 5) + menuText + wordSearchText(lastShare ? 9 : 6));
	basic->menu(8, 4, 1, wordSearchText(lastShare ? 10 : 7));

	stateBits = 0;
	while (!(stateBits & 1)) {
		getNextEvent(everyEvent);
		if (event.what == mouseDown)
			wordSearchOnClick();
		// Tested on every pass and not only after a press, so progress that already holds all
		// words goes straight to the success. A player who is leaving does not get it.
		if (wordsFound >= w && !(stateBits & 1))
			wordSearchSuccess();
		if (stateBits == 4) {
			// saveGame must find the current flags and masks in puzzleContext, so they are packed
			// first.
			wordSearchStoreState();
			saveGame();
		}
	}
	wordSearchStoreState();
}

// Follows the pointer while the button is down, inverting each cell it enters, then tests the run
// and its letters. btnState is set while the button is up, which is what ends the loop.
void DravGame::wordSearchOnClick() {
	const GridInfo &g = gridInfo;
	selCount = 0;
	selLetters.clear();
	// No cell has these coordinates, so the cell under the press counts as newly entered.
	selColumn = selRow = -1;
	int16 column = -1, row = -1;
	do {
		getNextEvent(kQuitEvents);
		if (stateBits & 32)
			break;
		getGridFromMouse(column, row);
		clampToGrid(column, row);
		// Only the last cell is compared, so going back over an earlier one records and inverts it
		// again; the steps then differ, as in 5, 6, 5, and the run is refused.
		if (column != selColumn || row != selRow) {
			selColumn = column;
			selRow = row;
			selLetters += (char)wordSearchLetters[column][row];
			const int16 n = wordSearchCellNumber(column, row);
			toolbox->InvertRect(cellRects[n]);
			selection[++selCount] = n;
			// A drag that fills the table is given up at once, before another cell could be
			// written past its end.
			if (selCount == kWordSearchSelection) {
				wordSearchBadSelect();
				return;
			}
		}
		toolbox->Delay(0);
	} while (!(event.modifiers & btnState));
	debug(5, "wordSearchOnClick: pos (%d, %d)", column, row);
	if (selCount == 0 || (stateBits & 32)) {
		wordSearchBadSelect();
		return;
	}

	// A straight run: every step from one cell to the next is the same.
	if (selCount >= 2) {
		// On a grid of 10 columns the step is 1 to the right, 10 down and 11 down to the right. A
		// single cell has no step and goes straight to the comparison.
		selStep = (int16)(selection[2] - selection[1]);
		for (int k = 2; k < selCount; k++) {
			if (selection[k + 1] - selection[k] != selStep) {
				selMatch = 666;
				wordSearchBadSelect();
				return;
			}
		}
	}

	// Words that share the form the drag spells are found together.
	selMatch = 0;
	for (int i = 1; i <= wordCount; i++) {
		if (!wordFound[i] && selLetters == basic->indexRaw(1, i)) {
			wordFound[i] = 1;
			selMatch = i;
		}
	}
	if (selMatch == 0) {
		wordSearchBadSelect();
		return;
	}

	toolbox->PenNormal();
	toolbox->PenPat(pattern(1));
	toolbox->PenMode(patBic);
	for (int k = 1; k <= selCount; k++) {
		const int16 n = selection[k];
		playTone((int16)(basic->rndInt(1000) + 10), 40, true);
		// The drag left the cell inverted; it has to be turned back first, or the greying would
		// work on the reversed pixels.
		toolbox->InvertRect(cellRects[n]);
		toolbox->PaintRect(cellRects[n]);
		// With 10 columns, cell 23 is column 22 % 10 + 1 = 3 and row 22 / 10 + 1 = 3.
		wordSearchMarks[(n - 1) % g.columns + 1][(n - 1) / g.columns + 1] = 1;
	}
	toolbox->PenNormal();
	// Counted afresh because one drag can find several words.
	wordsFound = 0;
	for (int i = 1; i <= wordCount; i++)
		if (wordFound[i])
			wordsFound++;
	if (wordsFound >= wordCount) {
		wordSearchScratch = wordSearchText(12);
		wordSearchDrawFooter();
	} else {
		// The footer names the shown form, and where several words matched, the last of them.
		wordSearchScratch = basic->index(1, (int16)(wordCount + selMatch)) + wordSearchText(13) +
		                    Common::U32String(Common::String::format(" %d", wordCount - wordsFound)) + wordSearchText(14);
		wordSearchDrawFooter();
		waitForMouseUp();
	}
}

// Undoes the drag's inversions from the selection list, so it must run before selCount is cleared.
// A cell entered twice was inverted twice and is listed twice, which still restores it.
void DravGame::wordSearchBadSelect() {
	playTone(20, 100, false);
	for (int k = 1; k <= selCount; k++)
		toolbox->InvertRect(cellRects[selection[k]]);
	selColumn = selRow = -1;
	selCount = 0;
	waitForMouseUp();
}

void DravGame::wordSearchDrawFooter() {
	fillRect(315, 0, 342, 512, 2);
	basic->text(250, 12, 0, srcBic);
	drawTextCenter(wordSearchScratch, 338);
}

// Packs flags and masks as wordSearchUnpackMasks reads them: 3 words and 100 cells take 3 + 2 + 7
// * 2 = 19 characters.
void DravGame::wordSearchStoreState() {
	puzzleContext.clear();
	for (int i = 1; i <= wordCount; i++) {
		const Common::String flag = Common::String::format("%d", wordFound[i]);
		puzzleContext += flag.lastChar();
	}
	int16 bit = 0;
	maskCount = 1;
	masks = Common::Array<uint16>(2, 0);
	for (int r = 1; r <= gridInfo.rows; r++)
		for (int c = 1; c <= gridInfo.columns; c++) {
			if (wordSearchMarks[c][r])
				masks[maskCount] |= (uint16)bitValues[bit];
			// The next mask is opened as soon as one is full, so 96 cells give six full masks and
			// an empty seventh; the reader's limit of cells / 16 + 1 allows for it.
			if (++bit == 16) {
				bit = 0;
				maskCount++;
				masks.push_back(0);
			}
		}
	Common::String line = Common::String::format("wordSearchStoreState: %04x ", (uint16)maskCount);
	for (int j = 1; j <= maskCount; j++)
		line += Common::String::format("%04x ", masks[j]);
	debugC(5, kDebugTables, "%s", line.c_str());
	puzzleContext += basic->encodeInt((uint16)maskCount);
	for (int j = 1; j <= maskCount; j++)
		puzzleContext += basic->encodeInt(masks[j]);
}

void DravGame::wordSearchSuccess() {
	const GridInfo &g = gridInfo;
	// A state already above 99 is kept.
	if (puzzleState <= 99)
		puzzleState = 100;
	puzzleSolved = true;
	fillRect(1, patOr, 20, 0, 342, 512);
	basic->text(251, (uint16)g.textSize, 0, srcOr);
	for (int r = 1; r <= g.rows; r++)
		for (int c = 1; c <= g.columns; c++) {
			if (!wordSearchMarks[c][r])
				continue;
			const Common::Rect &cell = cellRects[wordSearchCellNumber(c, r)];
			// The whole board has just been shaded; erasing and redrawing only the marked cells
			// makes the hidden words stand out from the other letters.
			toolbox->EraseRect(cell);
			toolbox->MoveTo((int16)(cell.left + g.textDx - 1), (int16)(cell.top + g.textDy));
			const char letter = (char)wordSearchLetters[c][r];
			toolbox->DrawString(Common::String(&letter, 1));
		}
	menuClickMessage();
	waitForClick();
	// Ends the loop in wordSearchRun, which then stores the completed progress.
	stateBits = 1;
}

} // End of namespace Drav
