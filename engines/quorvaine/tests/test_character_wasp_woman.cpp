// The wasp woman's conversations: evidence, the introduction, the keyword topics with their
// movies and the topic line kept in her saved state.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/wasp_woman.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Adds nothing to the host fixture; the tests get their own suite name and the host() on which the
// game runs.
class WaspWomanDialogueTest : public Testing::HostFixture {};

void momTopicHeard(DialogueBench &b) {
	sharedFlag(b.shared, kSharedMomKeywordTopicHeard) = true;
}

TEST_F(WaspWomanDialogueTest, Conversations) {
	WaspWomanDialogueHandler wasp;
	// A reference, so the checks that run after a talk read the handler's state of that moment,
	// not the values it had while the table was being built.
	const WaspWomanDialogueHandler::WaspWomanRoomDialogueState &st = wasp.state;
	const Common::String introEnd("19446 WASP_WOMAN 0, 19452 PC 0, 19456 WASP_WOMAN 0, topic 768, keyword R768 -> ");
	const Common::String topic773("19505 WASP_WOMAN 0, fst GRAPHIC/FST/C027B.FST");
	// The rows share one handler and their order matters. A row with false as its second field
	// continues from the state left before it, so the third row opens without the introduction. A
	// row with true starts from the default state: after the failing movie the line is 768 again,
	// although the third row had left 781.
	const Talk talks[] = {
		{ "first meeting after Mom's topic: the player's extra line", true, "", "", "", "",
		  "19438 WASP_WOMAN 1, 19442 PC 0, " + introEnd, Common::kNoError, -1, momTopicHeard,
		  [&](DialogueBench &) { EXPECT_EQ(768, st.topicLineId); } },
		{ "first meeting before it", true, "", "", "", "", "19438 WASP_WOMAN 1, " + introEnd },
		{ "later: no topic list; the topics, 773 without a menu, 782 silent, 769 ends silently", false, "", "",
		  "#770|#773|#776|#778|#780|#782|xyz|#769", "",
		  "19438 WASP_WOMAN 0, keyword  -> R770, 19466 WASP_WOMAN 0, 19475 PC 0, 19479 WASP_WOMAN 2, "
		  "fst GRAPHIC/FST/C027A.FST, 19493 WASP_WOMAN 1, 19497 WASP_WOMAN 1, topic 772, keyword R772 -> R773, " +
		      topic773 +
		      ", keyword R772 -> R776, 19559 WASP_WOMAN 0, topic 777, keyword R777 -> R778, 19572 WASP_WOMAN 1, "
		      "19583 WASP_WOMAN 1, topic 779, keyword R779 -> R780, 19589 WASP_WOMAN 0, 19595 WASP_WOMAN 1, "
		      "19599 WASP_WOMAN 2, topic 781, keyword R781 -> R782, keyword R781 -> xyz, 19610 WASP_WOMAN 0, "
		      "keyword R781 -> R769",
		  Common::kNoError, -1, nullptr, [&](DialogueBench &) { EXPECT_EQ(781, st.topicLineId); } },
		{ "after Mom's topic 773 offers menu 775; the bye entry ends silently", false, "", "", "#773|#773|!bye", "1 2",
		  "19438 WASP_WOMAN 0, keyword  -> R773, " + topic773 + ", menu 775 -> 1, 19533 WASP_WOMAN 1, "
		  "19539 WASP_WOMAN 1, 19543 WASP_WOMAN 2, keyword  -> R773, " + topic773 + ", menu 775 -> 2, "
		  "19550 WASP_WOMAN 2, keyword  -> BYE",
		  Common::kNoError, -1, momTopicHeard },
		{ "a failing movie assigns no topic list", true, "", "", "#770", "",
		  "19438 WASP_WOMAN 0, keyword  -> R770, 19466 WASP_WOMAN 0, 19475 PC 0, 19479 WASP_WOMAN 2, "
		  "fst GRAPHIC/FST/C027A.FST",
		  Common::kReadingFailed, -1,
		  [&](DialogueBench &b) {
			  // The preparation runs after the state was set back, so the introduction has to be
			  // switched off here for keyword 770 to be answered from the later greeting. Topic
			  // 772 would be assigned after the movie; the failure comes first and 768 stays.
			  wasp.state.firstMeeting = false;
			  b.callbacks.failOnFst = "GRAPHIC/FST/C027A.FST";
		  },
		  [&](DialogueBench &) { EXPECT_EQ(768, st.topicLineId); } },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "",
		  "19622 WASP_WOMAN 0, 19630 WASP_WOMAN 1, 19634 PC 0, 19638 WASP_WOMAN 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Evidence is recorded twice, as a number in the shared state and as a flag in the
			  // script. The flag's name has to be spelled exactly as here, ending in PEMMA.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "casket photo", true, "", "CASKET_PHOTO", "", "", "19645 WASP_WOMAN 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown)); } },
		{ "note photocopy", true, "", "NOTE_PHOTOCOPY", "", "", "19651 WASP_WOMAN 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		  } },
		{ "both ledgers: no group of hers", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "", "19616 WASP_WOMAN 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "the deed: the refusal", true, "", "TV_DEED", "", "", "19616 WASP_WOMAN 0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, wasp, talks);
	}));
}

TEST_F(WaspWomanDialogueTest, SavedStateIsABooleanAndALittleEndianLine) {
	WaspWomanDialogueHandler wasp;
	EXPECT_STREQ("01 00 03 00 00", savedStateBytes(wasp).c_str());
	wasp.state.firstMeeting = false;
	wasp.state.topicLineId = 781;
	EXPECT_STREQ("00 0d 03 00 00", savedStateAfterReload(wasp).c_str());
}

} // namespace
