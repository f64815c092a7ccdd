#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ShellScreen;

namespace {

// A story of four pages: chapter 1 pages 1 and 2, chapter 2 (a puzzle) page 3, chapter 3 page 4,
// which is not visible yet.
class DravMainLoop : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		shell.reset(new ShellScreen());
		DravGame &g = shell->game;
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		for (int i = 1; i <= 40; i++)
			g.basic->indexSet(Common::U32String(Common::String::format("L%d", i)), 0, (int16)i);
		g.pageCount = 4;
		const int16 chapters[] = { 0, 1, 1, 2, 3 };
		for (int p = 1; p <= 4; p++) {
			g.pageChapter[p] = chapters[p];
			g.pageFirstLine[p] = (int16)(10 * (p - 1) + 1);
			g.pageLastLine[p] = (int16)(10 * (p - 1) + 10);
			g.pageLines[p] = 10;
			g.pageVisible[p] = p < 4;
		}
		g.chapterModule[2] = 5;
		g.storyNextPage = g.storyRenderedPage = 1;
		g.currentChapter = 1;
	}
	void TearDown() override {
		shell.reset();
		HostFixture::TearDown();
	}
	DravGame &game() { return shell->game; }

	Common::ScopedPtr<ShellScreen> shell;
};

} // End of anonymous namespace

TEST_F(DravMainLoop, Zones) {
	const struct {
		int16 x, y, zone;
	} cases[] = { { 141, 220, -1 }, { 140, 300, 0 }, { 141, 286, 1 }, { 300, 219, 0 }, { 141, 285, -1 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.zone, game().zoneAt(Common::Point(c.x, c.y))) << c.x << "," << c.y;
}

// Steps skip hidden pages; past either end the page number is clamped and nothing is drawn.
TEST_F(DravMainLoop, PageSteps) {
	const struct {
		int16 from, zone, to, rendered;
	} cases[] = { { 1, 1, 2, 2 }, { 2, 1, 3, 3 }, { 3, 1, 4, 0 }, { 1, -1, 1, 0 }, { 3, -1, 2, 2 } };
	for (const auto &c : cases) {
		game().storyNextPage = c.from;
		game().storyRenderedPage = 0;
		game().pointerZone = c.zone;
		game().sub_128_20d0();
		EXPECT_EQ(c.to, game().storyNextPage) << c.from << " " << c.zone;
		EXPECT_EQ(c.rendered, game().storyRenderedPage) << c.from << " " << c.zone;
	}
}

// The requests of a chapter menu choice, by puzzle, Option and the chapter on screen.
TEST_F(DravMainLoop, ChapterChoice) {
	const struct {
		int16 storyFlags;
		bool option;
		int16 item; // of menu 3: the chapter
		uint16 bits;
		int16 flagsAfter;
	} cases[] = {
		{ 0, false, 1, 0, 0 },          // the chapter on screen: nothing
		{ 0, false, 2, 64, 0 },         // another chapter
		{ 0, true, 1, 64, 0 },          // with Option, the chapter on screen is shown again
		{ 0, true, 2, 64 | 1, 4 },      // with Option, another chapter's puzzle starts
		{ 1, false, 2, 64 | 1, 1 },     // during a puzzle the puzzle is left first
		{ 1, true, 2, 0, 1 },           // during a puzzle with Option: nothing
	};
	for (const auto &c : cases) {
		game().storyFlags = c.storyFlags;
		game().event.what = mouseDown;
		game().event.modifiers = (uint16)(btnState | (c.option ? optionKey : 0));
		game().menuId = 3;
		game().menuItem = (uint16)c.item;
		game().onMenuSelect();
		EXPECT_EQ(c.item, game().menuChapter);
		EXPECT_EQ(c.bits, game().stateBits) << c.storyFlags << c.option << c.item;
		EXPECT_EQ(c.flagsAfter, game().storyFlags) << c.storyFlags << c.option << c.item;
	}
	// Menu 7 holds chapters 65 to 80.
	game().menuId = 7;
	game().menuItem = 16;
	game().onMenuSelect();
	EXPECT_EQ(80, game().menuChapter);
}

// Showing a chapter goes to its first page; asked with Option, it starts the chapter's puzzle
// without drawing.
TEST_F(DravMainLoop, ChapterSelect) {
	game().menuChapter = 2;
	game().storyRenderedPage = 0;
	game().setStateBits(64);
	game().menuChapterSelect();
	EXPECT_EQ(3, game().storyNextPage);
	EXPECT_EQ(2, game().currentChapter);
	EXPECT_EQ(3, game().storyRenderedPage);
	EXPECT_EQ(0, game().stateBits);

	game().menuChapter = 2;
	game().storyNextPage = 1;
	game().storyRenderedPage = 0;
	game().storyFlags = 4;
	game().menuChapterSelect();
	EXPECT_EQ(128, game().stateBits);
	EXPECT_EQ(0, game().storyRenderedPage);
	EXPECT_EQ(0, game().storyFlags);
}

// An update event during a puzzle leaves the puzzle and redraws; the puzzle menu's items.
TEST_F(DravMainLoop, RequestsOfEventsAndPuzzleMenu) {
	game().storyFlags = 1;
	game().onUpdateEvent();
	EXPECT_EQ(512 | 1, game().stateBits);

	const struct {
		int16 item, active;
		uint16 bits;
	} cases[] = { { 1, 0, 1 }, { 3, 1, 2 }, { 3, 0, 0 }, { 2, 1, 0 } };
	for (const auto &c : cases) {
		game().menuId = 8;
		game().menuItem = (uint16)c.item;
		game().puzzleActive = c.active;
		game().onMenuSelect();
		EXPECT_EQ(c.bits, game().stateBits) << c.item << " " << c.active;
	}
}

// Locked menus take no command key.
TEST_F(DravMainLoop, LockedMenus) {
	MenuHandle m = game().toolbox->NewMenu(8, Common::U32String("P"));
	game().toolbox->AppendMenu(m, Common::U32String("Leave/L"));
	game().event.what = keyDown;
	game().event.message = 'L';
	game().menusLocked = true;
	game().onMenuKey();
	EXPECT_EQ(0, game().stateBits);
	game().menusLocked = false;
	game().onMenuKey();
	EXPECT_EQ(1, game().stateBits);
}

namespace {

Common::String answer;
Common::String answerOfDialog(bool, const Common::String &, const Common::String &) {
	return answer;
}

} // End of anonymous namespace

// The file dialogs keep the chosen name; a cancelled one leaves it empty, also after an earlier
// choice.
TEST_F(DravMainLoop, FileDialogs) {
	game().modalBackup.reset(new Graphics::ManagedSurface());
	game().toolbox->setFileNameCallback(answerOfDialog);
	answer = "drav-mac-First.001";
	game().openSaveFileDialog(Common::U32String("Save as:"), Common::U32String("Game"));
	EXPECT_EQ(Common::U32String("drav-mac-First.001"), game().saveDialogName);
	answer.clear();
	game().openSaveFileDialog(Common::U32String("Save as:"), Common::U32String("Game"));
	EXPECT_TRUE(game().saveDialogName.empty());

	answer = "drav-mac-Second.002";
	game().sub_128_1e4("DRAV");
	EXPECT_EQ(Common::U32String("drav-mac-Second.002"), game().openDialogName);
	answer.clear();
	game().sub_128_1e4("DRAV");
	EXPECT_TRUE(game().openDialogName.empty());
}
