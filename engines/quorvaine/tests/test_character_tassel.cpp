// Tassel's conversations: the scene outside the burned station, his answers to evidence, the
// introduction with the autograph, the kidnapping remark that only the first teller gives, and
// the keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/tassel.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class TasselDialogueTest : public Testing::HostFixture {};

TownScriptBuilder tasselTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::object(town, "RAH", "AUTOGRAPH");
	return town;
}

void expectAutograph(DialogueBench &b) {
	EXPECT_TRUE(b.script().isObjectInInventory("AUTOGRAPH"));
}

const Common::String kIntro("1143 TASSEL 1, fst GRAPHIC/FST/C063A.FST, 1157 TASSEL 1, 1161 PC 0, "
                            "fst GRAPHIC/FST/C063B.FST, 1179 TASSEL 1, menu 673 -> ");
// The opening once firstMeeting is false. Topic 677 set here is what the later keyword prompts
// show as R677.
const Common::String kMet("1231 TASSEL 0, topic 677");
const Common::String kKidnap("1389 TASSEL 3, fst GRAPHIC/FST/C063D.FST, 1407 TASSEL 0, menu 675 -> ");

TEST_F(TasselDialogueTest, Conversations) {
	TasselDialogueHandler tassel;
	// A reference, not a copy, so the check lambdas see the handler's state as the talk left it.
	const TasselDialogueHandler::TasselRoomDialogueState &st = tassel.state;
	// Has to run after a row's fresh start, which sets firstMeeting back to true and would bring
	// the introduction back.
	auto met = [&](DialogueBench &) { tassel.state.firstMeeting = false; };
	// One handler serves the whole table, so row order matters. A row with true in the second
	// column starts over: the introduction plays again although an earlier row used it up. A row
	// with false carries on from the one above, which is why the "told once" row gets no second
	// kidnapping remark. A -1 stands where no line is made to fail.
	const Talk talks[] = {
		{ "outside the burned station, whatever is presented", true, "BURNED_TV_STATION", "NOTE", "", "",
		  "1446 TASSEL_TV_OUT 3, 1451 PC 4, 1455 TASSEL_TV_OUT 3", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // The scene outside the station does not use up the introduction, and the NOTE
			  // presented there is not recorded as shown: the burned station is dealt with before
			  // any evidence.
			  EXPECT_TRUE(st.firstMeeting);
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
		  } },
		{ "outside the station after Tamsk burned it", true, "BURNED_TV_STATION TAMSK_BURNED_TV", "", "", "",
		  "1446 TASSEL_TV_OUT 3, 1455 TASSEL_TV_OUT 3" },
		{ "first meeting answered 1: the autograph; the bye entry ends", true, "", "", "!bye", "1",
		  kIntro + "1, 1189 TASSEL 1, topic 677, keyword R677 -> BYE, 1249 TASSEL 1", Common::kNoError, -1, nullptr,
		  expectAutograph },
		{ "later: 682 brings the menu back, others get the no-match line, 678 ends", false, "", "", "#682|xyz|#678", "",
		  kMet + ", keyword R677 -> R682, keyword R677 -> xyz, 1237 TASSEL 0, keyword R677 -> R678, 1249 TASSEL 1" },
		{ "first meeting answered 2, then the kidnapping answered 2 gives the autograph", true, "SIBBA_KIDNAPED", "", "",
		  "2 2",
		  kIntro + "2, 1193 TASSEL 0, 1198 TASSEL 0, " + kKidnap + "2, 1422 TASSEL 1, 1189 TASSEL 1, topic 677, "
		           "keyword R677 -> ",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  expectAutograph(b);
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard));
		  } },
		{ "  (told once: not again)", false, "", "", "", "", kMet + ", keyword R677 -> " },
		{ "somebody else told of the kidnapping first", true, "SIBBA_KIDNAPED", "", "", "", kMet + ", keyword R677 -> ",
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  tassel.state.firstMeeting = false;
			  // The shared fact alone holds the remark back, although SIBBA_KIDNAPED is set for
			  // this row.
			  sharedFlag(b.shared, kSharedSibbaKidnappingHeard) = true;
		  } },
		{ "the kidnapping answered 1", true, "SIBBA_KIDNAPED", "", "", "1",
		  "1231 TASSEL 0, " + kKidnap + "1, 1417 TASSEL 0, 1426 TASSEL 0, fst GRAPHIC/FST/C063E.FST, topic 677, "
		                                "keyword R677 -> ",
		  Common::kNoError, -1, met },
		{ "keyword 680 answered 1 ends with 1319", true, "", "", "#680", "1",
		  kMet + ", keyword R677 -> R680, 1255 TASSEL 2, menu 681 -> 1, 1266 TASSEL 0, 1273 PC 0, 1278 TASSEL 2, "
		         "fst GRAPHIC/FST/C101.FST, 1279 TASSEL 2, 1292 PC 0, 1297 TASSEL 1, 1319 TASSEL 0",
		  Common::kNoError, -1, met },
		{ "keyword 679 answered 2", true, "", "", "#679", "2",
		  kMet + ", keyword R677 -> R679, 1255 TASSEL 2, menu 681 -> 2, 1303 TASSEL 1, 1308 PC 0, 1313 TASSEL 1, "
		         "1319 TASSEL 0",
		  Common::kNoError, -1, met },
		{ "keyword 679 unanswered", true, "", "", "#679", "0",
		  kMet + ", keyword R677 -> R679, 1255 TASSEL 2, menu 681 -> 0, 1319 TASSEL 0", Common::kNoError, -1, met },
		{ "a failing autograph line: the autograph stays given", true, "", "", "", "1", kIntro + "1, 1189 TASSEL 1",
		  Common::kReadingFailed, 1189, nullptr, expectAutograph },
		{ "a failing kidnapping movie: the fact stays told", true, "SIBBA_KIDNAPED", "", "", "",
		  "1231 TASSEL 0, 1389 TASSEL 3, fst GRAPHIC/FST/C063D.FST", Common::kReadingFailed, -1,
		  [&](DialogueBench &b) {
			  tassel.state.firstMeeting = false;
			  // A movie is made to fail by its path, so the line column stays -1. The check then
			  // shows that the fact is recorded before the movie plays, not after it.
			  b.callbacks.failOnFst = "GRAPHIC/FST/C063D.FST";
		  },
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "",
		  "1325 TASSEL 0, 1331 PC 2, 1336 TASSEL 0, 1346 TASSEL 1, 1350 TASSEL 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "casket photo", true, "", "CASKET_PHOTO", "", "", "1359 TASSEL 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN")); } },
		{ "note photocopy", true, "", "NOTE_PHOTOCOPY", "", "", "1366 TASSEL 0, 1376 TASSEL 1, 1380 TASSEL 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown)); } },
		{ "both ledgers: no group of his", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "", "1243 TASSEL 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // HAVE_BOTH_LEDGERS is set, so the pair is complete; the marks are missing because
			  // he answers ledgers with 1243, the same refusal as for the deed.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "the deed: the refusal", true, "", "TV_DEED", "", "", "1243 TASSEL 1" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), tasselTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, tassel, talks);
	}));
}

TEST_F(TasselDialogueTest, SavedStateIsOneBoolean) {
	TasselDialogueHandler tassel;
	// A single byte, 01, because a new handler has firstMeeting true. Another saved field would
	// lengthen this string and change the save layout.
	EXPECT_STREQ("01", savedStateBytes(tassel).c_str());
	tassel.state.firstMeeting = false;
	EXPECT_STREQ("00", savedStateAfterReload(tassel).c_str());
}

} // namespace
