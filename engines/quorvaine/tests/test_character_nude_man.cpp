// The nude man's night talk and Bordavan's scripted click.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/bordavan.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/nude_man.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks which lines the nude man speaks by day, on the first night and on later nights, and how
// one remembered boolean moves between those cases. Each row of the main table gets reset script
// state, fresh shared state and a new handler, so the rows do not depend on one another. The
// remaining tests cover the saved byte and Bordavan, whose click runs a scripted tag and keeps no
// state.
class NudeManDialogueTest : public Testing::HostFixture {};

// Stops right after the arrow of menu 605, so a row appends the answer and whatever follows it.
const char *const kIntroduction = "line 1542 PC 4 | line 1546 NUDE_MAN 0 | line 1550 PC 0 | line 1554 NUDE_MAN 0 | "
                                  "line 1560 PC 0 | line 1564 NUDE_MAN 0 | menu 605 -> ";
const char *const kLaterNight = "line 1617 PC 0 | line 1621 NUDE_MAN 0 | line 12387 PC 0 | line 1576 NUDE_MAN 0";

TEST_F(NudeManDialogueTest, DayLineIntroductionAndLaterNights) {
	const Common::String intro = kIntroduction;
	struct Row {
		const char *what;
		bool day;
		bool lodgeTaskDone;
		bool firstMeeting; // before the talk
		const char *menus;
		// The line that is to fail, or -1 for none. With 1550 the transcript still lists that line
		// and then ends.
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		bool firstMeetingAfter;
	};
	// Answers are used up in menu order: 1,2 gives 1 to menu 605 and 2 to menu 606. Some rows
	// supply answers that no menu asks for, such as the day rows, whose transcripts contain no
	// menu at all.
	const Row table[] = {
		{ "by day, before the introduction", true, false, true, "1", -1, Common::kNoError, "line 1628 NUDE_MAN 0", true },
		{ "by day, after it", true, true, false, "1", -1, Common::kNoError, "line 1628 NUDE_MAN 0", false },
		{ "first night, lodge task not acknowledged", false, false, true, "1,1", -1, Common::kNoError,
		  intro + "1 | line 1576 NUDE_MAN 1", false },
		{ "first night, lodge task acknowledged, answer 1", false, true, true, "1,1", -1, Common::kNoError,
		  intro + "1 | line 1576 NUDE_MAN 1 | line 1580 NUDE_MAN 0 | menu 606 -> 1 | line 1590 NUDE_MAN 0", false },
		{ "menu 606 answer 2", false, true, true, "1,2", -1, Common::kNoError,
		  intro + "1 | line 1576 NUDE_MAN 1 | line 1580 NUDE_MAN 0 | menu 606 -> 2 | line 1599 NUDE_MAN 0", false },
		{ "menu 606 left", false, true, true, "1,0", -1, Common::kNoError,
		  intro + "1 | line 1576 NUDE_MAN 1 | line 1580 NUDE_MAN 0 | menu 606 -> 0", false },
		{ "answer 2", false, true, true, "2", -1, Common::kNoError, intro + "2 | line 1608 NUDE_MAN 1", false },
		{ "menu 605 left uses up the introduction", false, false, true, "0", -1, Common::kNoError, intro + "0", false },
		{ "a broken introduction is used up", false, false, true, "", 1550, Common::kReadingFailed,
		  "line 1542 PC 4 | line 1546 NUDE_MAN 0 | line 1550 PC 0", false },
		{ "later nights", false, true, false, "1", -1, Common::kNoError, kLaterNight, false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Has to come before the flag is set, or the reset would undo it.
			bench.script().resetRuntimeState();
			// The sample town starts by day.
			bench.script().setRuntimeFlagValue("DAY_FLAG", r.day);
			bench.shared = DialogueSharedState();
			bench.shared.values[kSharedLodgeFirstTaskCompleted] = r.lodgeTaskDone ? 1 : 0;
			NudeManDialogueHandler nudeMan;
			// A new handler starts with the introduction still ahead, so only the opposite case
			// needs a byte loaded.
			if (!r.firstMeeting) {
				ASSERT_TRUE(loadHandlerBytes(nudeMan, { 0 }));
			}
			scriptAnswers(bench, "", r.menus);
			// Assigned for every row, so the failure at 1550 does not carry over to the row after
			// it.
			bench.callbacks.failOnLine = r.failOnLine;
			EXPECT_EQ(r.code, bench.talk(nudeMan, "NOTE").getCode());
			EXPECT_EQ(r.transcript, joinTranscript(bench.callbacks));
			EXPECT_EQ(r.firstMeetingAfter, nudeMan.getState().firstMeeting);
		}
	}));
}

TEST_F(NudeManDialogueTest, OneSavedByteThatResetRestores) {
	NudeManDialogueHandler nudeMan;
	EXPECT_EQ("01", hexBytes(savedHandlerBytes(nudeMan)));
	// Any nonzero byte is meant to load as true; 7 stands for a value that saving does not
	// produce.
	ASSERT_TRUE(loadHandlerBytes(nudeMan, { 7 }));
	EXPECT_TRUE(nudeMan.getState().firstMeeting);
	ASSERT_TRUE(loadHandlerBytes(nudeMan, { 0 }));
	EXPECT_EQ("00", hexBytes(savedHandlerBytes(nudeMan)));
	nudeMan.resetState();
	EXPECT_EQ("01", hexBytes(savedHandlerBytes(nudeMan)));
}

TEST_F(NudeManDialogueTest, BordavanRunsHisTagWhenTheTownHasIt) {
	struct Row {
		const char *what;
		bool townHasTag;
		const char *transcript;
	};
	const Row table[] = {
		{ "tag defined", true,
		  "apply room=BORDAVAN_ROOM state=0 current=0 restart=0 entrance= music= | "
		  "queue room=BORDAVAN_ROOM state=0 current=0 restart=0 entrance= music=" },
		{ "tag missing", false, "" },
	};
	for (const Row &r : table) {
		SCOPED_TRACE(r.what);
		// The command must be in the town before the game starts, so each row builds its own town
		// and runs its own game. A missing tag is no error: the talk succeeds with an empty
		// transcript.
		TownScriptBuilder town = SampleTown::builder();
		if (r.townHasTag)
			town.command("BORDAVAN_TALK", "CHANGE_ROOM", "BORDAVAN_ROOM");
		ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
			BordavanDialogueHandler bordavan;
			EXPECT_EQ(Common::kNoError, bench.talk(bordavan, "NOTE").getCode());
			EXPECT_EQ(r.transcript, joinTranscript(bench.callbacks));
			EXPECT_TRUE(savedHandlerBytes(bordavan).empty());
		}));
	}
}

} // namespace
