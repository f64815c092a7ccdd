// Wickley's conversations, with Drummel at his side: every kind of evidence, the introduction,
// six one-time remarks and the keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/wickley.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class WickleyDialogueTest : public Testing::HostFixture {};

// The sample town with one more flag, which the first talk of the table names among the flags it
// needs set.
TownScriptBuilder wickleyTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::flag(town, "ROSA_MIDGAME_PLAYED");
	return town;
}

// Builds the check for accepted evidence: the shared value must be 1 and the script flag set. The
// closure copies its captures, so it may outlive this call, but of the flag name it copies just
// the pointer; pass a string literal, as the rows do.
std::function<void(DialogueBench &)> recorded(SharedDialogueValue value, const char *flag) {
	return [value, flag](DialogueBench &b) {
		EXPECT_EQ(1, sharedValue(b.shared, value));
		EXPECT_TRUE(b.script().getFlagValue(flag));
	};
}

// Opening of a talk once the introduction is over. The rows append what follows it, so it carries
// no trailing comma.
const Common::String kMet("topic 453, 3685 WICKLEY 2");

TEST_F(WickleyDialogueTest, Conversations) {
	// One handler serves the whole table, so one-time remarks stay used up from one row to the
	// next unless a row starts afresh.
	WickleyDialogueHandler wickley;
	const WickleyDialogueHandler::WickleyRoomDialogueState &st = wickley.state;
	const Talk talks[] = {
		{ "introduction and six remarks; his portrait back after Drummel's last words", true,
		  "ROSA_MIDGAME_PLAYED SCRATCHED_PIBBLE BARBER_POLE_STOLEN DINER_BURNED BURNED_TV_STATION SIBBA_KIDNAPED", "", "",
		  "",
		  "topic 453, 3532 WICKLEY 1, 3538 DRUMMEL 0, 3542 WICKLEY 0, 3555 WICKLEY 1, 3755 WICKLEY 3, 3763 DRUMMEL 0, "
		  "3767 WICKLEY 1, 3778 WICKLEY 2, 3785 WICKLEY 2, 3794 WICKLEY 3, 3805 WICKLEY 2, 3813 WICKLEY 0, "
		  "3818 DRUMMEL 1, 3823 WICKLEY 0, 3828 DRUMMEL 3, portrait WICKLEY 0, 3834 WICKLEY 3, 3843 DRUMMEL 3, "
		  "portrait WICKLEY 0, keyword R453 -> ",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "next: the short greeting, no remark, the topics, farewell 465", false, "", "",
		  "#455|#459|#457|#462|xyz|#465", "",
		  kMet + ", keyword R453 -> R455, 3566 WICKLEY 0, fst GRAPHIC/FST/C093.FST, 3577 WICKLEY 0, 3584 DRUMMEL 1, "
		         "3588 WICKLEY 2, topic 456, keyword R456 -> R459, 3612 WICKLEY 0, 3620 PC 0, 3624 WICKLEY 1, "
		         "fst GRAPHIC/FST/C094.FST, 3635 WICKLEY 0, 3641 DRUMMEL 0, 3646 WICKLEY 2, 3654 WICKLEY 1, "
		         "3659 WICKLEY 0, keyword R456 -> R457, 3599 WICKLEY 0, topic 458, keyword R458 -> R462, "
		         "3668 WICKLEY 2, topic 464, keyword R464 -> xyz, 3691 WICKLEY 0, keyword R464 -> R465, 3679 WICKLEY 0" },
		{ "the bye entry is a farewell", false, "", "", "!bye", "", kMet + ", keyword R453 -> BYE, 3679 WICKLEY 0" },
		{ "so is line 454", false, "", "", "#454", "", kMet + ", keyword R453 -> R454, 3679 WICKLEY 0" },
		{ "a failing remark: no portrait, not offered again", true, "BURNED_TV_STATION", "", "", "",
		  kMet + ", 3813 WICKLEY 0, 3818 DRUMMEL 1, 3823 WICKLEY 0, 3828 DRUMMEL 3", Common::kReadingFailed, 3828,
		  [&](DialogueBench &) { wickley.state.firstMeeting = false; },
		  [&](DialogueBench &) { EXPECT_TRUE(st.tvStationCommentPlayed); } },
		{ "  (the next conversation)", false, "", "", "", "", kMet + ", keyword R453 -> " },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "3703 WICKLEY 1", Common::kNoError, -1,
		  nullptr, recorded(kSharedOakhurstPemmardPhotoShown, "SHOWN_PHOTO_OF_OAKHURST_PEMMA") },
		{ "casket photo before Quillan's late topic: one line", true, "", "CASKET_PHOTO", "", "", "3710 WICKLEY 0",
		  Common::kNoError, -1, nullptr, recorded(kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN") },
		{ "casket photo after it: two more", true, "", "CASKET_PHOTO", "", "", "3710 WICKLEY 0, 3716 PC 0, 3720 WICKLEY 0",
		  Common::kNoError, -1, [](DialogueBench &b) { sharedFlag(b.shared, kSharedQuillanLateTopicHeard) = true; },
		  recorded(kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN") },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER2", "", "", "3726 WICKLEY 0", Common::kNoError, -1, nullptr,
		  recorded(kSharedLedgersShown, "SHOWN_LEDGERS_TO_ANYONE_OTH") },
		{ "a ledger alone: the refusal", true, "", "LEDGER2", "", "", "3697 WICKLEY 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // A refusal must leave both records untouched. LEDGER2 is the same object as in the
			  // row before; what differs is that HAVE_BOTH_LEDGERS is not set here.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "checkbook", true, "", "CHECKBOOK", "", "", "3733 WICKLEY 0, 3737 PC 0, 3741 WICKLEY 1", Common::kNoError, -1,
		  nullptr, recorded(kSharedBlackmailEvidenceShown, "SHOWN_EVIDENCE_OF_BLACKMAIL") },
		{ "deed photocopy", true, "", "TV_DEED_PHOTOCOPY", "", "", "3748 WICKLEY 1", Common::kNoError, -1, nullptr,
		  recorded(kSharedSheriffOwnsEvidenceShown, "SHOWN_EVIDENCE_SHERIFF_OWNS") },
		{ "anything else: the refusal", true, "", "BAT", "", "", "3697 WICKLEY 2" },
	};
	// The table needs the extended town, not the plain sample: the flag ROSA_MIDGAME_PLAYED is
	// added there.
	ASSERT_EQ(0, runDialogueGame(host(), wickleyTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, wickley, talks);
	}));
}

// Fixes the layout of the saved state: one byte for each boolean, first the pending introduction,
// then the six remarks. Changing the order or the number of fields changes these strings.
TEST_F(WickleyDialogueTest, SavedStateIsSevenBooleans) {
	WickleyDialogueHandler wickley;
	EXPECT_STREQ("01 00 00 00 00 00 00", savedStateBytes(wickley).c_str());
	wickley.state.firstMeeting = false;
	// Two remarks that are not neighbours are marked, the third byte and the seventh, so fields
	// written in the wrong order would give a different string.
	wickley.state.scratchedPibbleCommentPlayed = true;
	wickley.state.sibbaKidnapCommentPlayed = true;
	EXPECT_STREQ("00 00 01 00 00 00 01", savedStateAfterReload(wickley).c_str());
}

} // namespace
