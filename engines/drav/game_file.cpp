// Game files: the File menu, the question before a game is left, and the reader and writer of
// the game's own file format (runtime file 2, every number a big-endian word).

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/algorithm.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"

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

void DravGame::checkGameFile() {
	if (basic->readFileStr(kGameFileNo, kTitleLength) == kGameFileTitle) {
		for (int i = 0; i < 4; i++)
			basic->readFileInt(kGameFileNo);
		for (int i = 1; i <= kMaxChapters; i++) {
			for (int w = 0; w < 3; w++)
				basic->readFileInt(kGameFileNo);
			basic->readFileStr(kGameFileNo, basic->readFileInt(kGameFileNo));
		}
		for (int i = 1; i <= kSunMapTiles; i++)
			basic->readFileInt(kGameFileNo);
	} else {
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
	saveGame();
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
