#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/metapuzzle_records.h"
#include "fixtures/prologue_program.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/scot_writer.h"
#include "fixtures/straight_path_records.h"
#include "fixtures/words_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using namespace DravFixtures;

namespace {

// Answers and alphabets of the secret codes (metapuzzle strings 4 to 11). Part 88 shifts the
// alphabet so that A types Q; part 90 types "é" (Mac Roman 0x8E) for A.
const std::map<int, std::string> kCodes = {
	{ 4, "RSTUVWX-Y" }, { 5, "QRSTUVWXYZABCDEFGHIJKLMNOP" },
	{ 6, "ABCDEFGHIJ" }, { 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
	{ 8, "\x8E\x8E" }, { 9, "\x8E" "BCDEFGHIJKLMNOPQRSTUVWXYZ" },
	{ 10, "AB" }, { 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
};

// A puzzle session on the metapuzzle's map, opened before (stage 666), with its strings; the
// word parts 81 and 85 have one sub-puzzle "AB" on a row of cells, the straight path of part 86
// the steps "pa" and "th" in the first two cells of its top row.
class DravMetapuzzle : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		base = game().stringBases[9];
		session->loadStrings(metapuzzleStrings(base, kCodes));
		JumbleSubpuzzle part = jumbleSubpuzzle(3, { 4, 1 }, { JumbleWord{ "AB", { 1, 2 }, "" } });
		const StraightPathRecord path(3, 2, { { 1, 1, "pa" }, { 2, 1, "th" } });
		session->openPuzzles({ { 81, jumbleRecord({ part }) }, { 85, jumbleRecord({ part }) }, { 86, path.bytes() } });
		layMetapuzzleMap(game());
		game().moduleFirstLine[24] = 1; // the map's menu without instruction lines
		game().metapuzzleStage = 666;
		game().soundOn = true;
		session->shell->fill(kQDWhite);
	}

	void key(uint32 ms, const char *k) { session->at(ms, std::string("key ") + k); }
	void type(uint32 ms, const std::string &keys) {
		for (char c : keys) {
			key(ms, (std::string("'") + c + "'").c_str());
			ms += 150;
		}
	}
	void click(uint32 ms, const Common::Point &p) {
		session->at(ms, Common::String::format("click %d %d", p.x, p.y).c_str());
	}
	// A modifier key held from ms on, released at up (never when 0).
	void hold(uint32 ms, int keycode, uint8 flags, uint32 up) {
		Backends::ScriptEvent e;
		e.atMillis = session->start + ms;
		e.type = 1;
		e.keycode = keycode;
		e.flags = flags;
		host().events().add(e);
		if (up) {
			e.atMillis = session->start + up;
			e.type = 2;
			e.flags = 0;
			host().events().add(e);
		}
	}
	void stored(int16 part, int16 status, const std::string &progress) {
		game().puzzleCompletionStatus[part] = status;
		game().basic->indexRawSet(Common::String(progress.data(), progress.size()), 2, part);
	}
	std::string progress(int16 part) {
		const Common::String p = game().basic->indexRaw(2, part);
		return std::string(p.c_str(), p.size());
	}
	std::string codeText() { return std::string(game().secretCodeText.encode(Common::kMacRoman).c_str()); }

	void TearDown() override {
		session.reset();
		engine.reset();
		PuzzleTest::TearDown();
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	int base = 0;
};

} // End of anonymous namespace

// A visit of one part from the map and back, then the space key to the story: the part's entry
// runs with its progress and leaves what it reached in the progress table; the map's menu goes
// when the story comes back. A click outside all regions runs nothing; where regions overlap
// the highest-numbered one wins.
TEST_F(DravMetapuzzle, PartsFromTheMap) {
	const struct {
		const char *name;
		int16 clicked;     // region clicked
		bool overlap;      // region 6 laid over region 2
		int16 part;        // part that runs (0: none)
		int16 status;      // its status before
		std::string before;
		std::string keys;  // typed in the part
		bool path;         // the straight path's two cells clicked in the part
		char command;      // the part's menu key afterwards, 0 none
		bool clickAfter;   // a click on the finished part
		int16 after;
		std::string progress;
	} cases[] = {
		{ "word part solved", 1, false, 81, 1, "", "ab", false, 0, true, 2, "AB" },
		{ "straight path solved", 6, false, 86, 0, "", "", true, 0, true, 2, "path" },
		{ "secret code left with a letter", 8, false, 88, 0, "", "b", false, 'r', false, 0, "R" },
		{ "secret code resumed and left", 8, false, 88, 0, "R", "c", false, 'r', false, 0, "RS" },
		{ "the wheel", 12, false, 92, 7, "w", "", false, 0, true, 7, "w" },
		{ "overlapping regions", 2, true, 86, 1, "pa", "", true, 0, true, 2, "path" },
		{ "outside every region", 0, false, 0, 0, "", "", false, 0, false, 0, "" },
	};
	for (const auto &c : cases) {
		session->restartScript();
		layMetapuzzleMap(game());
		if (c.overlap)
			for (int j = 0; j < 4; j++)
				game().metapuzzleRects[6][j] = game().metapuzzleRects[2][j];
		game().currentPuzzle = 0;
		game().storyFlags = 0;
		for (int16 p = 81; p <= 92; p++)
			stored(p, 0, "");
		if (c.part)
			stored(c.part, c.status, c.before);

		click(200, c.clicked ? metapuzzleRegionCentre(c.clicked) : Common::Point(40, 200));
		uint32 ms = 1000;
		type(ms, c.keys);
		ms += 150 * (uint32)c.keys.size() + 1500;
		if (c.path) {
			// A stored "pa" has the first step done.
			if (c.before.empty())
				click(ms, StraightPathRecord::middle(1, 1));
			click(ms + 400, StraightPathRecord::middle(2, 1));
			ms += 1000;
		}
		if (c.command) {
			session->commandKey(ms, c.command);
			ms += 300;
		}
		// The finished part's click (a second one for a wait that starts on a button already up);
		// on the map, outside every region.
		if (c.clickAfter) {
			click(ms, Common::Point(400, 200));
			click(ms + 1000, Common::Point(400, 200));
			ms += 2000;
		}
		// After the autosave's cursor.
		key(ms + 3000, "32");
		game().metapuzzleRun();

		const char *n = c.name;
		EXPECT_EQ(1, game().stateBits & 1) << n;
		EXPECT_EQ(0, game().stateBits & 2048) << n;
		EXPECT_EQ(0, game().currentPuzzle) << n;
		EXPECT_EQ(0, game().storyFlags & 1) << n;
		EXPECT_FALSE(game().toolbox->GetMHandle(8)) << n;
		if (c.part) {
			EXPECT_EQ(c.after, game().puzzleCompletionStatus[c.part]) << n;
			EXPECT_EQ(c.progress, progress(c.part)) << n;
		}
		for (int16 p = 81; p <= 92; p++) {
			if (p != c.part) {
				EXPECT_EQ("", progress(p)) << n << " part " << p;
			}
		}
	}
}

// A game saved inside part 88 resumes in it at once; after it the map comes up with its menu.
TEST_F(DravMetapuzzle, ResumesInsideAPart) {
	game().currentPuzzle = 88;
	stored(88, 0, "RSTUVWX-");
	type(300, "i");
	click(2000, Common::Point(400, 200));
	key(6000, "32");
	game().metapuzzleRun();
	EXPECT_EQ("RSTUVWX-Y", progress(88));
	EXPECT_EQ(0, game().currentPuzzle);
	EXPECT_EQ(1, game().stateBits & 1);
}

// Solving the final part ends the game: the state word is 2049 and the metapuzzle returns
// without putting the story back (its menu and the puzzle flag stay).
TEST_F(DravMetapuzzle, FinalPartEndsTheGame) {
	stored(85, 2, "AB");
	game().storyFlags = 0;
	click(200, metapuzzleRegionCentre(5));
	ASSERT_TRUE(host().events().parse(
	    Common::String::format("%u ldown 400 200\n%u lup 400 200\n", session->start + 1500, session->start + 1700)));
	game().metapuzzleRun();
	EXPECT_EQ(2049, game().stateBits);
	EXPECT_EQ(100, game().puzzleCompletionStatus[85]);
	EXPECT_TRUE(game().toolbox->GetMHandle(8));
	EXPECT_EQ(1, game().storyFlags & 1);
}

// The Option hint flashes the region after the one shown last, from 1 again after 12 (and after
// a word out of range), for 3 ticks; the map is left as it was.
TEST_F(DravMetapuzzle, OptionHint) {
	const struct {
		int16 from, to;
	} cases[] = { { 0, 1 }, { 11, 12 }, { 12, 1 }, { -4, 1 }, { 40, 1 } };
	for (const auto &c : cases) {
		const std::vector<byte> before = session->shell->pixels();
		game().metapuzzleRegion = c.from;
		const uint32 t0 = game().toolbox->TickCount();
		game().metapuzzleOnOption();
		EXPECT_EQ(c.to, game().metapuzzleRegion) << c.from;
		EXPECT_GE(game().toolbox->TickCount() - t0, 3u) << c.from;
		EXPECT_TRUE(before == session->shell->pixels()) << c.from;
	}

	// Held on the map, it goes on pass after pass; the button down stops it.
	game().metapuzzleRegion = 0;
	hold(100, Common::KEYCODE_LALT, Common::KBD_ALT, 600);
	key(900, "32");
	game().metapuzzleRun();
	EXPECT_GT(game().metapuzzleRegion, 1);
}

// Shift over the map highlights the tile under the mouse and names its chapter; moving off the
// map or releasing Shift takes both away; a click goes to the chapter, or on the final tile
// starts part 85. Shift pressed off the map does nothing.
TEST_F(DravMetapuzzle, ShiftHint) {
	const struct {
		const char *name;
		Common::Point start;
		std::vector<Common::Point> moves;
		int ending; // 0 Shift released, 1 click on the last tile, 2 moved off the map
		uint16 state;
		int16 puzzle;
		int hover, chapter;
		bool highlighted;
	} cases[] = {
		{ "released", metapuzzleTileCentre(1, 2), { metapuzzleTileCentre(1, 2), metapuzzleTileCentre(2, 3) }, 0, 0, 0, 0,
		  metapuzzleTileChapter(2, 3), false },
		{ "moved off", metapuzzleTileCentre(1, 2), { metapuzzleTileCentre(1, 2), Common::Point(60, 200) }, 2, 0, 0, 0,
		  metapuzzleTileChapter(1, 2), false },
		{ "chapter clicked", metapuzzleTileCentre(0, 0), { metapuzzleTileCentre(2, 1), metapuzzleTileCentre(1, 2) }, 1,
		  1 | 64, 0, metapuzzleTileChapter(1, 2), metapuzzleTileChapter(1, 2), true },
		{ "final tile clicked", metapuzzleTileCentre(0, 0), { metapuzzleTileCentre(4, 4) }, 1, 0, 85, 81, 81, true },
		{ "pressed off the map", Common::Point(60, 200), {}, 0, 0, 0, 7, 0, false },
	};
	for (const auto &c : cases) {
		session->restartScript();
		session->shell->fill(kQDWhite);
		game().stateBits = 0;
		game().currentPuzzle = 0;
		game().menuChapter = 0;
		game().metapuzzleHoverChapter = 7;
		uint32 ms = 200;
		Common::Point last = c.start;
		// The mouse is where Shift went down.
		session->at(0, Common::String::format("move %d %d", c.start.x, c.start.y).c_str());
		hold(0, Common::KEYCODE_LSHIFT, Common::KBD_SHIFT, 0);
		for (const Common::Point &p : c.moves) {
			session->at(ms, Common::String::format("move %d %d", p.x, p.y).c_str());
			last = p;
			ms += 300;
		}
		if (c.ending == 1)
			click(ms, last);
		else
			hold(ms, Common::KEYCODE_LSHIFT, 0, ms + 1);
		game().event.where = c.start;
		game().event.modifiers = shiftKey | btnState;
		game().metapuzzleOnShift();

		const char *n = c.name;
		EXPECT_EQ(c.state, game().stateBits) << n;
		EXPECT_EQ(c.puzzle, game().currentPuzzle) << n;
		EXPECT_EQ(c.hover, game().metapuzzleHoverChapter) << n;
		EXPECT_EQ(c.chapter, game().menuChapter) << n;
		// The highlight of the last tile, and no other.
		const Common::Rect map(110, 26, 425, 341);
		const int black = session->shell->blackIn(map);
		if (c.highlighted) {
			int16 r = (int16)((last.y - 26) / 35), col = (int16)((last.x - 110) / 35);
			EXPECT_EQ(35 * 35, session->shell->blackIn(metapuzzleTile(r, col))) << n;
			EXPECT_EQ(35 * 35, black) << n;
			EXPECT_GT(session->shell->blackIn(Common::Rect(0, 0, 512, 20)), 0) << n;
		} else {
			EXPECT_EQ(0, black) << n;
		}
	}
}

// Secret codes typed through their alphabets: the separator comes in at the part's letter count
// only after the right letters, a code wider than the answer and Return wipe it with a tone,
// the menu's restart wipes it, and leaving keeps what was typed (in the Mac's character set).
TEST_F(DravMetapuzzle, SecretCodes) {
	game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("-;Restart/T"));
	const struct {
		const char *name;
		int16 part;
		std::string context;
		std::string keys; // '\r' Return, '!' the menu's restart
		bool solves;
		std::string text;
		int16 count;
		size_t tones;
	} cases[] = {
		{ "A types Q", 88, "", "a", false, "Q", 1, 0 },
		{ "separator after seven right letters", 88, "", "bcdefgh", false, "RSTUVWX", 7, 0 },
		{ "separator then the eighth letter", 88, "", "bcdefghi", true, "RSTUVWX-Y", 8, 0 },
		{ "no separator after wrong letters", 88, "", "bcdefgaa", false, "RSTUVWQQ", 8, 0 },
		{ "a part without a separator", 89, "", "abcdefgh", false, "ABCDEFGH", 8, 0 },
		{ "wider than the answer", 91, "", "baa", false, "", 0, 1 },
		{ "Return with a code", 91, "", "a\r", false, "", 0, 1 },
		{ "Return on an empty code", 91, "", "\r", false, "", 0, 1 },
		{ "restart from the menu", 89, "", "ab!c", false, "C", 1, 0 },
		{ "resumed, the separator not counted", 89, "AB-C", "d", false, "AB-CD", 4, 0 },
		{ "resumed solved", 91, "AB", "", true, "AB", 2, 0 },
		{ "letters beyond the Mac's ASCII", 90, "\x8E", "a", true, "\x8E\x8E", 2, 0 },
		{ "other keys ignored", 89, "", "1a.", false, "A", 1, 0 },
	};
	for (const auto &c : cases) {
		session->restartScript();
		const size_t tones = host().playedSounds().size();
		game().currentPuzzle = c.part;
		game().stateBits = 0;
		game().puzzleContext = Common::String(c.context.data(), c.context.size());
		uint32 ms = 300;
		for (char k : c.keys) {
			if (k == '\r')
				key(ms, "13");
			else if (k == '!')
				session->commandKey(ms, 't');
			else
				key(ms, (std::string("'") + k + "'").c_str());
			ms += 200;
		}
		// The strip opens with two zooms; the click comes once the code is drawn.
		if (c.solves)
			click(ms + 1500, Common::Point(400, 100));
		else
			session->commandKey(ms + 300, 'l');
		game().metapuzzleSecretCode();

		const char *n = c.name;
		EXPECT_EQ(c.text, codeText()) << n;
		EXPECT_EQ(c.count, game().secretCodeCount) << n;
		EXPECT_EQ(c.text, std::string(game().puzzleContext.c_str())) << n;
		EXPECT_EQ(1, game().stateBits & 1) << n;
		EXPECT_EQ(c.solves, game().secretCodeText == game().secretCodeAnswer) << n;
		EXPECT_EQ(c.tones, host().playedSounds().size() - tones) << n;
		EXPECT_EQ(1, game().puzzleActive) << n;
	}
}

// The road to the end from the map: the straight path of part 86 solved, then the final part 85,
// whose solving ends the game; the end runs the closing animation and the finale and asks for
// chapter 1 again.
TEST_F(DravMetapuzzle, FromTheMapToTheEndAndChapterOne) {
	for (int16 p = 81; p <= 92; p++)
		stored(p, 0, "");
	stored(85, 2, "AB");
	{
		ScotWriter w;
		w.intEntry(1).end().tableStr("zero");
		const std::vector<byte> bytes = writePrologueProgram(w.bytes(), "Prologue - Finale");
		ASSERT_TRUE(host().writeGameFile("Prologue - Finale", bytes.data(), (uint32)bytes.size()));
	}
	game().storyFlags = 0;
	game().gameFileName = Common::U32String("Scroll");
	click(200, metapuzzleRegionCentre(6));
	click(2500, StraightPathRecord::middle(1, 1));
	click(2900, StraightPathRecord::middle(2, 1));
	click(3500, Common::Point(400, 200));
	click(4500, Common::Point(400, 200));
	click(8500, metapuzzleRegionCentre(5));
	session->at(10000, "ldown 400 200");
	session->at(10200, "lup 400 200");
	game().metapuzzleRun();
	EXPECT_EQ(2, game().puzzleCompletionStatus[86]);
	EXPECT_EQ("path", progress(86));
	EXPECT_EQ(100, game().puzzleCompletionStatus[85]);
	ASSERT_EQ(2049, game().stateBits);

	// The closing message's "Okay", then a quit that ends the finale.
	const uint32 now = g_system->getMillis() - session->start;
	click(now + 10000, Common::Point(256, 225));
	session->at(now + 30000, "quit");
	game().stateBits = 2048;
	game().metapuzzleComplete();
	EXPECT_EQ(64, game().stateBits);
	EXPECT_EQ(1, game().menuChapter);
	EXPECT_FALSE(game().toolbox->GetMHandle(8));
}
