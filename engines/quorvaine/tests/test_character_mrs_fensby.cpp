// Mrs Fensby's conversations: the permission to see Rosalind, her remarks, the death in her
// chair, the evidence, and the short exchanges after Rosalind's death.

#include <gtest/gtest.h>

#include "engines/engine.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/mrs_fensby.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays scripted talks with Mrs Fensby's handler and compares the recorded transcript, the
// returned error and the marks left behind with a table row. Helpers build the town, the recurring
// stretches of transcript and the screen checks. One handler serves all rows of a table, so spent
// remarks and the kind of greeting carry over, and a row marked false picks up where the row
// before it stopped; the order of the rows is therefore part of the test. The last test leaves
// conversations aside and pins the layout of the saved state.
class MrsFensbyDialogueTest : public Testing::HostFixture {};

typedef MrsFensbyDialogueHandler::MrsFensbyRoomDialogueState FensbyState;

// Rows that expect kPermission or kDeath need the two actions defined here, and the rows about the
// midgame need its flag.
TownScriptBuilder fensbyTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::flag(town, "ROSA_MIDGAME_PLAYED");
	ConversationTown::action(town, "ROSI_HALL_EXIT");
	ConversationTown::action(town, "DIE_IN_CHAIR");
	return town;
}

// Builds the two transcript entries expected from one action, apply before queue. The tag fills
// both placeholders, so DIE_IN_CHAIR gives music=MUSIC/DIE_IN_CHAIR.WAV twice.
Common::String action(const char *tag) {
	return Common::String::format("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV, "
	                              "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV",
	                              tag, tag);
}

// Paints the screen so that a row can tell whether the death scene blanked it.
void paintScreen(DialogueBench &b) {
	Graphics::Screen *screen = b.engine().getScreen();
	ASSERT_NE(nullptr, screen);
	// 7 has to differ from 0, the colour expected after blanking, or an untouched screen would
	// pass for a blanked one.
	screen->fillRect(screen->getBounds(), 7);
}

// Returns a check that runs after the talk, so colour is captured by value; the parameter itself
// is gone by then. The check samples two opposite corners, not the whole screen.
std::function<void(DialogueBench &)> expectScreen(uint32 colour) {
	return [colour](DialogueBench &b) {
		const Graphics::Screen *screen = b.engine().getScreen();
		ASSERT_NE(nullptr, screen);
		EXPECT_EQ(colour, screen->getPixel(0, 0));
		EXPECT_EQ(colour, screen->getPixel(screen->w - 1, screen->h - 1));
	};
}

// These strings are built in order of definition when the test program starts, so kPermission has
// to stay above kMet, which copies its text.
const Common::String kPermission = action("ROSI_HALL_EXIT");
// The whole death scene: three lines, a movie, then the action. Rows in which it breaks off spell
// out the part that was reached: a failure at 10429 stops after two lines, a failing movie stops
// after the fst entry.
const Common::String kDeath = "10423 MRS_FENSBY 1, 10429 PC 0, 10433 MRS_FENSBY 1, fst GRAPHIC/FST/C040.FST, " +
                              action("DIE_IN_CHAIR");
// The day greeting of story day 0, which grants the permission.
const Common::String kMet = "10285 MRS_FENSBY 1, " + kPermission;
// Follows the keyword R567. Rows cut short by an error, a quit request or the death scene end
// without it.
const Common::String kFarewell = "10622 MRS_FENSBY 0";

TEST_F(MrsFensbyDialogueTest, OrdinaryConversations) {
	MrsFensbyDialogueHandler fensby;
	const FensbyState &st = fensby.state;
	// Already introduced, and the next greeting is the day greeting.
	auto met = [&](DialogueBench &) { fensby.state.firstMeeting = false; };
	// A row gives: start afresh or not, flags to set, object presented, keyword entries split by
	// |, menu answers, expected transcript, expected error, the line that fails or -1, a step
	// before the talk and a check after it. The input #567 shows up as R567, and the R number to
	// its left is the topic list in force, blank when none was assigned. In the row with four
	// events the answers 1 1 go to menus 565 and 566 in that order.
	const Talk talks[] = {
		{ "first meeting, answer 1: topic list 562", true, "", "", "#567", "1",
		  "10022 MRS_FENSBY 1, menu 561 -> 1, 10032 MRS_FENSBY 2, 10037 PC 0, 10042 MRS_FENSBY 0, topic 562, "
		  "keyword R562 -> R567, " + kFarewell,
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &) {
			  // The next row builds on both values: with the introduction gone and the permission
			  // still pending, the second talk opens with 10240 and menu 564.
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_TRUE(st.permissionMenuPending);
		  } },
		{ "second: the permission exchange grants", false, "", "", "#567", "1",
		  "10240 MRS_FENSBY 1, menu 564 -> 1, 10250 MRS_FENSBY 1, " + kPermission + ", keyword  -> R567, " + kFarewell,
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // Granting clears the pending mark, so the third talk gets the day greeting, which
			  // sets the mark again for the fourth.
			  EXPECT_TRUE(b.script().getFlagValue("PERMISSION_TO_SEE_ROSALIND"));
			  EXPECT_FALSE(st.permissionMenuPending);
		  } },
		{ "third, day 1: the day greeting grants", false, "DAY_1", "", "#567", "",
		  "10285 MRS_FENSBY 1, " + kPermission + ", keyword  -> R567, " + kFarewell, Common::kNoError, -1, nullptr,
		  [&](DialogueBench &) { EXPECT_TRUE(st.permissionMenuPending); } },
		{ "fourth: the permission exchange again, refused", false, "", "", "#567", "2",
		  "10240 MRS_FENSBY 1, menu 564 -> 2, 10257 MRS_FENSBY 0, keyword  -> R567, " + kFarewell },
		{ "first meeting left without an answer: no topic list", true, "", "", "#567", "0",
		  "10022 MRS_FENSBY 1, menu 561 -> 0, keyword  -> R567, " + kFarewell },
		{ "day 3 after the midgame", true, "DAY_3 ROSA_MIDGAME_PLAYED", "", "#567", "",
		  "10267 MRS_FENSBY 3, 10277 MRS_FENSBY 0, keyword  -> R567, " + kFarewell, Common::kNoError, -1, met },
		{ "day 4 before the midgame", true, "DAY_4", "", "#567", "",
		  "10267 MRS_FENSBY 3, 10272 MRS_FENSBY 3, keyword  -> R567, " + kFarewell, Common::kNoError, -1, met },
		{ "four events in one conversation, in order", true,
		  "DAY_5 BURNED_TV_STATION SIBBA_KIDNAPED DINER_BURNED SIBBA_HUNG", "", "#567", "1 1",
		  "10267 MRS_FENSBY 3, 10272 MRS_FENSBY 3, 10377 MRS_FENSBY 1, 10385 MRS_FENSBY 3, 10460 MRS_FENSBY 0, "
		  "menu 565 -> 1, 10472 MRS_FENSBY 0, 10478 PC 0, 10482 MRS_FENSBY 2, 10510 MRS_FENSBY 1, "
		  "10516 MRS_FENSBY 1, 10520 MRS_FENSBY 0, menu 566 -> 1, 10534 MRS_FENSBY 0, keyword  -> R567, " + kFarewell,
		  Common::kNoError, -1, met,
		  [](DialogueBench &b) {
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard));
			  // This mark depends on the answer to menu 565; the row that answers 2 expects it to
			  // stay false.
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedMrsFensbyKidnappingTalkHeard));
		  } },
		{ "the next conversation comments on none of them", false, "", "", "#567", "",
		  "10240 MRS_FENSBY 1, menu 564 -> 0, keyword  -> R567, " + kFarewell },
		{ "kidnapping answer 2 leaves her talk unheard", true, "SIBBA_KIDNAPED", "", "#567", "2",
		  kMet + ", 10460 MRS_FENSBY 0, menu 565 -> 2, 10491 MRS_FENSBY 3, 10499 PC 0, 10503 MRS_FENSBY 2, "
		         "keyword  -> R567, " + kFarewell,
		  Common::kNoError, -1, met,
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedMrsFensbyKidnappingTalkHeard)); } },
		{ "diner answer 2: the death scene ends the talk before the menu", true, "DINER_BURNED", "", "", "2",
		  kMet + ", 10510 MRS_FENSBY 1, 10520 MRS_FENSBY 0, menu 566 -> 2, " + kDeath, Common::kNoError, -1, met },
		{ "a failing kidnapping line: not offered again, the talk unheard", true, "SIBBA_KIDNAPED", "", "", "1",
		  kMet + ", 10460 MRS_FENSBY 0, menu 565 -> 1, 10472 MRS_FENSBY 0, 10478 PC 0", Common::kReadingFailed, 10478,
		  met,
		  [&](DialogueBench &b) {
			  // The failure strikes at 10478, the middle one of the three lines after answer 1.
			  // The remark already counts as played and the kidnapping as heard, so neither waits
			  // for the branch to finish, while her talk counts as heard only if it does. Setting
			  // the first mark later would make her offer the same remark again after an error.
			  EXPECT_TRUE(st.sibbaKidnapCommentPlayed);
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedSibbaKidnappingHeard));
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedMrsFensbyKidnappingTalkHeard));
		  } },
		{ "a failing first line: the introduction is spent, the permission stays pending", true, "", "", "", "",
		  "10022 MRS_FENSBY 1", Common::kReadingFailed, 10022, nullptr,
		  [&](DialogueBench &) {
			  // Clearing firstMeeting does not wait for 10022 to succeed, so the introduction is
			  // not offered again. The pending permission survives for the next talk.
			  EXPECT_FALSE(st.firstMeeting);
			  EXPECT_TRUE(st.permissionMenuPending);
		  } },

		{ "topics; 574 grants even unanswered; empty, typed and bye entries get the no-match line", true, "", "",
		  "#568|#574|#583|#586|xyz||!bye|#567", "0",
		  kMet + ", keyword  -> R568, 10070 MRS_FENSBY 0, 10077 PC 0, 10082 MRS_FENSBY 0, 10086 PC 0, "
		         "10091 MRS_FENSBY 0, topic 569, keyword R569 -> R574, 10147 MRS_FENSBY 3, 10152 PC 0, "
		         "10156 MRS_FENSBY 2, 10160 PC 2, 10165 MRS_FENSBY 2, menu 575 -> 0, " + kPermission +
		      ", topic 576, keyword R576 -> R583, 10223 PC 0, 10227 MRS_FENSBY 1, topic 585, keyword R585 -> R586, "
		      "keyword R585 -> xyz, 10544 MRS_FENSBY 0, keyword R585 -> , 10544 MRS_FENSBY 0, keyword R585 -> BYE, "
		      "10544 MRS_FENSBY 0, keyword R585 -> R567, " + kFarewell,
		  Common::kNoError, -1, met,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedCommonTopicAsked)); } },
		{ "topics 570, 578, 581 and 574 answered 2", true, "", "", "#570|#578|#581|#574|#567", "2",
		  kMet + ", keyword  -> R570, 10101 PC 0, 10105 MRS_FENSBY 3, 10111 PC 0, 10115 MRS_FENSBY 0, topic 571, "
		         "keyword R571 -> R578, 10198 MRS_FENSBY 3, topic 579, keyword R579 -> R581, 10211 MRS_FENSBY 0, "
		         "topic 582, keyword R582 -> R574, 10147 MRS_FENSBY 3, 10152 PC 0, 10156 MRS_FENSBY 2, 10160 PC 2, "
		         "10165 MRS_FENSBY 2, menu 575 -> 2, 10183 PC 2, 10188 MRS_FENSBY 1, " + kPermission +
		      ", topic 576, keyword R576 -> R567, " + kFarewell,
		  Common::kNoError, -1, met },
		{ "a failing topic line assigns no topic list", true, "", "", "#572|#567", "",
		  kMet + ", keyword  -> R572, 10124 PC 0, 10128 MRS_FENSBY 0, 10133 MRS_FENSBY 0", Common::kReadingFailed,
		  10133, met },
		{ "a quit request lets the empty keyword end the talk", true, "", "", "", "", kMet + ", keyword  -> ",
		  Common::kNoError, -1,
		  [&](DialogueBench &) {
			  fensby.state.firstMeeting = false;
			  // The request is a static call on Engine, not on the bench, so it would outlast this
			  // talk; the check step resets it for the rows below. Without a quit, an empty entry
			  // gets the reply 10544 and the talk goes on, as the topics row shows.
			  Engine::quitGame();
		  },
		  [](DialogueBench &) { Engine::resetQuitState(); } },

		{ "photo of two", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "",
		  "10556 MRS_FENSBY 1, 10560 PC 1, 10565 MRS_FENSBY 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Evidence is recorded twice, as a shared value and as a script flag. The flag is
			  // looked up by name, so its clipped ending must be kept.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "casket photocopy, any case", true, "", "casket_Photocopy", "", "", "10573 MRS_FENSBY 3", Common::kNoError,
		  -1, nullptr,
		  [](DialogueBench &b) {
			  // The casket photocopy and the pair of ledgers get the same reply, 10573, so only
			  // these marks tell which evidence was recognised.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "second ledger with both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER2", "", "", "10573 MRS_FENSBY 3",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "second ledger alone: the refusal", true, "", "LEDGER2", "", "", "10550 MRS_FENSBY 0", Common::kNoError, -1,
		  nullptr,
		  [](DialogueBench &b) {
			  // The same object as in the row above, but without HAVE_BOTH_LEDGERS it is refused
			  // and must leave neither mark.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "checkbook photocopy", true, "", "CHECKBOOK_PHOTOCOPY", "", "",
		  "10580 MRS_FENSBY 0, 10585 PC 0, 10590 MRS_FENSBY 0, 10594 PC 0, 10598 MRS_FENSBY 1", Common::kNoError, -1,
		  nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		  } },
		{ "deed", true, "", "TV_DEED", "", "", "10606 MRS_FENSBY 1, 10611 PC 0, 10615 MRS_FENSBY 0", Common::kNoError,
		  -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
			  // The next row lets the first line, 10606, fail and still expects this flag, so the
			  // mark does not wait for her answer.
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
		{ "a failing evidence line keeps the marks", true, "", "TV_DEED", "", "", "10606 MRS_FENSBY 1",
		  Common::kReadingFailed, 10606, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS")); } },
		{ "the remains after Rosalind's death: the death scene blanks the screen", true, "ROSALIND_IS_DEAD", "REMAINS",
		  "", "", kDeath, Common::kNoError, -1, paintScreen, expectScreen(0) },
		{ "a failing death-scene line leaves the screen alone", true, "", "REMAINS", "", "",
		  "10423 MRS_FENSBY 1, 10429 PC 0", Common::kReadingFailed, 10429, paintScreen, expectScreen(7) },
		{ "another object after her death: the refusal", true, "ROSALIND_IS_DEAD", "BAT", "", "", "10550 MRS_FENSBY 0" },
		{ "the death movie fails: no DIE_IN_CHAIR", true, "", "REMAINS", "", "",
		  "10423 MRS_FENSBY 1, 10429 PC 0, 10433 MRS_FENSBY 1, fst GRAPHIC/FST/C040.FST", Common::kReadingFailed, -1,
		  [](DialogueBench &b) {
			  // The row expects colour 0 although the movie fails, while the row that fails at
			  // 10429 keeps 7. Together they place the blanking after that line and show that it
			  // does not depend on the movie succeeding.
			  paintScreen(b);
			  b.callbacks.failOnFst = "GRAPHIC/FST/C040.FST";
		  },
		  expectScreen(0) },

		{ "after her death, before the hall scene: menu 560", true, "ROSALIND_IS_DEAD", "", "", "1",
		  "10299 MRS_FENSBY 3, menu 560 -> 1, 10310 MRS_FENSBY 0" },
		{ "menu 560 answered 2", true, "ROSALIND_IS_DEAD", "", "", "2",
		  "10299 MRS_FENSBY 3, menu 560 -> 2, 10315 MRS_FENSBY 3" },
		{ "after the hall scene, outside the kitchen: menu 559", true, "ROSALIND_IS_DEAD GOT_REMAINS_FOR_LODGE", "", "",
		  "2", "10324 MRS_FENSBY 1, menu 559 -> 2, 10340 MRS_FENSBY 0", Common::kNoError, -1,
		  [](DialogueBench &b) { sharedFlag(b.shared, kSharedFensbyHallDeathScenePlayed) = true; } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), fensbyTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, fensby, talks);
	}));
}

// Checks the order of her kitchen remarks: the remains, then the invitation, then a plain line,
// one in each conversation. A remark is spent once played, so the first three rows must stay
// together. The last two start afresh to try answer 1.
TEST_F(MrsFensbyDialogueTest, KitchenAfterRosalindsDeath) {
	MrsFensbyDialogueHandler fensby;
	auto hallScenePlayed = [](DialogueBench &b) { sharedFlag(b.shared, kSharedFensbyHallDeathScenePlayed) = true; };
	const Talk talks[] = {
		{ "the remains remark first", true, "ROSALIND_IS_DEAD GOT_REMAINS_FOR_LODGE TAKEN_INVITE_TO_SERGEANT", "", "",
		  "2", "10398 MRS_FENSBY 2, 10408 MRS_FENSBY 2, 10413 MRS_FENSBY 2, menu 557 -> 2, 10454 MRS_FENSBY 1",
		  Common::kNoError, -1, hallScenePlayed },
		{ "then the invitation remark, unanswered", false, "", "", "", "0",
		  "10347 MRS_FENSBY 1, menu 558 -> 0, 10369 MRS_FENSBY 3" },
		{ "then the plain line", false, "", "", "", "", "10293 MRS_FENSBY 1" },
		{ "remains remark answered 1: the death scene", true, "ROSALIND_IS_DEAD GOT_REMAINS_FOR_LODGE", "", "", "1",
		  "10398 MRS_FENSBY 2, 10408 MRS_FENSBY 2, 10413 MRS_FENSBY 2, menu 557 -> 1, " + kDeath, Common::kNoError, -1,
		  hallScenePlayed },
		{ "invitation remark answered 1", true, "ROSALIND_IS_DEAD TAKEN_INVITE_TO_SERGEANT", "", "", "1",
		  "10347 MRS_FENSBY 1, menu 558 -> 1, 10358 MRS_FENSBY 3, 10369 MRS_FENSBY 3", Common::kNoError, -1,
		  hallScenePlayed },
	};
	ASSERT_EQ(0, runDialogueGame(host(), fensbyTown(), [&](QuorvaineEngine &engine, DialogueBench &) {
		// The bench handed to the callback is left unused, since the room is given when a bench is
		// made. Outside this room, the remains flag with the hall scene played leads to 10324 and
		// menu 559 instead.
		DialogueBench kitchen(engine, "STKITCHN");
		runTalks(kitchen, fensby, talks);
	}));
}

// Each boolean takes one byte at a fixed place, so adding or reordering fields changes these
// strings and the meaning of bytes already saved.
TEST_F(MrsFensbyDialogueTest, SavedStateIsEightBooleans) {
	MrsFensbyDialogueHandler fensby;
	EXPECT_STREQ("01 00 00 00 00 00 00 00", savedStateBytes(fensby).c_str());
	fensby.state.firstMeeting = false;
	fensby.state.sergeantInviteCommentPlayed = true;
	fensby.state.dinerBurnedCommentPlayed = true;
	// These values differ from a new handler in three places, so a reload that fell back to the
	// defaults would show. The two remarks land in the fourth and eighth bytes.
	EXPECT_STREQ("00 00 00 01 00 00 00 01", savedStateAfterReload(fensby).c_str());
	fensby.resetState();
	EXPECT_STREQ("01 00 00 00 00 00 00 00", savedStateBytes(fensby).c_str());
}

} // namespace
