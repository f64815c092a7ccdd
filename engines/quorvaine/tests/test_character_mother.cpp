// The short fixed scenes of the mother, the membership director and the maintenance man.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/maint_man.h"
#include "quorvaine/characters/memb_dir.h"
#include "quorvaine/characters/mother.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays three small scenes and compares the transcript, the error and the saved bytes. The mother
// and the membership director each keep one saved byte that can silence them, and it changes
// before the lines play, so a scene that fails is used up as well. The maintenance man saves
// nothing and picks his line from the script's flags.
class ShortScenesDialogueTest : public Testing::HostFixture {};

TEST_F(ShortScenesDialogueTest, MotherPlaysHerSceneOnce) {
	// Ends where menu 371 is answered, so each row adds the number and what it leads to; with 0
	// the scene stops there.
	const Common::String opening = "line 9942 MOTHER 3 | fst GRAPHIC/FST/C072.FST | line 9961 MOTHER 0 | menu 371 -> ";
	struct Row {
		const char *what;
		std::vector<int> menus;
		int failOnLine;
		const char *failOnFst;
		Common::ErrorCode code;
		Common::String transcript;
	};
	const Row table[] = {
		{ "answer 1", { 1 }, -1, "", Common::kNoError,
		  opening + "1 | line 9973 MOTHER 3 | fst GRAPHIC/FST/C073.FST" },
		{ "answer 2", { 2 }, -1, "", Common::kNoError,
		  opening + "2 | fst GRAPHIC/FST/C073.FST | line 9993 MOTHER 3 | fst GRAPHIC/FST/C072.FST | "
		            "line 10004 MOTHER 0 | line 10009 MOTHER 3" },
		{ "menu left", { 0 }, -1, "", Common::kNoError, opening + "0" },
		{ "failing last movie of answer 1", { 1 }, -1, "GRAPHIC/FST/C073.FST", Common::kReadingFailed,
		  opening + "1 | line 9973 MOTHER 3 | fst GRAPHIC/FST/C073.FST" },
		{ "failing first line", { 1 }, 9942, "", Common::kReadingFailed, "line 9942 MOTHER 3" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// A new handler for each row, since one talk uses the scene up.
			MotherDialogueHandler mother;
			startRow(bench, {}, {}, r.menus);
			bench.callbacks.failOnLine = r.failOnLine;
			bench.callbacks.failOnFst = r.failOnFst;
			EXPECT_EQ(r.code, bench.talk(mother, "NOTE").getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			// The first-meeting flag is 00 even in the row whose first line fails, so it has to be
			// cleared before anything plays.
			EXPECT_EQ("00", hexBytes(savedHandlerBytes(mother)));

			// However the scene ended, she is silent afterwards.
			startRow(bench, {}, {}, { 1 });
			// Answer 1 is on hand but no menu asks for it, and a silent talk is no error.
			EXPECT_EQ(Common::kNoError, bench.talk(mother).getCode());
			EXPECT_STREQ("", joinTranscript(bench.callbacks.transcript).c_str());
		}
		MotherDialogueHandler mother;
		EXPECT_EQ("01", hexBytes(savedHandlerBytes(mother)));
		// A loaded 00 has to clear the flag just as a played scene does, and resetState() has to
		// set it again.
		ASSERT_TRUE(loadHandlerBytes(mother, { 0 }));
		EXPECT_FALSE(mother.state.firstMeeting);
		mother.resetState();
		EXPECT_TRUE(mother.state.firstMeeting);
	}));
}

// Until PC_KILLED_PIPKIN is set, the menu comes back in each talk and the saved byte stays 00.
// With the flag the comment plays once and the byte turns 01.
TEST_F(ShortScenesDialogueTest, MembDirMenuUntilTheKillingThenOneComment) {
	struct Row {
		const char *what;
		std::vector<const char *> flags;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		const char *transcript;
		const char *savedAfter;
	};
	// The rows run over one handler in order; each row sets its flags afresh.
	const Row table[] = {
		{ "before the killing, answer 1", {}, { 1 }, -1, Common::kNoError,
		  "line 695 MEMB_DIR 1 | menu 254 -> 1 | line 706 MEMB_DIR 0", "00" },
		{ "answer 2", {}, { 2 }, -1, Common::kNoError, "line 695 MEMB_DIR 1 | menu 254 -> 2 | line 715 MEMB_DIR 0", "00" },
		{ "menu left", {}, { 0 }, -1, Common::kNoError, "line 695 MEMB_DIR 1 | menu 254 -> 0", "00" },
		{ "the killing, failing first line: used up", { "PC_KILLED_PIPKIN" }, {}, 725, Common::kReadingFailed,
		  "line 725 MEMB_DIR 1", "01" },
		{ "afterwards: silent", { "PC_KILLED_PIPKIN", "TOOK_THE_DOLL" }, { 1 }, -1, Common::kNoError, "", "01" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// Shared by the rows, because the last one is silent only through what the failing row
		// before it left.
		MembDirDialogueHandler membDir;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			startRow(bench, r.flags, {}, r.menus);
			bench.callbacks.failOnLine = r.failOnLine;
			EXPECT_EQ(r.code, bench.talk(membDir, "NOTE").getCode());
			EXPECT_STREQ(r.transcript, joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_EQ(Common::String(r.savedAfter), hexBytes(savedHandlerBytes(membDir)));
		}

		// The comment names the doll when the player took it.
		const struct {
			bool doll;
			const char *transcript;
		} comments[] = {
			{ true, "line 725 MEMB_DIR 1 | line 739 MEMB_DIR 0" },
			{ false, "line 725 MEMB_DIR 1 | line 746 MEMB_DIR 0" },
		};
		for (const auto &c : comments) {
			// The comment is used up by now; without the reset both talks here would be silent.
			membDir.resetState();
			startRow(bench, { "PC_KILLED_PIPKIN" }, {}, {});
			// The flag decides the second line: 739 with the doll, 746 without it.
			if (c.doll)
				bench.setFlags({ "TOOK_THE_DOLL" });
			EXPECT_EQ(Common::kNoError, bench.talk(membDir).getCode());
			EXPECT_STREQ(c.transcript, joinTranscript(bench.callbacks.transcript).c_str());
		}
	}));
}

// The flags have a fixed precedence: first and third together give 3503, third and fourth give
// 3516, and fourth alone gives 3524. The second-conversation flag changes nothing and gets 3510,
// the line for no flags.
TEST_F(ShortScenesDialogueTest, MaintenanceManLineByConversationFlags) {
	struct Row {
		std::vector<const char *> flags;
		const char *transcript;
	};
	const Row table[] = {
		{ {}, "line 3510 MAINT_MAN 0" },
		{ { "MAINTENANCE_MAN_SECOND_CONVERSATION" }, "line 3510 MAINT_MAN 0" },
		{ { "MAINTENANCE_MAN_FIRST_CONVERSATION", "MAINTENANCE_MAN_THIRD_CONVERSATION" }, "line 3503 MAINT_MAN 1" },
		{ { "MAINTENANCE_MAN_THIRD_CONVERSATION", "MAINTENANCE_MAN_FOURTH_CONVERSATION" }, "line 3516 MAINT_MAN 2" },
		{ { "MAINTENANCE_MAN_FOURTH_CONVERSATION" }, "line 3524 MAINT_MAN 2" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		MaintManDialogueHandler maintMan;
		for (const Row &r : table) {
			SCOPED_TRACE(r.transcript);
			startRow(bench, r.flags, {}, {});
			EXPECT_EQ(Common::kNoError, bench.talk(maintMan, "NOTE").getCode());
			EXPECT_STREQ(r.transcript, joinTranscript(bench.callbacks.transcript).c_str());
		}
		startRow(bench, {}, {}, {});
		// With no flags set the talk plays 3510, so it is sure to meet the failure and must hand
		// the error back.
		bench.callbacks.failOnLine = 3510;
		EXPECT_EQ(Common::kReadingFailed, bench.talk(maintMan).getCode());
		// Empty, not 00: this handler has no state to save.
		EXPECT_TRUE(savedHandlerBytes(maintMan).empty());
	}));
}

} // namespace
