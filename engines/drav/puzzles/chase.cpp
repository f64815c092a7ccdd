// The chasing eye: a black eye made from the puzzle button follows the pointer over the game
// area; leading the pointer up into the menu bar and coming straight down onto the button, then
// pressing it within 45 ticks, solves the puzzle.

#include "drav/game.h"

#include "common/clock.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kButtonLeft = 108, kButtonTop = 295, kButtonRight = 132, kButtonBottom = 311;
const uint32 kPressTicks = 45;

int16 clampStep(int32 d, int16 limit) {
	return (int16)(d < -limit ? -limit : (d > limit ? limit : d));
}

} // End of anonymous namespace

// Takes a state request of a puzzle without a restart: the restart is dropped, a save is made
// and the chase goes on.
void DravGame::deathServeState() {
	if (stateBits == 2)
		stateBits = 0;
	if (stateBits == 4)
		saveGame();
}

void DravGame::deathRun() {
	const Common::Rect button(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom);
	// The spot under the button, put back once the eye has been taken from it.
	basic->get(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, puzzleBitmaps[2], false);
	drawPuzzleButton(Common::U32String("~"));
	toolbox->InvertRect(button);
	basic->get(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, puzzleBitmaps[0], false);
	basic->put(kButtonLeft, kButtonTop, puzzleBitmaps[2], srcCopy);
	deathWhiteEyeShown = false;

	deathDrawZoom();
	fillRect(335, 0, 342, 7, 2);
	fillRect(335, 505, 342, 512, 2);

	deathEyeRect = Common::Rect(400, 30, 424, 46);
	basic->get(deathEyeRect.left, deathEyeRect.top, deathEyeRect.right, deathEyeRect.bottom, puzzleBitmaps[1], false);
	basic->put(deathEyeRect.left, deathEyeRect.top, puzzleBitmaps[0], srcCopy);
	// The first pass must not count as a visit of the menu bar.
	event.where.y = 20;

	for (;;) {
		while (event.where.y >= 20) {
			getNextEvent(everyEvent);
			deathMoveBlackEye();
			if (Toolbox::PtInRect(event.where, deathEyeRect)) {
				deathCaught();
				deathDrawWhiteEye();
				return;
			}
			deathServeState();
			if (stateBits & 1) {
				deathDrawWhiteEye();
				return;
			}
		}

		// The pointer is in the menu bar: the button shows the white eye.
		basic->get(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, puzzleBitmaps[2], false);
		drawPuzzleButton(Common::U32String("~"));
		deathWhiteEyeShown = true;
		while (event.where.y < 20 && !(stateBits & 1)) {
			deathMoveBlackEye();
			getNextEvent(everyEvent);
			deathServeState();
		}
		if (stateBits & 1) {
			deathDrawWhiteEye();
			return;
		}

		// Straight down onto the button, and pressed there in time.
		getNextEvent(0);
		if (Toolbox::PtInRect(event.where, button)) {
			tickMarker = toolbox->TickCount();
			do {
				getNextEvent(0);
				if (!(event.modifiers & btnState) && Toolbox::PtInRect(event.where, button)) {
					deathDrawWhiteEye();
					basic->put(deathEyeRect.left, deathEyeRect.top, puzzleBitmaps[1], srcCopy);
					deathDrawZoom();
					if (puzzleState < 100)
						puzzleState = 100;
					return;
				}
			} while (!Common::timeAfter(toolbox->TickCount(), tickMarker + kPressTicks));
		}

		// A miss: the beam flashes from the eye to the button three times.
		toolbox->PenNormal();
		toolbox->PenMode(notPatXor);
		toolbox->PenPat(pattern(1));
		toolbox->PenSize(23, 16);
		for (int i = 0; i < 6; i++) {
			toolbox->MoveTo(deathEyeRect.left, deathEyeRect.top);
			toolbox->LineTo(kButtonLeft, kButtonTop);
			toolbox->Delay(0);
		}
		deathDrawWhiteEye();
		toolbox->PenNormal();
	}
}

void DravGame::deathMoveBlackEye() {
	basic->put(deathEyeRect.left, deathEyeRect.top, puzzleBitmaps[0], srcCopy);
	const int16 dy = clampStep((int32)event.where.y - deathEyeRect.top - 8, 4);
	const int16 dx = clampStep((int32)event.where.x - deathEyeRect.left - 12, 6);
	int16 top = (int16)(deathEyeRect.top + dy), left = (int16)(deathEyeRect.left + dx);
	int16 bottom = (int16)(deathEyeRect.bottom + dy), right = (int16)(deathEyeRect.right + dx);
	if (top < 20) {
		top = 20;
		bottom = 36;
	}
	if (left < 0) {
		left = 0;
		right = 24;
	}
	if (bottom > 342) {
		top = 326;
		bottom = 342;
	}
	if (right > 512) {
		left = 488;
		right = 512;
	}
	if (top == deathEyeRect.top && left == deathEyeRect.left)
		return;
	basic->put(deathEyeRect.left, deathEyeRect.top, puzzleBitmaps[1], srcCopy);
	deathEyeRect = Common::Rect(left, top, right, bottom);
	basic->get(left, top, right, bottom, puzzleBitmaps[1], false);
	basic->put(left, top, puzzleBitmaps[0], srcCopy);
	delay(1);
}

void DravGame::deathDrawWhiteEye() {
	if (!deathWhiteEyeShown)
		return;
	basic->put(kButtonLeft, kButtonTop, puzzleBitmaps[2], srcCopy);
	deathWhiteEyeShown = false;
}

void DravGame::deathCaught() {
	deathDrawWhiteEye();
	toggleMouseCursor(false);
	zoomRect(deathEyeRect.top, deathEyeRect.left, deathEyeRect.bottom, deathEyeRect.right, 20, 0, 342, 512, 1,
	         notPatXor, 25);
	toggleMouseCursor(true);
}

void DravGame::deathDrawZoom() {
	for (int i = 0; i < 2; i++)
		zoomRect(304, 118, 304, 118, 20, 0, 342, 512, 1, notPatXor, 26);
	fillRect(1, notPatXor, 20, 0, 342, 512);
}

} // End of namespace Drav
