// Tobble's conversations: the newspaper, the sneakers for the broom key, the evidence he only
// takes note of, and the closing line by the day's paper.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/tobble.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class TobbleDialogueTest : public Testing::HostFixture {};

// Presenting the newspaper runs ACTV_HOUSE_EXIT, so the town needs that action besides the three
// objects that change hands.
TownScriptBuilder tobbleTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::object(town, "RAH", "NEWSPAPER");
	ConversationTown::object(town, "RAH", "SNEAKERS");
	ConversationTown::object(town, "RAH", "BROOMKEY");
	ConversationTown::action(town, "ACTV_HOUSE_EXIT");
	return town;
}

// Rows that expect him to take an object call this first; otherwise a check that it is gone could
// pass with nothing taken.
void carry(DialogueBench &b, const char *object) {
	b.script().addRuntimeObjectToInventory(object);
}

void expectTraded(DialogueBench &b) {
	EXPECT_TRUE(b.script().isObjectInInventory("BROOMKEY"));
	EXPECT_FALSE(b.script().isObjectInInventory("SNEAKERS"));
}

TEST_F(TobbleDialogueTest, Conversations) {
	TobbleDialogueHandler tobble;
	const TobbleDialogueHandler::TobbleRoomDialogueState &st = tobble.state;
	// Heard once per handler state: paperPreludePlayed remembers it, so the second newspaper goes
	// straight from the action to the random line.
	const Common::String prelude("19020 TOBBLE 1, 19026 PC 0");
	// Running the action leaves two entries, the apply and the queue, and both come before the
	// prelude.
	const Common::String action("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/ACTV_HOUSE_EXIT.WAV, "
	                            "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/ACTV_HOUSE_EXIT.WAV");
	// Rows with false build on the ones above. The sneaker trade lists no flags and still closes
	// with 19163, because PAPER_CHK_3 is left from the previous row; the key won in that trade is
	// what makes the next row "both carried". Reordering the rows would change their transcripts.
	const Talk talks[] = {
		{ "first plain talk: prelude, menus, no sneakers to offer", true, "", "", "", "1 1 1",
		  prelude + ", 19032 TOBBLE 0, menu 245 -> 1, 19043 TOBBLE 2, 19051 TOBBLE 0, 19056 PC 0, 19060 TOBBLE 0"
		            ", 19066 TOBBLE 0, menu 246 -> 1, 19078 TOBBLE 1, 19082 PC 0, 19086 TOBBLE 1, menu 247 -> 1"
		            ", 19110 TOBBLE 0, 19114 PC 0, 19118 TOBBLE 2, 19256 TOBBLE 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The talk sets these two itself, since the row lists no flags. The closing line
			  // follows the latest paper: PAPER_CHK_1 gives 19256, PAPER_CHK_3 gives 19163 and
			  // PAPER_CHK_4 gives 19170.
			  EXPECT_TRUE(b.script().getFlagValue("PAPER_CHK_1"));
			  EXPECT_TRUE(b.script().getFlagValue("GIVEN_PAPER_TODAY"));
		  } },
		{ "later: only the paper line, the latest paper wins", false, "PAPER_CHK_2 PAPER_CHK_3", "", "", "",
		  "19163 TOBBLE 2" },
		{ "carrying the sneakers without the key: prompt 248 and the trade", false, "", "", "", "1 1",
		  "19139 TOBBLE 0, menu 248 -> 1, 19078 TOBBLE 1, 19082 PC 0, 19086 TOBBLE 1, menu 247 -> 1, 19102 TOBBLE 1"
		  ", 19163 TOBBLE 2",
		  Common::kNoError, -1, [](DialogueBench &b) { carry(b, "SNEAKERS"); }, expectTraded },
		{ "sneakers and key both carried: one paper line", false, "PAPER_CHK_4", "", "", "", "19170 TOBBLE 2",
		  Common::kNoError, -1, [](DialogueBench &b) { carry(b, "SNEAKERS"); } },
		{ "prompt declined", true, "", "", "", "0 2", prelude + ", 19032 TOBBLE 0, menu 245 -> 0, 19051 TOBBLE 0"
		                                                         ", 19056 PC 0, 19060 TOBBLE 0, 19066 TOBBLE 0"
		                                                         ", menu 246 -> 2, 19132 TOBBLE 0, 19256 TOBBLE 0" },
		{ "a failing first line keeps the paper flags unset", true, "", "", "", "", prelude + ", 19032 TOBBLE 0",
		  Common::kReadingFailed, 19032, nullptr,
		  [&](DialogueBench &b) {
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_TRUE(st.paperPreludePlayed);
			  EXPECT_FALSE(b.script().getFlagValue("PAPER_CHK_1"));
		  } },

		{ "newspaper", true, "", "NEWSPAPER", "", "", action + ", " + prelude + ", random 1 -> 1, 19019 TOBBLE 1",
		  Common::kNoError, -1,
		  [](DialogueBench &b) {
			  carry(b, "NEWSPAPER");
			  b.callbacks.randomAnswers.push_back(1);
		  },
		  [&](DialogueBench &b) {
			  EXPECT_FALSE(b.script().isObjectInInventory("NEWSPAPER"));
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_TRUE(b.script().getFlagValue("PAPER_CHK_1"));
		  } },
		{ "the second newspaper: no prelude", false, "", "newspaper", "", "", action + ", random 1 -> 0, 19148 TOBBLE 0",
		  Common::kNoError, -1, [](DialogueBench &b) { carry(b, "NEWSPAPER"); } },
		{ "a failing newspaper line", true, "", "NEWSPAPER", "", "", action + ", " + prelude + ", random 1 -> 0, 19148 TOBBLE 0",
		  Common::kReadingFailed, 19148, nullptr,
		  [&](DialogueBench &b) {
			  // The order differs from the plain talk: here firstMeeting and PAPER_CHK_1 change
			  // only after the line has succeeded, while GIVEN_PAPER_TODAY is set before it.
			  EXPECT_TRUE(st.firstMeeting);
			  EXPECT_FALSE(b.script().getFlagValue("PAPER_CHK_1"));
			  EXPECT_TRUE(b.script().getFlagValue("GIVEN_PAPER_TODAY"));
		  } },

		{ "photo of two: recorded without the flag", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "19192 TOBBLE 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // He marks the photo in the shared values and leaves the town flag alone, whereas
			  // Tassel's row for the same object expects both.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "corpse photo", true, "", "CASKET_PHOTO", "", "",
		  "19200 TOBBLE 0, 19204 PC 0, 19208 TOBBLE 0, 19212 PC 0, 19216 TOBBLE 0, 19221 PC 0, 19225 TOBBLE 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "blackmail photocopy", true, "", "NOTE_PHOTOCOPY", "", "",
		  "19233 TOBBLE 0, 19237 PC 0, 19241 TOBBLE 0, 19245 PC 0, 19249 TOBBLE 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown)); } },
		{ "a ledger without both", true, "", "LEDGER", "", "", "19186 TOBBLE 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "he has no deed group", true, "", "TV_DEED", "", "", "19186 TOBBLE 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown)); } },
		{ "sneakers presented: traded", true, "", "SNEAKERS", "", "", "19102 TOBBLE 1", Common::kNoError, -1,
		  [](DialogueBench &b) { carry(b, "SNEAKERS"); }, expectTraded },
		{ "a failing trade line keeps the sneakers", true, "", "SNEAKERS", "", "", "19102 TOBBLE 1",
		  Common::kReadingFailed, 19102, [](DialogueBench &b) { carry(b, "SNEAKERS"); },
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().isObjectInInventory("SNEAKERS")); } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), tobbleTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, tobble, talks);
	}));
}

TEST_F(TobbleDialogueTest, SavedStateIsTwoBooleans) {
	TobbleDialogueHandler tobble;
	// The bytes are firstMeeting, then paperPreludePlayed. Both are flipped before the reload
	// below, so the string has to come back as 00 01 and a lost or swapped field would show.
	EXPECT_STREQ("01 00", savedStateBytes(tobble).c_str());
	tobble.state.firstMeeting = false;
	tobble.state.paperPreludePlayed = true;
	EXPECT_STREQ("00 01", savedStateAfterReload(tobble).c_str());
}

} // namespace
