#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzle_engine_test.h"
#include "fixtures/puzzles_writer.h"
#include "fixtures/word_search_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::WordSearchRecord;
using DravFixtures::wordSearchProgress;

namespace {

const int16 kPuzzle = 40;
const int kBase = 191; // the word search's texts in this edition

// C A T S
// O X T A
// W X X X
const std::vector<std::string> kRows = { "CATS", "OXTA", "WXXX" };
const std::vector<std::string> kWords = { "CAT", "CO-W", "SO", "A" };

struct Cell {
	int column, row;
};

// A word search of 4 x 3 cells as the dispatch runs it. Texts 2 to 14 of the word search: the
// separator "-" and the footer's and menu's pieces; pattern 1, the pen that greys, is the grey
// of alternate pixels (set where x + y is even).
class DravWordSearch : public DravFixtures::PuzzleEngineTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		startVisits(kPuzzle);
		session->loadStrings({ { kBase + 2, "-" }, { kBase + 3, "Still" }, { kBase + 4, " words" },
		                       { kBase + 5, "Find" }, { kBase + 6, " words" }, { kBase + 7, "Drag over a word" },
		                       { kBase + 12, "All found" }, { kBase + 13, " found;" }, { kBase + 14, " left" } });
		game().gameFileName = Common::U32String("drav-mac-Search.004");
		load(WordSearchRecord(kRows, kWords));
	}

	void load(const WordSearchRecord &record) {
		session->openPuzzles({ { kPuzzle, record.bytes() } });
		session->shell->setPattern(1, 0xAA, 0x55);
	}

	// One visit from a stored status and progress, steps 1500 ms apart from 500 ms on (see
	// PuzzleVisit), and here also "d c1 r1 c2 r2 ..." a drag through the cells in turn. A solved
	// visit gets a click for its prompt after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const uint32 end = player->script(steps, 500, 1500, [&](const std::string &verb, std::istream &w, uint32 ms) {
			ASSERT_EQ("d", verb);
			int c, r;
			std::vector<Common::Point> path;
			while (w >> c >> r)
				path.push_back(WordSearchRecord::middle(c, r));
			drag(ms, path);
		});
		if (solves)
			player->click(end + 500, Common::Point(500, 330));
		else
			session->commandKey(end, 'l');
		player->run(&DravGame::wordSearchRun);
	}
	void drag(uint32 ms, const std::vector<Common::Point> &path, uint32 step = 60) {
		session->at(ms, Common::String::format("ldown %d %d", path[0].x, path[0].y).c_str());
		for (size_t i = 1; i < path.size(); i++)
			session->at(ms + step * (uint32)i, Common::String::format("move %d %d", path[i].x, path[i].y).c_str());
		session->at(ms + step * (uint32)path.size(), Common::String::format("lup %d %d", path.back().x, path.back().y).c_str());
	}

	// The pixels of every cell, row by row.
	std::vector<std::vector<std::string>> cells() const {
		std::vector<std::vector<std::string>> v;
		for (int r = 1; r <= 3; r++)
			for (int c = 1; c <= 4; c++)
				v.push_back(session->shell->rows(WordSearchRecord::box(c, r)));
		return v;
	}
	// The cells of a fresh board with the given ones greyed: their black pixels where the grey
	// pattern is set cleared.
	std::vector<std::vector<std::string>> greyed(const std::vector<std::vector<std::string>> &fresh,
	                                             const std::vector<Cell> &grey) const {
		std::vector<std::vector<std::string>> v = fresh;
		for (const Cell &g : grey) {
			const Common::Rect b = WordSearchRecord::box(g.column, g.row);
			std::vector<std::string> &rows = v[(size_t)((g.row - 1) * 4 + g.column - 1)];
			for (size_t y = 0; y < rows.size(); y++)
				for (size_t x = 0; x < rows[y].size(); x++)
					if ((b.left + x + b.top + y) % 2 == 0)
						rows[y][x] = '.';
		}
		return v;
	}
	std::vector<std::vector<std::string>> freshBoard() {
		visit(0, "", "", false);
		return cells();
	}
	std::string footer() { return game().wordSearchScratch.encode().c_str(); }


};

} // End of anonymous namespace

// One drag from a fresh start: a straight run that spells a word not yet found (its separators
// left out) greys its cells and the footer counts the words left; any other run is undone and
// leaves the board and the footer as they were.
TEST_F(DravWordSearch, Drags) {
	const std::vector<std::vector<std::string>> fresh = freshBoard();
	int letters = 0;
	for (const auto &cell : fresh)
		for (const std::string &row : cell)
			for (char p : row)
				letters += p == '#';
	ASSERT_GT(letters, 12); // every cell shows a letter
	EXPECT_EQ("Find the words", footer());
	EXPECT_EQ(wordSearchProgress("0000", { 0 }), stored());

	const struct {
		const char *name;
		const char *steps;
		const char *flags;
		std::vector<Cell> grey;
		uint16 mask;
		const char *footer;
	} cases[] = {
		{ "a word along a row", "d 1 1 2 1 3 1", "1000", { { 1, 1 }, { 2, 1 }, { 3, 1 } }, 0x0007, "CAT found; 3 left" },
		{ "a word down a column, shown with its separator", "d 1 1 1 2 1 3", "0100", { { 1, 1 }, { 1, 2 }, { 1, 3 } },
		  0x0111, "CO-W found; 3 left" },
		{ "a row's end runs on into the next row", "d 4 1 1 2", "0010", { { 4, 1 }, { 1, 2 } }, 0x0018, "SO found; 3 left" },
		{ "one cell is a one-letter word", "d 4 2", "0001", { { 4, 2 } }, 0x0080, "A found; 3 left" },
		{ "staying in a cell adds nothing", "d 1 1 1 1 2 1 2 1 3 1", "1000", { { 1, 1 }, { 2, 1 }, { 3, 1 } }, 0x0007,
		  "CAT found; 3 left" },
		{ "dragged backwards", "d 3 1 2 1 1 1", "0000", {}, 0, "Find the words" },
		{ "a bent run that spells a word", "d 1 1 2 1 3 2", "0000", {}, 0, "Find the words" },
		{ "passing back over a cell", "d 1 1 2 1 1 1", "0000", {}, 0, "Find the words" },
		{ "letters of no word", "d 2 2 3 2", "0000", {}, 0, "Find the words" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		visit(0, "", c.steps, false);
		EXPECT_EQ(wordSearchProgress(c.flags, { c.mask }), stored());
		EXPECT_EQ(greyed(fresh, c.grey), cells());
		EXPECT_EQ(c.footer, footer());
		EXPECT_EQ(0, game().puzzleCompletionStatus[kPuzzle]);
	}

	// A drag over more than 100 cells is refused at the 100th.
	visit(0, "", "", false);
	session->restartScript();
	std::vector<Common::Point> path;
	for (int i = 0; i < 120; i++)
		path.push_back(WordSearchRecord::middle(1 + i % 2, 1));
	drag(500, path, 20);
	session->commandKey(4000, 'l');
	player->run(&DravGame::wordSearchRun);
	EXPECT_EQ(0, game().selCount);
	EXPECT_EQ(wordSearchProgress("0000", { 0 }), stored());
	EXPECT_EQ(fresh, cells());
}

// The progress carries over: a visit that finds a word, saves and leaves keeps it in the game
// file, which reopens in the puzzle; the next visit shows the cells greyed and the words left, and
// is solved from there; a visit with every word found goes straight to the end display.
TEST_F(DravWordSearch, NextVisitsAndSaving) {
	const std::vector<std::vector<std::string>> fresh = freshBoard();
	visit(0, "", "d 1 1 2 1 3 1;k s;d 4 1 1 2", false);
	const std::string half = wordSearchProgress("1010", { 0x001F });
	EXPECT_EQ(half, stored());
	EXPECT_EQ("SO found; 2 left", footer());

	// The save held the progress of its moment.
	const std::string saved = reopenSaved();
	EXPECT_EQ(wordSearchProgress("1000", { 0x0007 }), saved);

	// Left unsolved, the status it came with stays and the state word says leave.
	visit(4, saved, "", false);
	EXPECT_EQ(4, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(1, game().stateBits);
	EXPECT_EQ(greyed(fresh, { { 1, 1 }, { 2, 1 }, { 3, 1 } }), cells());
	EXPECT_EQ("Still 3 words", footer());
	EXPECT_EQ(saved, stored());

	visit(0, half, "d 4 2;d 1 1 1 2 1 3", true);
	EXPECT_EQ("All found", footer());
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
	const std::string solved = wordSearchProgress("1111", { 0x019F });
	EXPECT_EQ(solved, stored());
	EXPECT_TRUE(game().puzzleSolved);
	// The end display: the play area shaded, the letters of the found words clear on white.
	const std::vector<std::vector<std::string>> end = cells();
	for (size_t k = 0; k < end.size(); k++) {
		const bool found = k <= 4 || k == 7 || k == 8;
		EXPECT_EQ(found, end[k] == fresh[k]) << k;
	}
	EXPECT_EQ("#.#.#.#.#.#.#.#.#.#", end[5][0]);
	EXPECT_EQ(std::vector<std::string>({ "#.#.#.#." }), session->shell->rows(Common::Rect(0, 200, 8, 201)));

	visit(100, solved, "", true);
	EXPECT_EQ(101, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(solved, stored());
}

// Packing and unpacking the greyed cells: cell k in reading order is bit k mod 16 of the bit
// table in mask word k div 16 + 1, with one word more than the cells fill. The bit table here
// runs from the high bit down.
TEST_F(DravWordSearch, MaskPacking) {
	for (int i = 0; i < 16; i++)
		game().bitValues[i] = (int16)(1 << (15 - i));
	const struct {
		const char *name;
		int16 columns, rows;
		std::vector<Cell> marked;
		std::vector<uint16> masks;
	} cases[] = {
		{ "nothing greyed", 4, 3, {}, { 0 } },
		{ "reading order", 4, 3, { { 2, 1 }, { 1, 2 } }, { 0x4800 } },
		{ "sixteen cells fill the first word, a second follows", 4, 4, { { 4, 4 } }, { 0x0001, 0 } },
		{ "cell 16 starts the second word", 5, 4, { { 1, 4 }, { 2, 4 } }, { 0x0001, 0x8000 } },
		{ "the largest grid", 31, 31, { { 1, 1 }, { 31, 31 } }, [] {
			  std::vector<uint16> m(61, 0);
			  m[0] = 0x8000;
			  m[60] = 0x8000;
			  return m;
		  }() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		DravGame &g = game();
		g.gridInfo.columns = c.columns;
		g.gridInfo.rows = c.rows;
		g.wordCount = 2;
		g.wordFound = Common::Array<int16>({ 0, 1, 0 });
		memset(g.wordSearchMarks, 0, sizeof(g.wordSearchMarks));
		for (const Cell &m : c.marked)
			g.wordSearchMarks[m.column][m.row] = 1;
		g.wordSearchStoreState();
		EXPECT_EQ(wordSearchProgress("10", c.masks), std::string(g.puzzleContext.c_str(), g.puzzleContext.size()));

		const Common::String packed = g.puzzleContext;
		memset(g.wordSearchMarks, 0, sizeof(g.wordSearchMarks));
		g.wordSearchUnpackMasks(packed);
		for (int16 col = 1; col <= c.columns; col++)
			for (int16 row = 1; row <= c.rows; row++) {
				bool want = false;
				for (const Cell &m : c.marked)
					want = want || (m.column == col && m.row == row);
				EXPECT_EQ(want, g.wordSearchMarks[col][row] == 1) << col << " " << row;
			}
	}

	// Progress from a damaged file: missing bytes read as 0, a count beyond the grid's words
	// reads no further.
	DravGame &g = game();
	g.gridInfo.columns = 4;
	g.gridInfo.rows = 3;
	g.wordCount = 2;
	const struct {
		std::string progress;
		std::vector<Cell> marked;
	} damaged[] = {
		{ std::string("10\x00\x01\x80", 5), { { 1, 1 } } },
		{ std::string("10\x00\x01", 4), {} },
		{ std::string("10\x75\x30\x40\x00\xFF\xFF", 8), { { 2, 1 } } },
	};
	for (const auto &d : damaged) {
		SCOPED_TRACE(testing::PrintToString(d.progress));
		memset(g.wordSearchMarks, 0, sizeof(g.wordSearchMarks));
		g.wordSearchUnpackMasks(Common::String(d.progress.data(), d.progress.size()));
		int greyedCells = 0;
		for (int16 col = 0; col < DravGame::kWordSearchGrid; col++)
			for (int16 row = 0; row < DravGame::kWordSearchGrid; row++)
				greyedCells += g.wordSearchMarks[col][row];
		EXPECT_EQ((int)d.marked.size(), greyedCells);
		for (const Cell &m : d.marked)
			EXPECT_EQ(1, g.wordSearchMarks[m.column][m.row]);
	}
}

// A record whose grid the puzzle cannot lay out is refused: the visit ends at once with nothing
// drawn and the progress kept.
TEST_F(DravWordSearch, RefusedRecords) {
	const struct {
		const char *name;
		int word;
		int16 value;
		size_t words;
	} cases[] = {
		{ "32 columns", 0, 32, 4 },
		{ "no rows", 1, 0, 4 },
		{ "the boxes lay out a fourth row", 9, WordSearchRecord::kTop + 3 * WordSearchRecord::kCell, 4 },
		{ "a step of 0 between columns", 6, 0, 4 },
		{ "more words than table 1 can number twice", 0, 4, 16384 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		WordSearchRecord record(kRows, std::vector<std::string>(c.words, "A"));
		record.grid[(size_t)c.word] = c.value;
		load(record);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles: puzzle 40: wordSearchRun");
		const uint32 start = session->host.millis();
		visit(5, "kept", "", false);
		EXPECT_EQ(1u, warnings.messages.size());
		EXPECT_LT(session->host.millis() - start, 1000u);
		EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ("kept", stored());
		EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 0, 512, 342)));
	}
}
