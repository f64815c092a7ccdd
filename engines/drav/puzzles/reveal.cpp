// The reveal: a row of lettered buttons under a blank picture area. Each button paints its
// polygon of a hidden picture in exclusive-or, and takes it away again; the puzzle is solved when
// exactly the polygons of the goal are shown. The set shown is the progress, one word.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Entry of the edition table that holds the base of the reveal's texts.
const int kRevealStrings = 6;
const uint16 kLeave = 1, kReset = 2, kSave = 4;
const int16 kButtonTop = 271, kButtonBottom = 311, kButtonCorner = 25;
// The picture area: top, left, bottom, right.
const int16 kPicture[4] = { 55, 19, 255, 494 };

} // End of anonymous namespace

void DravGame::revealRun() {
	puzzleSolved = false;
	fetchPuzzleData();
	// Item 3 of the puzzle menu clears the picture.
	puzzleActive = 1;
	revealButtonCount = puzzlesReadShort();
	revealGoalCount = puzzlesReadShort();
	revealPattern = puzzlesReadShort();
	debugC(5, kDebugTables, "%d, %d, %04x", revealButtonCount, revealGoalCount, (uint16)revealPattern);
	const int16 b = revealButtonCount;
	if (b < 1 || b > kCellRects || revealGoalCount < 0 || revealGoalCount > kRevealPolygons) {
		Common::fileWarning(puzzleRecordName(), "revealRun: %d buttons with a goal of %d polygons do not fit the puzzle", b, revealGoalCount);
		return;
	}

	const int32 e = stringBases[kRevealStrings];
	const Common::U32String title(puzzlesReadString(), Common::kMacRoman);
	basic->menu(8, 6, 1, basic->str((unsigned int)e) + title + basic->str((unsigned int)(e + 1)));

	// A button names one of the polygons that have a bit of the state word.
	buttonPolygon = Common::Array<int16>((uint)b + 1, 0);
	const int16 polygons = MIN<int16>(b, kRevealPolygons);
	for (int i = 1; i <= b; i++) {
		buttonPolygon[i] = puzzlesReadByte();
		if (buttonPolygon[i] < 1 || buttonPolygon[i] > polygons) {
			Common::fileWarning(puzzleRecordName(), "revealRun: button %d toggles polygon %d, which is not one of 1 to %d", i, buttonPolygon[i], polygons);
			return;
		}
	}

	revealGoal = 0;
	revealPolygons = Common::Array<PolyHandle>((uint)b + 1);
	revealInverted = Common::Array<int16>((uint)b + 1, 0);
	for (int p = 1; p <= b; p++) {
		revealLoadCount = puzzlesReadShort();
		revealPolygons[p] = toolbox->OpenPoly();
		for (int j = 5; j < revealLoadCount; j = (int16)(j + 2)) {
			const int16 y = (int16)(puzzlesReadShort() + 15);
			const int16 x = puzzlesReadShort();
			if (j == 5)
				toolbox->MoveTo(x, y);
			else
				toolbox->LineTo(x, y);
		}
		toolbox->ClosePoly();
		if (p <= revealGoalCount)
			revealGoal |= (uint16)bitValues[p - 1];
	}

	revealPitch = (int16)(450 / b);
	revealLeft = (int16)(256 - (b * revealPitch) / 2);
	const Common::U32String letters(puzzlesReadString(), Common::kMacRoman);

	zoomRect(180, 255, 182, 257, 20, 0, 342, 512, 2, patCopy, 25);
	zoomRect(154, 255, 156, 257, kPicture[0], kPicture[1], kPicture[2], kPicture[3], 0, patCopy, 25);
	// The stored state is the one word of the polygons the buttons show.
	uint16 shownByButtons = 0;
	for (int i = 1; i <= b; i++)
		shownByButtons |= (uint16)bitValues[buttonPolygon[i] - 1];
	revealState = basic->decodeInt(puzzleContext);
	if ((!puzzleContext.empty() && puzzleContext.size() != 2) || (revealState & ~shownByButtons)) {
		storedProgressWarning("revealRun: the stored polygons do not fit the puzzle, starting from none");
		revealState = 0;
	}

	basic->text(255, 12, 0, srcOr);
	for (int i = 1; i <= b; i++) {
		revealButton = i;
		playTone((int16)(basic->rndInt(1000) + 25), 40, true);
		const int16 left = (int16)(revealLeft + (i - 1) * revealPitch);
		Common::Rect &r = cellRects[i];
		toolbox->SetRect(r, left, kButtonTop, (int16)(left + revealPitch), kButtonBottom);
		toolbox->FillRoundRect(r, kButtonCorner, kButtonCorner, pattern(0));
		toolbox->FrameRoundRect(r, kButtonCorner, kButtonCorner);
		const Common::String label = (uint32)i <= letters.size() ? Common::U32String(letters.substr(i - 1, 1)).encode(Common::kMacRoman)
		                                                         : Common::String();
		toolbox->MoveTo((int16)(left + revealPitch / 2 - toolbox->StringWidth(label) / 2), 295);
		toolbox->DrawString(label);
		// A polygon shown is restored through the first of its buttons only: a second would
		// paint it away again.
		const uint16 bit = (uint16)bitValues[buttonPolygon[i] - 1];
		bool first = true;
		for (int j = 1; j < i; j++)
			first = first && buttonPolygon[j] != buttonPolygon[i];
		if ((revealState & bit) && first)
			revealSelectButton();
	}

	stateBits = 0;
	puzzleSolved = revealGoal == revealState;
	toolbox->PenNormal();
	while (!(stateBits & kLeave) && !puzzleSolved) {
		while (stateBits == 0 && !puzzleSolved) {
			getNextEvent(everyEvent);
			if (event.what == mouseDown)
				revealOnClick();
			if (revealGoal == revealState)
				puzzleSolved = true;
		}
		if (stateBits == kReset)
			revealReset();
		if (stateBits == kSave) {
			puzzleContext = basic->encodeInt(revealState);
			saveGame();
		}
	}
	if (puzzleSolved)
		revealSuccess();
	puzzleContext = basic->encodeInt(revealState);
	for (int p = 1; p <= b; p++)
		toolbox->KillPoly(revealPolygons[p]);
}

void DravGame::revealOnClick() {
	revealButton = 0;
	for (int i = 1; i <= revealButtonCount && !revealButton; i++)
		if (toolbox->PtInRect(eventWhere, cellRects[i]))
			revealButton = i;
	if (!revealButton)
		return;
	revealSelectButton();
	revealState ^= (uint16)bitValues[buttonPolygon[revealButton] - 1];
	debugC(5, kDebugTables, "reveal: %d, %04x, %04x", revealButton, revealState, revealGoal);
	waitForMouseUp();
}

void DravGame::revealInvertButton(int16 button) {
	revealInverted[button] = (int16)!revealInverted[button];
	toolbox->InvertRoundRect(cellRects[button], kButtonCorner, kButtonCorner);
}

void DravGame::revealSelectButton() {
	revealInvertButton(revealButton);
	toolbox->PenPat(pattern(revealPattern));
	toolbox->PenMode(patXor);
	toolbox->PaintPoly(revealPolygons[buttonPolygon[revealButton]]);
	toolbox->PenNormal();
}

void DravGame::revealReset() {
	fillRect(kPicture[0], kPicture[1], kPicture[2], kPicture[3], 0);
	// Every button shown pressed comes back, also one whose polygon another button took away.
	for (int i = 1; i <= revealButtonCount; i++)
		if (revealInverted[i])
			revealInvertButton(i);
	revealState = 0;
	stateBits = 0;
}

void DravGame::revealSuccess() {
	if (puzzleState <= 99)
		puzzleState = 100;
	menuClickMessage();
	waitForMouseUp();
	flashRect(kPicture[0], kPicture[1], kPicture[2], kPicture[3], 200);
}

} // End of namespace Drav
