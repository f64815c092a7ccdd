// The high priestess's chapter: a chain of stages, played one after the other. First the
// enchantments, a pile of numbered boxes to press from the highest number down, then the four
// keys, then the finale's screen effects. The chapter's status keeps the stage reached (0 the
// enchantments, 1 to 4 the key next, 100 solved); the enchantments also keep the boxes left
// in the progress, two bytes high byte first.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const Common::Rect kPlayArea(0, 20, 512, 342);
const Common::Rect kWholeScreen(0, 0, 512, 342);
// Where the lines that lay out the boxes start.
const Common::Point kPileCentre(260, 162);
const int16 kCorner = 20;

// Runs a key stage; solved, the chain goes on at status next, else the run ends here.
bool playKey(DravGame &g, void (DravGame::*key)(), int16 next) {
	(g.*key)();
	if (!g.puzzleSolved) {
		g.sub_140_3412();
		return false;
	}
	g.puzzleState = next;
	return true;
}

// The key just solved completes the lesson of another chapter that waits on it (status 99): its
// menu item shows the title with thoth text k.
void completeLesson(DravGame &g, int16 chapter, uint16 menu, uint16 item, int16 k) {
	if (g.puzzleCompletionStatus[chapter] != 99)
		return;
	g.puzzleCompletionStatus[chapter] = 100;
	g.basic->menu(menu, item, 1, g.chapterTitles[chapter] + g.thothText(k));
}

} // End of anonymous namespace

void DravGame::highPriestessRun() {
	if (puzzleState <= 99)
		thothAdjustPuzzleData();
	if (storyFlags & 2)
		toolbox->SetCursor(cursors[16]);

	if (puzzleState == 0) {
		hidePlayfieldOnMenu = true;
		thoth99Enchantments();
		hidePlayfieldOnMenu = false;
		if (!puzzleSolved) {
			sub_140_3412();
			return;
		}
		puzzleState = 1;
	}
	// The demo ends with the enchantments.
	if (isDemo && puzzleState != 0) {
		puzzleState = 100;
		return;
	}
	if (puzzleState == 1 && !playKey(*this, &DravGame::thothKey1st, 2))
		return;
	toolbox->SetCursor(cursors[16]);
	thothSetupMenu();
	if (puzzleState == 2) {
		if (!playKey(*this, &DravGame::thothKey2nd, 3))
			return;
		completeLesson(*this, 23, 4, 7, 0);
	}
	if (puzzleState == 3) {
		if (!playKey(*this, &DravGame::thothKey3rd, 4))
			return;
		completeLesson(*this, 63, 6, 15, 1);
	}
	if (puzzleState == 4) {
		hermitStage = 6;
		if (!playKey(*this, &DravGame::thothKeyLast, 100))
			return;
		puzzleFlags[81] = (int16)(puzzleFlags[81] | 5);
		completeLesson(*this, 72, 7, 8, 2);
	}
	if (puzzleState < 5)
		return;

	// The finale, after the last key or on a replay. Late in the game only the melt and the rain.
	if (metapuzzleStage == 0) {
		toolbox->PenNormal();
		PicHandle figure = toolbox->GetPicture(120);
		if (figure) {
			basic->picture(0, 0, figure);
			toolbox->ReleaseResource(figure);
		}
		waitForClick();
	}
	thothSelectFullScreen();
	for (int16 y = 1; y <= 341; y++) {
		basic->get(1, y, 512, (int16)(y + 1), rowBitmap, false);
		basic->put((int16)(basic->rndInt(20) - 10), y, rowBitmap, srcCopy);
		if (!(y & 1))
			toolbox->Delay(0);
	}
	if (metapuzzleStage == 0) {
		toolbox->PenNormal();
		for (int i = 0; i < 35; i++) {
			toolbox->InvertRect(kWholeScreen);
			delay(1);
		}
		int16 w = 150;
		for (int16 y = 55; y <= 290; y++) {
			if (y <= 104)
				w = (int16)(w - 3);
			if (y > 240)
				w = (int16)(w + 3);
			const int16 from = (int16)(w - basic->rndInt(50) + 95);
			toolbox->MoveTo(from, y);
			toolbox->LineTo((int16)(basic->rndInt(50) - w + 417), y);
			if (!(y & 1))
				toolbox->Delay(0);
		}
		basic->text(254, 24, 16, srcBic);
		drawTextCenter(thothText(3), 150);
		drawTextCenter(thothText(4), 185);
		drawTextCenter(thothText(5), 220);
		toolbox->SetPort(storyPort);
		waitForClick();
	}
	sub_140_32ac();
	sub_140_3412();
}

void DravGame::thoth99Enchantments() {
	const int16 top = isDemo ? (int16)kDemoEnchantments : (int16)kEnchantments;
	toggleMouseCursor(false);
	int16 &n = enchantmentCount();
	n = puzzleContext.empty() ? top : (int16)basic->decodeInt(puzzleContext);
	if (n <= 0)
		n = 1;
	// A count from a damaged game file beyond the record's pairs starts afresh.
	if (n > kEnchantments) {
		storedProgressWarning("thoth99Enchantments: %d boxes left of %d, starting afresh", n, (int)kEnchantments);
		n = top;
	}
	if (!isDemo && n == kEnchantments) {
		basic->text(254, 24, 16, srcBic);
		drawTextCenter(thothText(7), 175);
		drawTextCenter(thothText(8), 210);
		delay(180);
	}
	for (int i = 1; i <= n; i++) {
		const int16 boxTop = puzzlesReadShort();
		const int16 boxLeft = puzzlesReadShort();
		cellRects[i] = Common::Rect(boxLeft, boxTop, (int16)(boxLeft + kEnchantmentSide), (int16)(boxTop + kEnchantmentSide));
	}
	if (rewardPicture)
		basic->picture(0, 20, rewardPicture);
	copyScreen(0, puzzleBitmaps[0]);

	for (int j = 1; j <= n; j++) {
		const Common::Rect &box = cellRects[j];
		toolbox->PenSize(5, 5);
		toolbox->PenMode(patXor);
		for (int k = 0; k < 2; k++) {
			toolbox->MoveTo(kPileCentre.x, kPileCentre.y);
			toolbox->LineTo((int16)(box.left + 20), (int16)(box.top + 20));
			toolbox->InvertRoundRect(box, kCorner, kCorner);
			toolbox->Delay(0);
		}
		toolbox->PenNormal();
		currentEnchantment = j;
		thothDrawEnchantment();
	}

	toolbox->PenNormal();
	sub_140_e3c();
	enchantmentCycle = 0;
	toggleMouseCursor(true);
	stateBits = 0;
	puzzleSolved = false;
	scrambleCount = 0;
	topMoveLock = 0;
	flashCounter = 0;
	uint32 moveTimer = toolbox->TickCount();
	const int16 redrawAbove = isDemo ? 13 : 33;

	while (!(stateBits & 1) && !puzzleSolved) {
		tickMarker = toolbox->TickCount();
		enchantmentCycle++;
		flashCounter++;
		if (enchantmentCycle >= n)
			enchantmentCycle = 0;
		if (flashCounter >= MAX<int16>(n, 10)) {
			flashCounter = 0;
			toolbox->InvertRect(kPlayArea);
		}
		if (n > redrawAbove) {
			// A high pile only shimmers: its boxes are drawn again where they lie.
			currentEnchantment = enchantmentCycle % 10 == 0 ? n : basic->rndInt(n);
			thothDrawEnchantment();
		} else {
			currentEnchantment = (int16)(n - enchantmentCycle);
			if (currentEnchantment != n) {
				thothMoveEnchantment();
			} else if (topMoveLock == 0 || toolbox->TickCount() - moveTimer > 40) {
				moveTimer = toolbox->TickCount();
				topMoveLock = 1;
				thothMoveEnchantment();
			}
		}
		do {
			getNextEvent(everyEvent);
			if (!(event.modifiers & btnState))
				sub_140_c4c();
			if (scrambleCount != 0)
				thothScrambleScreen();
		} while (event.what != nullEvent);
		delayFromMarker(1);
	}

	if (puzzleSolved) {
		sub_140_f84();
		puzzleContext.clear();
	} else {
		if (n < 1)
			n = 1;
		puzzleContext = basic->encodeInt((uint16)n);
	}
}

void DravGame::thothDrawEnchantment() {
	const Common::Rect &box = cellRects[currentEnchantment];
	toolbox->PenNormal();
	toolbox->EraseRoundRect(box, kCorner, kCorner);
	toolbox->FrameRoundRect(box, kCorner, kCorner);
	basic->text(255, 12, 0, srcOr);
	const Common::String label = Common::String::format(" %d ", currentEnchantment);
	const int16 width = toolbox->StringWidth(label);
	toolbox->MoveTo((int16)(box.left + 20 - width / 2), (int16)(box.top + 24));
	toolbox->DrawString(label);
}

void DravGame::thothMoveEnchantment() {
	Common::Rect &box = cellRects[currentEnchantment];
	toolbox->FillRoundRect(box, kCorner, kCorner, pattern(2));
	const int16 top = (int16)(basic->rndInt(282) + 20);
	const int16 left = basic->rndInt(474);
	box = Common::Rect(left, top, (int16)(left + kEnchantmentSide), (int16)(top + kEnchantmentSide));
	thothDrawEnchantment();
}

void DravGame::sub_140_c4c() {
	if (puzzleSolved)
		return;
	int16 &n = enchantmentCount();
	if (!Toolbox::PtInRect(event.where, cellRects[n])) {
		scrambleCount = 1;
		return;
	}
	const Common::Rect box = cellRects[n];
	n--;
	if (n <= 0) {
		puzzleSolved = true;
		return;
	}
	fillRect(box.top, box.left, box.bottom, box.right, 2);
	zoomRect(box.top, box.left, box.bottom, box.right, kPlayArea.top, kPlayArea.left, kPlayArea.bottom,
	         kPlayArea.right, 2, patXor, 13);
	enchantmentCycle = 0;
	sub_140_e3c();
	scrambleCount = 0;
	topMoveLock = 0;
}

void DravGame::thothScrambleScreen() {
	toolbox->InvertRect(thothRandomSquare());
	toolbox->InvertRect(thothRandomHRect());
	toolbox->InvertRect(thothRandomVRect());
	toolbox->InvertRect(kPlayArea);
	if (++scrambleCount > 3)
		scrambleCount = 0;
}

void DravGame::sub_140_e3c() {
	const int16 n = enchantmentCount();
	if (n == 1) {
		basic->menu(8, 0, 1, thothText(11));
		basic->menu(8, 1, 1, thothText(12));
		return;
	}
	const Common::U32String count(Common::String::format(" %d", n));
	basic->menu(8, 0, 1, thothText(13) + count + thothText(14));
	for (int16 k = 1; k <= 4; k++)
		basic->menu(8, (uint16)k, 1, thothText((int16)(14 + k)));
	basic->menu(8, 5, 1, thothText(19) + count + thothText(20));
}

void DravGame::sub_140_f84() {
	toolbox->PenNormal();
	toolbox->PenSize(5, 5);
	const Common::Rect last = cellRects[1];
	const int16 up = (int16)(last.top / 25 + 1), left = (int16)(last.left / 25 + 1);
	const int16 down = (int16)((342 - last.bottom) / 25 + 1), right = (int16)((512 - last.right) / 25 + 1);
	for (int pass = 0; pass < 2; pass++) {
		Common::Rect r = last;
		for (int i = 0; i < 27; i++) {
			r = Common::Rect((int16)(r.left - left), (int16)(r.top - up), (int16)(r.right + right), (int16)(r.bottom + down));
			if (pass == 0)
				toolbox->FrameRect(r);
			else
				toolbox->InvertRect(r);
			delay(1);
		}
	}
	sub_140_3296();
}

void DravGame::sub_140_3296() {
	thothSelectFullScreen();
	sub_140_32ac();
}

void DravGame::sub_140_32ac() {
	toggleMouseCursor(false);
	toolbox->PenNormal();
	for (int i = 0; i < 35; i++) {
		for (int16 v = -5; v <= 345; v += 10) {
			toolbox->MoveTo(0, (int16)(v + basic->rndInt(10)));
			toolbox->LineTo(512, (int16)(v + basic->rndInt(10)));
		}
		toolbox->Delay(0);
	}
	for (int i = 0; i < 13; i++) {
		toolbox->InvertRect(kWholeScreen);
		delay(1);
	}
	fillRect(0, 0, 342, 512, 2);
	toggleMouseCursor(true);
	toolbox->SetPort(storyPort);
}

void DravGame::sub_140_3412() {
	toolbox->PenNormal();
	if (!(storyFlags & 2))
		toolbox->InitCursor();
}

void DravGame::thothSelectFullScreen() {
	// On a larger screen the strip above the game area is greyed and the window drawn into.
	if (bordered) {
		sub_128_1ef8();
		return;
	}
	toolbox->SetPort(thothPort);
	toolbox->ClipRect(kWholeScreen);
}

} // End of namespace Drav
