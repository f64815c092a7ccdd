#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/saveload.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/game_file_writer.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using DravFixtures::GameFile;
using DravFixtures::ShellScreen;
using Testing::expectFatalError;

namespace {

// What the game's file dialogs asked the host's chooser: "save" or "open", the prompt and,
// for a save, the default name.
std::vector<std::string> dialogsAsked;

Common::String askChooser(bool save, const Common::String &defaultName, const Common::String &prompt) {
	dialogsAsked.push_back(save ? "save: " + std::string(prompt.c_str()) + " [" + defaultName.c_str() + "]"
	                            : "open: " + std::string(prompt.c_str()));
	return getFileNameFromModal(save, defaultName, prompt);
}

// How two images of the given width differ: "" when alike, else the count of differing pixels
// and the rectangle around them.
std::string differences(const std::vector<byte> &a, const std::vector<byte> &b, int width) {
	if (a.size() != b.size())
		return "sizes differ";
	int n = 0;
	Common::Rect where;
	for (size_t i = 0; i < a.size(); i++)
		if (a[i] != b[i]) {
			const int x = (int)(i % width), y = (int)(i / width);
			where.extend(Common::Rect(x, y, x + 1, y + 1));
			n++;
		}
	if (!n)
		return "";
	return std::to_string(n) + " pixels in (" + std::to_string(where.left) + ", " + std::to_string(where.top) + ") - (" +
	       std::to_string(where.right) + ", " + std::to_string(where.bottom) + ")";
}

// Gives a choice box a few ticks to come up, and the box's button to be clicked.
enum { kAnswerAfterMs = 100 };

// A game object on a test screen with its run-time, inside an engine whose target is "mygame";
// its file dialogs go to the host's chooser, whose answers the tests script.
class DravGameFile : public ::testing::Test {
protected:
	DravGameFile() : host("mygame"), engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc)),
	                 shell(new ShellScreen()), game(shell->game) {
		game.basic.reset(new DravBasic());
		game.basic->setToolbox(game.toolbox.get());
		game.toolbox->setFileNameCallback(askChooser);
		// A story of as many pages as a game file can name.
		game.pageCount = DravGame::kMaxPages;
		game.storyRead = true;
		GUI::SaveLoadChooser::setScriptedChoice(-1);
		dialogsAsked.clear();
	}
	~DravGameFile() override {
		GUI::SaveLoadChooser::setScriptedChoice(-1);
	}

	// Answers the next choice box of one message line: a click on button b (1 to buttons).
	void clickButton(int b, int buttons) {
		static const int16 lefts[3][3] = { { 226 }, { 191, 261 }, { 156, 226, 296 } };
		host.events().addClick(host.millis() + kAnswerAfterMs, lefts[buttons - 1][b - 1] + 30, 182);
	}
	// Answers it with the Return key, which picks the first button.
	void pressReturn() {
		host.events().addKey(host.millis() + kAnswerAfterMs, 13);
	}
	// The choice box shown since the last call: its message and button texts ("" for none).
	std::string boxShown() {
		std::string s = game.messageLines[0].encode().c_str();
		for (int i = 1; i <= 3 && !game.messageLines[i].empty(); i++)
			s += std::string(i == 1 ? " [" : "|") + game.messageLines[i].encode().c_str();
		if (!game.messageLines[1].empty())
			s += "]";
		for (Common::U32String &line : game.messageLines)
			line.clear();
		return s;
	}

	// The data fork of a game file, as the run-time reads it back.
	std::vector<byte> dataFork(const char *name) {
		game.basic->openR(9, Common::U32String(name), 1024, 0);
		const Common::Array<byte> b = game.basic->readFile(9, 100000);
		game.basic->close(9);
		return std::vector<byte>(b.begin(), b.end());
	}

	// Puts bytes as a plain save file, which the run-time reads as they are.
	void putFile(const char *name, const std::vector<byte> &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name, false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}

	void loadState(const GameFile &f) {
		game.storyNextPage = f.storyNextPage;
		game.currentPuzzle = f.currentPuzzle;
		game.storyFlags = f.storyFlags;
		game.metapuzzleStage = f.metapuzzleStage;
		for (int i = 1; i <= 100; i++) {
			game.puzzleFlags[i] = f.puzzleFlags[i - 1];
			game.puzzleCompletionStatus[i] = f.completionStatus[i - 1];
			game.pageVisible[i] = f.pageVisible[i - 1];
			game.basic->indexRawSet(Common::String(f.progress[i - 1].data(), f.progress[i - 1].size()), 2, (int16)i);
		}
		for (int i = 1; i <= 81; i++)
			game.sunMapTileIds[i] = f.sunMapTileIds[i - 1];
		// The running puzzle's working copy, which a save stores first.
		game.puzzleLoadContext();
		game.puzzleState = game.puzzleCompletionStatus[f.currentPuzzle];
	}

	void expectState(const GameFile &f) {
		EXPECT_EQ(f.storyNextPage, game.storyNextPage);
		EXPECT_EQ(f.currentPuzzle, game.currentPuzzle);
		EXPECT_EQ(f.storyFlags, game.storyFlags);
		EXPECT_EQ(f.metapuzzleStage, game.metapuzzleStage);
		for (int i = 1; i <= 100; i++) {
			EXPECT_EQ(f.puzzleFlags[i - 1], game.puzzleFlags[i]) << i;
			EXPECT_EQ(f.completionStatus[i - 1], game.puzzleCompletionStatus[i]) << i;
			EXPECT_EQ(f.pageVisible[i - 1], game.pageVisible[i]) << i;
			const Common::String p = game.basic->indexRaw(2, (int16)i);
			EXPECT_EQ(f.progress[i - 1], std::string(p.c_str(), p.size())) << i;
		}
		for (int i = 1; i <= 81; i++)
			EXPECT_EQ(f.sunMapTileIds[i - 1], game.sunMapTileIds[i]) << i;
	}

	Testing::TestHost host;
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ShellScreen> shell;
	DravGame &game;
};

} // End of anonymous namespace

// Save writes exactly the layout (987 bytes when no puzzle has progress); Open reads every field
// back into its place, and a second save of what was read is the same file.
TEST_F(DravGameFile, SaveAndOpenRoundTripByteForByte) {
	GameFile empty;
	empty.storyNextPage = 1;
	GameFile twelve = empty;
	twelve.progress[6] = std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 12);
	// The page drawn after the open takes up a pending zoom (story flag 8), so the varied file
	// keeps to flags that stay.
	GameFile varied = GameFile::varied();
	varied.storyFlags = 5;
	for (const GameFile &f : { empty, twelve, varied }) {
		loadState(f);
		game.gameFileName = Common::U32String("mygame-Mine.007");
		game.saveGame();
		const std::vector<byte> written = dataFork("mygame-Mine.007");
		EXPECT_EQ(f.bytes(), written);
		game.openDialogName = Common::U32String("mygame-Mine.007");
		game.writeSaveFile();
		EXPECT_EQ(Common::U32String("mygame-Mine.007"), game.openDialogName) << "the check refused the save";

		loadState(GameFile());
		game.openDialogName = Common::U32String("mygame-Mine.007");
		game.openGame();
		expectState(f);
		EXPECT_EQ(Common::U32String("mygame-Mine.007"), game.gameFileName);
		game.puzzleLoadContext(); // as the resumed puzzle does
		game.saveGame();
		EXPECT_EQ(written, dataFork("mygame-Mine.007"));
	}
	EXPECT_EQ(987u, empty.bytes().size());
	EXPECT_EQ(999u, twelve.bytes().size());
}

// The check of the picked file: a file with another title (the last letter changed, or too
// short to hold it), one that ends before its last field, or one holding a value no play leaves
// gets the message with one button and a beep and is forgotten, the damage told once naming the
// file; a good file stays picked.
TEST_F(DravGameFile, CheckOfThePickedFile) {
	const std::vector<byte> good = GameFile::varied().bytes();
	const auto changed = [](void (*change)(GameFile &)) {
		GameFile f = GameFile::varied();
		change(f);
		return f.bytes();
	};
	const auto word = [&](size_t at, uint16 v) {
		std::vector<byte> b = good;
		b[at] = (byte)(v >> 8);
		b[at + 1] = (byte)v;
		return b;
	};
	std::vector<byte> lastLetter = good;
	lastLetter[16] = 'm';
	std::vector<byte> withByteAfter = good;
	withByteAfter.push_back(0);
	// The last chapter's progress holds a sun map of its own; with its length word 0 the file
	// reads as whole up to that map, the real one left after it.
	GameFile twoMaps = GameFile::varied();
	twoMaps.progress[99].clear();
	for (int16 t : twoMaps.sunMapTileIds) {
		twoMaps.progress[99] += (char)((uint16)t >> 8);
		twoMaps.progress[99] += (char)t;
	}
	std::vector<byte> lengthLeavesBytesOut = twoMaps.bytes();
	lengthLeavesBytesOut[lengthLeavesBytesOut.size() - 2 * 162 - 2] = 0;
	lengthLeavesBytesOut[lengthLeavesBytesOut.size() - 2 * 162 - 1] = 0;
	// The title's 17 bytes, four words, then chapter 1: three words, the length of its progress
	// ("A") and the progress.
	const size_t kChapter1Length = 17 + 8 + 6;
	const struct {
		const char *what;
		std::vector<byte> bytes;
		const char *damage; // nullptr: kept
	} cases[] = {
		{ "good", good, nullptr },
		{ "a new game's", GameFile().bytes(), nullptr },
		{ "last letter", lastLetter, "" },
		{ "short", std::vector<byte>(good.begin(), good.begin() + 5), "" },
		{ "ends in the header", std::vector<byte>(good.begin(), good.begin() + 20), "it ends in its header" },
		{ "ends early", std::vector<byte>(good.begin(), good.begin() + 40), "it ends in a chapter's record" },
		{ "ends in the sun map", std::vector<byte>(good.begin(), good.end() - 1), "it ends in the sun map" },
		{ "a progress length that leaves bytes out", lengthLeavesBytesOut, "it goes on after the sun map" },
		{ "a byte after the sun map", withByteAfter, "it goes on after the sun map" },
		{ "page -1", changed([](GameFile &f) { f.storyNextPage = -1; }), "its page is outside the story" },
		{ "page 101", changed([](GameFile &f) { f.storyNextPage = 101; }), "its page is outside the story" },
		{ "the last page", changed([](GameFile &f) { f.storyNextPage = 100; }), nullptr },
		{ "puzzle -1", changed([](GameFile &f) { f.currentPuzzle = -1; }), "its puzzle is outside the chapters" },
		{ "puzzle 101", changed([](GameFile &f) { f.currentPuzzle = 101; }), "its puzzle is outside the chapters" },
		{ "story flag 16", changed([](GameFile &f) { f.storyFlags = 16; }), "its story flags are not the game's" },
		{ "story flags -1", changed([](GameFile &f) { f.storyFlags = -1; }), "its story flags are not the game's" },
		{ "final stage 2", changed([](GameFile &f) { f.metapuzzleStage = 2; }),
		  "its final puzzle's stage is not the game's" },
		{ "chapter flag 16", changed([](GameFile &f) { f.puzzleFlags[99] = 16; }), "a chapter's flags are not the game's" },
		{ "chapter flags -1", changed([](GameFile &f) { f.puzzleFlags[0] = -1; }), "a chapter's flags are not the game's" },
		{ "status -1", changed([](GameFile &f) { f.completionStatus[40] = -1; }), "a chapter's status is not the game's" },
		{ "status -32768", changed([](GameFile &f) { f.completionStatus[0] = -32768; }),
		  "a chapter's status is not the game's" },
		{ "page shown 2", changed([](GameFile &f) { f.pageVisible[50] = 2; }), "a page is neither shown nor hidden" },
		{ "page shown -1", changed([](GameFile &f) { f.pageVisible[0] = -1; }), "a page is neither shown nor hidden" },
		{ "progress length -1", word(kChapter1Length, 0xFFFF), "a chapter's progress is cut short" },
		{ "progress length 32767", word(kChapter1Length, 0x7FFF), "a chapter's progress is cut short" },
		{ "tile 0", changed([](GameFile &f) { f.sunMapTileIds[0] = 0; }), "the sun map's tiles are not each there once" },
		{ "tile 82", changed([](GameFile &f) { f.sunMapTileIds[80] = 82; }),
		  "the sun map's tiles are not each there once" },
		{ "tile twice", changed([](GameFile &f) { f.sunMapTileIds[5] = f.sunMapTileIds[4]; }),
		  "the sun map's tiles are not each there once" },
		{ "page 39 of a story of 39", changed([](GameFile &f) { f.storyNextPage = 39; }), nullptr },
		{ "page 40 of a story of 39", changed([](GameFile &f) { f.storyNextPage = 40; }), "its page is outside the story" },
	};
	game.soundOn = true;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A story of fewer pages (another edition's) than the game file was saved in.
		const char *story = strstr(c.what, "of a story of ");
		game.pageCount = story ? (int16)atoi(story + strlen("of a story of ")) : (int16)DravGame::kMaxPages;
		putFile("mygame-Picked.003", c.bytes);
		const size_t sounds = host.playedSounds().size();
		if (c.damage)
			pressReturn();
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		game.openDialogName = Common::U32String("mygame-Picked.003");
		game.writeSaveFile();
		EXPECT_FALSE(game.fileError);
		EXPECT_EQ(0u, host.events().pending());
		if (!c.damage) {
			EXPECT_EQ(Common::U32String("mygame-Picked.003"), game.openDialogName);
			EXPECT_EQ("", boxShown());
			EXPECT_EQ(sounds, host.playedSounds().size());
			EXPECT_EQ(0u, warnings.messages.size());
		} else {
			EXPECT_TRUE(game.openDialogName.empty());
			EXPECT_EQ("The file 'mygame-Picked.003' cannot be opened. [Okay]", boxShown());
			EXPECT_EQ(sounds + 1, host.playedSounds().size()); // the beep
			if (*c.damage) {
				ASSERT_EQ(1u, warnings.messages.size());
				EXPECT_EQ(std::string("mygame-Picked.003: the game file is damaged: ") + c.damage,
				          warnings.messages[0].c_str());
			}
		}
	}
}

// A damaged file picked from the File menu is refused before the question about saving: the
// game on screen goes on as it was, with nothing of the file taken.
// A new game starts on page 1, and the story's buttons go back to it, even where the edition's
// story has no pages: the file such a game saves is its own and is kept; page 2 is none of it.
TEST_F(DravGameFile, AStoryOfNoPagesKeepsTheFileItsNewGameSaves) {
	game.pageCount = 0;
	for (const int16 page : { 1, 2 }) {
		SCOPED_TRACE(page);
		GameFile f = GameFile::varied();
		f.storyNextPage = page;
		putFile("mygame-Picked.003", f.bytes());
		// The answer to a refusal's message (the one left over when the file is kept).
		pressReturn();
		game.openDialogName = Common::U32String("mygame-Picked.003");
		game.writeSaveFile();
		EXPECT_EQ(page == 1, !game.openDialogName.empty());
		EXPECT_EQ(page == 1 ? "" : "The file 'mygame-Picked.003' cannot be opened. [Okay]", boxShown());
		host.events().clear();
	}
}

TEST_F(DravGameFile, DamagedFileFromTheMenuLeavesTheGame) {
	GameFile damaged = GameFile::varied();
	damaged.sunMapTileIds[3] = 0;
	putFile("mygame-Damaged.004", damaged.bytes());
	GameFile playing;
	playing.storyNextPage = 2;
	playing.puzzleFlags[1] = 5;
	loadState(playing);
	game.gameFileName = Common::U32String("mygame-Mine.007");
	GUI::SaveLoadChooser::setScriptedChoice(4);
	clickButton(1, 1); // Okay
	game.menuOpenGame();
	EXPECT_EQ(0, game.stateBits);
	EXPECT_EQ("The file 'mygame-Damaged.004' cannot be opened. [Okay]", boxShown());
	EXPECT_EQ(0u, host.events().pending());
	expectState(playing);
	EXPECT_EQ(Common::U32String("mygame-Mine.007"), game.gameFileName);
}

// Open from the menu: the open dialog asks the chooser for a game file; a refused file leaves
// the game as it was and asks nothing more; a good one asks the save question and then requests
// the open. The reader itself refuses a bad title.
TEST_F(DravGameFile, OpenFromTheMenu) {
	std::vector<byte> bad = GameFile::varied().bytes();
	bad[0] = 't';
	putFile("mygame-Bad.001", bad);
	putFile("mygame-Good.002", GameFile::varied().bytes());

	GUI::SaveLoadChooser::setScriptedChoice(1);
	clickButton(1, 1); // Okay
	game.menuOpenGame();
	EXPECT_EQ(0, game.stateBits);
	EXPECT_EQ(std::vector<std::string>{ "open: " }, dialogsAsked);
	EXPECT_EQ("The file 'mygame-Bad.001' cannot be opened. [Okay]", boxShown());

	game.storyFlags = 1; // a puzzle runs
	GUI::SaveLoadChooser::setScriptedChoice(2);
	clickButton(2, 3); // No
	game.menuOpenGame();
	EXPECT_EQ(16 + 1, game.stateBits);
	EXPECT_EQ(Common::U32String("mygame-Good.002"), game.openDialogName);
	EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown());
	EXPECT_EQ(0u, host.events().pending());

	// A cancelled dialog opens nothing and asks nothing.
	game.stateBits = 0;
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	game.menuOpenGame();
	EXPECT_EQ(0, game.stateBits);
	EXPECT_EQ("", boxShown());

	game.openDialogName = Common::U32String("mygame-Bad.001");
	EXPECT_TRUE(expectFatalError([&] { game.openGame(); }, "DravGame::openGame: invalid save file \"mygame-Bad.001\""));
}

// Open from the File menu, the save question answered, over a game on screen: the bar shows the
// chapter menus again and the screen is the opened game's story as drawn on a fresh screen,
// with nothing of the question box left on the scroll.
TEST_F(DravGameFile, OpenShowsTheChapterMenusAndTheStoryAgain) {
	Graphics::ManagedSurface bar(512, 20);
	game.toolbox->setMenuSurface(&bar);
	const auto barPixels = [&]() {
		const byte *p = (const byte *)bar.getPixels();
		return std::vector<byte>(p, p + bar.w * bar.h);
	};
	// Apple and File menus as the start-up leaves them, with the items the menu set-up changes.
	game.basic->menu(1, 0, 1, Common::U32String("~;-;About;Show Prologue;Show Finale"));
	game.basic->menu(2, 0, 1, Common::U32String("File;/NNew;/OOpen;/SSave;/ASave As;-;Sound;Print Story;-;/QQuit"));
	// A story of two chapters: pages 1 and 2 in chapter 1, page 3 (four rows) in chapter 2.
	for (int i = 1; i <= 40; i++) {
		game.basic->indexSet(Common::U32String(Common::String::format("L%d", i)), 0, (int16)i);
		game.lineBreak[i] = 1;
	}
	game.pageCount = 3;
	const int16 rows[] = { 0, 15, 15, 4 };
	for (int16 p = 1; p <= 3; p++) {
		game.pageChapter[p] = p < 3 ? 1 : 2;
		game.pageFirstLine[p] = (int16)(15 * (p - 1) + 1);
		game.pageLastLine[p] = (int16)(15 * (p - 1) + rows[p]);
		game.pageLines[p] = rows[p];
	}
	game.chapterTitles[1] = Common::U32String("One");
	game.chapterTitles[2] = Common::U32String("Two");
	GameFile saved;
	saved.storyNextPage = 3;
	saved.puzzleFlags[0] = saved.puzzleFlags[1] = 5;
	saved.pageVisible[0] = saved.pageVisible[1] = saved.pageVisible[2] = 1;
	putFile("mygame-Saved.002", saved.bytes());
	shell->setPattern(1, 0xAA, 0x55); // the fade of a page left behind: grey, as the game has it

	// The story and the bar as the game shows them after a new start on that state.
	const auto show = [&]() {
		shell->fill(Graphics::MacToolbox::kQDWhite);
		loadState(saved);
		game.menuSetup();
		game.toolbox->DrawMenuBar();
		return std::make_pair(shell->pixels(), barPixels());
	};
	const auto fresh = show();
	ASSERT_GT(shell->blackIn(Common::Rect(60, 200, 470, 290)), 100); // the page's rows

	// A game elsewhere in the story (page 1), then Open, answered No.
	loadState(GameFile());
	game.storyNextPage = 1;
	game.menuSetup();
	GUI::SaveLoadChooser::setScriptedChoice(2);
	clickButton(2, 3);
	game.menuOpenGame();
	ASSERT_EQ(16, game.stateBits);
	EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown());
	game.openGame();

	EXPECT_EQ("", differences(fresh.second, barPixels(), 512)) << "the bar";
	EXPECT_EQ("", differences(fresh.first, shell->pixels(), 512)) << "the screen";
	game.toolbox->setMenuSurface(nullptr);
}

// The save question: Cancel, No, and Yes with the name dialog left empty change nothing (Cancel
// and the empty dialog count as cancelled); Yes with a name saves under it. After Yes the
// dialog asks for a first name, the current one being cleared.
TEST_F(DravGameFile, SaveQuestionBeforeNewGame) {
	const struct {
		int button;
		int slot; // chosen in the save dialog, -1 cancelled
		uint16 stateBits;
		const char *fileName;
	} cases[] = {
		{ 3, -1, 0, "Old" },
		{ 2, -1, 8, "Old" },
		{ 1, -1, 0, "Old" },
		{ 1, 4, 8 + 4, "mygame-New.004" },
	};
	for (const auto &c : cases) {
		game.stateBits = 0;
		game.gameFileName = Common::U32String("Old");
		dialogsAsked.clear();
		GUI::SaveLoadChooser::setScriptedChoice(c.slot, Common::U32String("New"));
		clickButton(c.button, 3);
		game.menuNewGame();
		EXPECT_EQ(c.stateBits, game.stateBits) << c.button;
		EXPECT_EQ(Common::U32String(c.fileName), game.gameFileName) << c.button;
		EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown()) << c.button;
		EXPECT_EQ(c.button == 1 ? std::vector<std::string>{ "save: Name of game? []" } : std::vector<std::string>(),
		          dialogsAsked)
		    << c.button;
		EXPECT_EQ(0u, host.events().pending()) << c.button;
	}

	// The Return key picks Yes.
	game.gameFileName = Common::U32String("Old");
	GUI::SaveLoadChooser::setScriptedChoice(5, Common::U32String("Key"));
	pressReturn();
	game.menuNewGame();
	EXPECT_EQ(Common::U32String("mygame-Key.005"), game.gameFileName);
	EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown());

	// Nothing is asked while the start-up routine runs or in the demo.
	game.stateBits = 0;
	game.storyFlags = 666;
	game.modalChoice = 0;
	game.menuQuit();
	EXPECT_EQ(32, game.stateBits);
	EXPECT_EQ("", boxShown());
}

// However the host asks to quit (its main menu's Quit, the window closed), the game asks about
// saving: Cancel keeps it going and withdraws the request, so that the next request asks again;
// No ends it.
TEST_F(DravGameFile, HostQuitRequestsAskEachTime) {
	enum Way { kHostMenu, kWindowClosed };
	for (Way way : { kHostMenu, kWindowClosed }) {
		SCOPED_TRACE(way == kHostMenu ? "host menu" : "window closed");
		Engine::resetQuitState();
		game.storyFlags = 0;
		game.stateBits = 0;
		for (int button : { 3, 2 }) {
			if (way == kHostMenu)
				Engine::quitGame();
			else
				host.events().addQuit(host.millis());
			clickButton(button, 3);
			boxShown();
			for (int pass = 0; pass < 20 && game.messageLines[0].empty(); pass++)
				game.getNextEvent(-1);
			EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown()) << button;
			EXPECT_EQ(button == 3 ? 0 : 32, game.stateBits) << button;
			EXPECT_EQ(button != 3, Engine::shouldQuit()) << button;
		}
	}

	// A close that only ends a message box waiting on the screen is still heard after it.
	Engine::resetQuitState();
	game.stateBits = 0;
	boxShown();
	game.messageLines[0] = Common::U32String("A message");
	game.messageLines[1] = Common::U32String("Okay");
	host.events().addQuit(host.millis() + kAnswerAfterMs);
	game.showChoiceModal(255, 0, 1, false, true);
	EXPECT_EQ(0, game.modalChoice);
	EXPECT_EQ(0, game.stateBits);
	boxShown();
	clickButton(2, 3);
	for (int pass = 0; pass < 20 && game.messageLines[0].empty(); pass++)
		game.getNextEvent(-1);
	EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown());
	EXPECT_EQ(32, game.stateBits);
	Engine::resetQuitState();
}

// Save As asks for a new name with the current one as default; Print Story assigns its state.
TEST_F(DravGameFile, SaveAsAndPrintStory) {
	game.gameFileName = Common::U32String("mygame-Old.001");
	GUI::SaveLoadChooser::setScriptedChoice(2, Common::U32String("Other"));
	game.menuSaveGameAs();
	EXPECT_EQ(4, game.stateBits);
	EXPECT_EQ(std::vector<std::string>{ "save: New Name? [mygame-Old.001]" }, dialogsAsked);
	EXPECT_EQ(Common::U32String("mygame-Other.002"), game.gameFileName);

	for (int16 flags : { 0, 1 }) {
		game.storyFlags = flags;
		game.stateBits = 4 + 64;
		game.menuPrintStory();
		EXPECT_EQ(1024 + flags, game.stateBits);
	}
	game.printStory();
	EXPECT_EQ(0, game.stateBits);
}

// The autosave goes under the target's name in slot 0 and keeps the current game's name; a save
// of an unnamed game whose name dialog is cancelled writes nothing.
TEST_F(DravGameFile, AutosaveAndUnnamedSave) {
	loadState(GameFile::varied());
	game.gameFileName = Common::U32String("mygame-Mine.007");
	game.autoSaveGame();
	EXPECT_EQ(Common::U32String("mygame-Mine.007"), game.gameFileName);
	EXPECT_FALSE(game.autoSaving);
	EXPECT_EQ(GameFile::varied().bytes(), dataFork("mygame-Autosave.000"));
	EXPECT_FALSE(g_system->getSavefileManager()->listSavefiles("mygame-Mine.007").size());

	game.gameFileName.clear();
	game.stateBits = 4;
	game.saveGame();
	EXPECT_EQ(0, game.stateBits);
	EXPECT_TRUE(game.gameFileName.empty());
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("*").size());
}

// A save whose file cannot be made or written tells the player so, with one button and a beep,
// and the file of that name keeps the game it held; the new game, open or quit that was to
// follow the save does not happen, so the progress is not lost. The autosave is told the same.
TEST_F(DravGameFile, FailedSaveIsToldAndKeepsTheOldFile) {
	Testing::FailingSaves *saves = new Testing::FailingSaves(host.saveDir());
	host.system().setSaveFileManager(saves);
	GameFile old;
	old.storyNextPage = 3;
	const struct {
		Testing::FailingSaves::Fault fault;
		bool autosave;
		uint16 stateBits, after;
	} cases[] = {
		{ Testing::FailingSaves::kCannotOpen, false, 4, 0 },
		{ Testing::FailingSaves::kWritesFail, false, 4, 0 },
		{ Testing::FailingSaves::kWritesFail, false, 4 + 32, 0 },
		{ Testing::FailingSaves::kCannotOpen, false, 4 + 8, 0 },
		{ Testing::FailingSaves::kFailsAtFinish, false, 4 + 16, 0 },
		{ Testing::FailingSaves::kWritesFail, false, 4 + 64, 64 },
		{ Testing::FailingSaves::kCannotOpen, true, 0, 0 },
		{ Testing::FailingSaves::kWritesFail, true, 0, 0 },
		{ Testing::FailingSaves::kFailsAtFinish, true, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.fault << " " << c.autosave << " " << c.stateBits);
		const char *name = c.autosave ? "mygame-Autosave.000" : "mygame-Mine.007";
		saves->fault = Testing::FailingSaves::kNoFault;
		loadState(old);
		game.gameFileName = Common::U32String("mygame-Mine.007");
		if (c.autosave)
			game.autoSaveGame();
		else
			game.saveGame();
		ASSERT_EQ(old.bytes(), dataFork(name));
		EXPECT_EQ("", boxShown());

		saves->fault = c.fault;
		loadState(GameFile::varied());
		game.stateBits = c.stateBits;
		Testing::WarningLog warnings("DravBasic");
		clickButton(1, 1);
		if (c.autosave)
			game.autoSaveGame();
		else
			game.saveGame();
		EXPECT_EQ(Common::String::format("The game was not saved in '%s'. [Okay]", name).c_str(), boxShown());
		EXPECT_EQ(0u, host.events().pending());
		EXPECT_EQ(c.after, game.stateBits);
		EXPECT_EQ(Common::U32String("mygame-Mine.007"), game.gameFileName);
		saves->fault = Testing::FailingSaves::kNoFault;
		EXPECT_EQ(old.bytes(), dataFork(name));
	}
}

// A save into a slot that holds another game takes that game's place only once it is written
// whole: a write that fails leaves the old game in its slot, and the slot keeps one file.
TEST_F(DravGameFile, SaveIntoATakenSlotKeepsItsGameUntilWritten) {
	Testing::FailingSaves *saves = new Testing::FailingSaves(host.saveDir());
	host.system().setSaveFileManager(saves);
	GameFile old;
	old.storyNextPage = 3;
	putFile("mygame-Old.003", old.bytes());
	putFile("mygame-Other.004", old.bytes());
	loadState(GameFile::varied());

	GUI::SaveLoadChooser::setScriptedChoice(3, Common::U32String("New"));
	game.menuSaveGameAs();
	EXPECT_EQ(Common::U32String("mygame-New.003"), game.gameFileName);
	EXPECT_EQ(old.bytes(), dataFork("mygame-Old.003")) << "the old game is gone before the save";

	for (Testing::FailingSaves::Fault fault : { Testing::FailingSaves::kCannotOpen, Testing::FailingSaves::kWritesFail,
	                                            Testing::FailingSaves::kFailsAtFinish }) {
		SCOPED_TRACE(fault);
		saves->fault = fault;
		game.stateBits = 4;
		clickButton(1, 1);
		game.saveGame();
		saves->fault = Testing::FailingSaves::kNoFault;
		EXPECT_EQ("The game was not saved in 'mygame-New.003'. [Okay]", boxShown());
		EXPECT_EQ(old.bytes(), dataFork("mygame-Old.003"));
		EXPECT_EQ(Common::String("mygame-Old.003"), dravSavegameFile(3, "mygame"));
	}

	game.stateBits = 4;
	game.saveGame();
	EXPECT_EQ("", boxShown());
	EXPECT_EQ(GameFile::varied().bytes(), dataFork("mygame-New.003"));
	const Common::StringArray slot3 = g_system->getSavefileManager()->listSavefiles("mygame-*.003");
	ASSERT_EQ(1u, slot3.size());
	EXPECT_EQ(Common::String("mygame-New.003"), slot3[0]);
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("mygame-Other.004").size());

	// Saved again under its own name, in its own slot, the game takes nothing else away; nor
	// does another game opened after a save that failed.
	game.stateBits = 4;
	game.saveGame();
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("mygame-*.003").size());
	putFile("mygame-Old.003", old.bytes());
	GUI::SaveLoadChooser::setScriptedChoice(4, Common::U32String("Again"));
	game.menuSaveGameAs();
	saves->fault = Testing::FailingSaves::kWritesFail;
	clickButton(1, 1);
	game.saveGame();
	saves->fault = Testing::FailingSaves::kNoFault;
	EXPECT_EQ("The game was not saved in 'mygame-Again.004'. [Okay]", boxShown());
	game.openDialogName = Common::U32String("mygame-Old.003");
	game.openGame();
	game.stateBits = 4;
	game.saveGame();
	EXPECT_EQ(2u, g_system->getSavefileManager()->listSavefiles("mygame-*.003").size());
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("mygame-Other.004").size());
}

// Open from the File menu, the save question answered Yes and the game saved into the slot of
// the game picked: that game goes as the save takes its slot, so the open that follows finds no
// file. It says so, naming the file, and the game just saved stays on as it was.
TEST_F(DravGameFile, OpenOfAGameTheSaveBeforeItReplaced) {
	GameFile picked;
	picked.storyNextPage = 3;
	putFile("mygame-Picked.003", picked.bytes());
	const GameFile playing = GameFile::varied();
	loadState(playing);
	game.gameFileName = Common::U32String("mygame-Mine.007");

	GUI::SaveLoadChooser::setScriptedChoice(3, Common::U32String("Kept"));
	clickButton(1, 3); // Yes
	game.menuOpenGame();
	ASSERT_EQ(16 + 4 + 1, game.stateBits); // a puzzle runs in the game on screen
	EXPECT_EQ("Do you wish to save this game? [Yes|No|Cancel]", boxShown());
	EXPECT_EQ(Common::U32String("mygame-Kept.003"), game.gameFileName);
	game.saveGame();
	ASSERT_EQ(0u, g_system->getSavefileManager()->listSavefiles("mygame-Picked.003").size());

	clickButton(1, 1); // Okay
	game.openGame();
	EXPECT_EQ(0, game.stateBits & 16);
	EXPECT_EQ("The file 'mygame-Picked.003' cannot be opened. [Okay]", boxShown());
	EXPECT_EQ(0u, host.events().pending());
	EXPECT_TRUE(game.openDialogName.empty());
	EXPECT_EQ(Common::U32String("mygame-Kept.003"), game.gameFileName);
	expectState(playing);
	EXPECT_EQ(playing.bytes(), dataFork("mygame-Kept.003"));
}

// A puzzle's progress of more bytes than the file's signed count of them holds is not written:
// the save is refused with its message, and the file that was there stays whole.
TEST_F(DravGameFile, ProgressTooLongForTheFileIsNotSaved) {
	GameFile old;
	old.storyNextPage = 3;
	for (size_t length : { (size_t)32767, (size_t)32768, (size_t)65540 }) {
		SCOPED_TRACE(length);
		putFile("mygame-Mine.007", old.bytes());
		GameFile playing = GameFile::varied();
		playing.progress[6] = std::string(length, 'p');
		loadState(playing);
		game.gameFileName = Common::U32String("mygame-Mine.007");
		game.stateBits = 4;
		if (length > 32767)
			clickButton(1, 1); // Okay
		game.saveGame();
		EXPECT_EQ(0u, host.events().pending());
		if (length > 32767) {
			EXPECT_EQ("The game was not saved in 'mygame-Mine.007'. [Okay]", boxShown());
			EXPECT_EQ(old.bytes(), dataFork("mygame-Mine.007"));
		} else {
			EXPECT_EQ("", boxShown());
			EXPECT_EQ(playing.bytes(), dataFork("mygame-Mine.007"));
		}
	}
}

// A new full game shows the pages of the six masks and opens the chapters whose first page is
// shown (6 with a puzzle to solve, 5 without); the sun map is a shuffle of 1 to 81.
TEST_F(DravGameFile, NewFullGame) {
	for (int j = 0; j < 16; j++)
		game.bitValues[j] = (int16)(1 << j);
	// Pages 1 to 96 in chapters of three pages; chapter c unlocks another unless c is even.
	game.pageCount = 96;
	for (int p = 1; p <= 96; p++)
		game.pageChapter[p] = (int16)((p - 1) / 3 + 1);
	for (int c = 1; c <= 32; c++)
		game.chapterUnlocks[c] = (int16)(c % 2);
	loadState(GameFile::varied());
	game.gameFileName = Common::U32String("Old");
	game.basic->menu(5, 1, 1, Common::U32String("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t"));
	engine->setTotalPlayTime(5 * 3600 * 1000);
	game.newGame();
	EXPECT_LT(engine->getTotalPlayTime(), 60u * 1000) << "the new game's play time";

	const std::vector<int> shown = { 1,  2,  9,  34, 35, 36, 37, 51, 52, 53, 54, 55, 56, 57,
		                             69, 71, 78, 80, 81, 82, 83, 85, 86, 87, 88, 89, 90 };
	for (int p = 1; p <= 96; p++)
		EXPECT_EQ(std::count(shown.begin(), shown.end(), p) ? 1 : 0, game.pageVisible[p]) << p;
	for (int c = 1; c <= 100; c++) {
		const bool open = c <= 32 && game.pageVisible[3 * c - 2];
		EXPECT_EQ(open ? (c % 2 ? 6 : 5) : 0, game.puzzleFlags[c]) << c;
		EXPECT_EQ(0, game.puzzleCompletionStatus[c]);
		EXPECT_TRUE(game.basic->indexRaw(2, (int16)c).empty());
	}
	std::vector<int16> tiles(game.sunMapTileIds + 1, game.sunMapTileIds + 82);
	std::sort(tiles.begin(), tiles.end());
	for (int i = 0; i < 81; i++)
		EXPECT_EQ(i + 1, tiles[i]);
	EXPECT_EQ(1, game.storyNextPage);
	EXPECT_EQ(0, game.storyFlags);
	EXPECT_TRUE(game.gameFileName.empty());
	// The chapter menus were made anew: an old menu's extra items are gone.
	ASSERT_TRUE(game.toolbox->GetMHandle(5));
	EXPECT_EQ(16, game.toolbox->CountMItems(game.toolbox->GetMHandle(5)));
	EXPECT_EQ(1, game.storyRenderedPage);
}

// The running puzzle's status and progress: 100 loads as 101, other statuses as they are; a
// save while a puzzle runs stores its context first; a puzzle number outside the tables (a
// changed game file) loads nothing and stores nothing.
TEST_F(DravGameFile, PuzzleContextAndSavingFromAPuzzle) {
	const struct {
		int16 stored, loaded;
	} cases[] = { { 0, 0 }, { 42, 42 }, { 99, 99 }, { 100, 101 }, { 101, 101 } };
	for (const auto &c : cases) {
		game.currentPuzzle = 7;
		game.puzzleCompletionStatus[7] = c.stored;
		game.basic->indexRawSet(Common::String("\x01\x02", 2), 2, 7);
		game.puzzleLoadContext();
		EXPECT_EQ(c.loaded, game.puzzleState) << c.stored;
		EXPECT_EQ(Common::String("\x01\x02", 2), game.puzzleContext);
	}

	loadState(GameFile());
	game.currentPuzzle = 7;
	game.storyFlags = 1;
	game.puzzleState = 3;
	game.puzzleContext = "progress";
	game.gameFileName = Common::U32String("mygame-Mine.007");
	game.saveGame();
	GameFile expected;
	expected.currentPuzzle = 7;
	expected.storyFlags = 1;
	expected.completionStatus[6] = 3;
	expected.progress[6] = "progress";
	EXPECT_EQ(expected.bytes(), dataFork("mygame-Mine.007"));

	for (int16 puzzle : { 0, -3, 101, 30000 }) {
		game.currentPuzzle = puzzle;
		game.puzzleState = 5;
		game.puzzleContext = "x";
		game.puzzleSaveContext();
		game.puzzleLoadContext();
		EXPECT_EQ(0, game.puzzleState) << puzzle;
		EXPECT_TRUE(game.puzzleContext.empty()) << puzzle;
	}
}

// A new demo game shows the pages of the chapters the demo lists; a page naming a chapter beyond
// the demo's list stays hidden.
TEST_F(DravGameFile, NewDemoGame) {
	DravGame &demo = game;
	demo.isDemo = true;
	demo.demoChapterVisible[1] = 1;
	demo.demoChapterVisible[3] = 1;
	const int16 chapters[] = { 1, 1, 2, 3, 4, 90, -2 };
	demo.pageCount = ARRAYSIZE(chapters);
	for (int p = 1; p <= demo.pageCount; p++)
		demo.pageChapter[p] = chapters[p - 1];
	demo.chapterUnlocks[3] = 1;
	demo.pageVisible[8] = 1; // beyond the pages: kept
	demo.newGame();
	const int16 visible[] = { 1, 1, 0, 1, 0, 0, 0, 1 };
	for (int p = 1; p <= 8; p++)
		EXPECT_EQ(visible[p - 1], demo.pageVisible[p]) << p;
	const int16 flags[] = { 5, 0, 6, 0 };
	for (int c = 1; c <= 4; c++)
		EXPECT_EQ(flags[c - 1], demo.puzzleFlags[c]) << c;
}
