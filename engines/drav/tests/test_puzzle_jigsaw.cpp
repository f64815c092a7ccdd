#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/path.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::JigsawRecord;
using DravFixtures::PuzzleTest;
using DravFixtures::jigsawProgress;

namespace {

const int16 kPuzzle = 30;
const std::vector<int16> kSolved = { 1, 2, 3, 4, 5, 6 };

// A jigsaw of 3 x 2 cells as the dispatch runs it: its status and progress loaded from the
// progress table and stored back. The puzzle menu has Leave (command L) and, as item 3, Undo
// (command Z).
class DravJigsaw : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("(-;Undo/Z"));
		game().currentPuzzle = kPuzzle;
		game().gameFileName = Common::U32String("drav-mac-Jigsaw.003");
	}

	// Puts the record and its picture in place for the visits that follow; every record gets a
	// picture of its own (that no file holds, without withPicture).
	void load(JigsawRecord record, bool withPicture = true) {
		record.picture = (int16)(JigsawRecord::kPicture + ++loads);
		session->openPuzzles({ { kPuzzle, record.bytes() } });
		if (!withPicture)
			return;
		const Common::String name = Common::String::format("Jigsaw Picture %d", loads);
		const std::vector<byte> picture = record.pictureFile(name.c_str());
		ASSERT_TRUE(session->host.writeGameFile(name, picture.data(), (uint32)picture.size()));
		ASSERT_GE(game().toolbox->OpenResFile(Common::Path(name)), 0);
	}
	int loads = 0;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;

	// One visit from a stored status and progress, steps 400 ms apart from 500 ms on (see
	// PuzzleVisit), and here also "p c r" a click in a cell, "d c1 r1 c2 r2" a drag from one cell
	// to another, "h c r" a press held in a cell. A solved visit gets a click for its prompt
	// after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const uint32 end = player->script(steps, 500, 400, player->cellSteps(JigsawRecord::middle));
		if (solves)
			player->click(end + 1000, Common::Point(500, 330));
		else
			session->commandKey(end + 200, 'l');
		player->run(&DravGame::jigsawRun);
	}
	std::string stored() const { return player->stored(); }

	// The pieces shown in cells 1 to 6.
	std::vector<int16> shown() const {
		std::vector<int16> pieces;
		for (int r = 1; r <= 2; r++)
			for (int c = 1; c <= 3; c++) {
				const Common::Rect b = JigsawRecord::box(c, r);
				pieces.push_back((int16)session->shell->blackIn(Common::Rect(b.left, b.top, b.right, (int16)(b.top + 1))));
			}
		return pieces;
	}
	std::vector<int16> arrangement() {
		return std::vector<int16>(game().jigsawPieceAt + 1, game().jigsawPieceAt + 7);
	}
};

} // End of anonymous namespace

// Moves from the first visit: blocks of one cell, of a row and of a square, overlapping their
// old place or held inside the grid; undo and redo; presses that move nothing. The arrangement
// reached is shown and stored; a solved one gives the chapter status 100.
TEST_F(DravJigsaw, Moves) {
	const struct {
		const char *name;
		std::vector<uint8> cells;
		const char *steps;
		std::vector<int16> after;
		bool solves;
	} cases[] = {
		{ "one cell swaps with another", { 2, 1, 3, 4, 5, 6 }, "p 1 1;p 2 1", kSolved, true },
		{ "undo takes the move back, and does nothing before a move", { 2, 1, 3, 4, 5, 6 }, "k z;p 1 1;p 3 1;k z",
		  { 2, 1, 3, 4, 5, 6 }, false },
		{ "a second undo repeats the move", { 2, 1, 3, 4, 5, 6 }, "p 1 1;p 3 1;k z;k z", { 3, 1, 2, 4, 5, 6 }, false },
		{ "a row of two shifts right over its old place", { 2, 3, 1, 4, 5, 6 }, "d 1 1 2 1;p 3 1", kSolved, true },
		{ "a row pressed at the right edge stays inside", { 2, 3, 1, 4, 5, 6 }, "d 2 1 1 1;p 3 1", kSolved, true },
		{ "a square of four moves right", { 2, 3, 1, 5, 6, 4 }, "d 1 1 2 2;p 3 2", kSolved, true },
		{ "presses in the menu bar and at y 20 do not drop", { 2, 1, 3, 4, 5, 6 }, "p 1 1;x 120 10;x 120 20;p 2 1",
		  kSolved, true },
		{ "presses outside the grid do nothing", { 2, 1, 3, 4, 5, 6 }, "x 90 80;x 150 150;x 230 80;k z",
		  { 2, 1, 3, 4, 5, 6 }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		load(JigsawRecord(3, 2, c.cells));
		visit(0, "", c.steps, c.solves);
		EXPECT_EQ(c.after, arrangement());
		EXPECT_EQ(c.after, shown());
		EXPECT_EQ(jigsawProgress(c.after), stored());
		EXPECT_EQ(c.solves ? 100 : 0, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(c.solves, game().puzzleSolved);
		EXPECT_FALSE(game().menusLocked);
	}
	// The block held inside: its frame ends at the last column.
	load(JigsawRecord(3, 2, { 2, 3, 1, 4, 5, 6 }));
	visit(0, "", "d 2 1 1 1;p 3 1", true);
	EXPECT_EQ(JigsawRecord::box(3, 1).right, game().jigsawMoveFrame.right);
	EXPECT_EQ(JigsawRecord::box(2, 1).left, game().jigsawMoveFrame.left);
}

// The arrangement carries over: a visit that moves, saves and leaves keeps it in the game file's
// progress; the next visit restores it on the screen and is solved from there; a replay of a
// solved arrangement goes straight to the prompt and keeps its status.
TEST_F(DravJigsaw, NextVisits) {
	load(JigsawRecord(3, 2, { 3, 1, 2, 4, 6, 5 }));
	visit(0, "", "p 1 1;p 2 1;k s", false);
	const std::vector<int16> moved = { 1, 3, 2, 4, 6, 5 };
	EXPECT_EQ(jigsawProgress(moved), stored());
	EXPECT_EQ(moved, shown());

	visit(0, stored(), "p 2 1;p 3 1;p 2 2;p 3 2", true);
	EXPECT_EQ(kSolved, shown());
	EXPECT_EQ(jigsawProgress(kSolved), stored());
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);

	visit(100, stored(), "", true);
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(101, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(jigsawProgress(kSolved), stored());
	EXPECT_EQ(kSolved, shown());

	// A record whose picture is in order is solved at once.
	load(JigsawRecord(3, 2, { 1, 2, 3, 4, 5, 6 }));
	visit(0, "", "", true);
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(jigsawProgress(kSolved), stored());
}

// A record whose grid the puzzle cannot lay out, whose pieces are not each of 1 to N once or
// whose picture is not there is refused: the visit ends at once with nothing drawn and the
// progress kept.
TEST_F(DravJigsaw, RefusedRecords) {
	const struct {
		const char *name;
		int16 columns, rows;
		std::vector<uint8> cells;
		int word;     // a grid word changed (-1: none)
		int16 value;
		bool picture;
	} cases[] = {
		{ "more pieces than cell rectangles", 9, 8, std::vector<uint8>(72, 1), -1, 0, true },
		{ "no columns", 0, 2, {}, -1, 0, true },
		{ "the boxes lay out a third row", 3, 2, { 1, 2, 3, 4, 5, 6 }, 9, JigsawRecord::kTop + 2 * JigsawRecord::kCell, true },
		{ "a step of 0 between columns", 3, 2, { 1, 2, 3, 4, 5, 6 }, 6, 0, true },
		{ "piece 0", 3, 2, { 1, 2, 0, 4, 5, 6 }, -1, 0, true },
		{ "piece 7 of 6", 3, 2, { 1, 2, 7, 4, 5, 6 }, -1, 0, true },
		{ "a piece twice", 3, 2, { 1, 2, 2, 4, 5, 6 }, -1, 0, true },
		// The pieces are cut from the picture: without it there is nothing to put together.
		{ "a picture that is not there", 3, 2, { 1, 2, 3, 4, 5, 6 }, -1, 0, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		JigsawRecord record(c.columns, c.rows, c.cells);
		if (c.word >= 0)
			record.grid[(size_t)c.word] = c.value;
		load(record, c.picture);
		const uint32 start = session->host.millis();
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles: puzzle 30: jigsawRun");
		visit(5, "kept", "", false);
		EXPECT_EQ(1u, warnings.messages.size());
		EXPECT_LT(session->host.millis() - start, 1000u);
		EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ("kept", stored());
		EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 0, 512, 342)));
	}
}

// Progress that does not fit the record (from a damaged game file) is set aside: the visit starts
// from the record's arrangement.
TEST_F(DravJigsaw, DamagedProgress) {
	const std::vector<int16> record = { 2, 1, 3, 4, 5, 6 };
	const std::string cases[] = {
		jigsawProgress({ 1, 2, 3, 4, 5 }),
		jigsawProgress(kSolved) + "x",
		jigsawProgress({ 1, 2, 3, 4, 5, 5 }),
		jigsawProgress({ 1, 2, 3, 4, 5, 9 }),
		jigsawProgress({ 0, 2, 3, 4, 5, 6 }),
	};
	for (const std::string &progress : cases) {
		SCOPED_TRACE(testing::PrintToString(progress));
		load(JigsawRecord(3, 2, { 2, 1, 3, 4, 5, 6 }));
		// Told by the game file it was read from, once for the file: each case is another file.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("drav-mac-Jigsaw.003");
		visit(4, progress, "", false);
		visit(4, progress, "", false);
		EXPECT_EQ(Common::StringArray({ "drav-mac-Jigsaw.003: jigsawRun: the stored arrangement does not fit the puzzle, starting from the picture" }),
		          warnings.messages);
		EXPECT_EQ(record, shown());
		EXPECT_EQ(jigsawProgress(record), stored());
	}
}

// The host's quit request is served while a block is spanned or follows the mouse: the visit
// ends without a drop and the main loop is asked to quit.
TEST_F(DravJigsaw, QuitWhileMoving) {
	for (const char *steps : { "h 1 1;q", "p 1 1;q" }) {
		SCOPED_TRACE(steps);
		load(JigsawRecord(3, 2, { 2, 1, 3, 4, 5, 6 }));
		visit(0, "", steps, false);
		EXPECT_EQ(32 | 1, game().stateBits);
		EXPECT_EQ(std::vector<int16>({ 2, 1, 3, 4, 5, 6 }), shown());
		EXPECT_EQ(jigsawProgress({ 2, 1, 3, 4, 5, 6 }), stored());
		EXPECT_FALSE(game().menusLocked);
	}
}
