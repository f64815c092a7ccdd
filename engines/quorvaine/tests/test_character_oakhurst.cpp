// Oakhurst's conversations: the scene when he is caught with Pemmard (and the bat for the
// photograph), his answers to evidence, the greeting, his remarks and the keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/oakhurst.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Runs Oakhurst's handler through a table of conversations and compares transcripts, errors,
// script flags, shared values and inventory. The rows show which branch wins: being caught with
// Pemmard comes before a presented object, and a presented object before the introduction or
// greeting. After the greeting come the remarks whose conditions hold, then the keyword topics.
// The handler is shared by all rows, so a row marked false relies on what the row before it left
// in its state. A separate test pins the saved bytes.
class OakhurstDialogueTest : public Testing::HostFixture {};

// The photograph and the bat must exist as objects, because the scene with the photograph moves
// one into the inventory and hides the other. The two actions belong to the broom and the air-raid
// story.
TownScriptBuilder oakhurstTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::flag(town, "ROSA_MIDGAME_PLAYED");
	ConversationTown::object(town, "RAH", "PHOTO_OF_OAKHURST_PEMMARD");
	ConversationTown::object(town, "RAH", "BAT");
	ConversationTown::action(town, "REVERSE_BROOM");
	ConversationTown::action(town, "SOUND_AIR_RAID");
	return town;
}

Common::String action(const char *tag) {
	return Common::String::format("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV, "
	                              "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV",
	                              tag, tag);
}

// An object that cannot be found counts as not visible, so a false result alone does not prove
// that the object exists.
bool visible(const Script &script, const char *object) {
	const ObjectRecord *o = script.findRuntimeObject("", object);
	return o && o->visible;
}

// Runs before the talk. With the photograph in the inventory, answer 2 to menu 587 leads on to
// menu 588; without it the scene ends at 5215.
void carryPhoto(DialogueBench &b) {
	b.script().addRuntimeObjectToInventory("PHOTO_OF_OAKHURST_PEMMARD");
}

// The bat is an exchange: when it is given the photograph is no longer visible, and when it is not
// given the photograph stays visible. Either way the scene has run to its end, so its flag must be
// cleared.
void expectBat(DialogueBench &b, bool given) {
	EXPECT_EQ(given, b.script().isObjectInInventory("BAT"));
	EXPECT_EQ(!given, visible(b.script(), "PHOTO_OF_OAKHURST_PEMMARD"));
	EXPECT_FALSE(b.script().getFlagValue("BUSTED_SCREWING_MIDGAME"));
}

const Common::String kScene("5179 OAKHURST 2, menu 587 -> ");
// Already contains answer 2 to menu 587 and stops at the arrow of menu 588. For the answers 2 1 1
// a row therefore adds only the 1 for menu 588 and, later, the 1 for menu 589.
const Common::String kWithPhoto("5179 OAKHURST 2, menu 587 -> 2, 5193 PEMMARD 2, 5197 PC 0, 5221 PEMMARD 2, "
                                "5225 OAKHURST 0, menu 588 -> ");
const Common::String kIntro("4790 OAKHURST 1, 4800 OAKHURST 3, 4805 PC 4, 4809 OAKHURST 0, 4815 PC 0, "
                            "4819 OAKHURST 0, 4830 OAKHURST 1, 4835 PC 0, 4839 OAKHURST 0, 4875 OAKHURST 1");
// Ends by assigning topic list 592, which is why the keyword entries after it begin with R592.
const Common::String kGreeting("4997 OAKHURST 0, 5006 OAKHURST 0, topic 592");
const Common::String kTvStation("5367 OAKHURST 1, 5374 OAKHURST 1, 5382 OAKHURST 2, 5387 OAKHURST 2, "
                                "fst GRAPHIC/FST/C055.FST, 5394 OAKHURST 2");

TEST_F(OakhurstDialogueTest, Conversations) {
	OakhurstDialogueHandler oakhurst;
	const OakhurstDialogueHandler::OakhurstRoomDialogueState &st = oakhurst.state;
	auto met = [&](DialogueBench &) { oakhurst.state.firstMeeting = false; };
	// A blank keyword ends his talk without a farewell, whereas an unknown word or BYE gets 5125
	// and the talk goes on. His farewell, 4979, belongs to the topic R596 and is not followed by
	// another line.
	const Talk talks[] = {
		{ "caught: the presented object is ignored, the broom reversed", true,
		  "BUSTED_SCREWING_MIDGAME TALKING_BROOM_OAKHURST", "NOTE", "", "1",
		  kScene + "1, 5189 OAKHURST 2, " + action("REVERSE_BROOM"), Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Cleared once the scene has finished. The row that fails at 5189 expects the flag
			  // still set, so the scene can play again after an error.
			  EXPECT_FALSE(b.script().getFlagValue("BUSTED_SCREWING_MIDGAME"));
			  EXPECT_FALSE(b.script().getFlagValue("TALKING_BROOM_OAKHURST"));
			  // The presented NOTE must leave no trace, since the scene takes the place of any
			  // answer to it.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
		  } },
		{ "caught, answer 2 without the photograph", true, "BUSTED_SCREWING_MIDGAME", "", "", "2",
		  kScene + "2, 5193 PEMMARD 2, 5197 PC 0, 5206 PEMMARD 2, 5210 PEMMARD 2, 5215 OAKHURST 2", Common::kNoError,
		  -1, nullptr, [](DialogueBench &b) { EXPECT_FALSE(b.script().isObjectInInventory("BAT")); } },
		{ "with the photograph, 1 then 1: the bat", true, "BUSTED_SCREWING_MIDGAME", "", "", "2 1 1",
		  kWithPhoto + "1, 5238 OAKHURST 2, menu 589 -> 1, 5250 OAKHURST 0", Common::kNoError, -1, carryPhoto,
		  [](DialogueBench &b) { expectBat(b, true); } },
		{ "with the photograph, 1 then 2: no bat", true, "BUSTED_SCREWING_MIDGAME", "", "", "2 1 2",
		  kWithPhoto + "1, 5238 OAKHURST 2, menu 589 -> 2, 5255 OAKHURST 2, 5260 PEMMARD 2", Common::kNoError, -1,
		  carryPhoto, [](DialogueBench &b) { expectBat(b, false); } },
		{ "with the photograph, 2: the bat", true, "BUSTED_SCREWING_MIDGAME", "", "", "2 2",
		  kWithPhoto + "2, 5265 PEMMARD 2, 5269 OAKHURST 3, 5273 PEMMARD 0, 5278 OAKHURST 1", Common::kNoError, -1,
		  carryPhoto, [](DialogueBench &b) { expectBat(b, true); } },
		{ "a failing scene stays armed", true, "BUSTED_SCREWING_MIDGAME", "", "", "1", kScene + "1, 5189 OAKHURST 2",
		  Common::kReadingFailed, 5189, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("BUSTED_SCREWING_MIDGAME")); } },

		{ "the photo of himself is not recorded", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "5137 OAKHURST 2",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // He answers his own photograph with 5137 but leaves both marks unset, unlike the
			  // other evidence he recognises.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "casket photocopy in mixed case, after the slashes were seen", true, "IF_SAW_THE_SLASHES_ON_THE_BODY",
		  "Casket_PhotoCopy", "", "",
		  "5143 OAKHURST 0, 5147 PC 0, 5151 OAKHURST 2, 5156 PC 0, 5160 OAKHURST 2, fst GRAPHIC/FST/C055.FST, "
		  "5168 OAKHURST 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The slashes flag only lengthens the reply: with it 5160, a movie and 5168 follow,
			  // without it the talk stops after 5156.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "casket photo without the slashes", true, "", "CASKET_PHOTO", "", "",
		  "5143 OAKHURST 0, 5147 PC 0, 5151 OAKHURST 2, 5156 PC 0" },
		{ "a ledger alone: the refusal", true, "", "LEDGER", "", "", "5131 OAKHURST 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The same object gets six lines and a recorded value once HAVE_BOTH_LEDGERS is set.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "",
		  "5284 OAKHURST 2, 5289 PC 0, 5294 OAKHURST 1, 5303 OAKHURST 2, 5308 PC 2, 5312 OAKHURST 0", Common::kNoError,
		  -1, nullptr, [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "checkbook", true, "", "CHECKBOOK", "", "", "5319 OAKHURST 0, 5323 PC 0, 5327 OAKHURST 0, 5335 OAKHURST 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL")); } },
		{ "the deed: the refusal", true, "", "TV_DEED", "", "", "5131 OAKHURST 2" },

		{ "first meeting answered 2: the talk ends, no remark", true, "BURNED_TV_STATION", "", "", "2",
		  kIntro + ", menu 590 -> 2, 4890 OAKHURST 1", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &) {
			  // Answer 2 ends the talk before any remark is reached, so the introduction is spent
			  // but the station remark is not. The next row continues from this state and expects
			  // that remark right after the greeting.
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_FALSE(st.tvStationCommentPlayed);
		  } },
		{ "next: the greeting, the station remark; leaving the menu plays no farewell", false, "", "", "", "",
		  kGreeting + ", " + kTvStation + ", keyword R592 -> " },
		{ "first meeting answered 1, then the topics; his own farewell only", true, "", "",
		  "#597|#599|#601|#604|xyz|!bye|#596", "1",
		  kIntro + ", menu 590 -> 1, topic 591, 4886 OAKHURST 1, keyword R591 -> R597, 4906 PC 0, 4910 OAKHURST 0, "
		           "4915 PC 0, 4919 OAKHURST 0, topic 598, keyword R598 -> R599, 4928 PC 0, 4932 OAKHURST 0, "
		           "topic 600, keyword R600 -> R601, 4942 OAKHURST 0, fst GRAPHIC/FST/C053.FST, " +
		      action("SOUND_AIR_RAID") +
		      ", 4959 OAKHURST 0, fst GRAPHIC/FST/C052.FST, 4972 OAKHURST 0, topic 603, keyword R603 -> R604, "
		      "keyword R603 -> xyz, 5125 OAKHURST 0, keyword R603 -> BYE, 5125 OAKHURST 0, keyword R603 -> R596, "
		      "4979 OAKHURST 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedCommonTopicAsked));
			  // Set only when the whole story has played. The last row lets its second movie,
			  // C052, fail after 4942, C053, the siren action and 4959, and expects this mark to
			  // stay false.
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedOakhurstAirRaidStoryHeard));
		  } },
		{ "first meeting unanswered: no topic list", true, "", "", "", "0", kIntro + ", menu 590 -> 0, keyword  -> " },
		{ "day 5: all five remarks in order", true, "DAY_5 ROSA_MIDGAME_PLAYED SIBBA_KIDNAPED BURNED_TV_STATION", "", "",
		  "1 2",
		  kGreeting + ", 5012 OAKHURST 1, 5021 OAKHURST 1, menu 593 -> 1, 5032 OAKHURST 0, 5036 PC 0, "
		              "5040 OAKHURST 2, 5055 OAKHURST 1, menu 594 -> 2, 5079 OAKHURST 2, 5087 OAKHURST 2, "
		              "5093 OAKHURST 0, 5102 OAKHURST 1, 5107 PC 0, 5112 OAKHURST 0, 5119 OAKHURST 0, "
		              "5341 OAKHURST 2, " + kTvStation + ", keyword R592 -> ",
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  oakhurst.state.firstMeeting = false;
			  // Set by hand, because showing Oakhurst the photograph does not record it. Together
			  // with the flags of this row it makes all five remarks due in one talk; the answers
			  // 1 2 go to menus 593 and 594.
			  sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown) = 1;
		  },
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "  (the next conversation: none of them)", false, "", "", "", "", kGreeting + ", keyword R592 -> " },
		{ "the other answers of menus 593 and 594", true, "DAY_5 ROSA_MIDGAME_PLAYED", "", "", "2 1",
		  kGreeting + ", 5012 OAKHURST 1, 5021 OAKHURST 1, menu 593 -> 2, 5045 OAKHURST 1, 5055 OAKHURST 1, "
		              "menu 594 -> 1, 5066 OAKHURST 1, fst GRAPHIC/FST/C057.FST, keyword R592 -> ",
		  Common::kNoError, -1, met },
		{ "a failing air-raid movie: the story is not heard", true, "", "", "#601", "",
		  kGreeting + ", keyword R592 -> R601, 4942 OAKHURST 0, fst GRAPHIC/FST/C053.FST, " +
		      action("SOUND_AIR_RAID") + ", 4959 OAKHURST 0, fst GRAPHIC/FST/C052.FST",
		  Common::kReadingFailed, -1,
		  [&](DialogueBench &b) {
			  oakhurst.state.firstMeeting = false;
			  // Picks the second movie of the story, so the first one and the action after it
			  // still appear in the transcript.
			  b.callbacks.failOnFst = "GRAPHIC/FST/C052.FST";
		  },
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedOakhurstAirRaidStoryHeard)); } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), oakhurstTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, oakhurst, talks);
	}));
}

// One byte for each boolean, with firstMeeting first and the only one set in a new handler.
TEST_F(OakhurstDialogueTest, SavedStateIsSixBooleans) {
	OakhurstDialogueHandler oakhurst;
	EXPECT_STREQ("01 00 00 00 00 00", savedStateBytes(oakhurst).c_str());
	oakhurst.state.firstMeeting = false;
	oakhurst.state.sibbaKidnapCommentPlayed = true;
	oakhurst.state.tvStationCommentPlayed = true;
	// The reload must keep a cleared firstMeeting as well as two set remarks, which land in the
	// fourth and sixth bytes; falling back to the defaults would give 01 at the front.
	EXPECT_STREQ("00 00 00 01 00 01", savedStateAfterReload(oakhurst).c_str());
}

} // namespace
