// Pemmard's conversations: the lodge scene, evidence, the lodge question, remarks on the news,
// the photo confrontation and his keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/pemmard.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Drives Pemmard's dialogue handler through a table of talks and compares the transcript each one
// leaves with the expected text. One handler serves the whole table, so the order of the rows
// matters: a row marked true starts him afresh, and a row marked false goes on from what the rows
// above it left behind. Each row can set flags, present an object, feed in keywords and menu
// answers, and make one spoken line fail. Callbacks before and after a talk prepare and check the
// shared values and script flags. A second test pins the bytes of his saved state.
class PemmardDialogueTest : public Testing::HostFixture {};

// The sample town is extended with the names this table touches: the lodge rows ask for the death
// type of GRAND_MUCK, and one row puts NOTE_PHOTOCOPY into the inventory.
TownScriptBuilder pemmardTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::npc(town, "GRAND_MUCK");
	ConversationTown::object(town, "START", "NOTE_PHOTOCOPY");
	return town;
}

// Ends with topic 641, so a row that goes on to the keyword prompt expects R641 there. In the
// photo rows the confrontation follows at once and no prompt appears.
const char *const kIntro = "12121 PEMMARD 1, 12126 PC 0, 12130 PEMMARD 1, 5716 PC 0, 12142 PEMMARD 0, topic 641";
// Holds just the part common to both versions of the scene. After the photo was shown, 12768 and
// 12770 follow before the room entry; otherwise kMarked comes directly after 12766.
const char *const kLodgeScene = "12746 PEMMARD_LOG 1, 12750 PC 4, 12754 PEMMARD_LOG 0, 12762 PC 0, 12766 GRAND_MUCK 2";
// Expected at the end of a completed lodge scene. The row that breaks off at 12762 has no such
// entry.
const char *const kMarked = "queue room= state=1 current=1 restart=0 entrance= music=";

// Sets the shared count directly, as if the photo had been shown elsewhere. Presenting it to
// Pemmard would not do, because the evidence row below checks that this leaves the count at 0.
void showPhotoOfTwo(DialogueBench &b) {
	sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown) = 1;
}

TEST_F(PemmardDialogueTest, Conversations) {
	PemmardDialogueHandler pemmard;
	// A reference, not a copy, so the checks in the rows see the state as each talk left it.
	const PemmardDialogueHandler::PemmardRoomDialogueState &st = pemmard.state;
	// These are Common::String because the rows join them to literals with +, which two plain
	// character pointers do not support.
	const Common::String intro(kIntro);
	const Common::String lodge(kLodgeScene);
	const Common::String marked(kMarked);
	// Fields in order: name, fresh start, flags separated by spaces, object presented, keywords
	// separated by bars, menu answers, transcript, expected error, line that fails (-1 for none),
	// preparation, check. A keyword such as #644 picks a topic by its number and shows up as R644.
	const Talk talks[] = {
		// Meeting him, his topics, an unknown keyword and his own farewell.
		{ "first meeting", true, "", "", "#644|#654|nonsense|#643", "",
		  (intro + ", keyword R641 -> R644, 12155 PC 2, 12159 PEMMARD 0, 12160 PEMMARD 0, 12161 PEMMARD 0, topic 645"
		           ", keyword R645 -> R654, 12253 PEMMARD 0, topic 656, keyword R656 -> nonsense, 12441 PEMMARD 0"
		           ", keyword R656 -> R643, 12276 PEMMARD 0"),
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedCommonTopicAsked));
			  // Topic 644 set the list to 645 and topic 654 set it to 656. Neither the unknown
			  // word nor the farewell has a topic of its own, so R656 is still there at the end.
			  EXPECT_EQ("R656", st.topicText);
		  } },
		// The saved list is emptied: only the generic farewell, which he takes for an unknown word.
		{ "second meeting", false, "", "", "!bye", "", "12283 PEMMARD 0, keyword  -> BYE, 12441 PEMMARD 0, keyword  -> " },
		{ "three events at once, in his order", false, "DINER_BURNED SCRATCHED_PIBBLE DAY_5", "", "", "",
		  "12283 PEMMARD 0, 12301 PEMMARD 1, 12313 PEMMARD 2, 12322 PEMMARD 1, 12413 PEMMARD 3, keyword  -> " },
		{ "no event twice", false, "", "", "", "", "12283 PEMMARD 0, keyword  -> " },
		{ "a failing comment", false, "SIBBA_KIDNAPED SIBBA_FOUND_DEAD", "", "", "",
		  "12283 PEMMARD 0, 12353 PEMMARD 0, 12382 PEMMARD 0, 17947 PC 3", Common::kReadingFailed, 17947, nullptr,
		  [&](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "the failed comment is not offered again", false, "", "", "", "", "12283 PEMMARD 0, keyword  -> " },
		{ "photo confrontation, talk only under pressure", false, "", "", "", "2",
		  "12283 PEMMARD 0, 12710 PEMMARD 2, menu 642 -> 2, 12729 PEMMARD 2", Common::kNoError, -1, showPhotoOfTwo,
		  [&](DialogueBench &) { EXPECT_TRUE(st.refusesWithoutEvidence); } },
		{ "silent without pressure", false, "", "", "", "", "" },
		{ "talks while the player carries a photocopy of the note", false, "", "", "", "",
		  "12283 PEMMARD 0, keyword  -> ", Common::kNoError, -1,
		  [](DialogueBench &b) { b.script().addRuntimeObjectToInventory("NOTE_PHOTOCOPY"); } },

		{ "photo confrontation, closed for good", true, "", "", "", "1",
		  (intro + ", 12710 PEMMARD 2, menu 642 -> 1, 12721 PEMMARD 2"), Common::kNoError, -1,
		  showPhotoOfTwo },
		{ "closed", false, "", "", "", "", "" },
		{ "a failing answer leaves him talking", true, "", "", "", "1",
		  (intro + ", 12710 PEMMARD 2, menu 642 -> 1, 12721 PEMMARD 2"), Common::kReadingFailed, 12721,
		  showPhotoOfTwo, [&](DialogueBench &) { EXPECT_FALSE(st.conversationClosed); } },

		// Evidence.
		{ "the photo of him: one line, nothing recorded", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "",
		  "12447 PEMMARD 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Presenting the photo here must not count as showing it, since a count of 1 is what
			  // brings on the confrontation in the rows above.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "corpse photocopy", true, "", "casket_photocopy", "", "1", "12454 PEMMARD 0, menu 639 -> 1, 12465 PEMMARD 2",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The evidence is recorded twice, as a shared count and as a script flag, and both
			  // must change together. The object name given in lower case is recognised too.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "a ledger without both is refused", true, "", "LEDGER", "", "", "12441 PEMMARD 0", Common::kNoError, -1,
		  nullptr, [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "both ledgers, no choice", true, "HAVE_BOTH_LEDGERS", "LEDGER2", "", "", "12454 PEMMARD 0, menu 639 -> 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH")); } },
		{ "any other object", true, "", "SHOVEL", "", "", "12441 PEMMARD 0" },

		// The gas can and the lodge question.
		{ "gas can before the button was shown", true, "", "GASCAN", "", "",
		  "12495 PEMMARD 1, 12499 PC 0, 12504 PEMMARD 0, 12579 PC 0", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &) {
			  // Without the button mark the exchange ends at 12579 and menu 640 is not offered.
			  EXPECT_FALSE(st.lodgeMenuReached);
			  // Cleared because the exchange ran to its end. The next row breaks off at 12499
			  // instead, and the row after that, with no object presented, starts again at 12495.
			  EXPECT_FALSE(st.gasCanPending);
		  } },
		{ "gas can exchange fails", true, "", "GASCAN", "", "", "12495 PEMMARD 1, 12499 PC 0", Common::kReadingFailed,
		  12499 },
		{ "the pending gas can leads a plain click to the lodge question", false, "", "", "", "2",
		  "12495 PEMMARD 1, 12499 PC 0, 12504 PEMMARD 0, menu 640 -> 2, 12571 PEMMARD 1", Common::kNoError, -1,
		  [](DialogueBench &b) { sharedFlag(b.shared, kSharedTamskButtonShown) = true; },
		  [&](DialogueBench &) { EXPECT_TRUE(st.lodgeMenuReached); } },
		{ "blackmail, then the lodge question with the application and every answer heard", true, "HAVE_LODGE_APP",
		  "NOTE", "", "1",
		  "12479 PEMMARD 0, 12484 PC 0, 12488 PEMMARD 0, menu 640 -> 1, 12519 PEMMARD 0, 12523 PC 0, 12532 PEMMARD 0"
		  ", 12538 PC 0, 12543 PEMMARD 2, 12548 PEMMARD 0, 12553 PEMMARD 2",
		  Common::kNoError, -1,
		  [](DialogueBench &b) {
			  // The button mark opens the way to menu 640. The other three marks and
			  // HAVE_LODGE_APP shape the reply: with them answer 1 runs through 12523, 12532 and
			  // on to 12553, while the next row, with the button mark alone, goes from 12519 to
			  // 12528, 12560 and 12564.
			  sharedFlag(b.shared, kSharedTamskButtonShown) = true;
			  sharedFlag(b.shared, kSharedTamskButtonAnswerHeard) = true;
			  sharedFlag(b.shared, kSharedTamskLodgeAnswerHeard) = true;
			  sharedFlag(b.shared, kSharedPemmardDeedShown) = true;
		  },
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown)); } },
		{ "lodge question without the application", true, "", "CHECKBOOK", "", "1",
		  "12479 PEMMARD 0, 12484 PC 0, 12488 PEMMARD 0, menu 640 -> 1, 12519 PEMMARD 0, 12528 PEMMARD 0, 12560 PC 0"
		  ", 12564 PEMMARD 3",
		  Common::kNoError, -1, [](DialogueBench &b) { sharedFlag(b.shared, kSharedTamskButtonShown) = true; } },
		{ "the deed once the lodge question was put", false, "", "TV_DEED_PHOTOCOPY", "", "",
		  "12680 PEMMARD 0, 12684 PC 0, 12689 PEMMARD 2, 12696 PEMMARD 2, 12701 PEMMARD 2", Common::kNoError, -1,
		  nullptr,
		  [](DialogueBench &b) {
			  // This row continues the previous one, in which the lodge question was put. A
			  // finished exchange leaves the deed mark, the evidence count and the script flag
			  // set.
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedPemmardDeedShown));
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
		{ "a failing deed exchange records the evidence but not the deed talk", true, "", "TV_DEED", "", "",
		  "12680 PEMMARD 0", Common::kReadingFailed, 12680, nullptr,
		  [](DialogueBench &b) {
			  // The very first line fails here, so the two checks separate the marks: the deed
			  // mark needs the exchange to finish, the evidence count does not.
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedPemmardDeedShown));
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
		  } },

		// The lodge.
		{ "lodge scene after the photo was shown", true, "PEMMARD_IN_LODGE", "", "", "",
		  (lodge + ", 12768 GRAND_MUCK 2, 12770 PEMMARD_LOG 2, " + marked), Common::kNoError, -1,
		  showPhotoOfTwo,
		  [](DialogueBench &b) {
			  // Both effects belong to the end of the scene: the talk flag is set and GRAND_MUCK
			  // gets a death type.
			  EXPECT_TRUE(b.script().getFlagValue("PC_TALKED_TO_PEMMARD"));
			  EXPECT_FALSE(b.script().isNamedNpcDeathTypeClear("GRAND_MUCK"));
		  } },
		{ "the lodge scene plays once", false, "", "", "", "", "" },
		{ "a failing lodge scene marks nobody", true, "PEMMARD_IN_LODGE", "", "", "",
		  "12746 PEMMARD_LOG 1, 12750 PC 4, 12754 PEMMARD_LOG 0, 12762 PC 0", Common::kReadingFailed, 12762, nullptr,
		  [](DialogueBench &b) {
			  // Neither effect may be left behind by a broken scene. The following row keeps this
			  // state and expects the scene again from its first line.
			  EXPECT_FALSE(b.script().getFlagValue("PC_TALKED_TO_PEMMARD"));
			  EXPECT_TRUE(b.script().isNamedNpcDeathTypeClear("GRAND_MUCK"));
		  } },
		{ "and plays again from the start", false, "", "", "", "", (lodge + ", " + marked) },
	};
	// One bench is passed along with the one handler, so flags and shared values can carry over
	// into the rows that continue an earlier talk.
	ASSERT_EQ(0, runDialogueGame(host(), pemmardTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, pemmard, talks);
	}));
}

// A fresh handler gives 01 and thirteen zeros for the booleans, one zero that ends the empty topic
// text, and ff ff ff ff for a slot of -1. Reordering or adding a field changes these bytes and so
// the format of existing saves.
TEST_F(PemmardDialogueTest, SavedStateIsFourteenBooleansTheTopicTextAndItsSlot) {
	PemmardDialogueHandler pemmard;
	EXPECT_STREQ("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff", savedStateBytes(pemmard).c_str());
	pemmard.state.firstMeeting = false;
	pemmard.state.conversationClosed = true;
	pemmard.state.photoConfrontationDone = true;
	pemmard.state.topicText = "A/B";
	pemmard.state.topicSlot = 645;
	// The fourth and fourteenth bytes are the two booleans set above. The text A/B follows as 41
	// 2f 42 with its closing zero, and slot 645 is 0x285, written low byte first as 85 02 00 00.
	const char *const expected = "00 00 00 01 00 00 00 00 00 00 00 00 00 01 41 2f 42 00 85 02 00 00";
	EXPECT_STREQ(expected, savedStateBytes(pemmard).c_str());
	// Saving, loading and saving again must give the same bytes, which catches a loader that reads
	// the fields in another order than the writer.
	EXPECT_STREQ(expected, savedStateAfterReload(pemmard).c_str());
}

} // namespace
