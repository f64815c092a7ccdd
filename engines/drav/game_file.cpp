// Game files: the File menu, the question before a game is left, and the reader and writer of
// the game's own file format (runtime file 2, every number a big-endian word).

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/algorithm.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"

namespace Drav {

namespace {

const int16 kGameFileNo = 2;
const unsigned long kGameFileRecord = 1024;
const int16 kProgressTable = 2;

// State bits of the main loop.
const uint16 kStateLeavePuzzle = 1, kStateSave = 4, kStateNewGame = 8, kStateOpen = 16, kStateQuit = 32,
             kStatePrint = 1024;

const int16 kStartingUp = 666;

} // End of anonymous namespace

const char DravGame::kGameFileTitle[kTitleLength + 1] = "The Drav's Gambol";

// The handlers leave the running puzzle too when one runs.
static uint16 withPuzzleLeave(int16 storyFlags, uint16 bits) {
	return (storyFlags & 1) ? (uint16)(bits | kStateLeavePuzzle) : bits;
}

void DravGame::menuNewGame() {
	savePrompt();
	if (modalChoice != 3)
		stateBits |= withPuzzleLeave(storyFlags, kStateNewGame);
}

void DravGame::menuOpenGame() {
	sub_128_1e4("DRAV");
	if (openDialogName.empty())
		return;
	writeSaveFile();
	if (openDialogName.empty())
		return;
	savePrompt();
	if (modalChoice == 3)
		return;
	stateBits |= withPuzzleLeave(storyFlags, kStateOpen);
	cursorWatch();
}

void DravGame::menuSaveGame() {
	stateBits |= kStateSave;
}

void DravGame::menuSaveGameAs() {
	saveGameAs();
	if (!saveDialogName.empty())
		stateBits |= kStateSave;
}

// A quit asked for while the game is already on its way out asks nothing more. Cancelled, it
// withdraws the host's request too, so that the next one (the window closed again) asks again.
void DravGame::menuQuit() {
	if ((stateBits & kStateQuit) || askingToQuit)
		return;
	askingToQuit = true;
	savePrompt();
	askingToQuit = false;
	if (modalChoice != 3)
		stateBits |= withPuzzleLeave(storyFlags, kStateQuit);
	else
		toolbox->cancelHostQuit();
}

void DravGame::menuPrintStory() {
	stateBits = withPuzzleLeave(storyFlags, kStatePrint);
}

void DravGame::printStory() {
	stateBits = 0;
	warning("DravGame::printStory: not implemented yet");
}

void DravGame::savePrompt() {
	if (isDemo || storyFlags == kStartingUp)
		return;
	modalChoice = 0;
	const Common::U32String kept = gameFileName;
	gameFileName.clear();
	messageLines[0] = Common::U32String("Do you wish to save this game?");
	messageLines[1] = Common::U32String("Yes");
	messageLines[2] = Common::U32String("No");
	messageLines[3] = Common::U32String("Cancel");
	showChoiceModal(255, 0, 3, false, true);
	if (modalChoice != 1) {
		gameFileName = kept;
		return;
	}
	saveGameAs();
	if (saveDialogName.empty()) {
		modalChoice = 3;
		gameFileName = kept;
		return;
	}
	stateBits |= kStateSave;
}

void DravGame::saveGameAs() {
	if (gameFileName.empty())
		openSaveFileDialog(Common::U32String("Name of game?"), Common::U32String());
	else
		openSaveFileDialog(Common::U32String("New Name?"), gameFileName);
	if (saveDialogName.empty())
		return;
	gameFileName = saveDialogName;
	gameFileVolume = saveDialogVolume;
	replacingSaveFile = gameFileName.encode();
	replacedSaveFile = dravSaveReplaced(g_engine ? g_engine->getTarget().c_str() : nullptr, replacingSaveFile);
}

// A file that is not there (the one named at start, say) cannot be opened either.
void DravGame::writeSaveFile() {
	fileError = false;
	if (!basic->canOpenR(openDialogName)) {
		fileError = true;
	} else {
		basic->openR(kGameFileNo, openDialogName, kGameFileRecord, openDialogVolume);
		checkGameFile();
	}
	if (!fileError)
		return;
	messageLines[0] = Common::U32String(Common::String::format("The file '%s' cannot be opened.", openDialogName.encode().c_str()),
	                                    Common::kUtf8);
	messageLines[1] = Common::U32String("Okay");
	showChoiceModal(255, 0, 1, true, true);
	openDialogName.clear();
	fileError = false;
}

namespace {

// One word of the game file open as file 2; false when the file ends before it.
bool readWord(DravBasic &basic, int16 &v) {
	const Common::Array<byte> b = basic.readFile(kGameFileNo, 2);
	if (b.size() != 2)
		return false;
	v = (int16)READ_BE_UINT16(b.data());
	return true;
}

// The story flags the game sets (a puzzle runs, the ships' flight, a pending scroll and zoom),
// the flags of a chapter (its menu mark, shown, face down on the sun map) and the stages of the
// final puzzle.
const int16 kStoryFlagBits = 15, kChapterFlagBits = 15;
const int16 kMetapuzzleStages[] = { 0, 1, 666 };

} // End of anonymous namespace

// Every field is read and held against what the game can be in before any of it is taken: a
// file that ends early or holds a value no play leaves is refused as a whole.
void DravGame::checkGameFile() {
	const Common::String name = openDialogName.encode();
	const char *damage = nullptr;
	int16 v = 0;
	if (basic->readFileStr(kGameFileNo, kTitleLength) != kGameFileTitle) {
		fileError = true;
		basic->close(kGameFileNo);
		return;
	}
	int16 head[4] = {};
	for (int i = 0; i < 4 && !damage; i++)
		if (!readWord(*basic, head[i]))
			damage = "it ends in its header";
	if (!damage) {
		bool stage = false;
		for (const int16 s : kMetapuzzleStages)
			stage = stage || head[3] == s;
		// The page is one of the story's (of this edition's puzzles file, once it is read), or none;
		// a new game starts on page 1 (and the story's buttons go back to it) even in a story of none.
		if (head[0] < 0 || head[0] > (storyRead ? MAX<int16>(pageCount, 1) : (int16)kMaxPages))
			damage = "its page is outside the story";
		else if (head[1] < 0 || head[1] > kMaxChapters)
			damage = "its puzzle is outside the chapters";
		else if (head[2] & ~kStoryFlagBits)
			damage = "its story flags are not the game's";
		else if (!stage)
			damage = "its final puzzle's stage is not the game's";
	}
	for (int i = 1; i <= kMaxChapters && !damage; i++) {
		int16 words[4] = {};
		for (int w = 0; w < 4 && !damage; w++)
			if (!readWord(*basic, words[w]))
				damage = "it ends in a chapter's record";
		if (damage)
			break;
		if (words[0] & ~kChapterFlagBits)
			damage = "a chapter's flags are not the game's";
		else if (words[1] < 0)
			damage = "a chapter's status is not the game's";
		else if (words[2] != 0 && words[2] != 1)
			damage = "a page is neither shown nor hidden";
		else if (words[3] < 0 || basic->readFile(kGameFileNo, (unsigned long)words[3]).size() != (uint)words[3])
			damage = "a chapter's progress is cut short";
	}
	bool seen[kSunMapTiles + 1] = {};
	for (int i = 1; i <= kSunMapTiles && !damage; i++) {
		if (!readWord(*basic, v))
			damage = "it ends in the sun map";
		else if (v < 1 || v > kSunMapTiles || seen[v])
			damage = "the sun map's tiles are not each there once";
		else
			seen[v] = true;
	}
	// The file ends with the sun map: bytes after it are fields the counts before left out.
	if (!damage && !basic->readFile(kGameFileNo, 1).empty())
		damage = "it goes on after the sun map";
	if (damage) {
		Common::fileWarning(name, "the game file is damaged: %s", damage);
		fileError = true;
	}
	basic->close(kGameFileNo);
}

void DravGame::saveGame() {
	stateBits &= (uint16)~kStateSave;
	if (storyFlags == kStartingUp)
		return;
	if (gameFileName.empty())
		saveGameAs();
	if (gameFileName.empty())
		return;
	if (storyFlags & 1)
		puzzleSaveContext();
	if (!autoSaving)
		cursorWatch();

	// The file counts each puzzle's progress bytes in a signed word: a game whose progress does
	// not fit is not written, so that no file is left that cannot be opened.
	for (int16 i = 1; i <= kMaxChapters; i++) {
		if (basic->indexRaw(kProgressTable, i).size() > (uint)INT16_MAX) {
			saveFailed();
			return;
		}
	}
	fileError = false;
	basic->defOpen("DRAVgf87");
	basic->openW(kGameFileNo, gameFileName, kGameFileRecord, gameFileVolume);
	basic->writeFileStr(kGameFileNo, kGameFileTitle);
	basic->writeFileInt(kGameFileNo, storyNextPage);
	basic->writeFileInt(kGameFileNo, currentPuzzle);
	basic->writeFileInt(kGameFileNo, storyFlags);
	basic->writeFileInt(kGameFileNo, metapuzzleStage);
	for (int16 i = 1; i <= kMaxChapters; i++) {
		const Common::String progress = basic->indexRaw(kProgressTable, i);
		basic->writeFileInt(kGameFileNo, puzzleFlags[i]);
		basic->writeFileInt(kGameFileNo, puzzleCompletionStatus[i]);
		basic->writeFileInt(kGameFileNo, pageVisible[i]);
		basic->writeFileInt(kGameFileNo, (int16)progress.size());
		basic->writeFileStr(kGameFileNo, progress);
	}
	for (int i = 1; i <= kSunMapTiles; i++)
		basic->writeFileInt(kGameFileNo, sunMapTileIds[i]);
	if (!basic->close(kGameFileNo)) {
		saveFailed();
		return;
	}
	if (!autoSaving && !replacedSaveFile.empty() && gameFileName.encode() == replacingSaveFile) {
		g_system->getSavefileManager()->removeSavefile(replacedSaveFile);
		replacedSaveFile.clear();
	}

	if (stateBits != 0)
		return;
	if (!autoSaving)
		cursorExplodingWatchShort();
	toolbox->InitCursor();
}

void DravGame::saveFailed() {
	// The file that was there is left whole. The game stays, so that a new game, another one or
	// the quit that was to follow the save does not take the progress with it.
	fileError = true;
	stateBits &= (uint16)~(kStateNewGame | kStateOpen | kStateQuit);
	messageLines[0] = Common::U32String(
	    Common::String::format("The game was not saved in '%s'.", gameFileName.encode().c_str()), Common::kUtf8);
	messageLines[1] = Common::U32String("Okay");
	showChoiceModal(255, 0, 1, true, true);
	toolbox->InitCursor();
}

void DravGame::autoSaveGame() {
	if (isDemo)
		return;
	autoSaving = true;
	const Common::U32String kept = gameFileName;
	gameFileName = Common::U32String(Common::String::format("%s-Autosave.000", g_engine->getTarget().c_str()));
	// A save the player asked for meanwhile (Yes to the question at a quit while a puzzle ends)
	// is still to be made into the player's own file once this one is written.
	const uint16 asked = stateBits & kStateSave;
	saveGame();
	stateBits |= asked;
	gameFileName = kept;
	autoSaving = false;
}

void DravGame::debugHexDump(const Common::String &bytes) {
	if (!DebugMan.isDebugChannelEnabled(kDebugTables))
		return;
	for (uint32 row = 0; row < bytes.size(); row += 16) {
		Common::String line;
		for (uint32 i = row; i < bytes.size() && i < row + 16; i++)
			line += Common::String::format("%02x ", (byte)bytes[i]);
		debugCN(5, kDebugTables, "%s\n", line.c_str());
	}
}

void DravGame::openGame() {
	stateBits &= (uint16)~kStateOpen;
	// The game saved before the open may have gone into the slot of the file picked, which then
	// is no more: the player is told, and the game on screen stays.
	if (!basic->canOpenR(openDialogName)) {
		writeSaveFile();
		toolbox->InitCursor();
		return;
	}
	cursorWatch();
	sub_128_3744();
	gameFileName = openDialogName;
	gameFileVolume = openDialogVolume;
	fileError = false;

	basic->openR(kGameFileNo, gameFileName, kGameFileRecord, gameFileVolume);
	if (basic->readFileStr(kGameFileNo, kTitleLength) != kGameFileTitle)
		error("DravGame::openGame: invalid save file \"%s\"", gameFileName.encode().c_str());
	storyNextPage = basic->readFileInt(kGameFileNo);
	currentPuzzle = basic->readFileInt(kGameFileNo);
	storyFlags = basic->readFileInt(kGameFileNo);
	metapuzzleStage = basic->readFileInt(kGameFileNo);
	for (int16 i = 1; i <= kMaxChapters; i++) {
		puzzleFlags[i] = basic->readFileInt(kGameFileNo);
		puzzleCompletionStatus[i] = basic->readFileInt(kGameFileNo);
		pageVisible[i] = basic->readFileInt(kGameFileNo);
		const int16 n = basic->readFileInt(kGameFileNo);
		const Common::String progress = basic->readFileStr(kGameFileNo, n);
		basic->indexRawSet(progress, kProgressTable, i);
		debugC(5, kDebugTables,
		       "openGame: puzzle %d:, puzzleFlags: %d, puzzleCompletionStatus: %d, pageVisible: %d, payload size: %d", i,
		       (uint16)puzzleFlags[i], puzzleCompletionStatus[i], pageVisible[i], n);
		debugHexDump(progress);
	}
	debugCN(5, kDebugTables, "openGame: sun map tile IDs: ");
	for (int i = 1; i <= kSunMapTiles; i++) {
		sunMapTileIds[i] = basic->readFileInt(kGameFileNo);
		debugCN(5, kDebugTables, "%d, ", sunMapTileIds[i]);
	}
	debugCN(5, kDebugTables, "\n");
	basic->close(kGameFileNo);
	menuSetup();
}

void DravGame::newGame() {
	stateBits &= (uint16)~kStateNewGame;
	// A new game's play time counts from 0, as its saves show.
	if (g_engine)
		g_engine->setTotalPlayTime(0);
	cursorWatch();
	sub_128_3744();
	gameFileName.clear();
	gameFileVolume = 0;

	if (isDemo) {
		for (int i = 1; i <= pageCount; i++) {
			const int16 chapter = pageChapter[i];
			const bool shown = chapter >= 1 && chapter <= kDemoChapters && demoChapterVisible[chapter] != 0;
			pageVisible[i] = shown ? 1 : 0;
		}
	} else {
		static const uint16 kPageMasks[6] = { 259, 0, 30, 508, 0xA050, 1015 };
		for (int k = 0; k < 6; k++)
			for (int j = 0; j < 16; j++)
				pageVisible[16 * k + j + 1] = (kPageMasks[k] & (uint16)bitValues[j]) ? 1 : 0;
	}

	for (int16 i = 1; i <= kSunMapTiles; i++)
		sunMapTileIds[i] = i;
	for (int16 i = 1; i <= kMaxChapters; i++) {
		const int16 a = basic->rndInt(kSunMapTiles), b = basic->rndInt(kSunMapTiles);
		Common::swap(sunMapTileIds[a], sunMapTileIds[b]);
		puzzleCompletionStatus[i] = 0;
		puzzleFlags[i] = 0;
	}

	int16 chapter = 0;
	for (int page = 1; page <= pageCount; page++) {
		if (pageChapter[page] != chapter + 1)
			continue;
		chapter++;
		if (pageVisible[page])
			puzzleFlags[chapter] = chapterUnlocks[chapter] != 0 ? 6 : 5;
	}

	basic->indexClear(kProgressTable);
	basic->indexRawSet(Common::String(), kProgressTable, kMaxChapters);
	storyNextPage = 1;
	storyFlags = 0;
	currentPuzzle = 0;
	metapuzzleStage = 0;
	zoneCursor = 0;
	menuSetup();
}

} // End of namespace Drav
