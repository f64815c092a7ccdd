// The about box, the Sound item, the prologue and finale from the Apple menu, the end of the
// game and the screens of the demonstration edition.

#include "common/str.h"

#include "drav/game.h"
#include "drav/prologue.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Entries of the edition's table of string bases that the texts here count from.
enum {
	kAboutClosingEntry = 0,
	kAboutEntry = 1,
	kDemoScreensEntry = 19,
	kDemoSolvedEntry = 20
};

// Chapters counted by the about box: those opened among 1 to 81, those with an unsolved
// puzzle among 2 to 80.
const int16 kCountedChapters = 81;
const int16 kFinalPuzzle = 85;

// The Sound item's mark while sound is on; state 1 is an enabled item without a mark.
const uint16 kSoundMark = 134;

Common::U32String quoted(const Common::U32String &s) {
	return Common::U32String("\"") + s + Common::U32String("\"");
}

// "%s %d%s" of the game's counting lines.
Common::U32String counted(const Common::U32String &before, int16 n, const Common::U32String &after) {
	return before + Common::U32String(Common::String::format(" %d", n)) + after;
}

// A single-precision product, truncated, as the game's arithmetic gives it.
int16 scaled(float factor, int16 n) {
	return (int16)(factor * (float)n);
}

// The program's text k of a group of strings: the string numbered the entry's base plus k.
Common::U32String programText(const DravGame &game, int entry, int16 k) {
	return game.basic->str((unsigned int)(game.stringBases[entry] + k));
}

} // End of anonymous namespace

int16 DravGame::aboutLines() {
	auto s = [this](int16 k) { return programText(*this, kAboutEntry, k); };
	messageLines[0] = quoted(gameFileName.empty() ? s(0) : gameFileName) + Common::U32String(" in progress");
	messageLines[1] = s(3);

	if (metapuzzleStage != 0) {
		messageLines[2] = s(18);
		messageLines[3] = s(19);
		if (puzzleCompletionStatus[kFinalPuzzle] > 99) {
			messageLines[4] = Common::U32String("The Book of Thoth is solved.");
			return 5;
		}
		messageLines[4] = s(20);
		messageLines[5] = s(21);
		return 6;
	}

	int16 remaining = kCountedChapters;
	for (int16 c = 1; c <= kCountedChapters; c++)
		if (puzzleFlags[c] & 3)
			remaining--;
	int16 open = 0;
	for (int16 c = 2; c <= kCountedChapters - 1; c++)
		if (chapterModule[c] > 0 && puzzleCompletionStatus[c] <= 98)
			open++;
	messageLines[2] = s(4);
	messageLines[3] = remaining == 1 ? s(5) : counted(s(6), remaining, s(7));
	messageLines[4] = s(8);
	messageLines[5] = open == 1 ? s(9) : counted(s(10), open, s(11));
	return 6;
}

void DravGame::menuAbout() {
	const int16 count = aboutLines();

	enterModal(false);
	textStyle(250, srcOr);
	int16 w = 0;
	for (int i = 0; i < count; i++)
		w = MAX<int16>(w, toolbox->StringWidth(messageLines[i].encode(Common::kMacRoman)));
	w = (int16)(w / 2 + 15);
	const int16 h = (int16)((17 * count + 13) / 2);

	Common::Rect box;
	Toolbox::SetRect(box, (int16)(245 - w), (int16)(110 - h), (int16)(267 + w), (int16)(207 + h));
	frameModalBox(box, 0);

	Common::Rect iconRect;
	Toolbox::SetRect(iconRect, 181, (int16)(130 - h), 213, (int16)(162 - h));
	if (aboutIcon)
		toolbox->PlotIcon(iconRect, aboutIcon);
	toolbox->MoveTo(222, (int16)(140 - h));
	toolbox->DrawString("the drav's gambol");

	const int16 top = (int16)(190 - h);
	for (int i = 0; i < count; i++)
		drawTextCenter(messageLines[i], (int16)(top + 17 * i));

	textStyle(252, srcOr);
	toolbox->TextSize(9);
	drawTextCenter(basic->str((unsigned int)stringBases[kAboutClosingEntry]), (int16)(top + 17 * (count - 1) + 14));

	waitModalClick();
	leaveModal();
}

void DravGame::menuToggleSound() {
	basic->menu(2, 6, soundOn ? kSoundMark : 1, Common::U32String());
}

namespace {

// The player lives for one showing; its Toolbox and run-time are its own, the screen it is
// handed is what it starts from.
void playCinematic(DravGame &game, bool finale) {
	game.copyScreen(0, game.modalBackup);
	{
		DravPrologue player(game.version, game.stringBases);
		player.run(finale, game.modalBackup);
	}
	game.copyScreen(1, game.modalBackup);
	game.toolbox->DrawMenuBar();
}

} // End of anonymous namespace

void DravGame::menuPrologue() {
	playCinematic(*this, false);
}

void DravGame::menuFinale() {
	playCinematic(*this, true);
}

void DravGame::metapuzzleComplete() {
	if (bordered) {
		sub_128_1ef8();
	} else {
		toolbox->SetPort(menuBarPort);
		fillRect(0, 0, 20, 512, 71);
		toolbox->SetPort(storyPort);
	}
	markMenuBarDirty();

	autoSaveGame();

	toolbox->InitCursor();
	cursorVisible = true;
	toggleMouseCursor(false);
	toolbox->SetPort(storyPort);
	const int16 top = bordered ? 20 : 0;
	const int16 middle = bordered ? 181 : 171;

	// The story shrinks toward the middle in 24 frames.
	Common::SharedPtr<Graphics::ManagedSurface> shrinking;
	basic->get(1, (int16)(top + 1), 512, 341, shrinking, false);
	for (int16 n = 10; n <= 240; n = (int16)(n + 10)) {
		tickMarker = toolbox->TickCount();
		const int16 dy = scaled(0.6f, n);
		basic->put(n, (int16)(top + dy), (int16)(512 - n), (int16)(342 - dy), shrinking, srcCopy);
		delayFromMarker(15);
	}
	delay(60);

	// A widening inversion from the middle, then the last rectangle flashes.
	Common::Rect last;
	for (int16 i = 1; i <= 256; i++) {
		tickMarker = toolbox->TickCount();
		const int16 dy = scaled(0.7f, i);
		Toolbox::SetRect(last, (int16)(256 - i), (int16)(middle - dy), (int16)(256 + i), (int16)(middle + dy));
		toolbox->InvertRect(last);
		if (i % 5 == 0)
			delayFromMarker(1);
	}
	for (int k = 0; k < 15; k++) {
		tickMarker = toolbox->TickCount();
		toolbox->InvertRect(last);
		delayFromMarker(1);
	}

	static const char *const kLines[] = { "What's this?", "More evil treachery afoot?",
	                                      "Has not the drav gained the gift of wisdom?", "",
	                                      "Congratulations!", "You may now view the finale.", "Okay" };
	const int16 count = (int16)ARRAYSIZE(kLines);
	for (int i = 0; i < count; i++)
		messageLines[i] = Common::U32String(kLines[i]);
	showChoiceModal(250, (int16)(count - 2), 1, false, true);

	clearStateBits(2048);
	menuChapter = 1;
	setStateBits(64);
	basic->menu(1, 4, 1, Common::U32String());
	menuFinale();

	MenuHandle puzzleMenu = toolbox->GetMHandle(8);
	if (puzzleMenu) {
		toolbox->DeleteMenu(8);
		toolbox->DisposeMenu(puzzleMenu);
	}
	toolbox->DrawMenuBar();
	toolbox->SetPort(storyPort);
	copyScreen(1, storyBackup);
}

namespace {

// One box without buttons of the program's texts first to last of a group.
struct TextBox {
	int16 first, last;
};

void showTexts(DravGame &game, int entry, const TextBox &box, uint16 font, bool inverse) {
	for (int k = box.first; k <= box.last; k++)
		game.messageLines[k - box.first] = programText(game, entry, k);
	game.showChoiceModal(font, (int16)(box.last - box.first), 0, false, inverse);
}

} // End of anonymous namespace

void DravGame::demoPuzzleComplete() {
	showTexts(*this, kDemoSolvedEntry, TextBox{ 0, 4 }, 250, true);
}

void DravGame::menuDemoAbout() {
	static const TextBox kBoxes[] = { { 0, 9 }, { 10, 16 }, { 17, 21 } };
	for (const TextBox &b : kBoxes)
		showTexts(*this, kDemoScreensEntry, b, 250, false);
}

void DravGame::menuDemoInstructions() {
	static const TextBox kBoxes[] = { { 22, 24 }, { 25, 33 }, { 34, 41 } };
	for (const TextBox &b : kBoxes)
		showTexts(*this, kDemoScreensEntry, b, 255, false);
}

} // End of namespace Drav
