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
#include "fixtures/sentence_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;
using DravFixtures::SentenceButton;
using DravFixtures::SentenceRecord;
using DravFixtures::sentenceProgress;

namespace {

const int16 kPuzzle = 40;
const char kGameFile[] = "drav-mac-Sentence.004";

// A sentence puzzle as the dispatch runs it: its status and progress loaded from the progress
// table and stored back. The puzzle menu has Leave (command L) and, as item 3, Restart (command
// Z); the File menu's Save is command S. Program strings are "S<n>".
class DravSentence : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		// The random source of the tones.
		engine.reset(session->host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		session->loadStrings({});
		game().toolbox->AppendMenu(game().toolbox->GetMHandle(8), Common::U32String("(-;Restart/Z"));
		game().currentPuzzle = kPuzzle;
		game().gameFileName = Common::U32String(kGameFile);
	}

	void load(const SentenceRecord &r) {
		record = r;
		session->openPuzzles({ { kPuzzle, r.bytes() } });
	}

	// One visit, steps 400 ms apart from 500 ms on (see PuzzleVisit), and here also "b i" a click
	// on button i. A solved visit gets a click for its prompt after them, any other the Leave key.
	void visit(int16 status, const std::string &progress, const std::string &steps, bool solves) {
		player->begin(status, progress);
		const int n = (int)record.buttons.size();
		const uint32 end = player->script(steps, 500, 400, [&](const std::string &verb, std::istream &w, uint32 ms) {
			int i;
			w >> i;
			if (verb == "b")
				player->click(ms, SentenceRecord::button(n, i));
		});
		if (solves)
			player->click(end + 1000, Common::Point(500, 330));
		else
			session->commandKey(end + 200, 'l');
		player->run(&DravGame::sentenceRun);
	}
	std::string stored() const { return player->stored(); }
	// The puzzle's progress in the game file: after the title and four words, a record of three
	// words, a length word and the progress per puzzle.
	std::string inGameFile() {
		game().basic->openR(9, Common::U32String(kGameFile), 1024, 0);
		const Common::Array<byte> file = game().basic->readFile(9, 100000);
		game().basic->close(9);
		uint32 pos = 17 + 8;
		for (int i = 1; i <= kPuzzle; i++) {
			if (pos + 8 > file.size())
				return "(short file)";
			const uint32 n = (uint32)((file[pos + 6] << 8) | file[pos + 7]);
			if (i == kPuzzle)
				return pos + 8 + n <= file.size() ? std::string((const char *)&file[pos + 8], n) : "(short file)";
			pos += 8 + n;
		}
		return "";
	}
	std::string sentence() const {
		const Common::String s = game().sentenceText.encode(Common::kMacRoman);
		return std::string(s.c_str(), s.size());
	}
	DravGame &game() const { return session->game(); }

	// The buttons drawn: the top of each one's oval is black, a used one is grey inside.
	std::string drawn() const {
		std::string s;
		const int n = (int)record.buttons.size();
		for (int i = 1; i <= n; i++) {
			const Common::Point m = SentenceRecord::button(n, i);
			const int top = session->shell->blackIn(Common::Rect((int16)(m.x - 1), 242, (int16)(m.x + 1), 244));
			const int inside = session->shell->blackIn(Common::Rect((int16)(m.x - 2), 256, (int16)(m.x + 2), 260));
			s += inside == 8 ? 'g' : top > 0 ? '1' : '-';
		}
		return s;
	}
	// The width of a sentence in the sentence's font.
	int16 width(const std::string &s) {
		game().basic->text(254, 24, 0, srcOr);
		return game().toolbox->StringWidth(Common::String(s.c_str(), s.size()));
	}

	void TearDown() override {
		player.reset();
		session.reset();
		engine.reset();
		PuzzleTest::TearDown();
	}

	SentenceRecord record;
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;
};

} // End of anonymous namespace

// Each kind of button changes the sentence once: text on the left, on the right, on both sides,
// every occurrence replaced, searched again from the beginning after each replacement (except
// where the new text holds the old one, which is not searched again, however long the sentence
// grows), the whole reversed (Mac Roman letters too); a kind
// the puzzle has not only warns. The button is used up either way; the sentence reached is
// packed with the buttons' flags.
TEST_F(DravSentence, Operations) {
	const struct {
		const char *name;
		std::string start;
		SentenceButton button;
		std::string after;
	} cases[] = {
		{ "prepend", "CAT", { 1, "THE ", "" }, "THE CAT" },
		{ "append", "CAT", { 2, "S", "" }, "CATS" },
		{ "wrap", "CAT", { 3, "<", ">" }, "<CAT>" },
		{ "replace all", "ABAB A", { 4, "A", "O" }, "OBOB O" },
		{ "replace a text of two letters", "AAAXAA", { 4, "AA", "B" }, "BAXB" },
		{ "replace by nothing", "A-B-C", { 4, "-", "" }, "ABC" },
		{ "replace what a replacement made", "AAB", { 4, "AB", "B" }, "B" },
		{ "replace what a replacement moved along", "ABBB", { 4, "AB", "BA" }, "BBBA" },
		{ "replace what a longer text made", "AXXB", { 4, "XB", "BBX" }, "ABBBBXX" },
		{ "replace a text that is not there", "CAT", { 4, "Z", "Y" }, "CAT" },
		{ "replace by a text that holds it", "AXA", { 4, "A", "AA" }, "AAXAA" },
		{ "replace by the same text", "CAT", { 4, "CAT", "CAT" }, "CAT" },
		{ "replace an empty text", "CAT", { 4, "", "Y" }, "CAT" },
		{ "replace into a sentence near the longest", std::string(255, 'A'), { 4, "A", std::string(128, 'A') },
		  std::string(32640, 'A') },
		{ "reverse", "CAT", { 5, "", "" }, "TAC" },
		{ "reverse Mac Roman letters", "CAF\x8E\xA7", { 5, "", "" }, "\xA7\x8E" "FAC" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		load(SentenceRecord{ 0, c.start, "GOAL", "T", { c.button, { 1, "X", "" } } });
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles");
		visit(0, "", "b 1", false);
		EXPECT_EQ(c.after, sentence());
		EXPECT_EQ(sentenceProgress("01", c.after), stored());
		EXPECT_EQ("g1", drawn());
		EXPECT_TRUE(warnings.messages.empty());
		EXPECT_EQ(0, game().puzzleCompletionStatus[kPuzzle]);
	}

	load(SentenceRecord{ 0, "CAT", "GOAL", "T", { { 9, "X", "Y" }, { 1, "X", "" } } });
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("Drav's Puzzles");
	visit(0, "", "b 1", false);
	EXPECT_EQ(Common::StringArray({ "Drav's Puzzles: puzzle 40: sentenceOnClick: breaking out of switch" }), warnings.messages);
	EXPECT_EQ(sentenceProgress("01", "CAT"), stored());
}

// Buttons pressed in the right order reach the goal: status 100 (a puzzle solved before keeps
// its status), every button used; in another order the sentence misses it. A visit whose stored
// sentence is the goal is solved after its first event. The menu names the puzzle.
TEST_F(DravSentence, Solved) {
	load(SentenceRecord{ 0, "DOG", "GOD!", "Dog", { { 5, "", "" }, { 2, "!", "" } } });
	const struct {
		const char *name;
		int16 status;
		std::string progress;
		const char *steps;
		bool solves;
		int16 after;
		std::string stored;
	} cases[] = {
		{ "first solution", 0, "", "b 1;b 2", true, 100, sentenceProgress("00", "GOD!") },
		{ "solved again", 100, "", "b 1;b 2", true, 101, sentenceProgress("00", "GOD!") },
		{ "the wrong order", 7, "", "b 2;b 1", false, 7, "" },
		{ "stored at the goal", 3, sentenceProgress("10", "GOD!"), "", true, 100, sentenceProgress("10", "GOD!") },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		visit(c.status, c.progress, c.steps, c.solves);
		EXPECT_EQ(c.solves, game().puzzleSolved);
		EXPECT_EQ(c.after, game().puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(c.stored, stored());
	}
	const int32 e = game().stringBases[7];
	EXPECT_EQ(Common::U32String(Common::String::format("S%dDogS%d", e, e + 1)),
	          game().toolbox->GetMHandle(8)->list[7].text);
	EXPECT_TRUE(game().toolbox->GetMHandle(8)->list[7].enabled);
}

// Clicks above the row, left of the first button, right of the last one and on a used button
// change nothing.
TEST_F(DravSentence, Misses) {
	load(SentenceRecord{ 0, "A", "GOAL", "T", { { 2, "B", "" }, { 2, "C", "" }, { 2, "D", "" } } });
	// Three buttons of 150 pixels from x 31.
	visit(0, "", "x 100 241;x 30 300;x 481 300;b 2;b 2;x 200 241", false);
	EXPECT_EQ("AC", sentence());
	EXPECT_EQ(sentenceProgress("101", "AC"), stored());
	EXPECT_EQ("1g1", drawn());
}

// With every button used and no goal the message shows; a click then starts over with every
// button back (until a click reaches the buttons, the progress stays empty, which is the same
// fresh start). Leaving instead stores an empty progress, so the next visit starts fresh; a
// save while the message waits writes the empty progress into the game file.
TEST_F(DravSentence, UsedUp) {
	load(SentenceRecord{ 0, "AB", "GOAL", "T", { { 2, "C", "" }, { 5, "", "" } } });
	visit(0, "", "b 1;b 2;x 10 100", false);
	EXPECT_EQ("AB", sentence());
	EXPECT_EQ("11", drawn());
	EXPECT_EQ("", stored());
	EXPECT_EQ(0, game().sentenceFailed);
	visit(0, "", "b 1;b 2;x 10 100;b 1", false);
	EXPECT_EQ(sentenceProgress("01", "ABC"), stored());

	visit(0, "", "b 1;b 2", false);
	EXPECT_EQ("CBA", sentence());
	EXPECT_EQ("", stored());
	EXPECT_EQ(0, game().sentenceFailed);

	visit(0, stored(), "", false);
	EXPECT_EQ("AB", sentence());
	EXPECT_EQ(sentenceProgress("11", "AB"), stored());

	// Saved while the message waits: the file holds no progress for the puzzle; the play goes on
	// with the buttons used.
	visit(0, "", "b 1;b 2;k s", false);
	EXPECT_EQ("", inGameFile());
	EXPECT_EQ(sentenceProgress("00", "CBA"), stored());
}

// The restart item starts over at any time: every button back, the start sentence, the box as
// narrow as the start sentence. The box never shrinks while the sentence gets shorter.
TEST_F(DravSentence, RestartAndBox) {
	load(SentenceRecord{ 0, "ABC", "GOAL", "T", { { 2, "DEFGH", "" }, { 4, "BCDEFG", "" }, { 1, "Z", "" } } });
	visit(0, "", "b 1;b 2", false);
	EXPECT_EQ("AH", sentence());
	EXPECT_EQ(width("ABCDEFGH"), game().sentenceBoxWidth);
	EXPECT_EQ(246 - width("ABCDEFGH") / 2, game().sentenceBox.left);
	EXPECT_EQ(265 + width("ABCDEFGH") / 2, game().sentenceBox.right);
	EXPECT_EQ("gg1", drawn());

	visit(0, "", "b 1;b 2;k z", false);
	EXPECT_EQ("ABC", sentence());
	EXPECT_EQ(width("ABC"), game().sentenceBoxWidth);
	EXPECT_EQ("111", drawn());
	EXPECT_EQ(sentenceProgress("111", "ABC"), stored());
}

// Leaving keeps the buttons and the sentence; the next visit restores both (a used button is
// not drawn) and goes on from there. A save during the play writes the progress of that
// moment into the game file, and a visit from the file's progress resumes there.
TEST_F(DravSentence, LeftAndRestored) {
	load(SentenceRecord{ 0, "B", "ABC", "T", { { 1, "A", "" }, { 2, "C", "" }, { 5, "", "" } } });
	visit(0, "", "b 1;k s;b 3", false);
	EXPECT_EQ(sentenceProgress("010", "BA"), stored());

	const std::string saved = inGameFile();
	EXPECT_EQ(sentenceProgress("011", "AB"), saved);

	visit(0, saved, "", false);
	EXPECT_EQ("AB", sentence());
	EXPECT_EQ("-11", drawn());
	visit(0, saved, "b 2", true);
	EXPECT_EQ(100, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(sentenceProgress("001", "ABC"), stored());
}

// Stored progress no play leaves (from a damaged game file): a button flag other than 0 or 1, a
// length other than the letters after it, too short to hold the flags and the length. It is told
// once by the game file, and the visit starts afresh with every button and the start sentence.
TEST_F(DravSentence, StoredProgressThatDoesNotFit) {
	load(SentenceRecord{ 0, "B", "ABC", "T", { { 1, "A", "" }, { 2, "C", "" }, { 5, "", "" } } });
	const struct {
		const char *name;
		std::string stored;
	} cases[] = {
		{ "a flag of 2", sentenceProgress("021", "AB") },
		{ "a flag that is no digit", sentenceProgress("0 1", "AB") },
		{ "a length past the letters", sentenceProgress("011", "AB").substr(0, 6) },
		{ "letters past the length", sentenceProgress("011", "AB") + "C" },
		{ "the flags only", "011" },
		{ "one byte", "1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings(kGameFile);
		visit(0, c.stored, "", false);
		EXPECT_EQ(Common::StringArray({ std::string(kGameFile) +
		                                ": sentenceRun: the stored buttons and sentence do not fit the puzzle, starting afresh" }),
		          warnings.messages);
		EXPECT_EQ("B", sentence());
		EXPECT_EQ("111", drawn());
		EXPECT_EQ(sentenceProgress("111", "B"), stored());
	}
}

// The progress keeps a sentence of up to 32762 letters with three buttons (32763 with two), and a
// visit restores it whole; a button that would make it longer cuts it there, with a warning.
TEST_F(DravSentence, LongSentencesAreKeptWhole) {
	const std::string longest(32762, 'A');
	load(SentenceRecord{ 0, "A", "GOAL", "T", { { 4, "A", "AA" }, { 2, "Z", "" }, { 1, "X", "" } } });
	// Compared without printing: the sentences run to tens of thousands of letters.
	visit(0, sentenceProgress("111", std::string(30000, 'A')), "", false);
	EXPECT_TRUE(std::string(30000, 'A') == sentence());
	EXPECT_TRUE(sentenceProgress("111", std::string(30000, 'A')) == stored());

	{
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles");
		visit(0, sentenceProgress("111", std::string(20000, 'A')), "b 1", false);
		EXPECT_EQ(Common::StringArray({ "Drav's Puzzles: puzzle 40: sentenceApply: the sentence is cut to 32762 letters" }), warnings.messages);
	}
	EXPECT_TRUE(longest == sentence());
	const std::string cut = stored();
	EXPECT_TRUE(sentenceProgress("011", longest) == cut);
	visit(0, cut, "b 2", false);
	EXPECT_TRUE(longest == sentence());
	EXPECT_TRUE(sentenceProgress("001", longest) == stored());

	// Each replacement of AB by BBAA makes another AB: the sentence doubles until it is cut.
	load(SentenceRecord{ 0, "AAB", "GOAL", "T", { { 4, "AB", "BBAA" }, { 1, "X", "" } } });
	Common::forgetFileWarnings();
	Testing::WarningLog growing("Drav's Puzzles");
	visit(0, "", "b 1", false);
	EXPECT_EQ(Common::StringArray({ "Drav's Puzzles: puzzle 40: sentenceApply: the sentence is cut to 32763 letters" }), growing.messages);
	EXPECT_EQ(32763u, sentence().size());
}

// The game file counts a puzzle's progress bytes in a signed word: a sentence grows to no more
// than the 32767 bytes of progress that count allows (the buttons' flags and the sentence's own
// length included), so that the game saved with it opens again with the sentence whole.
TEST_F(DravSentence, LongestSentenceIsSavedAndOpensAgain) {
	load(SentenceRecord{ 0, "A", "GOAL", "T", { { 4, "A", "AA" }, { 2, "Z", "" }, { 1, "X", "" } } });
	const std::string longest(32767 - 3 - 2, 'A');
	for (int16 t = 1; t <= DravGame::kSunMapTiles; t++)
		game().sunMapTileIds[t] = t; // as a game has them
	visit(0, sentenceProgress("111", std::string(20000, 'A')), "b 1;k s", false);
	EXPECT_TRUE(longest == sentence());

	Common::forgetFileWarnings();
	Testing::WarningLog refusals;
	game().openDialogName = Common::U32String(kGameFile);
	game().writeSaveFile();
	EXPECT_EQ(Common::U32String(kGameFile), game().openDialogName);
	EXPECT_EQ(0u, refusals.messages.size()) << (refusals.messages.empty() ? "" : refusals.messages[0].c_str());
	EXPECT_TRUE(sentenceProgress("011", longest) == inGameFile());
}

// A record without buttons is refused: the visit ends at once, the progress kept.
TEST_F(DravSentence, RecordWithoutButtons) {
	SentenceRecord r{ 0, "A", "B", "T", {} };
	load(r);
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("Drav's Puzzles");
	visit(5, "kept", "", false);
	EXPECT_EQ(Common::StringArray({ "Drav's Puzzles: puzzle 40: sentenceRun: 0 buttons do not fit the row" }), warnings.messages);
	EXPECT_EQ("kept", stored());
	EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
}
