// Tamsk's conversations: the button, evidence and gas-can deals, his photographs, the first
// meeting and its topic list, the one-time remarks and the keyword loop.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/tamsk.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Drives Tamsk's handler through tables of rows and compares two things for each: the transcript,
// and a one-line summary of the state a conversation can change. tamskTown() supplies the script,
// runRows() prepares the state, holds the conversation and compares, and facts() writes the
// summary. The three tables cover presented objects, plain clicks with their remarks, and the
// keyword loop. Rows start clean unless marked as continuing, which is how the one-time remarks
// are shown not to repeat. A last test fixes the saved bytes.
class TamskTest : public Testing::HostFixture {};

TownScriptBuilder tamskTown() {
	TownScriptBuilder town = SampleTown::builder();
	// The button and the gas can show in the inventory from the start, so an untouched summary
	// begins with button=1 gascan=1.
	town.add(inventoryObject("TAMSKS_BUTTON"));
	town.add(inventoryObject("GASCAN"));
	// This one lies in a room, so app=0 holds until the gas-can deal moves it into the inventory.
	town.add(roomObject("LODGE_APPLICATION"));
	// Some of these are set by the rows, and SHERIFF_IN_DINER is set by the button deal.
	addFlags(town, { "HAVE_LODGE_APP", "SHERIFF_IN_DINER", "ROSAL_MIDGAME_PLAYED", "DAY_5", "BURNED_TV_STATION",
	                 "DAY_3" });
	return town;
}

// Everything a Tamsk conversation can change, in one line.
std::string facts(DialogueBench &bench, const TamskDialogueHandler &tamsk) {
	const Script &s = bench.script();
	const TamskDialogueHandler::TamskRoomDialogueState &st = tamsk.getState();
	// The digits after shared= are flags 0 to 2, and those after state= are the six handler fields
	// in the order they are saved. For example, state=010000 means that the first meeting is over
	// and the aside is unlocked.
	return Common::String::format("button=%d gascan=%d app=%d lodge=%d sheriff=%d shared=%d%d%d v7=%d v8=%d "
	                              "state=%d%d%d%d%d%d",
	                              showsInInventory(s, "TAMSKS_BUTTON"), showsInInventory(s, "GASCAN"),
	                              s.isObjectInInventory("LODGE_APPLICATION"), s.getFlagValue("HAVE_LODGE_APP"),
	                              s.getFlagValue("SHERIFF_IN_DINER"), bench.shared.flags[0], bench.shared.flags[1],
	                              bench.shared.flags[2], bench.shared.values[7], bench.shared.values[8],
	                              st.firstMeetingPending, st.pcAsideUnlocked, st.evidenceRemarkMade,
	                              st.midgameRemarkMade, st.day5RemarkMade, st.tvStationRemarkMade)
	    .c_str();
}

// The fields are filled by position, so a new one belongs at the end with a default, like
// continues; the existing rows then need no change.
struct Row {
	const char *what;
	const char *presented;
	std::vector<const char *> flags;
	std::vector<int> sharedFlags; // shared flags set true before the conversation
	int blackmailShown;           // the shared values[4]
	// The opposite of the handler's firstMeetingPending, which runRows() sets from it.
	bool metBefore;
	bool asideUnlocked;
	bool buttonHidden;
	// Typed answers, used in order. "#14" picks topic 14 and appears as R14; other text is passed
	// on as it is. When they run out, the answer is empty and the loop ends.
	std::vector<const char *> keywords;
	// Menu answers in order; a menu reached after the last of them records 0.
	std::vector<int> menus;
	// The number of the line that reports a read error, or -1 for none.
	int failOnLine;
	std::string transcript;
	const char *facts;
	bool continues = false; // keeps the script, shared and handler state of the row before
};

// Sets up the script and the handler first, then the row's own changes, and at last talks and
// compares. The order matters: startRow() clears the script and shared state of a row that does
// not continue, so changes made before it would be lost.
void runRows(DialogueBench &bench, TamskDialogueHandler &tamsk, const Row *rows, uint count) {
	for (uint i = 0; i < count; i++) {
		const Row &row = rows[i];
		SCOPED_TRACE(row.what);
		startRow(bench, row.flags, row.keywords, row.menus, row.continues);
		// A continuing row keeps the handler as it is, so its metBefore and asideUnlocked fields
		// have no effect.
		if (!row.continues) {
			tamsk.resetState();
			tamsk.getState().firstMeetingPending = !row.metBefore;
			tamsk.getState().pcAsideUnlocked = row.asideUnlocked;
		}
		// Adds flags and clears none, so a continuing row keeps those set before it.
		for (int f : row.sharedFlags)
			bench.shared.flags[f] = true;
		// Assigned for continuing rows too, so such a row has to repeat the value: "the remark is
		// made once" passes 1 again.
		bench.shared.values[4] = row.blackmailShown;
		// The button is visible by default and a row can just hide it.
		if (row.buttonHidden)
			bench.script().setRuntimeObjectVisible("INVENTORY", "TAMSKS_BUTTON", false);
		bench.callbacks.failOnLine = row.failOnLine;
		// The expected error follows from failOnLine: -1 expects success, while a line number such
		// as 466 expects the read error from that line.
		expectConversation(bench, tamsk, row.presented, row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
		                   row.transcript.c_str(), joinTranscript);
		// Taken after the talk, also when it failed, so the failing rows show what had already
		// changed by then.
		EXPECT_EQ(row.facts, facts(bench, tamsk));
	}
}

// Ends at the open menu, so that a row can append its own answer, such as " -> 2".
const char *const kButtonOffer = "line 341 TAMSK 1 | line 346 PC 0 | line 351 TAMSK 2 | menu 2";
// Used for evidence presented once the application is held; topic 31 of the keyword loop speaks
// the same lines.
const char *const kLodgeTalk = "line 317 TAMSK 2 | line 321 PC 0 | line 325 TAMSK 2 | line 330 PC 0 | line 334 TAMSK 3";
// The leading 1 in state=100000 says that the first meeting is still to come: presenting an object
// does not count as meeting him.
const char *const kUntouched = "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=100000";

TEST_F(TamskTest, PresentedObjects) {
	// A std::string, so that the pieces below can be joined with +.
	const std::string offer(kButtonOffer);
	const std::string deal = offer + " -> 2 | line 372 TAMSK 0 | line 377 PC 0 | line 381 TAMSK 0";
	const std::string evidence = "line 407 TAMSK 0 | menu 3";
	const std::string evidenceDeal = evidence + " -> 1 | line 417 TAMSK 2 | line 425 PC 0 | line 429 TAMSK 0";
	const std::string gasDeal = "line 498 TAMSK 3 | line 502 PC 2 | line 506 TAMSK 3 | line 514 PC 2 | line 518 TAMSK 2";
	const Row rows[] = {
		{ "button refused", "tamsks_Button", {}, {}, 0, false, false, false, {}, { 1 }, -1,
		  (offer + " -> 1 | line 365 TAMSK 2 | line 256 TAMSK 1"), kUntouched },
		{ "button menu left", "TAMSKS_BUTTON", {}, {}, 0, false, false, false, {}, {}, -1,
		  (offer + " -> 0"), kUntouched },
		{ "button deal", "TAMSKS_BUTTON", {}, {}, 0, false, false, false, {}, { 2 }, -1,
		  (deal + " | line 466 TAMSK 0"),
		  "button=0 gascan=1 app=0 lodge=0 sheriff=1 shared=111 v7=0 v8=0 state=100000" },
		{ "button deal with the aside", "TAMSKS_BUTTON", {}, {}, 0, false, true, false, {}, { 2 }, -1,
		  (deal + " | line 390 PC 0 | line 395 TAMSK 0"),
		  "button=0 gascan=1 app=0 lodge=0 sheriff=1 shared=111 v7=0 v8=0 state=110000" },
		{ "button deal failing at its last line keeps the button", "TAMSKS_BUTTON", {}, {}, 0, false, false, false,
		  {}, { 2 }, 466, (deal + " | line 466 TAMSK 0"), kUntouched },
		{ "evidence after the application", "NOTE", { "HAVE_LODGE_APP" }, {}, 0, false, false, false, {}, { 1 }, -1,
		  kLodgeTalk, "button=1 gascan=1 app=0 lodge=1 sheriff=0 shared=000 v7=0 v8=0 state=100000" },
		{ "evidence deal", "checkbook_photocopy", {}, {}, 0, false, false, false, {}, { 1 }, -1,
		  (evidenceDeal + " | line 466 TAMSK 0"),
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=100 v7=0 v8=0 state=100000" },
		{ "evidence deal with the aside", "NOTE_PHOTOCOPY", {}, {}, 0, false, true, false, {}, { 1 }, -1,
		  (evidenceDeal + " | line 390 PC 0 | line 440 TAMSK 0 | line 466 TAMSK 0"),
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=100 v7=0 v8=0 state=110000" },
		{ "evidence questioned, first answer", "CHECKBOOK", {}, {}, 0, false, false, false, {}, { 2, 1 }, -1,
		  (evidence + " -> 2 | line 473 TAMSK 1 | menu 4 -> 1 | line 485 TAMSK 1"), kUntouched },
		{ "evidence questioned, second answer", "NOTE", {}, {}, 0, false, false, false, {}, { 2, 2 }, -1,
		  (evidence + " -> 2 | line 473 TAMSK 1 | menu 4 -> 2 | line 490 TAMSK 2"), kUntouched },
		{ "evidence menu left", "NOTE", {}, {}, 0, false, false, false, {}, {}, -1, (evidence + " -> 0"),
		  kUntouched },
		{ "gas can before any deal", "GASCAN", {}, {}, 0, false, false, false, {}, {}, -1, "line 585 TAMSK 0",
		  kUntouched },
		{ "gas can after a deal", "gascan", {}, { 0 }, 0, false, false, false, {}, {}, -1, gasDeal,
		  "button=1 gascan=0 app=1 lodge=1 sheriff=0 shared=100 v7=0 v8=0 state=100000" },
		{ "photo of the two", "PHOTO_OF_OAKHURST_PEMMARD", {}, {}, 0, false, false, false, {}, {}, -1,
		  "line 607 TAMSK 2", "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=1 state=100000" },
		{ "casket photo", "CASKET_PHOTOCOPY", {}, {}, 0, false, false, false, {}, {}, -1,
		  "line 591 TAMSK 2 | line 600 TAMSK 2",
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=1 v8=0 state=100000" },
		{ "casket photo after the late topic", "CASKET_PHOTO", {}, { 4 }, 0, false, false, false, {}, {}, -1,
		  "line 591 TAMSK 2 | line 595 PC 0 | line 600 TAMSK 2",
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=1 v8=0 state=100000" },
		{ "anything else", "KEY", {}, {}, 0, false, false, false, {}, {}, -1, "line 585 TAMSK 0", kUntouched },
	};
	ASSERT_EQ(0, runDialogueGame(host(), tamskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// One handler serves all rows; runRows() resets it where a row does not continue.
		TamskDialogueHandler tamsk;
		runRows(bench, tamsk, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(TamskTest, MeetingsRemarksAndTopics) {
	// Both ways of the first meeting branch from menu 5. Leaving it with 0 still ends the meeting,
	// since the summary then shows state=000000.
	const std::string opening = "line 7 TAMSK 0 | line 11 PC 0 | line 15 TAMSK 1 | menu 5";
	// Answer 2 leads to menu 7, where answer 2 unlocks the aside and answer 1 goes on to menu 8.
	const std::string secondWay = opening + " -> 2 | line 77 TAMSK 1 | menu 7";
	const std::string evidenceRemark = "line 572 TAMSK 0 | line 528 TAMSK 2 | line 538 TAMSK 2 | line 533 TAMSK 2";
	// With the button visible, a first meeting offers topic 10 and a later one topic 11. The text
	// before the arrow of a keyword entry is the topic in force: after topic 9 and then topic 10
	// it is R10, and after the remark that clears the topics it is empty.
	const Row rows[] = {
		{ "first meeting, first way, with the button", "", {}, {}, 0, false, false, false, {}, { 1, 1 }, -1,
		  (opening + " -> 1 | line 25 TAMSK 0 | line 29 PC 2 | line 33 TAMSK 1 | menu 6 -> 1 | line 47 TAMSK 0 | "
		             "line 58 TAMSK 0 | line 65 PC 2 | line 69 TAMSK 0 | topic 10 | keyword R10 -> "),
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000000" },
		{ "first meeting, aside unlocked, with the button", "", {}, {}, 0, false, false, false, {}, { 2, 2 }, -1,
		  (secondWay + " -> 2 | line 118 TAMSK 0 | line 119 TAMSK 2 | line 128 TAMSK 2 | topic 9 | topic 10 | "
		               "keyword R10 -> "),
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=010000" },
		{ "first meeting, second way, without the button", "", {}, {}, 0, false, false, true, {}, { 2, 1, 2 }, -1,
		  (secondWay + " -> 1 | line 89 TAMSK 2 | menu 8 -> 2 | line 108 TAMSK 2 | line 128 TAMSK 2 | topic 9 | "
		               "keyword R9 -> "),
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000000" },
		{ "first meeting left at once, with the button", "", {}, {}, 0, false, false, false, {}, {}, -1,
		  (opening + " -> 0 | keyword  -> "),
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000000" },
		{ "later, with the button", "", {}, {}, 0, true, false, false, {}, {}, -1,
		  "line 572 TAMSK 0 | topic 11 | keyword R11 -> ",
		  "button=1 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000000" },
		{ "evidence remark before the application", "", {}, { 21 }, 1, true, false, true, {}, { 1 }, -1,
		  (evidenceRemark + " | line 543 TAMSK 2 | menu 12 -> 1 | line 554 TAMSK 2 | keyword  -> "),
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=001000" },
		{ "the remark is made once", "", {}, { 21 }, 1, true, false, true, {}, {}, -1,
		  "line 572 TAMSK 0 | keyword  -> ",
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=001000", true },
		{ "evidence remark after the application clears the topics", "", { "HAVE_LODGE_APP" }, {}, 1, true, false,
		  false, {}, {}, -1, "line 572 TAMSK 0 | topic 11 | line 528 TAMSK 2 | line 538 TAMSK 2 | line 563 TAMSK 2 | "
		                     "keyword  -> ",
		  "button=1 gascan=1 app=0 lodge=1 sheriff=0 shared=000 v7=0 v8=0 state=001000" },
		{ "arrest talk alone, second answer", "", {}, { 21 }, 0, true, false, true, {}, { 2 }, -1,
		  "line 572 TAMSK 0 | line 528 TAMSK 2 | line 533 TAMSK 2 | line 543 TAMSK 2 | menu 12 -> 2 | "
		  "line 558 TAMSK 2 | keyword  -> ",
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=001000" },
		{ "story remarks", "", { "ROSAL_MIDGAME_PLAYED", "DAY_5", "BURNED_TV_STATION" }, {}, 0, true, false, true, {},
		  {}, -1, "line 572 TAMSK 0 | line 615 TAMSK 0 | line 622 TAMSK 1 | line 650 TAMSK 1 | line 654 PC 0 | "
		          "line 658 TAMSK 1 | keyword  -> ",
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000111" },
		{ "story remarks are made once", "", {}, {}, 0, true, false, true, {}, {}, -1,
		  "line 572 TAMSK 0 | keyword  -> ",
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000111", true },
		// A failing remark is not made again: its flag was set before the line.
		{ "failing remark", "", { "DAY_5" }, {}, 0, true, false, true, {}, {}, 622,
		  "line 572 TAMSK 0 | line 622 TAMSK 1",
		  "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000010" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), tamskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		TamskDialogueHandler tamsk;
		runRows(bench, tamsk, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(TamskTest, KeywordLoop) {
	// The same as before the talk: none of the answers in the loop changes a fact.
	const char *const kAfter = "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=000 v7=0 v8=0 state=000000";
	// The 1 in shared=001 is the flag 2 that the row sets itself to stand for the button deal.
	const char *const kAfterDeal = "button=0 gascan=1 app=0 lodge=0 sheriff=0 shared=001 v7=0 v8=0 state=000000";
	const Row rows[] = {
		{ "early days", "", {}, {}, 0, true, false, true,
		  { "#14", "#18", "#19", "#21", "#23", "#26", "Arsonist", "#31", "anything", "#13" }, { 1 }, -1,
		  "line 572 TAMSK 0 | keyword  -> R14 | line 140 PC 0 | line 144 TAMSK 0 | line 148 PC 0 | "
		  "line 152 TAMSK 0 | line 157 PC 0 | line 161 TAMSK 1 | keyword  -> R18 | line 171 TAMSK 0 | "
		  "keyword  -> R19 | line 182 TAMSK 3 | keyword  -> R21 | line 579 TAMSK 0 | keyword  -> R23 | "
		  "line 238 PC 0 | line 242 TAMSK 2 | line 246 PC 4 | line 250 TAMSK 0 | keyword  -> R26 | "
		  "fst GRAPHIC/FST/C019B.FST | line 270 TAMSK 0 | keyword  -> Arsonist | line 284 TAMSK 0 | menu 30 -> 1 | "
		  "line 294 TAMSK 0 | line 300 PC 0 | line 304 TAMSK 2 | keyword  -> R31 | line 317 TAMSK 2 | "
		  "line 321 PC 0 | line 325 TAMSK 2 | line 330 PC 0 | line 334 TAMSK 3 | keyword  -> anything | "
		  "line 579 TAMSK 0 | keyword  -> R13 | line 256 TAMSK 1",
		  kAfter },
		{ "from day 3 on, after the button deal", "", { "DAY_3" }, { 2 }, 0, true, false, true,
		  { "#22", "#24", "ARSONIST", "#29", "#32" }, { 2, 0 }, -1,
		  "line 572 TAMSK 0 | keyword  -> R22 | line 198 TAMSK 0 | keyword  -> R24 | line 277 TAMSK 1 | "
		  "keyword  -> ARSONIST | line 284 TAMSK 0 | menu 30 -> 2 | line 309 TAMSK 0 | keyword  -> R29 | "
		  "line 284 TAMSK 0 | menu 30 -> 0 | keyword  -> R32 | line 256 TAMSK 1",
		  kAfterDeal },
		{ "a failing answer ends the loop", "", {}, {}, 0, true, false, true, { "#15", "#13" }, {}, 171,
		  "line 572 TAMSK 0 | keyword  -> R15 | line 171 TAMSK 0", kAfter },
	};
	ASSERT_EQ(0, runDialogueGame(host(), tamskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		TamskDialogueHandler tamsk;
		runRows(bench, tamsk, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(TamskTest, SavedStateIsSixBytesInFieldOrder) {
	TamskDialogueHandler tamsk;
	// A new handler is not all zeros: firstMeetingPending is the first field and starts true.
	EXPECT_EQ(Common::Array<byte>({ 1, 0, 0, 0, 0, 0 }), savedHandlerBytes(tamsk));
	TamskDialogueHandler::TamskRoomDialogueState &st = tamsk.getState();
	st.firstMeetingPending = false;
	st.evidenceRemarkMade = true;
	st.tvStationRemarkMade = true;
	const Common::Array<byte> bytes = savedHandlerBytes(tamsk);
	// Clearing field 1 and setting fields 3 and 6 changes exactly those bytes, which fixes their
	// places in the save.
	EXPECT_EQ(Common::Array<byte>({ 0, 0, 1, 0, 0, 1 }), bytes);

	TamskDialogueHandler loaded;
	ASSERT_TRUE(loadHandlerBytes(loaded, { 0, 7, 0, 1, 1, 0 })); // any non-zero byte is true
	EXPECT_FALSE(loaded.getState().firstMeetingPending);
	EXPECT_TRUE(loaded.getState().pcAsideUnlocked);
	// The 7 read above is written back as 1, so loading and saving again brings the bytes into one
	// form.
	EXPECT_EQ(Common::Array<byte>({ 0, 1, 0, 1, 1, 0 }), savedHandlerBytes(loaded));
	// Two bytes cannot fill six fields, and the load reports that as a failure.
	EXPECT_FALSE(loadHandlerBytes(loaded, { 0, 1 }));

	tamsk.resetState();
	TamskDialogueHandler fresh;
	// A reset must equal a new handler, including the first byte going back to 1; clearing all
	// fields to false would fail here.
	EXPECT_EQ(savedHandlerBytes(fresh), savedHandlerBytes(tamsk));
}

} // namespace
