#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzle_session.h"

using namespace Drav;
using DravFixtures::PuzzleTest;

namespace {

// Edition 2.0: the hermit's texts start at string 362.
const int kTexts = 362;

class DravHermit : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		session->loadStrings({});
		game().currentPuzzle = 72;
		game().puzzleContext = "ctx";
	}
};

} // End of anonymous namespace

// The chapter's status keeps the stage reached and turns the key stage's end into the chapter's
// result. Every press completes a stage of the key stage's stand-in; after the presses the
// player leaves.
TEST_F(DravHermit, StatusAndStage) {
	const struct {
		const char *name;
		int16 status, quest;
		bool demo;
		int presses;
		int16 after, stage;
		bool solved;
	} cases[] = {
		{ "first visit left in stage 3", 0, 0, false, 2, 3, 3, false },
		{ "resumed at stage 3", 3, 0, false, 0, 3, 3, false },
		{ "finished with the quest past its key", 3, 5, false, 3, 100, 5, true },
		{ "the hidden key reached, left", 0, 0, false, 5, 99, 6, false },
		{ "the hidden key done", 0, 4, false, 6, 99, 6, true },
		{ "at the hidden key, left at once", 99, 0, false, 0, 99, 6, false },
		{ "replay left in stage 2", 101, 0, false, 1, 102, 2, false },
		{ "replay finished", 102, 5, false, 4, 101, 5, true },
		{ "replay of a fresh solve", 100, 0, false, 0, 101, 1, false },
		{ "demonstration ends at stage 5", 4, 0, true, 2, 100, 5, true },
		{ "status of no stage", 50, 0, false, 1, 2, 2, false },
	};
	for (const auto &c : cases) {
		session->restartScript();
		game().puzzleState = c.status;
		game().puzzleCompletionStatus[52] = c.quest;
		game().isDemo = c.demo;
		uint32 ms = 100;
		for (int i = 0; i < c.presses; i++, ms += 100)
			session->at(ms, "click 300 200");
		session->commandKey(ms, 'l');
		game().hermitRun();
		EXPECT_EQ(c.after, game().puzzleState) << c.name;
		EXPECT_EQ(c.stage, game().hermitStage) << c.name;
		EXPECT_EQ(c.solved, game().puzzleSolved) << c.name;
		EXPECT_EQ("ctx", game().puzzleContext) << c.name;
		// The puzzle menu's items 3 and 4 follow the quest.
		const int first = c.quest < 5 ? kTexts : kTexts + 2;
		const Graphics::MacToolbox::MenuHandle menu = game().toolbox->GetMHandle(8);
		EXPECT_EQ(Common::U32String(Common::String::format("S%d", first)), menu->list[3].text) << c.name;
		EXPECT_EQ(Common::U32String(Common::String::format("S%d", first + 1)), menu->list[4].text) << c.name;
		EXPECT_TRUE(menu->list[4].enabled) << c.name;
	}
}
