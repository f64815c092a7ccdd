// Rosalind: evidence, the three meetings, story-event comments and keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "graphics/screen.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/rosalind.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Columns go by position: name, comma-separated script flags, a column left empty in these tables,
// the item shown to her, a setup callback, typed keywords, menu answers, the line that is to fail
// (-1 for none), the expected error, the expected transcript and a final check. Either callback
// may be nullptr. Setup can change the shared state and the script, while the check receives both
// as const.
typedef ConversationRow<RosalindDialogueHandler> Row;
typedef RosalindDialogueHandler::RosalindRoomDialogueState RosaState;

class RosalindDialogueTest : public Testing::HostFixture {};

TownScriptBuilder rosalindTown() {
	TownScriptBuilder town = SampleTown::builder();
	// The parting ends in room ALONE because of this command, and kLeave spells out that same
	// room. Change the target here and kLeave has to change with it.
	town.command("LEAVE_ROSA_AFTER_NASTY", "CHANGE_ROOM", "ALONE");
	return town;
}

// Introduced earlier on the current story day: the greeting is 17820 with topic list 720.
void metToday(RosalindDialogueHandler &h, DialogueSharedState &, Script &script) {
	h.getState().firstMeeting = false;
	// The day is read from the script at setup, after the row's flags have chosen it, so the
	// helper also works in a DAY_5 row. A fixed number would turn the visit into one on a later
	// day and lose the 17820 greeting.
	h.getState().firstMeetingDay = script.getCurrentStoryDayIndex();
}

// When the talk goes on to questions after this, the prompt reads "keyword R720", R plus the
// number of the list just offered. An empty answer at that prompt ends the conversation, which is
// why such transcripts close with "-> ".
const Common::String kMet = "line 17820 ROSALIND 0 | topic 720";
// Leaving shows up as two entries for the same room, the apply first and the queue second. The
// comparison is on text, so the order of the two counts as well as their fields.
const Common::String kLeave = "apply room=ALONE state=0 current=0 restart=0 entrance= music= | "
                              "queue room=ALONE state=0 current=0 restart=0 entrance= music=";

TEST_F(RosalindDialogueTest, EvidenceAndMeetings) {
	// Holds the part of the quarrel that both endings share. Menu 723 is already answered with 1,
	// and the text stops at the open prompt of menu 725, so a row appends "1" or "2" and whatever
	// follows from it. The choices "1,1" therefore mean 1 at menu 723 and 1 at menu 725.
	const Common::String quarrel = "line 17896 ROSALIND 1 | line 17901 PC 0 | line 17906 ROSALIND 0 | fst GRAPHIC/FST/C023A.FST | "
	                               "line 17918 PC 0 | line 17922 ROSALIND 0 | menu 723 -> 1 | line 17934 ROSALIND 3 | "
	                               "line 17942 ROSALIND 3 | line 17947 PC 3 | line 17951 ROSALIND 0 | line 17957 PC 0 | "
	                               "line 17961 ROSALIND 0 | fst GRAPHIC/FST/C025A.FST | menu 725 -> ";
	// Rows do not build on each other. The broken-off introduction has no setup, yet it still
	// expects the introduction's first line although the row before it has cleared firstMeeting. A
	// row that needs a later stage must set up the whole stage itself.
	const Row rows[] = {
		{ "checkbook on the first click", "", "", "CHECKBOOK", nullptr, "", "", -1, Common::kNoError, "line 18026 ROSALIND 2",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &shared, const Script &script) {
			  // Accepted evidence is recorded twice, as a shared value and as a script flag. Both
			  // are checked, so code that updates just one of them fails here.
			  EXPECT_EQ(1, shared.values[kSharedBlackmailEvidenceShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
			  // Showing an item does not use up the introduction: she answers the checkbook with
			  // one line, and the next plain talk would still be the first meeting.
			  EXPECT_TRUE(h.getState().firstMeeting);
		  } },
		{ "corpse photo", "", "", "casket_photo", nullptr, "", "", -1, Common::kNoError,
		  "line 18033 ROSALIND 4 | line 18037 PC 0 | line 18052 ROSALIND 2 | line 18057 PC 0",
		  [](RosalindDialogueHandler &, const DialogueSharedState &shared, const Script &script) {
			  // The item name is given in lower case in this row and still has to reach the corpse
			  // photo's reply and its two records.
			  EXPECT_EQ(1, shared.values[kSharedCorpsePhotoShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "corpse photocopy after Quillan's late topic", "", "", "CASKET_PHOTOCOPY",
		  [](RosalindDialogueHandler &, DialogueSharedState &shared, Script &) {
			  shared.flags[kSharedQuillanLateTopicHeard] = true;
			  shared.flags[kSharedQuillanLateTopicFollowUp] = true;
		  },
		  "", "", -1, Common::kNoError,
		  "line 18033 ROSALIND 4 | line 18037 PC 0 | line 18043 PC 0 | line 18047 PC 0 | line 18052 ROSALIND 2 | "
		  "line 18057 PC 0", nullptr },
		{ "one ledger is refused", "", "", "LEDGER2", nullptr, "", "", -1, Common::kNoError, "line 18018 ROSALIND 0",
		  [](RosalindDialogueHandler &, const DialogueSharedState &shared, const Script &script) {
			  EXPECT_EQ(0, shared.values[kSharedLedgersShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "both ledgers", "HAVE_BOTH_LEDGERS", "", "LEDGER", nullptr, "", "", -1, Common::kNoError,
		  "line 18063 PC 0 | line 18068 ROSALIND 0 | line 18074 PC 0 | line 18078 ROSALIND 2",
		  [](RosalindDialogueHandler &, const DialogueSharedState &shared, const Script &script) {
			  // What separates this row from the refused one is the HAVE_BOTH_LEDGERS flag: with
			  // it, naming one ledger is enough to show the pair.
			  EXPECT_EQ(1, shared.values[kSharedLedgersShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "the deed is refused", "", "", "TV_DEED", nullptr, "", "", -1, Common::kNoError, "line 18018 ROSALIND 0",
		  [](RosalindDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // The deed has a shared value of its own, but she does not react to it. The check
			  // makes sure that the refusal leaves that value at 0.
			  EXPECT_EQ(0, shared.values[kSharedSheriffOwnsEvidenceShown]);
		  } },
		{ "the photo of the two is refused", "", "", "PHOTO_OF_OAKHURST_PEMMARD", nullptr, "", "", -1, Common::kNoError,
		  "line 18018 ROSALIND 0",
		  [](RosalindDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  EXPECT_EQ(0, shared.values[kSharedOakhurstPemmardPhotoShown]);
		  } },
		{ "introduction", "DAY_2", "", "", nullptr, "", "", -1, Common::kNoError,
		  "line 17371 ROSALIND 2 | line 17375 PC 0 | line 17379 ROSALIND 0 | line 17383 PC 0 | line 17387 ROSALIND 2 | "
		  "line 17392 PC 0 | line 17397 ROSALIND 3 | line 17401 PC 0 | line 17405 ROSALIND 0 | topic 719 | keyword R719 -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  EXPECT_FALSE(h.getState().firstMeeting);
			  // The stored day comes from the DAY_2 flag. Later visits compare it with the current
			  // day to choose between the short greeting and the second meeting.
			  EXPECT_EQ(2, h.getState().firstMeetingDay);
		  } },
		{ "introduction broken off: no topics", "", "", "", nullptr, "", "", 17375, Common::kReadingFailed,
		  "line 17371 ROSALIND 2 | line 17375 PC 0",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // The failure hits the second line, yet the introduction already counts as held and
			  // will not be replayed. Topic list 719 is offered after the last line, so it was
			  // never reached and the slot stays at -1, meaning no list.
			  EXPECT_FALSE(h.getState().firstMeeting);
			  EXPECT_EQ(-1, h.getState().topicSlot);
		  } },
		{ "the same day", "", "", "", metToday, "", "", -1, Common::kNoError, kMet + " | keyword R720 -> ", nullptr },
		{ "second meeting on day 1 with the lodge application", "DAY_1,HAVE_LODGE_APP", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &shared, Script &) {
			  // firstMeetingDay keeps its initial 0, so day 1 is already a different day and the
			  // second meeting may start. With metToday here the row would get the 17820 greeting
			  // instead.
			  h.getState().firstMeeting = false;
			  shared.flags[kSharedRosalindMeetingRemarkUnlocked] = true;
		  },
		  "", "2", -1, Common::kNoError,
		  "line 17831 ROSALIND 1 | line 17838 PC 0 | line 17844 PC 0 | line 17854 ROSALIND 3 | menu 721 -> 2 | "
		  "line 17880 ROSALIND 2 | line 17886 PC 0 | line 17890 ROSALIND 3 | keyword  -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  EXPECT_FALSE(h.getState().secondMeetingPending);
			  // The day is stored along with the cleared pending flag because the quarrel has to
			  // wait for a day other than this one.
			  EXPECT_EQ(1, h.getState().secondMeetingDay);
		  } },
		{ "second meeting on another day", "DAY_2,HAVE_LODGE_APP", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) { h.getState().firstMeeting = false; }, "", "0", -1,
		  Common::kNoError,
		  "line 17831 ROSALIND 1 | line 17849 PC 0 | line 17854 ROSALIND 3 | menu 721 -> 0 | line 17880 ROSALIND 2 | "
		  "line 17886 PC 0 | line 17890 ROSALIND 3 | keyword  -> ", nullptr },
		{ "again on the day of the second meeting", "DAY_2", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) {
			  h.getState().firstMeeting = false;
			  h.getState().secondMeetingPending = false;
			  h.getState().secondMeetingDay = 2;
			  // Cleared on purpose: the check expects true afterwards, so the handler itself must
			  // set the third meeting pending when she is visited again on the day of the second
			  // one. Starting from true, the row would pass without that step.
			  h.getState().thirdMeetingPending = false;
		  },
		  "", "", -1, Common::kNoError, "line 18004 ROSALIND 0 | keyword  -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_TRUE(h.getState().thirdMeetingPending); } },
		{ "the quarrel, walking away", "DAY_3,SCRATCHED_PIBBLE", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) {
			  h.getState().firstMeeting = false;
			  h.getState().secondMeetingPending = false;
			  h.getState().secondMeetingDay = 2;
		  },
		  "", "1,1", -1, Common::kNoError,
		  quarrel + "1 | fst GRAPHIC/FST/C025B.FST | fst GRAPHIC/FST/C007.FST | " + kLeave,
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  EXPECT_FALSE(h.getState().thirdMeetingPending);
			  EXPECT_EQ(3, h.getState().thirdMeetingDay);
			  // SCRATCHED_PIBBLE is set, so a comment on it is due, but walking away ends the
			  // conversation before any story event is raised. The flag must stay false so that
			  // the comment is still available later.
			  EXPECT_FALSE(h.getState().scratchedPibbleCommentPlayed);
		  } },
		{ "the quarrel, staying", "DAY_3", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) {
			  h.getState().firstMeeting = false;
			  h.getState().secondMeetingPending = false;
			  // Same start as the row above. Answering 2 at menu 725 leads to two more lines and
			  // the keyword prompt, with no movie C025B and no change of room.
			  h.getState().secondMeetingDay = 2;
		  },
		  "", "1,2", -1, Common::kNoError, quarrel + "2 | line 17993 PC 3 | line 17998 ROSALIND 3 | keyword  -> ", nullptr },
		{ "the quarrel broken off is not replayed", "DAY_3", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) {
			  h.getState().firstMeeting = false;
			  h.getState().secondMeetingPending = false;
			  h.getState().secondMeetingDay = 2;
		  },
		  "", "1,2", 17901, Common::kReadingFailed, "line 17896 ROSALIND 1 | line 17901 PC 0",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_FALSE(h.getState().thirdMeetingPending); } },
		{ "after the quarrel", "DAY_4", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &, Script &) {
			  h.getState().firstMeeting = false;
			  h.getState().secondMeetingPending = false;
			  h.getState().secondMeetingDay = 2;
			  h.getState().thirdMeetingPending = false;
		  },
		  "", "", -1, Common::kNoError, "line 18004 ROSALIND 0 | keyword  -> ", nullptr },
	};
	ASSERT_EQ(0, runDialogueGame(host(), rosalindTown(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// Walking away blanks the screen, and the parting still happens when neither movie plays.
		prepareConversation(bench, "DAY_3", "", "", "1,1", -1);
		// Makes the first of the two parting movies fail. The transcript still has to list it,
		// then C007 and the change of room, and the talk has to return kNoError, so a movie error
		// must not be passed on from here.
		bench.callbacks.failOnFst = "GRAPHIC/FST/C025B.FST";
		Graphics::Screen *screen = engine.getScreen();
		ASSERT_NE(nullptr, screen);
		// Fills the screen with a colour other than 0 first. Otherwise the pixel check at the end
		// would also pass on a screen that nobody had blanked.
		screen->fillRect(screen->getBounds(), 9);
		RosalindDialogueHandler rosalind;
		rosalind.getState().firstMeeting = false;
		rosalind.getState().secondMeetingPending = false;
		rosalind.getState().secondMeetingDay = 2;
		EXPECT_EQ(Common::kNoError, bench.talk(rosalind).getCode());
		EXPECT_EQ(quarrel + "1 | fst GRAPHIC/FST/C025B.FST | fst GRAPHIC/FST/C007.FST | " + kLeave,
		          joinTranscript(bench.callbacks));
		// One pixel in the middle stands for the whole screen: it was 9 before the talk and has to
		// be 0 after the parting.
		EXPECT_EQ(0u, screen->getPixel(screen->w / 2, screen->h / 2));
	}));
}

// These conversations start with metToday unless a setup callback does more, so they open with
// kMet and then go through the comments that the script flags make due. The comments come in a
// fixed order, and unless one of them ends the talk the keyword prompt for list 720 follows.
TEST_F(RosalindDialogueTest, StoryEventComments) {
	const Common::String dayFive = "line 18090 ROSALIND 0 | line 18094 PC 0 | line 18099 ROSALIND 2 | line 18111 ROSALIND 0 | "
	                               "line 18106 PC 0 | line 18117 PC 0 | line 18121 ROSALIND 3";
	// Stops at the open prompt of menu 727. Answer 1 ends the visit with movie C007 and the change
	// of room, answer 2 leads on to the keyword prompt.
	const Common::String tv = "line 18712 ROSALIND 3 | line 18718 PC 0 | line 18728 ROSALIND 3 | line 18732 PC 3 | "
	                          "line 18736 ROSALIND 3 | menu 727 -> ";
	const Common::String kidnap = "line 18775 ROSALIND 0 | line 18779 PC 0 | line 18784 ROSALIND 0 | line 18789 PC 0 | "
	                              "line 18793 ROSALIND 0";
	const Common::String alive = "line 18838 ROSALIND 1 | line 18842 PC 2 | line 18849 ROSALIND 2 | line 18861 PC 0 | "
	                             "line 18865 ROSALIND 4 | line 18870 PC 0 | line 18874 ROSALIND 0";
	// Closes the conversation: the rows that end with it have no keyword prompt after it, so
	// keywords given in such a row would never be asked for.
	const Common::String farewell = "line 18922 ROSALIND 2 | line 18927 PC 2";
	const Row rows[] = {
		{ "day 5 and the television station, walking away", "DAY_5,BURNED_TV_STATION,SCRATCHED_PIBBLE,PC_ESCAPED_JAIL", "", "",
		  metToday, "", "1", -1, Common::kNoError,
		  kMet + " | " + dayFive + " | " + tv + "1 | line 18746 ROSALIND 3 | fst GRAPHIC/FST/C007.FST | " + kLeave,
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  EXPECT_TRUE(h.getState().dayFiveCommentPlayed);
			  EXPECT_TRUE(h.getState().tvStationCommentPlayed);
			  EXPECT_FALSE(h.getState().scratchedPibbleCommentPlayed);
			  // Four events are due in this row, but walking out at menu 727 stops the sequence
			  // after the second. The Pibble and jail comments must stay unmarked, otherwise she
			  // would never make them on a later visit.
			  EXPECT_FALSE(h.getState().jailEscapeCommentPlayed);
		  } },
		{ "the television station, staying", "BURNED_TV_STATION", "", "", metToday, "", "2", -1, Common::kNoError,
		  kMet + " | " + tv + "2 | line 18756 ROSALIND 3 | line 18761 PC 3 | line 18765 ROSALIND 3 | keyword R720 -> ", nullptr },
		{ "Pibble, third option of menu 730", "SCRATCHED_PIBBLE", "", "", metToday, "", "1,3", -1, Common::kNoError,
		  kMet + " | line 18130 ROSALIND 0 | line 18139 PC 0 | line 18144 ROSALIND 0 | menu 729 -> 1 | line 18154 ROSALIND 2 | "
		  "line 18158 PC 0 | line 18162 ROSALIND 2 | line 18166 PC 0 | line 18171 ROSALIND 2 | menu 730 -> 3 | "
		  "line 18199 ROSALIND 3 | keyword R720 -> ", nullptr },
		{ "Pibble, second answer", "SCRATCHED_PIBBLE", "", "", metToday, "", "2", -1, Common::kNoError,
		  kMet + " | line 18130 ROSALIND 0 | line 18139 PC 0 | line 18144 ROSALIND 0 | menu 729 -> 2 | line 18206 ROSALIND 0 | "
		  "keyword R720 -> ", nullptr },
		{ "cloth, second answer, then barber pole", "BOLT_OF_CLOTH_TAKEN,BARBER_POLE_STOLEN", "", "", metToday, "", "2,1", -1,
		  Common::kNoError,
		  kMet + " | line 18212 ROSALIND 0 | menu 731 -> 2 | line 18230 ROSALIND 2 | line 18235 PC 0 | line 18240 ROSALIND 2 | "
		  "line 18244 PC 0 | line 18248 ROSALIND 2 | line 18253 PC 4 | line 18259 ROSALIND 0 | line 18336 ROSALIND 0 | "
		  "menu 733 -> 1 | line 18351 ROSALIND 0 | line 18356 PC 0 | line 18360 ROSALIND 0 | keyword R720 -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // This answer is kept in the state as well as the fact that the cloth came up. The
			  // talk then continues with the barber pole, and the second number in "2,1" goes to
			  // its menu, 733.
			  EXPECT_TRUE(h.getState().clothSecondAnswerChosen);
			  EXPECT_TRUE(h.getState().barberPoleCommentPlayed);
		  } },
		{ "diner, second answer with Sibba alive, then Sibba found", "DINER_BURNED,SIBBA_FOUND_ALIVE", "", "", metToday, "",
		  "2", -1, Common::kNoError,
		  kMet + " | line 18501 ROSALIND 3 | line 18506 PC 0 | line 18510 ROSALIND 0 | menu 735 -> 2 | line 18626 ROSALIND 0 | "
		  "line 18630 PC 0 | line 18634 ROSALIND 0 | line 18638 ROSALIND 3 | line 18643 ROSALIND 3 | line 18648 PC 0 | "
		  "line 18652 ROSALIND 0 | line 18657 PC 0 | line 18661 ROSALIND 0 | " + alive + " | keyword R720 -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  EXPECT_TRUE(h.getState().dinerSibbaAliveCommentPlayed);
			  // Both comments belong to one visit, the diner first. Being told that Sibba is alive
			  // during the diner talk does not replace the separate comment on her being found.
			  EXPECT_TRUE(h.getState().sibbaFoundCommentPlayed);
		  } },
		{ "diner, first answer, menus 736 and 737", "DINER_BURNED", "", "", metToday, "", "1,2,2", -1, Common::kNoError,
		  kMet + " | line 18501 ROSALIND 3 | line 18506 PC 0 | line 18510 ROSALIND 0 | menu 735 -> 1 | line 18520 ROSALIND 3 | "
		  "menu 736 -> 2 | line 18551 ROSALIND 3 | line 18555 PC 0 | line 18560 ROSALIND 0 | menu 737 -> 2 | "
		  "line 18581 ROSALIND 1 | line 18585 PC 3 | line 18589 ROSALIND 3 | line 17947 PC 3 | keyword R720 -> ", nullptr },
		{ "jail escape", "PC_ESCAPED_JAIL", "", "", metToday, "", "1", -1, Common::kNoError,
		  kMet + " | line 18667 ROSALIND 1 | menu 739 -> 1 | line 18679 ROSALIND 3 | line 18696 PC 0 | line 18701 ROSALIND 0 | "
		  "line 18706 PC 0 | keyword R720 -> ", nullptr },
		{ "kidnapping nobody told her of", "SIBBA_KIDNAPED", "", "", metToday, "", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // The script flag alone is not enough, since the shared state does not yet say that
			  // the kidnapping was heard of. The comment is skipped without being marked, so it
			  // can still be made once that has changed.
			  EXPECT_FALSE(h.getState().sibbaKidnapCommentPlayed);
		  } },
		{ "kidnapping with every follow-up", "SIBBA_KIDNAPED", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &shared, Script &script) {
			  metToday(h, shared, script);
			  h.getState().groupTopicHeard = true;
			  shared.flags[kSharedSibbaKidnappingHeard] = true;
			  shared.flags[kSharedFensbySibbaAliveTalkPlayed] = true;
			  shared.flags[kSharedMrsFensbyKidnappingTalkHeard] = true;
		  },
		  "", "", -1, Common::kNoError,
		  kMet + " | " + kidnap + " | line 18800 ROSALIND 0 | line 18805 ROSALIND 0 | line 18816 PC 2 | line 18820 PC 0 | "
		  "line 18825 ROSALIND 0 | line 18831 ROSALIND 0 | keyword R720 -> ", nullptr },
		{ "kidnapping, plain", "SIBBA_KIDNAPED", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &shared, Script &script) {
			  metToday(h, shared, script);
			  shared.flags[kSharedSibbaKidnappingHeard] = true;
		  },
		  "", "", -1, Common::kNoError, kMet + " | " + kidnap + " | line 18805 ROSALIND 0 | keyword R720 -> ", nullptr },
		{ "found alive and dead, Orrick's talk heard: farewell", "SIBBA_FOUND_ALIVE,SIBBA_FOUND_DEAD", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &shared, Script &script) {
			  metToday(h, shared, script);
			  // With both outcomes set, the lines for finding her alive are played first, then
			  // 18881, then the farewell. The lines from 18906 on belong to the row where
			  // SIBBA_FOUND_DEAD stands alone.
			  shared.flags[kSharedOrrickKidnappingTalkHeard] = true;
		  },
		  "", "", -1, Common::kNoError, kMet + " | " + alive + " | line 18881 ROSALIND 0 | " + farewell, nullptr },
		{ "found dead: farewell", "SIBBA_FOUND_DEAD", "", "", metToday, "", "", -1, Common::kNoError,
		  kMet + " | line 18838 ROSALIND 1 | line 18906 PC 3 | line 18912 ROSALIND 3 | line 18916 PC 3 | " + farewell, nullptr },
		{ "a broken comment is not offered again", "PC_ESCAPED_JAIL,SIBBA_FOUND_DEAD", "", "", metToday, "", "", 18667,
		  Common::kReadingFailed, kMet + " | line 18667 ROSALIND 1",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // The comment is marked before its first line is read, so a failure at 18667 uses it
			  // up. The error also ends the sequence, which leaves the later comment on Sibba
			  // unmarked.
			  EXPECT_TRUE(h.getState().jailEscapeCommentPlayed);
			  EXPECT_FALSE(h.getState().sibbaFoundCommentPlayed);
		  } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), rosalindTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(RosalindDialogueTest, KeywordTopics) {
	// Topic 741 is cut into pieces because its roads share lines. At menu 743, answer 1 leads
	// through t741Middle to menu 744, answer 2 goes straight to t741Second, and 0 skips to
	// t741End.
	const Common::String t741 = "line 17414 ROSALIND 0 | menu 743 -> ";
	// At menu 744, answer 1 plays 17447 and 17456 and goes on to the end, while answer 2 plays
	// 17452 and 17456 and takes in t741Second first.
	const Common::String t741Middle = "line 17426 ROSALIND 0 | line 17430 PC 0 | line 17434 ROSALIND 0 | menu 744 -> ";
	const Common::String t741Second = "line 17460 ROSALIND 0 | line 17465 PC 0 | line 17469 ROSALIND 0";
	// All roads meet here, and list 745 replaces the current one. That is why the prompts after
	// the first topic read R745 instead of R720.
	const Common::String t741End = "line 17473 ROSALIND 0 | topic 745";
	// Typed input is split at "|": "#741" arrives as R741, and a closing "|" leaves an empty
	// answer that ends the talk. Menu answers are used up in order over the whole row:
	// "1,1,1,2,2,0" gives 1,1 to the first topic, 1,2 to the second, 2 to the third and 0 to the
	// fourth. Escape and a typed BYE look the same in the transcript, but only escape gets the
	// farewell 18084; the typed word gets 18012.
	const Row rows[] = {
		{ "topic 741 on every road", "", "", "", metToday, "#741|#742|#741|#742|", "1,1,1,2,2,0", -1, Common::kNoError,
		  kMet + " | keyword R720 -> R741 | " + t741 + "1 | " + t741Middle + "1 | line 17447 ROSALIND 0 | line 17456 PC 0 | " +
		      t741End + " | keyword R745 -> R742 | " + t741 + "1 | " + t741Middle + "2 | line 17452 ROSALIND 0 | "
		      "line 17456 PC 0 | " + t741Second + " | " + t741End + " | keyword R745 -> R741 | " + t741 + "2 | " + t741Second +
		      " | " + t741End + " | keyword R745 -> R742 | " + t741 + "0 | " + t741End + " | keyword R745 -> ",
		  nullptr },
		{ "escape says goodbye", "", "", "", metToday, "!escape", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> BYE | line 18084 ROSALIND 0", nullptr },
		{ "her own farewell line", "", "", "", metToday, "r740", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> r740 | line 18084 ROSALIND 0", nullptr },
		{ "a typed farewell topic is no farewell entry", "", "", "", metToday, "BYE|", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> BYE | line 18012 ROSALIND 0 | keyword R720 -> ", nullptr },
		{ "topics 746, 749, 752 and 758", "", "", "", metToday, "#746|#749|#752|#758|", "2,2,1", -1, Common::kNoError,
		  kMet + " | keyword R720 -> R746 | line 17483 ROSALIND 0 | line 17489 PC 0 | line 17493 ROSALIND 0 | menu 747 -> 2 | "
		  "line 17536 ROSALIND 0 | topic 748 | keyword R748 -> R749 | line 17546 ROSALIND 0 | menu 750 -> 2 | "
		  "line 17561 ROSALIND 0 | line 17566 PC 0 | line 17570 PC 0 | line 17574 ROSALIND 0 | line 17579 PC 0 | "
		  "line 17583 ROSALIND 0 | topic 751 | keyword R751 -> R752 | line 17594 ROSALIND 0 | line 17599 PC 0 | "
		  "line 17604 ROSALIND 1 | line 17609 PC 0 | line 17614 ROSALIND 0 | line 17629 PC 0 | line 17641 ROSALIND 0 | "
		  "topic 754 | keyword R754 -> R758 | line 17725 PC 0 | line 17729 ROSALIND 2 | menu 759 -> 1 | "
		  "line 17739 ROSALIND 2 | topic 760 | keyword R760 -> ", nullptr },
		{ "topic 755 with both remarks, 763 after the long topic", "", "", "",
		  [](RosalindDialogueHandler &h, DialogueSharedState &shared, Script &script) {
			  metToday(h, shared, script);
			  shared.flags[kSharedCommonTopicAsked] = true;
			  shared.flags[kSharedRosalindTopicRemarkUnlocked] = true;
			  // The remarks change single lines: topic 755 has 17669 and 17679 where the plain
			  // talk has 17674, and topic 763 has 18969 where the plain topic 761 has 18974. None
			  // of these topics offers a new list, so the prompt stays at R720.
			  shared.flags[kSharedFensbyLongTopicPlayed] = true;
		  },
		  "#755|#763|", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> R755 | line 17649 ROSALIND 2 | fst GRAPHIC/FST/C022A.FST | line 17669 PC 0 | "
		  "line 17679 PC 0 | line 17683 ROSALIND 2 | line 17687 PC 0 | line 17691 ROSALIND 2 | line 17695 PC 0 | "
		  "line 17699 ROSALIND 0 | line 17706 PC 0 | line 17710 ROSALIND 0 | fst GRAPHIC/FST/C022B.FST | "
		  "keyword R720 -> R763 | line 18949 PC 0 | line 18954 ROSALIND 4 | line 18958 PC 0 | line 18962 ROSALIND 2 | "
		  "line 18969 PC 0 | line 18979 ROSALIND 1 | keyword R720 -> ",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_TRUE(h.getState().groupTopicHeard); } },
		{ "topics 755 and 761 plainly", "", "", "", metToday, "#755|#761|", "", -1, Common::kNoError,
		  kMet + " | keyword R720 -> R755 | line 17649 ROSALIND 2 | fst GRAPHIC/FST/C022A.FST | line 17674 PC 0 | "
		  "line 17683 ROSALIND 2 | line 17687 PC 0 | line 17691 ROSALIND 2 | line 17695 PC 0 | "
		  "line 17699 ROSALIND 0 | line 17706 PC 0 | line 17710 ROSALIND 0 | fst GRAPHIC/FST/C022B.FST | "
		  "keyword R720 -> R761 | line 18949 PC 0 | line 18954 ROSALIND 4 | line 18958 PC 0 | line 18962 ROSALIND 2 | "
		  "line 18974 PC 0 | line 18979 ROSALIND 1 | keyword R720 -> ", nullptr },
		{ "the group topic set before a failing line stays", "", "", "", metToday, "#764", "", 18954, Common::kReadingFailed,
		  kMet + " | keyword R720 -> R764 | line 18949 PC 0 | line 18954 ROSALIND 4",
		  [](RosalindDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_TRUE(h.getState().groupTopicHeard); } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), rosalindTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// The topic list held in the state is emptied at the start of the next conversation.
		prepareConversation(bench, "", "", "", "", -1);
		RosalindDialogueHandler rosalind;
		rosalind.getState().firstMeeting = false;
		rosalind.getState().firstMeetingDay = 3;
		rosalind.getState().secondMeetingPending = false;
		rosalind.getState().thirdMeetingPending = false;
		rosalind.getState().topicText = "OLD/LIST";
		rosalind.getState().topicSlot = 751;
		EXPECT_EQ(Common::kNoError, bench.talk(rosalind).getCode());
		// The empty list name after "keyword" shows that OLD/LIST was not offered. With the old
		// slot still in place, the prompt would have read R751.
		EXPECT_EQ("line 18004 ROSALIND 0 | keyword  -> ", joinTranscript(bench.callbacks));
		EXPECT_EQ(-1, rosalind.getState().topicSlot);
	}));
}

TEST_F(RosalindDialogueTest, SavedStateFollowsTheFieldOrder) {
	// Flags take one byte, days and the slot four bytes with the lowest first. The three meeting
	// flags start at 01 and the slot at -1, stored as ff ff ff ff. Moving or inserting a field
	// changes this text, and data saved in the earlier layout would then load into the wrong
	// fields.
	const Common::String fresh = "01 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff";
	RosalindDialogueHandler rosalind;
	EXPECT_EQ(fresh, hexBytes(savedHandlerBytes(rosalind)));
	RosaState &s = rosalind.getState();
	s.firstMeeting = false;
	s.firstMeetingDay = 1;
	s.secondMeetingPending = false;
	s.secondMeetingDay = 2;
	s.groupTopicHeard = true;
	s.thirdMeetingDay = 3;
	s.sibbaFoundCommentPlayed = true;
	s.topicText = "K";
	// The values differ from one another so that swapped fields show up. 745 is 0x2e9 and is
	// stored as e9 02 00 00; the text before it is stored as 4b and a closing 00, which makes this
	// state one byte longer than the fresh one.
	s.topicSlot = 745;
	const Common::Array<byte> bytes = savedHandlerBytes(rosalind);
	EXPECT_EQ("00 01 00 00 00 00 02 00 00 00 00 01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 01 4b 00 e9 02 00 00",
	          hexBytes(bytes));
	RosalindDialogueHandler loaded;
	// Stops the test if loading fails, because the comparisons below would then only describe a
	// handler that had not been filled.
	ASSERT_TRUE(loadHandlerBytes(loaded, bytes));
	EXPECT_EQ(2, loaded.getState().secondMeetingDay);
	// Saving the loaded handler again compares all stored fields at once, so a field that is
	// written but not read back is noticed without a check of its own.
	EXPECT_EQ(hexBytes(bytes), hexBytes(savedHandlerBytes(loaded)));
	// The reset has to bring back the starting values, not zeros: the three meeting flags return
	// to true and the slot to -1, along with an emptied topic text.
	loaded.resetState();
	EXPECT_EQ(fresh, hexBytes(savedHandlerBytes(loaded)));
}

} // namespace
