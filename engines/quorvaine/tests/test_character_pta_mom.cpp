// The PTA mothers' shared conversation.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/pta_mom.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks the two ways a talk with the mothers can begin: a single reply about the television while
// PTA_RESPOND_TO_TV is set, or else a random greeting followed by menu 663. The table covers each
// greeting, each menu answer and failures at several lines, and compares transcript, error code
// and flag. A closing sequence shows that the reply gives way to the ordinary greeting on the next
// click.
class PtaMomDialogueTest : public Testing::HostFixture {};

TEST_F(PtaMomDialogueTest, TelevisionReplyOrRandomGreetingAndMenu) {
	struct Row {
		const char *what;
		bool respondToTv;
		const char *randoms;
		const char *menus;
		// Number of the spoken line that is made to fail, or -1 for none. The failing line still
		// appears in the transcript as its last entry.
		int failOnLine;
		Common::ErrorCode code;
		const char *transcript;
		bool flagAfter;
	};
	// An entry such as "random 2 -> 1" gives the upper limit and the number drawn. The limit
	// itself can come up, so 0, 1 and 2 choose 12782, 12786 and 12790. The television rows expect
	// no random entry even when a number is scripted.
	const Row table[] = {
		{ "reply to the television, no draw", true, "1", "1", -1, Common::kNoError, "line 12851 PTA_MOM1 2", false },
		{ "failed reply keeps the flag", true, "", "", 12851, Common::kReadingFailed, "line 12851 PTA_MOM1 2", true },
		{ "greeting 0, first question", false, "0", "1", -1, Common::kNoError,
		  "random 2 -> 0 | line 12782 PTA_MOM1 1 | menu 663 -> 1 | line 12804 PTA_MOM1 2 | line 12811 PTA_MOM1 0", false },
		{ "greeting 1, second question", false, "1", "2", -1, Common::kNoError,
		  "random 2 -> 1 | line 12786 PTA_MOM1 1 | menu 663 -> 2 | line 12815 PTA_MOM1 0 | line 12819 PTA_MOM1 0", false },
		{ "greeting 2, third question with the player's line", false, "2", "3", -1, Common::kNoError,
		  "random 2 -> 2 | line 12790 PTA_MOM1 1 | menu 663 -> 3 | line 12823 PTA_MOM1 0 | line 12828 PTA_MOM1 0 | "
		  "line 12833 PC 0 | line 12838 PTA_MOM1 0", false },
		{ "menu left", false, "0", "0", -1, Common::kNoError, "random 2 -> 0 | line 12782 PTA_MOM1 1 | menu 663 -> 0", false },
		{ "failing greeting", false, "1", "1", 12786, Common::kReadingFailed, "random 2 -> 1 | line 12786 PTA_MOM1 1", false },
		{ "failing first answer", false, "0", "1", 12804, Common::kReadingFailed,
		  "random 2 -> 0 | line 12782 PTA_MOM1 1 | menu 663 -> 1 | line 12804 PTA_MOM1 2", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// One handler serves all rows, since what decides the course of a talk here is the script
		// flag, which is reset for each row.
		PtaMomDialogueHandler moms;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			bench.script().resetRuntimeState();
			if (r.respondToTv)
				bench.setFlags({ "PTA_RESPOND_TO_TV" });
			scriptAnswers(bench, "", r.menus, r.randoms);
			bench.callbacks.failOnLine = r.failOnLine;
			// Every row presents an object and still gets the reply or the greeting, so presenting
			// something has no effect of its own.
			EXPECT_EQ(r.code, bench.talk(moms, "NOTE").getCode());
			EXPECT_EQ(r.transcript, joinTranscript(bench.callbacks));
			// The flag is cleared only once the reply was spoken: the row that fails at 12851
			// expects it to be still set.
			EXPECT_EQ(r.flagAfter, bench.script().getFlagValue("PTA_RESPOND_TO_TV"));
		}

		// After the reply the next click is an ordinary greeting.
		bench.script().resetRuntimeState();
		// No reset comes between the two talks below, so the second depends on the first having
		// used up this flag.
		bench.setFlags({ "PTA_RESPOND_TO_TV" });
		scriptAnswers(bench, "", "", "");
		EXPECT_EQ(Common::kNoError, bench.talk(moms).getCode());
		// No menu answer is scripted, and the expected text shows menu 663 -> 0: a menu without an
		// answer counts as left.
		scriptAnswers(bench, "", "", "2");
		EXPECT_EQ(Common::kNoError, bench.talk(moms).getCode());
		EXPECT_EQ("random 2 -> 2 | line 12790 PTA_MOM1 1 | menu 663 -> 0", joinTranscript(bench.callbacks));
	}));
}

} // namespace
