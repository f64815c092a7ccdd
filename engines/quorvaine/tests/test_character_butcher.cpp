// The butcher's conversations: presented evidence, the meat permission and the meat, the
// first meeting and later greetings with their topic lists, the one-time remarks and the
// keyword loop.

#include <utility>

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/butcher.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays tables of staged conversations with one butcher handler and compares the transcript, the
// error code and a one-line summary of what each talk left behind. What a talk changes is spread
// over the handler, the bench's shared arrays and the script, so facts() reads all three. Rows run
// in table order within a single engine run, and a row marked as continuing relies on what the row
// before it left. The last test works on the saved bytes alone and needs no engine.
class ButcherTest : public Testing::HostFixture {};

// This town spells the photo and midgame flags the other way from Grodin's and Tamsk's tests.
TownScriptBuilder butcherTown() {
	TownScriptBuilder town = SampleTown::builder();
	// Both forms can be staged as carried by a row. MEAT is in no row's carried list and reaches
	// the inventory through the butcher's own exchange.
	town.add(roomObject("MEAT_PERMISSION0"));
	town.add(roomObject("MEAT_PERMISSION"));
	town.add(roomObject("MEAT"));
	// These spellings must agree letter for letter with the ones facts() queries, cut-off endings
	// included: the object is PHOTO_OF_OAKHURST_PEMMARD, but its flag ends in PEMMA.
	addFlags(town, { "HAVE_BOTH_LEDGERS", "GOT_MEAT", "SHOWN_PHOTO_OF_OAKHURST_PEMMA", "SHOWN_PHOTO_OF_CORPSE_AROUN",
	                 "SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_EVIDENCE_OF_BLACKMAIL", "ROSA_MIDGAME_PLAYED", "DAY_4",
	                 "DAY_5" });
	return town;
}

// Flattens the aftermath of a talk into one string, so an unexpected side effect shows up as a
// mismatch just like a missing one. Digits written together follow the argument order: state=011
// means the first meeting is over and both remarks are made, carried=011 means the signed
// permission and the meat but not the unsigned form. With no topic list the text is empty and the
// entry is -1, printed as topic=/-1.
std::string facts(DialogueBench &bench, const ButcherDialogueHandler &butcher) {
	const Script &s = bench.script();
	const ButcherDialogueHandler::ButcherRoomDialogueState &st = butcher.getState();
	const DialogueSharedState &sh = bench.shared;
	// The formatted string is a temporary that lives until the end of this statement, long enough
	// for its characters to be copied into the returned std::string.
	return Common::String::format("state=%d%d%d topic=%s/%d v4=%d v6=%d v7=%d v8=%d v11=%d f10=%d f15=%d "
	                              "shown=%d%d%d%d carried=%d%d%d got=%d",
	                              st.firstMeetingPending, st.midgameRemarkMade, st.day5RemarkMade,
	                              st.topicText.c_str(), st.topicEntry, sh.values[4], sh.values[6], sh.values[7],
	                              sh.values[8], sh.values[11], sh.flags[10], sh.flags[15],
	                              s.getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"),
	                              s.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"),
	                              s.getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"),
	                              s.getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"), s.isObjectInInventory("MEAT_PERMISSION0"),
	                              s.isObjectInInventory("MEAT_PERMISSION"), s.isObjectInInventory("MEAT"),
	                              s.getFlagValue("GOT_MEAT"))
	    .c_str();
}

// One staged talk with its expected outcome. Rows are initialised by position, so a new field
// belongs at the end with a default, as continues has; anywhere else it would shift the values of
// the existing rows.
struct Row {
	const char *what;
	// Case does not matter to the handler: casket_photo and meat_permission work like the
	// upper-case names. An empty string is an ordinary talk with nothing shown.
	const char *presented;
	std::vector<const char *> flags;
	// Has no effect on a continuing row, which keeps the handler's own record of the meeting.
	bool metBefore;
	std::vector<int> sharedFlags;
	std::vector<std::pair<int, int>> sharedValues;
	std::vector<const char *> carried; // objects moved into the inventory first
	// Answers for the keyword prompt, in order. The transcripts show #611 coming back as R611,
	// !bye as BYE and other text as typed. With no answer to give, the prompt returns an empty one
	// and the talk ends.
	std::vector<const char *> keywords;
	// Choices for the menus, in order; a menu with no scripted choice returns 0.
	std::vector<int> menus;
	// -1 lets the talk run through. Otherwise this line fails, and it is still the last entry in
	// the transcript because it is recorded before the error comes back.
	int failOnLine;
	std::string transcript;
	const char *facts;
	bool continues = false;
};

// Stages, plays and checks the rows in order. The handler and the bench are passed in rather than
// made here, which is what lets a continuing row pick up where the previous one stopped.
void runRows(DialogueBench &bench, ButcherDialogueHandler &butcher, const Row *rows, uint count) {
	for (uint i = 0; i < count; i++) {
		const Row &row = rows[i];
		SCOPED_TRACE(row.what);
		startRow(bench, row.flags, row.keywords, row.menus, row.continues);
		// The reset has to come first: it makes the first meeting pending again, and would undo
		// the value the row asks for.
		if (!row.continues) {
			butcher.resetState();
			butcher.getState().firstMeetingPending = !row.metBefore;
		}
		for (int f : row.sharedFlags)
			bench.shared.flags[f] = true;
		for (const std::pair<int, int> &v : row.sharedValues)
			bench.shared.values[v.first] = v.second;
		for (const char *object : row.carried)
			bench.script().addRuntimeObjectToInventory(object);
		// Assigned for every row, -1 included, so a failure staged by one row does not leak into
		// the next.
		bench.callbacks.failOnLine = row.failOnLine;
		// A row with a failing line expects the read error to come out of the conversation instead
		// of being swallowed.
		expectConversation(bench, butcher, row.presented, row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
		                   row.transcript.c_str(), joinTranscript);
		// Also checked after a failed talk, because what a broken-off exchange has and has not
		// changed is part of the expected behaviour.
		EXPECT_EQ(row.facts, facts(bench, butcher));
	}
}

// The exchange when menu 607 gets no choice. The repeat row spells its transcript out because it
// answers 2, yet the lines after the menu are the same: the choice does not affect the outcome.
const char *const kMeatExchange =
	"line 6852 BUTCHER 1 | menu 607 -> 0 | line 6862 BUTCHER 1 | fst GRAPHIC/FST/C060A.FST";

// Showing an object bypasses the greeting, so the first meeting stays pending in every row here
// (state=100).
TEST_F(ButcherTest, PresentedObjects) {
	const Row rows[] = {
		{ "photo of the two", "PHOTO_OF_OAKHURST_PEMMARD", {}, false, {}, {}, {}, {}, {}, -1,
		  "line 6746 BUTCHER 0 | line 6750 PC 0 | line 6754 BUTCHER 1",
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=1 v11=0 f10=0 f15=0 shown=1000 carried=000 got=0" },
		{ "casket photo", "casket_photo", {}, false, {}, {}, {}, {}, {}, -1,
		  "line 6761 BUTCHER 0 | line 6765 PC 4 | line 6769 BUTCHER 1 | line 6774 PC 0 | line 6778 BUTCHER 0",
		  "state=100 topic=/-1 v4=0 v6=0 v7=1 v8=0 v11=0 f10=0 f15=0 shown=0100 carried=000 got=0" },
		{ "ledger with both ledgers", "LEDGER2", { "HAVE_BOTH_LEDGERS" }, false, {}, {}, {}, {}, {}, -1,
		  "line 6784 BUTCHER 0 | line 6789 PC 0 | line 6794 BUTCHER 0 | line 6802 BUTCHER 0 | line 6806 BUTCHER 2",
		  "state=100 topic=/-1 v4=0 v6=1 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0010 carried=000 got=0" },
		{ "a ledger alone", "LEDGER", {}, false, {}, {}, {}, {}, {}, -1, "line 6740 BUTCHER 0",
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
		{ "blackmail evidence", "CHECKBOOK", {}, false, {}, {}, {}, {}, {}, -1, "line 6814 BUTCHER 0",
		  "state=100 topic=/-1 v4=1 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0001 carried=000 got=0" },
		{ "the unsigned form", "MEAT_PERMISSION0", {}, false, {}, { { 11, 1 } }, { "MEAT_PERMISSION0" }, {}, {}, -1,
		  "line 6740 BUTCHER 0",
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=1 f10=0 f15=0 shown=0000 carried=100 got=0" },
		{ "a failing exchange hands nothing over", "MEAT_PERMISSION", {}, false, {}, { { 11, 1 } },
		  { "MEAT_PERMISSION" }, {}, {}, 6862, "line 6852 BUTCHER 1 | menu 607 -> 0 | line 6862 BUTCHER 1",
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=1 f10=0 f15=0 shown=0000 carried=010 got=0" },
		{ "the signed permission gets the meat", "meat_permission", {}, false, {}, { { 11, 1 } },
		  { "MEAT_PERMISSION" }, {}, {}, -1, kMeatExchange,
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=011 got=1" },
		{ "and again: he keeps no count", "MEAT_PERMISSION", {}, false, {}, {}, {}, {}, { 2 }, -1,
		  "line 6852 BUTCHER 1 | menu 607 -> 2 | line 6862 BUTCHER 1 | fst GRAPHIC/FST/C060A.FST",
		  "state=100 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=011 got=1", true },
	};
	ASSERT_EQ(0, runDialogueGame(host(), butcherTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// Lives outside the row loop, so its state survives from one row to a continuing one.
		ButcherDialogueHandler butcher;
		runRows(bench, butcher, rows, ARRAYSIZE(rows));
	}));
}

// Covers what decides the greeting and the topic list: list 608 at the first meeting, 609 at a
// later one, and no list once a form is carried or day 4 or 5 has come. At the first meeting a
// carried permission does not suppress the list.
TEST_F(ButcherTest, GreetingsRemarksAndTopicLists) {
	// The first meeting is split around its one variable line: the player says 6419 if shared flag
	// 8 is set and 6415 otherwise.
	const std::string meeting = "line 6402 BUTCHER 0 | line 6406 PC 0 | line 6410 BUTCHER 0 | ";
	const std::string meetingEnd = " | line 6423 BUTCHER 1 | line 6429 PC 0 | line 6433 BUTCHER 1 | topic 608 | "
	                               "keyword R608 -> ";
	const Row rows[] = {
		{ "first meeting", "", {}, false, {}, {}, {}, {}, {}, -1, meeting + "line 6415 PC 0" + meetingEnd,
		  "state=000 topic=R608/608 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
		{ "first meeting after the dad's", "", {}, false, { 8 }, {}, { "MEAT_PERMISSION" }, {}, {}, -1,
		  meeting + "line 6419 PC 0" + meetingEnd,
		  "state=000 topic=R608/608 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=010 got=0" },
		{ "later, early in the story", "", {}, true, {}, {}, {}, {}, {}, -1,
		  "line 6727 BUTCHER 0 | topic 609 | keyword R609 -> ",
		  "state=000 topic=R609/609 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
		{ "later, with the form", "", {}, true, {}, {}, { "MEAT_PERMISSION0" }, {}, {}, -1,
		  "line 6727 BUTCHER 0 | keyword  -> ",
		  "state=000 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=100 got=0" },
		{ "later, from day 4 on", "", { "DAY_4" }, true, {}, {}, {}, {}, {}, -1, "line 6727 BUTCHER 0 | keyword  -> ",
		  "state=000 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
		{ "remarks", "", { "ROSA_MIDGAME_PLAYED", "DAY_5" }, true, {}, {}, {}, {}, {}, -1,
		  "line 6727 BUTCHER 0 | line 6823 BUTCHER 2 | fst GRAPHIC/FST/C123B.FST | line 6838 BUTCHER 2 | "
		  "fst GRAPHIC/FST/C119C.FST | keyword  -> ",
		  "state=011 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
		{ "remarks are made once", "", {}, true, {}, {}, {}, {}, {}, -1, "line 6727 BUTCHER 0 | keyword  -> ",
		  "state=011 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0", true },
		{ "a failing remark is not repeated", "", { "DAY_5" }, true, {}, {}, {}, {}, {}, 6838,
		  "line 6727 BUTCHER 0 | line 6838 BUTCHER 2",
		  "state=001 topic=/-1 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), butcherTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		ButcherDialogueHandler butcher;
		runRows(bench, butcher, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(ButcherTest, KeywordLoop) {
	const std::string greeting = "line 6727 BUTCHER 0 | topic 609 | keyword R609 -> ";
	const Row rows[] = {
		{ "earning the form", "", {}, true, {}, {}, {},
		  { "#611", "#615", "#615", "#619", "#624", "#628", "#633", "anything", "!bye" }, { 2, 1 }, -1,
		  greeting + "R611 | line 6442 PC 0 | line 6447 BUTCHER 0 | line 6451 PC 0 | line 6456 BUTCHER 2 | "
		             "menu 612 -> 2 | line 6480 BUTCHER 1 | line 6485 PC 0 | line 6490 BUTCHER 0 | topic 613 | "
		             "keyword R613 -> R615 | line 6500 PC 0 | line 6505 BUTCHER 0 | fst GRAPHIC/FST/C060.FST | "
		             "line 6517 BUTCHER 0 | fst GRAPHIC/FST/C119A.FST | line 6528 BUTCHER 0 | menu 616 -> 1 | "
		             "line 6539 BUTCHER 0 | topic 617 | keyword R617 -> R615 | line 6734 BUTCHER 0 | "
		             "keyword R617 -> R619 | line 6556 BUTCHER 0 | fst GRAPHIC/FST/C119B.FST | line 6567 BUTCHER 0 | "
		             "line 6574 BUTCHER 0 | line 6579 BUTCHER 1 | fst GRAPHIC/FST/C123.FST | line 6591 BUTCHER 1 | "
		             "topic 621 | keyword R621 -> R624 | line 6646 BUTCHER 0 | fst GRAPHIC/FST/C123A.FST | "
		             "topic 626 | keyword R626 -> R628 | line 6663 BUTCHER 0 | line 6669 PC 0 | "
		             "line 6673 BUTCHER 1 | line 6680 PC 0 | line 6684 BUTCHER 1 | topic 630 | keyword R630 -> R633 | "
		             "keyword R630 -> anything | line 6734 BUTCHER 0 | keyword R630 -> BYE | line 6721 BUTCHER 0",
		  "state=000 topic=R630/630 v4=0 v6=0 v7=0 v8=0 v11=1 f10=0 f15=1 shown=0000 carried=100 got=0" },
		{ "without a permission", "", {}, true, { 8 }, { { 10, 1 } }, {},
		  { "#611", "#622", "#631", "#631", "#615", "#619", "#624", "#627", "#610" }, { 1, 2 }, -1,
		  greeting + "R611 | line 6442 PC 0 | line 6447 BUTCHER 0 | line 6451 PC 0 | line 6456 BUTCHER 2 | "
		             "menu 612 -> 1 | line 6467 BUTCHER 2 | fst GRAPHIC/FST/C119.FST | keyword R609 -> R622 | "
		             "line 6602 BUTCHER 0 | line 6610 PC 0 | line 6614 BUTCHER 0 | line 6620 PC 0 | "
		             "line 6625 BUTCHER 0 | line 6629 PC 2 | line 6633 BUTCHER 2 | topic 623 | keyword R623 -> R631 | "
		             "line 6692 PC 2 | line 6697 BUTCHER 1 | line 6701 PC 0 | topic 632 | keyword R632 -> R631 | "
		             "line 6692 PC 2 | line 6697 BUTCHER 1 | line 6705 PC 0 | line 6710 BUTCHER 2 | topic 632 | "
		             "keyword R632 -> R615 | line 6500 PC 0 | line 6505 BUTCHER 0 | fst GRAPHIC/FST/C060.FST | "
		             "line 6517 BUTCHER 0 | fst GRAPHIC/FST/C119A.FST | line 6528 BUTCHER 0 | menu 616 -> 2 | "
		             "line 6546 BUTCHER 1 | topic 618 | keyword R618 -> R619 | line 6556 BUTCHER 0 | "
		             "fst GRAPHIC/FST/C119B.FST | line 6567 BUTCHER 0 | line 6574 BUTCHER 0 | line 6579 BUTCHER 1 | "
		             "fst GRAPHIC/FST/C123.FST | line 6591 BUTCHER 1 | topic 620 | keyword R620 -> R624 | "
		             "line 6646 BUTCHER 0 | fst GRAPHIC/FST/C123A.FST | topic 625 | keyword R625 -> R627 | "
		             "line 6663 BUTCHER 0 | line 6669 PC 0 | line 6673 BUTCHER 1 | line 6680 PC 0 | "
		             "line 6684 BUTCHER 1 | topic 629 | keyword R629 -> R610 | line 6721 BUTCHER 0",
		  "state=000 topic=R629/629 v4=0 v6=0 v7=0 v8=0 v11=0 f10=1 f15=1 shown=0000 carried=000 got=0" },
		{ "another character introduced the player first; farewell typed", "", {}, true, { 10 }, {}, {},
		  { "#622", "#631", "bye" }, {}, -1,
		  greeting + "R622 | line 6602 BUTCHER 0 | line 6606 PC 0 | keyword R609 -> R631 | line 6692 PC 2 | "
		             "line 6697 BUTCHER 1 | line 6705 PC 0 | line 6710 BUTCHER 2 | topic 632 | keyword R632 -> bye | "
		             "line 6721 BUTCHER 0",
		  "state=000 topic=R632/632 v4=0 v6=0 v7=0 v8=0 v11=0 f10=1 f15=0 shown=0000 carried=000 got=0" },
		{ "a failing line inside the form's exchange", "", {}, true, {}, {}, {}, { "#615" }, { 1 }, 6539,
		  greeting + "R615 | line 6500 PC 0 | line 6505 BUTCHER 0 | fst GRAPHIC/FST/C060.FST | line 6517 BUTCHER 0 | "
		             "fst GRAPHIC/FST/C119A.FST | line 6528 BUTCHER 0 | menu 616 -> 1 | line 6539 BUTCHER 0",
		  "state=000 topic=R609/609 v4=0 v6=0 v7=0 v8=0 v11=0 f10=0 f15=0 shown=0000 carried=000 got=0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), butcherTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		ButcherDialogueHandler butcher;
		runRows(bench, butcher, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(ButcherTest, SavedStateHoldsTheLastTopics) {
	ButcherDialogueHandler butcher;
	// The layout is three one-byte booleans, the topic text with its terminating zero, then the
	// entry as four bytes, low byte first. A new handler has a pending meeting, an empty text and
	// entry -1, which gives 1, 0, 0, then 0, then four 0xFF.
	EXPECT_EQ(Common::Array<byte>({ 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }), savedHandlerBytes(butcher));
	ButcherDialogueHandler::ButcherRoomDialogueState &st = butcher.getState();
	st.firstMeetingPending = false;
	st.day5RemarkMade = true;
	st.topicText = "Meat";
	// Four different bytes, so a wrong byte order cannot go unnoticed: they are saved as 4, 3, 2,
	// 1.
	st.topicEntry = 0x01020304;
	const Common::Array<byte> bytes({ 0, 0, 1, 'M', 'e', 'a', 't', 0, 4, 3, 2, 1 });
	EXPECT_EQ(bytes, savedHandlerBytes(butcher));

	ButcherDialogueHandler loaded;
	ASSERT_TRUE(loadHandlerBytes(loaded, bytes));
	EXPECT_EQ("Meat", loaded.getState().topicText);
	EXPECT_EQ(0x01020304, loaded.getState().topicEntry);
	EXPECT_TRUE(loaded.getState().day5RemarkMade);
	EXPECT_FALSE(loadHandlerBytes(loaded, { 0, 0, 1, 'M' })); // the string runs out
	// The failed load may have left the handler half filled, so the reset has to bring every saved
	// field back to what a new handler holds.
	loaded.resetState();
	ButcherDialogueHandler fresh;
	EXPECT_EQ(savedHandlerBytes(fresh), savedHandlerBytes(loaded));
}

} // namespace
