// Mom's conversations: evidence, the greeting by the day of the first meeting, her remarks on the
// town's events, her keyword topics and her farewell by the time of day and Tobble's fate.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/mom.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays Mom's conversations as a table of talks in a town with extra people, a purse and two baby
// actions, and compares each transcript with the expected one. Helpers change the day, remove
// people or make her an old acquaintance before a talk, and checks afterwards read her own state,
// the shared values and the script flags. Rows marked false continue the game of the row above, so
// the day and the remarks already made carry down the table. A second test fixes the bytes her
// state is saved as.
class MomDialogueTest : public Testing::HostFixture {};

const char *const kPeople[] = { "FIZZWICK", "FIREMAN2", "VENNRA", "BUTCHER", "QUILLAN", "TOBBLE", "WASP_WOMAN" };

// Adds to the sample town what the rows rely on: the people gone() removes, the purse of the
// day-six row and the two actions whose music the transcripts name.
TownScriptBuilder momTown() {
	TownScriptBuilder town = SampleTown::builder();
	for (const char *name : kPeople)
		ConversationTown::npc(town, name);
	ConversationTown::object(town, "START", "S_PURSE");
	ConversationTown::action(town, "BABY_SCREAM");
	ConversationTown::action(town, "BABY_GURGLE");
	return town;
}

// The death is only queued, and the talk that follows already treats the person as gone, as the
// Tobble rows show.
void gone(DialogueBench &b, const char *name) {
	b.script().queueRuntimeNpcDeathOrMonsterfy(name, 1);
}

// Leaves just one of these three day flags set, so a row can move from DAY_3 to DAY_5 within the
// same game. DAY_6 is not cleared here; the row that needs it starts afresh and sets it in its
// flags column.
void setDay(DialogueBench &b, const char *day) {
	for (const char *d : { "DAY_2", "DAY_3", "DAY_5" })
		b.script().setRuntimeFlagValue(d, false);
	// Has to follow the loop, which clears the wanted day along with the others.
	b.script().setRuntimeFlagValue(day, true);
}

// A run action leaves two transcript entries, an apply and then a queue, both with the action's
// music. For BABY_SCREAM that is MUSIC/BABY_SCREAM.WAV in each.
Common::String ranAction(const char *tag) {
	return Common::String::format("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV, "
	                              "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV",
	                              tag, tag);
}

TEST_F(MomDialogueTest, Conversations) {
	MomDialogueHandler mom;
	const MomDialogueHandler::MomRoomDialogueState &st = mom.state;
	// A game in which she met the player on another day: the later greeting, no topic list.
	const auto met = [&](DialogueBench &) {
		// Serves as a row's setup step, after the fresh start; a reset following it would bring
		// back the introduction.
		mom.state.firstMeeting = false;
		mom.state.sameDayGreetingEnabled = true;
		mom.state.laterGreetingEnabled = true;
		// None of the rows using this sets day one, so the talk opens with 8977 and not with the
		// same-day 8263.
		mom.state.firstMeetingDay = 1;
	};
	const Common::String intro("7639 MOM 1, 7644 PC 0, 7648 MOM 2, 7652 PC 2, 7656 MOM 0, 7661 PC 0, 7665 MOM 1, "
	                           "7669 PC 2, 7674 MOM 0, 7684 MOM 0, 7773 PC 0, 7777 MOM 2, 7782 PC 0, 7787 MOM 3, "
	                           "7791 PC 2, 7795 MOM 0, topic 258");
	// This greeting leaves the topic list empty, hence the two spaces in the prompts after it,
	// unless a remark or a topic sets a list first.
	const Common::String g("8977 MOM 1, ");
	// The remark on Sibba's death when DAY_6 is not set. The day-six row has 9595 in place of 9600
	// and 9632 in place of 9615, so it spells its lines out.
	const Common::String foundDeadDay5("9590 MOM 0, 9600 PC 0, 9605 PC 3, 9611 MOM 3, 9615 MOM 3, 9620 PC 2, 9624 MOM 1");
	// Remarks on events are used up before they play: when 9302 fails, the next talk leaves it out
	// and starts with 9590. Tobble's comment, by contrast, returns in each talk after he is gone.
	// Evidence is looked at before the greeting, so its rows have neither greeting nor prompt.
	// Menu answers are taken in order: "1 1 1" in topic 331 answers menus 333, 334 and 335, while
	// "2 0" in topic 332 gives 2 at menu 333 and 0 at 334, and 335 is not reached.
	const Talk talks[] = {
		// The greeting follows the day of the first meeting.
		{ "first meeting on day two", true, "DAY_2", "", "", "", intro + ", keyword R258 -> ", Common::kNoError, -1,
		  nullptr,
		  [&](DialogueBench &b) {
			  // Taken from the DAY_2 flag. The next row is still on that day and gets 8263; the
			  // one after moves to DAY_3 and gets 8977.
			  EXPECT_EQ(2, st.firstMeetingDay);
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedMomMet));
		  } },
		{ "the same day again", false, "", "", "", "", "8263 MOM 0, topic 260, keyword R260 -> " },
		{ "another day: no topic list", false, "", "", "", "", g + "keyword  -> ", Common::kNoError, -1,
		  [](DialogueBench &b) { setDay(b, "DAY_3"); } },

		// Keyword topics, on day three.
		{ "plain topics, a silent one and an unknown word", false, "", "", "#278|#294|#311|#369|what", "",
		  g + "keyword  -> R278, 7704 PC 0, 7709 MOM 1, 7713 PC 0, 7717 MOM 0, 7721 PC 0, 7725 MOM 0, 7729 PC 0"
		      ", 7733 MOM 1, 7738 PC 0, 7742 MOM 0, topic 280, keyword R280 -> R294, 7918 PC 2, 7922 MOM 0, topic 298"
		      ", keyword R298 -> R311, 8063 PC 2, 8068 MOM 3, 8074 PC 2, 8078 MOM 2, keyword R298 -> R369"
		      ", keyword R298 -> what, 9926 MOM 1, keyword R298 -> " },
		{ "the baby topic", false, "", "", "#285", "",
		  g + "keyword  -> R285, 7804 PC 4, 7808 MOM 2, fst GRAPHIC/FST/C008A.FST, 7822 MOM 2, 7828 PC 2, " +
		      ranAction("BABY_GURGLE") + ", 7837 MOM 3, 7843 MOM 3, fst GRAPHIC/FST/C008B.FST, topic 288, keyword R288 -> " },
		{ "a failing first baby movie runs no action", false, "", "", "#285", "",
		  g + "keyword  -> R285, 7804 PC 4, 7808 MOM 2, fst GRAPHIC/FST/C008A.FST", Common::kReadingFailed, -1,
		  [](DialogueBench &b) { b.callbacks.failOnFst = "GRAPHIC/FST/C008A.FST"; } },
		{ "the wasp topic is marked after its lines, the dad topic before", false, "", "", "#289|#319", "",
		  g + "keyword  -> R289, 7872 PC 0, 7876 MOM 2, 7881 PC 0, 7885 MOM 2, topic 290, keyword R290 -> R319"
		      ", 8136 PC 0, 8140 MOM 0",
		  Common::kReadingFailed, 8140, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedMomKeywordTopicHeard));
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedMomDadTopicHeard));
		  } },
		{ "the dad topic after hearing him moan", false, "HEARD_DAD_MOAN", "", "#319", "",
		  g + "keyword  -> R319, 8136 PC 0, 8140 MOM 0, 8147 PC 0, 8152 MOM 0, topic 320, keyword R320 -> " },
		{ "the common topic before the midgame", false, "", "", "#321", "2",
		  g + "keyword  -> R321, 8161 PC 0, 8165 MOM 1, 8171 PC 0, 8175 MOM 1, menu 322 -> 2, 8197 MOM 2, 8202 PC 0"
		      ", 8206 MOM 0, topic 324, keyword R324 -> ",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedCommonTopicAsked)); } },
		{ "331 before the midgame and 347 before day five match nothing", false, "", "", "#331|#347", "",
		  g + "keyword  -> R331, 9926 MOM 1, keyword  -> R347, 9926 MOM 1, keyword  -> " },
		{ "337: the first answer keeps the list, the second replaces it", false, "", "", "#337|#338", "1 2",
		  g + "keyword  -> R337, 8439 PC 0, 8443 MOM 0, menu 339 -> 1, 8454 MOM 0, 8458 PC 0, 8462 MOM 0"
		      ", keyword  -> R338, 8439 PC 0, 8443 MOM 0, menu 339 -> 2, 8468 MOM 1, 8473 PC 0, 8477 MOM 1, topic 340"
		      ", keyword R340 -> " },
		{ "366 ends with the farewell", false, "", "", "#366", "1",
		  g + "keyword  -> R366, 9891 MOM 0, menu 367 -> 1, 9902 MOM 0, 8273 MOM 1" },
		{ "the midgame comment; 332 with no choice in menu 334; 321 after the midgame", false, "ROSA_MIDGAME_PLAYED", "",
		  "#332|#321", "2 0",
		  g + "8282 MOM 3, 8286 MOM 1, fst GRAPHIC/FST/C009.FST, 8291 PC 3, 8296 MOM 1, 8301 PC 2, 8305 MOM 0"
		      ", topic 261, keyword R261 -> R332, 8326 MOM 0, menu 333 -> 2, 8343 MOM 0, 8348 MOM 1, menu 334 -> 0"
		      ", topic 336, keyword R336 -> R321, 8532 PC 0, 8538 MOM 0, keyword R336 -> " },
		{ "331 all the way down", false, "", "", "#331", "1 1 1",
		  g + "keyword  -> R331, 8326 MOM 0, menu 333 -> 1, 8339 MOM 0, 8348 MOM 1, menu 334 -> 1, 8358 MOM 1"
		      ", 8363 PC 3, 8368 MOM 2, menu 335 -> 1, 8379 MOM 2, 8383 PC 2, 8388 MOM 1, topic 336, keyword R336 -> " },
		{ "day five: its comment, then 347 before Quillan's topic", false, "", "", "#347", "2",
		  g + "8589 MOM 1, 8594 PC 0, 8599 MOM 1, menu 274 -> 2, 8705 MOM 0, topic 275, keyword R275 -> R347"
		      ", 8669 PC 0, 8674 MOM 0, topic 348, keyword R348 -> ",
		  Common::kNoError, -1, [](DialogueBench &b) { setDay(b, "DAY_5"); } },
		{ "347 after Quillan's topic, the slashes seen", false, "IF_SAW_THE_SLASHES_ON_THE_BODY", "", "#347", "",
		  g + "keyword  -> R347, 8611 PC 0, 8616 MOM 1, 8621 PC 0, 8626 MOM 0, 8631 PC 0, 8636 MOM 1, 8644 PC 0"
		      ", 8650 MOM 2, 8655 PC 0, 8659 MOM 2, keyword  -> ",
		  Common::kNoError, -1, [](DialogueBench &b) { sharedFlag(b.shared, kSharedQuillanKeywordTopicHeard) = true; } },

		// The farewell.
		{ "at night", false, "", "", "!bye", "", g + "keyword  -> BYE, 9582 MOM 1", Common::kNoError, -1,
		  [](DialogueBench &b) { b.script().setRuntimeFlagValue("DAY_FLAG", false); } },
		{ "typed, by day, Tobble alive", false, "DAY_FLAG", "", "bYe", "", g + "keyword  -> bYe, 8273 MOM 1" },
		{ "Tobble gone: his comment every time, and no farewell line by day", false, "", "", "!escape", "2",
		  g + "9836 MOM 0, menu 273 -> 2, 9851 MOM 2, 9855 MOM 3, keyword  -> BYE", Common::kNoError, -1,
		  [](DialogueBench &b) { gone(b, "TOBBLE"); } },
		{ "again, once he was attacked", false, "TOBBLE_ATTACKED", "", "", "",
		  g + "9817 MOM 2, 9823 PC 2, 9827 MOM 0, keyword  -> " },
		{ "leaving the menu plays no farewell", false, "", "", "", "", g + "9817 MOM 2, 9823 PC 2, 9827 MOM 0, keyword  -> " },

		// Remarks on the events.
		{ "diner burned and Sibba kidnapped", true, "DINER_BURNED SIBBA_KIDNAPED", "", "", "",
		  g + "9302 MOM 0, 9431 MOM 0, menu 269 -> 0, keyword  -> ", Common::kNoError, -1, met,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "and found alive: not the kidnapping remark", true, "DINER_BURNED SIBBA_KIDNAPED SIBBA_FOUND_ALIVE", "", "",
		  "1",
		  g + "9302 MOM 0, 9268 MOM 0, 9477 MOM 0, 9481 PC 0, 9485 MOM 2, 9489 PC 2, 9493 MOM 2, 9497 PC 2, 9501 MOM 2"
		      ", menu 270 -> 1, 9514 MOM 2, 9518 MOM 2, 9524 PC 0, 9528 MOM 2, keyword  -> ",
		  Common::kNoError, -1, met,
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard)); } },
		{ "after Vennra's scene, found dead", true, "DINER_BURNED SIBBA_FOUND_DEAD", "", "", "2",
		  g + "9302 MOM 0, 9309 MOM 1, menu 262 -> 2, 9327 MOM 1, " + foundDeadDay5 + ", keyword  -> ", Common::kNoError,
		  -1, [&](DialogueBench &b) {
			  met(b);
			  // With the scene played, 9309, menu 262 and its answer come between the diner and
			  // Sibba remarks; the talk after the failing remark below goes without them.
			  sharedFlag(b.shared, kSharedVennraSuicideScenePlayed) = true;
		  } },
		{ "found dead on day six, with her purse, Vennra gone", true, "SIBBA_FOUND_DEAD DINER_BURNED DAY_6", "", "", "",
		  g + "9302 MOM 0, 9590 MOM 0, 9595 PC 0, 9605 PC 3, 9611 MOM 3, 9632 MOM 0, 8872 MOM 3, 8881 MOM 3, topic 276"
		      ", keyword R276 -> ",
		  Common::kNoError, -1, [&](DialogueBench &b) {
			  // Three conditions meet in one talk: DAY_6 from the flags column, the purse in the
			  // inventory and Vennra's death. The talk then ends its remarks with 8872 and 8881
			  // and gets topic list 276.
			  met(b);
			  b.script().addRuntimeObjectToInventory("S_PURSE");
			  gone(b, "VENNRA");
		  } },
		{ "the television station, first answer", true, "BURNED_TV_STATION", "", "", "1",
		  g + "8736 MOM 2, 8741 PC 0, 8746 MOM 2, menu 263 -> 1, 8759 MOM 2, 8766 MOM 3, " + ranAction("BABY_SCREAM") +
		      ", 8782 MOM 0, fst GRAPHIC/FST/C010.FST, 8818 MOM 1, 8791 MOM 2, 8822 PC 4, 8827 MOM 1, 8834 PC 3"
		      ", 8838 MOM 0, 8842 MOM 2, 8851 MOM 0, keyword  -> ",
		  Common::kNoError, -1, met },
		{ "its movie fails after the scream was queued", true, "BURNED_TV_STATION", "", "", "",
		  g + "8736 MOM 2, 8741 PC 0, 8746 MOM 2, menu 263 -> 0, 8766 MOM 3, " + ranAction("BABY_SCREAM") +
		      ", 8782 MOM 0, fst GRAPHIC/FST/C010.FST",
		  Common::kReadingFailed, -1, [&](DialogueBench &b) {
			  met(b);
			  // The movie fails after the scream was applied and queued, and neither is taken
			  // back: both entries stay in the transcript, followed by 8782 and the movie itself.
			  b.callbacks.failOnFst = "GRAPHIC/FST/C010.FST";
		  } },
		{ "many events and deaths at once, in her order", true,
		  "BOLT_OF_CLOTH_TAKEN SCRATCHED_PIBBLE BARBER_POLE_STOLEN PC_ESCAPED_JAIL ROSALIND_IS_DEAD", "", "", "",
		  g + "9203 MOM 1, 9211 MOM 1, 9217 MOM 1, 9229 MOM 2, 9248 MOM 1, 9256 PC 0, 9260 MOM 0, 9365 MOM 0, 9371 PC 0"
		      ", 9375 MOM 0, 9779 MOM 0, 9799 MOM 2, 9803 PC 0, 9807 MOM 3, 9865 MOM 1, 8572 MOM 3, 8576 PC 0"
		      ", 8580 MOM 2, keyword  -> ",
		  Common::kNoError, -1, [&](DialogueBench &b) {
			  met(b);
			  // Who is gone matters for the other remarks too: with nobody gone, the cloth alone
			  // gets 9238, a line that is absent here. The next row keeps these flags and deaths
			  // and still expects only the greeting.
			  for (const char *name : { "FIZZWICK", "BUTCHER", "QUILLAN", "WASP_WOMAN" })
				  gone(b, name);
		  } },
		{ "none of them twice", false, "", "", "", "", g + "keyword  -> " },
		{ "the cloth with both firemen's neighbours alive", true, "BOLT_OF_CLOTH_TAKEN", "", "", "",
		  g + "9238 MOM 1, keyword  -> ", Common::kNoError, -1, met },
		{ "a failing remark", true, "DINER_BURNED SIBBA_FOUND_DEAD", "", "", "", g + "9302 MOM 0", Common::kReadingFailed,
		  9302, met },
		{ "is not made again; the next ones are", false, "", "", "", "", g + foundDeadDay5 + ", keyword  -> " },

		// Evidence ends the conversation, even at the first meeting.
		{ "the deed, any letter case", true, "", "tv_deed", "", "", "9090 MOM 1", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // Showing her an item does not count as meeting her, so the introduction is still
			  // due.
			  EXPECT_TRUE(st.firstMeeting);
			  // Accepted evidence leaves two records, this shared value and the script flag below,
			  // and the handler has to write both.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
		{ "a ledger without both", true, "", "LEDGER", "", "", "9932 MOM 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Refused with 9932, the answer a shovel gets, so neither record is written. The
			  // next row adds HAVE_BOTH_LEDGERS and the same item is accepted.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "", "8992 MOM 2, 8998 PC 2, 9003 MOM 1, 9009 PC 0, 9013 MOM 1" },
		{ "the checkbook photocopy", true, "", "CHECKBOOK_PHOTOCOPY", "", "", "8983 MOM 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown)); } },
		{ "the casket photocopy", true, "", "CASKET_PHOTOCOPY", "", "", "9019 PC 0, 9023 MOM 1, 9028 PC 0, 9032 MOM 0" },
		{ "the photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "9116 MOM 2, 9120 PC 0, 9125 MOM 0",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown)); } },
		{ "the photocopy of the photo of two is no evidence", true, "", "PHOTO_OF_OAKHURST_PEMMARD_PHOTOCOPY", "", "",
		  "9932 MOM 2", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown)); } },
		{ "anything else", true, "", "SHOVEL", "", "", "9932 MOM 2" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), momTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, mom, talks);
	}));
}

TEST_F(MomDialogueTest, SavedStateIsTwentyFourBytes) {
	MomDialogueHandler mom;
	// A new handler has just the first byte set, the first-meeting flag. The day in the fourth
	// byte starts at 0.
	EXPECT_STREQ("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", savedStateBytes(mom).c_str());
	mom.state.firstMeeting = false;
	mom.state.sameDayGreetingEnabled = true;
	mom.state.laterGreetingEnabled = true;
	// A number among flags: it takes one byte, the fourth, and is saved as 02.
	mom.state.firstMeetingDay = 2;
	// The eighth byte.
	mom.state.rosaMidgameCommentPlayed = true;
	// The last of the 24 bytes, so a state cut short on saving or loading would show.
	mom.state.daySixCommentPlayed = true;
	EXPECT_STREQ("00 01 01 02 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01",
	             savedStateAfterReload(mom).c_str());
}

} // namespace
