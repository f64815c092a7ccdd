#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ShellScreen;

namespace {

// A story of three chapters: chapter 1 (no puzzle) has pages 1 and 2, chapter 2 (a puzzle,
// unlocking chapter 3) page 3, chapter 3 page 4. Story lines "L1".."L40", one a row.
class DravStory : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		shell.reset(new ShellScreen());
		DravGame &g = shell->game;
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		for (int i = 1; i <= 40; i++) {
			g.basic->indexSet(Common::U32String(Common::String::format("L%d", i)), 0, (int16)i);
			g.lineBreak[i] = 1;
		}
		g.pageCount = 4;
		const int16 chapters[] = { 0, 1, 1, 2, 3 };
		for (int p = 1; p <= 4; p++) {
			g.pageChapter[p] = chapters[p];
			g.pageFirstLine[p] = (int16)(10 * (p - 1) + 1);
			g.pageLastLine[p] = (int16)(10 * (p - 1) + 10);
			g.pageLines[p] = 10;
		}
		g.chapterTitles[1] = Common::U32String("One");
		g.chapterTitles[2] = Common::U32String("Two");
		g.chapterTitles[3] = Common::U32String("Three");
		g.chapterModule[2] = 5;
		g.chapterUnlocks[1] = 2;
		g.chapterUnlocks[2] = 3;
		g.puzzleFlags[1] = 5;
		// The chapter menus as the menu set-up leaves them: 16 items each.
		for (int16 m = 3; m <= 7; m++) {
			MenuHandle menu = g.toolbox->NewMenu(m, Common::U32String("-"));
			for (int16 k = 1; k <= 16; k++)
				g.toolbox->SetItem(menu, k, Common::U32String("-"));
		}
	}
	void TearDown() override {
		shell.reset();
		HostFixture::TearDown();
	}
	DravGame &game() { return shell->game; }
	const MenuEntry &item(int16 menu, int16 i) { return game().toolbox->GetMHandle(menu)->list[i]; }

	Common::ScopedPtr<ShellScreen> shell;
};

} // End of anonymous namespace

// The page on screen only gets its button and title line again.
TEST_F(DravStory, RedrawOfThePageOnScreen) {
	shell->fill(kQDBlack);
	game().storyNextPage = game().storyRenderedPage = 2;
	game().storyRenderPage();
	EXPECT_EQ(512 * 295, shell->blackIn(Common::Rect(0, 0, 512, 295)));
	EXPECT_EQ(0, shell->blackIn(Common::Rect(105, 295, 112, 312)));
	EXPECT_EQ(1, game().currentChapter);
}

// Rows of a page: 15 start at baseline 60, 14 at 75 below the ornament's row; both leave the
// text top at 45.
TEST_F(DravStory, PageRows) {
	const struct {
		int16 lines;
		int16 textTop;
	} cases[] = { { 15, 45 }, { 14, 45 }, { 10, 105 } };
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		game().storyTextTop = 0;
		game().storyRenderedPage = 0;
		game().storyNextPage = 1;
		game().pageLines[1] = c.lines;
		game().storyRenderPage();
		EXPECT_EQ(c.textTop, game().storyTextTop) << c.lines;
		EXPECT_EQ(1, game().storyRenderedPage);
		// Ten lines drawn, one a row, from the first baseline.
		const int first = 285 - 15 * c.lines;
		EXPECT_GT(shell->blackIn(Common::Rect(65, first - 12, 120, first + 3)), 0) << c.lines;
		EXPECT_GT(shell->blackIn(Common::Rect(65, first + 9 * 15 - 12, 120, first + 9 * 15 + 3)), 0) << c.lines;
		EXPECT_EQ(0, shell->blackIn(Common::Rect(65, first + 10 * 15 - 12, 120, first + 10 * 15 + 3))) << c.lines;
	}
}

// The line under the page: a title at x 112 without a puzzle, a button and the title at 138
// with one; the button's label follows the status.
TEST_F(DravStory, PuzzleButtonAndTitle) {
	game().storyNextPage = game().storyRenderedPage = 1;
	game().storyRenderPage();
	EXPECT_EQ(0, game().puzzleButtonShown);
	EXPECT_EQ(0, shell->blackIn(Common::Rect(100, 295, 111, 312)));
	EXPECT_GT(shell->blackIn(Common::Rect(112, 295, 137, 312)), 0);

	std::vector<byte> labels[3];
	const int16 statuses[] = { 0, 99, 101 };
	for (int i = 0; i < 3; i++) {
		game().puzzleCompletionStatus[2] = statuses[i];
		game().storyNextPage = game().storyRenderedPage = 3;
		game().storyRenderPage();
		EXPECT_EQ(1, game().puzzleButtonShown);
		EXPECT_EQ(Common::Rect(108, 295, 132, 311), game().puzzleButtonRect);
		EXPECT_EQ(kQDBlack, shell->at(120, 295));
		EXPECT_EQ(0, shell->blackIn(Common::Rect(133, 295, 137, 312)));
		EXPECT_GT(shell->blackIn(Common::Rect(138, 295, 170, 312)), 0);
		const Common::Rect inside(110, 297, 130, 309);
		for (int y = inside.top; y < inside.bottom; y++)
			for (int x = inside.left; x < inside.right; x++)
				labels[i].push_back(shell->at(x, y));
	}
	EXPECT_NE(labels[0], labels[1]);
	EXPECT_NE(labels[1], labels[2]);
}

// A page of 13 rows or fewer shows the faded last rows of the page before above its text.
TEST_F(DravStory, CarryOverOfTheFadedStrip) {
	game().storyRenderedPage = 0;
	game().storyNextPage = 1;
	game().pageLines[1] = 15;
	game().storyRenderPage();
	EXPECT_EQ(0, game().storyCarryOver);
	// The next page of 10 rows keeps (60, 215)-(470, 285) of the first: its last five rows.
	const std::vector<std::string> lastRows = shell->rows(Common::Rect(60, 215, 470, 285));
	game().storyNextPage = 2;
	game().storyRenderPage();
	EXPECT_EQ(1, game().storyCarryOver);
	ASSERT_TRUE(game().puzzleBitmaps[0]);
	EXPECT_EQ(410, game().puzzleBitmaps[0]->w);
	EXPECT_EQ(70, game().puzzleBitmaps[0]->h);
	// Faded: the fill in bit-clear mode with black pattern 1 cleared the old text.
	EXPECT_EQ(0, shell->blackIn(Common::Rect(60, 50, 470, 120)));
}

// Opening chapters: the first page of the chapter, the zoom flag, the mark and the status.
TEST_F(DravStory, UnlockingChapters) {
	// Chapter 1 unlocks 2, which has a puzzle of its own: check-marked, status untouched.
	game().currentChapter = 1;
	game().storyUnlockChapter();
	EXPECT_EQ(3, game().storyNextPage);
	EXPECT_EQ(2, game().currentChapter);
	EXPECT_EQ(8, game().storyFlags & 8);
	EXPECT_EQ(6, game().puzzleFlags[2]);
	EXPECT_EQ(0, game().puzzleCompletionStatus[2]);
	EXPECT_EQ(1, game().pageVisible[3]);
	EXPECT_TRUE(item(3, 2).enabled);
	EXPECT_EQ(checkMark, item(3, 2).mark);

	// Opening it again does nothing.
	game().storyFlags = 0;
	game().storyNextPage = 1;
	game().currentChapter = 1;
	game().storyUnlockChapter();
	EXPECT_EQ(1, game().storyNextPage);
	EXPECT_EQ(0, game().storyFlags);

	// Chapter 3 has no puzzle: enabled without a mark, solved at once.
	game().currentChapter = 2;
	game().storyUnlockChapter();
	EXPECT_EQ(4, game().storyNextPage);
	EXPECT_EQ(5, game().puzzleFlags[3]);
	EXPECT_EQ(100, game().puzzleCompletionStatus[3]);
	EXPECT_TRUE(item(3, 3).enabled);
	EXPECT_EQ(0, item(3, 3).mark);
}

// Chapters 16 and 17 sit at the end of menu 3 and the start of menu 4.
TEST_F(DravStory, ChapterMenuItems) {
	const struct {
		int16 chapter, menu, item;
	} cases[] = { { 16, 3, 16 }, { 17, 4, 1 }, { 80, 7, 16 } };
	for (const auto &c : cases) {
		game().currentChapter = 90;
		game().chapterUnlocks[90] = c.chapter;
		game().chapterUnlocks[c.chapter] = 0;
		game().storyUnlockChapter();
		EXPECT_TRUE(item(c.menu, c.item).enabled) << c.chapter;
		EXPECT_EQ(5, game().puzzleFlags[c.chapter]) << c.chapter;
	}
}

// The chapter menus take their titles and states; a game saved in a puzzle resumes it.
TEST_F(DravStory, MenuSetup) {
	const struct {
		int16 storyFlags, puzzle;
		uint16 bits;
	} cases[] = { { 1, 85, 256 }, { 1, 12, 128 }, { 1, 0, 256 }, { 0, 12, 0 } };
	for (const auto &c : cases) {
		game().storyFlags = c.storyFlags;
		game().storyNextPage = 1;
		game().currentPuzzle = c.puzzle;
		game().puzzleCompletionStatus[2] = 99;
		game().puzzleFlags[2] = 6;
		game().menuSetup();
		EXPECT_EQ(c.bits, game().stateBits) << c.puzzle;
		EXPECT_EQ(Common::U32String("One "), item(3, 1).text);
		EXPECT_EQ('M', item(3, 1).cmdChar);
		EXPECT_TRUE(item(3, 1).enabled);
		EXPECT_EQ(Common::U32String("Two ~ "), item(3, 2).text);
		// The MENU statement marks a titled item of state 2 with the square-root check.
		EXPECT_EQ(0xC3, item(3, 2).mark);
		EXPECT_FALSE(item(3, 3).enabled);
		EXPECT_EQ(16, game().toolbox->CountMItems(game().toolbox->GetMHandle(7)));
		EXPECT_EQ(1, game().storyRenderedPage);
		EXPECT_EQ(45, game().storyTextTop);
		EXPECT_TRUE(game().storyBackup);
	}
	game().sub_128_3744();
	for (int16 m = 3; m <= 7; m++)
		EXPECT_FALSE(game().toolbox->GetMHandle(m)) << m;
}

// The set-up draws the lines that stand for page 1, fifteen rows from baseline 60 at most, and
// none of the pages after it: a first page of ten lines leaves rows 11 to 15 blank.
TEST_F(DravStory, MenuSetupDrawsTheFirstPageOnly) {
	const struct {
		int16 lastLine, rows;
	} cases[] = { { 10, 10 }, { 15, 15 }, { 20, 15 }, { 0, 0 } };
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		game().storyNextPage = 1;
		game().pageLastLine[1] = c.lastLine;
		game().menuSetup();
		for (int row = 1; row <= 15; row++) {
			const int baseline = 45 + 15 * row;
			const int black = shell->blackIn(Common::Rect(65, baseline - 12, 120, baseline + 3));
			EXPECT_EQ(row <= c.rows, black > 0) << "page 1 ends at line " << c.lastLine << ", row " << row;
		}
	}
}

// The puzzle of the current chapter: the metapuzzle from chapter 1 once it is open.
TEST_F(DravStory, PuzzleRequest) {
	const struct {
		int16 chapter, stage;
		uint16 bits;
	} cases[] = { { 1, 1, 256 }, { 1, 0, 128 }, { 2, 1, 128 } };
	for (const auto &c : cases) {
		game().stateBits = 0;
		game().currentChapter = c.chapter;
		game().metapuzzleStage = c.stage;
		game().sub_128_21c8();
		EXPECT_EQ(c.bits, game().stateBits);
	}
}
