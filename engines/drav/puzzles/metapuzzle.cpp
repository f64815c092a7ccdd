// The final metapuzzle: a map of 81 tiles under 12 regions, each region the door to one part
// (puzzles 81 to 92), with the Option and Shift hints and the wheel of part 92.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Runs the metapuzzle's map screen as one event loop that also starts its twelve parts.
// metapuzzleRun draws or takes over the map, keeps a copy in puzzleBitmaps[0], then loops until
// bit 1 of stateBits is set. Clicks and the Shift hint only put a number in currentPuzzle; the
// loop then passes it to sub_138_21e, which runs the part and brings the map back. The parts
// report through the same stateBits, so sub_138_21e clears a plain leave bit before the map's loop
// can see it.
const int16 kPuzzleMenu = 8;
const int16 kFirstPart = 81, kLastPart = 92, kFinalPart = 85;
const int16 kFinalTile = 81; // the chapter number that marks the tile of the final part
const int16 kMapLeft = 110, kMapTop = 26, kTileStep = 35, kMapRight = 424, kMapBottom = 342;
const uint16 kLeave = 1, kGameWon = 2048, kChapterPicked = 64;

Common::Rect rectOf(int16 top, int16 left, int16 bottom, int16 right) {
	return Common::Rect(left, top, right, bottom);
}

Common::Rect rectOf(const int16 (&r)[4]) {
	return rectOf(r[0], r[1], r[2], r[3]);
}

bool onMap(const Common::Point &p) {
	return p.x >= kMapLeft && p.x <= kMapRight && p.y >= kMapTop && p.y <= kMapBottom;
}

} // End of anonymous namespace

Common::U32String DravGame::metapuzzleString(int16 k) const {
	return basic->str((unsigned int)(stringBases[9] + k));
}

// A part number left in currentPuzzle from 81 to 92 makes the loop open that part after its first
// event, which is why the map's own menu is set up only when the number is 0. The saved story
// screen goes back on the way out, except after the game is won.
void DravGame::metapuzzleRun() {
	// A chapter's puzzle played last leaves its number behind; it names no part.
	if (currentPuzzle < kFirstPart || currentPuzzle > kLastPart)
		currentPuzzle = 0;
	if (metapuzzleStage == 1) {
		// Straight after the sun map: its screen and its saved story screen are taken over.
		metapuzzleStage = 666;
	} else {
		storyFlags = (int16)(storyFlags | 1);
		copyScreen(0, storyBackup);
		fillRect(295, 105, 312, 400, 0);
		fillRect(1, patOr, 20, 0, 342, 512);
		fillRect(20, 103, 342, 433, 2);
		// Nine tiles to a row: n = 11 gives row 1, column 1, drawn at x = 145, y = 61.
		for (int16 n = 1; n <= kSunMapCells; n++) {
			if ((uint)n >= pictures.size())
				break;
			const int16 r = (int16)((n - 1) / 9), c = (int16)((n - 1) % 9);
			basic->picture((int16)(kMapLeft + kTileStep * c), (int16)(kMapTop + kTileStep * r), pictures[n]);
		}
	}
	toolbox->PenNormal();
	toolbox->InitCursor();
	copyScreen(0, puzzleBitmaps[0]);
	if (currentPuzzle == 0)
		metapuzzleSetupMenu();

	// Bits or a key left from before would end the loop, or save, at its first round.
	stateBits = 0;
	keyChar = 0;
	while (!(stateBits & kLeave)) {
		getNextEvent(-1);
		if (event.what == mouseDown)
			metapuzzleOnClick();
		// The Toolbox sets btnState while the mouse button is up, so both hints start only with
		// the key held and the button released.
		if ((event.modifiers & (optionKey | btnState)) == (optionKey | btnState))
			metapuzzleOnOption();
		if ((event.modifiers & (shiftKey | btnState)) == (shiftKey | btnState))
			metapuzzleOnShift();
		if (currentPuzzle != 0)
			sub_138_21e();
		if (stateBits == 4)
			saveGame();
		if (keyChar == 32)
			setStateBits(kLeave);
	}

	puzzleActive = 0;
	// A win leaves at once: the menu, the story screen and currentPuzzle stay as the final part
	// left them.
	if (stateBits & kGameWon)
		return;
	// The handle has to be fetched first, since GetMHandle looks in the menu list and DeleteMenu
	// takes the menu off it without freeing it.
	if (MenuHandle menu = toolbox->GetMHandle(kPuzzleMenu)) {
		toolbox->DeleteMenu(kPuzzleMenu);
		toolbox->DisposeMenu(menu);
	}
	toolbox->DrawMenuBar();
	copyScreen(1, storyBackup);
	// With any of the bits 8, 16 or 32 set, currentPuzzle and the story flag are kept. Otherwise
	// both are cleared, and the page is drawn here unless a chapter was picked on the map.
	if (!(stateBits & (8 | 16 | 32))) {
		storyFlags = (int16)(storyFlags & ~1);
		currentPuzzle = 0;
		if (!(stateBits & kChapterPicked))
			storyRenderPage();
	}
	sub_128_61ec();
}

// Where regions overlap, the highest number wins because the search goes on after a hit. Region 7
// gives part 87; a click outside the regions leaves 0 and starts nothing.
void DravGame::metapuzzleOnClick() {
	currentPuzzle = 0;
	int16 hit = 0;
	for (int16 i = 1; i <= kMetapuzzleParts; i++)
		if (Toolbox::PtInRect(event.where, rectOf(metapuzzleRects[i])))
			hit = i;
	if (hit)
		currentPuzzle = (int16)(kFirstPart - 1 + hit);
}

// puzzleLoadContext and puzzleSaveContext bracket the part, which keeps its progress in
// puzzleContext between them. Parts 88 to 91 take the default branch.
void DravGame::sub_138_21e() {
	const int16 p = currentPuzzle;
	if (p < kFirstPart || p > kLastPart) {
		warning("DravGame::sub_138_21e: no part %d", p);
		currentPuzzle = 0;
		return;
	}
	const int16 region = (int16)(p - (kFirstPart - 1));
	toolbox->InvertRect(rectOf(metapuzzleRects[region]));
	puzzleLoadContext();
	puzzleSetupMenu();
	clearGridInfo();
	sub_128_61ec();

	switch (p) {
	case kFinalPart:
		fillRect(20, 0, 342, 512, 71);
		jumbleRun();
		break;
	case 81:
	case 82:
	case 83:
	case 84:
		jumbleRun();
		break;
	case 86:
		straightPathRun();
		break;
	case 87: {
		const int16 *r = metapuzzleRects[7];
		zoomRect(r[0], r[1], r[2], r[3], 20, 0, 342, 512, 1, patXor, 26);
		mazeRun();
		break;
	}
	case 92:
		metapuzzleWheel();
		break;
	default:
		metapuzzleSecretCode();
		break;
	}

	puzzleSaveContext();
	autoSaveGame();
	// The assignment drops all other bits. The result, 2049, is neither 0 nor 1, so the map is not
	// restored below and the map's loop ends.
	if (p == kFinalPart && puzzleCompletionStatus[kFinalPart] == 100)
		stateBits = kLeave | kGameWon;
	// The part ended (solved, or left with its menu's return item): back to the map.
	if (stateBits == 0 || stateBits == kLeave) {
		// A part leaves with the same bit that would end the map's loop, so it must be cleared
		// here. Other bits, such as 33 in all, stay and end the map too.
		stateBits = 0;
		currentPuzzle = 0;
		puzzleActive = 0;
		toolbox->PenNormal();
		copyScreen(1, puzzleBitmaps[0]);
		metapuzzleSetupMenu();
	}
	sub_128_61ec();
}

void DravGame::metapuzzleSetupMenu() {
	basic->menu(kPuzzleMenu, 0, 1, metapuzzleString(0));
	basic->menu(kPuzzleMenu, 1, 1, metapuzzleString(1));
	basic->menu(kPuzzleMenu, 2, 0, metapuzzleString(2));
	const int16 m = 24;
	uint16 item = 3;
	for (int i = moduleFirstLine[m]; i <= moduleLastLine[m]; i++, item++)
		basic->menu(kPuzzleMenu, item, 1, basic->index(0, i) + metapuzzleString(3));
}

// Each call shows the next region, so holding Option walks through them and starts again at 1
// after the last. The second inversion restores the pixels.
void DravGame::metapuzzleOnOption() {
	metapuzzleRegion = (int16)(metapuzzleRegion + 1);
	if (metapuzzleRegion < 0 || metapuzzleRegion > kMetapuzzleParts)
		metapuzzleRegion = 1;
	const Common::Rect r = rectOf(metapuzzleRects[metapuzzleRegion]);
	toolbox->InvertRect(r);
	delay(3);
	toolbox->InvertRect(r);
}

// Follows the pointer while Shift is held. metapuzzleHoverChapter is 0 while no tile is
// highlighted, and the box remembers which tile to invert back.
void DravGame::metapuzzleOnShift() {
	if (!onMap(event.where))
		return;
	int16 *box = secretCodeBox();
	metapuzzleHoverChapter = 0;
	while (event.modifiers & shiftKey) {
		getNextEvent(-1);
		if (!onMap(event.where)) {
			event.modifiers = 0;
			break;
		}
		// The limit of 8 matters at the bottom edge: y = 342 gives 316 / 35 = 9, one row too many.
		const int16 c = (int16)CLIP((event.where.x - kMapLeft) / kTileStep, 0, 8);
		const int16 r = (int16)CLIP((event.where.y - kMapTop) / kTileStep, 0, 8);
		// The table counts from 1: the point (200, 100) is column 2, row 2, entry 21.
		menuChapter = sunMapTarget[c + 9 * r + 1];
		if (menuChapter != metapuzzleHoverChapter) {
			// The old tile must be inverted back before the box is overwritten with the new one.
			if (metapuzzleHoverChapter > 0)
				toolbox->InvertRect(rectOf(box[0], box[1], box[2], box[3]));
			box[0] = (int16)(kMapTop + kTileStep * r);
			box[1] = (int16)(kMapLeft + kTileStep * c);
			box[2] = (int16)(box[0] + kTileStep);
			box[3] = (int16)(box[1] + kTileStep);
			toolbox->InvertRect(rectOf(box[0], box[1], box[2], box[3]));
			Common::U32String name;
			if (menuChapter == kFinalTile)
				name = metapuzzleString(17);
			else if (menuChapter <= kMaxChapters)
				name = chapterTitles[menuChapter];
			showStripMessage(name, 15);
			metapuzzleHoverChapter = menuChapter;
		}
		// Pressing the button picks the tile. The final tile opens part 85 through the map's loop;
		// another tile ends the loop with menuChapter holding the choice.
		if (!(event.modifiers & btnState)) {
			if (menuChapter == kFinalTile)
				currentPuzzle = kFinalPart;
			else
				setStateBits(kLeave | kChapterPicked);
			return;
		}
	}
	if (metapuzzleHoverChapter > 0) {
		toolbox->DrawMenuBar();
		toolbox->InvertRect(rectOf(box[0], box[1], box[2], box[3]));
		metapuzzleHoverChapter = 0;
	}
	toolbox->SetPort(storyPort);
	sub_128_61ec();
}

void DravGame::metapuzzleWheel() {
	const int16 *r = metapuzzleRects[12];
	for (int pass = 0; pass < 2; pass++)
		zoomRect(r[0], r[1], r[2], r[3], 110, 7, 256, 93, 1, patXor, 26);
	if (metapuzzleWheelPicture)
		basic->picture(6, 109, metapuzzleWheelPicture);
	menuClickMessage();
	waitForClick();
}

} // End of namespace Drav
