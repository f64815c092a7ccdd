// What follows a completed sequence of the last key. In the high priestess's chapter one
// sequence opens the key. In the hermit's lessons stages 1 to 4 end with the grid flashing (stage
// 4 also with a tunnel), stage 5 with the chapter's reveal box and the high priestess's sequence
// set up as stage 6, stage 6 with the lesson solved; with the high priestess's puzzle already
// solved, or in the demonstration, the lesson ends after stage 5.

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kHermitChapter = 72;
// The hermit's grid area: top, left, bottom, right.
const int16 kGridTop = 41, kGridLeft = 55, kGridBottom = 322, kGridRight = 457;

} // End of anonymous namespace

void DravGame::hermitNextStage() {
	if (currentPuzzle == kThothChapter) {
		puzzleSolved = true;
		return;
	}
	if (hermitStage <= 4) {
		hermitScreenFlash();
		if (hermitStage == 4)
			hermitScreenZoom();
	}
	if (isDemo && hermitStage >= 5) {
		puzzleSolved = true;
		return;
	}
	if (hermitStage == 5)
		hermitScreenBehold();
	else if (hermitStage == 6)
		sub_140_2968();
	if (puzzleSolved)
		return;
	hermitStage++;
	if (hermitStage == 6 && !thothKeyLastSetup()) {
		stateBits = 1;
		return;
	}
	sub_140_2978();
	lastKeyRestoreGrid();
}

void DravGame::hermitScreenFlash() {
	const Common::Rect area(kGridLeft, kGridTop, kGridRight, kGridBottom);
	for (int i = 0; i < 7; i++) {
		toolbox->InvertRect(area);
		delay(10);
	}
}

void DravGame::hermitScreenZoom() {
	toggleMouseCursor(false);
	for (int pass = 0; pass < 3; pass++) {
		Common::Rect r(45, 34, 467, 329);
		for (int i = 0; i < 21; i++) {
			r.top += 7;
			r.bottom -= 7;
			r.left += 10;
			r.right -= 10;
			toolbox->InvertRect(r);
			delay(1);
		}
		for (int i = 0; i < 20; i++) {
			r.top -= 7;
			r.bottom += 7;
			r.left -= 10;
			r.right += 10;
			toolbox->InvertRect(r);
			delay(1);
		}
	}
	toolbox->PenNormal();
	toolbox->PenPat(pattern(1));
	sequenceIndex = 0;
	toggleMouseCursor(true);
}

void DravGame::hermitScreenBehold() {
	if (puzzleCompletionStatus[kThothChapter] > 4) {
		waitForMouseUp();
		menuClickMessage();
		flashRect(kGridTop, kGridLeft, kGridBottom, kGridRight, 150);
		puzzleSolved = true;
		return;
	}
	zoomRect(20, 200, 20, 312, 20, 0, 342, 512, 2, patCopy, 33);
	showBehold(kHermitChapter, 2, thothText(22));
}

void DravGame::sub_140_2968() {
	menuClickMessage();
	waitForClick();
	puzzleSolved = true;
}

void DravGame::sub_140_2978() {
	waitForMouseUp();
	sequencePattern = hermitStage == 6 ? 2 : 1;
}

} // End of namespace Drav
