// Ashdale: the safe gates, the evidence he is shown, his introduction and his greeting.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/ashdale.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays whole conversations with Ashdale and compares what was said, what was marked as shown and
// what the handler would save. Each table row starts the bench afresh, gives a new handler its
// first-meeting state, talks once and checks the error code, transcript, town flags, shared facts
// and saved bytes. A closing sequence keeps one handler and one script through two talks, to show
// that the remark about the safe does not use up the introduction.
class AshdaleDialogueTest : public Testing::HostFixture {};

const int kQuillanLateTopicHeard = 4;
const int kFirstIntroductionDone = 10;

// The shared evidence integers as "blackmail deed ledgers corpse photo".
Common::String evidenceValues(const DialogueSharedState &shared) {
	return Common::String::format("%d %d %d %d %d", shared.values[4], shared.values[5], shared.values[6],
	                              shared.values[7], shared.values[8]);
}

// The town spells the photo flag the short way.
TownScriptBuilder ashdaleTown() {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "LOOK_SAFE_1ST", "LOOK_SAFE_2ND", "HAVE_BOTH_LEDGERS", "SHOWN_PHOTO_OF_OAKHURST_PEM",
	                 "SHOWN_PHOTO_OF_CORPSE_AROUN", "SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_EVIDENCE_OF_BLACKMAIL",
	                 "SHOWN_EVIDENCE_SHERIFF_OWNS" });
	return town;
}

// The rows fix an order of precedence: a second look at the safe outranks the first, either
// outranks a presented object, an object outranks the introduction, and the introduction outranks
// the greeting. Hence the object rows run with firstMeeting true and still expect 01 as the first
// saved byte: the introduction stays unspent.
TEST_F(AshdaleDialogueTest, GatesEvidenceIntroductionAndGreeting) {
	const Common::String intro = "line 5511 ASHDALE 2 | line 5515 PC 0 | line 5519 ASHDALE 0 | line 5524 PC 0 | "
	                             "line 5528 ASHDALE 2 | line 5533 PC 0 | line 5538 ASHDALE 1 | menu 394 -> ";
	struct Row {
		const char *what;
		std::vector<const char *> flags;
		bool firstMeeting;
		bool quillanLateTopicHeard;
		const char *presented;
		std::vector<int> menus;
		// The line whose playing reports an error; -1 lets them all succeed. The failing line is
		// still in the transcript, as 5519 is in the interrupted introduction.
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		const char *flagSet;    // evidence flag set afterwards; null: none of them
		const char *evidence;   // the shared evidence integers afterwards
		bool introductionDone;  // shared first-introduction fact afterwards
		// First byte: the introduction is still to come. Second byte: the first look at the safe
		// has been remarked on.
		const char *savedAfter; // the handler's two saved bytes afterwards
	};
	const Row table[] = {
		{ "second look at the safe beats everything", { "LOOK_SAFE_2ND", "LOOK_SAFE_1ST" }, true, false, "LEDGER", {}, -1,
		  Common::kNoError, "line 5584 ASHDALE 2", nullptr, "0 0 0 0 0", false, "01 00" },
		{ "first look at the safe, with an object", { "LOOK_SAFE_1ST" }, true, false, "CASKET_PHOTO", {}, -1,
		  Common::kNoError, "line 5577 ASHDALE 2", nullptr, "0 0 0 0 0", false, "01 01" },
		{ "introduction, answer 1 ends it", {}, true, false, "", { 1 }, -1, Common::kNoError,
		  intro + "1 | line 5551 ASHDALE 0", nullptr, "0 0 0 0 0", true, "00 00" },
		{ "introduction, answer 2", {}, true, false, "", { 2 }, -1, Common::kNoError,
		  intro + "2 | line 5557 ASHDALE 4 | line 5565 PC 0 | line 5569 ASHDALE 2", nullptr, "0 0 0 0 0", true, "00 00" },
		{ "introduction left: the greeting follows", {}, true, false, "", { 3 }, -1, Common::kNoError,
		  intro + "3 | line 5604 ASHDALE 0", nullptr, "0 0 0 0 0", true, "00 00" },
		{ "an interrupted introduction is used up", {}, true, false, "", { 1 }, 5519, Common::kReadingFailed,
		  "line 5511 ASHDALE 2 | line 5515 PC 0 | line 5519 ASHDALE 0", nullptr, "0 0 0 0 0", false, "00 00" },
		{ "later greeting", {}, false, false, "", {}, -1, Common::kNoError, "line 5604 ASHDALE 0", nullptr, "0 0 0 0 0",
		  false, "00 00" },
		{ "photo of two (short flag spelling)", {}, true, false, "photo_of_oakhurst_pemmard", {}, -1, Common::kNoError,
		  "line 5610 ASHDALE 1", "SHOWN_PHOTO_OF_OAKHURST_PEM", "0 0 0 0 1", false, "01 00" },
		{ "corpse photocopy, Quillan's late topic not heard", {}, true, false, "CASKET_PHOTOCOPY", {}, -1,
		  Common::kNoError, "line 5618 ASHDALE 0 | line 5637 PC 0 | line 5641 ASHDALE 0", "SHOWN_PHOTO_OF_CORPSE_AROUN",
		  "0 0 0 1 0", false, "01 00" },
		{ "corpse photo, Quillan's late topic heard", {}, true, true, "CASKET_PHOTO", {}, -1, Common::kNoError,
		  "line 5618 ASHDALE 0 | line 5624 PC 0 | line 5629 ASHDALE 0", "SHOWN_PHOTO_OF_CORPSE_AROUN", "0 0 0 1 0", false,
		  "01 00" },
		{ "both ledgers", { "HAVE_BOTH_LEDGERS" }, true, false, "LEDGER2", {}, -1, Common::kNoError, "line 5649 ASHDALE 1",
		  "SHOWN_LEDGERS_TO_ANYONE_OTH", "0 0 1 0 0", false, "01 00" },
		{ "one ledger is refused", {}, true, false, "LEDGER", {}, -1, Common::kNoError, "line 5598 ASHDALE 0", nullptr,
		  "0 0 0 0 0", false, "01 00" },
		{ "blackmail, failing: marks stay", {}, true, false, "NOTE_PHOTOCOPY", {}, 5670, Common::kReadingFailed,
		  "line 5659 ASHDALE 1 | line 5665 PC 0 | line 5670 ASHDALE 3", "SHOWN_EVIDENCE_OF_BLACKMAIL", "1 0 0 0 0", false,
		  "01 00" },
		{ "the deed is refused", {}, true, false, "TV_DEED", {}, -1, Common::kNoError, "line 5598 ASHDALE 0", nullptr,
		  "0 0 0 0 0", false, "01 00" },
	};
	const char *const evidenceFlags[] = { "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_PHOTO_OF_CORPSE_AROUN",
		                                  "SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_EVIDENCE_OF_BLACKMAIL",
		                                  "SHOWN_EVIDENCE_SHERIFF_OWNS" };
	ASSERT_EQ(0, runDialogueGame(host(), ashdaleTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			startRow(bench, r.flags, {}, r.menus);
			// Must follow startRow, which clears the shared state: one row leaves "0 0 0 0 1" and
			// the next expects "0 0 0 1 0".
			bench.shared.flags[kQuillanLateTopicHeard] = r.quillanLateTopicHeard;
			bench.callbacks.failOnLine = r.failOnLine;
			AshdaleDialogueHandler ashdale;
			ashdale.state.firstMeeting = r.firstMeeting;
			EXPECT_EQ(r.code, bench.talk(ashdale, r.presented).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			// All these flags are read in each row, so a mark made for the wrong piece of evidence
			// fails too. With a null flagSet the left side is false before strcmp could see the
			// null.
			for (const char *flag : evidenceFlags)
				EXPECT_EQ(r.flagSet && !strcmp(flag, r.flagSet), bench.script().getFlagValue(flag)) << flag;
			EXPECT_EQ(Common::String(r.evidence), evidenceValues(bench.shared));
			EXPECT_EQ(r.introductionDone, bench.shared.flags[kFirstIntroductionDone]);
			EXPECT_EQ(Common::String(r.savedAfter), hexBytes(savedHandlerBytes(ashdale)));
		}

		// The first look at the safe is commented once; the next talk goes on normally.
		AshdaleDialogueHandler ashdale;
		startRow(bench, { "LOOK_SAFE_1ST" }, {}, {});
		EXPECT_EQ(Common::kNoError, bench.talk(ashdale).getCode());
		// The last argument keeps the script from the talk before. Answer 0 leaves the
		// introduction's menu just as 3 does in the table, and the greeting follows.
		startRow(bench, {}, {}, { 0 }, true);
		EXPECT_EQ(Common::kNoError, bench.talk(ashdale).getCode());
		EXPECT_EQ(intro + "0 | line 5604 ASHDALE 0", joinTranscript(bench.callbacks.transcript));
		ashdale.resetState();
		// The introduction has just dropped the first byte to 00, so the 01 here can only come
		// from the reset.
		EXPECT_EQ("01 00", hexBytes(savedHandlerBytes(ashdale)));
	}));
}

} // namespace
