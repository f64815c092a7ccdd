// The plays of the word puzzles' kinds: letters exchanged by clicks (rearrange, word squares) or
// typed at a cursor (substitution, fill-in, hidden message).

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Bits of stateBits: kLeave ends the play loop even when other bits are set with it, while kSave
// is acted on only when it is the sole bit set.
const uint16 kLeave = 1, kSave = 4;

// Kinds played by typing at a cursor. The others exchange letters by clicks and neither read
// keyChar nor keep a cursor cell inverted.
bool cursorKind(int16 kind) {
	return kind == 2 || kind == 3 || kind == 6;
}

} // End of anonymous namespace

// Kinds 4 and 5 have a second right arrangement, built by jumbleRunWordSquare. It stays empty for
// a short answer, and the empty test keeps it from matching then.
bool DravGame::jumbleSolvedNow() const {
	if (jumbleLetters == jumbleAnswer)
		return true;
	return (jumbleKind == 4 || jumbleKind == 5) && !jumbleAltAnswer.empty() && jumbleLetters == jumbleAltAnswer;
}

void DravGame::jumblePlay() {
	sub_128_61ec();
	stateBits = 0;
	const bool typing = cursorKind(jumbleKind);
	// A key left from before the play must not be taken as the first letter.
	if (typing)
		keyChar = 0;
	while (!(stateBits & kLeave) && !jumbleSolvedNow()) {
		getNextEvent(everyEvent);
		if (typing && keyChar != 0)
			jumbleOnKey();
		if (jumbleKind == 6) {
			int16 c, r;
			getGridFromMouse(c, r);
			jumblePoint = Common::Point(c, r);
		}
		if (event.what == mouseDown)
			jumbleOnClick();
		if (jumbleKind == 6) {
			const int16 v = jumbleWordAt(jumblePoint);
			// The pointer is set only when the value under the mouse changes, not on each pass of
			// the loop.
			if (v != zoneCursor) {
				// Boards name cursors up to 42, the last of the puzzles file; a larger value
				// shows the arrow.
				if (v > 16 && v <= kCursors)
					toolbox->SetCursor(cursors[v]);
				else
					toolbox->InitCursor();
				zoneCursor = v;
			}
		}
		if (stateBits == kSave)
			jumbleSave();
	}
	// Inverting the cursor's cell a second time takes the highlight off the finished board.
	if (typing)
		jumbleSelectSquare();
	if (jumbleKind == 6)
		toolbox->InitCursor();
}

// --- Set-up of each kind ---

void DravGame::jumbleRunRearrange() {
	sub_130_1426();
	jumblePlay();
}

void DravGame::jumbleRunSubstitution() {
	const Common::U32String clue = Common::U32String(basic->indexRaw(kJumbleHintTable, 1), Common::kMacRoman);
	if (clue.empty()) {
		jumbleHint.clear();
	} else {
		// Equal sizes mean that no hint was stored with the letters, so it is enciphered from the
		// clue. Otherwise the letters carry the hint after their first jumbleLength characters,
		// and it must be cut off, or they could not equal the answer.
		if (jumbleLetters.size() == jumbleAnswer.size()) {
			jumbleHint.clear();
			for (uint32 c : clue) {
				// Letters of either case become 1 to 26: 'c' gives 67 - 64 = 3, and if
				// jumblePermutation[3] is 5 the hint gets 'E'. Characters out of range are kept as
				// they are.
				const int32 k = (int32)((c >= 'a' && c <= 'z') ? c - 32 : c) - 64;
				jumbleHint += (k >= 1 && k <= kJumblePermutation) ? (uint32)(jumblePermutation[k] + 64) : c;
			}
		} else {
			jumbleHint = jumbleLetters.substr((uint32)jumbleLength);
			jumbleLetters = jumbleLetters.substr(0, (uint32)jumbleLength);
		}
		jumbleHint += Common::U32String(" = ");
		jumbleHint += clue;
		// Position of the equals sign, counted from 1. A five-letter hint has it at 7, so its own
		// letters end at jumbleEqualsPos - 2 = 5.
		jumbleEqualsPos = (int16)(jumbleHint.find('=') + 1);
		jumbleDrawHint();
	}
	jumbleCursor = 1;
	sub_130_1c1a();
	jumblePlay();
}

// The cursor starts on the first blank.
void DravGame::sub_130_1004() {
	debugC(5, kDebugTables, "sub_130_1004");
	const uint32 blank = jumbleLetters.find(' ');
	jumbleCursor = blank == Common::U32String::npos ? 1 : (int16)(blank + 1);
	sub_130_20d2();
	jumblePlay();
}

void DravGame::jumbleRunWordSquare() {
	sub_130_1426();
	// Orders are counted from 1. For ABCDEFGHI, kTransposed gives ADGBEHCFI, the square read by
	// columns, and kPairsSwapped gives CDABEHIFG.
	static const int kTransposed[9] = { 1, 4, 7, 2, 5, 8, 3, 6, 9 };
	static const int kPairsSwapped[9] = { 3, 4, 1, 2, 5, 8, 9, 6, 7 };
	const int *order = jumbleKind == 4 ? kTransposed : kPairsSwapped;
	jumbleAltAnswer.clear();
	// An answer of fewer than nine letters has no other arrangement.
	if (jumbleAnswer.size() >= 9) {
		for (int i = 0; i < 9; i++)
			jumbleAltAnswer += jumbleAnswer[order[i] - 1];
	}
	jumblePlay();
}

void DravGame::jumbleRunHiddenMessage() {
	const uint32 blank = jumbleLetters.find(' ');
	jumbleCursor = blank == Common::U32String::npos ? 1 : (int16)(blank + 1);
	sub_130_20d2();
	zoneCursor = 0;
	toolbox->InitCursor();
	jumblePlay();
}

// --- Clicks ---

void DravGame::jumbleOnClick() {
	int16 c, r;
	getGridFromMouse(c, r);
	jumblePoint = Common::Point(c, r);
	if (c >= 1 && c <= gridInfo.columns && r >= 1 && r <= gridInfo.rows) {
		const int16 w = jumbleWordAt(jumblePoint);
		if (w <= 0 || (jumbleKind == 6 && w >= 17)) {
			playTone(15, 66, true);
			return;
		}
		switch (jumbleKind) {
		case 1:
		case 4:
		case 5:
			sub_130_172c();
			break;
		case 2:
		case 3:
			sub_130_20aa();
			break;
		case 6:
			warning("jumbleOnClick: unhandled case %d", 5);
			break;
		default:
			break;
		}
		return;
	}
	// A click outside the grid sounds the tone only below the top strip of the screen, where the
	// menu bar lies.
	if (eventWhere.y > 20)
		playTone(15, 66, true);
}

// The first click selects a letter; a second in the same word exchanges the two, or drops the
// selection if it is on the same cell. A click in another word moves the selection there.
void DravGame::sub_130_172c() {
	debugC(5, kDebugTables, "sub_130_172c");
	const int16 k = jumbleCellLetter[jumblePoint.x][jumblePoint.y];
	const int16 w = jumbleWordAt(jumblePoint);
	// Transposing leaves the fifth of nine letters in place, so it can't be picked.
	if (jumbleKind == 4 && k == 5) {
		jumbleClickFixedSquare();
		return;
	}
	if (w == jumbleHintWord && jumbleSelection > 0) {
		// Only the size of a jumbleLetterCell entry is the cell number, so the sign is dropped.
		const int16 c2 = (int16)ABS(jumbleLetterCell[k]);
		if (c2 == jumbleSelection) {
			sub_130_19ac();
			return;
		}
		// The first cell is already inverted; inverting the second puts both in the same state
		// before they are redrawn.
		toolbox->InvertRect(cellRects[c2]);
		const uint32 a = jumbleLetters[jumbleSelectionLetter - 1], b = jumbleLetters[k - 1];
		jumbleSetChar(jumbleLetters, (uint32)(jumbleSelectionLetter - 1), b);
		jumbleSetChar(jumbleLetters, (uint32)(k - 1), a);
		jumbleRedrawLetter(jumbleSelectionLetter);
		jumbleRedrawLetter(k);
		jumbleSelection = 0;
		return;
	}
	sub_130_19ac();
	jumbleSelection = (int16)ABS(jumbleLetterCell[k]);
	jumbleSelectionLetter = k;
	toolbox->InvertRect(cellRects[jumbleSelection]);
	sub_130_2178();
}

void DravGame::sub_130_19ac() {
	debugC(5, kDebugTables, "sub_130_19ac");
	if (jumbleSelection > 0)
		toolbox->InvertRect(cellRects[jumbleSelection]);
	jumbleSelection = 0;
}

void DravGame::jumbleClickFixedSquare() {
	sub_130_19ac();
	playTone(25, 100, false);
	// An even number of inversions leaves the cell as it was. The tone does not wait, so the
	// flashing runs along with it.
	for (int i = 0; i < 26; i++) {
		toolbox->InvertRect(cellRects[13]);
		delay(1);
	}
}

void DravGame::sub_130_20aa() {
	debugC(5, kDebugTables, "sub_130_20aa");
	// This must come before sub_130_20d2, which overwrites jumbleCell with the new cell.
	jumbleSelectSquare();
	jumbleCursor = jumbleCellLetter[jumblePoint.x][jumblePoint.y];
	sub_130_20d2();
}

// --- Keys ---

void DravGame::jumbleOnKey() {
	int16 k = keyChar;
	// Enter, Return and Backspace only move the cursor; Backspace erases nothing.
	if (k == 3 || k == 13 || k == 8) {
		jumbleSelectSquare();
		if (k == 8)
			jumblePreviousPosition();
		else
			jumbleNextPosition();
		sub_130_20d2();
		keyChar = 0;
		return;
	}
	if (k >= 'a' && k <= 'z')
		k = (int16)(k - 32);
	const bool accepted = (k >= 'A' && k <= 'Z') || (jumbleKind == 3 && k == ' ');
	if (!accepted)
		return;
	jumbleLetter.clear();
	jumbleLetter += (uint32)k;
	keyChar = 0;
	if (jumbleKind == 2)
		sub_130_1a16();
	else
		sub_130_201a();
}

void DravGame::sub_130_201a() {
	debugC(5, kDebugTables, "sub_130_201a");
	if (!jumbleCursorOnLetter())
		return;
	jumbleSetChar(jumbleLetters, (uint32)(jumbleCursor - 1), jumbleLetter[0]);
	if (jumbleMetapuzzleStyle()) {
		sub_130_1e5c();
	} else {
		sub_130_1c6c();
		jumbleDrawLetter();
	}
	jumbleNextPosition();
	sub_130_20d2();
}

// Exchanges the typed letter with the one at the cursor throughout the text, so two cipher letters
// never merge into one. With ABCA, the cursor on the first A and C typed, the text becomes CBAC.
// The cursor stays where it is.
void DravGame::sub_130_1a16() {
	debugC(5, kDebugTables, "sub_130_1a16");
	if (!jumbleCursorOnLetter())
		return;
	const uint32 x = jumbleLetter[0], y = jumbleLetters[jumbleCursor - 1];
	if (x == y)
		return;
	jumbleSelectSquare();
	for (int p = 1; p <= jumbleLength; p++) {
		const uint32 c = jumbleLetters[p - 1];
		if (c != x && c != y)
			continue;
		jumbleSetChar(jumbleLetters, (uint32)(p - 1), c == x ? y : x);
		jumbleRedrawLetter(p);
	}
	if (!jumbleHint.empty()) {
		// Stops before the equals sign, so the plain clue after it is not changed.
		for (int p = 1; p <= jumbleEqualsPos - 2 && (uint)p <= jumbleHint.size(); p++) {
			const uint32 c = jumbleHint[p - 1];
			if (c == x || c == y)
				jumbleSetChar(jumbleHint, (uint32)(p - 1), c == x ? y : x);
		}
		jumbleDrawHint();
	}
	sub_130_1c1a();
}

// --- Cursor ---

void DravGame::sub_130_20d2() {
	debugC(5, kDebugTables, "sub_130_20d2");
	if (!jumbleCursorOnLetter())
		return;
	sub_130_1c1a();
	// After a key the mouse point says nothing about the cursor, so the point is taken from the
	// cursor's position.
	jumblePoint = jumbleGetGridPos();
	sub_130_2178();
}

void DravGame::sub_130_1c1a() {
	debugC(5, kDebugTables, "sub_130_1c1a");
	if (!jumbleCursorOnLetter())
		return;
	jumbleCell = (int16)ABS(jumbleLetterCell[jumbleCursor]);
	toolbox->InvertRect(cellRects[jumbleCell]);
}

// Toggles the highlight of the cell last shown by sub_130_1c1a, whatever jumbleCursor holds by
// now; calling it twice changes nothing.
void DravGame::jumbleSelectSquare() {
	toolbox->InvertRect(cellRects[jumbleCell]);
}

// Positions run from 1 to jumbleLength and wrap: with nine letters, 9 is followed by 1.
void DravGame::jumbleNextPosition() {
	jumbleCursor++;
	if (jumbleCursor > jumbleLength)
		jumbleCursor = 1;
}

void DravGame::jumblePreviousPosition() {
	jumbleCursor--;
	if (jumbleCursor <= 0)
		jumbleCursor = jumbleLength;
}

} // End of namespace Drav
