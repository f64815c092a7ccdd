// Fizzwick: the light gate, refusals, introduction, day greetings and keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/fizzwick.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks Fizzwick's handler by playing scripted conversations and by comparing its saved bytes. A
// row prepares flags, handler state, keywords and menu answers, talks once, compares the joined
// transcript and may then inspect the state. Rows start from a fresh handler state, which a setup
// function can change. The handler tries the light flag first, then a presented object, then the
// introduction, and finally the day greeting with its keyword loop, so an earlier case hides the
// later ones.
typedef ConversationRow<FizzwickDialogueHandler> Row;

class FizzwickDialogueTest : public Testing::HostFixture {};

// The introduction runs this command between the movies C135 and C098, which is why its transcript
// holds a room change to MEAT_SPOTTED.
TownScriptBuilder fizzwickTown() {
	TownScriptBuilder town = SampleTown::builder();
	town.command("FIZZWICK_SPOTS_MEAT", "CHANGE_ROOM", "MEAT_SPOTTED");
	return town;
}

void introduced(FizzwickDialogueHandler &h, DialogueSharedState &, Script &) {
	h.getState().firstMeeting = false;
	h.getState().introductionPlayed = true;
	h.getState().lastGreetingDay = 0;
}

// Stops right after the arrow of menu 702, so that each row can append its own answer and the
// lines which follow from it.
const char *const kIntroStart = "line 759 PC 1 | line 766 FIZZWICK 2 | line 770 FIZZWICK 0 | fst GRAPHIC/FST/C135.FST | "
                                "apply room=MEAT_SPOTTED state=0 current=0 restart=0 entrance= music= | "
                                "queue room=MEAT_SPOTTED state=0 current=0 restart=0 entrance= music= | "
                                "fst GRAPHIC/FST/C098.FST | line 781 PC 1 | menu 702 -> ";
// Ends by setting topic 705, so the keyword prompt that comes next is expected to show R705.
const char *const kIntroEnd = "fst GRAPHIC/FST/C096.FST | line 831 FIZZWICK 0 | fst GRAPHIC/FST/C097.FST | topic 705";

TEST_F(FizzwickDialogueTest, Conversations) {
	// Held as String objects because the rows join the pieces with +, which does not work on two
	// plain character pointers.
	const Common::String start = kIntroStart;
	const Common::String end = kIntroEnd;
	// A failing row names the line that breaks; that line still appears in the transcript and
	// nothing follows it. The later-day greeting stores its day after its last line, so a break at
	// 944 leaves lastGreetingDay at 0 and the greeting is still due.
	const Row rows[] = {
		{ "light gate before the first meeting, object ignored", "PC_TRIES_TO_TURN_ON_LIGHT", "", "NOTE", nullptr, "", "", -1,
		  Common::kNoError, "line 932 FIZZWICK 0",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &shared, const Script &script) {
			  // The handler clears the flag itself, so the light answer is given once for each
			  // time the flag is set. It leaves the introduction pending and does not record the
			  // note as evidence.
			  EXPECT_FALSE(script.getFlagValue("PC_TRIES_TO_TURN_ON_LIGHT"));
			  EXPECT_TRUE(h.getState().firstMeeting);
			  EXPECT_EQ(0, shared.values[kSharedBlackmailEvidenceShown]);
		  } },
		{ "any object is refused, evidence too", "HAVE_BOTH_LEDGERS", "", "LEDGER", nullptr, "", "", -1, Common::kNoError,
		  "line 967 FIZZWICK 2",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &shared, const Script &script) {
			  // The refusal comes before any evidence is recorded, so even a ledger shown with
			  // both in hand changes neither the shared value nor the script flag, and the
			  // introduction stays due.
			  EXPECT_TRUE(h.getState().firstMeeting);
			  EXPECT_EQ(0, shared.values[kSharedLedgersShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "introduction, answer 1, farewell line", "DAY_2", "", "", nullptr, "#707", "1", -1, Common::kNoError,
		  start + "1 | line 793 FIZZWICK 1 | line 802 PC 0 | line 806 FIZZWICK 4 | line 816 PC 0 | " + end +
		      " | keyword R705 -> R707 | line 926 FIZZWICK 1",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // Answer 1 sets the shared introduction fact, and the greeting day becomes the
			  // current one, here 2 from DAY_2, so that a second talk on that day would not count
			  // as a later day.
			  EXPECT_TRUE(shared.flags[kSharedFirstIntroductionDone]);
			  EXPECT_FALSE(h.getState().firstMeeting);
			  EXPECT_TRUE(h.getState().introductionPlayed);
			  EXPECT_EQ(2, h.getState().lastGreetingDay);
		  } },
		{ "introduction, answer 2", "", "", "", nullptr, "", "2", -1, Common::kNoError,
		  start + "2 | line 820 FIZZWICK 0 | " + end + " | keyword R705 -> ",
		  [](FizzwickDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // Unlike answer 1, answer 2 finishes the introduction without setting the shared
			  // fact.
			  EXPECT_FALSE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "introduction, no answer still plays the movies", "", "", "", nullptr, "", "0", -1, Common::kNoError,
		  start + "0 | " + end + " | keyword R705 -> ", nullptr },
		{ "introduction broken off is used up", "", "", "", nullptr, "", "", 766, Common::kReadingFailed,
		  "line 759 PC 1 | line 766 FIZZWICK 2",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // Both fields change before the lines are spoken, so a break at the second line,
			  // 766, does not bring the introduction back.
			  EXPECT_FALSE(h.getState().firstMeeting);
			  EXPECT_TRUE(h.getState().introductionPlayed);
		  } },
		{ "same day", "", "", "", introduced, "", "", -1, Common::kNoError, "line 955 FIZZWICK 1 | keyword  -> ", nullptr },
		{ "later day", "DAY_3", "", "", introduced, "", "", -1, Common::kNoError,
		  "line 940 FIZZWICK 1 | line 944 PC 0 | line 948 FIZZWICK 0 | keyword  -> ",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_EQ(3, h.getState().lastGreetingDay); } },
		{ "later-day greeting broken off keeps the day", "DAY_3", "", "", introduced, "", "", 944, Common::kReadingFailed,
		  "line 940 FIZZWICK 1 | line 944 PC 0",
		  [](FizzwickDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_EQ(0, h.getState().lastGreetingDay); } },
		{ "no greeting without an introduction", "", "", "",
		  [](FizzwickDialogueHandler &h, DialogueSharedState &, Script &) { h.getState().firstMeeting = false; }, "", "", -1,
		  Common::kNoError, "keyword  -> ", nullptr },
		{ "keyword topics", "", "", "", introduced, "#709|#711|#712|#714|#718|nothing|!bye|!escape|", "1", -1,
		  Common::kNoError,
		  "line 955 FIZZWICK 1 | keyword  -> R709 | line 844 FIZZWICK 1 | fst GRAPHIC/FST/C096A.FST | keyword  -> R711 | "
		  "line 863 FIZZWICK 0 | keyword  -> R712 | line 876 FIZZWICK 0 | line 877 FIZZWICK 0 | topic 713 | "
		  "keyword R713 -> R714 | line 890 FIZZWICK 3 | menu 716 -> 1 | line 911 FIZZWICK 4 | fst GRAPHIC/FST/NUDETATU.FST | "
		  "keyword R713 -> R718 | keyword R713 -> nothing | line 961 FIZZWICK 1 | keyword R713 -> BYE | line 961 FIZZWICK 1 | "
		  "keyword R713 -> BYE | line 961 FIZZWICK 1 | keyword R713 -> ", nullptr },
		{ "topic 715, answer 2", "", "", "", introduced, "#715", "2", -1, Common::kNoError,
		  "line 955 FIZZWICK 1 | keyword  -> R715 | line 890 FIZZWICK 3 | menu 716 -> 2 | line 863 FIZZWICK 0 | keyword  -> ",
		  nullptr },
		{ "a failing topic movie ends the talk", "", "", "", introduced, "#708", "", 844, Common::kReadingFailed,
		  "line 955 FIZZWICK 1 | keyword  -> R708 | line 844 FIZZWICK 1", nullptr },
	};
	ASSERT_EQ(0, runDialogueGame(host(), fizzwickTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// The light answer does not use up the introduction: the next plain click plays it.
		prepareConversation(bench, "PC_TRIES_TO_TURN_ON_LIGHT", "", "", "", -1);
		// One handler serves all three talks below, because the point is what the first leaves
		// behind for the next.
		FizzwickDialogueHandler fizzwick;
		EXPECT_EQ(Common::kNoError, bench.talk(fizzwick, "NOTE").getCode());
		scriptAnswers(bench, "", "");
		EXPECT_EQ(Common::kNoError, bench.talk(fizzwick, "NOTE").getCode());
		EXPECT_EQ("line 967 FIZZWICK 2", joinTranscript(bench.callbacks));
		scriptAnswers(bench, "", "");
		EXPECT_EQ(Common::kNoError, bench.talk(fizzwick).getCode());
		EXPECT_EQ(start + "0 | " + end + " | keyword R705 -> ", joinTranscript(bench.callbacks));
	}));
}

TEST_F(FizzwickDialogueTest, SavedStateFollowsTheFieldOrder) {
	FizzwickDialogueHandler fizzwick;
	// The order is firstMeeting, introductionPlayed, lastGreetingDay, topicText and topicSlot.
	// Both numbers take four bytes and start at -1, hence the ff runs; the single 00 between them
	// ends the empty text.
	EXPECT_EQ("01 00 ff ff ff ff 00 ff ff ff ff", hexBytes(savedHandlerBytes(fizzwick)));
	// Numbers are stored low byte first: 2c 01 00 00 is 0x012c, or 300. The text A/B ends at its
	// zero byte, and the slot begins right after it.
	const Common::Array<byte> saved = { 0, 1, 5, 0, 0, 0, 'A', '/', 'B', 0, 0x2c, 0x01, 0, 0 };
	ASSERT_TRUE(loadHandlerBytes(fizzwick, saved));
	EXPECT_FALSE(fizzwick.getState().firstMeeting);
	EXPECT_TRUE(fizzwick.getState().introductionPlayed);
	EXPECT_EQ(5, fizzwick.getState().lastGreetingDay);
	EXPECT_EQ("A/B", fizzwick.getState().topicText);
	EXPECT_EQ(300, fizzwick.getState().topicSlot);
	// Saving what was just loaded must give back the same bytes, so reading and writing agree on
	// order and width.
	EXPECT_EQ(hexBytes(saved), hexBytes(savedHandlerBytes(fizzwick)));
	fizzwick.resetState();
	EXPECT_EQ("01 00 ff ff ff ff 00 ff ff ff ff", hexBytes(savedHandlerBytes(fizzwick)));
}

} // namespace
