#include <gtest/gtest.h>

#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/humbug_records.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/thoth_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::HumbugTrail;
using DravFixtures::PuzzleTest;
using DravFixtures::ThothRecord;

namespace {

// Edition 2.0: the humbug's texts start at string 336.
const int kTexts = 336;

class DravHumbug : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		// The keys' flicker draws on the engine's random source.
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		session->loadStrings({ { kTexts + 6, "Key" }, { kTexts + 7, "Leave/L" } });
		session->openPuzzles({ { 23, HumbugTrail::record() }, { 52, ThothRecord::record() } });
		game().currentPuzzle = 23;
		game().puzzleContext = "ctx";
	}

	void moveTo(uint32 ms, const Common::Point &p) {
		session->at(ms, Common::String::format("move %d %d", p.x, p.y).c_str());
	}
	// Leads the figure from point 1 to the end, one move a pass from ms on: the pointer goes
	// to the point 25 ahead of the figure, which then stands 10 beyond it. The last move is
	// onto point 2616, which gives 2626 at once. Returns the time after the last move.
	uint32 leadToTheEnd(uint32 ms) {
		for (int pos = 1; pos <= 2625; ms += 50) {
			const int p = MIN(pos + 25, 2626);
			moveTo(ms, HumbugTrail::point(p));
			pos = MIN(p + 10, 2626);
		}
		return ms;
	}
	// Presses on key boxes, 100 ms apart.
	uint32 pressBoxes(uint32 ms, std::initializer_list<int> boxes) {
		for (int k : boxes) {
			const Common::Point m = ThothRecord::middle(k);
			session->at(ms, Common::String::format("click %d %d", m.x, m.y).c_str());
			ms += 100;
		}
		return ms;
	}
	Common::U32String menuTitle() { return game().toolbox->GetMHandle(8)->list[0].text; }
	Common::U32String menuItem(int i) { return game().toolbox->GetMHandle(8)->list[i].text; }

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

} // End of anonymous namespace

// A trail led to its end from the first visit solves it: with the quest past its second key
// the chapter is done (100), else it waits for the key stage (99), which runs at once; a replay
// changes nothing. The trail keeps no progress of its own.
TEST_F(DravHumbug, LedToTheEnd) {
	const struct {
		const char *name;
		int16 status, quest;
		int16 after;
		bool keyStage;
	} cases[] = {
		{ "quest past the key", 0, 3, 100, false },
		{ "key stage", 0, 2, 99, true },
		{ "replay", 105, 0, 105, false },
	};
	for (const auto &c : cases) {
		session->restartScript();
		session->shell->fill(kQDWhite);
		game().toolbox->AppendMenu(game().toolbox->NewMenu(8, Common::U32String("Puzzle")), Common::U32String("Leave/L"));
		game().puzzleState = c.status;
		game().puzzleCompletionStatus[52] = c.quest;
		moveTo(0, Common::Point(500, 330));
		const uint32 end = leadToTheEnd(1500);
		if (c.keyStage) {
			// A wrong box starts the count again; then the boxes blink until a press.
			const uint32 done = pressBoxes(end + 9000, { 1, 2, 6, 1, 2, 3, 4 });
			session->at(done + 300, "click 500 330");
		}
		game().humbugRun();
		EXPECT_EQ(c.after, game().puzzleState) << c.name;
		EXPECT_TRUE(game().puzzleSolved) << c.name;
		EXPECT_EQ(2626, game().humbugPos) << c.name;
		EXPECT_EQ("ctx", game().puzzleContext) << c.name;
		EXPECT_EQ(0, game().stateBits & 1) << c.name;
		if (!c.keyStage) {
			// The puzzle menu's items follow the quest.
			const int first = c.quest < 3 ? kTexts + 1 : kTexts + 3;
			EXPECT_EQ(Common::U32String("Puzzle"), menuTitle()) << c.name;
			EXPECT_EQ(Common::U32String(Common::String::format("S%d", first)), menuItem(3)) << c.name;
			EXPECT_EQ(Common::U32String(Common::String::format("S%d", first + 1)), menuItem(4)) << c.name;
			continue;
		}
		EXPECT_EQ(Common::U32String("Key"), menuTitle());
		EXPECT_EQ(1, game().toolbox->CountMItems(game().toolbox->GetMHandle(8)));
		// Key boxes 1 to 4 are taken from the quest's record, framed and filled grey.
		for (int k = 1; k <= 7; k++) {
			const Common::Rect r = ThothRecord::target(k);
			EXPECT_EQ(r, Common::Rect(game().thothKeyBoxes[k][1], game().thothKeyBoxes[k][0], game().thothKeyBoxes[k][3],
			                          game().thothKeyBoxes[k][2])) << k;
			if (k > 4)
				continue;
			// The grey covers the trail's figures there; the label is drawn in bit-clear mode.
			const int black = session->shell->blackIn(r);
			EXPECT_EQ(kQDBlack, session->shell->at(r.left, (r.top + r.bottom) / 2)) << k;
			EXPECT_EQ(kQDBlack, session->shell->at(r.right - 1, r.top)) << k;
			EXPECT_GT(black, r.width() * r.height() * 2 / 5) << k;
			EXPECT_LT(black, r.width() * r.height() * 3 / 5) << k;
		}
	}
}

// Without the pointer on the trail near it the figure slides back 10 points a pass, down to
// point 1: a pointer put far off, or more than 25 points ahead; a pointer that stops leaves
// the figure where it is. Leaving keeps the status; a save does not end the play.
TEST_F(DravHumbug, LeftOnTheWay) {
	const struct {
		const char *name;
		int lastPoint; // the pointer's last point on the trail (0: far off the trail)
		bool off;
		int16 pos;
	} cases[] = {
		{ "stopped", 61, false, 71 },
		{ "far off", 61, true, 1 },
		{ "too far ahead", 62, false, 1 },
	};
	for (const auto &c : cases) {
		session->restartScript();
		game().puzzleState = 4;
		game().puzzleCompletionStatus[52] = 0;
		game().gameFileName = Common::U32String("drav-mac-Trail.002");
		g_system->getSavefileManager()->removeSavefile("drav-mac-Trail.002");
		moveTo(0, Common::Point(500, 330));
		moveTo(1500, HumbugTrail::point(26));
		moveTo(1550, HumbugTrail::point(c.lastPoint));
		if (c.off)
			moveTo(1600, Common::Point(500, 330));
		session->commandKey(1700, 's');
		session->commandKey(2000, 'l');
		game().humbugRun();
		EXPECT_EQ(c.pos, game().humbugPos) << c.name;
		EXPECT_FALSE(game().puzzleSolved) << c.name;
		EXPECT_EQ(4, game().puzzleState) << c.name;
		Common::ScopedPtr<Common::InSaveFile> saved(g_system->getSavefileManager()->openForLoading("drav-mac-Trail.002"));
		EXPECT_TRUE(saved) << c.name;
	}
}

// At status 99 a visit runs the key stage only; left through its menu or solved, the status
// stays 99.
TEST_F(DravHumbug, KeyStageVisits) {
	const struct {
		bool solve;
	} cases[] = { { false }, { true } };
	for (const auto &c : cases) {
		session->restartScript();
		game().puzzleState = 99;
		game().humbugPos = 0;
		if (c.solve)
			session->at(pressBoxes(200, { 1, 2, 3, 4 }) + 200, "click 500 330");
		else
			session->commandKey(200, 'l');
		game().humbugRun();
		EXPECT_EQ(99, game().puzzleState) << c.solve;
		EXPECT_EQ(c.solve, game().puzzleSolved);
		EXPECT_EQ(0, game().humbugPos) << c.solve;
		EXPECT_EQ(Common::U32String("Key"), menuTitle());
	}
}
