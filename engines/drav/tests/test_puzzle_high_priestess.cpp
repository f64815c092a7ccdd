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
#include "fixtures/high_priestess_records.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"
#include "fixtures/thoth_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;
using DravFixtures::LastKeyGrid;
using DravFixtures::ThothRecord;
using DravFixtures::enchantmentsLeft;

namespace {

const int16 kChapter = 52;
// Edition 2.0: thoth text k is string 301 + k.
const int kTexts = 301;
const char kGameFile[] = "drav-mac-Priestess.052";

// The high priestess's chapter as the dispatch runs it, with the thoth record in the puzzles
// file, the chapter menus and the titles of the chapters whose lessons the keys complete. The
// texts that take the place of the puzzle menu's Leave item keep its command key L.
//
// The player reacts to what is shown: at every frame the top box of the enchantments is pressed
// in its middle until `downTo` boxes are left, then `then` is done; each key stage gets the
// moves that pass it when its state is first seen (or `then`, at the state `stopAt`); the
// finale's waits get clicks.
class DravHighPriestess : public PuzzleTest {
protected:
	enum Then { kLeave, kSaveAndLeave };

	void SetUp() override {
		PuzzleTest::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		session->loadStrings({ { kTexts + 12, "Leave/L" }, { kTexts + 15, "Leave/L" }, { kTexts + 26, "Leave/L" } });
		session->openPuzzles({ { kChapter, ThothRecord::record() } });
		session->shell->addChapterMenus();
		game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("-;-;-;-;-;-;-"));
		for (int c : { 23, 63, 72 })
			game().chapterTitles[c] = Common::U32String(Common::String::format("Chapter %d", c));
		game().currentPuzzle = kChapter;
		game().gameFileName = Common::U32String(kGameFile);
		game().toolbox->setPresenter(&DravHighPriestess::present, this);
		visitor.reset(new DravFixtures::PuzzleVisit(*session, kChapter));
	}
	void TearDown() override {
		visitor.reset();
		session.reset();
		engine.reset();
		PuzzleTest::TearDown();
	}

	// One visit from a status and progress, with cursor 16 carried or not.
	void visit(int16 status, const std::string &progress, bool carried = true) {
		visitor->begin(status, progress);
		// The play may take longer than the session's script limit; the frame count bounds it.
		host().events().clear();
		game().storyFlags = (int16)(carried ? 3 : 1);
		states.clear();
		counts.clear();
		firstFont = -1;
		firstBoxes.clear();
		done = false;
		nextClick = 0;
		pressed = -1;
		frames = 0;
		visitor->run(&DravGame::highPriestessRun);
		if (states.empty() || states.back() != game().puzzleState)
			states.push_back(game().puzzleState);
	}
	std::string stored() const { return visitor->stored(); }
	uint32 now() { return host().millis(); }

	void click(uint32 at, const Common::Point &p) { host().events().addClick(at, p.x, p.y); }
	void doThen(uint32 at) {
		if (then == kSaveAndLeave)
			session->commandKey(at - session->start, 's');
		session->commandKey(at + 1500 - session->start, 'l');
	}

	// The moves that pass key k, from at on: the line of key 1 led into its box, targets 1 to 4
	// of key 2 pressed in turn, the edges of key 3 dragged across in order (left, right, top,
	// bottom) and the record's fifty cells of the last key traced in one drag.
	void playKey(int16 k, uint32 at) {
		uint32 ms = at - session->start;
		switch (k) {
		case 1:
			host().events().addMove(at, 262, 167);
			break;
		case 2:
			for (int t = 1; t <= 4; t++)
				click(at + 1500 * (uint32)(t - 1), ThothRecord::middle(t));
			break;
		case 3:
			for (int side = 0; side < 4; side++)
				ms = DravFixtures::dragEdge(*session, ms, side) + 1500;
			break;
		case 4:
			// The grid is drawn first; a press before it is done goes to the wait for the button
			// to be up.
			DravFixtures::tracePath(*session, ms + 2000, LastKeyGrid::path(ThothRecord::sequence()));
			break;
		default:
			break;
		}
	}

	static void present(void *refCon) {
		DravHighPriestess *t = (DravHighPriestess *)refCon;
		DravGame &g = t->game();
		const uint32 now = t->now();
		if (++t->frames == kMaxFrames) {
			ADD_FAILURE() << "the puzzle did not end";
			g.stateBits |= 32 | 1;
		}
		if (t->states.empty() || t->states.back() != g.puzzleState) {
			t->states.push_back(g.puzzleState);
			if (g.puzzleState >= 1 && g.puzzleState <= 4) {
				if (g.puzzleState == t->stopAt)
					t->doThen(now + 300);
				else
					t->playKey(g.puzzleState, now + 300);
			}
		}
		if (g.hidePlayfieldOnMenu) {
			const int16 n = g.enchantmentCount();
			const GrafPort *port = g.toolbox->GetPort();
			if (t->firstFont < 0)
				t->firstFont = port->txFont;
			// The layout flashes each box with the pen of 5 x 5 in exclusive-or mode.
			if (t->firstBoxes.empty() && port->pnMode == patXor && port->pnSize == Common::Point(5, 5))
				for (int k = 1; k <= n; k++)
					t->firstBoxes.push_back(g.cellRects[k]);
			if (t->counts.empty() || t->counts.back() != n)
				t->counts.push_back(n);
			// One press a box, again only when the box has moved away from under it.
			if (n > t->downTo && (n != t->pressed || now - t->pressTime > 500)) {
				const Common::Rect &b = g.cellRects[n];
				t->click(now, Common::Point((int16)(b.left + 20), (int16)(b.top + 20)));
				t->pressed = n;
				t->pressTime = now;
			} else if (t->downTo > 0 && n <= t->downTo && !t->done) {
				t->done = true;
				t->doThen(now + 100);
			}
		} else if (g.puzzleState >= 100 && now >= t->nextClick) {
			// The finale's waits for a click.
			t->click(now, Common::Point(400, 300));
			t->nextClick = now + 400;
		}
	}
	static const int kMaxFrames = 20000;

	// The counts of the chapter's status from 0 to 100 over a visit, in order.
	static std::vector<int16> chain(int16 from) {
		std::vector<int16> v;
		for (int16 s = from; s <= 4; s++)
			v.push_back(s);
		v.push_back(100);
		return v;
	}
	// Chapter 52's status and progress in the game file.
	void savedProgress(int16 &status, std::string &progress) {
		game().basic->openR(9, Common::U32String(kGameFile), 1024, 0);
		const Common::Array<byte> file = game().basic->readFile(9, 100000);
		game().basic->close(9);
		// Title, four words, then per chapter flags, status, visibility, length and progress;
		// the chapters before it keep none.
		const uint32 at = 17 + 8 + (kChapter - 1) * 8;
		ASSERT_GE(file.size(), at + 8);
		status = (int16)((file[at + 2] << 8) | file[at + 3]);
		const uint32 n = (uint32)((file[at + 6] << 8) | file[at + 7]);
		ASSERT_GE(file.size(), at + 8 + n);
		progress.assign((const char *)&file[at + 8], n);
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> visitor;

	// What the player does.
	int16 downTo = 0;
	Then then = kLeave;
	int16 stopAt = 0;
	// What was seen: the statuses and the counts of boxes in order, the port's font when the
	// first frame of the enchantments was shown and the boxes laid out then.
	std::vector<int16> states, counts;
	int16 firstFont = -1;
	std::vector<Common::Rect> firstBoxes;
	bool done = false;
	uint32 nextClick = 0;
	int16 pressed = -1;
	uint32 pressTime = 0;
	int frames = 0;
};

} // End of anonymous namespace

// From the enchantments to the finale in one visit: on a return with N boxes left boxes 1 to N
// are laid out from the record without the introduction and pressed from the
// highest number down, then each key is played in turn. The status goes 0, 1, ... 4, 100 and the progress is emptied; the
// lessons of the humbug, the justice and the hermit waiting on their key are completed.
TEST_F(DravHighPriestess, ChainToTheFinale) {
	const struct {
		const char *name;
		std::string progress;
		int16 first;
	} cases[] = {
		{ "a return with 3 boxes left", enchantmentsLeft(3), 3 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		for (int ch : { 23, 63, 72 })
			game().puzzleCompletionStatus[ch] = 99;
		game().puzzleFlags[81] = 2;
		visit(0, c.progress);
		EXPECT_EQ(chain(0), states);
		std::vector<int16> down;
		for (int16 n = c.first; n >= 1; n--)
			down.push_back(n);
		down.push_back(0);
		EXPECT_EQ(down, counts);
		EXPECT_NE(254, firstFont);
		ASSERT_EQ((size_t)c.first, firstBoxes.size());
		for (int k = 1; k <= c.first; k++)
			EXPECT_EQ(ThothRecord::enchantmentBox(k), firstBoxes[k - 1]) << k;
		EXPECT_EQ(100, game().puzzleCompletionStatus[kChapter]);
		EXPECT_EQ("", stored());
		EXPECT_FALSE(game().hidePlayfieldOnMenu);
		EXPECT_EQ(7, game().puzzleFlags[81]);
		EXPECT_EQ(6, game().hermitStage);
		const struct {
			int16 chapter, menu, item, text;
		} lessons[] = { { 23, 4, 7, 0 }, { 63, 6, 15, 1 }, { 72, 7, 8, 2 } };
		for (const auto &l : lessons) {
			EXPECT_EQ(100, game().puzzleCompletionStatus[l.chapter]) << l.chapter;
			const MenuEntry &e = game().toolbox->GetMHandle(l.menu)->list[l.item];
			EXPECT_EQ(Common::String::format("Chapter %d", l.chapter) + Common::String::format("S%d", kTexts + l.text),
			          e.text.encode()) << l.chapter;
			EXPECT_TRUE(e.enabled) << l.chapter;
		}
		// The rain leaves the whole screen grey.
		EXPECT_EQ(512 * 342 / 2, session->shell->blackIn(Common::Rect(0, 0, 512, 342)));
	}
}

// Keys take no progress of their own: a visit that starts at a key plays on from it, one that
// leaves during a key keeps that key's status for the next entry and the progress as it was. A
// lesson already done, or not yet begun, is left alone. Without cursor 16 the first key sends
// the player out of the puzzle.
TEST_F(DravHighPriestess, KeysFromTheStoredStatus) {
	const struct {
		const char *name;
		int16 status;
		bool carried;
		int16 stopAt;
		std::vector<int16> states;
		int16 after;
	} cases[] = {
		{ "from key 2 to the finale", 2, true, 0, chain(2), 100 },
		{ "key 1 solved, left in key 3", 1, true, 3, { 1, 2, 3 }, 3 },
		{ "left in the last key", 4, true, 4, { 4 }, 4 },
		{ "key 1 without cursor 16", 1, false, 0, { 1 }, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		game().puzzleCompletionStatus[23] = 98;
		game().puzzleCompletionStatus[63] = 100;
		stopAt = c.stopAt;
		visit(c.status, "kept", c.carried);
		EXPECT_EQ(c.states, states);
		EXPECT_EQ(c.after, game().puzzleCompletionStatus[kChapter]);
		EXPECT_EQ("kept", stored());
		EXPECT_TRUE(game().stateBits & 1 || c.after == 100);
		EXPECT_TRUE(counts.empty());
		EXPECT_EQ(98, game().puzzleCompletionStatus[23]);
		EXPECT_EQ(100, game().puzzleCompletionStatus[63]);
	}
}

// The demo lays out 33 boxes without the introduction and is solved after them; a later stage
// is solved at once. A replay of the solved puzzle shows the finale only and loads no record;
// late in the game (the metapuzzle reached) it needs no click.
TEST_F(DravHighPriestess, DemoAndReplay) {
	const struct {
		const char *name;
		bool demo;
		int16 status, endgame;
		std::vector<int16> states;
		int16 first, after;
	} cases[] = {
		{ "demo, first entry", true, 0, 0, { 0, 100 }, 33, 100 },
		{ "demo, at key 2", true, 2, 0, { 100 }, 0, 100 },
		{ "replay", false, 100, 0, { 101 }, 0, 101 },
		{ "replay late in the game", false, 100, 1, { 101 }, 0, 101 },
	};
	std::vector<uint32> took;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		game().isDemo = c.demo;
		game().metapuzzleStage = c.endgame;
		game().puzzleData.clear();
		const uint32 start = now();
		visit(c.status, "");
		took.push_back(now() - start);
		EXPECT_EQ(c.states, states);
		EXPECT_EQ((size_t)c.first, firstBoxes.size());
		EXPECT_EQ(c.after, game().puzzleCompletionStatus[kChapter]);
		EXPECT_EQ(c.status == 100, game().puzzleData.empty());
		EXPECT_EQ(0, game().stateBits & 1);
	}
	// The short finale waits for no click and shows no figure: more than two seconds less.
	EXPECT_LT(took[3] + 2000, took[2]);
}

// A stored count of 0 or less is read as 1: box 1 alone is laid out, and leaving keeps 1.
TEST_F(DravHighPriestess, StoredCountsBelowOne) {
	for (int n : { 0, -4 }) {
		SCOPED_TRACE(n);
		downTo = 1;
		visit(0, enchantmentsLeft(n));
		EXPECT_EQ(std::vector<int16>({ 1 }), counts);
		ASSERT_EQ(1u, firstBoxes.size());
		EXPECT_EQ(ThothRecord::enchantmentBox(1), firstBoxes[0]);
		EXPECT_EQ(enchantmentsLeft(1), stored());
		EXPECT_EQ(0, game().puzzleCompletionStatus[kChapter]);
	}
}

// A first entry lays out all 99 boxes of the record after the introduction, and so does a
// stored count beyond them (from a damaged game file). Leaving keeps the boxes left as the
// progress; the next entry lays out just those, shows no introduction and the menu counts them.
// A save asked for from the menu inside the puzzle writes the game file with the status and the
// boxes left of that moment.
TEST_F(DravHighPriestess, LeaveAndSave) {
	downTo = 98;
	Common::forgetFileWarnings();
	Testing::WarningLog warnings(kGameFile);
	visit(0, enchantmentsLeft(100));
	// Told by the game file the count was read from.
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix(Common::String(kGameFile) + ": thoth99Enchantments: ")) << warnings.messages[0].c_str();
	EXPECT_EQ(std::vector<int16>({ 99, 98 }), counts);
	EXPECT_EQ(254, firstFont);

	downTo = 97;
	visit(0, "");
	EXPECT_EQ(254, firstFont);
	ASSERT_EQ(99u, firstBoxes.size());
	for (int k = 1; k <= 99; k++)
		EXPECT_EQ(ThothRecord::enchantmentBox(k), firstBoxes[k - 1]) << k;
	EXPECT_EQ(enchantmentsLeft(97), stored());
	EXPECT_EQ(0, game().puzzleCompletionStatus[kChapter]);
	EXPECT_EQ(std::vector<int16>({ 99, 98, 97 }), counts);
	MenuHandle menu = game().toolbox->GetMHandle(8);
	EXPECT_EQ(Common::String::format("S%d 97S%d", kTexts + 13, kTexts + 14), menu->list[0].text.encode());
	EXPECT_EQ(Common::String::format("S%d 97S%d", kTexts + 19, kTexts + 20), menu->list[5].text.encode());

	downTo = 95;
	then = kSaveAndLeave;
	visit(0, stored());
	EXPECT_EQ(std::vector<int16>({ 97, 96, 95 }), counts);
	EXPECT_NE(254, firstFont);
	EXPECT_EQ(97u, firstBoxes.size());
	EXPECT_EQ(enchantmentsLeft(95), stored());
	int16 status = -1;
	std::string progress;
	savedProgress(status, progress);
	EXPECT_EQ(0, status);
	EXPECT_EQ(enchantmentsLeft(95), progress);

	// With one box left the menu says so in its own words.
	downTo = 1;
	then = kLeave;
	visit(0, enchantmentsLeft(2));
	EXPECT_EQ(enchantmentsLeft(1), stored());
	menu = game().toolbox->GetMHandle(8);
	EXPECT_EQ(Common::String::format("S%d", kTexts + 11), menu->list[0].text.encode());
}
