// The two firemen's greetings and remarks, and the gladiator's challenge.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/fireman1.h"
#include "quorvaine/characters/fireman2.h"
#include "quorvaine/characters/gladiator.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks the two firemen side by side and then the gladiator, comparing transcripts, error codes
// and the state that remains. The firemen's table is one running story: handlers and script are
// kept from row to row, so each row depends on those above it. The gladiator's rows each get a new
// script instead, since his arming flag and his death are both kept there. The saved bytes of the
// firemen, whose layouts differ, have a test of their own.
class FiremenDialogueTest : public Testing::HostFixture {};

// The town spells the midgame flag the long way, so the handlers must find that spelling.
TownScriptBuilder firemenTown() {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "ROSAL_MIDGAME_PLAYED", "BOLT_OF_CLOTH_TAKEN", "GLADIATOR_INTERRUPT_CONVERSATION" });
	// His death is queued on this record, so he has to be in the town.
	town.add(roomCharacter("GLADIATOR"));
	// The challenge runs this command by name when the player talks on at both menus; its result
	// is the one with room=MERCY.
	town.command("START_MERCY_TIMR", "CHANGE_ROOM", "MERCY");
	return town;
}

TEST_F(FiremenDialogueTest, GreetingsAndRemarksOfBothFiremen) {
	// The failing line and the error code apply to the first fireman; the second must get through
	// each row without an error.
	struct Row {
		const char *what;
		std::vector<const char *> flags;
		int failOnLine;
		Common::ErrorCode code;
		const char *first;  // transcript of the first fireman
		const char *second; // transcript of the second fireman
	};
	// Rows run in order over the same two handlers and keep the script: each row is the
	// next conversation.
	const Row table[] = {
		{ "first talk, nothing happened yet", {}, -1, Common::kNoError, "line 1107 FIREMAN1 0", "line 1465 FIREMAN2 2" },
		{ "later talk", {}, -1, Common::kNoError, "line 1123 FIREMAN1 0", "line 1479 FIREMAN2 2" },
		{ "the cloth is taken", { "BOLT_OF_CLOTH_TAKEN" }, -1, Common::kNoError,
		  "line 1123 FIREMAN1 0 | line 1130 FIREMAN1 2", "line 1479 FIREMAN2 2 | line 1485 FIREMAN2 3" },
		{ "the midgame remark fails, and is used up", { "ROSAL_MIDGAME_PLAYED" }, 1114, Common::kReadingFailed,
		  "line 1123 FIREMAN1 0 | line 1114 FIREMAN1 3", "line 1479 FIREMAN2 2 | line 1472 FIREMAN2 1" },
		{ "nothing more", {}, -1, Common::kNoError, "line 1123 FIREMAN1 0", "line 1479 FIREMAN2 2" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), firemenTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Fireman1DialogueHandler first;
		Fireman2DialogueHandler second;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Keeping the script leaves flags of earlier rows raised. The last row is therefore
			// silent about cloth and midgame because the handlers remember their remarks, not
			// because the flags are gone.
			startRow(bench, r.flags, {}, {}, true);
			bench.callbacks.failOnLine = r.failOnLine;
			// The first fireman is shown a note and the second nothing, yet both follow the same
			// pattern: a presented object does not change the talk.
			EXPECT_EQ(r.code, bench.talk(first, "NOTE").getCode());
			EXPECT_EQ(Common::String(r.first), joinTranscript(bench.callbacks.transcript));
			// Starts a separate transcript for the second fireman while the flags raised for the
			// first stay in force.
			startRow(bench, {}, {}, {}, true);
			EXPECT_EQ(Common::kNoError, bench.talk(second).getCode());
			EXPECT_EQ(Common::String(r.second), joinTranscript(bench.callbacks.transcript));
		}

		// First talks with both events already set: greeting, then both remarks in order.
		// A failing first greeting is still used up.
		startRow(bench, { "ROSAL_MIDGAME_PLAYED", "BOLT_OF_CLOTH_TAKEN" }, {}, {});
		// The table has used up greetings and remarks, so both handlers must be reset before first
		// talks can be tried again.
		first.resetState();
		second.resetState();
		EXPECT_EQ(Common::kNoError, bench.talk(first).getCode());
		EXPECT_EQ("line 1107 FIREMAN1 0 | line 1114 FIREMAN1 3 | line 1130 FIREMAN1 2",
		          joinTranscript(bench.callbacks.transcript));
		startRow(bench, {}, {}, {}, true);
		// The greeting fails before either remark is reached, so both must still be waiting in the
		// next talk.
		bench.callbacks.failOnLine = 1465;
		EXPECT_EQ(Common::kReadingFailed, bench.talk(second).getCode());
		EXPECT_EQ("line 1465 FIREMAN2 2", joinTranscript(bench.callbacks.transcript));
		startRow(bench, {}, {}, {}, true);
		// He now gives the later greeting 1479, because the failed one was already marked as
		// given, and then makes both remarks.
		EXPECT_EQ(Common::kNoError, bench.talk(second).getCode());
		EXPECT_EQ("line 1479 FIREMAN2 2 | line 1472 FIREMAN2 1 | line 1485 FIREMAN2 3",
		          joinTranscript(bench.callbacks.transcript));
	}));
}

// The first fireman saves three single bytes. The second saves nine: one for the greeting and four
// for each of his two remark marks.
TEST_F(FiremenDialogueTest, SavedBytesAndWideRemarkFields) {
	Fireman1DialogueHandler first;
	Fireman2DialogueHandler second;
	EXPECT_EQ("01 00 00", hexBytes(savedHandlerBytes(first)));
	EXPECT_EQ("01 00 00 00 00 00 00 00 00", hexBytes(savedHandlerBytes(second)));

	// Setting just the last mark and clearing the first shows which byte belongs to which field.
	first.state.clothRemarkMade = true;
	first.state.introPending = false;
	EXPECT_EQ("00 00 01", hexBytes(savedHandlerBytes(first)));
	first.resetState();
	EXPECT_EQ("01 00 00", hexBytes(savedHandlerBytes(first)));

	// The second fireman's remark marks are 32-bit little-endian integers; any non-zero value
	// counts as made, and loads back unchanged.
	ASSERT_TRUE(loadHandlerBytes(second, { 0x00, 0x02, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff }));
	EXPECT_FALSE(second.state.introPending);
	// Bytes 02 01 00 00 give 2 + 1 * 256 = 258, or 0x102. A field that kept just true or false
	// would save it back as 1.
	EXPECT_EQ(0x102, second.state.midgameRemarkMade);
	EXPECT_EQ(-1, second.state.clothRemarkMade);
	EXPECT_EQ("00 02 01 00 00 ff ff ff ff", hexBytes(savedHandlerBytes(second)));
	// Two of the nine bytes are not enough, and loading must report that instead of accepting a
	// partial state.
	EXPECT_FALSE(loadHandlerBytes(second, { 0x01, 0x00 }));
}

// GLADIATOR_INTERRUPT_CONVERSATION arms the challenge. Without it he says nothing, and it must be
// clear after each talk, even one that failed at its first line, so the challenge does not repeat.
TEST_F(FiremenDialogueTest, GladiatorChallenge) {
	const char *const opening = "line 1692 GLADIATOR 1 | line 1699 GLADIATOR 0 | menu 195 -> ";
	// Starts with the separator, as it follows the last spoken line. current=1 comes with a newly
	// queued death.
	const char *const death = " | queue room= state=1 current=1 restart=0 entrance= music=";
	// Used twice in one transcript, since the command's result is first applied and then queued.
	const Common::String mercy = "room=MERCY state=0 current=0 restart=0 entrance= music=";
	struct Row {
		const char *what;
		bool armed;
		bool alreadyDying;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		bool dying; // the gladiator's death is queued in the script afterwards
	};
	const Row table[] = {
		{ "not armed: not a word", false, false, { 1 }, -1, Common::kNoError, "", false },
		{ "fight at once", true, false, { 1 }, -1, Common::kNoError,
		  Common::String(opening) + "1 | line 1711 GLADIATOR 2 | line 1741 GLADIATOR 2" + death, true },
		{ "talk, then fight", true, false, { 2, 1 }, -1, Common::kNoError,
		  Common::String(opening) + "2 | line 1715 GLADIATOR 0 | fst GRAPHIC/FST/C110.FST | menu 196 -> 1 | "
		  "line 1731 GLADIATOR 2 | line 1741 GLADIATOR 2" + death, true },
		{ "talk on: the mercy timer", true, false, { 2, 2 }, -1, Common::kNoError,
		  Common::String(opening) + "2 | line 1715 GLADIATOR 0 | fst GRAPHIC/FST/C110.FST | menu 196 -> 2 | "
		  "line 1735 GLADIATOR 1 | line 1741 GLADIATOR 0 | apply " + mercy + " | queue " + mercy, false },
		{ "second menu left", true, false, { 2, 0 }, -1, Common::kNoError,
		  Common::String(opening) + "2 | line 1715 GLADIATOR 0 | fst GRAPHIC/FST/C110.FST | menu 196 -> 0", false },
		{ "first menu left", true, false, { 3 }, -1, Common::kNoError, Common::String(opening) + "3", false },
		{ "already dying: the lines play, an empty result is offered", true, true, { 1 }, -1, Common::kNoError,
		  Common::String(opening) + "1 | line 1711 GLADIATOR 2 | line 1741 GLADIATOR 2 | "
		  "queue room= state=0 current=0 restart=0 entrance= music=", true },
		{ "failing first line: disarmed all the same", true, false, { 1 }, 1692, Common::kReadingFailed,
		  "line 1692 GLADIATOR 1", false },
		{ "failing last words: he lives", true, false, { 1 }, 1741, Common::kReadingFailed,
		  Common::String(opening) + "1 | line 1711 GLADIATOR 2 | line 1741 GLADIATOR 2", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), firemenTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// Not reset between rows: whether he speaks depends on the flag in the script, which each
		// row sets anew.
		GladiatorDialogueHandler gladiator;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// The new script removes a death queued by the row before, which would otherwise turn
			// the next fight into the "already dying" case.
			startRow(bench, {}, {}, r.menus);
			if (r.armed)
				bench.setFlags({ "GLADIATOR_INTERRUPT_CONVERSATION" });
			// Queued ahead of the talk, so the handler's own attempt changes nothing and its
			// result has state=0.
			if (r.alreadyDying)
				bench.script().queueRuntimeNpcDeathOrMonsterfy("GLADIATOR", 0);
			bench.callbacks.failOnLine = r.failOnLine;
			EXPECT_EQ(r.code, bench.talk(gladiator, "NOTE").getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_FALSE(bench.script().getFlagValue("GLADIATOR_INTERRUPT_CONVERSATION"));
			// A death type that is not clear means his death is queued. Comparing both ways also
			// catches a death in rows where he should live.
			EXPECT_EQ(r.dying, !bench.script().isNamedNpcDeathTypeClear("GLADIATOR"));
		}
	}));
}

} // namespace
