#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"
#include "fixtures/sun_map_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;
using DravFixtures::SunMapBoard;

namespace {

const int16 kPuzzle = 27;
const std::vector<int16> kInOrder = SunMapBoard::with({});

// The sun map inside a puzzle session: tile pictures 1 to 83 that show their number, tile t the
// tile of chapter t, every chapter earned (flag 2) unless a test says otherwise. The puzzle menu
// has Leave (command L) and, as item 3, Undo (command Z); the File menu has an item 7 (off), the
// chapter menus 16 items each.
class DravSunMap : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		DravGame &g = game();
		g.toolbox->AppendMenu(g.toolbox->GetMHandle(8), Common::U32String("(-;Undo/Z"));
		g.toolbox->AppendMenu(g.toolbox->GetMHandle(2), Common::U32String("D4;D5;D6;(D7"));
		session->shell->addChapterMenus();
		SunMapBoard::addPictures(g);
		for (int c = 1; c <= 100; c++)
			g.puzzleFlags[c] = 2;
		g.currentPuzzle = kPuzzle;
		g.gameFileName = Common::U32String("drav-mac-Map.001");
	}
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;

	// One visit of the map laid out as given, steps 400 ms apart from 500 ms on: "p c r" a click
	// in a cell, "d c1 r1 c2 r2" a drag from one cell to another, "h c r" a press held, and those
	// of PuzzleVisit. A visit that is not to be solved ends with the Leave key.
	void visit(const std::vector<int16> &tiles, const std::string &steps, bool solves) {
		player->begin(0, "");
		SunMapBoard::lay(game(), tiles);
		const uint32 end = player->script(steps, 500, 400, player->cellSteps(SunMapBoard::middle));
		if (!solves)
			session->commandKey(end + 200, 'l');
		game().puzzleLoadContext();
		game().sunMapRun();
	}
	std::vector<int16> arrangement() const {
		return std::vector<int16>(session->game().sunMapTileIds + 1, session->game().sunMapTileIds + 82);
	}
	std::vector<int16> shown() const { return SunMapBoard::shown(*session->shell); }
	bool enabled(int16 menu, int16 item) { return game().toolbox->GetMHandle(menu)->list[item].enabled; }
};

} // End of anonymous namespace

// Block moves from a visit: one tile carried onto another swaps them; a row shifts over its old
// place; a block that would stick out is pushed back inside; a square overlapping its old place
// fills the cells it left with the displaced tiles in reading order; undo takes the move back and
// a second undo repeats it; presses off the board do nothing. The arrangement reached is shown; a
// map in order solves and opens the metapuzzle.
TEST_F(DravSunMap, BlockMovesAndUndo) {
	const struct {
		const char *name;
		std::vector<int16> tiles;
		const char *steps;
		std::vector<int16> after;
		bool undoOn;
	} cases[] = {
		{ "one tile onto another swaps them", SunMapBoard::swapped({ 1, 2 }), "p 1 1;p 2 1", kInOrder, true },
		{ "a row of three shifts right over its old place", SunMapBoard::with({ 1, 2, 2, 3, 3, 4, 4, 1 }),
		  "d 1 1 3 1;p 4 1", kInOrder, true },
		{ "a block pressed at its right end and carried past the edge stays inside",
		  SunMapBoard::with({ 1, 8, 2, 9, 8, 1, 9, 2 }), "d 2 1 1 1;p 9 1", kInOrder, true },
		{ "a block pressed at its bottom and carried above the board stays inside",
		  SunMapBoard::with({ 10, 1, 19, 10, 1, 19 }), "d 1 2 1 3;p 1 1", kInOrder, true },
		{ "a square moved down right over its old place", SunMapBoard::swapped({ 1, 2 }), "d 4 4 5 5;p 6 6",
		  SunMapBoard::with({ 1, 2, 2, 1, 31, 42, 32, 50, 40, 51, 41, 31, 42, 32, 50, 40, 51, 41 }), true },
		{ "undo takes the move back", SunMapBoard::swapped({ 1, 2 }), "p 3 1;p 4 1;k z", SunMapBoard::swapped({ 1, 2 }),
		  true },
		{ "a second undo repeats the move", SunMapBoard::swapped({ 1, 2 }), "p 3 1;p 4 1;k z;k z",
		  SunMapBoard::swapped({ 1, 2, 3, 4 }), true },
		{ "undo of a square, then the map put in order", SunMapBoard::swapped({ 1, 2 }), "d 4 4 5 5;p 6 6;k z;p 1 1;p 2 1",
		  kInOrder, true },
		{ "presses off the board and undo before a move do nothing", SunMapBoard::swapped({ 1, 2 }),
		  "x 105 100;x 426 100;x 200 22;k z", SunMapBoard::swapped({ 1, 2 }), false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		for (int ch = 1; ch <= 100; ch++)
			game().puzzleFlags[ch] = 2;
		game().metapuzzleStage = 0;
		game().currentPuzzle = kPuzzle;
		game().toolbox->DisableItem(game().toolbox->GetMHandle(5), 4);
		game().toolbox->DisableItem(game().toolbox->GetMHandle(2), 7);
		const bool solves = c.after == kInOrder;
		visit(c.tiles, c.steps, solves);
		EXPECT_EQ(c.after, arrangement());
		EXPECT_EQ(c.after, shown());
		EXPECT_EQ(solves, game().puzzleSolved);
		EXPECT_FALSE(game().menusLocked);
		EXPECT_EQ(solves ? 1 : 0, game().metapuzzleStage);
		EXPECT_EQ(solves ? 100 : 0, game().puzzleState);
		EXPECT_EQ(solves ? 0 : kPuzzle, game().currentPuzzle);
		// Solved: every chapter of the story counts as earned, and the chapter menus and the File
		// menu's item 7 are on.
		EXPECT_EQ(solves ? 1 : 2, game().puzzleFlags[80]);
		EXPECT_EQ(2, game().puzzleFlags[81]);
		EXPECT_EQ(solves, enabled(5, 4));
		EXPECT_EQ(solves, enabled(2, 7));
		if (!solves) {
			EXPECT_EQ(c.undoOn, enabled(8, 3));
		}
	}
}

// The block frame follows the mouse and is held inside the board.
TEST_F(DravSunMap, CarriedFrameStaysOnTheBoard) {
	visit(SunMapBoard::swapped({ 1, 2 }), "d 1 1 2 2;p 9 9", false);
	EXPECT_EQ(SunMapBoard::box(71).left, game().sunMapDestFrame.left);
	EXPECT_EQ(SunMapBoard::box(71).top, game().sunMapDestFrame.top);
	EXPECT_EQ(SunMapBoard::box(81).right, game().sunMapDestFrame.right);
	EXPECT_EQ(SunMapBoard::box(81).bottom, game().sunMapDestFrame.bottom);
	EXPECT_EQ(SunMapBoard::box(1).left, game().sunMapSourceFrame.left);
	EXPECT_EQ(SunMapBoard::box(11).bottom, game().sunMapSourceFrame.bottom);
}

// Chapters earned since the last visit (flag 4) show their tiles face down, chapters not earned
// a blank tile. A map in order with a face-down tile is not solved; a click turns the tile over
// (the undo item stays off), and with the last one turned the map is solved. Turned tiles stay up
// on the next visit.
TEST_F(DravSunMap, FaceDownTiles) {
	game().puzzleFlags[5] = 2 | 4;
	game().puzzleFlags[7] = 0;
	visit(kInOrder, "", false);
	EXPECT_FALSE(game().puzzleSolved);
	std::vector<int16> faces = kInOrder;
	faces[4] = DravGame::kSunMapFaceDown;
	faces[6] = DravGame::kSunMapBlank;
	EXPECT_EQ(faces, shown());
	EXPECT_EQ(2 | 8, game().puzzleFlags[5]);

	// Chapter 7 earned without the mark: its tile shows at once; tile 5 stays face down.
	game().puzzleFlags[7] = 1;
	visit(kInOrder, "", false);
	faces[6] = 7;
	EXPECT_EQ(faces, shown());

	// Chapter 7 marked as new: face down until clicked, then up for good.
	game().puzzleFlags[7] = 1 | 4;
	visit(kInOrder, "p 7 1", false);
	EXPECT_FALSE(game().puzzleSolved);
	EXPECT_EQ(faces, shown());
	EXPECT_EQ(1, game().puzzleFlags[7]);
	EXPECT_FALSE(enabled(8, 3));
	EXPECT_FALSE(game().menusLocked);
	visit(kInOrder, "", false);
	EXPECT_EQ(faces, shown());

	visit(kInOrder, "p 5 1", true);
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(1, game().metapuzzleStage);
	EXPECT_EQ(kInOrder, shown());
}

// The map keeps no progress of its own: its arrangement goes into the game file that a save
// asked for inside the map writes, and a later visit shows it as it was left.
TEST_F(DravSunMap, SaveAndComeBack) {
	game().storyFlags = 1;
	visit(SunMapBoard::swapped({ 1, 2, 10, 20 }), "p 1 2;p 2 3;k s", false);
	const std::vector<int16> moved = SunMapBoard::swapped({ 1, 2 });
	EXPECT_EQ(moved, arrangement());
	game().basic->openR(9, Common::U32String("drav-mac-Map.001"), 1024, 0);
	const Common::Array<byte> file = game().basic->readFile(9, 100000);
	game().basic->close(9);
	EXPECT_EQ(moved, SunMapBoard::savedOrder(file));
	EXPECT_EQ("", player->stored());

	session->shell->fill(kQDWhite);
	visit(SunMapBoard::savedOrder(file), "p 1 1;p 2 1", true);
	EXPECT_EQ(kInOrder, arrangement());
	EXPECT_EQ(1, game().metapuzzleStage);
}

// A tile order from a damaged game file, with tiles out of range or there twice, is mended with
// a warning naming the game file: the missing tiles take those cells in order.
TEST_F(DravSunMap, DamagedTileOrder) {
	const struct {
		const char *name;
		std::vector<int16> tiles, mended;
	} cases[] = {
		{ "tile 0 and tile 82", SunMapBoard::with({ 3, 0, 9, 82 }), SunMapBoard::with({}) },
		{ "a tile twice", SunMapBoard::with({ 4, 5, 6, 4 }), SunMapBoard::with({ 4, 5, 5, 6, 6, 4 }) },
		{ "a negative tile", SunMapBoard::with({ 1, 2, 2, -1 }), SunMapBoard::with({ 1, 2, 2, 1 }) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Told by the game file it was read from, once for the file: each case is another file.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("drav-mac-Map.001");
		visit(c.tiles, "", false);
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].hasPrefix("drav-mac-Map.001: sunMapRun: ")) << warnings.messages[0].c_str();
		EXPECT_EQ(c.mended, arrangement());
		EXPECT_EQ(c.mended, shown());
	}
}

// The host's quit request is served while a block is spanned or carried: the visit ends without
// a move and the main loop is asked to quit.
TEST_F(DravSunMap, QuitWhileMoving) {
	for (const char *steps : { "h 1 1;q", "p 1 1;q" }) {
		SCOPED_TRACE(steps);
		game().storyFlags = 1;
		visit(SunMapBoard::swapped({ 1, 2 }), steps, false);
		EXPECT_EQ(32 | 1, game().stateBits);
		EXPECT_EQ(SunMapBoard::swapped({ 1, 2 }), arrangement());
		EXPECT_FALSE(game().menusLocked);
	}
}
