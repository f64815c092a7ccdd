#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/polyomino_records.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PolyominoRecord;
using DravFixtures::PuzzleTest;
using DravFixtures::jigsawProgress;

namespace {

const int16 kPuzzle = 31;
// Column and row of pieces 1 to 3.
const std::vector<int16> kStart = { 1, 1, 1, 2, 4, 1 };
const std::vector<int16> kSolved = { 1, 1, 2, 1, 4, 2 };

// The polyomino puzzle as the dispatch runs it, its status and progress loaded from the progress
// table and stored back. The puzzle menu has Leave (command L) and, as item 3, Reset (command R).
class DravPolyomino : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("(-;Reset/R"));
		game().currentPuzzle = kPuzzle;
		game().gameFileName = Common::U32String("drav-mac-Shapes.004");
		game().soundOn = true;
		load(PolyominoRecord());
	}
	void load(const PolyominoRecord &record) {
		session->openPuzzles({ { kPuzzle, record.bytes() } });
		session->shell->setPattern(PolyominoRecord::kBackground, 0x00, 0x00);
	}

	// One visit, steps 500 ms apart from 500 ms on (see PuzzleVisit), and here also "d c1 r1 c2
	// r2" a drag from the middle of one cell to another, "p c r" a click in a cell. A solved
	// visit gets a click for its prompt after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const uint32 end = player->script(steps, 500, 500, [&](const std::string &verb, std::istream &w, uint32 ms) {
			int c, r;
			w >> c >> r;
			const Common::Point a = PolyominoRecord::middle(c, r);
			if (verb == "p") {
				player->click(ms, a);
			} else if (verb == "d") {
				w >> c >> r;
				player->drag(ms, a, PolyominoRecord::middle(c, r));
			}
		});
		if (solves)
			player->click(end + 1000, Common::Point(500, 330));
		else
			session->commandKey(end + 200, 'l');
		player->run(&DravGame::polyominoRun);
	}
	std::string stored() const { return player->stored(); }

	// The places of pieces 1 to 3 in the game object.
	std::vector<int16> places() {
		std::vector<int16> v;
		for (int p = 1; p <= 3; p++) {
			v.push_back(game().polyominoPieces[p].column);
			v.push_back(game().polyominoPieces[p].row);
		}
		return v;
	}
	// The cells of the first eight columns and two rows that show black: '#' or '.'.
	std::string shown() const {
		std::string s;
		for (int r = 1; r <= 2; r++) {
			for (int c = 1; c <= 8; c++) {
				const Common::Point m = PolyominoRecord::middle(c, r);
				s += session->shell->at(m.x, m.y) == kQDBlack ? '#' : '.';
			}
			if (r == 1)
				s += '|';
		}
		return s;
	}
	size_t tones() { return session->host.playedSounds().size(); }

	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;
};

} // End of anonymous namespace

// Drags and clicks of a first visit: the places reached are drawn, kept in the grid and stored; a
// drop on an occupied cell (fixed piece or not) buzzes and goes back; a release where the piece
// was lifted puts it back without a buzz; a fixed piece, an empty cell and a point outside the
// grid do not move.
TEST_F(DravPolyomino, Moves) {
	const struct {
		const char *name;
		const char *steps;
		std::vector<int16> after;
		const char *screen;
		size_t buzzes;
		bool solves;
	} cases[] = {
		{ "solved by two drags", "d 1 2 2 1;d 4 1 4 2", kSolved, "###.....|...#....", 0, true },
		{ "a piece grabbed by its second cell", "d 2 2 3 1", { 1, 1, 2, 1, 4, 1 }, "####....|........", 0, false },
		{ "dropped on the fixed piece", "d 4 1 1 1", kStart, "#..#....|##......", 1, false },
		{ "dropped half over a moving piece", "d 1 2 3 1", kStart, "#..#....|##......", 1, false },
		{ "released where it was lifted", "d 4 1 4 1", kStart, "#..#....|##......", 0, false },
		{ "moved right of the grid's start columns", "d 4 1 8 2", { 1, 1, 1, 2, 8, 2 }, "#.......|##.....#", 0, false },
		{ "the fixed piece clicked and dragged", "p 1 1;d 1 1 3 2", kStart, "#..#....|##......", 2, false },
		{ "an empty cell and a point outside the grid", "p 3 2;x 10 200;x 500 100", kStart, "#..#....|##......", 0,
		  false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const size_t before = tones();
		visit(0, "", c.steps, c.solves);
		EXPECT_EQ(c.after, places());
		EXPECT_EQ(c.screen, shown());
		EXPECT_EQ(c.buzzes, tones() - before);
		EXPECT_EQ(jigsawProgress(c.after), stored());
		EXPECT_EQ(c.solves ? 100 : 0, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(c.solves, game().puzzleSolved);
		// The grid holds each piece on its cells only.
		int covered = 0;
		for (int col = 1; col <= PolyominoRecord::kColumns; col++)
			for (int row = 1; row <= PolyominoRecord::kRows; row++)
				covered += game().polyominoGrid[col][row] != 0;
		EXPECT_EQ(4, covered);
		EXPECT_EQ(1, game().polyominoGrid[1][1]);
	}
}

// However far the pointer goes, a piece of width w stops at column 18 - w and one of height h at
// row 11 - h, and at column and row 1 on the other side.
TEST_F(DravPolyomino, DragBounds) {
	const struct {
		const char *steps;
		std::vector<int16> after;
	} cases[] = {
		{ "d 1 2 20 12", { 1, 1, 16, 10, 4, 1 } },
		{ "d 4 1 20 12", { 1, 1, 1, 2, 17, 10 } },
		{ "d 4 1 20 1;d 17 1 1 12", { 1, 1, 1, 2, 1, 10 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.steps);
		visit(0, "", c.steps, false);
		EXPECT_EQ(c.after, places());
	}
}

// A click on a fixed piece flickers its ghost ten times: exclusive-or drawing done an even number
// of times leaves the frame as it was, its label included.
TEST_F(DravPolyomino, FixedPieceFlickerLeavesTheScreen) {
	PolyominoRecord record;
	record.pieces[0].labels = { 4, 16, 'A' };
	load(record);
	visit(0, "", "", false);
	const std::vector<byte> untouched = session->shell->pixels();
	visit(0, "", "p 1 1;p 1 1", false);
	EXPECT_EQ(untouched, session->shell->pixels());
}

// The places carry over: a visit left after a move keeps them in the progress and the next one
// lays the pieces out there and is solved from there; the reset item brings back the record's
// places even after a restored visit; a stored solved layout ends at once, and a replay keeps its
// status above 100.
TEST_F(DravPolyomino, NextVisits) {
	visit(0, "", "d 1 2 2 1", false);
	const std::vector<int16> moved = { 1, 1, 2, 1, 4, 1 };
	EXPECT_EQ(jigsawProgress(moved), stored());

	visit(0, stored(), "", false);
	EXPECT_EQ(moved, places());
	EXPECT_EQ("####....|........", shown());

	visit(0, stored(), "k r", false);
	EXPECT_EQ(kStart, places());
	EXPECT_EQ("#..#....|##......", shown());
	EXPECT_EQ(jigsawProgress(kStart), stored());

	visit(0, jigsawProgress(moved), "d 4 1 4 2", true);
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);

	visit(100, stored(), "", true);
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(101, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(jigsawProgress(kSolved), stored());
	EXPECT_EQ(kSolved, places());
}

// A save asked for inside the puzzle packs the places first: the game file written holds them
// and, opened again, gives them back to the puzzle's next visit.
TEST_F(DravPolyomino, SaveInsideThePuzzle) {
	visit(0, "", "d 4 1 6 2;k s", false);
	const std::vector<int16> moved = { 1, 1, 1, 2, 6, 2 };
	ASSERT_EQ(1u, g_system->getSavefileManager()->listSavefiles("drav-mac-Shapes.004").size());

	// Another visit changes the progress; opening the saved file brings the saved one back.
	visit(0, "", "d 4 1 5 1", false);
	EXPECT_NE(jigsawProgress(moved), stored());
	game().openDialogName = Common::U32String("drav-mac-Shapes.004");
	game().openGame();
	EXPECT_EQ(jigsawProgress(moved), stored());
	visit(game().puzzleCompletionStatus[kPuzzle], stored(), "", false);
	EXPECT_EQ(moved, places());
}

// A record the tables cannot hold is refused: the visit ends at once, nothing drawn, the status
// and progress kept. Damaged progress from a game file is set aside for the record's places.
TEST_F(DravPolyomino, RefusedRecordsAndProgress) {
	const struct {
		const char *name;
		int word;    // a grid word changed (-1: none)
		int16 value;
		int piece;   // a piece's column changed (-1: none)
		int16 column;
		int16 width;
		int16 lastTargetRow;
	} records[] = {
		{ "more columns than the tables hold", 0, 45, -1, 0, 1, 2 },
		{ "no rows", 1, 0, -1, 0, 1, 2 },
		{ "a piece outside the grid", -1, 0, 2, 21, 1, 2 },
		{ "a piece at column 0", -1, 0, 0, 0, 1, 2 },
		{ "a piece five cells wide", -1, 0, 2, 4, 5, 2 },
		{ "a target beyond the tables", -1, 0, -1, 0, 1, 32 },
	};
	for (const auto &c : records) {
		SCOPED_TRACE(c.name);
		PolyominoRecord record;
		if (c.word >= 0)
			record.grid[(size_t)c.word] = c.value;
		if (c.piece >= 0) {
			record.pieces[(size_t)c.piece].column = c.column;
			record.pieces[(size_t)c.piece].width = c.width;
		}
		record.target[1] = c.lastTargetRow;
		load(record);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles: puzzle 31: polyominoRun");
		visit(5, "kept", "", false);
		EXPECT_EQ(1u, warnings.messages.size());
		EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ("kept", stored());
		EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 20, 512, 342)));
	}

	load(PolyominoRecord());
	const std::string progress[] = {
		jigsawProgress({ 1, 1, 2, 1 }),
		jigsawProgress(kSolved) + "x",
		jigsawProgress({ 1, 1, 0, 1, 4, 2 }),
		jigsawProgress({ 1, 1, 2, 1, 4, 29 }),
		jigsawProgress({ 1, 1, 2, 1, -1, 2 }),
	};
	for (const std::string &p : progress) {
		SCOPED_TRACE(testing::PrintToString(p));
		// Told by the game file it was read from, once for the file: each case is another file.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("drav-mac-Shapes.004");
		visit(0, p, "", false);
		visit(0, p, "", false);
		EXPECT_EQ(Common::StringArray({ "drav-mac-Shapes.004: polyominoRun: the stored places do not fit the puzzle, starting from the record's" }),
		          warnings.messages);
		EXPECT_EQ(kStart, places());
		EXPECT_EQ(jigsawProgress(kStart), stored());
	}
}

// The host's quit request during a drag puts the piece back where it was lifted and ends the
// visit with the main loop asked to quit.
TEST_F(DravPolyomino, QuitWhileDragging) {
	player->begin(0, "");
	const Common::Point a = PolyominoRecord::middle(4, 1);
	session->at(500, Common::String::format("ldown %d %d", a.x, a.y).c_str());
	session->quit(800);
	player->run(&DravGame::polyominoRun);
	EXPECT_EQ(32 | 1, game().stateBits & (32 | 1));
	EXPECT_EQ(kStart, places());
	EXPECT_EQ(3, game().polyominoGrid[4][1]);
	EXPECT_EQ(jigsawProgress(kStart), stored());
}
