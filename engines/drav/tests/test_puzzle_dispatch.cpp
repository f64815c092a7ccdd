#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/endian.h"
#include "common/keyboard.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/game_file_writer.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/polyomino_records.h"
#include "fixtures/puzzles_writer.h"
#include "fixtures/scot_writer.h"
#include "fixtures/shell_screen.h"
#include "fixtures/word_search_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ShellScreen;
using DravFixtures::jigsawProgress;
using DravFixtures::WordSearchRecord;
using DravFixtures::wordSearchProgress;

namespace {

const char kAutosave[] = "mygame-Autosave.000";

// One puzzle record of a game file as it was written.
struct SavedPuzzle {
	int16 flags, status, visible;
	std::string progress;
};

// The puzzle records of a game file's data fork (title, four words, then the records).
std::vector<SavedPuzzle> savedPuzzles(const Common::Array<byte> &bytes) {
	std::vector<SavedPuzzle> v(1);
	uint32 pos = 17 + 8;
	for (int i = 1; i <= 100 && pos + 8 <= bytes.size(); i++) {
		SavedPuzzle p;
		p.flags = (int16)READ_BE_UINT16(&bytes[pos]);
		p.status = (int16)READ_BE_UINT16(&bytes[pos + 2]);
		p.visible = (int16)READ_BE_UINT16(&bytes[pos + 4]);
		const uint16 n = READ_BE_UINT16(&bytes[pos + 6]);
		pos += 8;
		if (pos + n > bytes.size())
			break;
		p.progress.assign((const char *)&bytes[pos], n);
		pos += n;
		v.push_back(p);
	}
	return v;
}

// A story inside an engine whose target is "mygame", the game named "drav-mac-Mine.007":
// chapter 1 (no puzzle) page 1; chapter 2 (module 5, unlocking 3) page 2, a word search of the
// letters A and B to find in a puzzles file of its own; chapter 3 (unlocking
// 4) page 3, hidden; chapter 4 page 4, hidden; chapter 65 (module 7) page 5 opens chapters 66
// (pages 6 and 7) to 69 (pages 8 to 10); chapter 70 page 11, hidden. Chapter menus of 16 items,
// menu 2 with New, Open and Save (command keys N, O, S), chapter 3's item with command key K; instruction lines "L1".."L40" in table 0; patterns 1, 3, 49 and 71
// black, 2 grey; zoom preset 1 the growing rectangle in black.
class DravPuzzleDispatch : public ::testing::Test {
protected:
	DravPuzzleDispatch() : host("mygame"), engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc)) {
		shell.reset(new ShellScreen());
		shell->addRunTime(40);
		DravGame &g = shell->game;
		g.chooseEdition();
		const int16 pages[] = { 0, 1, 2, 3, 4, 65, 66, 66, 67, 68, 69, 70 };
		g.pageCount = 11;
		for (int p = 1; p <= g.pageCount; p++) {
			g.pageChapter[p] = pages[p];
			g.pageFirstLine[p] = g.pageLastLine[p] = (int16)p;
			g.pageLines[p] = 1;
			g.pageVisible[p] = p <= 2 || p == 5;
		}
		for (int c = 1; c <= 100; c++)
			g.chapterTitles[c] = Common::U32String(Common::String::format("Chapter %d", c));
		g.chapterModule[2] = 5;
		g.chapterUnlocks[2] = 3;
		g.chapterUnlocks[3] = 4;
		g.chapterModule[65] = 7;
		g.puzzleFlags[1] = g.puzzleFlags[2] = g.puzzleFlags[65] = 6;
		g.moduleFirstLine[5] = 3;
		g.moduleLastLine[5] = 4;
		shell->addChapterMenus();
		g.toolbox->GetMHandle(3)->list[3].cmdChar = 'K';
		g.toolbox->AppendMenu(g.toolbox->NewMenu(2, Common::U32String("File")), Common::U32String("New/N;Open/O;Save/S"));
		// The puzzles file holds chapter 2's record alone, from its first byte.
		const std::vector<byte> record = WordSearchRecord({ "AB" }, { "A", "B" }).bytes();
		EXPECT_TRUE(host.writeGameFile("Drav's Puzzles", record.data(), (uint32)record.size()));
		g.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
		g.puzzlePositions[2] = 1;
		g.puzzlePositions[3] = (int32)record.size() + 1;
		for (int i = 0; i < 16; i++)
			g.bitValues[i] = (int16)(1 << i);
		shell->setPattern(3, 0xFF, 0xFF);
		shell->setPattern(49, 0xFF, 0xFF);
		shell->setPattern(71, 0xFF, 0xFF);
		g.zoomPresetCount = 1;
		g.zoomPresets[1][1] = 1;
		g.gameFileName = Common::U32String("drav-mac-Mine.007");
		showPage(2);
	}
	DravGame &game() { return shell->game; }
	void showPage(int16 p) {
		game().storyNextPage = p;
		game().storyRenderPage();
	}
	const MenuEntry &item(int16 menu, int16 i) { return game().toolbox->GetMHandle(menu)->list[i]; }
	bool saved(const char *name) { return g_system->getSavefileManager()->listSavefiles(name).size() == 1; }
	std::vector<SavedPuzzle> savedFile(const char *name) {
		game().basic->openR(9, Common::U32String(name), 1024, 0);
		const Common::Array<byte> b = game().basic->readFile(9, 100000);
		game().basic->close(9);
		return savedPuzzles(b);
	}
	// Runs the word search of chapter 2 on scripted events 400 ms apart: "a" and "b" drag over a
	// letter, "click" answers the end display, "back" is the puzzle menu's way back, "save",
	// "new", "open" and "chapter" (chapter 3) the menus' command keys, "quit" the host's quit
	// request; the save question is answered No. After the open dialog the game takes one event
	// of its own (the click that closed the dialog), so the open gets one click more.
	void playWordSearch(const std::vector<std::string> &steps) {
		uint32 ms = host.millis() + 500;
		const auto at = [&](uint32 t, const Common::String &line) {
			EXPECT_TRUE(host.loadEventScript(Common::String::format("%u %s\n", t, line.c_str())));
		};
		const auto key = [&](char c) { host.events().addKey(ms, Common::KEYCODE_a + (c - 'a'), (uint16)c, Common::KBD_META); };
		for (const std::string &step : steps) {
			if (step == "a" || step == "b") {
				const Common::Point p = WordSearchRecord::middle(step == "a" ? 1 : 2, 1);
				at(ms, Common::String::format("ldown %d %d", p.x, p.y));
				at(ms + 100, Common::String::format("lup %d %d", p.x, p.y));
			} else if (step == "click") {
				at(ms, "click 500 330");
			} else if (step == "back") {
				key('r');
			} else if (step == "save" || step == "new" || step == "open" || step == "chapter") {
				key(step[0] == 'c' ? 'k' : step[0]);
			} else {
				ASSERT_EQ("quit", step);
				at(ms, "quit");
			}
			if (step == "new" || step == "open" || step == "quit") {
				at(ms + 300, "click 256 182");
				at(ms + 600, "click 256 182");
			}
			if (step == "open")
				at(ms + 900, "click 256 182");
			ms += 1000;
		}
		game().puzzleRun();
	}
	// The packed progress of chapter 2 with the words found.
	static std::string found(bool a, bool b) {
		return wordSearchProgress(std::string(1, a ? '1' : '0') + (b ? '1' : '0'), { (uint16)(a | b << 1) });
	}
	std::string progressBytes(int16 puzzle) {
		const Common::String p = progressOf(puzzle);
		return std::string(p.c_str(), p.size());
	}
	Common::String progressOf(int16 puzzle) { return game().basic->indexRaw(2, puzzle); }

	Testing::TestHost host;
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ShellScreen> shell;
};

} // End of anonymous namespace

// Every module number reaches its entry; others have none, and a chapter with one of those
// only warns: the story comes back with the status and progress as they were.
TEST_F(DravPuzzleDispatch, ModulesAndUnknownModule) {
	const DravGame::ModuleEntry entries[] = {
		nullptr,
		&DravGame::jumbleRun, &DravGame::jumbleRun, &DravGame::jumbleRun, &DravGame::jumbleRun,
		&DravGame::wordSearchRun, &DravGame::jigsawRun, &DravGame::polyominoRun, &DravGame::revealRun,
		&DravGame::sentenceRun, &DravGame::mazeRun, &DravGame::jumbleRun, &DravGame::sunMapRun,
		&DravGame::cardsRun, &DravGame::highPriestessRun, &DravGame::deathRun, &DravGame::shipsRun,
		&DravGame::humbugRun, &DravGame::justiceRun, &DravGame::hermitRun,
		nullptr,
	};
	for (int m = 0; m < (int)ARRAYSIZE(entries); m++)
		EXPECT_TRUE(DravGame::moduleEntry((int16)m) == entries[m]) << m;
	EXPECT_TRUE(DravGame::moduleEntry(-1) == nullptr);

	game().chapterModule[2] = 20;
	game().puzzleCompletionStatus[2] = 7;
	game().basic->indexRawSet("\x01\x02", 2, 2);
	game().storyRenderedPage = 0;
	Testing::WarningLog warnings;
	game().puzzleRun();
	EXPECT_EQ(Common::StringArray({ "puzzleRun: broke out of switch" }), warnings.messages);
	EXPECT_EQ(7, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(Common::String("\x01\x02"), progressOf(2));
	EXPECT_EQ(2, game().storyRenderedPage);
	EXPECT_EQ(0, game().storyFlags & 1);
	EXPECT_FALSE(game().toolbox->GetMHandle(8));
	EXPECT_FALSE(saved(kAutosave));
}

// Solved for the first time: the progress is kept, the chapter's item loses its check mark, the
// chapter it unlocks opens (with the zoom of a new page) and the autosave holds all of it. Played
// again, the puzzle starts at 101 and ends there: nothing opens, nothing is saved.
TEST_F(DravPuzzleDispatch, SolvedOnceThenPlayedAgain) {
	game().toolbox->CheckItem(game().toolbox->GetMHandle(3), 2, true);
	game().basic->indexSet(Common::U32String("scratch"), 1, 1);
	playWordSearch({ "a", "b", "click" });
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(100, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(found(true, true), progressBytes(2));
	EXPECT_EQ(5, game().puzzleFlags[2]);
	EXPECT_EQ(0, item(3, 2).mark);
	EXPECT_TRUE(item(3, 2).enabled);
	EXPECT_EQ(6, game().puzzleFlags[3]);
	EXPECT_EQ(checkMark, item(3, 3).mark);
	EXPECT_EQ(1, game().pageVisible[3]);
	EXPECT_EQ(3, game().storyRenderedPage);
	EXPECT_EQ(3, game().currentChapter);
	EXPECT_EQ(0, game().storyFlags); // the puzzle is over and the new page's zoom was shown
	EXPECT_EQ(0, game().puzzleActive);
	EXPECT_TRUE(game().basic->indexRaw(1, 1).empty());
	EXPECT_FALSE(game().toolbox->GetMHandle(8));
	ASSERT_TRUE(saved(kAutosave));
	const std::vector<SavedPuzzle> file = savedFile(kAutosave);
	ASSERT_EQ(101u, file.size());
	EXPECT_EQ(100, file[2].status);
	EXPECT_EQ(5, file[2].flags);
	EXPECT_EQ(found(true, true), file[2].progress);
	EXPECT_EQ(1, file[3].visible);
	EXPECT_EQ(6, file[3].flags);
	EXPECT_FALSE(saved("drav-mac-Mine.007"));

	g_system->getSavefileManager()->removeSavefile(kAutosave);
	game().toolbox->CheckItem(game().toolbox->GetMHandle(3), 2, true);
	showPage(2);
	playWordSearch({ "click" });
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(101, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(found(true, true), progressBytes(2));
	EXPECT_EQ(checkMark, item(3, 2).mark);
	EXPECT_EQ(2, game().storyRenderedPage);
	EXPECT_FALSE(saved(kAutosave));
}

// A puzzle left at 99 (solved, its key stage still open) opens the next chapter and autosaves;
// played again it starts at 99, not as a solved puzzle.
TEST_F(DravPuzzleDispatch, KeyStageStillOpen) {
	game().puzzleCompletionStatus[2] = 99;
	playWordSearch({ "back" });
	EXPECT_EQ(99, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(1, game().pageVisible[3]);
	EXPECT_EQ(3, game().storyRenderedPage);
	EXPECT_EQ(6, game().puzzleFlags[2]); // still to finish: the item keeps its mark
	ASSERT_TRUE(saved(kAutosave));
	EXPECT_EQ(99, savedFile(kAutosave)[2].status);

	showPage(2);
	playWordSearch({ "a", "back" });
	EXPECT_EQ(99, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(found(true, false), progressBytes(2));
}

// Chapter 65 solved opens chapters 66 to 69 together and shows the first page of chapter 66.
TEST_F(DravPuzzleDispatch, ChapterOpeningFour) {
	for (int16 j = 1; j <= 6; j++)
		game().toolbox->DisableItem(game().toolbox->GetMHandle(7), j);
	showPage(5);
	// The chapter's polyomino, its pieces already where the record wants them: solved at the
	// first event, its prompt answered by a click.
	DravFixtures::PolyominoRecord record;
	record.targetCells = { 1, 0, 0, 3, 2, 2, 0, 0 };
	const std::vector<byte> bytes = record.bytes();
	ASSERT_TRUE(host.writeGameFile("Drav's Puzzles", bytes.data(), (uint32)bytes.size()));
	game().basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
	game().chooseEdition();
	for (int i = 0; i < 16; i++)
		game().bitValues[i] = DravFixtures::PuzzlesFile::bitValue(i);
	game().puzzlePositions[65] = 1;
	game().puzzlePositions[66] = (int32)(1 + bytes.size());
	// The first event the puzzle serves may be the first click already.
	const uint32 now = host.millis();
	ASSERT_TRUE(host.loadEventScript(Common::String::format("%u click 500 330\n%u click 500 330\n", now + 3000, now + 6000)));
	game().puzzleRun();
	EXPECT_EQ(jigsawProgress({ 1, 1, 1, 2, 4, 1 }), std::string(progressOf(65).c_str(), progressOf(65).size()));
	EXPECT_EQ(100, game().puzzleCompletionStatus[65]);
	EXPECT_EQ(5, game().puzzleFlags[65]);
	for (int16 c = 66; c <= 69; c++)
		EXPECT_EQ(5, game().puzzleFlags[c]) << c;
	EXPECT_EQ(0, game().puzzleFlags[70]);
	for (int16 j = 1; j <= 6; j++)
		EXPECT_EQ(j <= 5, item(7, j).enabled) << j;
	for (int p = 6; p <= 11; p++)
		EXPECT_EQ(p <= 10, game().pageVisible[p] == 1) << p;
	EXPECT_EQ(6, game().storyRenderedPage);
	EXPECT_EQ(66, game().currentChapter);
	EXPECT_EQ(5, savedFile(kAutosave)[66].flags);
}

// What the state word holds after the puzzle decides what comes back: a quit leaves the screen
// and the puzzle menu as they are; a new game, an open or a chapter choice get the story screen
// back but no page, and only the chapter choice ends the puzzle's mark.
TEST_F(DravPuzzleDispatch, RequestsLeftForTheMainLoop) {
	const struct {
		uint16 request;
		const char *step;
		bool restored, rendered;
		int16 puzzleMark;
	} cases[] = {
		{ 1, "back", true, true, 0 },
		{ 32 | 1, "quit", false, false, 1 },
		{ 8 | 1, "new", true, false, 1 },
		{ 16 | 1, "open", true, false, 1 },
		{ 64 | 1, "chapter", true, false, 0 },
	};
	game().chapterZoomPreset[2] = 1;
	// The open dialog picks a sound game file of slot 3.
	const std::vector<byte> other = DravFixtures::GameFile::varied().bytes();
	{
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("mygame-Other.003", false));
		ASSERT_TRUE(out);
		out->write(other.data(), other.size());
		out->finalize();
	}
	game().toolbox->setFileNameCallback(getFileNameFromModal);
	GUI::SaveLoadChooser::setScriptedChoice(3);
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		showPage(2);
		game().storyFlags = 0;
		game().storyRenderedPage = 0;
		game().basic->indexRawSet("", 2, 2);
		game().puzzleCompletionStatus[2] = 0;
		playWordSearch({ c.step, "a", "b", "click" });
		EXPECT_EQ(c.request, game().stateBits) << c.request;
		EXPECT_EQ(0, game().puzzleCompletionStatus[2]) << c.request; // left before it was solved
		const int area = shell->blackIn(Common::Rect(0, 100, 40, 140));
		EXPECT_EQ(c.restored ? 0 : 40 * 40, area) << c.request;
		EXPECT_EQ(c.restored, !game().toolbox->GetMHandle(8)) << c.request;
		EXPECT_EQ(c.rendered ? 2 : 0, game().storyRenderedPage) << c.request;
		EXPECT_EQ(c.puzzleMark, game().storyFlags & 1) << c.request;
	}
	EXPECT_EQ(Common::U32String("mygame-Other.003"), game().openDialogName);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
}

// A save asked for during the play stores the progress packed so far with the game.
TEST_F(DravPuzzleDispatch, SaveDuringThePlay) {
	playWordSearch({ "a", "save", "back" });
	ASSERT_TRUE(saved("drav-mac-Mine.007"));
	const std::vector<SavedPuzzle> file = savedFile("drav-mac-Mine.007");
	EXPECT_EQ(found(true, false), file[2].progress);
	EXPECT_EQ(0, file[2].status);
	EXPECT_EQ(0, game().puzzleCompletionStatus[2]); // left before the stage was reached
	EXPECT_FALSE(saved(kAutosave));
}

// The sun map put in order by the player (a move, its undo, the move that solves it) hands
// over to the metapuzzle at once: the map's own leave request stays beside the request for the
// metapuzzle, nothing of the chapter is stored and the puzzle's screen stays.
TEST_F(DravPuzzleDispatch, SunMapHandsOverToTheMetapuzzle) {
	DravGame &g = game();
	g.chapterModule[2] = 12;
	g.moduleFirstLine[12] = g.moduleLastLine[12] = 1;
	g.basic->indexSet(Common::U32String("/ZUndo"), 0, 1);
	g.puzzleCompletionStatus[2] = 3;
	for (int16 t = 1; t <= 81; t++) {
		g.sunMapTileIds[t] = t;
		g.sunMapTarget[t] = (byte)t;
	}
	for (int16 c = 1; c <= 100; c++)
		g.puzzleFlags[c] = 1;
	g.sunMapTileIds[1] = 2;
	g.sunMapTileIds[2] = 1;
	// Cells 3 and 4 swapped and back, then cells 1 and 2; a quit ends a play that does not solve.
	const uint32 t0 = host.millis();
	ASSERT_TRUE(host.loadEventScript(Common::String::format(
	    "%u click 197 43\n%u click 232 43\n%u click 127 43\n%u click 162 43\n%u quit\n%u click 256 182\n",
	    t0 + 500, t0 + 900, t0 + 1700, t0 + 2100, t0 + 20000, t0 + 20300)));
	host.events().addKey(t0 + 1300, Common::KEYCODE_z, 'z', Common::KBD_META);
	g.puzzleRun();
	EXPECT_EQ(256 | 1, g.stateBits);
	EXPECT_EQ(1, g.metapuzzleStage);
	EXPECT_EQ(0, g.currentPuzzle);
	for (int16 t = 1; t <= 81; t++)
		EXPECT_EQ(t, g.sunMapTileIds[t]) << t;
	EXPECT_EQ(3, g.puzzleCompletionStatus[2]);
	EXPECT_TRUE(progressOf(2).empty());
	EXPECT_EQ(1, g.storyFlags & 1);
	EXPECT_TRUE(g.toolbox->GetMHandle(8));
	EXPECT_FALSE(saved(kAutosave));
}

// In the demo a solved puzzle is stored as new, its progress emptied; the story goes on with
// the next visible page of another chapter (page 1 when there is none), and the closing message
// follows. A puzzle left unsolved keeps what it reached. The Instructions item is on again.
TEST_F(DravPuzzleDispatch, DemoPuzzlesCanBeSolvedAgain) {
	static const int32 bases[21] = {};
	DravFixtures::ScotWriter scot;
	scot.end();
	for (int k = 0; k <= 4; k++)
		scot.tableStr(Common::String::format("Closing %d", k).c_str());
	game().basic->loadTables(scot.bytes().data(), (uint32)scot.bytes().size());
	game().isDemo = true;
	game().stringBases = bases;
	const struct {
		bool solves;
		bool page3Visible, page5Visible;
		int16 status, page;
		const char *progress;
	} cases[] = {
		{ true, true, true, 0, 3, "" },
		{ true, false, true, 0, 5, "" },
		{ true, false, false, 0, 1, "" },
		{ false, true, true, 6, 2, nullptr }, // nothing found since
	};
	for (const auto &c : cases) {
		const int n = (int)(&c - cases);
		game().puzzleCompletionStatus[2] = c.solves ? 0 : 6;
		game().basic->indexRawSet("D", 2, 2);
		game().pageVisible[3] = c.page3Visible;
		game().pageVisible[5] = c.page5Visible;
		for (Common::U32String &line : game().messageLines)
			line.clear();
		showPage(2);
		game().toolbox->GetMHandle(2)->list[1].enabled = true;
		// The closing message of a solved puzzle waits for a click.
		if (c.solves)
			playWordSearch({ "a", "b", "click", "click" });
		else
			playWordSearch({ "back" });
		EXPECT_EQ(c.status, game().puzzleCompletionStatus[2]) << n;
		EXPECT_EQ(c.progress ? std::string(c.progress) : found(false, false), progressBytes(2)) << n;
		EXPECT_EQ(c.page, game().storyRenderedPage) << n;
		EXPECT_EQ(c.solves ? Common::U32String("Closing 0") : Common::U32String(), game().messageLines[0]) << n;
		EXPECT_TRUE(item(2, 1).enabled) << n;
		EXPECT_EQ(0, game().pageVisible[4]) << n;
	}
	EXPECT_FALSE(saved(kAutosave));
}

// Menu 8: the title, the way back (by puzzle), a dividing line and the module's lines with two
// blanks; the card game's eighth line tells the edition's winning score.
TEST_F(DravPuzzleDispatch, PuzzleMenu) {
	game().cardsWinScore = 150;
	game().chapterModule[7] = 13;
	game().moduleFirstLine[13] = 10;
	game().moduleLastLine[13] = 18;
	game().chapterModule[52] = game().chapterModule[53] = 14;
	game().moduleFirstLine[14] = 5;
	game().moduleLastLine[14] = 4;
	game().chapterModule[85] = 5;
	const struct {
		int16 puzzle;
		const char *back;
		std::vector<std::string> lines;
	} cases[] = {
		{ 2, "Return to Scroll  ", { "L3  ", "L4  " } },
		{ 52, "Run for your life@  ", {} },
		{ 53, "Run for your life@  ", {} },
		{ 85, "Return to Map  ", { "L3  ", "L4  " } },
		{ 7, "Return to Scroll  ", { "L10  ", "L11  ", "L12  ", "L13  ", "L14  ", "L15  ", "L16  ",
		                             "\xE2\x80\xA2 The first player to earn over 150 points wins the game.  ", "L18  " } },
	};
	for (const auto &c : cases) {
		game().currentPuzzle = c.puzzle;
		game().puzzleSetupMenu();
		MenuHandle m = game().toolbox->GetMHandle(8);
		ASSERT_TRUE(m) << c.puzzle;
		EXPECT_EQ(Common::String::format("Chapter %d", c.puzzle), m->list[0].text.encode()) << c.puzzle;
		ASSERT_EQ(c.lines.empty() ? 2u : 3 + c.lines.size(), m->list.size()) << c.puzzle;
		EXPECT_EQ(c.back, std::string(m->list[1].text.encode().c_str())) << c.puzzle;
		EXPECT_EQ('R', m->list[1].cmdChar) << c.puzzle;
		EXPECT_TRUE(m->list[1].enabled) << c.puzzle;
		if (c.lines.empty())
			continue;
		EXPECT_FALSE(m->list[2].enabled) << c.puzzle;
		EXPECT_EQ("-", std::string(m->list[2].text.encode().c_str())) << c.puzzle;
		for (uint32 i = 0; i < c.lines.size(); i++) {
			EXPECT_EQ(c.lines[i], std::string(m->list[3 + i].text.encode().c_str())) << c.puzzle << " " << i;
			EXPECT_TRUE(m->list[3 + i].enabled) << c.puzzle << " " << i;
		}
	}
}

// The zoom before a puzzle: the chapter's preset, or for some chapters and statuses the growing
// rectangle from the button in a pattern of their own; chapter 52 late in the quest, while the
// metapuzzle is on, has none.
TEST_F(DravPuzzleDispatch, ZoomBeforeThePuzzle) {
	// Preset 2: the frames from the middle, pattern 1, pen mode 9.
	game().zoomPresetCount = 2;
	const int16 preset[6] = { 1, 1, 9, 1, 0, 0 };
	memcpy(game().zoomPresets[2], preset, sizeof(preset));
	const struct {
		int16 chapter, status, metapuzzleStage;
		bool zoom;
		int16 kind, pattern, penMode;
	} cases[] = {
		{ 52, 1, 0, true, 1, 1, 9 },    { 52, 2, 0, true, 0, 2, 10 },   { 52, 3, 0, true, 0, 3, 0 },
		{ 52, 40, 0, true, 0, 71, 0 },  { 52, 4, 1, false, 1, 1, 9 },   { 52, 2, 1, true, 0, 2, 10 },
		{ 23, 99, 0, true, 0, 2, 10 },  { 23, 100, 0, true, 1, 1, 9 },  { 63, 99, 0, true, 0, 3, 0 },
		{ 72, 99, 0, true, 0, 71, 0 },  { 72, 101, 0, true, 1, 49, 9 }, { 9, 99, 0, true, 1, 1, 9 },
	};
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		game().currentPuzzle = c.chapter;
		game().chapterZoomPreset[c.chapter] = 2;
		game().puzzleCompletionStatus[c.chapter] = c.status;
		game().metapuzzleStage = c.metapuzzleStage;
		game().sub_128_41d8();
		EXPECT_EQ(c.kind, game().zoomParams[0]) << c.chapter << " " << c.status;
		EXPECT_EQ(c.pattern, game().zoomParams[1]) << c.chapter << " " << c.status;
		EXPECT_EQ(c.penMode, game().zoomParams[2]) << c.chapter << " " << c.status;
		EXPECT_EQ(c.zoom, shell->blackIn(Common::Rect(0, 20, 512, 342)) > 0) << c.chapter << " " << c.status;
	}
}

