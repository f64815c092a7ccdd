// The dark woman's one conversation, her death and the hand-mirror exchange.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/dark_woman.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Runs the dark woman's question chain, her death and the mirror exchange from a row table,
// comparing the transcript and then a short string of the state left in handler and script. A row
// normally starts with a new script and a reset handler; one row keeps the script of the row
// before it, so those two must stay neighbours. A second test repeats the exchange in a town
// without the flag command, and a third checks the saved byte.
class DarkWomanTest : public Testing::HostFixture {};

TEST_F(DarkWomanTest, Conversations) {
	TownScriptBuilder town = SampleTown::builder();
	// Her record must exist in the script: the death is queued on it, and the checks below look it
	// up by name.
	town.add(roomCharacter("DARK_WOMAN"));
	town.add(roomObject("HANDMIRROR"));
	addFlags(town, { "D_W_FLAG" });
	// The mirror exchange runs this command by name. It accounts for the "apply" entry in the
	// transcript and for flag=1 afterwards.
	town.command("SET_D_W_FLAG", "SET_FLAG", "D_W_FLAG", "T");

	// state=1 says that something changed, current=1 comes with a newly queued death.
	const std::string death = "line 19682 DARK_WOMAN 2 | queue room= state=1 current=1 restart=0 entrance= music=";
	// The same line is spoken, but her death was queued before, so the result reports no change.
	const std::string noDeath = "line 19682 DARK_WOMAN 2 | queue room= state=0 current=0 restart=0 entrance= music=";
	// The command's result is applied first, then the outcome of the whole talk is queued. That
	// one has state=1 but current=0, since nobody dies here.
	const std::string mirror = "line 19715 DARK_WOMAN 2 | fst GRAPHIC/FST/C109.FST | line 19725 DARK_WOMAN 3 | "
	                           "apply room= state=1 current=0 restart=0 entrance= music= | "
	                           "queue room= state=1 current=0 restart=0 entrance= music=";
	const std::string opening = "line 19669 DARK_WOMAN 1 | menu 75 -> ";
	// Stops before the menu number, which differs per question: 76, 77, then 78 with the mirror or
	// 79 without it.
	const std::string again = " | line 19686 DARK_WOMAN 4 | menu ";
	// A menu reached after the last listed answer gets 0, which is how rows leave a menu without
	// saying so.
	struct Row {
		const char *what;
		const char *presented;
		bool metBefore;
		bool carriesMirror;
		bool keepScript; // the script of the row before: her death already queued
		std::vector<int> menus;
		int failOnLine;
		std::string transcript;
		const char *facts; // pending, death queued, mirror carried and shown, D_W_FLAG
	};
	const Row rows[] = {
		{ "first answer", "", false, false, false, { 1 }, -1, opening + "1 | " + death, "pending=0 dead=1 mirror=00 flag=0" },
		{ "death already queued", "", false, false, true, { 1 }, -1, opening + "1 | " + noDeath,
		  "pending=0 dead=1 mirror=00 flag=0" },
		{ "menu left at once", "", false, false, false, {}, -1, opening + "0", "pending=0 dead=0 mirror=00 flag=0" },
		{ "second question answered", "", false, false, false, { 2, 1 }, -1,
		  opening + "2" + again + "76 -> 1 | " + death, "pending=0 dead=1 mirror=00 flag=0" },
		{ "third question left", "", false, false, false, { 2, 2, 0 }, -1,
		  opening + "2" + again + "76 -> 2" + again + "77 -> 0", "pending=0 dead=0 mirror=00 flag=0" },
		{ "last question without the mirror", "", false, false, false, { 2, 2, 2, 2 }, -1,
		  opening + "2" + again + "76 -> 2" + again + "77 -> 2" + again + "79 -> 2 | line 19708 DARK_WOMAN 2",
		  "pending=0 dead=0 mirror=00 flag=0" },
		{ "last question answered, with the mirror", "", false, true, false, { 2, 2, 2, 1 }, -1,
		  opening + "2" + again + "76 -> 2" + again + "77 -> 2" + again + "78 -> 1 | " + death,
		  "pending=0 dead=1 mirror=11 flag=0" },
		{ "last question left, with the mirror", "", false, true, false, { 2, 2, 2 }, -1,
		  opening + "2" + again + "76 -> 2" + again + "77 -> 2" + again + "78 -> 0 | " + mirror,
		  "pending=0 dead=0 mirror=10 flag=1" },
		{ "after her conversation", "", true, true, false, { 1 }, -1, "", "pending=0 dead=0 mirror=11 flag=0" },
		{ "presenting anything else afterwards", "KEY", true, true, false, {}, -1, "",
		  "pending=0 dead=0 mirror=11 flag=0" },
		{ "presenting the mirror afterwards", "handMirror", true, true, false, {}, -1, mirror,
		  "pending=0 dead=0 mirror=10 flag=1" },
		{ "presenting the mirror before", "HANDMIRROR", false, true, false, {}, -1, mirror,
		  "pending=1 dead=0 mirror=10 flag=1" },
		// The mirror is taken only after both lines and the movie.
		{ "mirror exchange failing", "HANDMIRROR", false, true, false, {}, 19725,
		  "line 19715 DARK_WOMAN 2 | fst GRAPHIC/FST/C109.FST | line 19725 DARK_WOMAN 3",
		  "pending=1 dead=0 mirror=11 flag=0" },
		{ "first line failing ends her conversation for good", "", false, false, false, { 1 }, 19669,
		  "line 19669 DARK_WOMAN 1", "pending=0 dead=0 mirror=00 flag=0" },
	};
	// One handler serves the whole table, so what a row needs of it is set before each talk.
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		DarkWomanDialogueHandler woman;
		for (const Row &row : rows) {
			SCOPED_TRACE(row.what);
			// With keepScript the death queued by the previous row is still there; otherwise the
			// row gets a new script.
			startRow(bench, {}, {}, row.menus, row.keepScript);
			woman.resetState();
			// Presenting the mirror works whether or not the meeting is pending, and leaves this
			// mark as it was.
			woman.getState().firstMeetingPending = !row.metBefore;
			if (row.carriesMirror)
				bench.script().addRuntimeObjectToInventory("HANDMIRROR");
			bench.callbacks.failOnLine = row.failOnLine;
			expectConversation(bench, woman, row.presented, row.failOnLine < 0 ? Common::kNoError : Common::kReadingFailed,
			                   row.transcript.c_str(), joinTranscript);
			const Script &s = bench.script();
			// Looked up again in each row, because the script may have been replaced since the
			// last one.
			const NpcRecord *npc = s.findRuntimeNpcRecord("DARK_WOMAN");
			ASSERT_NE(nullptr, npc);
			// A damage type other than 0 on her record is what counts as a queued death.
			EXPECT_EQ(row.facts, std::string(Common::String::format("pending=%d dead=%d mirror=%d%d flag=%d",
			                                                        woman.getState().firstMeetingPending,
			                                                        npc->damageType != 0,
			                                                        s.isObjectInInventory("HANDMIRROR"),
			                                                        showsInInventory(s, "HANDMIRROR"),
			                                                        s.getFlagValue("D_W_FLAG"))
			                                     .c_str()));
		}
	}));
}

// This town has neither the SET_D_W_FLAG command nor the character. The exchange still plays in
// full; just the "apply" entry is gone, and the queued state depends solely on whether the mirror
// was hidden by this talk.
TEST_F(DarkWomanTest, MirrorExchangeWithoutTheTagStillReportsTheHiddenMirror) {
	TownScriptBuilder town = SampleTown::builder();
	town.add(roomObject("HANDMIRROR"));
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		DarkWomanDialogueHandler woman;
		struct Case {
			bool shown;
			const char *queued;
		};
		const Case cases[] = {
			{ true, "queue room= state=1 current=0 restart=0 entrance= music=" },
			{ false, "queue room= state=0 current=0 restart=0 entrance= music=" }, // nothing was hidden
		};
		for (const Case &c : cases) {
			// A new script per case keeps the mirror hidden by the first case out of the second.
			startRow(bench, {}, {}, {});
			bench.script().addRuntimeObjectToInventory("HANDMIRROR");
			// Carried but hidden is the state a finished exchange leaves behind, so this case
			// amounts to presenting the mirror a second time.
			if (!c.shown)
				bench.script().setRuntimeObjectVisible("INVENTORY", "HANDMIRROR", false);
			EXPECT_EQ(Common::kNoError, bench.talk(woman, "HANDMIRROR").getCode());
			EXPECT_EQ(std::string("line 19715 DARK_WOMAN 2 | fst GRAPHIC/FST/C109.FST | line 19725 DARK_WOMAN 3 | ") +
			              c.queued,
			          transcriptText(bench));
		}
	}));
}

// The byte is the pending mark of her conversation: 1 when new or reset, 0 once it has been held.
TEST_F(DarkWomanTest, SavedStateIsOneByte) {
	DarkWomanDialogueHandler woman;
	EXPECT_EQ(Common::Array<byte>({ 1 }), savedHandlerBytes(woman));
	ASSERT_TRUE(loadHandlerBytes(woman, { 0 }));
	EXPECT_FALSE(woman.getState().firstMeetingPending);
	EXPECT_EQ(Common::Array<byte>({ 0 }), savedHandlerBytes(woman));
	woman.resetState();
	EXPECT_TRUE(woman.getState().firstMeetingPending);
}

} // namespace
