// The cloak attendant's and the curator's conversations.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks two short conversations by staging rows of flags, presented objects and menu choices and
// comparing the recorded transcript and error code. The attendant either speaks a line, runs a
// town command or stays silent, depending on the object shown and one flag. The curator ignores
// the object and varies by menu choice alone. Each table replays its rows on a single handler.
class CloakAtndCuratorTest : public Testing::HostFixture {};

// The flag silences only the plain talk. Presenting the money runs the command whether or not the
// clothes are already marked as cleaned, and the object name is matched without regard to case.
TEST_F(CloakAtndCuratorTest, CloakAttendantCleansForTheMoneyAndIsSilentAfterwards) {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "CLEANED_CLOTHES" });
	// A music change stands in for the cleaning because it leaves a visible trace: the transcript
	// shows music=MUSIC/CLEAN.WAV once the command has run.
	town.command("CLEAN_CLOTHES", "SPOOL_MUSIC", "MUSIC/CLEAN.WAV");
	struct Row {
		std::vector<const char *> flags;
		const char *presented;
		int failOnLine;
		const char *transcript;
	};
	const Row rows[] = {
		{ {}, "", -1, "line 4198 CLOAK_ATND 0" },
		{ { "CLEANED_CLOTHES" }, "", -1, "" },
		{ {}, "barCashFive", -1,
		  "apply room= state=0 current=0 restart=0 entrance= music=MUSIC/CLEAN.WAV | "
		  "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/CLEAN.WAV" },
		{ { "CLEANED_CLOTHES" }, "BARCASHFIVE", -1,
		  "apply room= state=0 current=0 restart=0 entrance= music=MUSIC/CLEAN.WAV | "
		  "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/CLEAN.WAV" },
		{ {}, "KEY", -1, "" },
		{ {}, "", 4198, "line 4198 CLOAK_ATND 0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> attendant(createCloakAtndDialogueHandler());
		for (const Row &row : rows) {
			SCOPED_TRACE(row.transcript);
			startRow(bench, row.flags, {}, {});
			// Set anew for each row, so that -1 clears a failure staged earlier.
			bench.callbacks.failOnLine = row.failOnLine;
			EXPECT_EQ(row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
			          bench.talk(*attendant, row.presented).getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
		}
	}));
}

// A town that does not define CLEAN_CLOTHES is not an error: the talk succeeds with an empty
// transcript.
TEST_F(CloakAtndCuratorTest, CloakAttendantWithoutTheTagSaysNothingForTheMoney) {
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> attendant(createCloakAtndDialogueHandler());
		EXPECT_EQ(Common::kNoError, bench.talk(*attendant, "BARCASHFIVE").getCode());
		EXPECT_EQ("", transcriptText(bench));
	}));
}

TEST_F(CloakAtndCuratorTest, CuratorHoldsTheSameConversationWhateverIsPresented) {
	const std::string closing = "line 1082 CURATOR 0 | line 1083 CURATOR 0 | line 1095 PC 0 | line 1099 CURATOR 3";
	struct Row {
		const char *presented;
		std::vector<int> menus;
		int failOnLine;
		std::string transcript;
	};
	const Row rows[] = {
		{ "", { 1 }, -1, "line 1061 CURATOR 1 | menu 74 -> 1 | line 1072 CURATOR 3 | " + closing },
		{ "KEY", { 2 }, -1, "line 1061 CURATOR 1 | menu 74 -> 2 | line 1077 CURATOR 0 | " + closing },
		{ "", {}, -1, "line 1061 CURATOR 1 | menu 74 -> 0 | " + closing },
		{ "", { 2 }, 1077, "line 1061 CURATOR 1 | menu 74 -> 2 | line 1077 CURATOR 0" },
		{ "", { 1 }, 1095, "line 1061 CURATOR 1 | menu 74 -> 1 | line 1072 CURATOR 3 | line 1082 CURATOR 0 | "
		                   "line 1083 CURATOR 0 | line 1095 PC 0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> curator(createCuratorDialogueHandler());
		for (const Row &row : rows) {
			SCOPED_TRACE(row.transcript);
			startRow(bench, {}, {}, row.menus);
			bench.callbacks.failOnLine = row.failOnLine;
			EXPECT_EQ(row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
			          bench.talk(*curator, row.presented).getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
		}
	}));
}

} // namespace
