// The madam's scene: her offer, the refusals that cost the hooker her life, and the paid visit.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/madam.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays the madam's scene once for each row of a table and compares the transcript, the error, the
// hooker's fate and the cash. The scene is armed by a script flag that one talk uses up, not by
// memory in the handler, so a single handler can serve the rows. Each row starts the bench afresh,
// then adds the flag, the cash and the line that is to fail, and talks once.
class MadamDialogueTest : public Testing::HostFixture {};

// "ACTV_LUST_EXIT" sends the player to a room named after it; "HURT_PC_0" does nothing in this
// town, so its result reaches the room only when the hidden cash changed something.
TownScriptBuilder madamTown() {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "MADAM_INTERRUPT_CONVERSATION" });
	town.add(roomCharacter("HOOKER"));
	town.add(roomObject("BARCASH200"));
	town.command("ACTV_LUST_EXIT", "CHANGE_ROOM", "LUST");
	return town;
}

TEST_F(MadamDialogueTest, OfferRefusalsAndPayment) {
	enum Cash { kNoCash, kCash, kHiddenCash };
	const Common::String offer = "line 5431 MADAM 1 | menu 251 -> ";
	// The farewell line comes first and the death is queued after it; when 5499 fails there is no
	// queue entry and the hooker lives.
	const Common::String death = " | line 5499 MADAM 2 | queue room= state=1 current=1 restart=0 entrance= music=";
	const Common::String accepted = offer + "1 | line 5442 MADAM 1";
	const Common::String visit = accepted + " | menu 252 -> 2 | line 5461 MADAM 1 | fst GRAPHIC/FST/TENBROOK.FST | "
	                                        "line 5466 MADAM 0 | line 5475 MADAM 0 | fst GRAPHIC/FST/C117.FST";
	const Common::String lustExit = "apply room=LUST state=0 current=0 restart=0 entrance= music= | "
	                                "queue room=LUST state=0 current=0 restart=0 entrance= music=";
	struct Row {
		const char *what;
		bool armed;
		Cash cash;
		// Answers in the order the menus ask. At menu 251 a 0 refuses just as 2 does; at menu 252,
		// 1 backs out, 2 pays and 3 ends the talk with no consequence.
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		bool hookerDying;
		bool cashVisibleAfter;
	};
	const Row table[] = {
		{ "not armed", false, kCash, { 1, 2 }, -1, Common::kNoError, "", false, true },
		{ "declined", true, kCash, { 2 }, -1, Common::kNoError, offer + "2 | line 5495 MADAM 0" + death, true, true },
		{ "no answer is a refusal", true, kCash, { 0 }, -1, Common::kNoError, offer + "0 | line 5495 MADAM 0" + death,
		  true, true },
		{ "accepted without the cash", true, kNoCash, { 1 }, -1, Common::kNoError,
		  accepted + " | line 5486 PC 0 | line 5490 MADAM 0" + death, true, true },
		{ "accepted, then backs out", true, kCash, { 1, 1 }, -1, Common::kNoError,
		  accepted + " | menu 252 -> 1 | line 5454 MADAM 0" + death, true, true },
		{ "pays: the hidden cash reaches the room, then the exit runs", true, kCash, { 1, 2 }, -1, Common::kNoError,
		  visit + " | queue room= state=1 current=0 restart=0 entrance= music= | " + lustExit, false, false },
		{ "pays with cash already hidden: only the exit", true, kHiddenCash, { 1, 2 }, -1, Common::kNoError,
		  visit + " | " + lustExit, false, false },
		{ "second menu left: nothing happens", true, kCash, { 1, 3 }, -1, Common::kNoError, accepted + " | menu 252 -> 3",
		  false, true },
		{ "failing farewell: the hooker lives", true, kCash, { 2 }, 5499, Common::kReadingFailed,
		  offer + "2 | line 5495 MADAM 0 | line 5499 MADAM 2", false, true },
		{ "failing visit: the cash stays gone, no action", true, kCash, { 1, 2 }, 5466, Common::kReadingFailed,
		  accepted + " | menu 252 -> 2 | line 5461 MADAM 1 | fst GRAPHIC/FST/TENBROOK.FST | line 5466 MADAM 0", false,
		  false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), madamTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		MadamDialogueHandler madam;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			startRow(bench, {}, {}, r.menus);
			Script &script = bench.script();
			if (r.armed)
				bench.setFlags({ "MADAM_INTERRUPT_CONVERSATION" });
			if (r.cash != kNoCash)
				script.addRuntimeObjectToInventory("BARCASH200");
			// Hidden cash still pays for the visit, but hiding it again changes nothing, so only
			// the exit follows.
			if (r.cash == kHiddenCash)
				script.setRuntimeObjectVisible("INVENTORY", "BARCASH200", false);
			bench.callbacks.failOnLine = r.failOnLine;
			// The cash is named in each talk, even in the row without it, which still ends in
			// 5490: what counts is the inventory.
			EXPECT_EQ(r.code, bench.talk(madam, "BARCASH200").getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			// Holds for the failing rows too, so a broken scene is not offered again.
			EXPECT_FALSE(script.getFlagValue("MADAM_INTERRUPT_CONVERSATION"));
			// A death type that is not clear means her death has been set.
			EXPECT_EQ(r.hookerDying, !script.isNamedNpcDeathTypeClear("HOOKER"));
			if (r.cash != kHiddenCash) {
				EXPECT_EQ(r.cashVisibleAfter, script.findRuntimeObject("", "BARCASH200")->visible);
			}
		}
	}));
}

} // namespace
