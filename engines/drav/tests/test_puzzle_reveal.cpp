#include <gtest/gtest.h>

#include "testing/byte_writer.h"

#include <string>
#include <vector>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzle_engine_test.h"
#include "fixtures/reveal_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::RevealRecord;

namespace {

const int16 kPuzzle = 45;
const int kBase = 213; // the reveal's texts in this edition

std::string word(uint16 v) {
	std::string s;
	Testing::appendBE16(s, v);
	return s;
}

// A reveal of four buttons A to D as the dispatch runs it: buttons 1 to 3 toggle polygons 1 to
// 3, button 4 polygon 1 again; the goal is polygons 1 and 2, painted black. The puzzle menu's
// item 3 (command Z) clears the picture.
class DravReveal : public DravFixtures::PuzzleEngineTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		startVisits(kPuzzle);
		game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("(-;Clear/Z"));
		session->loadStrings({ { kBase, "Reveal the " }, { kBase + 1, "!" } });
		game().gameFileName = Common::U32String("drav-mac-Reveal.002");
		load(RevealRecord({ 1, 2, 3, 1 }, "ABCD"));
	}
	void load(const RevealRecord &record) { session->openPuzzles({ { kPuzzle, record.bytes() } }); }

	// One visit from a stored status and progress, steps 600 ms apart from 2500 ms on (after the
	// zooms and the buttons' tones), and here also "b i" a click on button i. A solved visit gets
	// a click that ends the flashing after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const uint32 end = player->script(steps, 2500, 600, [&](const std::string &verb, std::istream &w, uint32 ms) {
			ASSERT_EQ("b", verb);
			int i;
			w >> i;
			player->click(ms, RevealRecord::button(i, 4));
		});
		if (solves)
			player->click(end + 500, Common::Point(500, 330));
		else
			session->commandKey(end, 'l');
		player->run(&DravGame::revealRun);
	}
	// Polygons 1 to 3 shown, buttons 1 to 4 inverted.
	std::vector<bool> shown() const {
		std::vector<bool> v;
		for (int p = 1; p <= 3; p++) {
			Common::Rect inside = RevealRecord::square(p);
			inside.grow(-3);
			v.push_back(session->shell->blackIn(inside) == inside.width() * inside.height());
		}
		return v;
	}
	std::vector<bool> inverted() const {
		std::vector<bool> v;
		for (int i = 1; i <= 4; i++) {
			const Common::Point p = RevealRecord::button(i, 4);
			v.push_back(session->shell->at(p.x, p.y) == kQDBlack);
		}
		return v;
	}

};

} // End of anonymous namespace

// Presses from a fresh start: only the final set of polygons shown counts, two buttons of one
// polygon cancel each other's polygon but keep their own look, the clear item takes everything
// back; the state reached is stored and a solution gives the chapter status 100.
TEST_F(DravReveal, Presses) {
	visit(0, "", "", false);
	const std::vector<byte> fresh = session->shell->pixels();
	EXPECT_EQ(std::vector<bool>({ false, false, false }), shown());
	EXPECT_EQ(std::vector<bool>({ false, false, false, false }), inverted());
	EXPECT_EQ("Reveal the Tower!", game().toolbox->GetMHandle(8)->list[6].text.encode());

	const struct {
		const char *name;
		const char *steps;
		bool solves;
		uint16 state;
		std::vector<bool> polygons, buttons;
	} cases[] = {
		{ "the goal's buttons", "b 1;b 2", true, 0x3, { true, true, false }, { true, true, false, false } },
		{ "an extra polygon on and off again", "b 3;b 1;b 3;b 2", true, 0x3, { true, true, false }, { true, true, false, false } },
		{ "the goal and one more", "b 1;b 3;b 2", false, 0x7, { true, true, true }, { true, true, true, false } },
		{ "two buttons of one polygon", "b 1;b 4", false, 0x0, { false, false, false }, { true, false, false, true } },
		{ "between and below the buttons", "x 256 200;x 256 330;x 5 290", false, 0, { false, false, false },
		  { false, false, false, false } },
		{ "two buttons of one polygon, cleared", "b 1;b 4;k z", false, 0x0, { false, false, false },
		  { false, false, false, false } },
		{ "cleared, then solved", "b 1;b 3;k z;b 2;b 1", true, 0x3, { true, true, false }, { true, true, false, false } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		visit(0, "", c.steps, c.solves);
		EXPECT_EQ(c.state, game().revealState);
		EXPECT_EQ(word(c.state), stored());
		EXPECT_EQ(c.polygons, shown());
		EXPECT_EQ(c.buttons, inverted());
		EXPECT_EQ(c.solves ? 100 : 0, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(c.solves, game().puzzleSolved);
	}

	// A button pressed twice leaves the frame as it was.
	visit(0, "", "b 3;b 3", false);
	EXPECT_EQ(fresh, session->shell->pixels());
	EXPECT_EQ(word(0), stored());
}

// The state carries over: a save inside the puzzle keeps it in the game file, which reopens in
// the puzzle; the next visit shows it and is solved from there; a stored state that is the goal
// is solved without a press, and a solved puzzle played again keeps its status.
TEST_F(DravReveal, NextVisitsAndSaving) {
	visit(0, "", "b 2;k s;b 3", false);
	EXPECT_EQ(word(0x6), stored());

	const std::string saved = reopenSaved();
	EXPECT_EQ(word(0x2), saved);

	// Left unsolved, the status it came with stays and the state word says leave.
	visit(4, saved, "", false);
	EXPECT_EQ(4, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(1, game().stateBits);
	EXPECT_EQ(std::vector<bool>({ false, true, false }), shown());
	EXPECT_EQ(std::vector<bool>({ false, true, false, false }), inverted());
	// A polygon of two buttons comes back through the first.
	visit(0, word(0x1), "", false);
	EXPECT_EQ(std::vector<bool>({ true, false, false }), shown());
	EXPECT_EQ(std::vector<bool>({ true, false, false, false }), inverted());

	visit(0, saved, "b 4", true);
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(word(0x3), stored());
	EXPECT_EQ(std::vector<bool>({ true, true, false }), shown());
	EXPECT_EQ(std::vector<bool>({ false, true, false, true }), inverted());

	const uint32 start = session->host.millis();
	visit(100, word(0x3), "", true);
	EXPECT_LT(session->host.millis() - start, 5000u);
	EXPECT_EQ(101, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(word(0x3), stored());
}

// A record the puzzle cannot play is refused with a warning: the visit ends at once and the
// progress is kept.
TEST_F(DravReveal, RefusedRecords) {
	const struct {
		const char *name;
		std::vector<uint8> buttons;
		int16 goal;
	} cases[] = {
		{ "no buttons", {}, 0 },
		{ "a goal of 17 polygons", { 1, 2 }, 17 },
		{ "a button of polygon 0", { 1, 0 }, 1 },
		{ "a button of a polygon the record does not hold", { 1, 3 }, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		RevealRecord record(c.buttons, "AB");
		record.goal = c.goal;
		load(record);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles: puzzle 45: revealRun");
		visit(5, "kept", "", false);
		EXPECT_EQ(1u, warnings.messages.size());
		EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ("kept", stored());
	}
}

// Stored progress no play leaves (from a damaged game file): a polygon that no button shows, or
// not the one word the puzzle stores. It is told once by the game file, and the visit starts
// with nothing shown, so that the goal's buttons solve it.
TEST_F(DravReveal, StoredPolygonsNoButtonShows) {
	const struct {
		const char *name;
		std::string progress;
	} cases[] = {
		{ "the polygon no button toggles", word(0x8) },
		{ "a bit past the polygons", word(0x8001) },
		{ "one byte", std::string(1, '\x01') },
		{ "three bytes", word(0x1) + "x" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("drav-mac-Reveal.002");
		visit(3, c.progress, "b 1;b 2", true);
		EXPECT_EQ(Common::StringArray({ "drav-mac-Reveal.002: revealRun: the stored polygons do not fit the puzzle, starting from none" }),
		          warnings.messages);
		EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(word(0x3), stored());
		EXPECT_EQ(std::vector<bool>({ true, true, false }), shown());
	}
}
