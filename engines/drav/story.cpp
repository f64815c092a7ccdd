// The story's pages and the chapter menus.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

// Size and face are set every time because drawing a page leaves the port with the face of its
// last line.
void DravGame::textStyle(int16 font, int16 mode) {
	toolbox->TextFont(font);
	toolbox->TextSize(12);
	toolbox->TextFace(0);
	toolbox->TextMode(mode);
}

// Sixteen chapters go to a menu, beginning with menu 3: chapter 16 is menu 3 item 16, chapter 17
// is menu 4 item 1. This must match the numbering in menuSetup.
void DravGame::chapterItem(int16 chapter, int16 &menu, int16 &item) {
	menu = (int16)((chapter - 1) / 16 + 3);
	item = (int16)(chapter - 16 * ((chapter - 1) / 16));
}

// A page number outside the tables is refused: the page is not drawn.
void DravGame::storyRenderPage() {
	const int16 p = storyNextPage;
	if (p < 0 || p > kMaxPages) {
		warning("DravGame::storyRenderPage: page %d out of range", p);
		return;
	}
	// For the page already on screen only the title row and its button are redrawn; the text area
	// stays.
	const bool newPage = p != storyRenderedPage;
	Common::SharedPtr<Graphics::ManagedSurface> &strip = puzzleBitmaps[0];

	if (newPage) {
		// A page of 13 lines or fewer leaves room above it for the end of the previous text. That
		// text is thinned with patBic, then its lower part is saved: for 10 lines, rows 215 to
		// 285, pasted back later at row 50.
		if (pageLines[p] <= 13 && storyTextTop >= 1) {
			fillRect(1, patBic, storyTextTop, 55, 285, 475);
			Common::Rect r;
			Toolbox::SetRect(r, 60, (int16)(65 + 15 * pageLines[p]), 470, 285);
			strip.reset(new Graphics::ManagedSurface(MAX<int16>(r.width(), 0), MAX<int16>(r.height(), 0)));
			Common::Rect whole(0, 0, r.width(), r.height());
			toolbox->CopyBits(toolbox->GetPort()->portBits, BitMap(strip.get()), r, whole, srcCopy, nullptr);
			storyCarryOver = 1;
		} else {
			storyCarryOver = 0;
		}
	}

	fillRect(295, 105, 312, 400, 0);
	currentChapter = pageChapter[p];
	// A chapter outside the tables reads entry 0, while currentChapter keeps the value found.
	const int16 c = currentChapter >= 0 && currentChapter <= kMaxChapters ? currentChapter : 0;

	// storyUnlockChapter sets bit 8; clearing it here makes the effect run once per unlocking.
	if (storyFlags & 8) {
		storyFlags = (int16)(storyFlags & ~8);
		screenZap(1, 0, 0, 0, 1, 0);
		screenZap(1, 0, 0, 0, 0, 0);
	}

	int16 titleX;
	// A chapter without a module has no button, so its title starts further left.
	if (chapterModule[c] < 1) {
		puzzleButtonShown = 0;
		titleX = 112;
	} else {
		const int16 status = puzzleCompletionStatus[c];
		drawPuzzleButton(Common::U32String(status == 99 ? "~" : status > 99 ? "*" : "?"));
		puzzleButtonShown = 1;
		titleX = 138;
	}
	textStyle(255, srcOr);
	toolbox->MoveTo(titleX, 307);
	toolbox->DrawString(chapterTitles[c].encode(Common::kMacRoman));
	if (!pageSuffix[p].empty()) {
		textStyle(250, srcOr);
		toolbox->DrawString(pageSuffix[p].encode(Common::kMacRoman));
	}

	if (!newPage)
		return;

	textStyle(250, srcOr);
	fillRect(47, 55, 287, 475, 0);
	if (storyCarryOver && strip) {
		Common::Rect whole(0, 0, strip->w, strip->h);
		Common::Rect dst = whole;
		Toolbox::OffsetRect(dst, 60, 50);
		toolbox->CopyBits(BitMap(strip.get()), toolbox->GetPort()->portBits, whole, dst, srcCopy, nullptr);
	}

	// Text is aligned to the bottom: 10 lines begin at baseline 135 and end at 270. Up to 14 lines
	// leave room for the separator one row above.
	int16 y = (int16)(285 - 15 * pageLines[p]);
	debugC(5, kDebugTables, "DravGame::storyRenderPage: storyNextPage %d, lines %d", p, pageLines[p]);
	if (pageLines[p] > 14) {
		storyTextTop = (int16)(y - 15);
	} else {
		toolbox->MoveTo(250, (int16)(y - 15));
		toolbox->DrawString(Common::U32String(U"\u221e").encode(Common::kMacRoman));
		storyTextTop = (int16)(y - 30);
	}

	toolbox->MoveTo(65, y);
	for (int i = MAX<int16>(pageFirstLine[p], 0); i <= pageLastLine[p] && i <= kMaxStoryLines; i++) {
		toolbox->TextFace(lineFace[i]);
		toolbox->DrawString(basic->indexRaw(0, (int16)i));
		// An entry whose break is not 1 leaves the pen where it is, so one row can be built from
		// pieces in different faces.
		if (lineBreak[i] == 1) {
			y = (int16)(y + 15);
			toolbox->MoveTo(65, y);
		}
	}
	storyRenderedPage = p;
}

void DravGame::menuSetup() {
	currentChapter = 0;
	stateBits = 0;
	int16 chapter = 0;
	for (int16 m = 3; m <= 7; m++) {
		const byte glyph = (byte)(m + 125);
		basic->menu(m, 0, 1,
		                    Common::U32String("-") + Common::U32String(Common::String((const char *)&glyph, 1), Common::kMacRoman) +
		                        Common::U32String("-"));
		for (int16 k = 1; k <= 16; k++) {
			chapter++;
			// The text passes through menuPieces, so a semicolon in a title would split it and
			// shift the items after it.
			Common::U32String text = chapterTitles[chapter] + Common::U32String(puzzleCompletionStatus[chapter] == 99 ? " ~ " : " ");
			if (chapter == 1)
				text = Common::U32String("/M") + text;
			// The low two bits of puzzleFlags serve directly as the item's state: 0 disabled, 1
			// enabled, 2 checked.
			basic->menu(m, k, (int16)(puzzleFlags[chapter] & 3), text);
		}
	}
	// The menus were removed from the bar before (New, Open) or never shown (start-up): the bar
	// shows the ones just built.
	toolbox->DrawMenuBar();

	fillRect(30, 55, 50, 200, 0);
	fillRect(47, 55, 287, 475, 0);
	textStyle(250, srcOr);
	storyTextTop = 45;
	// The first fifteen lines stand for page 1, which the page routine then leaves on the
	// screen: lines past page 1's last belong to the pages after it and are not drawn.
	const int16 lastLine = MIN<int16>(15, pageLastLine[1]);
	for (int i = 1; i <= lastLine; i++) {
		toolbox->MoveTo(65, (int16)(45 + 15 * i));
		toolbox->DrawString(basic->indexRaw(0, i));
	}
	keepScreen(toolbox->GetPort(), true, storyBackup);

	// With page 1 marked as drawn, a story resumed on a later page treats these lines as its
	// previous text and may carry their end over.
	storyRenderedPage = 1;
	storyRenderPage();

	if (storyFlags & 1)
		setStateBits(currentPuzzle < 1 || currentPuzzle > 80 ? 256 : 128);
	else
		cursorExplodingWatch();

	menuToggleSound();
	// Empty text changes only the state; if the menu lacks the item, the call warns and changes
	// nothing.
	basic->menu(2, 7, metapuzzleStage != 0 ? 1 : 0, Common::U32String());
	basic->menu(1, 4, puzzleCompletionStatus[85] > 99 ? 1 : 0, Common::U32String());
}

void DravGame::storyUnlockChapter() {
	if (currentChapter < 0 || currentChapter > kMaxChapters)
		return;
	const int16 t = chapterUnlocks[currentChapter];
	// A chapter whose low two bits are set is already open and is left alone.
	if (t < 1 || t > kMaxChapters || (puzzleFlags[t] & 3))
		return;
	storyNextPage = 0;
	storyFlags = (int16)(storyFlags | 8);
	for (int i = 1; i <= pageCount && i <= kMaxPages; i++) {
		if (pageChapter[i] == t) {
			pageVisible[i] = 1;
			if (!storyNextPage)
				storyNextPage = i;
		} else if (pageChapter[i] > t) {
			// Stopping here relies on pages being stored in ascending chapter order.
			break;
		}
	}
	currentChapter = pageChapter[storyNextPage];

	// A chapter that unlocks nothing further gets a plain item and status 100 at once; others get
	// a check mark. The low bits were 0, so the flags gain exactly 5 or 6.
	int16 mark = 2;
	if (chapterUnlocks[t] == 0) {
		mark = 1;
		puzzleCompletionStatus[t] = 100;
	}
	puzzleFlags[t] = (int16)(puzzleFlags[t] | (mark + 4));
	int16 menuNo, item;
	chapterItem(t, menuNo, item);
	basic->menu(menuNo, item, mark, Common::U32String());
}

void DravGame::sub_128_21c8() {
	setStateBits(currentChapter == 1 && metapuzzleStage > 0 ? 256 : 128);
}

void DravGame::sub_128_3744() {
	for (int16 m = 3; m <= 7; m++) {
		// The handle is fetched first because DeleteMenu takes the menu off the list that
		// GetMHandle searches.
		MenuHandle menu = toolbox->GetMHandle(m);
		toolbox->DeleteMenu(m);
		if (menu)
			toolbox->DisposeMenu(menu);
	}
	toolbox->DrawMenuBar();
}

} // End of namespace Drav
