#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/justice_records.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/thoth_records.h"
#include "fixtures/puzzle_visit.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::JusticeRecord;
using DravFixtures::PuzzleTest;
using DravFixtures::ThothRecord;

namespace {

const int16 kPuzzle = 63;
// The puzzle's texts start at string 345 in edition 2.0 and at 231 in the demonstration.
const int kTexts = 345, kDemoTexts = 231;

// 25 digits of packed progress after the centre flag: "1" for the blocks given, "0" else.
std::string progress(int fresh, const std::string &blocks) {
	return std::to_string(fresh) + blocks;
}
const std::string kCentreAlone = std::string(12, '0') + "1" + std::string(12, '0');

// The justice puzzle as the dispatch runs it, with the quest's record for the key stage. The
// random patterns of the blocks that are gone are all black here, so that the screen tells them
// from the raised (white) blocks.
class DravJustice : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		engine.reset(session->host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		session->loadStrings({ { kTexts + 1, "Key" }, { kTexts + 2, "Leave/L" }, { kDemoTexts + 2, "Leave/L" } });
		load(JusticeRecord::twoPresses());
		game().currentPuzzle = kPuzzle;
		game().gameFileName = Common::U32String("drav-mac-Justice.004");
	}
	void TearDown() override {
		player.reset();
		session.reset();
		engine.reset();
		PuzzleTest::TearDown();
	}

	void load(const JusticeRecord &record) {
		session->openPuzzles({ { kPuzzle, record.bytes() }, { 52, ThothRecord::record() } });
		for (int n = 3; n < DravGame::kPatterns; n++)
			session->shell->setPattern(n, 0xFF, 0xFF);
	}

	// One visit from a stored status and progress, steps 400 ms apart from 1500 ms on (see
	// PuzzleVisit), and here also "b k" a click on block k. Then the Leave key, or with keyStage
	// the four edges dragged across in the key's order.
	void visit(int16 status, const std::string &stored, const std::string &steps, bool keyStage = false) {
		player->begin(status, stored);
		uint32 ms = player->script(steps, 1500, 400, [&](const std::string &, std::istream &w, uint32 at) {
			int k;
			w >> k;
			player->click(at, JusticeRecord::middle(k));
		});
		if (keyStage) {
			ms += 12000;
			for (int side = 0; side < 4; side++)
				ms = DravFixtures::dragEdge(*session, ms, side) + 300;
		} else {
			session->commandKey(ms + 200, 'l');
		}
		player->run(&DravGame::justiceRun);
	}
	std::string stored() const { return player->stored(); }
	// Blocks 1 to 25 on the screen ('1' raised, '0' gone) and in the game. A raised block is
	// white inside its black frame, or the other way round once pressed; a gone one all black.
	std::string shown() const {
		std::string s;
		for (int k = 1; k <= 25; k++) {
			const Common::Point m = JusticeRecord::middle(k);
			const bool inside = session->shell->at(m.x - 15, m.y) == kQDWhite;
			const bool frame = session->shell->at(m.x - 25, m.y) == kQDWhite;
			s += inside || frame ? '1' : '0';
		}
		return s;
	}
	// The raised blocks of packed progress.
	static std::string raisedIn(const std::string &progress) {
		std::string s;
		for (size_t i = 1; i < progress.size(); i++)
			s += ((progress[i] - '0') & 1) ? '1' : '0';
		return s;
	}
	std::string raised() {
		std::string s;
		for (int k = 1; k <= 25; k++)
			s += game().justiceBlockOn[k] ? '1' : '0';
		return s;
	}
	Common::U32String menuText(int item) { return game().toolbox->GetMHandle(8)->list[(uint)item].text; }
	static Common::U32String text(int n) { return Common::U32String(Common::String::format("S%d", n)); }

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;
};

} // End of anonymous namespace

// The grid solved in two presses from a fresh start: with the quest before its third key the
// chapter waits for the key stage (99), which runs at once; past it the chapter is done (100);
// the demonstration stops at 99 without the key stage; a replay ends at 101. A solved grid keeps
// no progress.
TEST_F(DravJustice, Solved) {
	const struct {
		const char *name;
		bool demo;
		int16 quest, status, after;
		bool keyStage;
		int items; // the text of the puzzle menu's item 3
	} cases[] = {
		{ "the quest before its third key", false, 3, 0, 99, true, 0 },
		{ "the quest past its third key", false, 4, 0, 100, false, kTexts + 5 },
		{ "the demonstration", true, 4, 0, 99, false, kDemoTexts + 3 },
		{ "a replay", false, 2, 100, 101, false, kTexts + 3 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		game().version = c.demo ? kDravDemo : kDravV20;
		game().chooseEdition();
		game().puzzleCompletionStatus[52] = c.quest;
		game().toolbox->AppendMenu(game().toolbox->NewMenu(8, Common::U32String("Puzzle")), Common::U32String("Leave/L"));
		visit(c.status, "", "b 13;b 1", c.keyStage);
		EXPECT_EQ(c.after, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_TRUE(game().puzzleSolved);
		EXPECT_EQ(std::string(25, '1'), raised());
		EXPECT_EQ("", stored());
		if (c.keyStage) {
			EXPECT_EQ(Common::U32String("Key"), menuText(0));
			EXPECT_EQ(1, game().toolbox->CountMItems(game().toolbox->GetMHandle(8)));
		} else {
			EXPECT_EQ(text(c.items), menuText(3));
			EXPECT_EQ(text(c.items + 1), menuText(4));
		}
	}
}

// At status 99 a visit runs the key stage only, left or solved; the status stays 99 and the grid
// is not drawn.
TEST_F(DravJustice, KeyStageVisits) {
	for (bool solve : { false, true }) {
		SCOPED_TRACE(solve);
		visit(99, "", "", solve);
		EXPECT_EQ(99, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(solve, game().puzzleSolved);
		EXPECT_EQ(Common::U32String("Key"), menuText(0));
		if (!solve) {
			EXPECT_EQ(0, session->shell->blackIn(Common::Rect(140, 36, 390, 286)));
		}
	}
}

// A visit left half way keeps the grid and the marks in the progress, also through a save; the
// next visit restores them and goes on from there.
TEST_F(DravJustice, LeftAndRestored) {
	game().puzzleCompletionStatus[52] = 4;
	visit(0, "", "b 13;k s");
	const std::string half = progress(0, std::string(12, '1') + "3" + std::string(12, '0'));
	EXPECT_EQ(half, stored());
	EXPECT_EQ(std::string(13, '1') + std::string(12, '0'), shown());
	EXPECT_EQ(0, game().puzzleCompletionStatus[kPuzzle]);

	visit(0, half, "b 1");
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
}

// The centre block, and presses that change nothing: a restored grid is stored back as it was;
// a fresh centre runs its action; a used one (at this visit or before it) clears the grid to
// itself alone, every block unpressed; presses on a gone block or beside the grid do nothing.
TEST_F(DravJustice, CentreAndMisses) {
	const struct {
		const char *name;
		std::string stored;
		const char *steps;
		std::string after;
	} cases[] = {
		{ "a fresh start", "", "", progress(1, kCentreAlone) },
		{ "a restored grid, pressed blocks among them", progress(0, "3" + std::string(10, '1') + "23" + std::string(12, '0')),
		  "", progress(0, "3" + std::string(10, '1') + "23" + std::string(12, '0')) },
		{ "presses on a gone block and beside the grid", "", "b 25;x 139 150;x 390 150;x 256 35;x 256 286",
		  progress(1, kCentreAlone) },
		{ "a fresh centre runs its action", progress(1, kCentreAlone), "b 13",
		  progress(0, std::string(12, '1') + "3" + std::string(12, '0')) },
		{ "the centre used at this visit clears", "", "b 13;b 13", progress(1, kCentreAlone) },
		{ "the centre used before clears", progress(0, std::string(12, '0') + "3" + std::string(12, '0')), "b 13",
		  progress(1, kCentreAlone) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		visit(0, c.stored, c.steps);
		EXPECT_EQ(c.after, stored());
		EXPECT_EQ(raisedIn(c.after), raised());
		EXPECT_EQ(raised(), shown());
		EXPECT_FALSE(game().puzzleSolved);
	}
}

// The two forms of an action; block numbers that do not exist and counts beyond the action's
// bytes are left out, with one warning naming the puzzles file and the record.
TEST_F(DravJustice, Actions) {
	const struct {
		const char *name;
		std::string action;
		int16 raise;
		std::vector<int16> blocks;
		bool damaged;
	} cases[] = {
		{ "switches", JusticeRecord::switches({ 3, 25, 1 }), 0, { 3, 25, 1 }, false },
		{ "raises, then switches", JusticeRecord::raisesThenSwitches(7, { 2 }), 7, { 2 }, false },
		{ "no such blocks", JusticeRecord::switches({ 0, 26, 4, -1 }), 0, { 4 }, true },
		{ "no such block to raise", JusticeRecord::raisesThenSwitches(40, { 5 }), 0, { 5 }, true },
		{ "a count beyond the bytes", JusticeRecord::switches({ 6, 7 }, 9), 0, { 6, 7 }, true },
		{ "half a number at the end", JusticeRecord::switches({ 6 }, 2) + "\x01", 0, { 6 }, true },
		{ "a negative count", JusticeRecord::switches({ 6 }, -2 & 0xFFFF), 0, {}, false },
		{ "empty", "", 0, {}, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		int16 raise = -1;
		Common::Array<int16> blocks;
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		game().justiceParseAction(Common::String(c.action.data(), c.action.size()), raise, blocks);
		EXPECT_EQ(c.raise, raise);
		EXPECT_EQ(c.blocks, std::vector<int16>(blocks.begin(), blocks.end()));
		ASSERT_EQ(c.damaged ? 1u : 0u, warnings.messages.size());
		if (c.damaged) {
			EXPECT_TRUE(warnings.messages[0].hasPrefix("Drav's Puzzles: puzzle 63: justiceOnClick: ")) << warnings.messages[0].c_str();
		}
	}
}

// Stored progress no play leaves (from a damaged game file): a grid of other than 25 blocks, a
// centre flag other than 0 or 1, a block other than 0 to 3 (raised, pressed or both). It is told
// once by the game file, and the visit starts from the fresh grid.
TEST_F(DravJustice, StoredGridThatDoesNotFit) {
	const struct {
		const char *name;
		std::string stored;
	} cases[] = {
		{ "24 blocks", progress(0, std::string(24, '1')) },
		{ "26 blocks", progress(0, std::string(26, '1')) },
		{ "a centre flag of 2", progress(2, std::string(25, '1')) },
		{ "a block of 4", progress(0, std::string(12, '1') + "4" + std::string(12, '1')) },
		{ "a block that is no digit", progress(0, std::string(24, '1') + " ") },
		{ "one byte", "1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("drav-mac-Justice.004");
		visit(0, c.stored, "");
		EXPECT_EQ(Common::StringArray({ "drav-mac-Justice.004: justiceSetup: the stored grid does not fit the puzzle, starting afresh" }),
		          warnings.messages);
		EXPECT_EQ(progress(1, kCentreAlone), stored());
		EXPECT_EQ(raisedIn(progress(1, kCentreAlone)), shown());
	}
}
