#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/humbug_records.h"
#include "fixtures/puzzle_session.h"

using namespace Drav;
using DravFixtures::PuzzleTest;
using DravFixtures::QuestRecord;

namespace {

// A key stage run from another chapter's puzzle (18), with the quest's record in the file.
class DravKeyStages : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		session->openPuzzles({ { 18, std::vector<byte>(4, 0) }, { 52, QuestRecord::record() } });
		game().currentPuzzle = 18;
	}
};

} // End of anonymous namespace

// The third key stage is done once a press has come in each of the four edge strips of the game
// area, in any order and more than once; left before that it is not. The running puzzle stays
// the current one.
TEST_F(DravKeyStages, ThirdKeyEdgeStrips) {
	const struct {
		const char *name;
		std::vector<const char *> presses;
		bool solved;
	} cases[] = {
		{ "all four", { "click 5 200", "click 505 200", "click 250 25", "click 250 335" }, true },
		{ "again and in another order", { "click 250 335", "click 250 335", "click 5 100", "click 250 30", "click 500 300" }, true },
		{ "three of them", { "click 5 200", "click 505 200", "click 250 25", "click 250 200" }, false },
	};
	for (const auto &c : cases) {
		session->restartScript();
		uint32 ms = 100;
		for (const char *p : c.presses) {
			session->at(ms, p);
			ms += 100;
		}
		session->commandKey(ms, 'l');
		game().thothKey3rd();
		EXPECT_EQ(c.solved, game().puzzleSolved) << c.name;
		EXPECT_EQ(18, game().currentPuzzle) << c.name;
		EXPECT_EQ(Common::Rect(0, 327, 512, 342), game().cellRects[3]) << c.name;
		EXPECT_EQ(QuestRecord::box(1).top, game().thothKeyBoxes[0][0]) << c.name;
	}
}
