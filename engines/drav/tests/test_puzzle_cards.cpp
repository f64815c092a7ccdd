#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/events.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/cards_records.h"
#include "fixtures/puzzles_writer.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::CardsRecord;
using DravFixtures::PuzzlesFile;
using DravFixtures::ShellScreen;
using DravFixtures::cardsDeal;
using DravFixtures::cardsProgress;

namespace {

const int16 kPuzzle = 1;
const int kCovered = -2;

// The card game as the dispatch runs it: puzzle 1 of a puzzles file holding its record, its
// pictures in a resource file, the edition's texts "T<n>" in the string table, the File menu's
// Save (command S) and the puzzle menu's Leave (L) and Restart (R). Events are scripted from the
// moment the table has been dealt; visits end with Leave (a host quit would stay pending for the
// next visits).
class DravCards : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		PuzzlesFile f;
		f.records = { CardsRecord().bytes() };
		const std::vector<byte> file = f.bytes();
		ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", file.data(), (uint32)file.size()));
		const std::vector<byte> pictures = DravFixtures::cardsPictures("Card Pictures");
		ASSERT_TRUE(host().writeGameFile("Card Pictures", pictures.data(), (uint32)pictures.size()));
		start(kDravV20);
	}
	void TearDown() override {
		shell.reset();
		engine.reset();
		HostFixture::TearDown();
	}

	void start(DravVersion version) {
		host().events().clear();
		shell.reset(new ShellScreen());
		DravGame &g = game();
		g.version = version;
		g.chooseEdition();
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		const std::vector<byte> texts = DravFixtures::cardsProgramTexts(g.stringBases[10]);
		g.basic->loadTables(texts.data(), (uint32)texts.size());
		g.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
		const int32 length = g.basic->readFileDblInt(1);
		g.puzzleData = g.basic->readFile(1, (unsigned long)length);
		g.readPuzzlesHeader();
		shell->setPattern(0, 0x00, 0x00);
		shell->setPattern(1, 0xFF, 0xFF);
		shell->setPattern(2, 0xAA, 0x55);
		ASSERT_GE(g.toolbox->OpenResFile(Common::Path("Card Pictures")), 0);
		MenuHandle file = g.toolbox->NewMenu(2, Common::U32String("File"));
		for (const char *item : { "New/N", "Open/O", "Save/S" })
			g.toolbox->AppendMenu(file, Common::U32String(item));
		MenuHandle puzzle = g.toolbox->NewMenu(8, Common::U32String("Puzzle"));
		for (const char *item : { "Leave/L", "(-", "Restart/R" })
			g.toolbox->AppendMenu(puzzle, Common::U32String(item));
		g.storyFlags = 1;
		g.currentPuzzle = kPuzzle;
	}

	// Plays one visit from the stored progress and status. events: lines "<ms> <event>" of the
	// host's script, times counted from the start of the visit plus kDealt, or "<ms> cmd <c>"
	// for a command key.
	void play(const std::string &progress, int16 status, const std::string &events) {
		DravGame &g = game();
		g.basic->indexRawSet(Common::String(progress.data(), progress.size()), 2, kPuzzle);
		g.puzzleCompletionStatus[kPuzzle] = status;
		g.puzzleLoadContext();
		const uint32 now = host().millis() + kDealt;
		std::istringstream in(events);
		std::string line, text;
		while (std::getline(in, line)) {
			std::istringstream words(line);
			uint32 ms;
			std::string what;
			words >> ms >> what;
			if (what == "cmd") {
				char c;
				words >> c;
				host().events().addKey(now + ms, c, (uint16)c, Common::KBD_META);
			} else {
				text += std::to_string(now + ms) + " " + line.substr(line.find(what)) + "\n";
			}
		}
		ASSERT_TRUE(host().loadEventScript(Common::String(text.c_str())));
		g.cardsRun();
		g.puzzleSaveContext();
	}

	std::string stored() const {
		const Common::String p = shell->game.basic->indexRaw(2, kPuzzle);
		return std::string(p.c_str(), p.size());
	}
	static int16 word(const std::string &p, int i) {
		return (int16)(((byte)p[2 * i] << 8) | (byte)p[2 * i + 1]);
	}
	static std::vector<int16> deckOf(const std::string &p) {
		std::vector<int16> d;
		for (int i = 0; i < 22; i++)
			d.push_back(word(p, 3 + i));
		return d;
	}
	static bool whole(std::vector<int16> deck) {
		std::sort(deck.begin(), deck.end());
		return deck == cardsDeal("");
	}
	// The card shown in a slot: its number (22 the face-down pile), kCovered when the picture's
	// row is all black.
	int cardIn(int slot) const {
		const Common::Rect &r = shell->game.cellRects[slot];
		const int black = shell->blackIn(Common::Rect(r.left + 3, r.top + 3, r.left + 3 + DravFixtures::kCardPictureWidth, r.top + 4));
		return black == DravFixtures::kCardPictureWidth ? kCovered : black - 1;
	}
	std::string entry(int16 e) const {
		return shell->game.basic->index(1, e).encode().c_str();
	}

	DravGame &game() { return shell->game; }

	// The table is dealt well within this time of the visit's start.
	static const uint32 kDealt = 3000;

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ShellScreen> shell;
};

// Deals of seven cards, deck positions 0 to 6: the player's 0 and 2, the opponent's 1 and 3,
// the middle cards 4, 5 and 6.
// The player takes S for three of combination 5 (kind 13); the opponent holds a pair of
// combination 6 and takes K.
const char *const kThreeOfFive = "QURVSGK";
// The player shows the pair IJ of combination 3; the opponent's KL+S is as good but its top
// card lower: it yields.
const char *const kOpponentYields = "IKALJRS";
// The player shows only a pair of combination 2; the opponent holds nothing and plays on.
const char *const kLowPair = "EMAQFCK";
// Both hold a pair of combination 3; the player's top card I beats the opponent's K.
const char *const kEqualKinds = "IKJLRST";
// The opponent takes S for three of combination 5; the player holds a pair of combination 8.
const char *const kOpponentThree = "MQCRGSB";

} // End of anonymous namespace

// A first visit makes a whole deck, scores 0 and 0, deals at once and stores 50 bytes; the
// table shows the deck's cards in their slots and the pile face down.
TEST_F(DravCards, FirstVisitDealsAFreshDeck) {
	play("", 0, "0 cmd l\n");
	const std::string p = stored();
	ASSERT_EQ(50u, p.size());
	EXPECT_EQ(0, word(p, 0));
	EXPECT_EQ(0, word(p, 1));
	EXPECT_EQ(1, word(p, 2));
	const std::vector<int16> deck = deckOf(p);
	EXPECT_TRUE(whole(deck));
	const int slotOfPosition[7] = { 5, 4, 7, 6, 1, 2, 3 };
	for (int pos = 0; pos < 7; pos++)
		EXPECT_EQ(pos == 3 ? 22 : deck[(size_t)pos], cardIn(slotOfPosition[pos])) << "position " << pos;
	EXPECT_EQ(kCovered, cardIn(9)); // the table's black, no card yet
	EXPECT_EQ(0, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(1, game().puzzleActive);
}

// What a visit makes of the stored progress.
TEST_F(DravCards, StoredProgressComesBack) {
	const std::vector<int16> deal = cardsDeal(kThreeOfFive);
	std::vector<int16> twice = deal;
	twice[5] = twice[0];
	const struct {
		const char *what;
		DravVersion version;
		std::string progress;
		int16 player, opponent;
		bool sameDeal;
	} cases[] = {
		{ "a deal not played", kDravV20, cardsProgress(40, 50, 1, deal), 40, 50, true },
		{ "after a showdown", kDravV20, cardsProgress(40, 50, 0, deal), 40, 50, false },
		{ "a match won", kDravV20, cardsProgress(701, 30, 1, deal), 0, 0, false },
		{ "a match lost", kDravV20, cardsProgress(30, 701, 1, deal), 0, 0, false },
		{ "700 is not yet won", kDravV20, cardsProgress(700, 0, 1, deal), 700, 0, true },
		{ "won in the edition of 666", kDravV30, cardsProgress(667, 0, 1, deal), 0, 0, false },
		{ "666 is not yet won there", kDravV30, cardsProgress(666, 0, 1, deal), 666, 0, true },
		{ "short: scores only", kDravV20, cardsProgress(5, 6, 1, {}), 5, 6, false },
		{ "a card twice", kDravV20, cardsProgress(5, 6, 1, twice), 5, 6, false },
	};
	for (const auto &c : cases) {
		start(c.version);
		play(c.progress, 3, "0 cmd l\n");
		const std::string p = stored();
		ASSERT_EQ(50u, p.size()) << c.what;
		EXPECT_EQ(c.player, word(p, 0)) << c.what;
		EXPECT_EQ(c.opponent, word(p, 1)) << c.what;
		EXPECT_EQ(1, word(p, 2)) << c.what;
		EXPECT_TRUE(whole(deckOf(p))) << c.what;
		EXPECT_EQ(c.sameDeal, deckOf(p) == deal) << c.what;
		if (c.sameDeal) {
			EXPECT_EQ(c.progress, p) << c.what;
		}
		EXPECT_EQ(deckOf(p)[0], cardIn(5)) << c.what;
		EXPECT_EQ(3, game().puzzleCompletionStatus[kPuzzle]) << c.what;
	}
}

// Kinds and top cards of hands: threes before pairs, higher combinations first.
TEST_F(DravCards, HandKindAndTopCard) {
	play("", 0, "0 cmd l\n"); // loads the record into table 1
	const struct {
		const char *hand;
		int16 kind, top;
	} cases[] = {
		{ "QRS", 13, 5 },  // three of combination 5
		{ "ABC", 9, 21 },  // three of combination 1, though B and C are in 7 and 8 as well
		{ "QRA", 5, 21 },
		{ "ABU", 6, 21 },  // pairs of 6 and of 1: the higher one counts
		{ "BFC", 7, 20 },
		{ "AGM", 0, 21 },
		{ "VTL", 0, 10 },
	};
	DravGame &g = game();
	for (const auto &c : cases) {
		g.cardsSide = 1;
		g.basic->indexSet(Common::U32String(c.hand), 1, 38);
		g.sub_139_19da();
		g.sub_139_191c();
		EXPECT_EQ(c.kind, g.cardsKind(1)) << c.hand;
		EXPECT_EQ(c.top, g.cardsTop(1)) << c.hand;
		EXPECT_EQ(0, g.cardsKind(2)) << c.hand;
	}
}

// The opponent's pick among the two middle cards left, and whether it gives up, from what it
// sees of the player: the first card and the middle card taken.
TEST_F(DravCards, OpponentChoiceAndYield) {
	play("", 0, "0 cmd l\n");
	const struct {
		const char *deal;
		int16 playerChoice, choice, kind, yield;
	} cases[] = {
		{ "AMBRHJG", 4, 6, 0, 0 },   // no combination either way: the higher top card, G
		{ "AMBRHGJ", 4, 5, 0, 0 },
		{ "AMBRHNQ", 4, 6, 5, 0 },   // MRN a pair of 4, MRQ a better pair of 5
		{ "AMBRHQN", 4, 5, 5, 0 },
		{ "AMBRNHQ", 5, 6, 5, 0 },   // the player took position 5
		{ "QDAHSJK", 4, 5, 0, 1 },   // the player shows a pair of 5 against nothing
		{ kOpponentYields, 4, 6, 3, 1 },  // equal kinds, the player's I above its K
		{ kLowPair, 4, 5, 0, 0 },    // a pair of 2 or less is never feared
		{ kThreeOfFive, 4, 6, 6, 0 },
	};
	DravGame &g = game();
	for (const auto &c : cases) {
		const std::vector<int16> deck = cardsDeal(c.deal);
		std::copy(deck.begin(), deck.end(), g.cardsDeck);
		g.cardsChoice = c.playerChoice;
		g.sub_139_a22();
		EXPECT_EQ(c.choice, g.cardsChoice) << c.deal;
		EXPECT_EQ(c.kind, g.cardsKind(2)) << c.deal;
		EXPECT_EQ(c.yield, g.cardsYield) << c.deal;
		EXPECT_EQ(c.playerChoice, g.cardsPlayerChoice) << c.deal;
	}
}

// A whole turn: the player takes a middle card, the opponent completes its hand, both are shown
// and scored, the cards that did not count are greyed and the box names the hands, the winner's
// first.
TEST_F(DravCards, Showdown) {
	const struct {
		const char *deal;
		int16 player, opponent;
		const char *hands[2];
		const char *lines[4];
		int slots[6]; // 5, 7, 9 the player's; 4, 6, 8 the opponent's
	} cases[] = {
		{ kThreeOfFive, 126, 0, { "QRS", "UVK" },
		  { "T11T15 126T14", "Combo5T7", "T16", "Combo6T6" },
		  { 16, 17, 18, 20, 21, kCovered } },
		{ kLowPair, 63, 0, { "EAF", "MQC" },
		  { "T11T15 63T14", "Combo6T6", "T16", "Card2" },
		  { 4, 0, kCovered, kCovered, kCovered, 2 } },
		{ kEqualKinds, 36, 0, { "IJR", "KLT" },
		  { "T11T15 36T14", "Combo3T6T9Card8T10", "T16", "Combo3T6T9Card10T10" },
		  { 8, 9, kCovered, 10, 11, kCovered } },
		{ kOpponentThree, 0, 126, { "MCG", "QRS" },
		  { "T12T15 126T14", "Combo5T7", "T16", "Combo8T6" },
		  { kCovered, 2, 6, 16, 17, 18 } },
	};
	for (const auto &c : cases) {
		start(kDravV20);
		const std::vector<int16> deal = cardsDeal(c.deal);
		play(cardsProgress(0, 0, 1, deal), 0, "0 click 150 100\n500 cmd l\n");
		const std::string p = stored();
		EXPECT_EQ(c.player, word(p, 0)) << c.deal;
		EXPECT_EQ(c.opponent, word(p, 1)) << c.deal;
		EXPECT_EQ(0, word(p, 2)) << c.deal;
		EXPECT_EQ(deal, deckOf(p)) << c.deal;
		EXPECT_EQ(c.hands[0], entry(38)) << c.deal;
		EXPECT_EQ(c.hands[1], entry(39)) << c.deal;
		for (int l = 0; l < 4; l++)
			EXPECT_EQ(c.lines[l], std::string(game().cardsResultLines[l + 1].encode().c_str())) << c.deal << " line " << l + 1;
		const int slots[6] = { 5, 7, 9, 4, 6, 8 };
		for (int i = 0; i < 6; i++)
			EXPECT_EQ(c.slots[i], cardIn(slots[i])) << c.deal << " slot " << slots[i];
		for (int s = 1; s <= 3; s++)
			EXPECT_EQ(kCovered, cardIn(s)) << c.deal << " slot " << s;
	}
	// The names of the top cards.
	EXPECT_EQ("Card2", entry(42));
	EXPECT_EQ("Card16", entry(43));
}

// Where the press falls decides the middle card: x 209 the first, 210 the second, 302 the third.
TEST_F(DravCards, PressPositionsTakeTheirCard) {
	const struct {
		int x;
		const char *hand;
		int16 position;
	} cases[] = { { 120, "QRS", 4 }, { 209, "QRS", 4 }, { 210, "QRG", 5 }, { 301, "QRG", 5 }, { 302, "QRK", 6 }, { 391, "QRK", 6 } };
	for (const auto &c : cases) {
		start(kDravV20);
		play(cardsProgress(0, 0, 1, cardsDeal(kThreeOfFive)), 0, "0 click " + std::to_string(c.x) + " 100\n500 cmd l\n");
		EXPECT_EQ(c.hand, entry(38)) << c.x;
		EXPECT_EQ(c.position, game().cardsPlayerChoice) << c.x;
		EXPECT_EQ(0, word(stored(), 2)) << c.x;
	}
}

// The opponent giving up costs it 27 points and keeps its cards hidden; no box is shown.
TEST_F(DravCards, OpponentGivesUp) {
	play(cardsProgress(10, 20, 1, cardsDeal(kOpponentYields)), 0, "0 click 150 100\n500 cmd l\n");
	const std::string p = stored();
	EXPECT_EQ(10, word(p, 0));
	EXPECT_EQ(-7, word(p, 1));
	EXPECT_EQ(0, word(p, 2));
	EXPECT_EQ(22, cardIn(6));
	EXPECT_EQ('J' - 'A', cardIn(9));
	EXPECT_EQ("", entry(40));
	EXPECT_TRUE(game().cardsResultLines[1].empty());
}

// Presses off the middle cards: the button released on it throws the deal away for 27 points
// (a score never shows below -999); released off it, or a press beside the cards, changes
// nothing.
TEST_F(DravCards, ButtonAndPressesBeside) {
	const std::vector<int16> deal = cardsDeal(kThreeOfFive);
	start(kDravV20);
	play(cardsProgress(0, 0, 1, deal), 0, "0 cmd l\n");
	const std::vector<byte> untouched = shell->pixels();
	const struct {
		const char *what;
		int16 score;
		std::string events;
		int16 after;
		bool sameDeal;
	} cases[] = {
		{ "released on the button", 0, "0 ldown 250 228\n300 lup 255 230\n", -27, false },
		{ "released off the button", 0, "0 ldown 250 228\n300 move 100 300\n400 lup 100 300\n", 0, true },
		{ "at -990", -990, "0 ldown 250 228\n300 lup 255 230\n", -999, false },
		{ "beside the cards", 0, "0 click 100 100\n", 0, true },
		{ "below the cards", 0, "0 click 150 175\n", 0, true },
	};
	for (const auto &c : cases) {
		start(kDravV20);
		play(cardsProgress(c.score, 0, 1, deal), 0, c.events + "800 cmd l\n");
		const std::string p = stored();
		EXPECT_EQ(c.after, word(p, 0)) << c.what;
		EXPECT_EQ(1, word(p, 2)) << c.what;
		EXPECT_TRUE(whole(deckOf(p))) << c.what;
		EXPECT_EQ(c.sameDeal, deckOf(p) == deal) << c.what;
		if (c.sameDeal && c.score == 0) {
			EXPECT_TRUE(untouched == shell->pixels()) << c.what;
		}
	}
}

// The match is won when the player's score passes the edition's winning score: the box shows
// T13 in place of the points, the status becomes 100 (a replay keeps its own) and the visit
// ends at the next press; the next visit starts a new match.
TEST_F(DravCards, WinningTheMatch) {
	const struct {
		DravVersion version;
		int16 score, status;
		bool won;
		int16 statusAfter;
	} cases[] = {
		{ kDravV20, 690, 5, true, 100 },
		{ kDravV20, 690, 101, true, 101 },
		{ kDravV30, 550, 5, true, 100 },
		{ kDravV20, 550, 5, false, 5 },
	};
	for (const auto &c : cases) {
		start(c.version);
		play(cardsProgress(c.score, 0, 1, cardsDeal(kThreeOfFive)), c.status,
		     "0 click 150 100\n800 click 300 300\n1500 cmd l\n");
		EXPECT_EQ(c.statusAfter, game().puzzleCompletionStatus[kPuzzle]) << c.version << " " << c.score;
		EXPECT_EQ(c.score + 126, word(stored(), 0)) << c.version << " " << c.score;
		const std::string line1 = game().cardsResultLines[1].encode().c_str();
		EXPECT_EQ(c.won ? "T11T15T13" : "T11T15 126T14", line1) << c.version << " " << c.score;
		// Won: the visit ended at the press that stopped the flashing; else that press dealt anew.
		EXPECT_EQ(c.won ? 0 : 1, word(stored(), 2)) << c.version << " " << c.score;
		if (c.won) {
			host().events().clear();
			play(stored(), game().puzzleCompletionStatus[kPuzzle], "0 cmd l\n");
			EXPECT_EQ(0, word(stored(), 0));
			EXPECT_EQ(0, word(stored(), 1));
		}
	}
}

// The opponent passing the winning score starts a new match at the next press.
TEST_F(DravCards, LosingTheMatch) {
	play(cardsProgress(100, 690, 1, cardsDeal(kOpponentThree)), 5, "0 click 150 100\n800 click 300 300\n1500 cmd l\n");
	EXPECT_EQ("T12T15T13", std::string(game().cardsResultLines[1].encode().c_str()));
	const std::string p = stored();
	EXPECT_EQ(0, word(p, 0));
	EXPECT_EQ(0, word(p, 1));
	EXPECT_EQ(1, word(p, 2));
	EXPECT_TRUE(whole(deckOf(p)));
	EXPECT_EQ(5, game().puzzleCompletionStatus[kPuzzle]);
}

// The puzzle menu's Restart starts a new match: 0 and 0, a new shuffle and deal; Leave ends the
// visit with the deal kept.
TEST_F(DravCards, RestartAndLeave) {
	const std::vector<int16> deal = cardsDeal(kThreeOfFive);
	play(cardsProgress(100, 200, 1, deal), 5, "0 cmd r\n800 cmd l\n");
	std::string p = stored();
	EXPECT_EQ(0, word(p, 0));
	EXPECT_EQ(0, word(p, 1));
	EXPECT_EQ(1, word(p, 2));
	EXPECT_TRUE(whole(deckOf(p)));
	EXPECT_NE(deal, deckOf(p));
	EXPECT_EQ(1, game().stateBits);

	start(kDravV20);
	play(cardsProgress(100, 200, 1, deal), 5, "0 cmd l\n");
	EXPECT_EQ(cardsProgress(100, 200, 1, deal), stored());
}

// Saving while the result is shown stores the progress of that moment in the game file; the
// press after it deals anew.
TEST_F(DravCards, SaveDuringTheShowdown) {
	const std::vector<int16> deal = cardsDeal(kThreeOfFive);
	game().gameFileName = Common::U32String("drav-mac-Cards.001");
	play(cardsProgress(0, 0, 1, deal), 5, "0 click 150 100\n500 cmd s\n1000 click 300 300\n1500 cmd l\n");
	game().basic->openR(9, Common::U32String("drav-mac-Cards.001"), 1024, 0);
	const Common::Array<byte> file = game().basic->readFile(9, 100000);
	game().basic->close(9);
	// Title, four words, then puzzle 1's flags, status, visibility, length and progress.
	ASSERT_GE(file.size(), 83u);
	EXPECT_EQ(50, (file[31] << 8) | file[32]);
	EXPECT_EQ(cardsProgress(126, 0, 0, deal), std::string((const char *)&file[33], 50));
	const std::string p = stored();
	EXPECT_EQ(126, word(p, 0));
	EXPECT_EQ(1, word(p, 2));
	EXPECT_NE(deal, deckOf(p));
}
