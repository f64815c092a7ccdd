// Drummel's conversations: evidence, the introduction with its topic list, five one-time
// remarks and the keyword topics, where only his own farewell ends the talk.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/drummel.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays Drummel's talks from a table and compares speech, topic lists and typed keywords as one
// transcript. runTalks takes the rows in order over one handler; a row may start anew or continue
// from the row before, so the order of such pairs matters. Optional hooks adjust the handler
// before a talk and check shared values and script flags after it. The saved state is tested
// separately.
class DrummelDialogueTest : public Testing::HostFixture {};

// The row with the five remarks raises this flag, so the town has to declare it.
TownScriptBuilder drummelTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::flag(town, "ROSA_MIDGAME_PLAYED");
	return town;
}

// Builds the check run after evidence was shown: it must be noted twice, as a shared value of 1
// and as a script flag. The captures are copies because the returned function outlives this call.
std::function<void(DialogueBench &)> recorded(SharedDialogueValue value, const char *flag) {
	return [value, flag](DialogueBench &b) {
		EXPECT_EQ(1, sharedValue(b.shared, value));
		EXPECT_TRUE(b.script().getFlagValue(flag));
	};
}

// The topic list is assigned as the very last step, so the next prompt reads "keyword R541".
const Common::String kIntro("3937 DRUMMEL 1, 3941 PC 0, 3945 DRUMMEL 1, 15696 PC 0, 3954 DRUMMEL 1, 3967 DRUMMEL 0, "
                            "topic 541");

TEST_F(DrummelDialogueTest, Conversations) {
	DrummelDialogueHandler drummel;
	// A view of the live state, so a check made after a talk sees what that talk left.
	const DrummelDialogueHandler::DrummelRoomDialogueState &st = drummel.state;
	// Run before the talk, it skips the introduction so that a row that starts anew opens with
	// greeting 4019.
	auto met = [&](DialogueBench &) { drummel.state.firstMeeting = false; };
	// The second field is true for a row that starts anew and false for one that goes on from the
	// row before, such as "later", which finds the introduction done. "#546" stands for the
	// response keyword recorded as R546. A keyword can replace the topic list: 543 turns list 541
	// into 545. An unknown word and the bye entry both get 4026 and the talk goes on; 542 ends it
	// with 4081, an empty entry ends it silently. A failing introduction is used up all the same.
	const Talk talks[] = {
		{ "first meeting: topic 541, the topics, the bye entry is an ordinary keyword", true, "", "",
		  "#543|#546|#549|#552|#553|xyz|!bye|#542", "",
		  kIntro + ", keyword R541 -> R543, 3976 DRUMMEL 3, topic 545, keyword R545 -> R546, 3989 DRUMMEL 0, "
		           "topic 547, keyword R547 -> R549, 4000 DRUMMEL 0, topic 551, keyword R551 -> R552, 4010 DRUMMEL 1, "
		           "keyword R551 -> R553, keyword R551 -> xyz, 4026 DRUMMEL 2, keyword R551 -> BYE, 4026 DRUMMEL 2, "
		           "keyword R551 -> R542, 4081 DRUMMEL 1" },
		{ "later: no topic list; leaving the menu plays no farewell", false, "", "", "", "",
		  "4019 DRUMMEL 0, keyword  -> " },
		{ "five remarks in order", true, "ROSA_MIDGAME_PLAYED BARBER_POLE_STOLEN BOLT_OF_CLOTH_TAKEN BURNED_TV_STATION "
		                                 "SIBBA_KIDNAPED", "", "", "",
		  "4019 DRUMMEL 0, 4087 DRUMMEL 3, 4092 PC 0, 4097 DRUMMEL 3, 4107 DRUMMEL 3, 4108 DRUMMEL 0, 4119 DRUMMEL 1, "
		  "4129 DRUMMEL 1, 4137 DRUMMEL 3, keyword  -> ",
		  Common::kNoError, -1, met,
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "  (and none the next time)", false, "", "", "", "", "4019 DRUMMEL 0, keyword  -> " },
		{ "a failing introduction assigns no topic list", true, "", "", "", "",
		  "3937 DRUMMEL 1, 3941 PC 0, 3945 DRUMMEL 1, 15696 PC 0, 3954 DRUMMEL 1", Common::kReadingFailed, 3954,
		  nullptr, [&](DialogueBench &) { EXPECT_FALSE(st.firstMeeting); } },
		{ "a failing topic line ends the talk", true, "", "", "#546|#542", "", "4019 DRUMMEL 0, keyword  -> R546, 3989 DRUMMEL 0",
		  Common::kReadingFailed, 3989, met },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "4038 DRUMMEL 1", Common::kNoError, -1,
		  nullptr, recorded(kSharedOakhurstPemmardPhotoShown, "SHOWN_PHOTO_OF_OAKHURST_PEMMA") },
		{ "casket photocopy", true, "", "CASKET_PHOTOCOPY", "", "", "4045 DRUMMEL 0", Common::kNoError, -1, nullptr,
		  recorded(kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN") },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "", "4052 DRUMMEL 0, 4057 PC 0, 4062 DRUMMEL 0",
		  Common::kNoError, -1, nullptr, recorded(kSharedLedgersShown, "SHOWN_LEDGERS_TO_ANYONE_OTH") },
		{ "a ledger alone: the refusal", true, "", "LEDGER", "", "", "4032 DRUMMEL 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "checkbook photocopy", true, "", "checkbook_photocopy", "", "", "4070 DRUMMEL 1", Common::kNoError, -1,
		  nullptr, recorded(kSharedBlackmailEvidenceShown, "SHOWN_EVIDENCE_OF_BLACKMAIL") },
		{ "the deed: the refusal", true, "", "TV_DEED", "", "", "4032 DRUMMEL 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The deed is not evidence to him: he answers with the refusal, and neither the
			  // shared value nor the script flag may be set.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), drummelTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, drummel, talks);
	}));
}

// Each boolean takes one byte. With the first cleared and the barber pole and kidnap marks set,
// bytes three and six become 01, which pins their positions; the reload shows that they are read
// back in the same order.
TEST_F(DrummelDialogueTest, SavedStateIsSixBooleans) {
	DrummelDialogueHandler drummel;
	EXPECT_STREQ("01 00 00 00 00 00", savedStateBytes(drummel).c_str());
	drummel.state.firstMeeting = false;
	drummel.state.barberPoleCommentPlayed = true;
	drummel.state.sibbaKidnapCommentPlayed = true;
	EXPECT_STREQ("00 00 01 00 00 01", savedStateAfterReload(drummel).c_str());
}

} // namespace
