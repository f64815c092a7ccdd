#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"
#include "fixtures/straight_path_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PathStep;
using DravFixtures::PuzzleTest;
using DravFixtures::StraightPathRecord;

namespace {

const int16 kPart = 86;
const char kGameFile[] = "drav-mac-Path.002";
// A path of three steps on a grid of 4 x 3 cells: "TH" at (1, 1), "E" at (2, 2), " END" at
// (3, 2).
const std::vector<PathStep> kPath = { { 1, 1, "TH" }, { 2, 2, "E" }, { 3, 2, " END" } };

// Part 86 as the metapuzzle runs it: its status (the clicks of the attempt) and progress (the
// line) loaded from the progress table and stored back. Leave is command L, Save command S.
class DravStraightPath : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		// The random source of the letters and the flicker.
		engine.reset(session->host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		player.reset(new DravFixtures::PuzzleVisit(*session, kPart));
		game().currentPuzzle = kPart;
		game().gameFileName = Common::U32String(kGameFile);
		load(StraightPathRecord(4, 3, kPath));
	}
	void TearDown() override {
		player.reset();
		session.reset();
		engine.reset();
		PuzzleTest::TearDown();
	}

	void load(const StraightPathRecord &r) { session->openPuzzles({ { kPart, r.bytes() } }); }

	// One visit, steps 400 ms apart from 500 ms on (see PuzzleVisit), and here also "p c r" a
	// click in a cell, "enter" and "return" those keys. A solved visit gets a click for its prompt
	// after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const uint32 end = player->script(steps, 500, 400, [&](const std::string &verb, std::istream &w, uint32 ms) {
			if (verb == "p") {
				int c, r;
				w >> c >> r;
				player->click(ms, StraightPathRecord::middle(c, r));
			} else if (verb == "return") {
				session->at(ms, "key 13 13");
			} else if (verb == "enter") {
				session->at(ms, "key 271 3");
			}
		});
		if (solves) {
			player->click(end + 1000, Common::Point(500, 200));
			player->click(end + 1500, Common::Point(500, 200));
		} else {
			session->commandKey(end + 200, 'l');
		}
		player->run(&DravGame::straightPathRun);
	}
	std::string stored() const { return player->stored(); }
	std::string letter(int c, int r) { return std::string(1, (char)game().straightPathLetters[c][r]); }
	// Whether a cell's box is shown inverted: its top left corner, white on a fresh grid, is black.
	bool inverted(int c, int r) {
		const Common::Rect b = StraightPathRecord::box(c, r);
		return session->shell->at(b.left, b.top) == kQDBlack;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;
};

} // End of anonymous namespace

// The line an attempt builds: the step's text for the next cell of the path, the cell's letter
// for any other (the same path cell twice, a later step too early, a cell off the path). As many
// clicks as steps without the path's text start the attempt again, and so do Enter and Return;
// a click outside the grid neither counts nor keeps the mark. The line and the count are the
// part's progress and status; the last clicked cell is shown inverted.
TEST_F(DravStraightPath, LineBuilding) {
	const struct {
		const char *name;
		const char *steps;
		std::vector<const char *> line; // step texts, or "c r" for the letter of a cell
		int16 clicks;
		int markColumn, markRow; // the inverted cell (0: none)
	} cases[] = {
		{ "the first two steps", "p 1 1;p 2 2", { "TH", "E" }, 2, 2, 2 },
		{ "a path cell twice", "p 1 1;p 1 1", { "TH", "1 1" }, 2, 1, 1 },
		{ "a later step too early", "p 2 2", { "2 2" }, 1, 2, 2 },
		{ "a cell off the path", "p 1 1;p 4 3", { "TH", "4 3" }, 2, 4, 3 },
		{ "a click outside the grid", "p 1 1;p 5 1", { "TH" }, 1, 0, 0 },
		{ "a wrong last click", "p 1 1;p 2 2;p 4 3", {}, 0, 0, 0 },
		{ "the path in the wrong order", "p 2 2;p 1 1;p 3 2", {}, 0, 0, 0 },
		{ "Return", "p 1 1;p 2 2;return", {}, 0, 0, 0 },
		{ "Enter", "p 1 1;enter", {}, 0, 0, 0 },
	};
	game().soundOn = true;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		visit(0, "", c.steps, false);
		std::string line;
		for (const char *part : c.line) {
			int col, row;
			if (sscanf(part, "%d %d", &col, &row) == 2)
				line += letter(col, row);
			else
				line += part;
		}
		EXPECT_EQ(line, stored());
		EXPECT_EQ(c.clicks, game().puzzleCompletionStatus[kPart]);
		EXPECT_FALSE(game().puzzleSolved);
		EXPECT_EQ(c.markColumn ? c.markColumn + 4 * (c.markRow - 1) : 0, game().pathMark);
		for (int r = 1; r <= 3; r++)
			for (int col = 1; col <= 4; col++)
				EXPECT_EQ(col == c.markColumn && r == c.markRow, inverted(col, r)) << col << " " << r;
		EXPECT_EQ(0, game().stateBits & ~1);
	}
}

// The letters: a path cell shows the first letter of its step, any other a random capital
// letter, drawn anew on every visit.
TEST_F(DravStraightPath, Letters) {
	visit(0, "", "", false);
	EXPECT_EQ("T", letter(1, 1));
	EXPECT_EQ("E", letter(2, 2));
	EXPECT_EQ(" ", letter(3, 2));
	for (int r = 1; r <= 3; r++)
		for (int c = 1; c <= 4; c++) {
			if ((c == 1 && r == 1) || (c == 2 && r == 2) || (c == 3 && r == 2))
				continue;
			EXPECT_GE(game().straightPathLetters[c][r], 'A');
			EXPECT_LE(game().straightPathLetters[c][r], 'Z');
			EXPECT_GT(session->shell->blackIn(StraightPathRecord::box(c, r)), 0) << c << " " << r;
		}
}

// The path clicked in order builds the whole text and solves the part on the last click: the
// cells off the path are cleared, the path cells keep their letters, the state word is clear.
// A visit whose stored line is the path's text is solved at once.
TEST_F(DravStraightPath, Solved) {
	const struct {
		const char *stored, *steps;
		int16 clicks;
	} cases[] = { { "", "p 1 1;p 2 2;p 3 2", 3 }, { "THE END", "", 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.steps);
		visit(0, c.stored, c.steps, true);
		EXPECT_TRUE(game().puzzleSolved);
		EXPECT_EQ(0, game().stateBits);
		EXPECT_EQ("THE END", stored());
		EXPECT_EQ(c.clicks, game().puzzleCompletionStatus[kPart]);
		for (int r = 1; r <= 3; r++)
			for (int col = 1; col <= 4; col++) {
				const int black = session->shell->blackIn(StraightPathRecord::box(col, r));
				if ((col == 1 && r == 1) || (col == 2 && r == 2))
					EXPECT_GT(black, 0) << col << " " << r;
				else
					EXPECT_EQ(0, black) << col << " " << r;
			}
	}
}

// An attempt left half way resumes on the next visit; a save during it writes the line and the
// count of that moment into the game file, and a visit from there goes on from that line.
TEST_F(DravStraightPath, LeftSavedAndResumed) {
	visit(0, "", "p 1 1;k s;p 2 2", false);
	EXPECT_EQ("THE", stored());
	EXPECT_EQ(2, game().puzzleCompletionStatus[kPart]);

	game().basic->openR(9, Common::U32String(kGameFile), 1024, 0);
	const Common::Array<byte> file = game().basic->readFile(9, 100000);
	game().basic->close(9);
	uint32 pos = 17 + 8;
	for (int i = 1; i < kPart; i++)
		pos += 8 + ((file[pos + 6] << 8) | file[pos + 7]);
	EXPECT_EQ(1, (file[pos + 2] << 8) | file[pos + 3]);
	const uint16 n = (uint16)((file[pos + 6] << 8) | file[pos + 7]);
	EXPECT_EQ("TH", std::string((const char *)&file[pos + 8], n));

	visit(1, "TH", "p 2 2;p 3 2", true);
	EXPECT_EQ("THE END", stored());
	EXPECT_TRUE(game().puzzleSolved);
	visit(2, "THE", "p 3 2", true);
	EXPECT_EQ("THE END", stored());
}

// A record whose grid does not fit the tables, whose boxes would be laid out for ever, or whose
// path leaves the grid is refused: the visit ends at once with nothing drawn, its progress kept.
TEST_F(DravStraightPath, RefusedRecords) {
	const struct {
		const char *name;
		int16 columns, rows;
		int word; // a grid word changed (-1: none)
		int16 value;
		std::vector<PathStep> path;
	} cases[] = {
		{ "no columns", 0, 3, -1, 0, kPath },
		{ "32 rows", 4, 32, -1, 0, kPath },
		{ "a zero step between rows", 4, 3, 7, 0, kPath },
		{ "more boxes than the table holds", 4, 3, 9, 30000, kPath },
		{ "a step off the grid", 4, 3, -1, 0, { { 1, 1, "A" }, { 5, 1, "B" } } },
		{ "a step in column 0", 4, 3, -1, 0, { { 0, 1, "A" } } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		StraightPathRecord record(c.columns, c.rows, c.path);
		if (c.word >= 0)
			record.grid[(size_t)c.word] = c.value;
		load(record);
		const uint32 start = session->host.millis();
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles: puzzle 86: straightPathRun");
		visit(5, "kept", "", false);
		EXPECT_EQ(1u, warnings.messages.size());
		EXPECT_LT(session->host.millis() - start, 1000u);
		EXPECT_EQ(5, game().puzzleCompletionStatus[kPart]);
		EXPECT_EQ("kept", stored());
		EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 0, 512, 342)));
	}
}
