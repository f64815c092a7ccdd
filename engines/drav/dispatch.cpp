// Puzzle dispatch and chapter status: what a puzzle has reached lives in the story's tables
// between runs and in puzzleState and puzzleContext while it runs.

#include <stdarg.h>

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

namespace {

// INDEX$ table numbers: table 2 keeps each puzzle's context under the puzzle's number, table 1 is
// emptied in the closing steps of a run.
const int16 kProgressTable = 2;
const int16 kScratchTable = 1;
const int16 kPuzzleMenu = 8;
const int16 kFirstOfFour = 65; // solving it opens the chapters after it at once
const int16 kQuestChapter = 52;

// The modules' entries by module number.
const DravGame::ModuleEntry kModuleEntries[] = {
	nullptr,
	&DravGame::jumbleRun, &DravGame::jumbleRun, &DravGame::jumbleRun, &DravGame::jumbleRun, // 1 to 4
	&DravGame::wordSearchRun,                                                                // 5
	&DravGame::jigsawRun,                                                                    // 6
	&DravGame::polyominoRun,                                                                 // 7
	&DravGame::revealRun,                                                                    // 8
	&DravGame::sentenceRun,                                                                  // 9
	&DravGame::mazeRun,                                                                      // 10
	&DravGame::jumbleRun,                                                                    // 11
	&DravGame::sunMapRun,                                                                    // 12
	&DravGame::cardsRun,                                                                     // 13
	&DravGame::highPriestessRun,                                                             // 14
	&DravGame::deathRun,                                                                     // 15
	&DravGame::shipsRun,                                                                     // 16
	&DravGame::humbugRun,                                                                    // 17
	&DravGame::justiceRun,                                                                   // 18
	&DravGame::hermitRun,                                                                    // 19
};

// Zooms of chapters whose puzzle looks different at some statuses: the growing rectangle from
// the puzzle button in a pattern and a pen mode of their own (0 is copy).
const struct {
	// Both status bounds are inclusive, and 32767, the largest int16, means no upper limit. The
	// ranges of one chapter do not overlap, so at most one row applies.
	int16 chapter, lowest, highest, pattern, penMode;
} kZoomOverrides[] = {
	{ kQuestChapter, 2, 2, 2, 10 },
	{ kQuestChapter, 3, 3, 3, 0 },
	{ kQuestChapter, 4, 32767, 71, 0 },
	{ 23, 99, 99, 2, 10 },
	{ 63, 99, 99, 3, 0 },
	{ 72, 99, 99, 71, 0 },
};

// The handle is fetched first because the lookup goes through the menu bar, and the menu leaves
// the bar before it is disposed of, so the bar never refers to a freed menu. An absent menu is
// ignored.
void removeMenu(Graphics::MacToolbox::Toolbox &toolbox, int16 id) {
	Graphics::MacToolbox::MenuHandle menu = toolbox.GetMHandle(id);
	if (!menu)
		return;
	toolbox.DeleteMenu(id);
	toolbox.DisposeMenu(menu);
}

} // End of anonymous namespace

// The puzzle number comes from the game file too; one outside the tables has no context.
static bool inTables(const char *routine, int16 puzzle) {
	if (puzzle >= 1 && puzzle <= DravGame::kMaxChapters)
		return true;
	warning("DravGame::%s: no puzzle %d", routine, puzzle);
	return false;
}

// A stored 100 is loaded as 101, so replaying a solved puzzle saves 101 and puzzleRun does not
// open its chapters a second time. With a bad puzzle number the state stays 0 and the context
// empty.
void DravGame::puzzleLoadContext() {
	puzzleState = 0;
	puzzleContext.clear();
	if (!inTables("puzzleLoadContext", currentPuzzle))
		return;
	puzzleState = puzzleCompletionStatus[currentPuzzle];
	if (puzzleState == 100)
		puzzleState = 101;
	puzzleContext = basic->indexRaw(kProgressTable, currentPuzzle);
	debugC(5, kDebugTables, "puzzleLoadContext: loading puzzle %d context, state %d, size %d", currentPuzzle,
	       puzzleState, (int)puzzleContext.size());
	debugHexDump(puzzleContext);
}

// The message is formatted first and passed on through "%s", so a percent sign in the finished
// text is not read as a format again.
void DravGame::storedProgressWarning(const char *s, ...) {
	va_list va;
	va_start(va, s);
	const Common::String text = Common::String::vformat(s, va);
	va_end(va);
	Common::fileWarning(gameFileName.encode(), "%s", text.c_str());
}

void DravGame::puzzleSaveContext() {
	if (!inTables("puzzleSaveContext", currentPuzzle))
		return;
	puzzleCompletionStatus[currentPuzzle] = puzzleState;
	basic->indexRawSet(puzzleContext, kProgressTable, currentPuzzle);
	debugC(5, kDebugTables, "puzzleSaveContext: saving puzzle %d context, state %d, size %d", currentPuzzle,
	       puzzleState, (int)puzzleContext.size());
	debugHexDump(puzzleContext);
}

// Module 0 and numbers outside the table give null, which puzzleRun reports instead of calling.
DravGame::ModuleEntry DravGame::moduleEntry(int16 module) {
	if (module < 0 || module >= (int16)ARRAYSIZE(kModuleEntries))
		return nullptr;
	return kModuleEntries[module];
}

// Runs the current chapter's puzzle from start to finish. The module reports back through
// puzzleState, puzzleContext and stateBits; the steps after it store the result, restore the
// scroll and open what the new status has earned.
void DravGame::puzzleRun() {
	const int16 chapter = currentChapter;
	stateBits = 0;
	if (chapter < 1 || chapter > kMaxChapters) {
		warning("DravGame::puzzleRun: no chapter %d", chapter);
		return;
	}
	fillRect(295, 105, 312, 400, 0);
	puzzleActive = 0;
	puzzleButtonShown = 0;
	zoneCursor = 10;
	currentPuzzle = chapter;
	storyFlags = (int16)(storyFlags | 1);
	toolbox->InitCursor();
	copyScreen(0, storyBackup);
	// currentPuzzle must be set by now, as the zoom reads it. The zoom takes its status straight
	// from the table, since the context is loaded only later.
	if (chapterZoomPreset[chapter] > 0)
		sub_128_41d8();
	puzzleSetupMenu();
	clearGridInfo();
	sub_128_61ec();
	puzzleLoadContext();
	if (isDemo)
		basic->menu(2, 1, 0, Common::U32String());

	// The trace prints one less than the table's module number: module 5, the word search, appears
	// as 4.
	const int16 module = chapterModule[chapter];
	debugC(5, kDebugTables, "puzzleRun: chapter 0x%x, puzzle module %d", chapter, module - 1);
	if (const ModuleEntry entry = moduleEntry(module))
		(this->*entry)();
	else
		warning("%s: broke out of switch", "puzzleRun");
	sub_128_5fea();
	// The sun map has just been solved: the metapuzzle follows.
	if (metapuzzleStage == 1) {
		setStateBits(256);
		return;
	}

	// The demo's puzzles can be solved again; the story goes on with another chapter's page.
	bool demoSolved = false;
	// A solved demo puzzle goes back to 0 before it is saved, so the unlocking and autosave below
	// are passed over. The search starts at the page shown and takes the first visible page of
	// another chapter, or page 1 when there is none.
	if (isDemo) {
		basic->menu(2, 1, 1, Common::U32String());
		if (puzzleState > 98) {
			puzzleState = 0;
			puzzleContext.clear();
			storyFlags = (int16)(storyFlags | 8);
			demoSolved = true;
			int16 next = 0;
			for (int p = MAX<int16>(storyRenderedPage, 1); p <= pageCount && p <= kMaxPages && !next; p++)
				if (pageVisible[p] && pageChapter[p] != chapter)
					next = p;
			storyNextPage = next == 0 || next == storyRenderedPage ? 1 : next;
		}
	}
	puzzleSaveContext();

	// Bit 32 leaves the screen and the puzzle menu as the module left them.
	if (!(stateBits & 32)) {
		toolbox->PenNormal();
		copyScreen(1, storyBackup);
		removeMenu(*toolbox, kPuzzleMenu);
		toolbox->DrawMenuBar();
	}
	basic->indexClear(kScratchTable);

	// A status above 100 is a puzzle played again: nothing opens, nothing is saved.
	const int16 status = puzzleCompletionStatus[chapter];
	if (status == 99) {
		storyUnlockChapter();
		autoSaveGame();
	} else if (status == 100) {
		// Trades flag 2 for flag 1 and keeps the rest: 6 becomes 5.
		if (puzzleFlags[chapter] & 2)
			puzzleFlags[chapter] = (int16)((puzzleFlags[chapter] & ~2) | 1);
		if (chapter == kFirstOfFour) {
			for (int16 j = 1; j <= 5; j++)
				basic->menu(7, (uint16)j, 1, Common::U32String());
			// j runs over menu items, so the index is 64 + j: items 2 to 5 stand for chapters 66
			// to 69.
			for (int16 j = 2; j <= 5; j++)
				puzzleFlags[kFirstOfFour - 1 + j] = (int16)(puzzleFlags[kFirstOfFour - 1 + j] | 5);
			// Zero means not found yet, so the first page of chapter 66 wins and later ones do not
			// replace it.
			storyNextPage = 0;
			for (int p = 1; p <= pageCount && p <= kMaxPages; p++) {
				if (pageChapter[p] <= kFirstOfFour || pageChapter[p] > kFirstOfFour + 4)
					continue;
				pageVisible[p] = 1;
				if (pageChapter[p] == kFirstOfFour + 1 && !storyNextPage)
					storyNextPage = p;
			}
			storyFlags = (int16)(storyFlags | 8);
		} else {
			int16 menuNo, item;
			chapterItem(chapter, menuNo, item);
			basic->menu((uint16)menuNo, (uint16)item, 1, Common::U32String());
			storyUnlockChapter();
		}
		// Saving comes last so that the newly opened chapters and pages are already in the tables.
		autoSaveGame();
	}

	puzzleActive = 0;
	// The module may have left another port current; the page below has to be drawn in the
	// story's.
	toolbox->SetPort(storyPort);
	// Bits 8, 16 and 32 each keep the story from resuming here. Bit 64 lets it resume but without
	// drawing the page.
	if (!(stateBits & (8 | 16 | 32))) {
		storyFlags = (int16)(storyFlags & ~1);
		if (!(stateBits & 64))
			storyRenderPage();
	}
	sub_128_61ec();
	if (demoSolved)
		demoPuzzleComplete();
}

// Rebuilds the menu from nothing: item 0 is the title, 1 the way back, 2 a divider, and the
// module's text lines follow from 3.
void DravGame::puzzleSetupMenu() {
	removeMenu(*toolbox, kPuzzleMenu);
	const int16 p = currentPuzzle;
	if (!inTables("puzzleSetupMenu", p))
		return;
	basic->menu(kPuzzleMenu, 0, 1, chapterTitles[p]);
	const char *back = "/RReturn to Scroll  ";
	if (p == kQuestChapter || p == kQuestChapter + 1)
		back = "/RRun for your life@  ";
	else if (p > 80)
		back = "/RReturn to Map  ";
	basic->menu(kPuzzleMenu, 1, 1, Common::U32String(back));

	const int16 m = chapterModule[p];
	// A module whose last line lies before its first has no text, and the menu then ends after the
	// way back.
	if (m < 0 || m > kMaxModules || moduleLastLine[m] < moduleFirstLine[m])
		return;
	basic->menu(kPuzzleMenu, 2, 0, Common::U32String("-"));
	int item = 3;
	for (int i = moduleFirstLine[m]; i <= moduleLastLine[m]; i++, item++) {
		// The eighth line of puzzle 7, item 10, is composed here so that the points it names match
		// cardsWinScore; other lines come from INDEX$ table 0.
		Common::U32String text;
		if (p == 7 && i == moduleFirstLine[m] + 7)
			text = Common::U32String(U"\u2022") +
			       Common::U32String(Common::String::format(" The first player to earn over %d points wins the game.",
			                                                (int)cardsWinScore));
		else
			text = basic->index(0, (int16)i);
		// The added spaces also keep the text from being empty, which the MENU statement would
		// take as a change of state only.
		text += Common::U32String("  ");
		basic->menu(kPuzzleMenu, (uint16)item, 1, text);
	}
}

// Draws the zoom for currentPuzzle from a working copy of its preset, so the overrides below never
// alter the preset itself.
void DravGame::sub_128_41d8() {
	const int16 c = currentPuzzle;
	if (!inTables("sub_128_41d8", c))
		return;
	const int16 preset = chapterZoomPreset[c];
	if (preset < 0 || preset > kMaxZoomPresets) {
		warning("DravGame::sub_128_41d8: no zoom preset %d", preset);
		return;
	}
	memcpy(zoomParams, zoomPresets[preset], sizeof(zoomPresets[preset]));
	const int16 status = puzzleCompletionStatus[c];
	// From status 4 on, the quest chapter shows no zoom while metapuzzleStage is set.
	if (c == kQuestChapter && status > 3 && metapuzzleStage != 0)
		return;
	bool overridden = false;
	for (const auto &o : kZoomOverrides) {
		if (o.chapter == c && status >= o.lowest && status <= o.highest) {
			zoomParams[0] = 0;
			zoomParams[1] = o.pattern;
			zoomParams[2] = o.penMode;
			overridden = true;
		}
	}
	// Chapter 72 uses pattern 49 except at status 99, where the override has already chosen 71.
	if (c == 72 && !overridden)
		zoomParams[1] = 49;
	storyDrawZoom();
}

} // End of namespace Drav
