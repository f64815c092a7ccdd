// The sergeant's stages of the lodge admission: the branch each presented object or story flag
// picks, what each branch changes in the town, the day-5 closing line, the save format and the
// shared first-task fact after loading.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/sergeant.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays scripted conversations against the sergeant's handler and compares the recorded lines,
// menu answers, movies and queued room changes with an expected transcript, then looks at the
// script, the shared facts and the handler's own stage fields. The stage rows run in order on one
// handler, and a row whose second field is false carries on from the row before it, so rows cannot
// be moved freely. sergeantTown() adds the objects, characters and actions that the branches
// touch. Saving and the migration of the shared fact are checked directly on the handler, with no
// game running.
class SergeantDialogueTest : public Testing::HostFixture {};

typedef SergeantDialogueHandler::SergeantRoomDialogueState SergeantState;

TownScriptBuilder sergeantTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::object(town, "RAH", "COMPLETED_LODGE_APPLICATION");
	ConversationTown::object(town, "RAH", "BOLTCLTH");
	ConversationTown::object(town, "RAH", "BARBER_POLE");
	ConversationTown::object(town, "RAH", "REMAINS");
	// These two start hidden, so the diner row can show that the branch itself makes them visible.
	ConversationTown::object(town, "ST_BEDRM", "INVITE", false);
	ConversationTown::object(town, "ST_BEDRM", "ROSISKULL", false);
	// The first three are the characters whose deaths the cloth rows check by name.
	for (const char *npc : { "FIZZWICK", "NUDE_MAN", "FIREMAN2", "ORRICK_ST_BEDRM", "MRS_FENSBY", "MRS_FENSBY_ST_BEDRM" })
		ConversationTown::npc(town, npc);
	// The transcript shows these tags again as music file names, which is how a row tells which
	// day was started.
	ConversationTown::action(town, "GO_DAY_2");
	ConversationTown::action(town, "GO_DAY_3");
	return town;
}

// A script action that runs leaves two transcript entries, one applied and one queued, both with
// the same music. The tag fills both places, so GO_DAY_2 gives MUSIC/GO_DAY_2.WAV twice.
Common::String action(const char *tag) {
	return Common::String::format("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV, "
	                              "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/%s.WAV",
	                              tag, tag);
}

// Builds the preparation step of a row, which runs before the conversation. The lambda copies the
// pointer and not the text, so the name must outlive the row; the callers pass string literals.
std::function<void(DialogueBench &)> carrying(const char *object) {
	return [object](DialogueBench &b) { b.script().addRuntimeObjectToInventory(object); };
}

// An object that is not found counts as not visible, so a null record is never read.
bool visible(const Script &script, const char *object) {
	const ObjectRecord *o = script.findRuntimeObject("", object);
	return o && o->visible;
}

// How many of the nine stage fields are set, checking that they form a leading run.
uint stagesReached(const SergeantState &s) {
	// The order is the order of the story and must stay so, because the count below stops at the
	// first field that is false. firstTaskCompleted and dayFiveExitPlayed are left out: they
	// record events and may be false while later stages are set.
	const bool fields[] = { s.introductionPlayed, s.applicationStageReached, s.applicationBriefingHeard,
		                    s.dayThreeStarted, s.boltOfClothStageReached, s.barberPoleStageReached,
		                    s.dinerStageReached, s.invitationStageReached, s.remainsStageReached };
	uint n = 0;
	// The bound is tested first, so with all nine set the loop ends at 9 without reading past the
	// array.
	while (n < 9 && fields[n])
		n++;
	// Past the leading run nothing may be set. With fields 1, 2 and 4 true, n stops at 2 and the
	// loop reports stage field 4. The check does not abort, so the count still reaches the caller.
	for (uint i = n; i < 9; i++)
		EXPECT_FALSE(fields[i]) << "stage field " << i + 1 << " set after a gap";
	return n;
}

// Pieces of transcript shared by several rows. An entry starts with the number of the spoken line
// and the speaker; the rows add the menus and what follows from the answers.
const Common::String kIntro("16703 SERGEANT 2, 16708 PC 0, 16709 SERGEANT 0, 16710 PC 0, 16712 SERGEANT 2");
const Common::String kReminder("16812 SERGEANT 0, 16816 PC 0, 16820 SERGEANT 3");
// The two texts differ in state=1 against state=0. A death that changes the character queues the
// first, and one that finds the character already dead queues the second, so a replay still gives
// three entries.
const Common::String kQueueChanged("queue room= state=1 current=0 restart=0 entrance= music=");
const Common::String kQueueUnchanged("queue room= state=0 current=0 restart=0 entrance= music=");
const Common::String kBolt("16961 SERGEANT 1, 16965 SERGEANT 1, 16978 SERGEANT 0");
const Common::String kPole("17007 SERGEANT 1, 17012 SERGEANT 0");
const Common::String kPoleMiddle("17037 SERGEANT 0, 17049 SERGEANT 0");
const Common::String kDinerStart("17077 SERGEANT 1, 17081 SERGEANT 0");
const Common::String kDinerEnd("17129 SERGEANT 0, 17135 PC 0, 17139 SERGEANT 0");

// A row gives the script flags, the presented object and the menu answers, then the transcript,
// the expected error, the line made to fail, a preparation and a final check. Answers are used in
// order and 0 means that the menu was left without one: "2 0" answers menu 695 with 2 and leaves
// menu 696. A menu reached after the answers have run out also records 0.
TEST_F(SergeantDialogueTest, StageBranches) {
	SergeantDialogueHandler sergeant;
	// A reference, so the checks below read the handler's state as it is after their own row.
	const SergeantState &st = sergeant.state;
	const Talk talks[] = {
		{ "first click: the introduction", true, "", "", "", "1 1 1",
		  kIntro + ", menu 695 -> 1, 16723 SERGEANT 0, 16733 SERGEANT 0, menu 696 -> 1, 16744 SERGEANT 1, "
		           "16748 PC 0, 16752 SERGEANT 1, menu 697 -> 1, 16764 SERGEANT 0",
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  EXPECT_EQ(1u, stagesReached(st));
			  // The introduction unlocks the remark about the meeting; the one about the topic
			  // stays locked until the application is handed in, three rows further down.
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedRosalindMeetingRemarkUnlocked));
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedRosalindTopicRemarkUnlocked));
		  } },
		{ "then the reminder, without the application form", false, "", "", "", "1",
		  kReminder + ", menu 699 -> 1, 16831 SERGEANT 2", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // The reminder already counts as the second stage, though no application has been
			  // presented.
			  EXPECT_EQ(2u, stagesReached(st));
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedRosalindTopicRemarkUnlocked));
		  } },
		{ "the reminder with the form", false, "HAVE_LODGE_APP", "", "", "2",
		  "16812 SERGEANT 0, 16820 SERGEANT 3, menu 699 -> 2, 16836 SERGEANT 0" },
		{ "introduction answered 2, then nothing: no menu 697", true, "", "", "", "2 0",
		  kIntro + ", menu 695 -> 2, 16727 SERGEANT 1, 16733 SERGEANT 0, menu 696 -> 0, 16776 SERGEANT 0, "
		           "16782 PC 0, 16786 SERGEANT 0" },

		{ "first application: QUEST_1 and the second day, no day-5 line", true, "DAY_5",
		  "COMPLETED_LODGE_APPLICATION", "", "", "16845 SERGEANT 1, 17042 SERGEANT 0, " + action("GO_DAY_2"),
		  Common::kNoError, -1, carrying("COMPLETED_LODGE_APPLICATION"),
		  [&](DialogueBench &b) {
			  // Accepting the form sets the quest flag, takes the form away and runs the action
			  // for the second day.
			  EXPECT_TRUE(b.script().getFlagValue("QUEST_1"));
			  EXPECT_FALSE(b.script().isObjectInInventory("COMPLETED_LODGE_APPLICATION"));
			  EXPECT_FALSE(st.dayFiveExitPlayed);
			  // Two stages on a fresh start without any introduction: reaching a stage marks the
			  // ones before it too.
			  EXPECT_EQ(2u, stagesReached(st));
			  EXPECT_TRUE(sharedFlag(b.shared, kSharedRosalindTopicRemarkUnlocked));
		  } },
		{ "next: the briefing refused, then the day-5 line", false, "HAVE_COMPLETED_LODGE_APP", "", "", "2",
		  "16850 SERGEANT 1, menu 694 -> 2, 16897 SERGEANT 3, 16898 SERGEANT 3, 16899 SERGEANT 2, 17188 SERGEANT 1",
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &) {
			  // Answer 2 to menu 694 leaves the briefing unheard, so the next talk asks again.
			  // Answer 1 sets the field, and from then on just the last three lines are played.
			  EXPECT_FALSE(st.applicationBriefingHeard);
			  EXPECT_TRUE(st.dayFiveExitPlayed);
		  } },
		{ "menu 694 again, briefing heard; the day-5 line only once", false, "", "", "", "1",
		  "16850 SERGEANT 1, menu 694 -> 1, 16859 SERGEANT 0, 16866 PC 0, 16870 SERGEANT 0, 16876 PC 2, "
		  "16880 SERGEANT 0, 16886 PC 0, 16890 SERGEANT 0",
		  Common::kNoError, -1, nullptr, [&](DialogueBench &) { EXPECT_TRUE(st.applicationBriefingHeard); } },
		{ "then only the end of the briefing", false, "", "", "", "", "16880 SERGEANT 0, 16886 PC 0, 16890 SERGEANT 0" },
		{ "first task: the third day starts", false, "SCRATCHED_PIBBLE", "", "", "1",
		  "16909 SERGEANT 1, 16926 SERGEANT 0, menu 692 -> 1, 16938 SERGEANT 0, " + action("GO_DAY_3"),
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // Completion is recorded twice, as a shared fact and in the handler's own state. The
			  // second copy is the one migrateSharedState() reads.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedLodgeFirstTaskCompleted));
			  EXPECT_TRUE(st.firstTaskCompleted);
			  // The fourth field is dayThreeStarted. Once it is set, the replay in the next row
			  // speaks its lines without running GO_DAY_3.
			  EXPECT_EQ(4u, stagesReached(st));
		  } },
		{ "first task replayed: the third day does not start again", false, "", "", "", "2",
		  "16909 SERGEANT 1, 16926 SERGEANT 0, menu 692 -> 2, 16943 SERGEANT 2, 16953 SERGEANT 3" },

		{ "the cloth flag beats the first task: three deaths, each queued", true, "BOLT_OF_CLOTH_TAKEN SCRATCHED_PIBBLE",
		  "", "", "1", kBolt + ", menu 691 -> 1, 16990 SERGEANT 1, " + kQueueChanged + ", " + kQueueChanged + ", " +
		                   kQueueChanged,
		  Common::kNoError, -1, carrying("BOLTCLTH"),
		  [&](DialogueBench &b) {
			  const Script &s = b.script();
			  EXPECT_FALSE(s.isObjectInInventory("BOLTCLTH"));
			  EXPECT_TRUE(s.getFlagValue("FIREMEN_SUICIDE"));
			  EXPECT_TRUE(s.getFlagValue("ASSIGNED_POLE_TASK"));
			  // Three characters die, matching the three queue entries at the end of the
			  // transcript.
			  for (const char *npc : { "FIZZWICK", "NUDE_MAN", "FIREMAN2" })
				  EXPECT_FALSE(s.isNamedNpcDeathTypeClear(npc)) << npc;
			  // The cloth branch marks dayThreeStarted as passed even though GO_DAY_3 never ran
			  // here. A later first task relies on that, as a row below shows.
			  EXPECT_EQ(5u, stagesReached(st));
			  // A stage that was skipped is not a task that was done, so this stays false although
			  // SCRATCHED_PIBBLE is set.
			  EXPECT_FALSE(st.firstTaskCompleted);
		  } },
		{ "replayed: the finished deaths report no change", false, "", "", "", "2",
		  kBolt + ", menu 691 -> 2, 16998 SERGEANT 1, " + kQueueUnchanged + ", " + kQueueUnchanged + ", " +
		      kQueueUnchanged },
		{ "a first task after the cloth does not start the third day", false, "", "", "", "0",
		  kBolt + ", menu 691 -> 0, " + kQueueChanged + ", " + kQueueChanged + ", " + kQueueChanged,
		  Common::kNoError, -1,
		  [&](DialogueBench &b) {
			  // The cloth was handed over; only the first task's flag is left to pick a branch.
			  b.script().resetRuntimeState();
			  // The reset also undoes the deaths of the earlier rows, so they are queued as
			  // changes again, while the handler keeps its stages.
			  b.script().setRuntimeFlagValue("BOLT_OF_CLOTH_TAKEN", true);
		  } },
		{ "  (the first task itself)", false, "", "", "", "0", "16909 SERGEANT 1, 16926 SERGEANT 0, menu 692 -> 0",
		  Common::kNoError, -1,
		  [](DialogueBench &b) {
			  // Clears the cloth flag set by the row before; left in place, it would win over
			  // SCRATCHED_PIBBLE. The handler still has dayThreeStarted from the cloth, hence no
			  // GO_DAY_3 in the transcript.
			  b.script().resetRuntimeState();
			  b.script().setRuntimeFlagValue("SCRATCHED_PIBBLE", true);
		  } },
		{ "a failing cloth line leaves the deaths undone", true, "BOLT_OF_CLOTH_TAKEN", "", "", "1", kBolt,
		  Common::kReadingFailed, 16978, carrying("BOLTCLTH"),
		  [&](DialogueBench &b) {
			  // The cloth is taken and the deaths happen after the spoken lines, so an error at
			  // 16978 leaves both undone.
			  EXPECT_TRUE(b.script().isObjectInInventory("BOLTCLTH"));
			  EXPECT_TRUE(b.script().isNamedNpcDeathTypeClear("FIZZWICK"));
			  // The stage fields are set before the lines, so they remain set after the error.
			  EXPECT_EQ(5u, stagesReached(st));
		  } },

		{ "the barber pole in lower case, after a killing", true, "PC_KILLED_ANYONE", "barber_pole", "", "1 1",
		  kPole + ", menu 689 -> 1, 17025 SERGEANT 0, " + kPoleMiddle + ", menu 690 -> 1, 17060 SERGEANT 3, "
		                                                                "17064 SERGEANT 0",
		  Common::kNoError, -1, carrying("BARBER_POLE"),
		  [&](DialogueBench &b) {
			  EXPECT_TRUE(b.script().getFlagValue("ASSIGNED_DNA_TASK"));
			  EXPECT_FALSE(b.script().isObjectInInventory("BARBER_POLE"));
			  // The pole came first on a fresh start, so the five earlier stages were filled in
			  // along with the sixth.
			  EXPECT_EQ(6u, stagesReached(st));
		  } },
		{ "the pole's flag beats the first task's; answer 1 without a killing", true,
		  "BARBER_POLE_STOLEN SCRATCHED_PIBBLE", "", "", "2 1",
		  kPole + ", menu 689 -> 2, 17033 SERGEANT 0, " + kPoleMiddle + ", menu 690 -> 1, 17060 SERGEANT 3" },
		{ "menu 690 answered 2", true, "BARBER_POLE_STOLEN PC_KILLED_ANYONE", "", "", "0 2",
		  kPole + ", menu 689 -> 0, " + kPoleMiddle + ", menu 690 -> 2, 17069 SERGEANT 0" },

		{ "the diner: Rosalind dies, the invitation and the skull appear", true, "DINER_BURNED", "", "", "1 2",
		  kDinerStart + ", menu 687 -> 1, 17093 SERGEANT 0, 17106 SERGEANT 1, menu 688 -> 2, 17123 SERGEANT 0, " +
		      kDinerEnd,
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  const Script &s = b.script();
			  // One branch sets both death flags and reveals the two hidden objects. The death
			  // alone does not lead on: the next row, with no invitation carried, plays the diner
			  // again.
			  EXPECT_TRUE(s.getFlagValue("ROSALIND_IS_DEAD"));
			  EXPECT_TRUE(s.getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"));
			  EXPECT_TRUE(visible(s, "INVITE"));
			  EXPECT_TRUE(visible(s, "ROSISKULL"));
			  EXPECT_EQ(7u, stagesReached(st));
		  } },
		{ "Rosalind dead but no invitation carried: the diner again", false, "", "", "", "",
		  kDinerStart + ", menu 687 -> 0, 17106 SERGEANT 1, menu 688 -> 0, " + kDinerEnd },
		{ "the invitation carried: the invitation branch", false, "", "", "", "1",
		  "fst GRAPHIC/FST/C149.FST, 17157 PC 0, 17161 SERGEANT 2, menu 686 -> 1, 17172 SERGEANT 2, 17181 SERGEANT 0",
		  Common::kNoError, -1, carrying("INVITE"),
		  [&](DialogueBench &b) {
			  const Script &s = b.script();
			  EXPECT_FALSE(s.isObjectInInventory("INVITE"));
			  // The invitation is taken from the inventory and hidden as well, while the skull
			  // stays where the diner branch revealed it.
			  EXPECT_FALSE(visible(s, "INVITE"));
			  EXPECT_TRUE(visible(s, "ROSISKULL"));
			  EXPECT_TRUE(s.getFlagValue("TAKEN_INVITE_TO_SERGEANT"));
			  EXPECT_TRUE(s.getFlagValue("NEED_REMAINS_FOR_LODGE"));
			  EXPECT_EQ(8u, stagesReached(st));
		  } },
		{ "a failing diner line leaves Rosalind alive", true, "DINER_BURNED", "", "", "",
		  kDinerStart + ", menu 687 -> 0, 17106 SERGEANT 1", Common::kReadingFailed, 17106, nullptr,
		  [&](DialogueBench &b) {
			  // The death follows the last line, so a failure at 17106 prevents it, although the
			  // seventh stage below is already marked.
			  EXPECT_FALSE(b.script().getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"));
			  EXPECT_EQ(7u, stagesReached(st));
		  } },

		{ "the remains before anything else: two movies, disc 3, restart at START", true, "DAY_5", "REMAINS", "", "2",
		  "17203 SERGEANT 1, fst GRAPHIC/FST/C150.FST, 17215 SERGEANT 0, 17220 PC 2, 17224 SERGEANT 0, 17231 PC 0, "
		  "17235 SERGEANT 1, menu 685 -> 2, 17252 SERGEANT 0, 17256 SERGEANT 0, 17266 PC 2, 17270 SERGEANT 0, "
		  "17281 PC 2, 17285 SERGEANT 0, black, fst GRAPHIC/FST/C076.FST, cd 3, "
		  "queue room= state=0 current=0 restart=1 entrance=START music=",
		  Common::kNoError, -1, carrying("REMAINS"),
		  [&](DialogueBench &b) {
			  EXPECT_FALSE(b.script().isObjectInInventory("REMAINS"));
			  EXPECT_EQ(9u, stagesReached(st));
			  // DAY_5 is set, but this branch ends by queueing a restart and never reaches the
			  // day-5 line.
			  EXPECT_FALSE(st.dayFiveExitPlayed);
		  } },
		{ "a failing last movie queues no restart", true, "GOT_REMAINS_FOR_LODGE", "", "", "1",
		  "17203 SERGEANT 1, fst GRAPHIC/FST/C150.FST, 17215 SERGEANT 0, 17220 PC 2, 17224 SERGEANT 0, 17231 PC 0, "
		  "17235 SERGEANT 1, menu 685 -> 1, 17247 SERGEANT 3, 17256 SERGEANT 0, 17266 PC 2, 17270 SERGEANT 0, "
		  "17281 PC 2, 17285 SERGEANT 0, black, fst GRAPHIC/FST/C076.FST",
		  Common::kReadingFailed, -1, [](DialogueBench &b) { b.callbacks.failOnFst = "GRAPHIC/FST/C076.FST"; } },
		{ "another object: the refusal, nothing changes", true, "", "NOTE", "", "", "17146 SERGEANT 0",
		  Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // A refusal marks no stage, not even the introduction.
			  EXPECT_EQ(0u, stagesReached(st));
			  EXPECT_FALSE(sharedFlag(b.shared, kSharedRosalindMeetingRemarkUnlocked));
		  } },
		{ "a failing day-5 line is not offered again", true, "DAY_5", "", "", "",
		  kReminder + ", menu 699 -> 0, 17188 SERGEANT 1", Common::kReadingFailed, 17188,
		  [&](DialogueBench &) { sergeant.state.introductionPlayed = true; } },
		{ "  (the next reminder)", false, "", "", "", "", kReminder + ", menu 699 -> 0" },
	};
	// The bench exists just while the game runs, so the rows take it as an argument instead of
	// capturing it.
	ASSERT_EQ(0, runDialogueGame(host(), sergeantTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, sergeant, talks);
	}));
}

TEST_F(SergeantDialogueTest, SaveFormatAndSharedMigration) {
	SergeantDialogueHandler sergeant;
	// Eleven booleans of one byte each: the nine stages, then two more fields.
	EXPECT_STREQ("00 00 00 00 00 00 00 00 00 00 00", savedStateBytes(sergeant).c_str());
	sergeant.state.introductionPlayed = true;
	sergeant.state.dayThreeStarted = true;
	sergeant.state.firstTaskCompleted = true;
	// The three fields set above land in bytes 1, 4 and 10. Since the bytes are taken after a
	// reload, a field lost or moved while reading would show here too.
	EXPECT_STREQ("01 00 00 01 00 00 00 00 00 01 00", savedStateAfterReload(sergeant).c_str());

	struct Row {
		const char *what;
		bool acknowledged;
		int before;
		int after;
	};
	// The result is the larger of the two inputs: an acknowledged task lifts 0 to 1, and a fact
	// that is already 1 stays 1 without any acknowledgement.
	const Row rows[] = {
		{ "acknowledged task raises the shared fact", true, 0, 1 },
		{ "no acknowledgement keeps 0", false, 0, 0 },
		{ "an already set fact stays", true, 1, 1 },
		{ "never lowered", false, 1, 1 },
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		// The handler is shared by the rows, so it is cleared first and the acknowledgement is its
		// one varying input.
		sergeant.resetState();
		sergeant.state.firstTaskCompleted = r.acknowledged;
		DialogueSharedState shared;
		sharedValue(shared, kSharedLodgeFirstTaskCompleted) = r.before;
		sergeant.migrateSharedState(shared);
		EXPECT_EQ(r.after, sharedValue(shared, kSharedLodgeFirstTaskCompleted));
		// Migration reads the handler's flag and must leave it as it was.
		EXPECT_EQ(r.acknowledged, sergeant.state.firstTaskCompleted);
	}
}

} // namespace
