// Mr Fensby: dispatch, scenes, presented objects, greeting, remarks, keyword topics and his
// saved state.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "engines/engine.h"
#include "graphics/screen.h"

#include "fixtures/conversation_table.h"
#include "fixtures/room_harness.h"
#include "fixtures/text_writers.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/mr_fensby.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Prepare hooks receive this state by reference from the live handler, so what they write before
// the talk is what the talk reads. Check hooks see the same object afterwards through a const
// reference.
typedef MrFensbyDialogueHandler::MrFensbyRoomDialogueState FensbyState;

class MrFensbyDialogueTest : public Testing::HostFixture {};

// Extends the sample town with the names these tests look up by string: a story flag, two
// commands, three objects and three characters. A new row that names a flag, object or character
// has to find it either in the sample town or here.
TownScriptBuilder fensbyTown() {
	TownScriptBuilder town = SampleTown::builder();
	addTownFlag(town, "ROSA_MIDGAME_PLAYED");
	// The flesh scene ends by running this command, so its target room FLESH_END is what
	// action("FLESH_END") expects in the transcript. The command below does the same for the hall
	// scene with HALL_END. Renaming either room here means changing the matching rows.
	town.command("MONSTERFY_FENSBY", "CHANGE_ROOM", "FLESH_END");
	town.command("STHLEXIT2B", "CHANGE_ROOM", "HALL_END");
	addTownObject(town, "QUORVAN_BLADE", "START");
	addTownObject(town, "MEAT", "START");
	addTownObject(town, "WED_MATCHES", "START");
	addTownCharacter(town, "BUTCHER");
	addTownCharacter(town, "QUILLAN");
	addTownCharacter(town, "MR_FENSBY_CEM10");
	return town;
}

// The standard game with menu lines for the Sibba topic: 527 is the first option, 528 and 530
// add the other two.
GameBuilder fensbyGame(const char *line528, const char *line530) {
	Common::StringArray lines = nativeResponseLines();
	while (lines.size() < 545)
		lines.push_back(Common::String::format("line %u", lines.size()));
	lines[527] = "1. Tell me about Sibba";
	lines[528] = line528;
	lines[530] = line530;
	GameBuilder game = dialogueGame(fensbyTown());
	// The base game's response file is taken out first, so the file added below is the one the
	// engine reads. The bytes are passed with an explicit length, so a zero byte inside the
	// encoded text would not cut the file short.
	game.remove("CD1/DIALOG.RSP");
	const Common::String responses = writeResponseFile(lines, true);
	game.addFile("CD1/DIALOG.RSP", Bytes((const byte *)responses.c_str(), responses.size()));
	return game;
}

// Boots a game with the two given menu formats, runs the body inside the engine with a bench built
// for it, and returns the run's status, which the tests compare with 0. In the default formats the
// first %s takes the menu text so far and the last %s the option text. The %d in the second one
// takes the option number, which is 2 when the 528 option is absent and 3 when it is present.
int runFensbyGame(Testing::TestHost &host, const std::function<void(QuorvaineEngine &, DialogueBench &)> &body,
                  const char *line528 = "%s/2. %s", const char *line530 = "%s/%d. %s") {
	return runInsideEngine(host, fensbyGame(line528, line530), [&](QuorvaineEngine &engine, Flow &) {
		DialogueBench bench(engine);
		body(engine, bench);
	});
}

// Plain function pointers, so the lambdas in the tables must not capture anything. Expected
// strings built inside a test can go into a row's transcript but cannot be used in its hooks.
typedef void (*Prepare)(FensbyState &state, DialogueSharedState &shared, Script &script);
typedef void (*Check)(const FensbyState &state, const DialogueSharedState &shared, const Script &script);

// One talk and its expected outcome. Flags and inventory are comma-separated lists, keywords are
// separated by "|" and menu answers by commas, with one answer used per prompt. "#489" is recorded
// as R489, "r490" is passed as typed, and "!escape" gives the bye topic. A menu answer of 0 means
// no option was chosen.
struct Row {
	const char *what;
	const char *flags;
	const char *inventory;
	const char *presented;
	Prepare prepare;
	const char *keywords;
	const char *menus;
	// The line with this number is still recorded in the transcript and then the talk stops with
	// an error, so the failing line is the last entry expected. No row uses -1 as a line number,
	// so that value means no failure. The movie path below works the same way, with an empty
	// string for none.
	int failOnLine;
	const char *failOnFst;
	Common::ErrorCode code;
	Common::String transcript;
	// May be null when the transcript says enough. It runs after the talk, including talks that
	// failed, which is how the rows show which marks were set before the break.
	Check check;
};

// Plays each row as a separate talk in one running engine. Everything a talk can change is put
// back first, then flags, inventory, the prepare hook and the scripted answers are applied, and
// finally the error code, the transcript and the optional check are compared. Rows therefore do
// not depend on their order in the table.
void runRows(DialogueBench &bench, const Row *rows, uint count) {
	for (uint i = 0; i < count; i++) {
		const Row &r = rows[i];
		SCOPED_TRACE(r.what);
		// The script belongs to the engine, which lives for the whole table. Without this reset a
		// flag or an inventory object from one row would still be there in the next, and a row
		// such as the refused meat would feed the rows after it.
		bench.script().resetRuntimeState();
		bench.shared = DialogueSharedState();
		bench.setFlags(splitList(r.flags));
		for (const Common::String &object : splitList(r.inventory))
			bench.script().addRuntimeObjectToInventory(object);
		// A new handler per row starts with the first meeting pending, day 0 as the last greeting
		// day and no topic slot. Rows that are not about the first meeting have to clear the
		// pending mark in their prepare hook, or its line and menu come first.
		MrFensbyDialogueHandler fensby;
		// Runs after the flags and inventory are in place and before the talk, so a hook can add
		// to them, as the row that queues the butcher's death does through the script.
		if (r.prepare)
			r.prepare(fensby.getState(), bench.shared, bench.script());
		scriptAnswers(bench, r.keywords, r.menus);
		// Both failure points are assigned for each row, including the values that mean none, so a
		// failure set by one row cannot reach the next.
		bench.callbacks.failOnLine = r.failOnLine;
		bench.callbacks.failOnFst = r.failOnFst;
		EXPECT_EQ(r.code, bench.talk(fensby, r.presented).getCode());
		// One row asks the engine to quit in its prepare hook. That request outlives the talk, so
		// it is cleared here; otherwise the following rows would run with a quit still pending.
		Engine::resetQuitState();
		EXPECT_EQ(r.transcript, joinTranscript(bench.callbacks));
		if (r.check)
			r.check(fensby.getState(), bench.shared, bench.script());
	}
}

// Already met today (story day 0), so the greeting is one line.
void metToday(FensbyState &state, DialogueSharedState &, Script &) {
	// The last greeting day stays at its initial 0, which matches the current day when no DAY flag
	// is set. With DAY_3 the same setup becomes a greeting on a later day, since 3 differs from 0,
	// and several rows use it that way.
	state.firstMeetingPending = false;
}

const Common::String kMet = "line 10951 MR_FENSBY 1";
// The two spaces are deliberate: the current topic is printed between "keyword" and the arrow, and
// here there is none. With topic slot 472 the same farewell reads "keyword R472 -> R489".
const Common::String kBye = "keyword  -> R489";

// Expected trace of a scene that ends in a room change: the same action is applied and then
// queued, with identical fields. For "HALL_END" both halves begin with room=HALL_END, and the
// empty entrance and music fields must still be printed.
Common::String action(const char *room) {
	const Common::String r = Common::String::format("room=%s state=0 current=0 restart=0 entrance= music=", room);
	return "apply " + r + " | queue " + r;
}

// Covers talks that end before the greeting. None of these transcripts holds a greeting or a
// keyword prompt, although the first meeting is still pending in every row. Rows that set several
// triggers at once fix the order: the blade scene wins over the hall scene, the hall scene over
// the digging, the digging over the cemetery, and each of the first three over a presented object.
TEST_F(MrFensbyDialogueTest, ScenesAndPresentedObjects) {
	// Stops right after the arrow so that a row can append its own menu answer. Answers 1 and 2
	// each add one line, 12093 or 12098, before the common ending, while answer 0 goes straight to
	// that ending.
	const Common::String flesh = "line 12061 FENSBY_FLESH 2 | line 12066 PC 4 | line 12070 FENSBY_FLESH 2 | line 12077 PC 0 | "
	                             "line 12081 FENSBY_FLESH 2 | menu 466 -> ";
	const Common::String fleshEnd = "line 12102 FENSBY_FLESH 0 | line 12109 FENSBY_FLESH 4 | " + action("FLESH_END");
	const Common::String hall = "line 11004 MR_FENSBY 3 | line 11008 PC 0 | line 11012 MR_FENSBY 3 | line 11017 PC 2 | "
	                            "line 11021 MR_FENSBY 3";
	const Common::String cemetery = "line 11315 MR_FENSBY 2 | line 11319 PC 0 | line 11323 MR_FENSBY 4 | line 11330 PC 0 | "
	                                "line 11334 MR_FENSBY 2 | line 11335 MR_FENSBY 4 | line 11336 MR_FENSBY 4 | "
	                                "line 11337 MR_FENSBY 0 | line 11348 PC 0 | line 11352 MR_FENSBY 2";
	const Common::String corpse = "line 11415 MR_FENSBY 0 | line 11419 PC 2 | line 11424 MR_FENSBY 0";
	const Row rows[] = {
		{ "the blade beats everything", "ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE,VARNHOLD_DIGGING", "QUORVAN_BLADE", "NOTE", nullptr,
		  "", "1", -1, "", Common::kNoError, flesh + "1 | line 12093 FENSBY_FLESH 4 | " + fleshEnd,
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // The scene sets this flag itself. The hall flag below is untouched because that
			  // scene was not entered, and the presented note leaves no mark because the blade
			  // took the whole talk.
			  EXPECT_TRUE(script.getFlagValue("PC_TALKED_TO_FENSBY"));
			  EXPECT_TRUE(script.getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"));
			  EXPECT_EQ(0, shared.values[kSharedBlackmailEvidenceShown]);
		  } },
		{ "flesh scene, answer 2", "", "QUORVAN_BLADE", "", nullptr, "", "2", -1, "", Common::kNoError,
		  flesh + "2 | line 12098 FENSBY_FLESH 0 | " + fleshEnd, nullptr },
		{ "flesh scene broken off: no action", "", "QUORVAN_BLADE", "", nullptr, "", "0", 12102, "", Common::kReadingFailed,
		  flesh + "0 | line 12102 FENSBY_FLESH 0",
		  [](const FensbyState &, const DialogueSharedState &, const Script &script) {
			  EXPECT_TRUE(script.getFlagValue("PC_TALKED_TO_FENSBY"));
		  } },
		{ "hall scene", "ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE,VARNHOLD_DIGGING", "", "NOTE", nullptr, "", "", -1, "",
		  Common::kNoError, hall + " | fst GRAPHIC/FST/C001B.FST | " + action("HALL_END"),
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // Finishing the scene uses up its trigger and leaves two marks, one in the script's
			  // flags and one in the state shared between characters. Both marks are needed, since
			  // scripts and other dialogue read from different places.
			  EXPECT_FALSE(script.getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"));
			  EXPECT_TRUE(script.getFlagValue("ROSA_MIDGAME_PLAYED"));
			  EXPECT_TRUE(shared.flags[kSharedFensbyHallDeathScenePlayed]);
		  } },
		{ "hall scene broken off is not offered again", "ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE", "", "", nullptr, "", "", 11008,
		  "", Common::kReadingFailed, "line 11004 MR_FENSBY 3 | line 11008 PC 0",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // Shows the order inside the scene: the trigger is cleared early, by the second line
			  // at the latest, while the two played marks come later. A scene that breaks off is
			  // thus neither offered again nor counted as played.
			  EXPECT_FALSE(script.getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"));
			  EXPECT_FALSE(script.getFlagValue("ROSA_MIDGAME_PLAYED"));
			  EXPECT_FALSE(shared.flags[kSharedFensbyHallDeathScenePlayed]);
		  } },
		{ "hall movie fails: no action", "ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE", "", "", nullptr, "", "", -1,
		  "GRAPHIC/FST/C001B.FST", Common::kReadingFailed, hall + " | fst GRAPHIC/FST/C001B.FST", nullptr },
		{ "digging, first time", "VARNHOLD_DIGGING,VARNHOLD_DIGGING_SIBBA", "", "NOTE", nullptr, "", "", -1, "",
		  Common::kNoError,
		  "fst GRAPHIC/FST/C016A.FST | line 11363 MR_FENSBY 2 | line 11369 PC 0 | line 11373 MR_FENSBY 4",
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_TRUE(state.diggingScenePlayed); } },
		{ "digging movie fails: still used up", "VARNHOLD_DIGGING", "", "", nullptr, "", "", -1, "GRAPHIC/FST/C016A.FST",
		  Common::kReadingFailed, "fst GRAPHIC/FST/C016A.FST",
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_TRUE(state.diggingScenePlayed); } },
		{ "digging, later", "VARNHOLD_DIGGING", "", "", [](FensbyState &s, DialogueSharedState &, Script &) { s.diggingScenePlayed = true; },
		  "", "", -1, "", Common::kNoError, "line 11481 MR_FENSBY 2", nullptr },
		{ "cemetery completes his transformation", "VARNHOLD_DIGGING_SIBBA", "", "", nullptr, "", "", -1, "",
		  Common::kNoError, cemetery + " | queue room= state=1 current=0 restart=0 entrance= music=",
		  [](const FensbyState &, const DialogueSharedState &, const Script &script) {
			  // The trigger stays set here, unlike the hall scene's. The expected action is queued
			  // without being applied and has an empty room with state=1, so it must not be
			  // compared with the output of action().
			  EXPECT_TRUE(script.getFlagValue("VARNHOLD_DIGGING_SIBBA"));
		  } },
		{ "meat taken back", "", "MEAT", "meat", nullptr, "", "1", -1, "", Common::kNoError,
		  "line 11391 MR_FENSBY 1 | menu 468 -> 1 | line 11402 MR_FENSBY 1",
		  [](const FensbyState &, const DialogueSharedState &, const Script &script) {
			  // The object is presented as "meat" but held as "MEAT", so the match ignores case.
			  // Answer 1 removes it from the inventory; the next row gives answer 2 and expects it
			  // to remain.
			  EXPECT_FALSE(script.isObjectInInventory("MEAT"));
		  } },
		{ "meat refused", "", "MEAT", "MEAT", nullptr, "", "2", -1, "", Common::kNoError,
		  "line 11391 MR_FENSBY 1 | menu 468 -> 2 | line 11407 MR_FENSBY 2",
		  [](const FensbyState &, const DialogueSharedState &, const Script &script) {
			  EXPECT_TRUE(script.isObjectInInventory("MEAT"));
		  } },
		{ "corpse photocopy in lower case", "", "", "casket_photocopy", nullptr, "", "", -1, "", Common::kNoError, corpse,
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // A photocopy counts the same as the photo itself: both play the same three lines,
			  // and each sets the shared value and the script flag.
			  EXPECT_EQ(1, shared.values[kSharedCorpsePhotoShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "corpse photo after Quillan's late topic", "", "", "CASKET_PHOTO",
		  [](FensbyState &, DialogueSharedState &shared, Script &) { shared.flags[kSharedQuillanLateTopicHeard] = true; },
		  "", "", -1, "", Common::kNoError, corpse + " | line 11428 PC 2 | line 11435 MR_FENSBY 0", nullptr },
		{ "corpse photo lines fail: marks stay", "", "", "CASKET_PHOTO", nullptr, "", "", 11419, "", Common::kReadingFailed,
		  "line 11415 MR_FENSBY 0 | line 11419 PC 2",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // Both marks are already set when the second line fails, so they are written before
			  // or during the first line and not at the end of the exchange. Moving them behind
			  // the dialogue would break this row.
			  EXPECT_EQ(1, shared.values[kSharedCorpsePhotoShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "photo of the two, no answer", "", "", "PHOTO_OF_OAKHURST_PEMMARD", nullptr, "", "0", -1, "", Common::kNoError,
		  "line 11443 MR_FENSBY 1 | line 11448 PC 1 | line 11453 MR_FENSBY 0 | menu 469 -> 0 | line 11481 MR_FENSBY 0",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  EXPECT_EQ(1, shared.values[kSharedOakhurstPemmardPhotoShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "photo of the two, answer 3", "", "", "PHOTO_OF_OAKHURST_PEMMARD", nullptr, "", "3", -1, "", Common::kNoError,
		  "line 11443 MR_FENSBY 1 | line 11448 PC 1 | line 11453 MR_FENSBY 0 | menu 469 -> 3 | line 11476 MR_FENSBY 0 | "
		  "line 11481 MR_FENSBY 0", nullptr },
		{ "blackmail beats the Rosalind line", "IF_TRY_TO_SEE_ROSALIND", "", "CHECKBOOK_PHOTOCOPY", nullptr, "", "", -1, "",
		  Common::kNoError, "line 11488 MR_FENSBY 4 | line 11494 PC 0",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  EXPECT_EQ(1, shared.values[kSharedBlackmailEvidenceShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		  } },
		{ "deed", "", "", "TV_DEED", nullptr, "", "", -1, "", Common::kNoError,
		  "line 11488 MR_FENSBY 4 | line 11499 PC 0 | line 11504 MR_FENSBY 2",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  EXPECT_EQ(1, shared.values[kSharedSheriffOwnsEvidenceShown]);
			  EXPECT_TRUE(script.getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
		  } },
		{ "ledgers are refused", "HAVE_BOTH_LEDGERS", "", "LEDGER", nullptr, "", "", -1, "", Common::kNoError,
		  "line 11385 MR_FENSBY 0",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &script) {
			  // The player does hold both ledgers here, yet the refusal must not record them as
			  // shown.
			  EXPECT_EQ(0, shared.values[kSharedLedgersShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_LEDGERS_TO_ANYONE_OTH"));
		  } },
		{ "trying to see Rosalind", "IF_TRY_TO_SEE_ROSALIND", "", "", nullptr, "", "", -1, "", Common::kNoError,
		  "line 11032 MR_FENSBY 3", nullptr },
	};
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) { runRows(bench, rows, ARRAYSIZE(rows)); }));
}

// The transcript lists the movie but not what is on the screen beforehand, so the pixels are
// checked directly.
TEST_F(MrFensbyDialogueTest, TheHallSceneBlanksTheScreenBeforeItsMovie) {
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		Graphics::Screen *screen = engine.getScreen();
		ASSERT_NE(nullptr, screen);
		// Any nonzero colour would do. It makes the zeros read below proof that the scene cleared
		// the screen and not just its starting state.
		screen->fillRect(screen->getBounds(), 7);
		bench.setFlags({ "ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE" });
		MrFensbyDialogueHandler fensby;
		EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
		// Two opposite corners stand for the whole screen. Coordinates start at 0, so the last
		// pixel is at width - 1 and height - 1.
		EXPECT_EQ(0u, screen->getPixel(0, 0));
		EXPECT_EQ(0u, screen->getPixel(screen->w - 1, screen->h - 1));
	}));
}

// Covers the part of a talk from the greeting to the first keyword prompt. The greeting comes
// first, then the remarks whose conditions hold, in a fixed order and possibly several in one
// talk, and then the keyword loop, which "#489" ends at once in each row that reaches it.
TEST_F(MrFensbyDialogueTest, GreetingAndRemarks) {
	const Common::String firstMeeting = "line 10632 MR_FENSBY 1 | menu 471 -> ";
	const Common::String answer1 = "line 10644 MR_FENSBY 1 | line 10648 PC 2 | line 10653 MR_FENSBY 1";
	const Row rows[] = {
		{ "first meeting, answer 1", "", "", "", nullptr, "#489", "1", -1, "", Common::kNoError,
		  firstMeeting + "1 | " + answer1 + " | line 10672 MR_FENSBY 1 | topic 472 | keyword R472 -> R489",
		  [](const FensbyState &state, const DialogueSharedState &shared, const Script &) {
			  // Answer 1 leads to topic slot 472, which then appears in the keyword prompt, and
			  // marks the introduction as done for other characters. Answer 2 gives slot 474 and
			  // leaves that shared mark unset.
			  EXPECT_FALSE(state.firstMeetingPending);
			  EXPECT_EQ(472, state.topicSlot);
			  EXPECT_TRUE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "first meeting after meeting his wife's family", "", "", "",
		  [](FensbyState &, DialogueSharedState &shared, Script &) { shared.flags[kSharedMomMet] = true; }, "#489", "1", -1, "",
		  Common::kNoError,
		  firstMeeting + "1 | " + answer1 + " | line 10659 MR_FENSBY 1 | line 10667 MRS_FENSBY 1 | line 10672 MR_FENSBY 1 | "
		  "topic 472 | keyword R472 -> R489", nullptr },
		{ "first meeting, answer 2", "", "", "", nullptr, "#489", "2", -1, "", Common::kNoError,
		  firstMeeting + "2 | line 10682 MR_FENSBY 1 | topic 474 | keyword R474 -> R489",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &) {
			  EXPECT_FALSE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "first meeting, no answer: no topics, meeting done", "", "", "", nullptr, "#489", "0", -1, "", Common::kNoError,
		  firstMeeting + "0 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) {
			  // Declining to answer still uses up the first meeting, but the slot keeps -1, so the
			  // prompt that follows shows no topic.
			  EXPECT_FALSE(state.firstMeetingPending);
			  EXPECT_EQ(-1, state.topicSlot);
		  } },
		{ "first meeting broken off in the answer", "", "", "", nullptr, "#489", "1", 10648, "", Common::kReadingFailed,
		  firstMeeting + "1 | line 10644 MR_FENSBY 1 | line 10648 PC 2",
		  [](const FensbyState &state, const DialogueSharedState &shared, const Script &) {
			  EXPECT_FALSE(state.firstMeetingPending);
			  EXPECT_FALSE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "Rosalind dead before the first meeting, day 0", "ROSALIND_IS_DEAD", "", "", nullptr, "#489", "", -1, "",
		  Common::kNoError, "line 10989 MR_FENSBY 3 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_TRUE(state.firstMeetingPending); } },
		{ "same day", "", "", "", metToday, "#489", "", -1, "", Common::kNoError, kMet + " | " + kBye, nullptr },
		{ "later day with Rosalind dead", "DAY_3,ROSALIND_IS_DEAD", "", "", metToday, "#489", "", -1, "", Common::kNoError,
		  "line 11231 MR_FENSBY 3 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_EQ(0, state.lastGreetingDay); } },
		{ "later day", "DAY_3", "", "", metToday, "#489", "2", -1, "", Common::kNoError,
		  "line 10958 MR_FENSBY 1 | menu 476 -> 2 | line 10972 MR_FENSBY 4 | line 10981 MR_FENSBY 3 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) {
			  // Day 3 differs from the stored day 0, so the longer greeting with menu 476 plays
			  // and the new day is stored. In the row above, with Rosalind dead, a single line
			  // plays and the stored day stays 0.
			  EXPECT_EQ(3, state.lastGreetingDay);
			  EXPECT_TRUE(state.dayRemarkMade);
		  } },
		{ "later day after the day remark", "DAY_4", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  s.firstMeetingPending = false;
			  s.dayRemarkMade = true;
		  },
		  "#489", "1", -1, "", Common::kNoError, "line 10958 MR_FENSBY 1 | menu 476 -> 1 | line 10968 MR_FENSBY 1 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_EQ(4, state.lastGreetingDay); } },
		{ "kidnapping, diner and jail in one talk", "SIBBA_KIDNAPED,DINER_BURNED,PC_ESCAPED_JAIL", "", "", metToday, "#489",
		  "2", -1, "", Common::kNoError,
		  kMet + " | line 11039 MR_FENSBY 1 | menu 478 -> 2 | line 11109 MR_FENSBY 0 | line 11890 MR_FENSBY 3 | "
		  "line 11895 MR_FENSBY 0 | line 11932 MR_FENSBY 1 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) {
			  EXPECT_TRUE(state.sibbaKidnappedDiscussed);
			  EXPECT_TRUE(state.dinerBurnedRemarked);
			  EXPECT_TRUE(state.jailEscapeRemarked);
		  } },
		{ "kidnapping with Rosalind dead, long answer", "SIBBA_KIDNAPED,ROSALIND_IS_DEAD", "", "", metToday, "#489", "1,2,1",
		  -1, "", Common::kNoError,
		  "line 10989 MR_FENSBY 3 | line 11039 MR_FENSBY 1 | menu 479 -> 1 | line 11055 MR_FENSBY 3 | line 11060 PC 0 | "
		  "line 11064 MR_FENSBY 0 | menu 480 -> 2 | line 11083 MR_FENSBY 0 | menu 481 -> 1 | line 11093 MR_FENSBY 0 | "
		  "line 11099 PC 0 | line 11103 MR_FENSBY 1 | " + kBye, nullptr },
		{ "kidnapping after the midgame, diner without it", "SIBBA_KIDNAPED,ROSA_MIDGAME_PLAYED", "", "", metToday, "#489",
		  "2", -1, "", Common::kNoError,
		  kMet + " | line 11039 MR_FENSBY 1 | menu 478 -> 2 | line 11129 MR_FENSBY 3 | " + kBye, nullptr },
		{ "diner before the kidnapping", "DINER_BURNED", "", "", metToday, "#489", "", -1, "", Common::kNoError,
		  kMet + " | line 11890 MR_FENSBY 3 | line 11900 MR_FENSBY 3 | " + kBye, nullptr },
		{ "day 6 with Sibba found dead: three remarks in order", "DAY_6,SIBBA_FOUND_DEAD", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  // Storing day 6 along with the DAY_6 flag makes this a second talk on the same day.
			  // The short greeting plays, and the transcript then contains just the remarks under
			  // test.
			  s.firstMeetingPending = false;
			  s.lastGreetingDay = 6;
		  },
		  "#489", "1,1", -1, "", Common::kNoError,
		  kMet + " | line 11138 MR_FENSBY 1 | line 11149 MR_FENSBY 3 | line 11153 PC 3 | line 11163 MR_FENSBY 0 | "
		  "line 11167 PC 0 | line 11172 MR_FENSBY 0 | menu 482 -> 1 | line 11186 MR_FENSBY 3 | line 11197 MR_FENSBY 1 | "
		  "menu 483 -> 1 | line 11208 MR_FENSBY 1 | " + kBye, nullptr },
		{ "day 6, Sibba found alive, Quillan said he was out", "DAY_6,SIBBA,SIBBA_FOUND_ALIVE", "", "",
		  [](FensbyState &s, DialogueSharedState &shared, Script &) {
			  s.firstMeetingPending = false;
			  s.lastGreetingDay = 6;
			  shared.flags[kSharedQuillanSaidFensbyWasOut] = true;
		  },
		  "#489", "2,1,1", -1, "", Common::kNoError,
		  kMet + " | line 11197 MR_FENSBY 1 | menu 483 -> 2 | line 11217 MR_FENSBY 0 | menu 484 -> 1 | "
		  "line 11241 MR_FENSBY 2 | line 11250 MRS_FENSBY 1 | line 11255 MR_FENSBY 2 | line 11262 MR_FENSBY 4 | "
		  "menu 485 -> 1 | line 11285 MR_FENSBY 2 | " + kBye,
		  [](const FensbyState &state, const DialogueSharedState &shared, const Script &) {
			  // The talk is recorded twice: in his own state, and in the shared state. A later
			  // topic reads the shared mark, where it changes what the Quillan option does.
			  EXPECT_TRUE(state.sibbaFoundAliveDiscussed);
			  EXPECT_TRUE(shared.flags[kSharedFensbySibbaAliveTalkPlayed]);
		  } },
		{ "day 6, Sibba found alive, not said out", "DAY_6,SIBBA,SIBBA_FOUND_ALIVE", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  s.firstMeetingPending = false;
			  s.lastGreetingDay = 6;
		  },
		  "#489", "2,1,1", -1, "", Common::kNoError,
		  kMet + " | line 11197 MR_FENSBY 1 | menu 483 -> 2 | line 11217 MR_FENSBY 0 | menu 484 -> 1 | "
		  "line 11241 MR_FENSBY 2 | line 11250 MRS_FENSBY 1 | line 11255 MR_FENSBY 2 | line 11262 MR_FENSBY 4 | "
		  "menu 486 -> 1 | line 11290 MR_FENSBY 0 | line 11296 MRS_FENSBY 0 | " + kBye, nullptr },
		{ "lodge remains without an answer", "GOT_REMAINS_FOR_LODGE", "", "", metToday, "#489", "0", -1, "",
		  Common::kNoError, kMet + " | line 11906 MR_FENSBY 0 | menu 487 -> 0 | line 11925 MR_FENSBY 0 | " + kBye, nullptr },
		{ "butcher's death marked, Vennra and Sibba hung", "VENNRA_HUNG,SIBBA_HUNG", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &script) {
			  s.firstMeetingPending = false;
			  script.queueRuntimeNpcDeathOrMonsterfy("BUTCHER", 1);
		  },
		  "#489", "", -1, "", Common::kNoError,
		  kMet + " | line 12018 MR_FENSBY 1 | line 12047 MR_FENSBY 3 | line 12052 MR_FENSBY 3 | " + kBye, nullptr },
		{ "a broken remark is not offered again", "SIBBA_KIDNAPED,PC_ESCAPED_JAIL", "", "", metToday, "#489", "", 11039, "",
		  Common::kReadingFailed, kMet + " | line 11039 MR_FENSBY 1",
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) {
			  // The mark is set by the time the remark's first line fails, so the remark is lost
			  // and not retried. The jail remark was not reached, and its mark stays clear for a
			  // later talk.
			  EXPECT_TRUE(state.sibbaKidnappedDiscussed);
			  EXPECT_FALSE(state.jailEscapeRemarked);
		  } },
	};
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) { runRows(bench, rows, ARRAYSIZE(rows)); }));
}

// Keeps one handler through two talks, which runRows cannot do because it makes a new one per row.
// The script flags stay set between the talks, so the handler's own marks are what silence the
// remarks the second time.
TEST_F(MrFensbyDialogueTest, RemarksPlayOncePerGame) {
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) {
		bench.setFlags({ "SCRATCHED_PIBBLE", "BARBER_POLE_STOLEN", "BOLT_OF_CLOTH_TAKEN", "PC_ESCAPED_JAIL" });
		bench.script().queueRuntimeNpcDeathOrMonsterfy("QUILLAN", 2);
		MrFensbyDialogueHandler fensby;
		fensby.getState().firstMeetingPending = false;
		scriptAnswers(bench, "#489", "");
		EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
		EXPECT_EQ(kMet + " | line 11860 MR_FENSBY 1 | line 11873 MR_FENSBY 1 | line 11881 MR_FENSBY 2 | "
		          "line 11932 MR_FENSBY 1 | line 12040 MR_FENSBY 0 | " + kBye,
		          joinTranscript(bench.callbacks));
		// The answers were used up by the first talk and have to be supplied again. The transcript
		// compared below covers the second talk alone.
		scriptAnswers(bench, "#489", "");
		EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
		EXPECT_EQ(kMet + " | " + kBye, joinTranscript(bench.callbacks));
	}));
}

const char *const kQuillanOption = "2. Mr. Quillan says you were out and/   about the night she disappeared.";
const char *const kSibbaOpening = "line 11608 MR_FENSBY 2 | line 11616 MRS_FENSBY 1 | line 11621 MR_FENSBY 4";
const char *const kMatches = "line 11699 MR_FENSBY 0 | line 11704 MR_FENSBY 0 | line 11709 MR_FENSBY 4 | line 11714 MR_FENSBY 2";

TEST_F(MrFensbyDialogueTest, KeywordTopics) {
	const Common::String sibba = kSibbaOpening;
	// Expected in full twice in one talk, for R516 and then for R522: both keywords lead to the
	// same topic, and having played it does not stop it from playing again.
	const Common::String longTopic = "line 11519 MR_FENSBY 0 | line 11523 PC 0 | line 11528 MR_FENSBY 0 | menu 523 -> 2 | "
	                                 "line 11545 MR_FENSBY 4 | line 11549 PC 2 | line 11554 MR_FENSBY 1 | line 11564 PC 0 | "
	                                 "line 11568 MR_FENSBY 0 | line 11573 PC 0 | line 11577 MR_FENSBY 0 | line 11582 PC 0";
	const Row rows[] = {
		{ "topic 490 alive", "", "", "", metToday, "#490|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R490 | line 10693 PC 2 | line 10698 MR_FENSBY 4 | line 10703 PC 2 | line 10707 MR_FENSBY 4 | "
		  "topic 491 | keyword R491 -> R489",
		  [](const FensbyState &state, const DialogueSharedState &, const Script &) { EXPECT_EQ(491, state.topicSlot); } },
		{ "topic 490 typed in lower case while Rosalind is dead", "ROSALIND_IS_DEAD", "", "", metToday, "r490|#489", "", -1, "",
		  Common::kNoError, "line 10989 MR_FENSBY 3 | keyword  -> r490 | " + kBye, nullptr },
		{ "an empty keyword gets the no-match line", "", "", "", metToday, "|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  ->  | line 11379 MR_FENSBY 0 | " + kBye, nullptr },
		{ "escape is no farewell of his", "", "", "", metToday, "!escape|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> BYE | line 11379 MR_FENSBY 0 | " + kBye, nullptr },
		{ "a quit request ends the talk on the empty keyword", "", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  s.firstMeetingPending = false;
			  Engine::quitGame();
		  },
		  "", "", -1, "", Common::kNoError, kMet + " | keyword  -> ", nullptr },
		{ "topic 496 after meeting Dad", "", "", "",
		  [](FensbyState &s, DialogueSharedState &shared, Script &) {
			  s.firstMeetingPending = false;
			  shared.flags[kSharedDadMet] = true;
		  },
		  "#496|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R496 | line 10765 MR_FENSBY 0 | line 10770 MR_FENSBY 4 | line 10774 PC 0 | "
		  "line 10779 MR_FENSBY 1 | line 10786 PC 0 | line 10790 MR_FENSBY 4 | topic 497 | keyword R497 -> R489", nullptr },
		{ "topic 496 after hearing Dad moan, Rosalind dead", "HEARD_DAD_MOAN,ROSALIND_IS_DEAD", "", "", metToday, "#496|#489",
		  "", -1, "", Common::kNoError,
		  "line 10989 MR_FENSBY 3 | keyword  -> R496 | line 10761 MR_FENSBY 0 | line 10770 MR_FENSBY 4 | line 10774 PC 0 | "
		  "line 10779 MR_FENSBY 1 | line 10786 PC 0 | line 10790 MR_FENSBY 4 | topic 498 | keyword R498 -> R489", nullptr },
		{ "topic 499 with no answer", "", "", "", metToday, "#499|#489", "0", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R499 | line 10801 MR_FENSBY 1 | menu 500 -> 0 | line 10828 MR_FENSBY 0 | "
		  "line 10837 MR_FENSBY 1 | topic 501 | keyword R501 -> R489", nullptr },
		{ "topic 509 is the common topic", "", "", "", metToday, "#509|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R509 | line 10891 PC 0 | line 10914 MR_FENSBY 1 | topic 510 | keyword R510 -> R489",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &) {
			  EXPECT_TRUE(shared.flags[kSharedCommonTopicAsked]);
		  } },
		{ "topic 514", "", "", "", metToday, "#514|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R514 | line 10939 MR_FENSBY 0 | topic 515 | keyword R515 -> R489", nullptr },
		{ "topic 540 is silent", "", "", "", metToday, "#540|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R540 | " + kBye, nullptr },
		{ "long topic", "", "", "", metToday, "#516|#522|#489", "2,2", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R516 | " + longTopic + " | keyword  -> R522 | " + longTopic + " | " + kBye,
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &) {
			  EXPECT_TRUE(shared.flags[kSharedFensbyLongTopicPlayed]);
		  } },
		{ "long topic broken off before the mark", "", "", "", metToday, "#517", "2", 11568, "", Common::kReadingFailed,
		  kMet + " | keyword  -> R517 | line 11519 MR_FENSBY 0 | line 11523 PC 0 | line 11528 MR_FENSBY 0 | menu 523 -> 2 | "
		  "line 11545 MR_FENSBY 4 | line 11549 PC 2 | line 11554 MR_FENSBY 1 | line 11564 PC 0 | line 11568 MR_FENSBY 0",
		  [](const FensbyState &, const DialogueSharedState &shared, const Script &) {
			  EXPECT_FALSE(shared.flags[kSharedFensbyLongTopicPlayed]);
		  } },
		{ "long topic while Rosalind is dead", "ROSALIND_IS_DEAD", "", "", metToday, "#518|#489", "", -1, "",
		  Common::kNoError, "line 10989 MR_FENSBY 3 | keyword  -> R518 | line 11225 MR_FENSBY 0 | " + kBye, nullptr },
		{ "Sibba topic before the kidnapping", "", "", "", metToday, "#524|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R524 | line 11225 MR_FENSBY 0 | " + kBye, nullptr },
		{ "Sibba topic, nothing to confront him with", "SIBBA_KIDNAPED", "", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  s.firstMeetingPending = false;
			  s.sibbaKidnappedDiscussed = true;
		  },
		  "#525|#489", "", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R525 | " + sibba + " | line 11846 PC 2 | line 11850 MR_FENSBY 1 | " + kBye, nullptr },
		{ "Sibba topic with the matches only", "SIBBA_KIDNAPED", "WED_MATCHES", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  // Holding the matches without Quillan's claim offers one extra option, numbered 2.
			  // In the next row both apply, Quillan's option takes 2 and the matches move to 3, so
			  // answer 3 is what leads to the matches lines there.
			  s.firstMeetingPending = false;
			  s.sibbaKidnappedDiscussed = true;
		  },
		  "#526|#489", "2", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R526 | " + sibba +
		      " | menutext 1. Tell me about Sibba/2. I found one of our wedding match-/   books in the cemetary. -> 2 | " +
		      kMatches + " | " + kBye, nullptr },
		{ "Sibba topic with both: Quillan option 2 without the menu", "SIBBA_KIDNAPED", "WED_MATCHES", "",
		  [](FensbyState &s, DialogueSharedState &shared, Script &) {
			  s.firstMeetingPending = false;
			  s.sibbaKidnappedDiscussed = true;
			  shared.flags[kSharedQuillanSaidFensbyWasOut] = true;
		  },
		  "#524|#524|#489", "2,3", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R524 | " + sibba + " | menutext 1. Tell me about Sibba/" + kQuillanOption +
		      "/3. I found one of our wedding match-/   books in the cemetary. -> 2 | line 11648 MR_FENSBY 0 | "
		      "line 11662 MR_FENSBY 2 | keyword  -> R524 | " + sibba + " | menutext 1. Tell me about Sibba/" + kQuillanOption +
		      "/3. I found one of our wedding match-/   books in the cemetary. -> 3 | " + kMatches + " | " + kBye, nullptr },
		{ "Sibba topic, Quillan option after the alive talk", "SIBBA_KIDNAPED", "", "",
		  [](FensbyState &s, DialogueSharedState &shared, Script &) {
			  s.firstMeetingPending = false;
			  s.sibbaKidnappedDiscussed = true;
			  shared.flags[kSharedQuillanSaidFensbyWasOut] = true;
			  shared.flags[kSharedFensbySibbaAliveTalkPlayed] = true;
		  },
		  "#524|#489", "2,2", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R524 | " + sibba + " | menutext 1. Tell me about Sibba/" + kQuillanOption +
		      " -> 2 | line 11648 MR_FENSBY 0 | menu 531 -> 2 | line 11667 MR_FENSBY 2 | line 11676 MRS_FENSBY 1 | " + kBye,
		  nullptr },
		{ "Sibba topic, first option", "SIBBA_KIDNAPED", "WED_MATCHES", "",
		  [](FensbyState &s, DialogueSharedState &, Script &) {
			  s.firstMeetingPending = false;
			  s.sibbaKidnappedDiscussed = true;
		  },
		  "#524|#489", "1", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R524 | " + sibba +
		      " | menutext 1. Tell me about Sibba/2. I found one of our wedding match-/   books in the cemetary. -> 1 | "
		      "line 11642 MR_FENSBY 2 | " + kBye, nullptr },
		{ "menu 537, menu 539 repeats", "", "", "", metToday, "#535|#489", "1,2,1,1,2", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R535 | line 11759 MR_FENSBY 4 | menu 537 -> 1 | line 11771 MR_FENSBY 2 | "
		  "line 11777 MR_FENSBY 0 | line 11782 PC 2 | line 11786 MR_FENSBY 0 | menu 538 -> 2 | line 11800 MR_FENSBY 3 | "
		  "line 11804 PC 2 | line 11819 MR_FENSBY 3 | menu 539 -> 1 | line 11819 MR_FENSBY 3 | menu 539 -> 1 | "
		  "line 11819 MR_FENSBY 3 | menu 539 -> 2 | line 11823 MR_FENSBY 3 | line 11828 PC 2 | " + kBye, nullptr },
		{ "menu 537, answer 2", "", "", "", metToday, "#536|#489", "2", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R536 | line 11759 MR_FENSBY 4 | menu 537 -> 2 | line 11834 MR_FENSBY 1 | line 11838 PC 0 | "
		  "line 11842 MR_FENSBY 0 | line 11846 PC 2 | line 11850 MR_FENSBY 1 | " + kBye, nullptr },
		{ "topic 532 answer 1", "", "", "", metToday, "#532|#489", "1", -1, "", Common::kNoError,
		  kMet + " | keyword  -> R532 | line 11731 MR_FENSBY 0 | menu 533 -> 1 | line 11743 MR_FENSBY 1 | " + kBye, nullptr },
	};
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) { runRows(bench, rows, ARRAYSIZE(rows)); }));
}

TEST_F(MrFensbyDialogueTest, TheFarewellIsHisOwnLineEvenForEscape) {
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// Lower case on purpose: the farewell has to match R489 without regard to case.
		bench.callbacks.byeTopic = "r489";
		MrFensbyDialogueHandler fensby;
		fensby.getState().firstMeetingPending = false;
		scriptAnswers(bench, "!escape", "");
		EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
		EXPECT_EQ(kMet + " | keyword  -> r489", joinTranscript(bench.callbacks));
	}));
}

// Menu lines from the data are used only when they hold exactly the conversions the option
// needs; anything else is refused and the option left out.
TEST_F(MrFensbyDialogueTest, MenuLinesWithOtherConversionsAreRefused) {
	// Local to this test and hides the Row used by the other tables. Each entry gives the two
	// format lines and the exact menu text they should produce.
	struct Row {
		const char *line528;
		const char *line530;
		const char *menu;
	};
	// Modifiers are not refused as such: %-5s is accepted and changes nothing on a longer text,
	// and %.40s cuts the Quillan option after 40 characters, at "abo". The three-digit %999s and
	// %.100s are refused, as are wrong types, missing or extra conversions, %n, %ls, %*d and a
	// lone % at the end. In the second entry %% prints a percent sign, and the matches get number
	// 2 because the Quillan option was dropped.
	const Row rows[] = {
		{ "%s/2. %-5s", "%s/%d. %s", "1. Tell me about Sibba/2. Mr. Quillan says you were out and/   about the night she "
		                             "disappeared./3. I found one of our wedding match-/   books in the cemetary." },
		{ "%s/2. %s %n", "%s/%d%%. %s", "1. Tell me about Sibba/2%. I found one of our wedding match-/   books in the cemetary." },
		{ "%s/2. %d", "%s/%s. %s", "1. Tell me about Sibba" },
		{ "%s", "%s/%d. %s %s", "1. Tell me about Sibba" },
		{ "%s/%ls", "%s/%*d. %s", "1. Tell me about Sibba" },
		{ "%s/2. %999s", "%s/%d. %.100s", "1. Tell me about Sibba" },
		{ "%s/2. %.40s", "%s/%3d. %s%", "1. Tell me about Sibba/2. Mr. Quillan says you were out and/   abo" },
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.line528);
		// The formats are part of the game's data file, so each entry needs its own engine run and
		// cannot share one as the other tables do.
		ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) {
			// Sets up everything both options need: the kidnapping, the matches, Quillan's claim
			// and his own remark already made. An option missing from the menu can then be due
			// only to its format line.
			bench.setFlags({ "SIBBA_KIDNAPED" });
			bench.script().addRuntimeObjectToInventory("WED_MATCHES");
			bench.shared.flags[kSharedQuillanSaidFensbyWasOut] = true;
			MrFensbyDialogueHandler fensby;
			fensby.getState().firstMeetingPending = false;
			fensby.getState().sibbaKidnappedDiscussed = true;
			scriptAnswers(bench, "#524|#489", "0");
			Testing::WarningLog warnings("Quorvaine: response line");
			EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
			// Must stop the body on failure, because the next check reads element 0 of the list.
			ASSERT_EQ(1u, bench.callbacks.linesNamed("menutext").size());
			EXPECT_EQ(std::string("menutext ") + r.menu + " -> 0", std::string(bench.callbacks.linesNamed("menutext")[0].c_str()));
		}, r.line528, r.line530));
	}
}

// Fixes the saved layout byte by byte. Changing the order, the width or the number of saved fields
// makes these strings differ, which is the sign that existing saved states would no longer load
// correctly.
TEST_F(MrFensbyDialogueTest, SavedStateIsTwentyFiveBytesAndResetKeepsTheSlot) {
	// A new handler: the first meeting is pending, the last greeting day is 0, the topic slot is
	// -1, stored as four ff bytes, and the remaining marks are clear.
	const Common::String fresh = "01 00 00 00 00 00 ff ff ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
	ASSERT_EQ(0, runFensbyGame(host(), [&](QuorvaineEngine &, DialogueBench &bench) {
		MrFensbyDialogueHandler fensby;
		EXPECT_EQ(fresh, hexBytes(savedHandlerBytes(fensby)));

		// Answer 1 at the first meeting clears the pending mark and moves the topic slot to 472.
		// The reset then restores the mark but keeps the slot, so this talk is what makes the
		// difference visible.
		scriptAnswers(bench, "#489", "1");
		EXPECT_EQ(Common::kNoError, bench.talk(fensby).getCode());
		fensby.resetState();
		// 472 = 0x1d8, little-endian.
		EXPECT_EQ("01 00 00 00 00 00 d8 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
		          hexBytes(savedHandlerBytes(fensby)));

		FensbyState &s = fensby.getState();
		s.firstMeetingPending = false;
		// Four different bytes, so both the width and the byte order show in the result: the value
		// is stored as 04 03 02 01.
		s.lastGreetingDay = 0x01020304;
		s.diggingScenePlayed = true;
		s.dayRemarkMade = true;
		s.sibbaFoundAliveDiscussed = true;
		const Common::Array<byte> bytes = savedHandlerBytes(fensby);
		EXPECT_EQ("00 04 03 02 01 01 d8 01 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 01", hexBytes(bytes));
		MrFensbyDialogueHandler loaded;
		ASSERT_TRUE(loadHandlerBytes(loaded, bytes));
		EXPECT_EQ(hexBytes(bytes), hexBytes(savedHandlerBytes(loaded)));
		// Comparing bytes alone would still pass if loading put values into the wrong fields and
		// saving read them back from there, so one field is also checked by name.
		EXPECT_TRUE(loaded.getState().diggingScenePlayed);
	}));
}

} // namespace
