// The justice puzzle: a grid of 5 x 5 blocks, raised or gone. Pressing a raised block carries
// out its action from the record, which switches a list of other blocks and may first raise one
// for good; the grid is solved when every block is raised. The chapter also holds the third key
// stage of the high priestess's quest.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Plays the grid and steps the chapter through puzzleState: below 99 the grid is open, at 99 the
// quest stage runs, and from 100 on the grid can be played again. Setup loads the record and the
// stored grid and then runs the event loop itself, so it returns only when the grid is solved or
// bit 0 of stateBits is set. Clicks work on justiceBlockOn, which says what is raised, and on the
// indexed table of actions and marks. After setup returns, the caller either stores the grid or
// resets it.
const int16 kQuestChapter = 52;
const int16 kChapter = 63;
const int16 kActions = 1;         // indexed string table of the actions (1 to 25) and marks (26 to 50)
const int16 kCentre = 13;
const int16 kCorner = 30;         // of the raised blocks' rounded corners
const char kUnpressed[] = "\xA5"; // the bullet of Mac OS Roman
const char kPressed[] = "~";

} // End of anonymous namespace

void DravGame::justiceRun() {
	const int32 j = stringBases[14];
	if (puzzleState < 99) {
		justiceSetup();
		if (!puzzleSolved) {
			justiceStoreState();
			return;
		}
		justiceResetGrid();
		if (isDemo) {
			puzzleState = 99;
			return;
		}
		if (puzzleCompletionStatus[kQuestChapter] > 3) {
			// From 100 on, justiceRun skips the quest stage and goes to the replay branch at its
			// end.
			puzzleState = 100;
			return;
		}
		zoomRect(236, 340, 286, 390, 20, 0, 342, 512, 2, patCopy, 26);
		// With the state now 99, control falls into the next branch and the quest stage starts in
		// this same call.
		puzzleState = 99;
		showBehold(kChapter, 1, basic->str((unsigned int)j));
	}
	if (puzzleState == 99) {
		basic->menu(8, 0, 1, basic->str((unsigned int)j + 1));
		basic->menu(8, 1, 1, basic->str((unsigned int)j + 2));
		thothKey3rd();
		if (puzzleSolved)
			zoomRect(20, 0, 342, 512, 162, 255, 172, 270, 2, patXor, 25);
		return;
	}
	justiceSetup();
	if (puzzleSolved) {
		justiceResetGrid();
		puzzleState = 101;
	} else {
		justiceStoreState();
	}
}

void DravGame::justiceSetup() {
	const int32 j = stringBases[14];
	fetchPuzzleData();
	for (int16 k = 1; k <= kJusticeBlocks; k++)
		basic->indexRawSet(puzzlesReadString(), kActions, k);

	const int32 items = !isDemo && puzzleCompletionStatus[kQuestChapter] > 3 ? j + 5 : j + 3;
	basic->menu(8, 3, 1, basic->str((unsigned int)items));
	basic->menu(8, 4, 1, basic->str((unsigned int)items + 1));

	justiceZoom();
	for (int16 k = 1; k <= kJusticeBlocks; k++) {
		// Blocks are numbered row by row from 1. Block 13 gets top 36 + 50 * 2 = 136 and left 140
		// + 50 * 2 = 240; block 25 gets 236 and 340, the box that the zooms elsewhere start from.
		const int16 top = (int16)(36 + 50 * ((k - 1) / 5)), left = (int16)(140 + 50 * ((k - 1) % 5));
		cellRects[k] = Common::Rect(left, top, (int16)(left + 50), (int16)(top + 50));
	}
	// Repeats the first zoom in exclusive or, so that it cancels whatever frames that one left.
	justiceZoom();
	fillRect(26, 130, 296, 400, 2);

	// The stored grid is the centre's flag (0 or 1) and a digit of each block: 1 raised, 2 pressed.
	bool fits = puzzleContext.size() == 1 + (uint)kJusticeBlocks && (puzzleContext[0] == '0' || puzzleContext[0] == '1');
	for (uint i = 1; fits && i < puzzleContext.size(); i++)
		fits = puzzleContext[i] >= '0' && puzzleContext[i] <= '3';
	if (!puzzleContext.empty() && !fits) {
		storedProgressWarning("justiceSetup: the stored grid does not fit the puzzle, starting afresh");
		puzzleContext.clear();
	}
	Common::String work;
	if (!puzzleContext.empty()) {
		justiceCentreFresh = basic->castInt(basic->leftStr(puzzleContext, 1));
		work = basic->rightStr(puzzleContext, kJusticeBlocks);
	} else {
		// Position 13 holds the only 1, so a fresh grid has just the centre raised and no block
		// marked as pressed.
		work = Common::String("            1            ");
		justiceCentreFresh = 1;
	}
	for (int16 k = 1; k <= kJusticeBlocks; k++) {
		const int16 v = basic->castInt(basic->midStr(work, k, 1));
		// The mark goes into the table before the block is drawn, because justiceDrawBlock reads
		// it from there. A digit 3 gives a raised block with the pressed mark.
		basic->indexRawSet(Common::String((v & 2) ? kPressed : kUnpressed), kActions, (int16)(k + kJusticeBlocks));
		if (v & 1)
			justiceDrawBlock(k);
		else
			justiceRemoveBlock(k);
	}

	// Drawing a stored grid never counts as solving it; in this loop the flag comes from a click.
	puzzleSolved = false;
	stateBits = 0;
	while (!(stateBits & 1) && !puzzleSolved) {
		while (stateBits == 0 && !puzzleSolved) {
			getNextEvent(everyEvent);
			if (event.what == mouseDown)
				justiceOnClick();
		}
		if (stateBits & 4) {
			justiceStoreState();
			saveGame();
		}
	}
}

void DravGame::justiceOnClick() {
	// Inverts the layout of cellRects. A click at (250, 140) gives c = 160 / 50 = 3 and r = 154 /
	// 50 = 3, so block 13. The margin left of or above the grid yields 0 or less and is rejected.
	const int16 c = (int16)((event.where.x - 90) / 50), r = (int16)((event.where.y + 14) / 50);
	if (c < 1 || c > 5 || r < 1 || r > 5)
		return;
	const int16 k = (int16)((r - 1) * 5 + c);
	if (!justiceBlockOn[k])
		return;

	toolbox->InvertRoundRect(cellRects[k], kCorner, kCorner);
	// The mark belongs to the position, not to the raised block: it outlasts the block's removal
	// and shows again when the block comes back.
	if (basic->indexRaw(kActions, (int16)(k + kJusticeBlocks)) == kUnpressed)
		basic->indexRawSet(Common::String(kPressed), kActions, (int16)(k + kJusticeBlocks));

	if (k == kCentre) {
		// Presses of the centre alternate. With the flag at 1 the centre runs its action like any
		// block; with 0 it resets the grid and returns before the action and the test for a
		// solution.
		if (justiceCentreFresh == 0) {
			// The used centre clears the grid back to itself alone.
			for (int16 b = 1; b <= kJusticeBlocks; b++) {
				basic->indexRawSet(Common::String(kUnpressed), kActions, (int16)(b + kJusticeBlocks));
				justiceBlockOn[b] = 0;
				justiceRemoveBlock(b);
			}
			justiceCentreFresh = 1;
			justiceDrawBlock(kCentre);
			return;
		}
		justiceCentreFresh = 0;
	}

	int16 raise;
	Common::Array<int16> blocks;
	justiceParseAction(basic->indexRaw(kActions, k), raise, blocks);
	// Raised before the list is switched, so a block named in both places ends up gone.
	if (raise)
		justiceDrawBlock(raise);
	// Switched one after another on the live state: a block listed twice returns to where it was.
	for (int16 b : blocks) {
		if (justiceBlockOn[b])
			justiceRemoveBlock(b);
		else
			justiceDrawBlock(b);
	}

	puzzleSolved = true;
	for (int16 b = 1; b <= kJusticeBlocks; b++)
		if (!justiceBlockOn[b])
			puzzleSolved = false;
	waitForMouseUp();
}

void DravGame::justiceParseAction(const Common::String &action, int16 &raise, Common::Array<int16> &blocks) const {
	// Positions count from 1 and each number takes two characters. After a leading M the block to
	// raise is at 2, the count at 5 and the list at 7; otherwise the count is at 2 and the list at
	// 4.
	const auto number = [&](int16 at) { return (int16)basic->decodeInt(basic->midStr(action, at, 2)); };
	raise = 0;
	blocks.clear();
	int16 count, at;
	if (!action.empty() && action[0] == 'M') {
		raise = number(2);
		if (raise < 1 || raise > kJusticeBlocks) {
			Common::fileWarning(puzzleRecordName(), "justiceOnClick: no block %d to raise", raise);
			raise = 0;
		}
		count = number(5);
		at = 7;
	} else {
		count = number(2);
		at = 4;
	}
	for (int i = 0; i < count; i++, at = (int16)(at + 2)) {
		// The number needs characters at and at + 1. With 7 characters, numbers at 4 and 6 fit,
		// while one at 8 stops the reading; the blocks gathered so far are still used.
		if ((uint32)at + 1 > action.size()) {
			Common::fileWarning(puzzleRecordName(), "justiceOnClick: the action lists %d blocks but holds %d", count, i);
			return;
		}
		const int16 b = number(at);
		if (b < 1 || b > kJusticeBlocks) {
			Common::fileWarning(puzzleRecordName(), "justiceOnClick: no block %d to switch", b);
			continue;
		}
		blocks.push_back(b);
	}
}

void DravGame::justiceDrawBlock(int16 k) {
	justiceBlockOn[k] = 1;
	playTone((int16)(basic->rndInt(500) + 20), 40, true);
	const Common::Rect &r = cellRects[k];
	toolbox->PenNormal();
	toolbox->FillRoundRect(r, kCorner, kCorner, pattern(0));
	toolbox->FrameRoundRect(r, kCorner, kCorner);
	basic->text(255, 12, 0, srcOr);
	// The marks are Mac OS Roman bytes, so they must be decoded as such for the bullet to come
	// out.
	drawTextAt(Common::U32String(basic->indexRaw(kActions, (int16)(k + kJusticeBlocks)), Common::kMacRoman),
	           (int16)(r.left + 25), (int16)(r.top + 30));
}

void DravGame::justiceRemoveBlock(int16 k) {
	justiceBlockOn[k] = 0;
	playTone((int16)(basic->rndInt(500) + 20), 40, true);
	// The filling is random and differs from one removal to the next; whether a block is gone can
	// be told only from justiceBlockOn.
	toolbox->FillRect(cellRects[k], pattern((int16)(basic->rndInt(77) + 3)));
}

void DravGame::justiceStoreState() {
	// Writes the 26 digits that justiceSetup checks for. An untouched grid gives 1, twelve zeros,
	// 1 and twelve zeros. The marks come from the indexed table, so this must run before that
	// table is reused.
	puzzleContext = Common::String::format("%d", justiceCentreFresh);
	for (int16 k = 1; k <= kJusticeBlocks; k++) {
		const bool pressed = basic->indexRaw(kActions, (int16)(k + kJusticeBlocks)) == kPressed;
		puzzleContext += Common::String::format("%d", justiceBlockOn[k] + (pressed ? 2 : 0));
	}
}

void DravGame::justiceResetGrid() {
	delay(40);
	// With the progress empty, the next justiceSetup starts a fresh grid.
	puzzleContext.clear();
	for (int16 k = 1; k <= kJusticeBlocks; k++) {
		playTone((int16)(basic->rndInt(500) + 20), 40, true);
		fillRect(cellRects[k].top, cellRects[k].left, cellRects[k].bottom, cellRects[k].right, 2);
	}
	zoomRect(236, 340, 286, 390, 20, 0, 342, 512, 1, notPatXor, 26);
}

void DravGame::justiceZoom() {
	zoomRect(304, 118, 304, 118, 26, 130, 296, 400, 1, patXor, 25);
}

} // End of namespace Drav
