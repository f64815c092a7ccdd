#include <gtest/gtest.h>
#include <algorithm>

#include <map>
#include <set>

#include "common/ptr.h"
#include "common/keyboard.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/shell_screen.h"
#include "fixtures/words_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using namespace DravFixtures;

namespace {

const int16 kPuzzle = 3;
const uint32 kStep = 150;   // between two inputs of the player
const uint32 kSettle = 1500; // after a move that solves a sub-puzzle

// A running game (its random numbers) whose game object draws on a test screen, a puzzle in
// progress, the puzzle menu's Leave (command L) and the File menu's Save (command S), and the
// player's inputs scripted one after another.
class DravWords : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		shell.reset(new ShellScreen());
		DravGame &g = game();
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		for (int b = 0; b < 16; b++)
			g.bitValues[b] = (int16)(1 << b);
		g.storyFlags = 1;
		g.currentPuzzle = kPuzzle;
		MenuHandle file = g.toolbox->NewMenu(2, Common::U32String("File"));
		g.toolbox->AppendMenu(file, Common::U32String("New/N;Open/O;Save/S"));
		MenuHandle puzzle = g.toolbox->NewMenu(8, Common::U32String("Puzzle"));
		g.toolbox->AppendMenu(puzzle, Common::U32String("Leave/L"));
		g.toolbox->setPresenter(present, this);
		at = host().millis() + 200;
	}
	void TearDown() override {
		shell.reset();
		engine.reset();
		HostFixture::TearDown();
	}
	DravGame &game() { return shell->game; }

	// The puzzles file holds the records under their puzzle numbers, the others empty.
	void usePuzzles(const std::map<int16, std::vector<byte>> &byNumber) {
		std::vector<std::vector<byte>> records(byNumber.rbegin()->first);
		for (const auto &r : byNumber)
			records[r.first - 1] = r.second;
		const RecordsFile f = recordsFile(records);
		ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", f.bytes.data(), (uint32)f.bytes.size()));
		game().basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
		game().puzzlesFileName = Common::U32String("Drav's Puzzles");
		for (size_t i = 0; i < f.positions.size(); i++)
			game().puzzlePositions[i + 1] = f.positions[i];
	}
	void useRecord(const std::vector<JumbleSubpuzzle> &subpuzzles) {
		usePuzzles({ { kPuzzle, jumbleRecord(subpuzzles) } });
	}
	// The inputs that follow come after the events of a run before.
	void nextVisit() {
		game().toolbox->FlushEvents(everyEvent);
		passes = 0;
		at = host().millis() + 200;
	}

	void click(const Common::Point &p, uint32 after = kStep) {
		host().events().addClick(at, p.x, p.y);
		at += after;
	}
	void clickCell(const JumbleBoard &b, int16 cell, uint32 after = kStep) {
		click(b.centre(cell), after);
	}
	void move(const Common::Point &p) {
		host().events().addMove(at, p.x, p.y);
		at += kStep;
	}
	void key(int keycode, uint32 after = kStep) {
		host().events().addKey(at, keycode);
		at += after;
	}
	void type(const char *text, uint32 lastAfter = kStep) {
		for (const char *c = text; *c; c++)
			key(*c, c[1] ? kStep : lastAfter);
	}
	void command(char c) {
		host().events().addKey(at, c, 0, Common::KBD_META);
		at += kStep;
	}
	void leave() { command('l'); }
	// The click on the finished board.
	void finish() { click(Common::Point(400, 200)); }
	// The button held for a while, as a wait that only looks at the button needs.
	void press() {
		ASSERT_TRUE(host().events().parse(Common::String::format("%u ldown 400 200\n%u lup 400 200\n", at, at + 200)));
		at += 400;
	}

	void run(int16 state, const Common::String &context) {
		game().puzzleState = state;
		game().puzzleContext = context;
		game().jumbleRun();
	}
	void expectProgress(int16 state, const Common::String &context) {
		EXPECT_EQ(state, game().puzzleState);
		EXPECT_EQ(context, game().puzzleContext);
		EXPECT_FALSE(game().puzzleSolved);
	}

	// Every pass of the screen: the cursor shown is logged, and a run that goes on long after its
	// inputs is stopped as if the player had quit.
	static void present(void *refCon) {
		DravWords *t = (DravWords *)refCon;
		DravGame &g = t->game();
		if (t->cursorsShown.empty() || t->cursorsShown.back() != g.zoneCursor)
			t->cursorsShown.push_back(g.zoneCursor);
		if (++t->passes == kMaxPasses) {
			ADD_FAILURE() << "the puzzle did not end";
			g.stateBits |= 32 | 1;
		}
	}
	static constexpr int kMaxPasses = 3000;

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	std::vector<int16> cursorsShown;
	int passes = 0;
	Common::ScopedPtr<ShellScreen> shell;
	uint32 at = 0;
};

JumbleWord word(const std::string &w, std::vector<int16> cells, const std::string &hint = "") {
	return JumbleWord{ w, cells, hint };
}

const JumbleBoard kRow = { 4, 1 };
const JumbleBoard kSquare = { 5, 5 };
// The nine cells of a 3 x 3 square in the middle of kSquare, row by row: 13 is its centre.
const std::vector<int16> kSquareCells = { 7, 8, 9, 12, 13, 14, 17, 18, 19 };

} // End of anonymous namespace

// Clicks select a letter, take the selection away, move it to another word, and exchange two
// letters of one word; the last exchange solves the puzzle, whose progress is then empty.
TEST_F(DravWords, RearrangeByExchanges) {
	const JumbleBoard board = { 3, 2 };
	useRecord({ jumbleSubpuzzle(1, board, { word("CAT", { 1, 2, 3 }, "Pet"), word("DOG", { 4, 5, 6 }, "Barks") }) });
	clickCell(board, 1); // A selected
	clickCell(board, 1); // and let go
	clickCell(board, 5); // D of the other word
	clickCell(board, 1); // the selection moves to A
	clickCell(board, 2); // A and C exchange
	clickCell(board, 4);
	clickCell(board, 5, kSettle);
	finish();
	run(1, "ACTODG");
	EXPECT_EQ(Common::U32String("CATDOG"), game().jumbleLetters);
	expectProgress(100, "");
	EXPECT_EQ(0, game().jumbleSelection);
}

// A fresh record of two sub-puzzles, left during the second, keeps the second's letters; the next
// visit shows the first solved, restores the second and plays only that.
TEST_F(DravWords, LeaveAndReenterRestoresProgress) {
	const std::vector<JumbleSubpuzzle> record = { jumbleSubpuzzle(1, kRow, { word("AB", { 1, 2 }), word("CD", { 3, 4 }) }),
	                                              jumbleSubpuzzle(3, kRow, { word("HIT", { 1, 2, 3 }) }) };
	useRecord(record);
	// Two-letter words always come scrambled as their letters swapped: BA DC.
	clickCell(kRow, 1);
	clickCell(kRow, 2);
	clickCell(kRow, 3);
	clickCell(kRow, 4, kSettle);
	type("h");
	leave();
	run(0, "");
	expectProgress(2, "H  ");

	nextVisit();
	type("it", kSettle);
	finish();
	run(2, "H  ");
	EXPECT_EQ(Common::U32String("HIT"), game().jumbleLetters);
	expectProgress(100, "");
}

// Saving during the play packs the progress into the game's tables and the game file, and the play
// goes on.
TEST_F(DravWords, SaveDuringPlay) {
	useRecord({ jumbleSubpuzzle(3, kRow, { word("OK", { 1, 2 }) }) });
	game().gameFileName = Common::U32String("drav-mac-Words.001");
	type("o");
	command('s');
	type("k", kSettle);
	finish();
	run(0, "");
	expectProgress(100, "");
	EXPECT_EQ(1, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(Common::String("O "), game().basic->indexRaw(2, kPuzzle));
	Common::ScopedPtr<Common::InSaveFile> saved(g_system->getSavefileManager()->openForLoading("drav-mac-Words.001"));
	EXPECT_TRUE(saved);
}

// Substitution: the typed letter and the letter under the cursor exchange places on the whole board
// and in the enciphered clue, which the progress keeps after the letters; the cursor stays.
TEST_F(DravWords, SubstitutionExchangesLetterPairs) {
	// SEE enciphered with S as Q and E as S; its clue BEE enciphered as BSS.
	useRecord({ jumbleSubpuzzle(2, kRow, { word("SEE", { 1, 2, 3 }, "BEE") }) });
	type("q"); // already under the cursor: nothing
	type("s");
	leave();
	run(1, "QSSBSS");
	expectProgress(1, "SQQBQQ");
	EXPECT_EQ(Common::U32String("BQQ = BEE"), game().jumbleHint);
	EXPECT_EQ(1, game().jumbleCursor);

	nextVisit();
	clickCell(kRow, 3);
	type("e", kSettle);
	finish();
	run(1, "SQQBQQ");
	EXPECT_EQ(Common::U32String("SEE"), game().jumbleLetters);
	expectProgress(100, "");
}

// A fresh substitution enciphers the word and its clue with one substitution without fixed letters.
TEST_F(DravWords, SubstitutionEnciphersFreshWord) {
	useRecord({ jumbleSubpuzzle(2, kRow, { word("A-Z", { 1, 2, 3 }, "za!") }) });
	leave();
	run(0, "");
	const Common::String packed = game().puzzleContext;
	ASSERT_EQ(6u, packed.size());
	EXPECT_EQ('-', packed[1]);
	EXPECT_NE('A', packed[0]);
	EXPECT_NE('Z', packed[2]);
	EXPECT_EQ(packed[2], packed[3]) << "the clue's z is enciphered as the word's Z";
	EXPECT_EQ(packed[0], packed[4]);
	EXPECT_EQ('!', packed[5]);
}

// Fill-in: the cursor starts on the first blank, Return and typing wrap to letter 1, Backspace on
// letter 1 goes to the last, a blank empties a cell and other keys are ignored.
TEST_F(DravWords, FillInCursorAndKeys) {
	useRecord({ jumbleSubpuzzle(3, kRow, { word("ABC", { 1, 2, 3 }) }) });
	const struct {
		const char *context;
		std::vector<int> keys;
		const char *packed;
	} cases[] = {
		{ "", { 'x', Common::KEYCODE_BACKSPACE, ' ' }, "   " },
		{ "", { Common::KEYCODE_BACKSPACE, 'q' }, "  Q" },
		{ "", { 'a', 'b', Common::KEYCODE_RETURN, 'z' }, "ZB " },
		{ "", { '1', Common::KEYCODE_LEFT, 'k' }, "K  " },
		{ "AB ", { 'x', 'y' }, "YBX" }, // the cursor starts on the blank, and wraps
		{ "CBA", { 'q' }, "QBA" },       // no blank: on letter 1
	};
	for (const auto &c : cases) {
		nextVisit();
		for (int k : c.keys)
			key(k);
		leave();
		run(c.context[0] ? 1 : 0, c.context);
		expectProgress(1, c.packed);
	}
	nextVisit();
	type("abc", kSettle);
	finish();
	run(0, "");
	expectProgress(100, "");
}

// Word squares: the square read by columns (kind 4) or with its first two and last two pairs
// exchanged (kind 5) solves it too; kind 4's fixed centre cannot be taken (it flashes).
TEST_F(DravWords, WordSquaresAlternativeAnswers) {
	const struct {
		int16 kind;
		const char *context;
		std::vector<int16> clicks;
		const char *solved;
	} cases[] = {
		{ 4, "ADGBEHCIF", { 13, 18, 19 }, "ADGBEHCFI" },
		{ 5, "CDABEHIGF", { 18, 19 }, "CDABEHIFG" },
	};
	for (const auto &c : cases) {
		useRecord({ jumbleSubpuzzle(c.kind, kSquare, { word("ABCDEFGHI", kSquareCells) }) });
		nextVisit();
		for (size_t i = 0; i < c.clicks.size(); i++)
			clickCell(kSquare, c.clicks[i], i + 1 < c.clicks.size() ? kStep : kSettle);
		finish();
		run(1, c.context);
		EXPECT_EQ(Common::U32String(c.solved), game().jumbleLetters) << c.kind;
		expectProgress(100, "");
	}
}

// A fresh word square with a fixed centre keeps the fifth letter and scrambles the four before and
// the four after it apart, no letter left in its place.
TEST_F(DravWords, WordSquareFreshScramble) {
	useRecord({ jumbleSubpuzzle(4, kSquare, { word("ABCDEFGHI", kSquareCells) }) });
	leave();
	run(0, "");
	const Common::String p = game().puzzleContext;
	ASSERT_EQ(9u, p.size());
	EXPECT_EQ('E', p[4]);
	EXPECT_EQ(std::set<char>({ 'A', 'B', 'C', 'D' }), std::set<char>(p.begin(), p.begin() + 4));
	EXPECT_EQ(std::set<char>({ 'F', 'G', 'H', 'I' }), std::set<char>(p.begin() + 5, p.end()));
	for (int i = 0; i < 9; i++) {
		if (i != 4) {
			EXPECT_NE("ABCDEFGHI"[i], p[i]) << i;
		}
	}
}

// Hidden message: the board's cell values above 16 show their cursors under the mouse; clicks on
// the board change nothing; the message is typed, left half way and finished on the next visit.
TEST_F(DravWords, HiddenMessageTypedUnderCursors) {
	const JumbleBoard board = { 4, 2 };
	JumbleSubpuzzle s = jumbleSubpuzzle(6, board, { word("SOS", { 2, 3, 4 }) });
	s.cellValues = { 20, 0, 0, 0, 0, 0, 0, 30 };
	useRecord({ s });
	move(board.centre(1));
	move(Common::Point(400, 300));
	move(board.centre(8));
	clickCell(board, 2);  // a letter cell
	clickCell(board, 1);  // a picture cell: the error tone
	type("s");
	leave();
	run(0, "");
	expectProgress(1, "S  ");
	const std::vector<int16> want = { 0, 20, 0, 30 };
	ASSERT_GE(cursorsShown.size(), want.size());
	EXPECT_TRUE(std::equal(want.begin(), want.end(), cursorsShown.begin()));

	nextVisit();
	type("os", kSettle);
	finish();
	run(1, "S  ");
	EXPECT_EQ(Common::U32String("SOS"), game().jumbleLetters);
	expectProgress(100, "");
}

// A click outside the board is silent on the menu-bar strip and plays the error tone elsewhere.
TEST_F(DravWords, ClicksOutsideTheBoard) {
	useRecord({ jumbleSubpuzzle(1, kRow, { word("AB", { 1, 2 }) }) });
	game().soundOn = true;
	click(Common::Point(300, 20));
	click(Common::Point(300, 200));
	leave();
	run(1, "BA");
	EXPECT_EQ(1u, host().playedSounds().size());
	expectProgress(1, "BA");
}

// Metapuzzle parts 81 to 84 solved: no success, the status one above the sub-puzzles, the letters
// kept; part 85 ends on the press during its blinking final cells, or on a press alone without any.
TEST_F(DravWords, MetapuzzleParts) {
	JumbleSubpuzzle part = jumbleSubpuzzle(3, kRow, { word("AB", { 1, 2 }) });
	usePuzzles({ { 81, jumbleRecord({ part }) } });
	game().currentPuzzle = 81;
	type("ab", kSettle);
	finish();
	run(0, "");
	expectProgress(2, "AB");

	game().currentPuzzle = 85;
	for (const std::vector<int16> &finals : { std::vector<int16>{ 1, 2 }, std::vector<int16>() }) {
		part.finalCells = finals;
		usePuzzles({ { 85, jumbleRecord({ part }) } });
		nextVisit();
		press();
		run(2, "AB");
		expectProgress(100, "");
		EXPECT_EQ(1, game().metapuzzleRegion);
	}
}

// A puzzle solved before racks every sub-puzzle solved, waits for the click and stays solved; a
// quit while its final cell blinks ends the wait too.
TEST_F(DravWords, SolvedBeforeStaysSolved) {
	JumbleSubpuzzle s = jumbleSubpuzzle(1, kRow, { word("AB", { 1, 2 }) });
	s.finalCells = { 3 };
	useRecord({ s, s });
	for (bool quit : { false, true }) {
		nextVisit();
		if (quit)
			// The quit asks whether to save: No.
			ASSERT_TRUE(host().events().parse(Common::String::format("%u quit\n%u click 256 182\n", at, at + 300)));
		else
			finish();
		run(101, "");
		EXPECT_EQ(Common::U32String("AB"), game().jumbleLetters);
		expectProgress(101, "");
		EXPECT_EQ(quit ? 32 | 1 : 0, game().stateBits & (32 | 1)) << quit;
		EXPECT_LT(passes, (int)kMaxPasses) << quit;
	}
}

// Scrambles and substitutions leave no letter in its place; a word of two letters is swapped, one
// of one letter kept; blanks and punctuation are not enciphered.
TEST_F(DravWords, Shuffles) {
	for (int n = 1; n <= 26; n++) {
		for (int round = 0; round < 20; round++) {
			game().jumbleShuffle((int16)n);
			std::set<int16> seen;
			for (int i = 1; i <= n; i++) {
				seen.insert(game().jumblePermutation[i]);
				if (n > 1) {
					ASSERT_NE(i, game().jumblePermutation[i]) << n;
				}
			}
			ASSERT_EQ((size_t)n, seen.size());
			ASSERT_EQ(1, *seen.begin());
			ASSERT_EQ(n, *seen.rbegin());
		}
	}
	EXPECT_EQ(Common::U32String("BA"), game().sub_130_25d8(Common::U32String("AB")));
	EXPECT_EQ(Common::U32String("Q"), game().sub_130_25d8(Common::U32String("Q")));
	const Common::U32String plain("THE QUICK BROWN FOX, JUMPS!");
	const Common::U32String secret = game().sub_130_2790(plain);
	ASSERT_EQ(plain.size(), secret.size());
	for (uint i = 0; i < plain.size(); i++) {
		if (plain[i] >= 'A' && plain[i] <= 'Z')
			EXPECT_NE(plain[i], secret[i]) << i;
		else
			EXPECT_EQ(plain[i], secret[i]) << i;
	}
}

// Damaged records and progress: cells off the board, a board larger than the letters' tables and a
// record shorter than it says stop with an error naming the file and the puzzle; progress shorter
// than the answer gets blanks, told once by the game file.
TEST_F(DravWords, DamagedRecordsAndProgress) {
	const struct {
		JumbleBoard board;
		std::vector<int16> cells;
		size_t cut; // bytes taken off the record's end
		const char *message;
	} cases[] = {
		{ kRow, { 1, 5 }, 0, "Drav's Puzzles: puzzle 3: DravGame::jumbleRun: cell 5 is not on the board" },
		{ kRow, { 1, -5 }, 0, "Drav's Puzzles: puzzle 3: DravGame::jumbleRun: cell -5 is not on the board" },
		{ kRow, { 0, 1 }, 0, "Drav's Puzzles: puzzle 3: DravGame::jumbleRun: cell 0 is not on the board" },
		{ { 32, 1 }, { 1, 2 }, 0, "Drav's Puzzles: puzzle 3: DravGame::jumbleRun: a board of 32 x 1 cells" },
		{ kRow, { 1, 2 }, 3, "Drav's Puzzles: DravGame::puzzlesRead" },
	};
	for (const auto &c : cases) {
		std::vector<byte> record = jumbleRecord({ jumbleSubpuzzle(3, c.board, { word("AB", c.cells) }) });
		record.resize(record.size() - c.cut);
		usePuzzles({ { kPuzzle, record } });
		EXPECT_TRUE(Testing::expectFatalError([&] { run(0, ""); }, c.message)) << c.message;
	}

	useRecord({ jumbleSubpuzzle(3, kRow, { word("ABC", { 1, 2, 3 }) }) });
	nextVisit();
	type("z");
	leave();
	game().gameFileName = Common::U32String("drav-mac-Words.002");
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	run(1, "A");
	expectProgress(1, "AZ ");
	EXPECT_EQ(Common::StringArray({ "drav-mac-Words.002: jumbleRun: the stored letters are fewer than the answer's, the "
	                                "missing ones are blank" }),
	          warnings.messages);
}

// A board whose boxes, a pixel apart, lay out more cells than the cell table holds keeps the cells
// the table holds, with one warning naming the puzzles file and the record.
TEST_F(DravWords, BoardOfMoreBoxesThanTheTable) {
	const JumbleBoard board = { 30, 30 };
	std::vector<byte> record = jumbleRecord({ jumbleSubpuzzle(3, board, { word("AB", { 1, 2 }) }) });
	std::vector<byte> grid;
	for (int16 v : board.gridWords()) {
		grid.push_back((byte)((uint16)v >> 8));
		grid.push_back((byte)v);
	}
	const auto at = std::search(record.begin(), record.end(), grid.begin(), grid.end());
	ASSERT_TRUE(at != record.end());
	at[13] = 1; // the step from one column to the next
	at[15] = 1; // and from one row to the next
	usePuzzles({ { kPuzzle, record } });
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("Drav's Puzzles");
	leave();
	run(0, "");
	EXPECT_EQ(1024, game().jumbleCellCount);
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix("Drav's Puzzles: puzzle 3: DravGame::jumbleRun: more than 1024 cells"))
	    << warnings.messages[0].c_str();
}

// A subpuzzle naming a picture that is not there is told once, naming the record and the picture,
// and its board is racked without it.
TEST_F(DravWords, APictureThatIsNotThereIsTold) {
	const JumbleBoard board = { 4, 2 };
	JumbleSubpuzzle s = jumbleSubpuzzle(3, board, { word("ABCD", { 5, 6, 7, 8 }) });
	s.withPatterns = true;
	s.picture = 900;
	useRecord({ s });
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("Drav's Puzzles");
	leave();
	run(0, "");
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_EQ("Drav's Puzzles: puzzle 3: jumbleRackSubpuzzle: the record names picture 900, which is not there", warnings.messages[0]);
	EXPECT_EQ(8, game().jumbleCellCount);
}

// The board as racked: shade masks paint the cells of their bits, each cell gets its frame, and a
// marked letter's cell a second frame inside it.
TEST_F(DravWords, BoardShadingAndMarks) {
	const JumbleBoard board = { 4, 2 };
	JumbleSubpuzzle s = jumbleSubpuzzle(3, board, { word("ABCD", { 5, -6, 7, 8 }) });
	s.withPatterns = true;
	s.framePattern = 1;
	s.cellPattern = 0;
	s.shadePattern = 1;
	s.shadeMasks = { 0x0005 };
	useRecord({ s });
	leave();
	run(0, "");
	const Common::Rect r1 = board.box(1), r2 = board.box(2), r3 = board.box(3);
	EXPECT_EQ(r1.width() * r1.height(), shell->blackIn(r1));
	EXPECT_EQ(0, shell->blackIn(r2));
	EXPECT_EQ(r3.width() * r3.height(), shell->blackIn(r3));
	for (int16 cell : { 5, 6, 7 }) {
		const Common::Rect r = board.box(cell);
		EXPECT_EQ(kQDBlack, shell->at(r.left, r.top + 9)) << cell;
		EXPECT_EQ(cell == 6 ? kQDBlack : kQDWhite, shell->at(r.left + 2, r.top + 9)) << cell;
	}
}
