// Keys one to three of the high priestess's quest and the thoth record they read. Key 1 leads a
// line from the middle of the picture to a small box and opens only with the ships' reward
// cursor; key 2 asks for four of seven hidden targets in order while the screen flickers; key 3
// asks for four edges of the play area dragged across it in order. Outside the high priestess's
// chapter keys 2 and 3 are lessons that show where to act.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Byte offsets into the thoth record. Key 2 reads seven boxes of four shorts, 56 bytes, which ends
// at 396 + 56 = 452, where key 3 begins.
const int32 kKey2Section = 396, kKey3Section = 452;
const int16 kAreaTop = 20, kAreaLeft = 0, kAreaBottom = 342, kAreaRight = 512;
// The box key 1's line must reach, and where the line starts.
const int16 kBoxTop = 162, kBoxLeft = 255, kBoxBottom = 172, kBoxRight = 270;
const int16 kLineX = 261, kLineY = 162;
const int16 kRewardCursor = 16, kCarryingReward = 2;

Common::Rect areaRect() {
	return Common::Rect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
}

// The record holds top, left, bottom, right, while Common::Rect takes left, top, right, bottom:
// 30, 40, 50, 60 becomes Rect(40, 30, 60, 50).
Common::Rect targetRect(const int16 *b) {
	return Common::Rect(b[1], b[0], b[3], b[2]);
}

} // End of anonymous namespace

Common::U32String DravGame::thothText(int16 k) const {
	return basic->str((unsigned int)(stringBases[11] + k));
}

// Poses as the high priestess's chapter just for the fetch, so that a lesson in another chapter
// gets her record. The running chapter must be put back, since the keys choose between lesson and
// test by currentPuzzle.
void DravGame::thothAdjustPuzzleData() {
	const int16 running = currentPuzzle;
	currentPuzzle = kThothChapter;
	fetchPuzzleData();
	currentPuzzle = running;
	thothRecord = puzzleData;
	thothRecordPos = 0;
}

// Points the record reader at one key's section. In the high priestess's chapter a record already
// held is used again; elsewhere it is fetched anew each time, because puzzleData belongs to the
// running chapter.
void DravGame::thothKeySection(int32 offset) {
	if (currentPuzzle != kThothChapter || thothRecord.empty())
		thothAdjustPuzzleData();
	puzzleData = thothRecord;
	puzzleReadPos = thothRecordPos + offset;
}

// One turn of the loops of keys 2 and 3: read an event, pass a press to the key's handler, then
// look at the result. Both keys consist of four steps, so keyStep 4 means solved for either.
void DravGame::thothKeyEvent(void (DravGame::*onPress)()) {
	getNextEvent(everyEvent);
	if (event.what == mouseDown && !thothLeaving())
		(this->*onPress)();
	if (keyStep == 4)
		puzzleSolved = true;
	if (stateBits == 4)
		saveGame();
}

// rndInt counts from 1, so left is at most 412 and top runs from 21 to 242; the square ends at 512
// and 342 at the latest and stays inside the play area.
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

void DravGame::thothSetupMenu() {
	for (int16 k = 0; k <= 7; k++)
		basic->menu(8, (uint16)k, 1, thothText((int16)(25 + k)));
	// The loop has enabled every item, so the one that must stay off is disabled afterwards.
	basic->menu(8, 2, 0, Common::U32String());
}

// Reaching the box ends the key either way, but only a player who carries the reward solves it;
// anyone else leaves with state 1 and puzzleSolved still false.
void DravGame::thothKey1st() {
	puzzleSolved = false;
	sub_128_1ef8();
	if (rewardPicture)
		basic->picture(0, 20, rewardPicture);
	const bool carrying = (storyFlags & kCarryingReward) != 0;
	if (carrying)
		toolbox->SetCursor(cursors[kRewardCursor]);
	toolbox->PenSize(5, 5);
	toolbox->PenMode(patXor);
	// Without this, a pointer position left over from an earlier event could lie in the box and
	// end the loop before it began.
	event.where = Common::Point(0, 0);
	// Common::Rect leaves out its right and bottom edges; the added 1 makes x 270 and y 172 count
	// as inside.
	const Common::Rect box(kBoxLeft, kBoxTop, kBoxRight + 1, kBoxBottom + 1);
	while (!box.contains(event.where)) {
		getNextEvent(everyEvent);
		if (thothLeaving())
			break;
		// Drawn twice in xor: the line shows for two ticks and leaves the picture as it was.
		const Common::Point to = event.where;
		for (int pass = 0; pass < 2; pass++) {
			toolbox->MoveTo(kLineX, kLineY);
			toolbox->LineTo(to.x, to.y);
			if (pass == 0)
				delay(2);
		}
	}
	toolbox->PenNormal();
	if (thothLeaving())
		return;
	if (carrying) {
		showBehold(0, 0, thothText(21));
		thothSetupMenu();
		// The reward is used up here, so it opens the key once.
		storyFlags &= ~kCarryingReward;
		zoneCursor = 10;
		puzzleSolved = true;
		return;
	}
	stateBits = 1;
	zoomRect(kAreaTop, kAreaLeft, kAreaBottom, kAreaRight, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, 1, patXor, 25);
	delay(60);
}

void DravGame::thothKey2nd() {
	thothKeySection(kKey2Section);
	for (int k = 1; k <= kThothTargets; k++)
		for (int w = 0; w < 4; w++)
			thothKeyBoxes[k][w] = puzzlesReadShort();
	puzzleSolved = false;
	keyStep = 0;
	stateBits = 0;
	flickerPhase = 0;
	while (!thothLeaving() && !puzzleSolved) {
		// Set again on every turn, because the press handler flashes this rectangle after a wrong
		// press and shrinks it after a right one in a lesson.
		scratchRect = areaRect();
		flickerPhase++;
		if (flickerPhase <= 0 || flickerPhase > 6)
			flickerPhase = 1;
		switch (flickerPhase) {
		case 1:
			toolbox->InvertRect(thothRandomSquare());
			break;
		case 2:
			toolbox->InvertRect(thothRandomHRect());
			break;
		case 3:
			toolbox->InvertRect(thothRandomVRect());
			toolbox->InvertRect(areaRect());
			break;
		case 4:
			toolbox->FillRect(thothRandomSquare(), pattern(2));
			break;
		case 5:
			toolbox->FillRect(thothRandomHRect(), pattern(2));
			break;
		default:
			toolbox->FillRect(thothRandomVRect(), pattern(2));
			break;
		}
		// A lesson shows the target that is due: with keyStep 0 that is box 1. keyStep is at most
		// 3 here, as thothKeyEvent ends the loop at 4.
		if (currentPuzzle != kThothChapter)
			toolbox->FillRect(targetRect(thothKeyBoxes[keyStep + 1]), pattern(1));
		thothKeyEvent(&DravGame::sub_140_15fc);
	}
}

// The target hit must carry the number of the new step. After one right press keyStep becomes 2,
// so target 2 goes on, while target 4 starts over. A press beside all targets leaves keyHit at 0,
// which no step equals, so it is wrong too.
void DravGame::sub_140_15fc() {
	keyHit = 0;
	for (int16 k = 1; k <= kThothTargets; k++)
		if (targetRect(thothKeyBoxes[k]).contains(event.where))
			keyHit = k;
	keyStep++;
	if (keyHit != keyStep) {
		keyStep = 0;
		playTone(15, 100, true);
		// Ten inversions cancel out, so the flash leaves the picture unchanged.
		for (int i = 0; i < 10; i++)
			toolbox->InvertRect(scratchRect);
		return;
	}
	const Common::Rect hit = targetRect(thothKeyBoxes[keyHit]);
	if (currentPuzzle == kThothChapter) {
		for (int k = 1; k <= kThothTargets; k++)
			toolbox->EraseRect(targetRect(thothKeyBoxes[k]));
		for (int i = 0; i < 12; i++) {
			for (int k = 1; k <= kThothTargets; k++)
				toolbox->InvertRect(targetRect(thothKeyBoxes[k]));
			delay(2);
		}
		// An odd count, unlike the 12 flashes above, so the target hit stays inverted while the
		// others are blank again.
		for (int i = 0; i < 25; i++)
			toolbox->InvertRect(hit);
		zoomPattern = keyStep < 4 ? 2 : 3;
		zoomMode = keyStep < 4 ? (int16)patXor : (int16)patCopy;
		zoomRect((int16)hit.top, (int16)hit.left, (int16)hit.bottom, (int16)hit.right, kAreaTop, kAreaLeft, kAreaBottom,
		         kAreaRight, zoomPattern, (PatternMode)zoomMode, 25);
		return;
	}
	scratchRect = hit;
	// Each inversion is one pixel smaller on every side than the last, which leaves nested rings
	// in the target.
	for (int i = 0; i < 37; i++) {
		scratchRect.top++;
		scratchRect.left++;
		scratchRect.bottom--;
		scratchRect.right--;
		toolbox->InvertRect(scratchRect);
	}
}

void DravGame::thothKey3rd() {
	thothKeySection(kKey3Section);
	for (int s = 0; s < 4; s++)
		for (int k = 0; k < 4; k++)
			thothSidePatterns[s][k] = puzzlesReadShort();
	// The strips lie in the order left, right, top, bottom. The same numbers serve as keyStep and
	// dragSide, so this order is also the order of the solution.
	cellRects[0] = Common::Rect(0, 20, 15, 342);
	cellRects[1] = Common::Rect(497, 20, 512, 342);
	cellRects[2] = Common::Rect(0, 20, 512, 35);
	cellRects[3] = Common::Rect(0, 327, 512, 342);
	static const int16 kCycle[16] = { 0, 20, 21, 22, 23, 24, 25, 26, 2, 26, 25, 24, 23, 22, 21, 20 };
	for (int i = 0; i < 16; i++)
		patternCycle[i + 1] = kCycle[i];
	keyStep = 0;
	flickerPhase = 0;
	stateBits = 0;
	puzzleSolved = false;
	while (!thothLeaving() && !puzzleSolved) {
		flickerPhase++;
		if (currentPuzzle == kThothChapter) {
			if (flickerPhase <= 0 || flickerPhase > 3)
				flickerPhase = 1;
			toolbox->InvertRect(flickerPhase == 1 ? thothRandomSquare()
			                    : flickerPhase == 2 ? thothRandomHRect() : thothRandomVRect());
		} else {
			if (flickerPhase <= 0 || flickerPhase > 16)
				flickerPhase = 1;
			// The cycle runs up to pattern 26 and back, so the strip due in a lesson pulses.
			toolbox->FillRect(cellRects[keyStep], pattern(patternCycle[flickerPhase]));
		}
		thothKeyEvent(&DravGame::thothKey3rdOnClick);
	}
}

void DravGame::thothKey3rdOnClick() {
	const Common::Point p = event.where;
	pressValid = 1;
	// In the high priestess's chapter a press anywhere in the border is accepted, and a wrong side
	// is found out only after the drag. A lesson takes presses in the strip shown and no others.
	if (currentPuzzle == kThothChapter) {
		if (p.x > 14 && p.y > 44 && p.x <= 497 && p.y <= 327)
			pressValid = 0;
	} else if (!cellRects[keyStep].contains(p)) {
		pressValid = 0;
	}
	// A press on the strips' inner edge (x 497, y 327) meets no side below: it drags no edge.
	if (pressValid && !(p.x <= 14 || p.x > 497 || p.y <= 44 || p.y > 327))
		pressValid = 0;
	if (!pressValid) {
		sub_140_1f68();
		return;
	}
	sub_140_205e();
}

// The pressed side follows the pointer and fills the area behind it. thothKey3rdOnClick must have
// checked the press, since dragSide is set only when one of the four tests holds.
void DravGame::sub_140_205e() {
	const Common::Point p = event.where;
	// top, left, bottom, right; the later side test wins.
	int16 drag[4] = { 20, -1, 343, 513 };
	if (p.x <= 14) {
		drag[3] = 15;
		dragSide = 0;
	}
	if (p.x > 497) {
		drag[1] = 497;
		dragSide = 1;
	}
	if (p.y <= 44) {
		drag[2] = 45;
		dragSide = 2;
	}
	if (p.y > 327) {
		drag[0] = 327;
		dragSide = 3;
	}
	const Pattern fill = pattern(thothSidePatterns[dragSide][keyStep]);
	bool covered = false;
	while (buttonDown() && !thothLeaving()) {
		getNextEvent(everyEvent);
		const Common::Point m = event.where;
		switch (dragSide) {
		case 0:
			// The edge runs 10 pixels ahead of the pointer, so the pointer need not touch the far
			// side: x 502 already gives 512, which passes the test for full cover.
			drag[3] = (int16)(m.x + 10);
			break;
		case 1:
			drag[1] = (int16)(m.x - 10);
			break;
		case 2:
			drag[2] = (int16)(m.y + 10);
			break;
		default:
			drag[0] = (int16)(m.y - 10);
			break;
		}
		// Keeps the fill below the top 20 lines, which are not part of the play area.
		if (drag[0] <= 19)
			drag[0] = 20;
		toolbox->FillRect(Common::Rect(drag[1], drag[0], drag[3], drag[2]), fill);
		if (drag[1] <= 0 && drag[0] <= 20 && drag[3] > 511 && drag[2] > 341) {
			covered = true;
			break;
		}
	}
	// Full cover counts only for the side that is due. The last of the four sides raises keyStep
	// to 4, which thothKeyEvent takes as solved.
	if (covered && dragSide == keyStep) {
		keyStep++;
		waitForMouseUp();
		toolbox->PenNormal();
		return;
	}
	// Letting go too early or dragging the wrong side loses all steps so far; a player who is
	// leaving is spared the signal.
	if (!thothLeaving())
		sub_140_1f68();
}

void DravGame::sub_140_1f68() {
	playTone(15, 100, true);
	keyStep = 0;
	toolbox->PenSize(20, 20);
	toolbox->PenPat(pattern(3));
	// Each frame starts 20 pixels further in, the width of the pen, so the frames close up towards
	// the middle without gaps. From a = 180 the top, 200, is already past the bottom, 162.
	for (int16 a = 0; a <= 260; a += 20) {
		toolbox->FrameRect(Common::Rect(a, (int16)(a + 20), (int16)(512 - a), (int16)(342 - a)));
		toolbox->Delay(0);
	}
	toolbox->PenNormal();
	waitForMouseUp();
}

} // End of namespace Drav
