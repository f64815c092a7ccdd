// Stand-ins for the key stages of the high priestess's quest until they are written. They keep
// the stages' outward behaviour that their callers rely on, on the shell's event pump: a press
// is the only move of the player, state word 4 saves, bit 1 leaves.
//  - thothKey2nd: the seven key boxes come from the start of chapter 52's record; pressing boxes
//    1, 2, 3 and 4 in this order solves it, a press on another box starts the count again.
//  - thothKey3rd: four boxes likewise (entries 0 to 3); a press in each of the four edge strips
//    of the game area solves it.
//  - thothKeyLast: every press completes the stage in hermitStage.
//  - thothKey1st: solved once the pointer reaches the small box in the middle (255 to 270 across,
//    162 to 172 down) while cursor 16 is carried (its reward box shown, the key menu written,
//    the cursor given up); without it the player is sent out of the puzzle.
//  - thothAdjustPuzzleData loads chapter 52's record and thothSetupMenu writes the key menu, the
//    random rectangles are those the keys flicker with, thothText(k) is the quest's text k.

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kQuestChapter = 52;

// Loads the quest's record and reads boxes first..last of the key-box table from its start; the
// running puzzle stays the current one.
void readQuestBoxes(DravGame &g, int first, int last) {
	const int16 running = g.currentPuzzle;
	g.currentPuzzle = kQuestChapter;
	g.fetchPuzzleData();
	g.currentPuzzle = running;
	for (int k = first; k <= last; k++)
		for (int w = 0; w < 4; w++)
			g.thothKeyBoxes[k][w] = g.puzzlesReadShort();
}

// One pass of the event pump; true when it brought a press in the game area. A save request
// is served; false as well once the player leaves.
bool takePress(DravGame &g) {
	g.getNextEvent(everyEvent);
	if (g.stateBits == 4)
		g.saveGame();
	return !(g.stateBits & 1) && g.event.what == mouseDown;
}

bool inBox(const int16 *b, const Common::Point &pt) {
	return Toolbox::PtInRect(pt, Common::Rect(b[1], b[0], b[3], b[2]));
}

} // End of anonymous namespace

void DravGame::thothKey2nd() {
	readQuestBoxes(*this, 1, 7);
	puzzleSolved = false;
	stateBits = 0;
	int next = 1;
	while (!(stateBits & 1)) {
		if (!takePress(*this))
			continue;
		int hit = 0;
		for (int k = 1; k <= 7 && !hit; k++)
			if (inBox(thothKeyBoxes[k], event.where))
				hit = k;
		if (!hit)
			continue;
		if (hit != next) {
			playTone(200, 200, false);
			next = 1;
		} else if (++next > 4) {
			puzzleSolved = true;
			return;
		}
	}
}

void DravGame::thothKey3rd() {
	readQuestBoxes(*this, 0, 3);
	cellRects[0] = Common::Rect(0, 20, 15, 342);
	cellRects[1] = Common::Rect(497, 20, 512, 342);
	cellRects[2] = Common::Rect(0, 20, 512, 35);
	cellRects[3] = Common::Rect(0, 327, 512, 342);
	puzzleSolved = false;
	stateBits = 0;
	bool done[4] = {};
	int completed = 0;
	while (!(stateBits & 1)) {
		if (!takePress(*this))
			continue;
		for (int s = 0; s < 4; s++) {
			if (!done[s] && Toolbox::PtInRect(event.where, cellRects[s])) {
				done[s] = true;
				completed++;
			}
		}
		if (completed == 4) {
			puzzleSolved = true;
			return;
		}
	}
}

void DravGame::thothKeyLast() {
	puzzleSolved = false;
	stateBits = 0;
	while (!(stateBits & 1)) {
		if (!takePress(*this))
			continue;
		// Stage 5 leads on to the hidden key while the quest still needs it.
		if (hermitStage == 5 && puzzleCompletionStatus[kQuestChapter] < 5 && !isDemo) {
			hermitStage = 6;
			continue;
		}
		if (hermitStage >= 5) {
			puzzleSolved = true;
			return;
		}
		hermitStage++;
	}
}

void DravGame::thothKey1st() {
	puzzleSolved = false;
	const Common::Rect box(255, 162, 271, 173);
	do {
		getNextEvent(everyEvent);
		if (stateBits & 1)
			return;
	} while (!Toolbox::PtInRect(event.where, box));
	if (!(storyFlags & 2)) {
		stateBits = 1;
		return;
	}
	showBehold(0, 0, thothText(21));
	thothSetupMenu();
	storyFlags = (int16)(storyFlags & ~2);
	zoneCursor = 10;
	puzzleSolved = true;
}

void DravGame::thothAdjustPuzzleData() {
	const int16 running = currentPuzzle;
	currentPuzzle = kQuestChapter;
	fetchPuzzleData();
	currentPuzzle = running;
	puzzleReadPos = 0;
}

void DravGame::thothSetupMenu() {
	for (int16 k = 0; k <= 7; k++)
		basic->menu(8, (uint16)k, k == 2 ? 0 : 1, thothText((int16)(25 + k)));
}

Common::Rect DravGame::thothRandomSquare() {
	const int16 left = basic->rndInt(412), top = (int16)(basic->rndInt(222) + 20);
	return Common::Rect(left, top, (int16)(left + 100), (int16)(top + 100));
}

Common::Rect DravGame::thothRandomHRect() {
	const int16 top = (int16)(basic->rndInt(222) + 20);
	return Common::Rect(0, top, 512, (int16)(top + basic->rndInt(100)));
}

Common::Rect DravGame::thothRandomVRect() {
	const int16 left = basic->rndInt(412);
	return Common::Rect(left, 20, (int16)(left + basic->rndInt(100)), 342);
}

Common::U32String DravGame::thothText(int16 k) const {
	return basic->str((unsigned int)(stringBases[11] + k));
}

} // End of namespace Drav
