// Gorrim's conversations: evidence, the quarter and the reward money, the introduction, the
// question of the early days and his chain of one-time remarks.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/gorrim.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Runs Gorrim's handler through one long table of talks, then pins down the order of his saved
// booleans. A presented object is answered on its own and ends the talk. Without one he plays the
// introduction or a single greeting line, then the question at menu 554 or whichever remarks are
// due. Rows marked false continue from the row above, which is how the table shows that a remark
// is spoken once.
class GorrimDialogueTest : public Testing::HostFixture {};

// Each action tag added here produces a room change whose music carries the tag's name, and
// action() relies on that to tell the tags apart in a transcript.
TownScriptBuilder gorrimTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::flag(town, "ROSA_MIDGAME_PLAYED");
	for (const char *npc : { "FIREMAN2", "FIZZWICK", "QUILLAN", "BUTCHER", "TOBBLE" })
		ConversationTown::npc(town, npc);
	for (const char *tag : { "GET_PRN_MAG", "DEL_DRT_MAG", "USE_REWARD_AT_STORE", "SET_GEN_CU_STUFF" })
		ConversationTown::action(town, tag);
	return town;
}

// Gives the two entries one action tag leaves in the transcript, a room change applied and then
// queued. The tag is formatted in twice: GET_PRN_MAG expects MUSIC/GET_PRN_MAG.WAV in both.
Common::String action(const char *tag) {
	return Common::String::format("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV, "
	                              "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV",
	                              tag, tag);
}

// Row setups call this before the talk, since several remarks depend on who is dead by then.
void kill(DialogueBench &b, const char *npc) {
	b.script().finalizeRuntimeNpcDeathOrMonsterfy(npc, 2, false, -1, 2147483647);
}

// The seven lines shared by all first meetings. What follows depends on Dad: 7015 before meeting
// him, 7019 after hearing him moan, and 7024 with 7029 once he has been met.
const Common::String kIntro("6980 GORRIM 1, 6984 PC 0, 6988 GORRIM 0, 6994 PC 0, 6998 GORRIM 1, 7002 PC 0, "
                            "7006 GORRIM 0");
const Common::String kQuestionAnswered("7035 GORRIM 1, menu 554 -> 1, 7045 GORRIM 0");
const Common::String kQuestionLeft("7035 GORRIM 1, menu 554 -> 0, 7100 GORRIM 1, 7236 GORRIM 1");

TEST_F(GorrimDialogueTest, Conversations) {
	GorrimDialogueHandler gorrim;
	// A read-only view of the live handler, so the checks see the state as the talk left it.
	const GorrimDialogueHandler::GorrimRoomDialogueState &st = gorrim.state;
	// Skips the introduction. It has to run after the row's fresh start, which would otherwise
	// make the first meeting pending again.
	auto met = [&](DialogueBench &) { gorrim.state.firstMeeting = false; };
	// Builds the check for one kind of evidence, which must be recorded both as a shared value and
	// as a script flag. The inner function copies its two arguments because it is called long
	// after this one has returned.
	auto evidence = [](SharedDialogueValue value, const char *flag) {
		return [value, flag](DialogueBench &b) {
			EXPECT_EQ(1, sharedValue(b.shared, value));
			EXPECT_TRUE(b.script().getFlagValue(flag));
		};
	};
	// Order within a talk matters in several rows. A remark counts as played before its line is
	// spoken, so after a failure at 7311 the next talk goes on to 7320. For the quarter,
	// GET_PRN_MAG runs before the first line and DEL_DRT_MAG after the last, so a failure at 7084
	// leaves the second action undone.
	const Talk talks[] = {
		{ "first meeting before Dad: 7015, then the question", true, "", "", "", "1",
		  kIntro + ", 7015 PC 0, " + kQuestionAnswered, Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedFirstIntroductionDone)); } },
		{ "later: one line, the question left unanswered", false, "", "", "", "0", "7156 GORRIM 1, " + kQuestionLeft },
		{ "first meeting after meeting Dad", true, "", "", "", "1", kIntro + ", 7024 PC 3, 7029 GORRIM 1, " +
		                                                                kQuestionAnswered,
		  Common::kNoError, -1, [](DialogueBench &b) { sharedFlag(b.shared, kSharedDadMet) = true; } },
		{ "first meeting after hearing Dad moan", true, "HEARD_DAD_MOAN", "", "", "1",
		  kIntro + ", 7019 PC 0, " + kQuestionAnswered },
		{ "a failing introduction: no introduction fact", true, "", "", "", "",
		  "6980 GORRIM 1, 6984 PC 0, 6988 GORRIM 0", Common::kReadingFailed, 6988, nullptr,
		  [&](DialogueBench &b) {
			  // The meeting is used up before the first line, but the shared fact is set only when
			  // the introduction has run through; here it breaks at 6988, the third line.
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedFirstIntroductionDone));
		  } },

		{ "day 5: no question; twelve remarks in order, then the found-dead news closes", true,
		  "DAY_5 ROSA_MIDGAME_PLAYED SCRATCHED_PIBBLE BARBER_POLE_STOLEN BOLT_OF_CLOTH_TAKEN DINER_BURNED "
		  "PC_ESCAPED_JAIL GOT_REMAINS_FOR_LODGE BURNED_TV_STATION SIBBA_FOUND_DEAD SIBBA_KIDNAPED",
		  "", "", "2",
		  "7156 GORRIM 1, 7242 GORRIM 3, 7254 GORRIM 2, 7269 GORRIM 4, 7278 GORRIM 2, 7283 GORRIM 4, 7296 GORRIM 0, "
		  "7303 GORRIM 0, 7311 GORRIM 0, 7320 GORRIM 4, 7328 GORRIM 3, 7348 GORRIM 0, 7422 GORRIM 3, 7439 GORRIM 0, "
		  "menu 556 -> 2, 7457 GORRIM 0, 7466 GORRIM 3, 7475 GORRIM 0, 7482 GORRIM 0",
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  // These deaths and the row's flags make many remarks due at once, and one talk
			  // speaks them all in a fixed order. The found-dead news ends that talk, so the
			  // kidnapping news waits for the next row although its flag is already set.
			  gorrim.state.firstMeeting = false;
			  kill(b, "BUTCHER");
			  kill(b, "TOBBLE");
		  },
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "next: the kidnapping news", false, "", "", "", "",
		  "7156 GORRIM 1, 7488 GORRIM 4, 7494 PC 0, 7498 GORRIM 0, 7503 PC 0, 7507 GORRIM 0", Common::kNoError, -1,
		  nullptr, [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "then nothing is due", false, "", "", "", "", "7156 GORRIM 1" },
		{ "day 6: a fireman dead shortens the cloth remark; the remains wait while Quillan is dead", true,
		  "DAY_6 BOLT_OF_CLOTH_TAKEN GOT_REMAINS_FOR_LODGE", "", "", "", "7156 GORRIM 1, 7296 GORRIM 0, 7430 GORRIM 3",
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  // With these two dead the cloth remark is 7296 without the 7303 that follows it on
			  // day five. The remains remark is held back rather than used up, so its played flag
			  // must stay false.
			  gorrim.state.firstMeeting = false;
			  kill(b, "FIZZWICK");
			  kill(b, "QUILLAN");
		  },
		  [&](DialogueBench &) { EXPECT_FALSE(st.remainsForLodgeCommentPlayed); } },
		{ "Tobble's death answered 1", true, "DAY_6", "", "", "1", "7156 GORRIM 1, 7439 GORRIM 0, menu 556 -> 1, 7452 GORRIM 1",
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  // With Tobble alone dead, 7439 and its menu 556 make up the one remark due. Answer 1
			  // leads to 7452, where the day-five row's answer 2 led to 7457.
			  gorrim.state.firstMeeting = false;
			  kill(b, "TOBBLE");
		  } },
		{ "a failing remark is not offered again", true, "DAY_6 DINER_BURNED PC_ESCAPED_JAIL", "", "", "",
		  "7156 GORRIM 1, 7311 GORRIM 0", Common::kReadingFailed, 7311, met },
		{ "  (the next conversation goes on with the jail)", false, "", "", "", "", "7156 GORRIM 1, 7320 GORRIM 4" },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "7180 GORRIM 4, 7187 PC 0, 7191 GORRIM 4",
		  Common::kNoError, -1, nullptr, evidence(kSharedOakhurstPemmardPhotoShown, "SHOWN_PHOTO_OF_OAKHURST_PEMMA") },
		{ "casket photocopy", true, "", "CASKET_PHOTOCOPY", "", "",
		  "7198 GORRIM 2, 7202 PC 0, 7207 GORRIM 0, 7212 PC 0, 7216 GORRIM 2", Common::kNoError, -1, nullptr,
		  evidence(kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN") },
		{ "second ledger with both", true, "HAVE_BOTH_LEDGERS", "LEDGER2", "", "", "7222 GORRIM 0", Common::kNoError,
		  -1, nullptr, evidence(kSharedLedgersShown, "SHOWN_LEDGERS_TO_ANYONE_OTH") },
		{ "second ledger alone: the refusal", true, "", "LEDGER2", "", "", "7174 GORRIM 1", Common::kNoError, -1,
		  nullptr, [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "note", true, "", "note", "", "", "7229 GORRIM 1", Common::kNoError, -1, nullptr,
		  evidence(kSharedBlackmailEvidenceShown, "SHOWN_EVIDENCE_OF_BLACKMAIL") },
		{ "he has no deed group", true, "", "TV_DEED", "", "", "7174 GORRIM 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // A deed gets the ordinary refusal, 7174, and must leave no trace in either place
			  // where evidence is recorded.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
		{ "the quarter", true, "", "QUARTER", "", "",
		  action("GET_PRN_MAG") + ", 7076 GORRIM 4, 7084 PC 0, 7088 GORRIM 1, " + action("DEL_DRT_MAG") },
		{ "a failing quarter line: the magazine is not taken away", true, "", "QUARTER", "", "",
		  action("GET_PRN_MAG") + ", 7076 GORRIM 4, 7084 PC 0", Common::kReadingFailed, 7084 },
		{ "the reward money: two tags, no line", true, "", "REWARD_MONEY", "", "",
		  action("USE_REWARD_AT_STORE") + ", " + action("SET_GEN_CU_STUFF") },
	};
	// All rows use the one handler and run in table order, so a row marked false must stay
	// directly below the row it continues.
	ASSERT_EQ(0, runDialogueGame(host(), gorrimTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, gorrim, talks);
	}));
}

TEST_F(GorrimDialogueTest, SavedStateIsFifteenBooleans) {
	GorrimDialogueHandler gorrim;
	// One byte for each boolean, and only firstMeeting, the first of them, starts out true.
	EXPECT_STREQ("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00", savedStateBytes(gorrim).c_str());
	// The four fields changed here sit first, third, tenth and last in the saved order, so a field
	// moved or left out shifts a 01 away from its expected place.
	gorrim.state.firstMeeting = false;
	gorrim.state.dayFiveCommentPlayed = true;
	gorrim.state.tvStationCommentPlayed = true;
	gorrim.state.sibbaKidnapCommentPlayed = true;
	EXPECT_STREQ("00 00 01 00 00 00 00 00 00 01 00 00 00 00 01", savedStateAfterReload(gorrim).c_str());
}

} // namespace
