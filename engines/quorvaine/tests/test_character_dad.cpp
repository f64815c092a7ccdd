// The dad's conversations: his own scene, presented evidence, the meat permission exchange,
// the first meeting with its offer menu, later greetings and the typed "Lodge" keyword.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "engines/advancedDetector.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "fixtures/text_writers.h"
#include "quorvaine/characters/dad.h"
#include "quorvaine/detection.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays the dad's conversations against a small test game and checks both what was said and what
// was left behind. A row table feeds one handler on one bench: the row's script, shared value and
// inventory are set first, then the talk runs, its transcript is compared, and the remaining state
// is condensed into one string for a second comparison. Because handler and bench outlive a row,
// that setup has to come before the talk. Two further tests build the offer menu in games of
// different languages and check the handler's saved bytes.
class DadTest : public Testing::HostFixture {};

// Both objects have to exist in the town: rows put MEAT_PERMISSION0 into the inventory, and a
// completed exchange is expected to make MEAT_PERMISSION show up there. TAKING_BONDAGE is the flag
// that switches the handler to his own scene.
TownScriptBuilder dadTown() {
	TownScriptBuilder town = SampleTown::builder();
	town.add(roomObject("MEAT_PERMISSION0"));
	town.add(roomObject("MEAT_PERMISSION"));
	addFlags(town, { "TAKING_BONDAGE" });
	return town;
}

// Packs the handler state, the shared values and the inventory into one string, so a row checks
// them together and a mismatch prints the whole picture. The form has two digits, carried and
// shown: 11 is an untouched form, 10 one that is still in the inventory but hidden, which is what
// the exchange leaves. In the table f15 is 1 just in the two rows that type the Lodge keyword.
std::string facts(DialogueBench &bench, const DadDialogueHandler &dad) {
	const Script &s = bench.script();
	const DialogueSharedState &sh = bench.shared;
	return Common::String::format("state=%d%d f8=%d f10=%d f15=%d v3=%d v4=%d v8=%d v11=%d form=%d%d permission=%d",
	                              dad.getState().firstMeetingPending, dad.getState().reservedFlag, sh.flags[8],
	                              sh.flags[10], sh.flags[15], sh.values[3], sh.values[4], sh.values[8], sh.values[11],
	                              s.isObjectInInventory("MEAT_PERMISSION0"), showsInInventory(s, "MEAT_PERMISSION0"),
	                              showsInInventory(s, "MEAT_PERMISSION"))
	    .c_str();
}

// The rows are initialised by position, so a new field must be added to each row at the same
// place. An empty presented name means plain talk.
struct Row {
	const char *what;
	const char *presented;
	std::vector<const char *> flags;
	bool metBefore;
	bool permissionPending; // the butcher's shared values[11]
	bool carriesForm;       // "MEAT_PERMISSION0" in the inventory
	// Typed in order. "!bye" picks the bye entry and is recorded as BYE; once the list is used up
	// the entry is empty, which ends the talk.
	std::vector<const char *> keywords;
	// Answers given in order. A menu reached after the last one gets 0, which counts as leaving
	// it.
	std::vector<int> menus;
	// Number of the line that fails, or -1 for none. The failing line still appears in the
	// transcript, as its last entry.
	int failOnLine;
	std::string transcript;
	const char *facts;
};

// Expected when shared values[11] is set, whether the form is presented or the talk merely reaches
// this point. The form is hidden and the permission shown after the movie.
const char *const kExchange = "line 14834 PC 0 | line 14839 DAD 0 | fst GRAPHIC/FST/C112S4.FST";
// Ends right after the arrow, so a row appends the chosen number directly. The menu is recorded as
// text because the handler builds it itself.
const char *const kMeeting =
	"line 14757 DAD 0 | line 14761 PC 0 | line 14765 DAD 0 | line 14769 PC 2 | line 14773 DAD 0 | "
	"line 14778 PC 3 | fst GRAPHIC/FST/C112S7.FST | line 14786 PC 2 | line 14790 DAD 0 | "
	"menutext 1. I'd like that./2. I'd rather not. -> ";
// Follows the offer whichever way it was answered, also when the menu was left.
const char *const kMeetingClose = "line 14822 PC 0 | line 14827 DAD 0";
// Takes the place of the exchange when no permission is pending.
const char *const kNoPermission = "line 14846 PC 0 | line 14850 DAD 0 | fst GRAPHIC/FST/C011.FST | line 14863 DAD 0";
const char *const kLodge = "line 14973 DAD 0 | line 14979 PC 0 | line 14984 DAD 0";

// Each row is one complete talk from a state of its own, so rows can be added or moved without
// changing their neighbours.
TEST_F(DadTest, Conversations) {
	const std::string meeting(kMeeting);
	const std::string close(kMeetingClose);
	// Accepting adds five lines before the close, refusing adds just 14816, and leaving the menu
	// adds none.
	const std::string accepted =
		"1 | line 14803 DAD 0 | line 14804 DAD 0 | line 14805 DAD 0 | line 14806 DAD 0 | line 14807 DAD 0 | ";
	// The first two rows show that his own scene takes precedence over a presented form and over
	// the first meeting: the form stays 11, and in the first row the meeting is still pending
	// afterwards. Presented evidence does not use up the meeting either. Object names match in
	// either letter case.
	const Row rows[] = {
		{ "his own scene, talking", "", { "TAKING_BONDAGE" }, false, true, true, {}, {}, -1,
		  "line 14945 DAD 0 | fst GRAPHIC/FST/C011.FST | line 14955 DAD 0",
		  "state=10 f8=0 f10=0 f15=0 v3=0 v4=0 v8=0 v11=1 form=11 permission=0" },
		{ "his own scene, presenting", "MEAT_PERMISSION0", { "TAKING_BONDAGE" }, true, true, true, {}, {}, -1,
		  "line 14945 DAD 0 | fst GRAPHIC/FST/C011.FST | line 14955 DAD 0",
		  "state=00 f8=0 f10=0 f15=0 v3=0 v4=0 v8=0 v11=1 form=11 permission=0" },
		{ "casket photo", "CASKET_PHOTOCOPY", {}, false, false, false, {}, {}, -1, "line 14905 DAD 0",
		  "state=10 f8=0 f10=0 f15=0 v3=0 v4=0 v8=0 v11=0 form=00 permission=0" },
		{ "photo of the two", "PHOTO_OF_OAKHURST_PEMMARD", {}, false, false, false, {}, {}, -1,
		  "line 14913 DAD 0 | line 14918 PC 0 | line 14922 DAD 0",
		  "state=10 f8=0 f10=0 f15=0 v3=0 v4=0 v8=1 v11=0 form=00 permission=0" },
		{ "blackmail evidence", "note_photocopy", {}, false, false, false, {}, {}, -1,
		  "line 14929 DAD 0 | line 14933 PC 0 | line 14937 DAD 0",
		  "state=10 f8=0 f10=0 f15=0 v3=0 v4=1 v8=0 v11=0 form=00 permission=0" },
		{ "the form while a permission is pending", "meat_permission0", {}, false, true, true, {}, {}, -1, kExchange,
		  "state=10 f8=0 f10=0 f15=0 v3=1 v4=0 v8=0 v11=1 form=10 permission=1" },
		{ "the form without a pending permission", "MEAT_PERMISSION0", {}, false, false, true, {}, {}, -1,
		  "line 14898 DAD 0", "state=10 f8=0 f10=0 f15=0 v3=0 v4=0 v8=0 v11=0 form=11 permission=0" },
		{ "the exchange failing at its movie hands nothing over", "MEAT_PERMISSION0", {}, false, true, true, {}, {},
		  14839, "line 14834 PC 0 | line 14839 DAD 0",
		  "state=10 f8=0 f10=0 f15=0 v3=0 v4=0 v8=0 v11=1 form=11 permission=0" },
		{ "first meeting, offer accepted", "", {}, false, false, false, { "Lodge", "anything", "!bye" }, { 1 }, -1,
		  meeting + accepted + close + " | " + kNoPermission + " | keyword  -> Lodge | " + kLodge +
		      " | keyword  -> anything | line 14892 DAD 0 | keyword  -> BYE",
		  "state=00 f8=1 f10=1 f15=1 v3=0 v4=0 v8=0 v11=0 form=00 permission=0" },
		{ "first meeting, offer refused, a permission pending", "", {}, false, true, true, { "bye" }, { 2 }, -1,
		  meeting + "2 | line 14816 DAD 0 | " + close + " | " + kExchange + " | keyword  -> bye",
		  "state=00 f8=1 f10=1 f15=0 v3=1 v4=0 v8=0 v11=1 form=10 permission=1" },
		{ "first meeting, menu left", "", {}, false, false, false, {}, {}, -1,
		  meeting + "0 | " + close + " | " + kNoPermission + " | keyword  -> ",
		  "state=00 f8=1 f10=1 f15=0 v3=0 v4=0 v8=0 v11=0 form=00 permission=0" },
		// The meeting is marked first: a failure at its first line does not replay it.
		{ "first meeting failing at once", "", {}, false, false, false, {}, {}, 14757, "line 14757 DAD 0",
		  "state=00 f8=1 f10=0 f15=0 v3=0 v4=0 v8=0 v11=0 form=00 permission=0" },
		{ "later", "", {}, true, false, false, { "THE LODGE", "the lodge" }, {}, -1,
		  std::string("line 14871 DAD 0 | keyword  -> THE LODGE | ") + kLodge + " | keyword  -> the lodge | " + kLodge +
		      " | keyword  -> ",
		  "state=00 f8=0 f10=0 f15=1 v3=0 v4=0 v8=0 v11=0 form=00 permission=0" },
		{ "later, a permission pending", "", {}, true, true, true, {}, {}, -1,
		  std::string("line 14871 DAD 0 | ") + kExchange + " | keyword  -> ",
		  "state=00 f8=0 f10=0 f15=0 v3=1 v4=0 v8=0 v11=1 form=10 permission=1" },
	};
	// The checks run inside the started game, where script and shared state exist. The outer
	// comparison covers the result of the game run itself.
	ASSERT_EQ(0, runDialogueGame(host(), dadTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		DadDialogueHandler dad;
		for (const Row &row : rows) {
			SCOPED_TRACE(row.what);
			// Has to come first: it gives the row a new script and clean shared state, so a form
			// or a value set earlier would be lost.
			startRow(bench, row.flags, row.keywords, row.menus);
			dad.resetState();
			// A reset handler has its meeting pending, so the row's choice must be written after
			// the reset.
			dad.getState().firstMeetingPending = !row.metBefore;
			// The exchange leaves this value alone: rows that complete it still expect v11=1.
			bench.shared.values[11] = row.permissionPending ? 1 : 0;
			if (row.carriesForm)
				bench.script().addRuntimeObjectToInventory("MEAT_PERMISSION0");
			// Written in each row, -1 included, so that a failure asked for by one row does not
			// reach the next.
			bench.callbacks.failOnLine = row.failOnLine;
			// A failing line must come back as the error of the whole talk, not just cut the
			// transcript short.
			expectConversation(bench, dad, row.presented, row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
			                   row.transcript.c_str(), joinTranscript);
			EXPECT_EQ(row.facts, facts(bench, dad));
		}
	}));
}

// Shows where the offer text comes from: with language value 15 it is taken from the game's
// response lines, with EN_ANY it is the fixed English text even though 900 response lines are
// loaded.
TEST(DadOfferMenuTest, ComesFromTheResponseLinesOnlyInTheOneLanguage) {
	struct Case {
		Common::Language language;
		uint lines;
		const char *menu;
	};
	// With 900 lines the entry at zero-based index 808 is used. With 20 lines that index does not
	// exist, so the last one, 19, is taken and gives r19 and s19.
	const Case cases[] = {
		{ (Common::Language)15, 20, "1. r19/2. s19" },   // fewer lines than the menu's: the last one
		{ (Common::Language)15, 900, "1. r808/2. s808" }, // its own line
		{ Common::EN_ANY, 900, "1. I'd like that./2. I'd rather not." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("language %d, %u lines", (int)c.language, c.lines).c_str());
		// Each case starts a game of its own, so it gets a new host instead of sharing a
		// fixture's.
		Testing::TestHost run;
		Common::StringArray lines;
		// Both entries of a line carry its index, so the resulting menu tells which line it was
		// read from.
		for (uint i = 0; i < c.lines; i++)
			lines.push_back(Common::String::format("1. r%u/2. s%u", i, i));
		GameBuilder game = dialogueGame(dadTown());
		game.remove("CD1/DIALOG.RSP");
		const Common::String file = writeResponseFile(lines, true);
		game.addFile("CD1/DIALOG.RSP", Bytes((const byte *)file.c_str(), file.size()));
		// Stays in place if the body stops before the menu is built, so the final comparison then
		// fails instead of passing on an empty text.
		Common::String menu = "(not run)";
		// A copy, so changing the language does not reach the shared game description or the next
		// case.
		ADGameDescription description = *quorvaineGameDescription();
		description.language = c.language;
		ASSERT_EQ(0, runDialogueGameAs(run, game, description, [&](QuorvaineEngine &engine, DialogueBench &) {
			// Proves that the generated file was loaded in full; otherwise the index checks would
			// say nothing.
			ASSERT_EQ(c.lines, engine.getText()->getDialogueResponseLines().size());
			RecordingDialogueCallbacks callbacks;
			const Common::String room("START");
			// The menu needs a runtime but no conversation. The room name and the callbacks are
			// declared first, so they outlive it.
			DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room), "BYE",
			                        callbacks);
			menu = DadDialogueHandler::buildOfferMenuText(runtime);
		}));
		EXPECT_STREQ(c.menu, menu.c_str());
	}
}

// The first byte is firstMeetingPending, the second reservedFlag. Loading 0, 1 gives the two
// fields opposite values, so a swapped order would be noticed, and the reserved byte must survive
// a round trip.
TEST_F(DadTest, SavedStateIsTwoBytes) {
	DadDialogueHandler dad;
	EXPECT_EQ(Common::Array<byte>({ 1, 0 }), savedHandlerBytes(dad));
	ASSERT_TRUE(loadHandlerBytes(dad, { 0, 1 }));
	EXPECT_FALSE(dad.getState().firstMeetingPending);
	EXPECT_TRUE(dad.getState().reservedFlag);
	EXPECT_EQ(Common::Array<byte>({ 0, 1 }), savedHandlerBytes(dad));
	dad.resetState();
	EXPECT_EQ(Common::Array<byte>({ 1, 0 }), savedHandlerBytes(dad));
}

} // namespace
