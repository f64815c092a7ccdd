/*
 * Runs six board readers of DravGame on one damaged record each and checks the single warning and
 * the untouched progress. Each table row pairs an entry point with a function that builds the
 * record's bytes; the loop opens them as puzzle 40 and runs the entry. The rows share one session
 * and player, so each pass sets up its visit, puzzles and warnings anew.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/polyomino_records.h"
#include "fixtures/puzzle_engine_test.h"
#include "fixtures/reveal_records.h"
#include "fixtures/sentence_records.h"
#include "fixtures/straight_path_records.h"
#include "fixtures/word_search_records.h"

using namespace Drav;
using namespace DravFixtures;

namespace {

const int16 kPuzzle = 40;

class DravPuzzleRecordWarnings : public PuzzleEngineTest {};

} // End of anonymous namespace

// A damaged record of each board reader is refused with one warning, and that warning names the
// puzzles file and the record, so that the player's log tells which file is damaged.
TEST_F(DravPuzzleRecordWarnings, DamagedRecordsNameTheFile) {
	const struct {
		const char *name;
		DravGame::ModuleEntry entry;
		std::function<std::vector<byte>()> record;
		// Compared as text with the warning, so it has to match the name the reader reports.
		const char *routine;
	} cases[] = {
		{ "jigsaw: piece 0", &DravGame::jigsawRun, [] { return JigsawRecord(3, 2, { 1, 2, 0, 4, 5, 6 }).bytes(); }, "jigsawRun" },
		{ "polyomino: no rows", &DravGame::polyominoRun,
		  [] {
			  PolyominoRecord r;
			  r.grid[1] = 0;
			  return r.bytes();
		  },
		  "polyominoRun" },
		{ "reveal: a button of polygon 0", &DravGame::revealRun,
		  [] {
			  RevealRecord r({ 1, 0 }, "AB");
			  // Polygons count from 1, so the second button's 0 is the damage; the first button
			  // can still reach this goal.
			  r.goal = 1;
			  return r.bytes();
		  },
		  "revealRun" },
		{ "sentence: no buttons", &DravGame::sentenceRun, [] { return SentenceRecord{ 0, "A", "B", "T", {} }.bytes(); },
		  "sentenceRun" },
		{ "straight path: a step in column 0", &DravGame::straightPathRun,
		  [] { return StraightPathRecord(4, 3, { { 0, 1, "A" } }).bytes(); }, "straightPathRun" },
		{ "word search: no rows", &DravGame::wordSearchRun,
		  [] {
			  WordSearchRecord r({ "CATS", "OXTA", "WXXX" }, { "CAT", "OX" });
			  r.grid[1] = 0;
			  return r.bytes();
		  },
		  "wordSearchRun" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		startVisits(kPuzzle);
		session->loadStrings({});
		session->openPuzzles({ { kPuzzle, c.record() } });
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		player->begin(5, "kept");
		// Queued before the run, so that a reader that accepts the record still gets the Leave
		// key.
		session->commandKey(100, 'l');
		player->run(c.entry);
		Common::String all;
		for (const Common::String &m : warnings.messages)
			all += m + "\n";
		// Stops the test here, since the next check reads messages[0], which an empty log does not
		// have.
		ASSERT_EQ(1u, warnings.messages.size()) << all.c_str();
		// The 40 is kPuzzle written out, so both change together; the first row expects "Drav's
		// Puzzles: puzzle 40: jigsawRun: ".
		EXPECT_TRUE(warnings.messages[0].hasPrefix(
		    Common::String::format("Drav's Puzzles: puzzle 40: %s: ", c.routine).c_str()))
		    << warnings.messages[0].c_str();
		EXPECT_EQ("kept", stored());
	}
}
