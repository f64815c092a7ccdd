// The main loop of the game: the story screen's zones, pages and puzzle button, the chapter
// selection and the requests of the state word.

#include "graphics/pixelformat.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

Common::SharedPtr<Graphics::ManagedSurface> workBitmap() {
	Common::SharedPtr<Graphics::ManagedSurface> s(new Graphics::ManagedSurface());
	s->create(512, 342, Graphics::PixelFormat::createFormatCLUT8());
	return s;
}

} // End of anonymous namespace

void DravGame::dravRun() {
	currentChapter = 0;
	metapuzzleStage = 0;
	menusLocked = false;
	hidePlayfieldOnMenu = false;
	autoSaving = false;
	memset(patterns, 0, sizeof(patterns));

	storyBackup = workBitmap();
	puzzleBitmaps[0] = workBitmap();
	puzzleBitmaps[1] = workBitmap();
	puzzleBitmaps[2] = workBitmap();
	rowBitmap = workBitmap();
	cornerBitmap = workBitmap();
	modalBackup = workBitmap();

	basic->unk_331(56000, 0);
	basic->unk_331(7000, 1);
	basic->unk_331(7000, 2);

	clipRect = Common::Rect(0, 20, 512, 342);
	basic->unk_44(0);
	sub_129_068();

	// The loop ends only when 32 stands alone. With 36 (32 and 4) saveGame still runs before this
	// test is made again.
	while (stateBits != 32) {
		do {
			getNextEvent(-1);
			// The zone is worked out before the mouseDown test because sub_128_1f76 takes its page
			// direction from pointerZone.
			pointerZone = zoneAt(event.where);
			if (pointerZone != zoneCursor) {
				zoneCursor = pointerZone;
				setZoneCursor(pointerZone);
			}
			if (event.what == mouseDown)
				sub_128_1f76();
			// The corner needs no click: having the pointer there is enough to request puzzleRun.
			if (inChapter16Corner(event.where))
				setStateBits(128);
			if (metapuzzleStage != 0 && keyChar == 32)
				setStateBits(256);
		} while (stateBits == 0);

		// Each test reads stateBits afresh, so a bit set by one handler is served in the same pass
		// if its test comes further down, and otherwise in a later one.
		if (stateBits & 1)
			clearStateBits(1);
		if (stateBits & 4)
			saveGame();
		if (stateBits & 8)
			newGame();
		if (stateBits & 16)
			openGame();
		if (stateBits & 2048)
			metapuzzleComplete();
		if (stateBits & 64)
			menuChapterSelect();
		if (stateBits & 512)
			sub_128_1f44();
		if (stateBits & 128)
			puzzleRun();
		if (stateBits & 256)
			metapuzzleRun();
		if (stateBits & 1024)
			printStory();
	}

	sub_128_1f1e();
	basic->unk_158();
	basic->unk_4();
	sub_128_1ef8();
	markMenuBarDirty();
}

// The result is also the page step used by sub_128_20d0: (300, 250) gives -1, (300, 300) gives 1
// and (100, 300) gives 0.
int16 DravGame::zoneAt(const Common::Point &pt) const {
	if (pt.x <= 140 || pt.y <= 219)
		return 0;
	return pt.y <= 285 ? -1 : 1;
}

bool DravGame::inChapter16Corner(const Common::Point &pt) const {
	return currentChapter == 16 && puzzleCompletionStatus[16] <= 99 && pt.y > 275 && pt.x < 140;
}

void DravGame::setZoneCursor(int16 zone) {
	if (zone == 1)
		toolbox->SetCursor(cursors[1]);
	else if (zone == -1)
		toolbox->SetCursor(cursors[2]);
	else if (storyFlags & 2)
		toolbox->SetCursor(cursors[16]);
	else
		toolbox->InitCursor();
}

void DravGame::sub_128_1ef8() {
	toolbox->SetPort(menuBarPort);
	fillRect(0, 0, 20, screenWidth, 2);
	toolbox->SetPort(storyPort);
}

// InitCursor resets the hide count, so the single HideCursor after it leaves the cursor hidden
// exactly one level deep.
void DravGame::sub_128_1f1e() {
	toolbox->InitCursor();
	toolbox->HideCursor();
	screenZap(1, 1, 0, 1, 1, 1);
}

void DravGame::sub_128_1f44() {
	sub_128_61ec();
	storyRenderedPage = 0;
	clearStateBits(512);
	sub_128_5fea();
	copyScreen(1, storyBackup);
	storyRenderPage();
	toolbox->SetPort(storyPort);
}

// Fills the four strips around the play area, then draws two nested frames. With areaLeft 64 the
// left strip ends at 61, the outer frame line is at 62 and the inner one at 63, next to the area.
void DravGame::sub_128_5fea() {
	if (!bordered)
		return;
	toolbox->SetPort(menuBarPort);
	toolbox->PenNormal();
	fillRect(20, 0, screenHeight, (int16)(areaLeft - 3), 2);
	fillRect(20, 0, (int16)(areaTop + 17), screenWidth, 2);
	fillRect(20, (int16)(areaLeft + 515), screenHeight, screenWidth, 2);
	fillRect((int16)(areaTop + 345), 0, screenHeight, screenWidth, 2);
	toolbox->PenPat(pattern(1));
	toolbox->FrameRect(Common::Rect((int16)(areaLeft - 2), (int16)(areaTop + 18), (int16)(areaLeft + 514), (int16)(areaTop + 344)));
	toolbox->PenPat(pattern(2));
	toolbox->FrameRect(Common::Rect((int16)(areaLeft - 1), (int16)(areaTop + 19), (int16)(areaLeft + 513), (int16)(areaTop + 343)));
	toolbox->PenNormal();
	markMenuBarDirty();
	toolbox->SetPort(storyPort);
}

// btnState is set while the button is up, so holding the button in a zone keeps turning pages,
// paced by the 10-tick delay. pointerZone is not updated in the loop, so moving the pointer does
// not change direction.
void DravGame::sub_128_1f76() {
	if (pointerZone != 0) {
		do {
			tickMarker = toolbox->TickCount();
			sub_128_20d0();
			delayFromMarker(10);
			// Dropping queued events first lets the next call report the button's present state
			// instead of an old event.
			toolbox->FlushEvents(everyEvent);
			toolbox->GetNextEvent(everyEvent, event);
			toolbox->GlobalToLocal(event.where);
			eventWhere = event.where;
			eventTaken = 1;
		} while (!(event.modifiers & btnState) && event.what != kHostQuitEvt && event.what != kHostReturnToLauncherEvt);
		if (event.what == kHostQuitEvt || event.what == kHostReturnToLauncherEvt)
			menuQuit();
		return;
	}
	if (inChapter16Corner(event.where) || puzzleButtonShown == 0)
		return;
	if (puzzleButtonRect.contains(event.where))
		sub_128_2078();
}

// Steps over hidden pages: from 4 with zone 1 and page 5 hidden it draws 6. Passing either end
// clamps storyNextPage and draws nothing. pointerZone must not be 0, or the loop could stay on a
// hidden page for ever.
void DravGame::sub_128_20d0() {
	for (;;) {
		storyNextPage = (int16)(storyNextPage + pointerZone);
		if (storyNextPage <= 0) {
			storyNextPage = 1;
			return;
		}
		if (storyNextPage > pageCount) {
			storyNextPage = pageCount;
			return;
		}
		if (storyNextPage <= kMaxPages && pageVisible[storyNextPage] != 0) {
			storyRenderPage();
			return;
		}
	}
}

void DravGame::sub_128_2078() {
	// Inverting the same shape twice restores it, so the button needs no saved background.
	toolbox->InvertRoundRect(puzzleButtonRect, 8, 7);
	waitForMouseUp();
	toolbox->InvertRoundRect(puzzleButtonRect, 8, 7);
	if (puzzleButtonRect.contains(event.where))
		sub_128_21c8();
}

void DravGame::menuChapterSelect() {
	clearStateBits(64);
	// The scan starts at the page numbered like the chapter, which relies on no chapter beginning
	// before that page. When nothing matches, storyNextPage keeps its value.
	for (int p = MAX<int16>(menuChapter, 1); p <= pageCount && p <= kMaxPages; p++) {
		if (pageChapter[p] == menuChapter) {
			storyNextPage = p;
			break;
		}
	}
	if (storyNextPage >= 0 && storyNextPage <= kMaxPages)
		currentChapter = pageChapter[storyNextPage];
	// Flag 4 is used up here, so the jump straight into the chapter's puzzle happens once; a
	// chapter without a module falls through to drawing the story page.
	if (storyFlags & 4) {
		storyFlags = (int16)(storyFlags & ~4);
		if (currentChapter >= 0 && currentChapter <= kMaxChapters && chapterModule[currentChapter] > 0) {
			sub_128_21c8();
			return;
		}
	}
	storyRenderPage();
}

void DravGame::thothHidePlayfield() {
	copyScreen(0, puzzleBitmaps[0]);
	if (rewardPicture)
		basic->picture(0, 20, rewardPicture);
}

void DravGame::thothShowPlayfield() {
	// Saves only when 4 is the sole request. columns is raised to at least 1 before it is encoded
	// into puzzleContext, which must be ready when saveGame runs.
	if (stateBits == 4) {
		if (gridInfo.columns < 1)
			gridInfo.columns = 1;
		puzzleContext = basic->encodeInt((uint16)gridInfo.columns);
		saveGame();
	}
	// Tested after the save, so a bit 1 set meanwhile also skips the wait and the copy.
	if (!(stateBits & 1)) {
		waitForMouseUp();
		copyScreen(1, puzzleBitmaps[0]);
	}
}

} // End of namespace Drav
