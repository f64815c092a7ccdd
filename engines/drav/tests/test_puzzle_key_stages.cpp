#include <gtest/gtest.h>

#include <vector>

#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/thoth_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;
using DravFixtures::ThothRecord;

namespace {

// Edition 2.0: the thoth texts start at string 301.
const int kThothTexts = 301;
const int16 kLesson = 18, kHighPriestess = 52;
const Common::Rect kPlayArea(0, 20, 512, 342);

// The keys run from the high priestess's chapter or as another chapter's lesson (18), with the
// thoth record in the file and a white screen.
class DravKeyStages : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		// The keys' flicker draws on the engine's random source.
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		session->loadStrings({});
		session->openPuzzles({ { kLesson, std::vector<byte>(4, 0) }, { kHighPriestess, ThothRecord::record() } });
		ASSERT_EQ((size_t)ThothRecord::kSize, ThothRecord::record().size());
		// Key 3's patterns are black, so that a drag shows where it reached.
		for (int s = 0; s < 4; s++)
			for (int k = 0; k < 4; k++)
				session->shell->setPattern(ThothRecord::sidePattern(s, k), 0xFF, 0xFF);
	}
	void begin(int16 chapter) {
		session->restartScript();
		session->shell->fill(kQDWhite);
		game().currentPuzzle = chapter;
		game().thothRecord.clear();
	}
	void press(uint32 ms, const Common::Point &p) {
		session->at(ms, Common::String::format("click %d %d", p.x, p.y).c_str());
	}
	void moveTo(uint32 ms, const Common::Point &p) {
		session->at(ms, Common::String::format("move %d %d", p.x, p.y).c_str());
	}
	Common::U32String menuItem(int i) { return game().toolbox->GetMHandle(8)->list[(uint)i].text; }
	static Common::U32String thothText(int k) {
		return Common::U32String(Common::String::format("S%d", kThothTexts + k));
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

} // End of anonymous namespace

// Key 1: the line follows the pointer until it reaches the box. Carrying the ships' reward the
// key opens, writes the key menu and takes the reward; without it the player is taken out of
// the puzzle. The line is drawn twice in xor, so a player who leaves on the way finds the screen
// as it was.
TEST_F(DravKeyStages, FirstKey) {
	const struct {
		const char *name;
		bool carrying, leave;
		bool solved, leaving;
	} cases[] = {
		{ "carrying the reward", true, false, true, false },
		{ "without the reward", false, false, false, true },
		{ "left on the way", true, true, false, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		begin(kHighPriestess);
		game().storyFlags = c.carrying ? 2 : 0;
		game().zoneCursor = 0;
		moveTo(100, Common::Point(100, 300));
		moveTo(200, Common::Point(300, 100));
		moveTo(300, Common::Point(254, 167)); // just left of the box
		if (c.leave)
			session->commandKey(400, 'l');
		else
			moveTo(400, Common::Point(270, 172));
		game().thothKey1st();
		EXPECT_EQ(c.solved, game().puzzleSolved);
		EXPECT_EQ(c.leaving, (game().stateBits & 1) != 0);
		if (c.leave) {
			EXPECT_EQ(0, session->shell->blackIn(kPlayArea));
			EXPECT_EQ(2, game().storyFlags & 2);
		}
		if (c.solved) {
			EXPECT_EQ(0, game().storyFlags & 2);
			EXPECT_EQ(10, game().zoneCursor);
			for (int i = 0; i <= 7; i++)
				EXPECT_EQ(thothText(25 + i), menuItem(i)) << i;
			const MenuHandle menu = game().toolbox->GetMHandle(8);
			EXPECT_FALSE(menu->list[2].enabled);
			EXPECT_TRUE(menu->list[3].enabled);
		}
	}
}

// Key 2: four of the seven targets pressed in order, in the high priestess's chapter or as a
// lesson. A wrong target or a press beside all of them starts the count again; where targets
// overlap the highest number counts; the fourth correct press solves the key at once. A save
// asked for on the way is written and the key goes on.
TEST_F(DravKeyStages, SecondKey) {
	const Common::Point kBeside(256, 300), kOverlap(440, 170); // targets 4 and 7 overlap there
	const struct {
		const char *name;
		int16 chapter;
		std::vector<int> presses; // target numbers; 0 beside them all, -1 where 4 and 7 overlap
		bool save;
		bool solved;
		int16 step;
	} cases[] = {
		{ "in order", kHighPriestess, { 1, 2, 3, 4 }, false, true, 4 },
		{ "in order as a lesson", kLesson, { 1, 2, 3, 4 }, false, true, 4 },
		{ "a wrong target starts again", kLesson, { 1, 2, 6, 1, 2, 3, 4 }, false, true, 4 },
		{ "beside all targets", kHighPriestess, { 1, 2, 0, 3, 4 }, false, false, 0 },
		{ "the higher of two targets", kLesson, { 1, 2, 3, -1 }, false, false, 0 },
		{ "three of four", kHighPriestess, { 1, 2, 3 }, false, false, 3 },
		{ "saved on the way", kLesson, { 1, 2, 3, 4 }, true, true, 4 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		begin(c.chapter);
		game().gameFileName = Common::U32String("drav-mac-Keys.001");
		g_system->getSavefileManager()->removeSavefile("drav-mac-Keys.001");
		uint32 ms = 500;
		for (size_t i = 0; i < c.presses.size(); i++, ms += 1500) {
			if (c.save && i == 2) {
				session->commandKey(ms, 's');
				ms += 1500;
			}
			const int t = c.presses[i];
			press(ms, t > 0 ? ThothRecord::middle(t) : t == 0 ? kBeside : kOverlap);
		}
		session->commandKey(ms, 'l');
		game().thothKey2nd();
		EXPECT_EQ(c.solved, game().puzzleSolved);
		EXPECT_EQ(c.step, game().keyStep);
		EXPECT_EQ(c.solved, !(game().stateBits & 1));
		EXPECT_EQ(c.chapter, game().currentPuzzle);
		for (int k = 1; k <= 7; k++)
			EXPECT_EQ(ThothRecord::target(k), Common::Rect(game().thothKeyBoxes[k][1], game().thothKeyBoxes[k][0],
			                                               game().thothKeyBoxes[k][3], game().thothKeyBoxes[k][2])) << k;
		Common::ScopedPtr<Common::InSaveFile> saved(g_system->getSavefileManager()->openForLoading("drav-mac-Keys.001"));
		EXPECT_EQ(c.save, (bool)saved);
	}
}

// The lesson of key 2 shows the next target in black on every pass; the high priestess's
// chapter shows none.
TEST_F(DravKeyStages, SecondKeyShowsTheLessonsTarget) {
	for (int16 chapter : { kLesson, kHighPriestess }) {
		SCOPED_TRACE(chapter);
		begin(chapter);
		press(500, ThothRecord::middle(1));
		session->commandKey(2000, 'l');
		game().thothKey2nd();
		const Common::Rect second = ThothRecord::target(2);
		const int black = session->shell->blackIn(second);
		if (chapter == kLesson)
			EXPECT_EQ(second.width() * second.height(), black);
		else
			EXPECT_LT(black, second.width() * second.height());
	}
}

// Key 3: the four edges dragged across the play area in order (left, right, top, bottom). A
// press on the wrong strip, or in the high priestess's chapter away from the edges, fails and
// starts again. In a corner the later side test wins (top over left, bottom over right), and the
// edge of the earlier test stays put, so that such a drag never covers the area. A press on the
// right strip's inner column meets no side and fails too.
TEST_F(DravKeyStages, ThirdKey) {
	struct Drag {
		int side;
		Common::Point from;
	};
	const Common::Point kStrip(-1, -1);
	const struct {
		const char *name;
		int16 chapter;
		std::vector<Drag> drags;
		bool solved;
		int16 step, side; // the last drag's side
	} cases[] = {
		{ "in order as a lesson", kLesson, { { 0, kStrip }, { 1, kStrip }, { 2, kStrip }, { 3, kStrip } }, true, 4, 3 },
		{ "in order", kHighPriestess, { { 0, kStrip }, { 1, kStrip }, { 2, kStrip }, { 3, kStrip } }, true, 4, 3 },
		{ "the wrong strip of the lesson", kLesson, { { 0, kStrip }, { 1, kStrip }, { 0, kStrip } }, false, 0, 1 },
		{ "the top over the left", kHighPriestess, { { 0, kStrip }, { 1, kStrip }, { 2, Common::Point(5, 30) } },
		  false, 0, 2 },
		{ "the bottom over the right", kHighPriestess,
		  { { 0, kStrip }, { 1, kStrip }, { 2, kStrip }, { 3, Common::Point(505, 335) } }, false, 0, 3 },
		{ "the right strip's inner column", kLesson, { { 0, kStrip }, { 1, Common::Point(497, 200) } }, false, 0, 0 },
		{ "away from the edges", kHighPriestess, { { 1, kStrip }, { 0, Common::Point(200, 200) } }, false, 0, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		begin(c.chapter);
		uint32 ms = 500;
		for (const Drag &d : c.drags)
			ms = DravFixtures::dragEdge(*session, ms, d.side, d.from) + 1500;
		session->commandKey(ms, 'l');
		game().thothKey3rd();
		EXPECT_EQ(c.solved, game().puzzleSolved);
		EXPECT_EQ(c.step, game().keyStep);
		EXPECT_EQ(c.side, game().dragSide);
		EXPECT_EQ(c.chapter, game().currentPuzzle);
		EXPECT_EQ(Common::Rect(0, 327, 512, 342), game().cellRects[3]);
		for (int s = 0; s < 4; s++)
			for (int k = 0; k < 4; k++)
				EXPECT_EQ(ThothRecord::sidePattern(s, k), game().thothSidePatterns[s][k]);
		if (c.solved) {
			// The last drag filled the play area and stopped at its top.
			EXPECT_EQ(kPlayArea.width() * kPlayArea.height(), session->shell->blackIn(kPlayArea));
			EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 0, 512, 20)));
		}
	}
}
