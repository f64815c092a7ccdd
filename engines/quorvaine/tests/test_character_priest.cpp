// The priest's five-question conversation.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/priest.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays the priest's chain of five menus with scripted answers and checks the transcript, the
// error code and the flag left behind. A right answer leads to the next question, and a wrong one
// ends the talk with a closing line and an action that changes the room. Each row has its own
// handler and a reset script state, so the rows do not depend on one another. After each row a
// second talk must stay silent.
class PriestDialogueTest : public Testing::HostFixture {};

// The two outcomes send the player to rooms named after them, so the queued result shows
// which action ran.
TownScriptBuilder priestTown() {
	TownScriptBuilder town = SampleTown::builder();
	town.command("FOLOWR_MNSTFY_A", "CHANGE_ROOM", "MONSTERS");
	town.command("RELIG_EXITS_A", "CHANGE_ROOM", "EXODUS");
	return town;
}

// A room change appears twice in the transcript, as applied and as queued, with the same text.
// Rows that do not call this expect neither entry.
Common::String ranAction(const char *room) {
	const Common::String r = Common::String::format("room=%s state=0 current=0 restart=0 entrance= music=", room);
	return " | apply " + r + " | queue " + r;
}

TEST_F(PriestDialogueTest, AnswersDecideTheOutcome) {
	// The right answers to the first four menus are 1, 1, 2 and 1, and each brings the line that
	// leads to the next menu. Rows that reach menu 638 start from this text.
	const Common::String fourRight = "line 3250 PRIEST 0 | menu 634 -> 1 | line 3263 PRIEST 1 | menu 635 -> 1 | "
	                                 "line 3279 PRIEST 1 | menu 636 -> 2 | line 3301 PRIEST 1 | menu 637 -> 1 | "
	                                 "line 3314 PRIEST 1";
	const Common::String monsters = ranAction("MONSTERS");
	struct Row {
		const char *what;
		const char *presented;
		const char *menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		// Three cases are kept apart: 1 means written as true, 0 written as false, and -1 that the
		// flag does not exist at all. Reading the value alone could not tell 0 from -1.
		int priestFlag; // -1: never written
	};
	// Leaving a menu with 0 depends on where it happens: at menu 635 the talk just stops, but at
	// menu 638 it brings 3347 and the MONSTERS room like a wrong answer. A wrong answer earlier on
	// ends with 3268 and does not write PRIEST_FLAG.
	const Row table[] = {
		{ "right answers", "", "1,1,2,1,4", -1, Common::kNoError,
		  fourRight + " | menu 638 -> 4 | line 3342 PRIEST 1" + ranAction("EXODUS"), 0 },
		{ "last answer 1", "", "1,1,2,1,1", -1, Common::kNoError,
		  fourRight + " | menu 638 -> 1 | line 3347 PRIEST 3" + monsters, 1 },
		{ "last answer 3", "", "1,1,2,1,3", -1, Common::kNoError,
		  fourRight + " | menu 638 -> 3 | line 3347 PRIEST 3" + monsters, 1 },
		{ "object presented, last menu left", "NOTE", "1,1,2,1,0", -1, Common::kNoError,
		  fourRight + " | menu 638 -> 0 | line 3347 PRIEST 3" + monsters, 1 },
		{ "1 is wrong in the third row", "", "1,1,1", -1, Common::kNoError,
		  "line 3250 PRIEST 0 | menu 634 -> 1 | line 3263 PRIEST 1 | menu 635 -> 1 | line 3279 PRIEST 1 | "
		  "menu 636 -> 1 | line 3268 PRIEST 2" + monsters, -1 },
		{ "wrong in the first row", "", "2", -1, Common::kNoError,
		  "line 3250 PRIEST 0 | menu 634 -> 2 | line 3268 PRIEST 2" + monsters, -1 },
		{ "second menu left", "", "1,0", -1, Common::kNoError,
		  "line 3250 PRIEST 0 | menu 634 -> 1 | line 3263 PRIEST 1 | menu 635 -> 0", -1 },
		{ "failing question", "", "1", 3263, Common::kReadingFailed,
		  "line 3250 PRIEST 0 | menu 634 -> 1 | line 3263 PRIEST 1", -1 },
		{ "failing turn: no action", "", "2", 3268, Common::kReadingFailed,
		  "line 3250 PRIEST 0 | menu 634 -> 2 | line 3268 PRIEST 2", -1 },
		{ "failing last line: no flag, no action", "", "1,1,2,1,4", 3342, Common::kReadingFailed,
		  fourRight + " | menu 638 -> 4 | line 3342 PRIEST 1", -1 },
	};
	ASSERT_EQ(0, runDialogueGame(host(), priestTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Without the reset, a PRIEST_FLAG written by an earlier row would still be found in
			// the rows that expect none.
			bench.script().resetRuntimeState();
			scriptAnswers(bench, "", r.menus);
			bench.callbacks.failOnLine = r.failOnLine;
			// Must be new for each row, because after one talk the handler has nothing more to
			// say.
			PriestDialogueHandler priest;
			EXPECT_EQ(r.code, bench.talk(priest, r.presented).getCode());
			EXPECT_EQ(r.transcript, joinTranscript(bench.callbacks));
			// Checked in every row, so the flag must also be set when a line fails or a menu is
			// left.
			EXPECT_TRUE(bench.script().getFlagValue("PC_TALKED_TO_PRIEST"));
			if (r.priestFlag >= 0)
				EXPECT_EQ(r.priestFlag == 1, bench.script().getFlagValue("PRIEST_FLAG"));
			else
				EXPECT_EQ(nullptr, bench.script().findRuntimeFlag("PRIEST_FLAG"));

			// Whatever happened, he has nothing more to say.
			scriptAnswers(bench, "", "1,1,2,1,4");
			// A full set of right answers is waiting, so the empty transcript shows that the
			// handler itself stays silent and did not merely run out of input.
			EXPECT_EQ(Common::kNoError, bench.talk(priest).getCode());
			EXPECT_EQ("", joinTranscript(bench.callbacks));
		}
	}));
}

} // namespace
