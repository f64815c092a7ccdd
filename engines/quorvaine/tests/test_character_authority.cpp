// The authority's and the beggar's conversations.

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

// Runs two town characters through scripted talks and compares the recorded transcript with the
// expected text, row by row. Both handlers come from factories and are used through the common
// handler interface; each is created once and kept for all its rows, so the rows differ in flags,
// menu answers and failing lines, not in the handler. The beggar's rows also look into the script
// afterwards, since his talk ends by queueing his death there.
class AuthorityBeggarTest : public Testing::HostFixture {};

TEST_F(AuthorityBeggarTest, AuthoritySpeaksByTheThreeFlags) {
	struct Row {
		std::vector<const char *> flags;
		const char *presented;
		const char *transcript;
	};
	const Row rows[] = {
		{ {}, "", "line 14730 AUTHORITY 0" },
		{ { "IF_YOU_EAT_THE_FOOD_AND_DEFEAT_THE_ENEMIES" }, "", "line 14747 AUTHORITY 0" },
		{ { "IF_DON_T_EAT_THE_FOOD" }, "", "line 14738 AUTHORITY 0" },
		{ { "IF_DON_T_EAT_THE_FOOD", "IF_YOU_EAT_THE_FOOD_AND_DEFEAT_THE_ENEMIES" }, "",
		  "line 14738 AUTHORITY 0 | line 14747 AUTHORITY 0" },
		{ { "STOP_AUTHOR_TALK", "IF_DON_T_EAT_THE_FOOD", "IF_YOU_EAT_THE_FOOD_AND_DEFEAT_THE_ENEMIES" }, "", "" },
		// A presented object changes nothing.
		{ { "IF_DON_T_EAT_THE_FOOD" }, "KEY", "line 14738 AUTHORITY 0" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> authority(createAuthorityDialogueHandler());
		for (const Row &row : rows) {
			startRow(bench, row.flags, {}, {});
			// The rows have no name, so the expected text labels a failure; the third and the last
			// row share theirs and look alike in the output.
			SCOPED_TRACE(row.transcript);
			EXPECT_EQ(Common::kNoError, bench.talk(*authority, row.presented).getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
		}
		// A failing first line ends the conversation with its error before the second.
		startRow(bench, { "IF_DON_T_EAT_THE_FOOD", "IF_YOU_EAT_THE_FOOD_AND_DEFEAT_THE_ENEMIES" }, {}, {});
		bench.callbacks.failOnLine = 14738;
		EXPECT_EQ(Common::kReadingFailed, bench.talk(*authority).getCode());
		EXPECT_EQ("line 14738 AUTHORITY 0", transcriptText(bench));
	}));
}

TEST_F(AuthorityBeggarTest, BeggarTalksOnlyWhenArmedAndDiesAtTheEnd) {
	TownScriptBuilder town = SampleTown::builder();
	town.add(roomCharacter("BEGGAR"));
	addFlags(town, { "BEGGAR_INTERRUPT_CONVERSATION" });
	// The music in the opening result comes from this command; that result is applied and queued
	// before his first line is spoken.
	town.command("BEGGAR_DIALOG_3", "SPOOL_MUSIC", "MUSIC/BEGGAR.WAV");

	const char *const kOpening = "apply room= state=0 current=0 restart=0 entrance= music=MUSIC/BEGGAR.WAV | "
	                             "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/BEGGAR.WAV | "
	                             "line 4726 BEGGAR 1 | line 4730 PC 2 | line 4734 BEGGAR 0";
	const char *const kDeath = "queue room= state=1 current=1 restart=0 entrance= music=";
	const char *const kNoDeath = "queue room= state=0 current=0 restart=0 entrance= music=";
	struct Row {
		const char *what;
		bool armed;
		// Ties the row to its place in the table: it must directly follow a row that leaves the
		// death queued.
		bool keepScript; // continue from the row before (the death already queued)
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		std::string transcript;
		bool deathQueued;
	};
	const Row rows[] = {
		{ "not armed", false, false, { 1, 1 }, -1, Common::kNoError, "", false },
		{ "1 then 1", true, false, { 1, 1 }, -1, Common::kNoError,
		  std::string(kOpening) + " | menu 0 -> 1 | line 4749 BEGGAR 1 | line 4757 BEGGAR 0 | menu 1 -> 1 | "
		                             "line 4779 BEGGAR 2 | " + kDeath, true },
		{ "2 then 2", true, false, { 2, 2 }, -1, Common::kNoError,
		  std::string(kOpening) + " | menu 0 -> 2 | line 4753 BEGGAR 3 | line 4757 BEGGAR 0 | menu 1 -> 2 | "
		                             "line 4773 BEGGAR 2 | " + kDeath, true },
		{ "a first menu without options", true, false, {}, -1, Common::kNoError,
		  std::string(kOpening) + " | menu 0 -> 0 | " + kDeath, true },
		{ "the second menu left", true, false, { 1, 0 }, -1, Common::kNoError,
		  std::string(kOpening) + " | menu 0 -> 1 | line 4749 BEGGAR 1 | line 4757 BEGGAR 0 | menu 1 -> 0 | " +
		      kDeath, true },
		// Talking again while his death is queued: the queue call changes nothing, and the
		// empty result is handed over all the same.
		{ "death already queued", true, true, { 0 }, -1, Common::kNoError,
		  std::string(kOpening) + " | menu 0 -> 0 | " + kNoDeath, true },
		// A failing line: the tag's result stays queued, the death is not.
		{ "failing line", true, false, { 1 }, 4757, Common::kReadingFailed,
		  std::string(kOpening) + " | menu 0 -> 1 | line 4749 BEGGAR 1 | line 4757 BEGGAR 0", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> beggar(createBeggarDialogueHandler());
		for (const Row &row : rows) {
			SCOPED_TRACE(row.what);
			startRow(bench, {}, {}, row.menus, row.keepScript);
			bench.script().setRuntimeFlagValue("BEGGAR_INTERRUPT_CONVERSATION", row.armed);
			bench.callbacks.failOnLine = row.failOnLine;
			EXPECT_EQ(row.code, bench.talk(*beggar, "KEY").getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
			const NpcRecord *npc = bench.script().findRuntimeNpcRecord("BEGGAR");
			ASSERT_NE(nullptr, npc);
			// A damage type other than 0 on his runtime record is how a queued death shows. The
			// failing row starts from a fresh script and must leave it 0.
			EXPECT_EQ(row.deathQueued, npc->damageType != 0);
			// The script arms and disarms him; the conversation leaves the flag alone.
			EXPECT_EQ(row.armed, bench.script().getFlagValue("BEGGAR_INTERRUPT_CONVERSATION"));
		}
	}));
}

} // namespace
