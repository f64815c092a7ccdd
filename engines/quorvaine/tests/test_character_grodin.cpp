// Grodin's conversations: presented evidence, the first meeting, the confrontation that can be
// put off once, the closing sequence, the keyword topics and the fatal endings.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "graphics/screen.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/grodin.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Drives Grodin's handler through tables of conversations and compares both the transcript and a
// summary of what was recorded. A presented object is answered first; otherwise the state selects
// the first meeting, the confrontation, the aftermath or a plain later line. The meeting, and a
// confrontation that does not end fatally, lead into the keyword loop. Rows within a test share
// one handler, and a row without its own state continues from the one above. Two further tests
// look at the blacked-out screen after a fatal ending and at the saved bytes.
class GrodinTest : public Testing::HostFixture {};

// The town spells the photo flag the short way; the handler must use that spelling.
TownScriptBuilder grodinTown() {
	TownScriptBuilder town = SampleTown::builder();
	// These are the three flags that facts() reads back. The first ends in PEM here, while
	// Gorrim's rows check a flag that ends in PEMMA.
	addFlags(town, { "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_PHOTO_OF_CORPSE_AROUN", "SHOWN_EVIDENCE_OF_BLACKMAIL" });
	return town;
}

// Puts the state, the three shared values and the three flags into one string, so that a single
// comparison also catches a change nobody expected. For example, "state=0100 v4=1 v7=0 v8=0
// shown=001" means that the confrontation is pending and blackmail evidence has been recorded. The
// digits after state= follow the same order as stateBefore.
std::string facts(DialogueBench &bench, const GrodinDialogueHandler &grodin) {
	const Script &s = bench.script();
	const GrodinDialogueHandler::GrodinRoomDialogueState &st = grodin.getState();
	return Common::String::format("state=%d%d%d%d v4=%d v7=%d v8=%d shown=%d%d%d", st.firstMeetingPending,
	                              st.confrontationPending, st.aftermathPending, st.confrontationPostponed,
	                              bench.shared.values[4], bench.shared.values[7], bench.shared.values[8],
	                              s.getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEM"),
	                              s.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"),
	                              s.getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"))
	    .c_str();
}

// One conversation with its input and expected outcome. The type lives in the unnamed namespace,
// so it cannot clash with a Row in another test file.
struct Row {
	const char *what;
	const char *presented;
	const char *stateBefore; // the four state fields as "1000"; null keeps the row before's state
	// Typed entries, used up in order. Once they run out, the prompt returns nothing and the talk
	// ends.
	std::vector<const char *> keywords;
	// Answers for all menus of the talk in the order they open. A menu that finds none left
	// reports 0, as when the player leaves it.
	std::vector<int> menus;
	// Negative means that nothing fails. Otherwise this line still appears in the transcript, and
	// the talk must stop there with a reading error.
	int failOnLine;
	std::string transcript;
	const char *facts;
};

// Prepares, plays and checks the rows one after another. The handler belongs to the caller and is
// not replaced between rows, which is what lets a null stateBefore carry on.
void runRows(DialogueBench &bench, GrodinDialogueHandler &grodin, const Row *rows, uint count) {
	for (uint i = 0; i < count; i++) {
		const Row &row = rows[i];
		// Names the row in failure messages; without it a failed comparison in this loop would not
		// say which conversation it belongs to.
		SCOPED_TRACE(row.what);
		// The last argument asks for a fresh start just when the row brings its own state. That
		// clears the recorded evidence too: v8 is 1 after the first photo row and 0 again in the
		// next.
		startRow(bench, {}, row.keywords, row.menus, row.stateBefore == nullptr);
		if (row.stateBefore) {
			// startRow is given only the bench, so the handler's own fields have to be set here.
			// The string needs four characters, and anything but '1' counts as false.
			GrodinDialogueHandler::GrodinRoomDialogueState &st = grodin.getState();
			st.firstMeetingPending = row.stateBefore[0] == '1';
			st.confrontationPending = row.stateBefore[1] == '1';
			st.aftermathPending = row.stateBefore[2] == '1';
			st.confrontationPostponed = row.stateBefore[3] == '1';
		}
		// Set for each row, -1 included, so that a failure arranged for one row cannot carry over
		// into the next.
		bench.callbacks.failOnLine = row.failOnLine;
		expectConversation(bench, grodin, row.presented, row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
		                   row.transcript.c_str(), joinTranscript);
		// Checked after failing rows as well, because what has been recorded before a failure must
		// stay recorded.
		EXPECT_EQ(row.facts, facts(bench, grodin));
	}
}

std::string fatal(int line, int variant) {
	return Common::String::format("line %d GRODIN %d | fst GRAPHIC/FST/C086.FST | gameover", line, variant).c_str();
}

// Ends by setting topic 36, so the loop that follows opens with the prompt R36.
const char *const kFirstMeeting =
	"line 5692 GRODIN 2 | line 5696 PC 0 | line 5700 GRODIN 0 | line 5705 PC 0 | line 5709 GRODIN 0 | "
	"line 5716 PC 0 | line 5720 GRODIN 0 | line 5726 PC 4 | line 5730 GRODIN 0 | line 5737 PC 0 | "
	"line 5742 GRODIN 0 | line 5747 PC 0 | line 5751 GRODIN 0 | line 5758 GRODIN 0 | line 5762 GRODIN 2 | "
	"line 5774 GRODIN 0 | topic 36";
// Stops at menu 37 without an answer; the rows add " -> 1", " -> 2" or " -> 0" and what comes of
// it.
const char *const kConfrontation = "line 6184 GRODIN 2 | line 6188 PC 2 | line 6192 GRODIN 2 | menu 37";

// Photo, casket picture and blackmail papers set v8, v7 and v4, each with its own flag. The state
// stays 1000 throughout, so showing something does not use up the first meeting. The failing row
// breaks at 6276, his first line, and still expects v7 and its flag to be set. The lower-case
// photo name shows that case does not matter.
TEST_F(GrodinTest, PresentedObjectsAreRecordedBeforeHisAnswer) {
	const Row rows[] = {
		{ "photo of the two", "photo_of_oakhurst_pemmard", "1000", {}, {}, -1, "line 6267 GRODIN 0",
		  "state=1000 v4=0 v7=0 v8=1 shown=100" },
		{ "casket photo", "CASKET_PHOTOCOPY", "1000", {}, {}, -1,
		  "line 6276 GRODIN 0 | line 6281 PC 4 | line 6286 GRODIN 2 | line 6293 GRODIN 2",
		  "state=1000 v4=0 v7=1 v8=0 shown=010" },
		{ "blackmail note, first answer", "NOTE_CASKET_PHOTO", "1000", {}, { 1 }, -1,
		  "line 6299 GRODIN 0 | menu 35 -> 1 | line 6310 GRODIN 1 | line 6314 PC 0 | line 6318 GRODIN 0",
		  "state=1000 v4=1 v7=0 v8=0 shown=001" },
		{ "checkbook, second answer", "CHECKBOOK", "1000", {}, { 2 }, -1,
		  "line 6299 GRODIN 0 | menu 35 -> 2 | line 6325 GRODIN 2 | line 6334 GRODIN 2",
		  "state=1000 v4=1 v7=0 v8=0 shown=001" },
		{ "photocopied note, menu left", "NOTE_PHOTOCOPY", "1000", {}, {}, -1, "line 6299 GRODIN 0 | menu 35 -> 0",
		  "state=1000 v4=1 v7=0 v8=0 shown=001" },
		{ "the plain note is not his evidence", "NOTE", "1000", {}, {}, -1, "line 6261 GRODIN 0",
		  "state=1000 v4=0 v7=0 v8=0 shown=000" },
		{ "a failing answer keeps what was recorded", "CASKET_PHOTO", "1000", {}, {}, 6276, "line 6276 GRODIN 0",
		  "state=1000 v4=0 v7=1 v8=0 shown=010" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), grodinTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		GrodinDialogueHandler grodin;
		runRows(bench, grodin, rows, ARRAYSIZE(rows));
	}));
}

TEST_F(GrodinTest, MeetingConfrontationAndAftermath) {
	const std::string meeting(kFirstMeeting);
	const std::string confrontation(kConfrontation);
	// Whatever ends the confrontation, a fatal answer or a menu left at 0, makes the aftermath
	// due; only the first postponement keeps the confrontation pending. Rows with a null state
	// depend on the row above, so they cannot be moved on their own.
	const Row rows[] = {
		{ "first meeting", "", "1000", {}, {}, -1, meeting + " | keyword R36 -> ", "state=0100 v4=0 v7=0 v8=0 shown=000" },
		{ "confrontation put off", "", nullptr, {}, { 2 }, -1,
		  confrontation + " -> 2 | line 6209 GRODIN 0 | line 6238 GRODIN 0 | keyword  -> ",
		  "state=0101 v4=0 v7=0 v8=0 shown=000" },
		{ "confrontation again, survived", "", nullptr, {}, { 2, 2 }, -1,
		  confrontation + " -> 2 | line 6209 GRODIN 0 | line 6213 GRODIN 0 | menu 38 -> 2 | line 6232 GRODIN 0 | "
		                  "keyword  -> ",
		  "state=0011 v4=0 v7=0 v8=0 shown=000" },
		{ "aftermath", "", nullptr, {}, {}, -1, "line 6341 GRODIN 2 | line 6345 PC 4 | line 6349 GRODIN 2",
		  "state=0001 v4=0 v7=0 v8=0 shown=000" },
		{ "later", "", nullptr, {}, {}, -1, "line 6248 GRODIN 0", "state=0001 v4=0 v7=0 v8=0 shown=000" },
		{ "confrontation, first answer", "", "0100", {}, { 1 }, -1, confrontation + " -> 1 | " + fatal(6202, 2),
		  "state=0010 v4=0 v7=0 v8=0 shown=000" },
		{ "confrontation again, fatal", "", "0101", {}, { 2, 1 }, -1,
		  confrontation + " -> 2 | line 6209 GRODIN 0 | line 6213 GRODIN 0 | menu 38 -> 1 | " + fatal(6224, 0),
		  "state=0011 v4=0 v7=0 v8=0 shown=000" },
		{ "confrontation menu left", "", "0100", {}, {}, -1, confrontation + " -> 0 | keyword  -> ",
		  "state=0010 v4=0 v7=0 v8=0 shown=000" },
		{ "then the aftermath", "", nullptr, {}, {}, -1, "line 6341 GRODIN 2 | line 6345 PC 4 | line 6349 GRODIN 2",
		  "state=0000 v4=0 v7=0 v8=0 shown=000" },
		// The state moves on before the first line, so a failure does not replay the meeting.
		{ "failing first meeting", "", "1000", {}, {}, 5692, "line 5692 GRODIN 2",
		  "state=0100 v4=0 v7=0 v8=0 shown=000" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), grodinTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// Must outlive the single rows, since several of them take their starting state from the
		// talk before.
		GrodinDialogueHandler grodin;
		runRows(bench, grodin, rows, ARRAYSIZE(rows));
	}));
}

// A topic can move the prompt on, as R40 does to R43, and the next entry is then asked for under
// the new topic. Topic 73 and unknown words leave the prompt where it was, and an unknown word
// brings no line. Topic 39 says 6168 and ends the talk.
TEST_F(GrodinTest, KeywordTopicsAndFatalAnswers) {
	// Each row starts at state 1000, so the whole first meeting comes before its first keyword.
	// The text stops after the arrow, ready for that keyword.
	const std::string meeting = std::string(kFirstMeeting) + " | keyword R36 -> ";
	// The meeting has already moved the state on, and no topic below changes it further, not even
	// a fatal or failing one.
	const char *const kAfterMeeting = "state=0100 v4=0 v7=0 v8=0 shown=000";
	// In the row with many menus, topic 45 takes answers 2, 1 and 2 at menus 46, 47 and 48. Topic
	// 56 then takes 2 and later 0, topic 65 takes 2, and the last topic 56 takes 1, which ends the
	// talk without another prompt. In the fatal-keyword and failing rows the spare "#39" must stay
	// unread, which proves that the loop has stopped.
	const Row rows[] = {
		{ "plain topics", "", "1000", { "#40", "#50", "#52", "#54", "#59", "#62", "#68", "#73", "nonsense", "#39" },
		  { 1 }, -1,
		  meeting + "R40 | line 5784 GRODIN 0 | line 5788 PC 4 | line 5793 GRODIN 0 | fst GRAPHIC/FST/C085.FST | "
		            "line 5805 GRODIN 2 | line 5814 GRODIN 0 | topic 43 | keyword R43 -> R50 | line 5898 PC 0 | "
		            "line 5903 GRODIN 0 | line 5904 GRODIN 0 | line 5905 GRODIN 0 | line 5906 GRODIN 0 | topic 51 | "
		            "keyword R51 -> R52 | line 5927 GRODIN 0 | line 5928 GRODIN 0 | line 5929 GRODIN 0 | "
		            "line 5930 GRODIN 0 | line 5931 GRODIN 0 | topic 53 | keyword R53 -> R54 | line 5949 PC 0 | "
		            "line 5954 GRODIN 0 | line 5961 PC 0 | line 5965 GRODIN 0 | line 5966 GRODIN 0 | "
		            "line 5967 GRODIN 0 | line 5968 GRODIN 2 | line 5986 GRODIN 2 | topic 55 | keyword R55 -> R59 | "
		            "line 6053 GRODIN 0 | menu 60 -> 1 | line 6067 GRODIN 0 | line 6075 GRODIN 0 | "
		            "line 6083 GRODIN 0 | topic 61 | keyword R61 -> R62 | line 6092 GRODIN 0 | line 6093 GRODIN 0 | "
		            "line 6094 GRODIN 0 | line 6107 GRODIN 0 | topic 63 | keyword R63 -> R68 | line 6174 GRODIN 2 | "
		            "topic 71 | keyword R71 -> R73 | line 6255 GRODIN 0 | keyword R71 -> nonsense | "
		            "keyword R71 -> R39 | line 6168 GRODIN 0",
		  kAfterMeeting },
		{ "topics with menus", "", "1000", { "#45", "#56", "#56", "#65", "#56" }, { 2, 1, 2, 2, 0, 2, 1 }, -1,
		  meeting + "R45 | line 5822 GRODIN 0 | line 5829 GRODIN 0 | menu 46 -> 2 | line 5846 GRODIN 0 | "
		            "menu 47 -> 1 | line 5858 GRODIN 0 | menu 48 -> 2 | line 5878 GRODIN 0 | topic 49 | "
		            "keyword R49 -> R56 | line 5995 GRODIN 0 | fst GRAPHIC/FST/C058.FST | menu 57 -> 2 | "
		            "line 6023 GRODIN 0 | line 6033 GRODIN 0 | line 6038 PC 0 | line 6045 GRODIN 0 | topic 58 | "
		            "keyword R58 -> R56 | line 5995 GRODIN 0 | fst GRAPHIC/FST/C058.FST | menu 57 -> 0 | topic 58 | "
		            "keyword R58 -> R65 | line 6116 GRODIN 0 | line 6117 GRODIN 0 | line 6118 GRODIN 0 | "
		            "line 6119 GRODIN 0 | line 6135 GRODIN 0 | menu 66 -> 2 | line 6155 GRODIN 0 | topic 67 | "
		            "keyword R67 -> R56 | line 5995 GRODIN 0 | fst GRAPHIC/FST/C058.FST | menu 57 -> 1 | "
		            "line 6017 GRODIN 0",
		  kAfterMeeting },
		{ "fatal at menu 46", "", "1000", { "#44" }, { 1 }, -1,
		  meeting + "R44 | line 5822 GRODIN 0 | line 5829 GRODIN 0 | menu 46 -> 1 | " + fatal(5840, 0), kAfterMeeting },
		{ "fatal at menu 47", "", "1000", { "#44" }, { 2, 2 }, -1,
		  meeting + "R44 | line 5822 GRODIN 0 | line 5829 GRODIN 0 | menu 46 -> 2 | line 5846 GRODIN 0 | "
		            "menu 47 -> 2 | " + fatal(5890, 0),
		  kAfterMeeting },
		{ "fatal at menu 48", "", "1000", { "#44" }, { 2, 1, 1 }, -1,
		  meeting + "R44 | line 5822 GRODIN 0 | line 5829 GRODIN 0 | menu 46 -> 2 | line 5846 GRODIN 0 | "
		            "menu 47 -> 1 | line 5858 GRODIN 0 | menu 48 -> 1 | " + fatal(5871, 0),
		  kAfterMeeting },
		{ "fatal at menu 66", "", "1000", { "#64" }, { 1 }, -1,
		  meeting + "R64 | line 6116 GRODIN 0 | line 6117 GRODIN 0 | line 6118 GRODIN 0 | line 6119 GRODIN 0 | "
		            "line 6135 GRODIN 0 | menu 66 -> 1 | " + fatal(6148, 0),
		  kAfterMeeting },
		{ "fatal keyword", "", "1000", { "#72", "#39" }, {}, -1, meeting + "R72 | " + fatal(6367, 2), kAfterMeeting },
		{ "a failing answer ends the loop", "", "1000", { "#41", "#39" }, {}, 5805,
		  meeting + "R41 | line 5784 GRODIN 0 | line 5788 PC 4 | line 5793 GRODIN 0 | fst GRAPHIC/FST/C085.FST | "
		            "line 5805 GRODIN 2",
		  kAfterMeeting },
	};
	ASSERT_EQ(0, runDialogueGame(host(), grodinTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		GrodinDialogueHandler grodin;
		runRows(bench, grodin, rows, ARRAYSIZE(rows));
	}));
}

// The transcript can show that a game over was reported, but not what is on the screen, so this
// test reads the pixels of the frame shown.
TEST_F(GrodinTest, FatalEndingBlacksOutTheScreen) {
	ASSERT_EQ(0, runDialogueGame(host(), grodinTown(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		// A white screen beforehand, so that the blackout shows.
		Graphics::Screen *screen = engine.getScreen();
		// A failed ASSERT leaves just this function, which is enough to keep the calls below from
		// using a null screen.
		ASSERT_NE(nullptr, screen);
		byte palette[768] = { 0 };
		// Entry 5 occupies bytes 15 to 17 of the palette. It alone is white and the rest stay
		// black, so filling the screen with 5 makes it white.
		palette[5 * 3] = palette[5 * 3 + 1] = palette[5 * 3 + 2] = 255;
		screen->setPalette(palette);
		screen->fillRect(screen->getBounds(), 5);
		screen->update();
		GrodinDialogueHandler grodin;
		grodin.getState().firstMeetingPending = false;
		grodin.getState().confrontationPending = true;
		bench.callbacks.menuAnswers.push_back(1);
		const uint32 framesBefore = host().frameCount();
		EXPECT_EQ(Common::kNoError, bench.talk(grodin).getCode());
		// Exactly one new frame must have appeared during the talk. Without this check lastFrame()
		// could still be the white one drawn above, or hide an extra frame shown in between.
		ASSERT_EQ(framesBefore + 1, host().frameCount());
		const Backends::RGBFrame &frame = host().lastFrame();
		const uint32 black = 0;
		// Samples every seventh pixel in both directions, which is enough to find a screen left
		// white without comparing each pixel.
		for (int y = 0; y < frame.height; y += 7) {
			for (int x = 0; x < frame.width; x += 7)
				ASSERT_EQ(black, frame.pixel(x, y)) << x << "," << y;
		}
	}));
}

TEST_F(GrodinTest, SavedStateIsFourBytesInFieldOrder) {
	GrodinDialogueHandler grodin;
	// One byte per field, in the order firstMeetingPending, confrontationPending,
	// aftermathPending, confrontationPostponed; a new handler has only the meeting pending.
	EXPECT_EQ(Common::Array<byte>({ 1, 0, 0, 0 }), savedHandlerBytes(grodin));
	grodin.getState().firstMeetingPending = false;
	grodin.getState().aftermathPending = true;
	grodin.getState().confrontationPostponed = true;
	EXPECT_EQ(Common::Array<byte>({ 0, 0, 1, 1 }), savedHandlerBytes(grodin));

	GrodinDialogueHandler loaded;
	// The 2 is deliberate input: a byte other than 0 loads as true, not just 1.
	ASSERT_TRUE(loadHandlerBytes(loaded, { 0, 2, 0, 0 }));
	EXPECT_TRUE(loaded.getState().confrontationPending);
	EXPECT_FALSE(loaded.getState().firstMeetingPending);
	// Resetting must also clear what came from a save, so the loaded confrontation disappears and
	// the first meeting is pending again.
	loaded.resetState();
	EXPECT_EQ(Common::Array<byte>({ 1, 0, 0, 0 }), savedHandlerBytes(loaded));
}

} // namespace
