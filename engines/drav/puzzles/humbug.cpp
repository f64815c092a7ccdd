// The humbug's trail: a figure made from the puzzle button runs along a trail of 2626 points
// while the pointer leads it, and slides back while it does not. The chapter also holds the
// second key stage of the high priestess's quest.

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kFigureLeft = 108, kFigureTop = 295, kFigureRight = 132, kFigureBottom = 311;
const int16 kQuestChapter = 52;
const int16 kSearchReach = 25, kLead = 10, kSlideBack = 10;

} // End of anonymous namespace

void DravGame::humbugRun() {
	const int32 h = stringBases[12];
	if (puzzleState < 99) {
		humbugPlayTrail();
		if (!puzzleSolved)
			return;
		humbugSuccess();
		if (puzzleCompletionStatus[kQuestChapter] > 2) {
			puzzleState = 100;
			return;
		}
		puzzleState = 99;
		zoomRect(311, 198, 327, 221, 20, 0, 342, 512, 2, patCopy, 25);
		showBehold(23, 0, basic->str((unsigned int)h));
	}
	if (puzzleState == 99) {
		humbugShowThoth();
		return;
	}
	humbugPlayTrail();
	if (puzzleSolved)
		humbugSuccess();
}

void DravGame::humbugSetupMenu() {
	const int32 h = stringBases[12];
	const int32 first = puzzleCompletionStatus[kQuestChapter] < 3 ? h + 1 : h + 3;
	basic->menu(8, 3, 1, basic->str((unsigned int)first));
	basic->menu(8, 4, 1, basic->str((unsigned int)first + 1));
}

void DravGame::humbugPlayTrail() {
	humbugSetupMenu();
	fetchPuzzleData();
	toggleMouseCursor(false);
	basic->text(255, 12, 0, srcOr);
	drawPuzzleButton(basic->str((unsigned int)stringBases[12] + 5));
	// The figure is the button with its label.
	basic->get(kFigureLeft, kFigureTop, kFigureRight, kFigureBottom, puzzleBitmaps[0], false);
	for (int k = 1; k <= kHumbugTrailPoints; k++) {
		const int16 x = puzzlesReadShort();
		const int16 y = puzzlesReadShort();
		humbugTrail[k] = Common::Point(x, y);
		basic->put(x, y, puzzleBitmaps[0], srcCopy);
		if (k % 42 == 0)
			toolbox->Delay(0);
	}
	toggleMouseCursor(true);
	humbugPos = 1;
	basic->put(humbugTrail[1].x, humbugTrail[1].y, puzzleBitmaps[0], srcCopy);

	stateBits = 0;
	puzzleSolved = false;
	humbugLastMouse = Common::Point(0, 0);
	while (!(stateBits & 1) && !puzzleSolved) {
		getNextEvent(everyEvent);
		if (event.where != humbugLastMouse)
			humbugMoveMouse();
		if (humbugPos > kHumbugTrailPoints - 1)
			puzzleSolved = true;
		if (stateBits == 4)
			saveGame();
	}
}

void DravGame::humbugMoveMouse() {
	const int32 x = event.where.x, y = event.where.y;
	const int16 low = (int16)MAX<int>(humbugPos - kSearchReach, 1);
	const int16 high = (int16)MIN<int>(humbugPos + kSearchReach, kHumbugTrailPoints);
	int16 target = 0;
	// From the far end down, so that the lowest point hit decides.
	for (int16 k = high; k >= low; k--) {
		const int32 dx = x - humbugTrail[k].x, dy = y - humbugTrail[k].y;
		if (dx >= -5 && dx <= 30 && dy >= -5 && dy <= 25)
			target = (int16)MIN<int>(k + kLead, kHumbugTrailPoints);
	}

	if (!target) {
		// The pointer is off the trail near the figure: it slides back.
		const int16 to = (int16)MAX<int>(humbugPos - kSlideBack, 1);
		for (int16 k = humbugPos; k >= to; k--)
			basic->put(humbugTrail[k].x, humbugTrail[k].y, puzzleBitmaps[0], srcCopy);
		humbugPos = to;
		return;
	}

	const int16 step = target >= humbugPos ? 1 : -1;
	int16 k = humbugPos;
	do
		basic->put(humbugTrail[k].x, humbugTrail[k].y, puzzleBitmaps[0], srcCopy);
	while (basic->incrAndCheck(k, target, step));
	humbugPos = target;
	humbugLastMouse = event.where;
}

void DravGame::humbugSuccess() {
	zoomRect(311, 198, 327, 221, 20, 0, 342, 512, 1, notPatXor, 25);
}

void DravGame::humbugShowThoth() {
	const int32 h = stringBases[12];
	basic->menu(8, 0, 1, basic->str((unsigned int)h + 6));
	basic->menu(8, 1, 1, basic->str((unsigned int)h + 7));
	thothKey2nd();
	if (!puzzleSolved)
		return;

	toolbox->PenNormal();
	basic->text(254, 24, 25, srcBic);
	for (int k = 1; k <= 4; k++) {
		const int16 *b = thothKeyBoxes[k];
		const Common::Rect box(b[1], b[0], b[3], b[2]);
		toolbox->FillRect(box, pattern(2));
		toolbox->FrameRect(box);
		const Common::String label = Common::String::format(" %d ", k);
		const int16 width = toolbox->StringWidth(label);
		toolbox->MoveTo((int16)(b[1] + (b[3] - b[1]) / 2 - width / 2), (int16)(b[2] - 30));
		toolbox->DrawString(label);
	}
	basic->text(255, 12, 0, srcOr);
	waitForMouseUp();
	menuClickMessage();

	// The boxes blink in turn until the button is pressed (or the game is left).
	int32 passes = 0;
	int k = 0;
	do {
		getNextEvent(everyEvent);
		if (++passes % 100 == 0) {
			k = k % 4 + 1;
			const int16 *b = thothKeyBoxes[k];
			toolbox->InvertRect(Common::Rect(b[1], b[0], b[3], b[2]));
		}
	} while ((event.modifiers & btnState) && !(stateBits & 1));
}

} // End of namespace Drav
