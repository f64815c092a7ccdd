// The ships: the puzzle button below the story page jumps away and darts off whenever the
// pointer comes near it. Four letter keys steer it in jumps that wrap around the screen; brought
// under the resting pointer it is caught, once for the reward cursor and the chapter's reward.

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kTexts = 2; // entry of the edition's string bases
const int16 kLabel = 0, kReward = 1, kLetters = 2, kUp = 3, kDown = 4, kLeft = 5, kRight = 6;
const int16 kButtonTop = 295, kButtonLeft = 108, kButtonBottom = 311, kButtonRight = 132;
const int16 kMargin = 10;
const int16 kRewardCursor = 16;

} // End of anonymous namespace

Common::U32String DravGame::shipsString(int16 k) const {
	return basic->str((unsigned int)(stringBases[kTexts] + k));
}

void DravGame::shipsRemoveButton() {
	basic->put(puzzleButtonRect.left, puzzleButtonRect.top, shipsBackground, srcCopy);
}

void DravGame::shipsSetCatchRect() {
	shipsCatchRect = puzzleButtonRect;
	shipsCatchRect.grow(kMargin);
}

void DravGame::shipsJump() {
	for (int i = 0; i < 6; i++) {
		shipsRemoveButton();
		puzzleButtonRect.translate(shipsDx, shipsDy);
		sub_128_5a6c();
	}
	shipsSetCatchRect();
}

void DravGame::shipsRun() {
	puzzleActive = 1;
	fillRect(kButtonTop, kButtonLeft, kButtonBottom, kButtonRight, 0);
	waitForMouseUp();
	drawPuzzleButton(shipsString(kLabel));
	basic->get(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, shipsImage, false);
	fillRect(kButtonTop, kButtonLeft, kButtonBottom, kButtonRight, 0);
	basic->get(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, shipsBackground, false);

	shipsDx = (int16)(basic->rndInt(5) + 5);
	shipsDy = (int16)(basic->rndInt(5) - 10);
	shipsJump();
	puzzleSolved = false;
	keyChar = 0;

	while (!(stateBits & 1) && !puzzleSolved) {
		getNextEvent(everyEvent);
		if (shipsCatchRect.contains(event.where))
			sub_128_55ac();
		shipsLastMouseY = event.where.y;
		shipsLastMouseX = event.where.x;
		if (keyChar > 0)
			sub_128_57a2();
		if (stateBits == 4)
			saveGame();
	}
	if (!puzzleSolved)
		return;

	waitForMouseUp();
	playTone(20, 100, false);
	shipsRemoveButton();
	shipsLastMouseX = (int16)(shipsLastMouseX + 5);
	shipsLastMouseY = (int16)(shipsLastMouseY - 5);
	const int16 x = shipsLastMouseX, y = shipsLastMouseY;
	if (puzzleState <= 99)
		toolbox->SetCursor(cursors[kRewardCursor]);
	shipsRingRect = Common::Rect(x, y, x, y);
	for (int i = 0; i < 25; i++) {
		Toolbox::InsetRect(shipsRingRect, -1, -1);
		toolbox->InvertOval(shipsRingRect);
	}
	delay(60);
	if (puzzleState > 99)
		return;
	waitForMouseUp();
	puzzleState = 100;
	storyFlags = (int16)(storyFlags | 2);
	zoomRect((int16)(y - 5), (int16)(x - 5), (int16)(y + 5), (int16)(x + 5), 20, 0, 342, 512, 2, patCopy, 66);
	showBehold(0, 0, shipsString(kReward));
}

void DravGame::sub_128_55ac() {
	if (event.where.x == shipsLastMouseX && event.where.y == shipsLastMouseY)
		return;
	shipsDx = (int16)(basic->rndInt(5) + 5);
	if (basic->maybe())
		shipsDx = (int16)-shipsDx;
	shipsDy = (int16)(basic->rndInt(5) + 5);
	if (basic->maybe())
		shipsDy = (int16)-shipsDy;
	// Near the edges of the page it always turns back toward the middle.
	if (puzzleButtonRect.top <= 79)
		shipsDy = 10;
	if (puzzleButtonRect.left <= 59)
		shipsDx = 10;
	if (puzzleButtonRect.bottom > 260)
		shipsDy = -10;
	if (puzzleButtonRect.right > 420)
		shipsDx = -10;
	shipsJump();
}

void DravGame::sub_128_57a2() {
	shipsKeyText = basic->ucase(basic->chr(keyChar));
	if (basic->instr(1, shipsString(kLetters), shipsKeyText) > 0) {
		shipsRemoveButton();
		int16 dx = 0, dy = 0;
		if (shipsKeyText == shipsString(kUp))
			dy = -16;
		if (shipsKeyText == shipsString(kDown))
			dy = 16;
		if (shipsKeyText == shipsString(kLeft))
			dx = -24;
		if (shipsKeyText == shipsString(kRight))
			dx = 24;
		Common::Rect &b = puzzleButtonRect;
		b.translate(dx, dy);
		// Off one edge, back in at the opposite one.
		if (b.top <= 19) {
			b.top = 326;
			b.bottom = 342;
		}
		if (b.left < 0) {
			b.left = 488;
			b.right = 512;
		}
		if (b.bottom > 342) {
			b.top = 20;
			b.bottom = 36;
		}
		if (b.right > 512) {
			b.left = 0;
			b.right = 24;
		}
		sub_128_5a6c();
		if (puzzleButtonRect.contains(event.where))
			puzzleSolved = true;
	}
	keyChar = 0;
	shipsSetCatchRect();
}

void DravGame::sub_128_5a6c() {
	tickMarker = toolbox->TickCount();
	const Common::Rect &b = puzzleButtonRect;
	basic->get(b.left, b.top, b.right, b.bottom, shipsBackground, false);
	toolbox->EraseRoundRect(b, 8, 7);
	basic->put(b.left, b.top, shipsImage, srcXor);
	delayFromMarker(0);
}

} // End of namespace Drav
