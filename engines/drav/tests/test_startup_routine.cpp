#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/util.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/pixelformat.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/game_file_writer.h"
#include "fixtures/startup_game.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::GameFile;
using DravFixtures::StartupGame;

namespace {

// An engine (for its window manager) over a game folder written by StartupGame; the game is set
// up on its Toolbox and run-time as its run does before the main loop.
class DravStartupRoutine : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		// The checks look at the last frame only: the frames of every start, kept whole, would take
		// gigabytes.
		host().system().setKeepAllFrames(false);
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
	}
	void TearDown() override {
		game.reset();
		engine.reset();
		HostFixture::TearDown();
	}

	// The host screen and the engine's screen, as the engine's run makes them.
	void screenOf(int16 w, int16 h) {
		initGraphics(w, h);
		static_cast<DravEngine *>(engine.get())->getScreen().create(w, h, Graphics::PixelFormat::createFormatCLUT8());
	}

	DravGame &start(const StartupGame &folder, const char *startFile = "", int16 w = 512, int16 h = 342) {
		screenOf(w, h);
		EXPECT_TRUE(folder.writeTo(host()));
		game.reset(new DravGame(folder.demo ? kDravDemo : kDravV20, startFile));
		DravGame &g = *game;
		g.toolbox.reset(new Toolbox());
		g.basic.reset(new DravBasic(g.toolbox.get(), Drav::g_engine->getWindowManager()));
		g.toolbox->setFileNameCallback(getFileNameFromModal);
		g.basic->loadProgram(Common::Path(folder.programName()));
		g.chooseEdition();
		{
			Testing::WarningLog quiet; // the demo's font images name fonts the program lacks
			g.installFonts(folder.programName());
		}
		g.basic->setMenuFont(255, 12);
		g.clipRect = Common::Rect(0, 20, 512, 342);
		return g;
	}

	void putSave(const char *name, const std::vector<byte> &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name, false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}

	// The entries of a menu as the MENU texts would give them back ("" when there is no menu).
	std::vector<std::string> menuTexts(int16 id) const {
		std::vector<std::string> v;
		const MenuHandle m = game->toolbox->GetMHandle(id);
		if (m)
			for (const MenuEntry &e : m->list)
				v.push_back(e.metaText().encode().c_str());
		return v;
	}

	// The rows of the game's screen where column x is black.
	std::vector<int> blackRows(int x) const {
		const Graphics::ManagedSurface *s = game->toolbox->getScreenSurface();
		std::vector<int> rows;
		for (int y = 20; y < s->h; y++)
			if (*(const byte *)s->getBasePtr(x, y) == kQDBlack)
				rows.push_back(y);
		return rows;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravGame> game;
};

std::vector<int> span(int from, int to) {
	std::vector<int> v;
	for (int i = from; i <= to; i++)
		v.push_back(i);
	return v;
}

} // End of anonymous namespace

// The start-up lays out the 512 x 342 game area at (0, 0), slides the title band to the DATA
// table's 22 positions, puts the bottom corners back, draws the second title picture, loads
// the pictures and the header, takes at least the 44 ticks of the band and 200 ticks of loading,
// builds the Apple and File menus and asks for a new game.
TEST_F(DravStartupRoutine, TitleLoadingAndMenus) {
	DravGame &g = start(StartupGame());
	g.toolbox->NewMenu(9, Common::U32String("Old")); // the menu bar starts empty
	const uint32 startTicks = g.toolbox->TickCount();
	g.sub_129_068();

	EXPECT_EQ(8, g.stateBits);
	EXPECT_EQ(0, g.storyFlags);
	EXPECT_EQ(Common::Point(0, 0), Common::Point(g.areaLeft, g.areaTop));
	EXPECT_FALSE(g.bordered);
	EXPECT_EQ(g.storyPort, g.toolbox->GetPort());
	EXPECT_EQ(&g.portRecords[0], g.storyPort);
	EXPECT_EQ(&g.portRecords[1], g.modalPort);
	EXPECT_EQ(&g.portRecords[2], g.menuBarPort);
	EXPECT_EQ(&g.portRecords[3], g.thothPort);
	EXPECT_EQ(Common::Rect(0, 0, 512, 342), g.storyPort->portRect);
	EXPECT_EQ(Common::Rect(0, 20, 512, 342), g.thothPort->clipRect);
	EXPECT_EQ(g.toolbox->getMenuSurface(), g.menuBarPort->portBits.surface);
	EXPECT_GE(g.toolbox->TickCount() - startTicks, 244u);

	// The band (rows 89 to 179) was put at 100, 108 ... 268, each time 91 rows down to the
	// screen's bottom; the 7 x 7 corners came back white; every DATA position was read, and only
	// those.
	EXPECT_EQ(span(89, 334), blackRows(6));
	EXPECT_EQ(span(89, 341), blackRows(7));
	EXPECT_EQ(span(89, 341), blackRows(504));
	EXPECT_EQ(span(89, 334), blackRows(505));
	EXPECT_EQ(StartupGame::kAfterBand, g.basic->readDataInt());
	// Picture 85 at (57, 41), above the band.
	std::vector<int> withBlock = span(41, 50);
	for (int y : span(89, 341))
		withBlock.push_back(y);
	EXPECT_EQ(withBlock, blackRows(57));
	EXPECT_EQ(withBlock, blackRows(76));
	EXPECT_EQ(span(89, 341), blackRows(77));

	// Pictures, icon and header.
	ASSERT_GE(g.pictures.size(), 86u);
	ASSERT_TRUE(g.pictures[7]);
	EXPECT_EQ(StartupGame::pictureFrame(7), g.pictures[7]->picFrame);
	EXPECT_FALSE(g.pictures[8]);
	ASSERT_TRUE(g.rewardPicture);
	EXPECT_EQ(StartupGame::pictureFrame(86), g.rewardPicture->picFrame);
	ASSERT_TRUE(g.metapuzzleWheelPicture);
	EXPECT_EQ(StartupGame::pictureFrame(172), g.metapuzzleWheelPicture->picFrame);
	ASSERT_TRUE(g.aboutIcon);
	EXPECT_EQ(128u, g.aboutIcon->size());
	EXPECT_EQ(2, g.chapterCount);
	EXPECT_EQ(Common::U32String("BA"), g.chapterTitles[2]);
	EXPECT_EQ(3, g.pageCount);
	EXPECT_EQ(DravFixtures::PuzzlesFile::patternByte(1, 0), g.patterns[1][0]);
	EXPECT_EQ(Common::U32String("Drav's Puzzles"), g.puzzlesFilePath);
	EXPECT_NE(-1, g.puzzlesResFile);
	EXPECT_EQ(g.puzzlesResFile, g.toolbox->CurResFile());
	EXPECT_EQ(10, g.zoneCursor);

	EXPECT_EQ((std::vector<std::string>{ "~", "-", "/FAbout Drav's Gambol", "Show Prologue", "(Show Finale",
	                                      "-" }),
	          menuTexts(1));
	EXPECT_EQ((std::vector<std::string>{ "File", "/NNew", "/OOpen", "/SSave", "/ASave As", "-", "Sound",
	                                      "Print Story", "-", "/QQuit" }),
	          menuTexts(2));
	EXPECT_TRUE(menuTexts(3).empty());
	EXPECT_TRUE(menuTexts(9).empty());
}

// The game area is centred on the host screen; on a larger screen it is bordered, and the
// screen outside it keeps the first, black fill.
TEST_F(DravStartupRoutine, LayoutOnTheHostScreen) {
	const struct {
		int16 w, h, left, top;
		bool bordered;
	} cases[] = { { 512, 342, 0, 0, false }, { 640, 480, 64, 69, true } };
	for (const auto &c : cases) {
		DravGame &g = start(StartupGame(), "", c.w, c.h);
		g.sub_129_068();
		EXPECT_EQ(c.w, g.screenWidth);
		EXPECT_EQ(c.h, g.screenHeight);
		EXPECT_EQ(c.left, g.areaLeft) << c.w;
		EXPECT_EQ(c.top, g.areaTop) << c.w;
		EXPECT_EQ(c.bordered, g.bordered) << c.w;
		Common::Point origin(0, 0);
		g.toolbox->SetPort(g.storyPort);
		g.toolbox->GlobalToLocal(origin);
		EXPECT_EQ(Common::Point(-c.left, -c.top), origin) << c.w;
		if (c.bordered) {
			const Graphics::ManagedSurface *s = g.toolbox->getScreenSurface();
			EXPECT_EQ(kQDBlack, *(const byte *)s->getBasePtr(10, 30));
		}
	}
}

// The loading messages drawn into the menu bar's strip reach the host screen, over the game's
// window: what the strip shows after the start-up is what the player sees.
TEST_F(DravStartupRoutine, StripShowsOverTheGameWindow) {
	DravGame &g = start(StartupGame());
	g.sub_129_068();
	g.toolbox->Delay(0);
	Graphics::ManagedSurface *strip = g.toolbox->getMenuSurface();
	Graphics::ManagedSurface *screen = Drav::g_engine->getWindowManager()->getScreen();
	ASSERT_TRUE(strip && screen);
	int differing = 0, inked = 0;
	for (int y = 0; y < 20; y++)
		for (int x = 0; x < 512; x++) {
			const byte v = *(const byte *)strip->getBasePtr(x, y);
			differing += v != *(const byte *)screen->getBasePtr(x, y);
			inked += v == kQDBlack;
		}
	EXPECT_EQ(0, differing);
	EXPECT_LT(0, inked);
}

// The File menu held down shows its list on the host screen in every frame presented while the
// button is held, with the item under the pointer inverted, over the game's window drawn anew;
// released off the list it chooses nothing and the list is gone.
TEST_F(DravStartupRoutine, FileMenuHeldDownShowsItsList) {
	DravGame &g = start(StartupGame());
	g.sub_129_068();
	g.fillRect(20, 0, 342, 512, 0); // a white window, for the list to show on
	g.toolbox->Delay(0);
	// The bar's titles start at x 10, each 8 pixels of margin on either side of its text, in the
	// game's menu font.
	g.basic->text(255, 12, 0, srcOr);
	const int fileLeft = 10 + g.toolbox->StringWidth("~") + 16;
	const Common::Point openItem(fileLeft + 20, 19 + 1 + 16 + 8);
	struct Seen {
		Graphics::ManagedSurface *screen;
		int left;
		Common::Point item;
		bool held = false;
		int frames = 0, framed = 0, inverted = 0;
	} seen = { Drav::g_engine->getWindowManager()->getScreen(), fileLeft, openItem };
	ASSERT_TRUE(seen.screen);
	const uint32 t = host().millis();
	Backends::EventScript &ev = host().events();
	ev.parse(Common::String::format("%u ldown %d 10\n%u move %d %d\n%u lup 300 250\n", t + 100, fileLeft + 10,
	                                t + 300, openItem.x, openItem.y, t + 1300));
	host().system().setFrameHook([](Backends::HeadlessSystem &, void *refCon) {
		Seen &s = *(Seen *)refCon;
		if (!s.held)
			return;
		auto at = [&](int x, int y) { return *(const byte *)s.screen->getBasePtr(x, y); };
		++s.frames;
		s.framed += at(s.left, s.item.y) == kQDBlack && at(s.left, 100) == kQDBlack;
		s.inverted += at(s.item.x + 30, s.item.y - 6) == kQDBlack;
	}, &seen);
	EventRecord e;
	while (!g.toolbox->GetNextEvent(1 << mouseDown, e))
		g.toolbox->Delay(0);
	seen.held = true;
	EXPECT_EQ(0, g.toolbox->MenuSelect(e.where));
	seen.held = false;
	host().system().setFrameHook(nullptr, nullptr);
	EXPECT_GT(seen.frames, 30);
	EXPECT_EQ(seen.frames, seen.framed);
	EXPECT_GT(seen.inverted, 30);
	g.toolbox->Delay(0);
	const Graphics::ManagedSurface *window = g.toolbox->getScreenSurface();
	int differing = 0;
	for (int y = 20; y < 342; y++)
		for (int x = 0; x < 512; x++)
			differing += *(const byte *)seen.screen->getBasePtr(x, y) != *(const byte *)window->getBasePtr(x, y);
	EXPECT_EQ(0, differing);
}

// In the demo the Apple menu has the about item and a separator, and menu 2 is the
// demonstration's.
TEST_F(DravStartupRoutine, DemoMenus) {
	StartupGame demo;
	demo.demo = true;
	DravGame &g = start(demo);
	g.sub_129_068();
	EXPECT_EQ(8, g.stateBits);
	EXPECT_EQ(Common::U32String("Demo Puzzles"), g.puzzlesFilePath);
	EXPECT_EQ((std::vector<std::string>{ "~", "-", "/FAbout Drav's Gambol", "-" }), menuTexts(1));
	EXPECT_EQ((std::vector<std::string>{ "Demonstration", "/IInstructions", "-", "/QQuit" }), menuTexts(2));
}

// The launcher's file: a game file is opened first (16), the puzzles file itself only says where
// the puzzles are, and a file of another kind or one that is not there is refused with its
// message (answered here with the Return key) before a new game starts, as is a damaged one and
// one whose page lies past the story's three (another edition's game), which only the story,
// read after the file is named, tells.
TEST_F(DravStartupRoutine, FirstRequestByStartFile) {
	std::vector<byte> bad = GameFile::varied().bytes();
	bad[3] = '_';
	GameFile damaged = GameFile::varied();
	damaged.currentPuzzle = 300;
	GameFile longer = GameFile::varied();
	longer.storyNextPage = 4;
	const struct {
		const char *startFile;
		uint16 stateBits;
		const char *gameFile;
		const char *message;
	} cases[] = {
		{ "", 8, "", "" },
		{ "Drav's Puzzles", 8, "", "" },
		{ "drav-mac-Saved.002", 16, "drav-mac-Saved.002", "" },
		{ "drav-mac-Other.003", 8, "", "The file 'drav-mac-Other.003' cannot be opened." },
		{ "drav-mac-Gone.004", 8, "", "The file 'drav-mac-Gone.004' cannot be opened." },
		{ "drav-mac-Damaged.005", 8, "", "The file 'drav-mac-Damaged.005' cannot be opened." },
		{ "drav-mac-Longer.006", 8, "", "The file 'drav-mac-Longer.006' cannot be opened." },
	};
	for (const auto &c : cases) {
		putSave("drav-mac-Saved.002", GameFile::varied().bytes());
		putSave("drav-mac-Other.003", bad);
		putSave("drav-mac-Damaged.005", damaged.bytes());
		putSave("drav-mac-Longer.006", longer.bytes());
		DravGame &g = start(StartupGame(), c.startFile);
		// The longer game's message comes after the start-up's title and loading.
		if (*c.message)
			host().events().addKey(host().millis() + (strstr(c.startFile, "Longer") ? 20000 : 500), 13);
		g.sub_129_068();
		EXPECT_EQ(c.stateBits, g.stateBits) << c.startFile;
		EXPECT_EQ(Common::U32String(c.gameFile), g.gameFileName) << c.startFile;
		if (c.stateBits == 16) {
			EXPECT_EQ(Common::U32String(c.gameFile), g.openDialogName) << c.startFile;
		}
		EXPECT_EQ(Common::U32String("Drav's Puzzles"), g.puzzlesFilePath) << c.startFile;
		EXPECT_EQ(Common::U32String(c.message), g.messageLines[0]) << c.startFile;
		EXPECT_EQ(0u, host().events().pending()) << c.startFile;
	}
}

// The whole road from the main loop: the start-up, a new game on story page 1 with the chapter
// menus, a page turned by a click, and the host's quit, answered "No" to the save question.
TEST_F(DravStartupRoutine, NewGameOnTheSyntheticFolder) {
	DravGame &g = start(StartupGame());
	const uint32 t = host().millis();
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u click 300 300\n%u quit\n%u click 256 182\n", t + 8000,
	                                                          t + 9000, t + 10000)));
	{
		Testing::WarningLog quiet; // the printing and sound items of the File menu warn
		g.dravRun();
	}
	EXPECT_EQ(32, g.stateBits);
	EXPECT_EQ(0u, host().events().pending());
	EXPECT_TRUE(g.storyBackup);
	EXPECT_EQ(Common::Rect(0, 20, 512, 342), g.clipRect);
	EXPECT_EQ(2, g.storyNextPage);
	EXPECT_EQ(2, g.storyRenderedPage);
	EXPECT_EQ(1, g.currentChapter);
	EXPECT_EQ(1, g.pageVisible[1]);
	EXPECT_EQ(1, g.pageVisible[2]);
	EXPECT_EQ(0, g.pageVisible[3]);
	EXPECT_EQ(6, g.puzzleFlags[1]);
	EXPECT_EQ(0, g.puzzleFlags[2]);
	const std::vector<std::string> chapters = menuTexts(3);
	ASSERT_EQ(17u, chapters.size());
	EXPECT_EQ("!\xE2\x88\x9A/MAB ", chapters[1]); // open and checked: a puzzle to solve
	EXPECT_EQ("(BA ", chapters[2]);
	EXPECT_EQ(17u, menuTexts(7).size());
}

// Save As and Open through the File menu's command keys and the host's chooser: the new game is
// saved as a 987-byte file, a page turned after it is undone by opening the file, and the game
// read back saves the same bytes.
TEST_F(DravStartupRoutine, SaveAsAndOpenThroughTheFileMenu) {
	DravGame &g = start(StartupGame());
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("Mine"));
	const uint32 t = host().millis();
	Backends::EventScript &ev = host().events();
	ev.addKey(t + 6000, 'a', 'a', Common::KBD_META); // Save As
	ev.addClick(t + 7000, 300, 300);                  // the next page
	ev.addKey(t + 8000, 'o', 'o', Common::KBD_META); // Open
	ev.addClick(t + 9000, 256, 182);                  // "No": do not save first
	ev.addQuit(t + 10000);
	ev.addClick(t + 11000, 256, 182);
	{
		Testing::WarningLog quiet;
		g.dravRun();
	}
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	EXPECT_EQ(32, g.stateBits);
	EXPECT_EQ(0u, host().events().pending());
	EXPECT_EQ(Common::U32String("testgame-Mine.007"), g.gameFileName);
	EXPECT_EQ(1, g.storyNextPage);
	EXPECT_EQ(1, g.storyRenderedPage);

	auto dataFork = [&]() {
		g.basic->openR(9, Common::U32String("testgame-Mine.007"), 1024, 0);
		const Common::Array<byte> b = g.basic->readFile(9, 100000);
		g.basic->close(9);
		return std::vector<byte>(b.begin(), b.end());
	};
	const std::vector<byte> saved = dataFork();
	EXPECT_EQ(987u, saved.size());
	g.saveGame();
	EXPECT_EQ(saved, dataFork());
}

// A quit asked for while the game starts up ends the game once the start-up is done, without a
// new game and without a question.
TEST_F(DravStartupRoutine, QuitWhileStartingUp) {
	DravGame &g = start(StartupGame());
	host().quitAfterFrame(10);
	g.dravRun();
	EXPECT_EQ(32, g.stateBits);
	EXPECT_EQ(0, g.storyRenderedPage);
	EXPECT_EQ(0, g.puzzleFlags[1]);
	EXPECT_TRUE(g.messageLines[0].empty());
}
