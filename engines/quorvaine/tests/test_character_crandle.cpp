// Crandle's conversations: the three-stage greeting, evidence (the deed counts as blackmail to
// him), the magazine scene that changes the sheriff's office, and his keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/crandle.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Runs a table of talks through one Crandle handler, comparing transcripts and error codes and,
// where a talk has side effects, inspecting the script and shared state afterwards. Order matters:
// a talk whose second field is false carries on from the one before it, which is how the
// introduction, the follow-up and the plain greeting are reached in turn. Setup callbacks stage
// inventory and failures before a talk, and check callbacks run after it. A separate test pins
// down the saved byte layout.
class CrandleDialogueTest : public Testing::HostFixture {};

// The two drawers start in opposite states, the first hidden and the second visible, so that the
// swap made by the magazine scene can be seen. The action shows up in transcripts as
// MUSIC/PC_FRY_DADDY_1.WAV when the blackmail talk runs it.
TownScriptBuilder crandleTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::npc(town, "CRANDLE");
	ConversationTown::object(town, "START", "INV_MAG");
	ConversationTown::object(town, "SHRFOFC", "SHERIF_DRAWR", false);
	ConversationTown::object(town, "SHRFOFC", "SHERIF_DRAWR2", true);
	ConversationTown::action(town, "PC_FRY_DADDY_1");
	return town;
}

// The magazine starts out in room START, so talks that present it as a carried object have to move
// it first.
void carryMagazine(DialogueBench &b) {
	b.script().addRuntimeObjectToInventory("INV_MAG");
}

// An object that is absent from the room and one that is there but hidden both give false; the
// null test comes first so that a failed lookup is not dereferenced.
bool visibleIn(DialogueBench &b, const char *room, const char *id) {
	const ObjectRecord *o = b.script().findRuntimeObject(room, id);
	return o && o->visible;
}

TEST_F(CrandleDialogueTest, Conversations) {
	// Declared outside the table and the engine run, so one greeting state and one set of spoken
	// comments carry through the talks.
	CrandleDialogueHandler crandle;
	const Common::String menu83("4385 CRANDLE 0, menu 83 -> 0, 4400 CRANDLE 3, topic 84, keyword R84 -> ");
	const Common::String plain("4598 CRANDLE 0, topic 84, keyword R84 -> ");
	// The second stage of the greeting, heard once after an introduction. Later talks open with
	// the single line in plain.
	const Common::String followUp("4520 CRANDLE 1, 4524 PC 0, 4528 CRANDLE 3, topic 84, keyword R84 -> ");
	const Talk talks[] = {
		{ "introduction with the sheriff in the diner, no choice in menu 83", true, "SHERIFF_IN_DINER", "", "", "",
		  "4349 CRANDLE 0, 4353 PC 0, 4357 CRANDLE 0, 4362 PC 0, 4366 CRANDLE 0, 4370 PC 0, 4376 CRANDLE 0, " + menu83,
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_TRUE(sharedFlag(b.shared, kSharedFirstIntroductionDone)); } },
		{ "the follow-up, then every topic, typed names included", false, "", "",
		  "#87|Gorrim|crandle|rugged life|#96|#99|#101|#102|what|!bye", "",
		  followUp + "R87, 4419 CRANDLE 1, topic 88, keyword R88 -> Gorrim, 4449 CRANDLE 0, 4450 CRANDLE 3"
		             ", 4451 CRANDLE 3, topic 92, keyword R92 -> crandle, 4431 CRANDLE 1, 4432 CRANDLE 2, 4433 CRANDLE 2"
		             ", 4434 CRANDLE 2, 4435 CRANDLE 3, topic 90, keyword R90 -> rugged life, 4464 CRANDLE 1, topic 94"
		             ", keyword R94 -> R96, 4478 CRANDLE 0, topic 98, keyword R98 -> R99, 4490 CRANDLE 0, topic 100"
		             ", keyword R100 -> R101, 4502 CRANDLE 1, keyword R100 -> R102, keyword R100 -> what"
		             ", 4604 CRANDLE 0, keyword R100 -> BYE, 4513 CRANDLE 1" },
		{ "later: the plain greeting; the farewell typed", false, "", "", "Bye", "", plain + "Bye, 4513 CRANDLE 1" },
		{ "his own farewell line", false, "", "", "#86", "", plain + "R86, 4513 CRANDLE 1" },
		{ "day five and the midgame", false, "DAY_5 ROSA_MIDGAME_PLAYED", "", "", "",
		  "4598 CRANDLE 0, 4656 CRANDLE 3, 4668 CRANDLE 0, topic 84, keyword R84 -> " },
		{ "each once", false, "", "", "", "", plain },
		{ "introduced by Orrick already", true, "ORRICK_INTRODUCED", "", "", "", menu83, Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_FALSE(sharedFlag(b.shared, kSharedFirstIntroductionDone)); } },
		{ "no day comment on day four", true, "ORRICK_INTRODUCED DAY_4", "", "", "1",
		  "4385 CRANDLE 0, menu 83 -> 1, 4400 CRANDLE 3, topic 84, keyword R84 -> " },
		{ "an interrupted introduction", true, "", "", "", "", "4349 CRANDLE 0, 4353 PC 0", Common::kReadingFailed,
		  4353 },
		{ "is not repeated", false, "", "", "", "", followUp },

		{ "the deed is blackmail to him", true, "", "TV_DEED", "", "2",
		  "4617 CRANDLE 0, menu 80 -> 2, 4633 CRANDLE 0, 4639 CRANDLE 3"
		  ", apply room= state=0 current=0 restart=0 entrance= music=MUSIC/PC_FRY_DADDY_1.WAV"
		  ", queue room= state=0 current=0 restart=0 entrance= music=MUSIC/PC_FRY_DADDY_1.WAV",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // The deed has to be counted in one category and kept out of the other, so both the
			  // script flag and the shared value are checked on each side.
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedBlackmailEvidenceShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedSheriffOwnsEvidenceShown));
		  } },
		{ "a note photocopy, first answer", true, "", "NOTE_PHOTOCOPY", "", "1",
		  "4617 CRANDLE 0, menu 80 -> 1, 4628 CRANDLE 0, 4639 CRANDLE 3"
		  ", apply room= state=0 current=0 restart=0 entrance= music=MUSIC/PC_FRY_DADDY_1.WAV"
		  ", queue room= state=0 current=0 restart=0 entrance= music=MUSIC/PC_FRY_DADDY_1.WAV" },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER2", "", "", "4649 CRANDLE 0", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedLedgersShown));
			  EXPECT_TRUE(b.script().getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "a ledger without both", true, "", "LEDGER2", "", "", "4610 CRANDLE 0" },
		{ "the corpse photo is refused", true, "", "CASKET_PHOTO", "", "", "4610 CRANDLE 0", Common::kNoError, -1,
		  nullptr, [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedCorpsePhotoShown)); } },
		{ "the photo of two: a line, no record", true, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "", "4419 CRANDLE 1",
		  Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown)); } },

		{ "the magazine without the sheriff in the diner", true, "", "INV_MAG", "", "", "4571 CRANDLE 1",
		  Common::kNoError, -1, carryMagazine,
		  [](DialogueBench &b) { EXPECT_TRUE(b.script().isObjectInInventory("INV_MAG")); } },
		{ "the magazine handed over", true, "SHERIFF_IN_DINER", "INV_MAG", "", "1",
		  "4539 CRANDLE 0, menu 81 -> 1, 4550 CRANDLE 1, fst GRAPHIC/FST/C048.FST"
		  ", queue room= state=1 current=1 restart=0 entrance= music=",
		  Common::kNoError, -1, carryMagazine,
		  [](DialogueBench &b) {
			  EXPECT_TRUE(b.script().getFlagValue("GAVE_MAG_TO_CRANDLE_TODAY"));
			  // Handing the magazine over takes it out of view in the inventory; the talk where it
			  // is kept expects the opposite.
			  EXPECT_FALSE(visibleIn(b, "INVENTORY", "INV_MAG"));
			  // The drawers have changed places compared with crandleTown(): the first is now
			  // visible and the second hidden.
			  EXPECT_TRUE(visibleIn(b, "SHRFOFC", "SHERIF_DRAWR"));
			  EXPECT_FALSE(visibleIn(b, "SHRFOFC", "SHERIF_DRAWR2"));
			  // Stops the check here if the record is missing, since the next line reads through
			  // the pointer.
			  ASSERT_TRUE(b.script().findRuntimeNpc("CRANDLE"));
			  EXPECT_FALSE(b.script().findRuntimeNpc("CRANDLE")->active);
		  } },
		{ "the magazine kept", true, "SHERIFF_IN_DINER", "INV_MAG", "", "2", "4539 CRANDLE 0, menu 81 -> 2, 4556 CRANDLE 3",
		  Common::kNoError, -1, carryMagazine,
		  [](DialogueBench &b) { EXPECT_TRUE(visibleIn(b, "INVENTORY", "INV_MAG")); } },
		{ "the movie fails: the changes stay, nothing is queued", true, "SHERIFF_IN_DINER", "INV_MAG", "", "1",
		  "4539 CRANDLE 0, menu 81 -> 1, 4550 CRANDLE 1, fst GRAPHIC/FST/C048.FST", Common::kReadingFailed, -1,
		  [](DialogueBench &b) {
			  // The magazine is needed here too, or the talk would not get as far as the movie
			  // that is made to fail.
			  carryMagazine(b);
			  b.callbacks.failOnFst = "GRAPHIC/FST/C048.FST";
		  },
		  [](DialogueBench &b) {
			  // The flag is set before the movie plays, so the failure does not take it back.
			  EXPECT_TRUE(b.script().getFlagValue("GAVE_MAG_TO_CRANDLE_TODAY"));
			  // The room update is queued after the movie, so a failed movie means that it is not
			  // reached.
			  EXPECT_TRUE(b.callbacks.queued.empty());
		  } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), crandleTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, crandle, talks);
	}));
}

TEST_F(CrandleDialogueTest, SavedStateLeadsWithTheTopicTextAndSlot) {
	CrandleDialogueHandler crandle;
	// The text comes first, here just its terminating zero, then the slot as four bytes, low byte
	// first (-1 gives four ff), then four one-byte booleans. The first of these is firstMeeting,
	// which starts out true.
	EXPECT_STREQ("00 ff ff ff ff 01 00 00 00", savedStateBytes(crandle).c_str());
	crandle.state.topicText = "AB";
	crandle.state.topicSlot = 84;
	crandle.state.firstMeeting = false;
	crandle.state.dayFiveCommentPlayed = true;
	// "AB" becomes 41 42 00 and slot 84 becomes 54 00 00 00. The cleared first boolean and the set
	// last one show that firstMeeting leads the group and dayFiveCommentPlayed closes it.
	EXPECT_STREQ("41 42 00 54 00 00 00 00 00 00 01", savedStateAfterReload(crandle).c_str());
}

} // namespace
