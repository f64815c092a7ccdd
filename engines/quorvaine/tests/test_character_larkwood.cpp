// Larkwood's conversations: the Pibble and manhole gates, evidence, the greeting that the scratch
// comment re-arms, remarks on the news and the keyword loop that an unknown word ends.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/larkwood.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Runs scripted talks with one Larkwood handler and compares the lines, topics, menus and keyword
// prompts each one produces, then checks the bytes his state is saved as. A row marked false goes
// on from what the row above left behind, so the order of the table matters. Checks after some
// rows read the two records a talk can leave: the values shared between characters and the
// script's flags.
class LarkwoodDialogueTest : public Testing::HostFixture {};

TEST_F(LarkwoodDialogueTest, Conversations) {
	LarkwoodDialogueHandler larkwood;
	const Common::String intro("2694 LARKWOOD 1, 2698 PC 0, 2702 LARKWOOD 1, 2711 PC 0, 2715 LARKWOOD 0, topic 374, "
	                           "keyword R374 -> ");
	// Cloth already taken adds 3167 and 3177 after these lines; cloth taken later gets no remark
	// in the next two talks.
	const Common::String scratch("3109 LARKWOOD 2, 3115 LARKWOOD 3, 3120 LARKWOOD 2");
	const Common::String greeting("2914 LARKWOOD 0, ");
	const Talk talks[] = {
		{ "first plain click", true, "", "", "", "", intro, Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedFirstIntroductionDone)); } },
		{ "his topics and his farewell", false, "", "", "#376|#384|#393|#380|#375", "2",
		  greeting + "keyword  -> R376, 2726 LARKWOOD 0, menu 378 -> 2, 2745 LARKWOOD 0, 2749 LARKWOOD 0, 2755 PC 0"
		             ", 2759 LARKWOOD 2, topic 379, keyword R379 -> R384, 2874 LARKWOOD 0, topic 387"
		             ", keyword R387 -> R393, keyword R387 -> R380, 2839 LARKWOOD 0, 2844 PC 0, 2848 LARKWOOD 1"
		             ", topic 381, keyword R381 -> R375, 3034 LARKWOOD 1" },
		{ "the generic farewell is a word he does not know: it ends the talk", false, "", "", "!bye", "",
		  greeting + "keyword  -> BYE, 2921 LARKWOOD 0, 3034 LARKWOOD 1" },
		{ "three new events, the diner before the station", false, "BURNED_TV_STATION DINER_BURNED SIBBA_KIDNAPED", "",
		  "", "", greeting + "3071 LARKWOOD 0, 3078 LARKWOOD 0, 3183 LARKWOOD 3, 3215 LARKWOOD 0, keyword  -> ",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "the rest of his events", false,
		  "GOT_REMAINS_FOR_LODGE PC_ESCAPED_JAIL BARBER_POLE_STOLEN SIBBA_FOUND_ALIVE ROSA_MIDGAME_PLAYED", "", "", "",
		  greeting + "3056 LARKWOOD 3, 3057 LARKWOOD 3, 3058 LARKWOOD 3, 3091 LARKWOOD 1, 3095 LARKWOOD 0"
		             ", 3142 LARKWOOD 3, 3149 LARKWOOD 3, 3161 LARKWOOD 3, 3191 LARKWOOD 2, 3199 LARKWOOD 0"
		             ", keyword  -> " },
		{ "no event twice", false, "", "", "", "", greeting + "keyword  -> " },
		{ "the scratch comment with the cloth, instead of a greeting", false, "SCRATCHED_PIBBLE BOLT_OF_CLOTH_TAKEN",
		  "", "", "", scratch + ", 3167 LARKWOOD 3, 3177 LARKWOOD 3, keyword  -> " },
		{ "then he introduces himself again", false, "", "", "", "", intro },

		{ "cloth taken only after the scratch comment", true, "SCRATCHED_PIBBLE", "", "", "", scratch + ", keyword  -> " },
		{ "is never commented", false, "BOLT_OF_CLOTH_TAKEN", "", "", "", intro },
		{ "not even later", false, "", "", "", "", greeting + "keyword  -> " },

		{ "second scratch: one line, even for evidence", true, "2ND_SCRATCH_PIBBLE", "NOTE", "", "", "3046 LARKWOOD 2",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The second-scratch gate comes before the evidence, so the note shown here leaves
			  // no record.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		  } },
		{ "and every time", false, "", "", "", "", "3046 LARKWOOD 2" },
		{ "the scratch attempt: one line once", true, "TRY_TO_SCRATCH_PIBBLE", "", "", "", "3040 LARKWOOD 2" },
		{ "then the normal talk", false, "", "", "", "", intro },
		{ "the manhole line fails: the flag stays", true, "OPENING_MANHOLE_DAYTIME", "", "", "", "3040 LARKWOOD 2",
		  Common::kReadingFailed, 3040, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("OPENING_MANHOLE_DAYTIME")); } },
		{ "the manhole line clears it", false, "", "", "", "", "3040 LARKWOOD 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_FALSE(b.script().getFlagValue("OPENING_MANHOLE_DAYTIME")); } },
		{ "then the normal talk, after the manhole", false, "", "", "", "", intro },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "2933 LARKWOOD 1, 2939 PC 1, 2944 LARKWOOD 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "corpse photocopy before Quillan's late topic", true, "", "CASKET_PHOTOCOPY", "", "", "2953 LARKWOOD 1" },
		{ "corpse photo after it", true, "", "CASKET_PHOTO", "", "",
		  "2953 LARKWOOD 1, 2960 PC 0, 2964 LARKWOOD 0, 2969 LARKWOOD 0", Common::kNoError, -1,
		  [](DialogueBench &b) { sharedFlag(b.shared, kSharedQuillanLateTopicHeard) = true; } },
		{ "a ledger without both is refused", true, "", "LEDGER", "", "", "2927 LARKWOOD 0", Common::kNoError, -1,
		  nullptr,
		  [](DialogueBench &b) {
			  // Without HAVE_BOTH_LEDGERS the ledger gets the refusal 2927 and neither record is
			  // written. The next row sets that flag and is accepted, even with the item in lower
			  // case.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "ledger", "", "", "2976 LARKWOOD 1, 2980 PC 0, 2984 LARKWOOD 1" },
		{ "the checkbook", true, "", "CHECKBOOK", "", "", "2993 LARKWOOD 1" },
		{ "a failing deed line keeps the record", true, "", "TV_DEED", "", "", "3022 LARKWOOD 1", Common::kReadingFailed,
		  3022, nullptr,
		  [](DialogueBench &b) {
			  // Evidence is recorded before its line plays, so both records stand although 3022
			  // fails.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, larkwood, talks);
	}));
}

TEST_F(LarkwoodDialogueTest, SavedStateIsTwelveBooleansTheTopicTextAndItsSlot) {
	LarkwoodDialogueHandler larkwood;
	// Twelve boolean bytes with only the first set, then the 00 that ends an empty topic text,
	// then the slot, -1, as four ff bytes.
	EXPECT_STREQ("01 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff", savedStateBytes(larkwood).c_str());
	larkwood.state.firstMeeting = false;
	larkwood.state.tvStationCommentPlayed = true; // ninth, before the diner's
	// The twelfth and last boolean, directly before the text.
	larkwood.state.remainsForLodgeCommentPlayed = true;
	// Saved as its characters and a closing 00, here 58 00, so the length of the saved state
	// varies with the text.
	larkwood.state.topicText = "X";
	// 374 is 0x176, saved low byte first as 76 01 00 00.
	larkwood.state.topicSlot = 374;
	EXPECT_STREQ("00 00 00 00 00 00 00 00 01 00 00 01 58 00 76 01 00 00",
	             savedStateAfterReload(larkwood).c_str());
}

} // namespace
