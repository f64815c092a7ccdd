#include <gtest/gtest.h>

#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzle_session.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;

namespace {

const Common::Rect kButton(108, 295, 132, 311);

// The chase over a story page that shows its puzzle button.
class DravChase : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		game().currentPuzzle = 3;
		game().drawPuzzleButton(Common::U32String("A"));
		buttonBefore = session->shell->rows(kButton);
	}
	void at(uint32 ms, const char *line) { session->at(ms, line); }
	void commandKey(uint32 ms, char c) { session->commandKey(ms, c); }
	std::vector<std::string> buttonBefore;
};

} // End of anonymous namespace

// One step of the eye: its centre aims at the pointer, at most 6 across and 4 down or up; it
// never enters the menu bar or leaves the screen.
TEST_F(DravChase, EyeSteps) {
	const struct {
		Common::Rect eye;
		int16 x, y;
		Common::Rect after;
	} cases[] = {
		{ Common::Rect(400, 30, 424, 46), 410, 100, Common::Rect(398, 34, 422, 50) },
		{ Common::Rect(400, 30, 424, 46), 100, 300, Common::Rect(394, 34, 418, 50) },
		{ Common::Rect(400, 30, 424, 46), 412, 38, Common::Rect(400, 30, 424, 46) },  // on target
		{ Common::Rect(200, 22, 224, 38), 212, 5, Common::Rect(200, 20, 224, 36) },   // menu bar
		{ Common::Rect(200, 23, 224, 39), 212, 5, Common::Rect(200, 20, 224, 36) },   // onto row 19: row 20
		{ Common::Rect(3, 100, 27, 116), 0, 108, Common::Rect(0, 100, 24, 116) },     // left edge
		{ Common::Rect(300, 324, 324, 340), 312, 341, Common::Rect(300, 326, 324, 342) }, // bottom
		{ Common::Rect(486, 100, 510, 116), 511, 108, Common::Rect(488, 100, 512, 116) }, // right
	};
	for (const auto &c : cases) {
		game().deathEyeRect = c.eye;
		game().event.where = Common::Point(c.x, c.y);
		game().deathMoveBlackEye();
		EXPECT_EQ(c.after, game().deathEyeRect) << c.x << "," << c.y;
	}
}

// A pointer resting at (410, 100) brings the eye 2 to the left, then straight down 4 a pass
// until the pointer lies in it: caught, the status stays as it was and the button is what the
// page showed.
TEST_F(DravChase, CaughtByTheEye) {
	at(0, "move 410 100");
	game().puzzleState = 7;
	game().deathRun();
	EXPECT_EQ(Common::Rect(398, 86, 422, 102), game().deathEyeRect);
	EXPECT_EQ(7, game().puzzleState);
	EXPECT_FALSE(game().deathWhiteEyeShown);
	EXPECT_EQ(buttonBefore, session->shell->rows(kButton));
	// The eye was taken from the button inverted.
	ASSERT_TRUE(game().puzzleBitmaps[0]);
	EXPECT_EQ(24, game().puzzleBitmaps[0]->w);
	EXPECT_EQ(16, game().puzzleBitmaps[0]->h);
	EXPECT_EQ(kQDWhite, *(const byte *)game().puzzleBitmaps[0]->getBasePtr(12, 0));
}

// The escape through the menu bar: coming down onto the button and pressing it there within 45
// ticks solves the puzzle; a late press, a landing beside the button or a press after moving
// off it is a miss, after which the chase goes on until the player leaves.
TEST_F(DravChase, EscapeThroughTheMenuBar) {
	const struct {
		const char *name;
		int16 status;
		struct Step {
			uint32 ms;
			const char *line;
		} steps[5];
		bool solved;
		int16 after;
	} cases[] = {
		{ "press in time", 0, { { 1500, "move 120 300" }, { 2200, "ldown 120 300" }, { 2250, "lup 120 300" } }, true, 100 },
		{ "replay", 105, { { 1500, "move 120 300" }, { 1600, "ldown 120 300" }, { 1650, "lup 120 300" } }, true, 105 },
		{ "off and on", 0, { { 1500, "move 120 300" }, { 1600, "move 150 300" }, { 1700, "move 115 300" },
		                     { 1800, "ldown 115 300" }, { 1850, "lup 115 300" } }, true, 100 },
		{ "too late", 0, { { 1500, "move 120 300" }, { 2300, "ldown 120 300" }, { 2350, "lup 120 300" } }, false, 0 },
		{ "beside", 0, { { 1500, "move 150 300" }, { 1600, "ldown 150 300" }, { 1650, "lup 150 300" } }, false, 0 },
		{ "pressed off it", 0, { { 1500, "move 120 300" }, { 1600, "move 150 300" }, { 1700, "ldown 150 300" },
		                         { 1750, "lup 150 300" } }, false, 0 },
	};
	for (const auto &c : cases) {
		session->restartScript();
		session->shell->fill(kQDWhite);
		game().drawPuzzleButton(Common::U32String("A"));
		game().puzzleState = c.status;
		at(0, "move 300 200");
		at(1000, "move 120 10");
		for (const auto &s : c.steps)
			if (s.line)
				at(s.ms, s.line);
		commandKey(2800, 'l');
		game().deathRun();
		EXPECT_EQ(c.after, game().puzzleState) << c.name;
		// The white eye is gone again: the button is what the page showed.
		EXPECT_FALSE(game().deathWhiteEyeShown) << c.name;
		EXPECT_EQ(buttonBefore, session->shell->rows(kButton)) << c.name;
		// A solved run leaves before the player's leave request.
		EXPECT_EQ(c.solved ? 0 : 1, game().stateBits & 1) << c.name;
	}
}

// Saving from the menu while the eye chases writes the game file and the chase goes on, to be
// solved afterwards.
TEST_F(DravChase, SaveKeepsTheChaseRunning) {
	game().gameFileName = Common::U32String("drav-mac-Chase.003");
	at(0, "move 300 200");
	commandKey(900, 's');
	// The chase goes on once the save's watch cursor has run.
	at(1600, "move 120 10");
	at(2100, "move 120 300");
	at(2200, "ldown 120 300");
	game().deathRun();
	EXPECT_EQ(100, game().puzzleState);
	Common::ScopedPtr<Common::InSaveFile> saved(g_system->getSavefileManager()->openForLoading("drav-mac-Chase.003"));
	EXPECT_TRUE(saved);
}
