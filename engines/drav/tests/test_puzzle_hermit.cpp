#include <gtest/gtest.h>

#include <vector>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/thoth_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::HermitRecord;
using DravFixtures::LastKeyGrid;
using DravFixtures::PuzzleTest;
using DravFixtures::ThothRecord;

namespace {

// Edition 2.0: the hermit's texts start at string 362, the thoth texts at 301.
const int kTexts = 362, kThothTexts = 301;
const int16 kChapter = 72;
const Common::Rect kGridArea(55, 41, 457, 322);
// Time given to the end of a stage (the flashes, the tunnel, the reveal box and the next set-up)
// before the next trace.
uint32 stageTime(int stage) {
	return stage == 5 ? 8000 : stage == 4 ? 3500 : 1800;
}

class DravHermit : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		// The high priestess's grid and the bad selections draw random patterns.
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		session->loadStrings({});
		open(HermitRecord());
		game().currentPuzzle = kChapter;
		game().puzzleContext = "ctx";
	}
	void open(const HermitRecord &record) {
		session->openPuzzles({ { kChapter, record.bytes() }, { 52, ThothRecord::record() } });
	}
	// The cells of a stage's sequence.
	static std::vector<int> stageCells(int stage) {
		if (stage == 6)
			return ThothRecord::sequence();
		std::vector<int> cells;
		for (int k = 0; k < 3; k++)
			cells.push_back(HermitRecord::stageCell(stage, k));
		return cells;
	}
	struct StageCase {
		const char *name;
		int16 status, quest;
		bool demo;
		int traces;
		int16 after, stage;
		bool solved;
	};
	// Runs the chapter from the case's status: the traces of the stages in turn, then the click
	// that ends a solved lesson, then the Leave key.
	void play(const StageCase &c) {
		session->restartScript();
		session->shell->fill(kQDWhite);
		game().puzzleState = c.status;
		game().puzzleCompletionStatus[52] = c.quest;
		game().isDemo = c.demo;
		int stage = c.status == 0 || c.status == 100 || c.status == 50 ? 1 : c.status == 99 ? 6 : c.status % 100;
		// The button is up from the start, though the last case may have ended with it down.
		session->at(10, "lup 300 200");
		uint32 ms = 1000;
		for (int i = 0; i < c.traces; i++, stage++) {
			// Stage 6 after stage 5 finds the index past stage 5's range: a first press is a bad
			// selection that brings the index to the stage's start.
			if (stage == 6 && i > 0)
				ms = DravFixtures::tracePath(*session, ms, LastKeyGrid::path({ 1 })) + 500;
			ms = DravFixtures::tracePath(*session, ms, LastKeyGrid::path(stageCells(stage))) + stageTime(stage);
		}
		if (c.solved)
			session->at(ms, "click 300 200"); // the click that ends the lesson's last stage
		session->commandKey(ms + 1000, 'l');
		game().hermitRun();
		EXPECT_EQ(c.after, game().puzzleState);
		EXPECT_EQ(c.stage, game().hermitStage);
		EXPECT_EQ(c.solved, game().puzzleSolved);
		EXPECT_EQ("ctx", game().puzzleContext);
		// The puzzle menu's items 3 and 4 follow the quest; stage 6 makes a menu of its own.
		if (c.stage == 6) {
			EXPECT_EQ(text(kThothTexts + 23), menuItem(0));
			EXPECT_EQ(text(kThothTexts + 24), menuItem(1));
			EXPECT_EQ(1, game().toolbox->CountMItems(game().toolbox->GetMHandle(8)));
		} else {
			const int first = c.quest < 5 ? kTexts : kTexts + 2;
			EXPECT_EQ(text(first), menuItem(3));
			EXPECT_EQ(text(first + 1), menuItem(4));
		}
		if (!c.solved && c.stage < 6) {
			// Framed white cells: the last flash is undone, no sequence fill is left.
			for (int cell : { HermitRecord::stageCell(c.stage, 0), LastKeyGrid::cell(10, 10) }) {
				const Common::Point m = LastKeyGrid::middle(cell);
				EXPECT_EQ(kQDWhite, session->shell->at(m.x, m.y)) << cell;
				EXPECT_EQ(kQDBlack, session->shell->at(m.x - 10, m.y)) << cell;
			}
		}
	}
	template<size_t N>
	void playAll(const StageCase (&cases)[N]) {
		for (const StageCase &c : cases) {
			SCOPED_TRACE(c.name);
			play(c);
		}
	}
	Common::U32String menuItem(int i) { return game().toolbox->GetMHandle(8)->list[(uint)i].text; }
	static Common::U32String text(int n) { return Common::U32String(Common::String::format("S%d", n)); }

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

} // End of anonymous namespace

// The chapter's status keeps the stage reached and turns the key's end into the chapter's result,
// in a lesson left on the way or ended. Each stage is traced in turn; stages 1 to 4 end with the
// grid flashing, 4 also with the tunnel, which leaves the index at 0 where stage 5 begins; stage
// 5 shows the reveal box and sets up the high priestess's sequence as stage 6, or, with the high
// priestess's puzzle solved, ends the lesson after the click prompt, as it ends at once in the
// demonstration; stage 6 ends after a click. Left before the end, the screen shows the grid as it
// was drawn.
TEST_F(DravHermit, LeftOnTheWay) {
	const StageCase cases[] = {
		{ "first visit left in stage 3", 0, 0, false, 2, 3, 3, false },
		{ "resumed at stage 3", 3, 0, false, 0, 3, 3, false },
		{ "the hidden key reached, left", 3, 0, false, 3, 99, 6, false },
		{ "at the hidden key, left at once", 99, 0, false, 0, 99, 6, false },
		{ "replay left in stage 2", 101, 0, false, 1, 102, 2, false },
		{ "replay of a fresh solve", 100, 0, false, 0, 101, 1, false },
		{ "status of no stage", 50, 0, false, 1, 2, 2, false },
	};
	playAll(cases);
}

TEST_F(DravHermit, LessonEnds) {
	const StageCase cases[] = {
		{ "finished with the quest past its key", 3, 5, false, 3, 100, 5, true },
		{ "the hidden key done", 4, 4, false, 3, 99, 6, true },
		{ "replay finished", 102, 5, false, 4, 101, 5, true },
		{ "demonstration ends at stage 5", 4, 0, true, 2, 100, 5, true },
	};
	playAll(cases);
}

// A stage's trace: a cell out of order, also one crossed diagonally, or a release before the
// end is a bad selection that starts the stage again; a point off the grid is passed over, and
// so is the last accepted cell when the pointer comes back to it; a point less than a pitch
// left of the grid's origin counts as column 0.
TEST_F(DravHermit, Trace) {
	const int a = HermitRecord::stageCell(1, 0), b = HermitRecord::stageCell(1, 1), c3 = HermitRecord::stageCell(1, 2);
	const Common::Point nearEdge(40, LastKeyGrid::middle(a).y);
	const struct {
		const char *name;
		std::vector<Common::Point> path;
		bool release;
		int16 stage, index;
	} cases[] = {
		{ "in order", LastKeyGrid::path({ a, b, c3 }), true, 2, 3 },
		{ "out of order", LastKeyGrid::path({ a, c3, b }), true, 1, 0 },
		{ "crossed diagonally", LastKeyGrid::path({ a, LastKeyGrid::cell(1, 1), c3 }), true, 1, 0 },
		{ "released early", LastKeyGrid::path({ a, b }), true, 1, 0 },
		{ "held at the end", LastKeyGrid::path({ a, b, c3 }), false, 2, 3 },
		{ "off the grid and back", LastKeyGrid::path({ a, b, 0, b, c3 }), true, 2, 3 },
		{ "left of the origin", { nearEdge, LastKeyGrid::middle(b), LastKeyGrid::middle(c3) }, true, 2, 3 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		session->restartScript();
		game().puzzleState = 0;
		game().puzzleCompletionStatus[52] = 0;
		session->at(10, "lup 300 200");
		const uint32 ms = DravFixtures::tracePath(*session, 1000, c.path, c.release);
		if (!c.release)
			session->at(ms + 1500, "lup 300 200");
		session->commandKey(ms + 2000, 'l');
		game().hermitRun();
		EXPECT_EQ(c.stage, game().hermitStage);
		EXPECT_EQ(c.index, game().sequenceIndex);
		EXPECT_FALSE(game().puzzleSolved);
	}
}

// Stage data the grid cannot hold is refused: the key draws nothing and takes the player out of
// the puzzle, with one warning naming the puzzles file and the record.
TEST_F(DravHermit, RecordOutsideTheGrid) {
	const struct {
		const char *name;
		void (*spoil)(HermitRecord &);
		bool refused;
	} cases[] = {
		{ "sound", [](HermitRecord &) {}, false },
		{ "a range before the sequence", [](HermitRecord &r) { r.ranges[2].first = -1; }, true },
		{ "a range past its end", [](HermitRecord &r) { r.ranges[5].last = 206; }, true },
		{ "a range backwards", [](HermitRecord &r) { r.ranges[0] = { 5, 3 }; }, true },
		{ "cell 0", [](HermitRecord &r) { r.cells[4] = 0; }, true },
		{ "cell 281", [](HermitRecord &r) { r.cells[4] = 281; }, true },
		{ "a column off the grid", [](HermitRecord &r) { r.columnOrder[3] = 20; }, true },
		{ "a row off the grid", [](HermitRecord &r) { r.rowOrder[0] = -1; }, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		session->restartScript();
		session->shell->fill(kQDWhite);
		HermitRecord record;
		c.spoil(record);
		open(record);
		game().puzzleState = 1;
		session->commandKey(1000, 'l');
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles");
		game().hermitRun();
		EXPECT_FALSE(game().puzzleSolved);
		EXPECT_EQ(1, game().stateBits & 1);
		EXPECT_EQ(c.refused, session->shell->blackIn(kGridArea) == 0);
		ASSERT_EQ(c.refused ? 1u : 0u, warnings.messages.size());
		if (c.refused) {
			EXPECT_TRUE(warnings.messages[0].hasPrefix("Drav's Puzzles: puzzle 72: thothKeyLastSetup: "))
			    << warnings.messages[0].c_str();
		}
	}
}
