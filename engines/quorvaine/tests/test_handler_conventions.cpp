// The shared steps of the character conversations: evidence groups, the story-event walk and
// the keyword loop's farewell and topic rows.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The tests share one pattern: the fixture's host goes to runDialogueGame, and the checks run in
// its callback, where a live engine, its script and a DialogueBench exist. The bench holds the
// shared dialogue state, the scripted keyword answers and the transcript of what was played. These
// outlive a single loop pass, so each loop resets or advances what its next case must not inherit.
class HandlerConventionsTest : public Testing::HostFixture {};

// The runtime keeps a reference to its farewell topic.
const Common::String bye("BYE");

const EvidenceGroup kAllGroups[] = { kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail,
	                                 kEvidenceDeed };

// Each object is checked in three places: the group returned, the shared values and the script
// flag.
TEST_F(HandlerConventionsTest, PresentedObjectsFindTheirGroupAndMarkIt) {
	struct Case {
		const char *object;
		bool bothLedgers;
		EvidenceGroup group;
		int sharedIndex; // -1: no shared value changes
		const char *flag;
	};
	// Matching ignores case, as the mixed spellings show. The ledger rows differ in their flag
	// too: LEDGER finds no group with HAVE_BOTH_LEDGERS unset, while LEDGER2 finds one with it
	// set.
	const Case cases[] = {
		{ "PHOTO_OF_OAKHURST_PEMMARD", false, kEvidencePhotoOfTwo, kSharedOakhurstPemmardPhotoShown,
		  "SHOWN_PHOTO_OF_OAKHURST_PEM" }, // the spelling this town script defines
		// The photocopy of the photo of two is in no group.
		{ "photo_of_oakhurst_pemmard_photocopy", false, kEvidenceNone, -1, nullptr },
		{ "casket_photocopy", false, kEvidenceCorpsePhoto, kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN" },
		{ "CASKET_PHOTO", false, kEvidenceCorpsePhoto, kSharedCorpsePhotoShown, "SHOWN_PHOTO_OF_CORPSE_AROUN" },
		{ "LEDGER", false, kEvidenceNone, -1, nullptr },
		{ "LEDGER2", true, kEvidenceLedgers, kSharedLedgersShown, "SHOWN_LEDGERS_TO_ANYONE_OTH" },
		{ "Checkbook_Photocopy", false, kEvidenceBlackmail, kSharedBlackmailEvidenceShown,
		  "SHOWN_EVIDENCE_OF_BLACKMAIL" },
		{ "NOTE", false, kEvidenceBlackmail, kSharedBlackmailEvidenceShown, "SHOWN_EVIDENCE_OF_BLACKMAIL" },
		{ "TV_DEED_PHOTOCOPY", false, kEvidenceDeed, kSharedSheriffOwnsEvidenceShown, "SHOWN_EVIDENCE_SHERIFF_OWNS" },
		{ "SHOVEL", false, kEvidenceNone, -1, nullptr },
		{ "", true, kEvidenceNone, -1, nullptr },
	};
	// The first case expects the shorter flag name to be chosen, so the town has to define that
	// flag before the game starts.
	TownScriptBuilder town = SampleTown::builder();
	FlagRecord shortSpelling;
	shortSpelling.name = "SHOWN_PHOTO_OF_OAKHURST_PEM";
	town.add(shortSpelling);
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		Script &script = bench.script();
		for (const Case &c : cases) {
			SCOPED_TRACE(c.object);
			// Script flags and shared values both start afresh for each case. Otherwise
			// CASKET_PHOTO could pass on the marks that casket_photocopy had just left.
			script.resetRuntimeState();
			bench.shared = DialogueSharedState();
			if (c.bothLedgers)
				script.setRuntimeFlagValue("HAVE_BOTH_LEDGERS", true);
			const DialogueSharedState before = bench.shared;
			EXPECT_EQ(c.group, takeEvidence(script, bench.shared, c.object, kAllGroups, ARRAYSIZE(kAllGroups)));
			// Exactly one value may become 1 and the rest must keep their earlier content. With
			// sharedIndex -1 no index matches, so the loop then demands that nothing changed; the
			// cast keeps that comparison signed.
			for (uint i = 0; i < DialogueSharedState::kValueCount; i++)
				EXPECT_EQ((int)i == c.sharedIndex ? 1 : before.values[i], bench.shared.values[i]) << "value " << i;
			if (c.flag) {
				EXPECT_TRUE(script.getFlagValue(c.flag));
			}
			// The longer spelling must stay unset in every case, including the first, where the
			// shorter one is raised in its place.
			EXPECT_FALSE(script.getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		}
		// A handler that tests only some groups, in its own order, and marks only the flag.
		script.resetRuntimeState();
		bench.shared = DialogueSharedState();
		// NOTE belongs to the blackmail group in the full table, yet gives kEvidenceNone here
		// because only the groups passed in are considered.
		const EvidenceGroup deedOnly[] = { kEvidenceDeed };
		EXPECT_EQ(kEvidenceNone, takeEvidence(script, bench.shared, "NOTE", deedOnly, 1, kEvidenceMarkFlag));
		EXPECT_EQ(kEvidenceDeed, takeEvidence(script, bench.shared, "tv_deed", deedOnly, 1, kEvidenceMarkFlag));
		// With kEvidenceMarkFlag the deed is recognised and its script flag raised, but the shared
		// value stays 0.
		EXPECT_EQ(0, bench.shared.values[kSharedSheriffOwnsEvidenceShown]);
		EXPECT_TRUE(script.getFlagValue("SHOWN_EVIDENCE_SHERIFF_OWNS"));
	}));
}

// The choice depends on which names the script defines, and ROSA_MIDGAME_PLAYED wins both when
// neither exists and when both do.
TEST_F(HandlerConventionsTest, StoryFlagsTakeTheSpellingTheTownScriptDefines) {
	struct Case {
		const char *defined[2];
		const char *rosa;
	};
	const Case cases[] = {
		{ { nullptr, nullptr }, "ROSA_MIDGAME_PLAYED" }, // neither: a warning and the first spelling
		{ { "ROSAL_MIDGAME_PLAYED", nullptr }, "ROSAL_MIDGAME_PLAYED" },
		{ { "ROSA_MIDGAME_PLAYED", nullptr }, "ROSA_MIDGAME_PLAYED" },
		{ { "ROSAL_MIDGAME_PLAYED", "ROSA_MIDGAME_PLAYED" }, "ROSA_MIDGAME_PLAYED" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Script &script = bench.script();
		for (const Case &c : cases) {
			SCOPED_TRACE(c.rosa);
			script.resetRuntimeState();
			// The flags are set to false on purpose: being defined is what decides the spelling,
			// not being true.
			for (const char *name : c.defined) {
				if (name)
					script.setRuntimeFlagValue(name, false);
			}
			EXPECT_STREQ(c.rosa, rosaMidgamePlayedFlag(script));
		}
	}));
}

TEST_F(HandlerConventionsTest, StoryEventsAreCommentedOnceEachInOrder) {
	const DialogueLineEntry fireLines[] = { { 10, "X", 0 }, { 11, "PC", 0 } };
	const DialogueLineEntry kidnapLines[] = { { 20, "X", 1 } };
	const DialogueLineEntry dayLines[] = { { 30, "X", 0 } };
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Script &script = bench.script();
		// The script is reset only here, and the three markers live outside the loop, so the steps
		// build on one another and cannot be reordered. The third step is silent because the
		// second has already used up both events.
		script.resetRuntimeState();
		bool fire = false, kidnap = false, day = false;
		const StoryEventComment rows[] = {
			{ { "DINER_BURNED", 0 }, &fire, fireLines, 2, false, "X" },
			{ { "SIBBA_KIDNAPED", 0 }, &kidnap, kidnapLines, 1, true, nullptr },
			{ { nullptr, 3 }, &day, dayLines, 1, false, nullptr },
		};
		struct Step {
			const char *setFlags[2];
			int failOnLine;
			Common::ErrorCode code;
			const char *transcript; // the lines played, joined by "|"
		};
		const Step steps[] = {
			{ { nullptr, nullptr }, -1, Common::kNoError, "" },
			// Two events since the last talk: both, in table order, and the portrait comes back.
			{ { "SIBBA_KIDNAPED", "DINER_BURNED" }, -1, Common::kNoError,
			  "line 10 X 0|line 11 PC 0|portrait X 0|line 20 X 1" },
			{ { nullptr, nullptr }, -1, Common::kNoError, "" },
			// A failing line stops the walk; its comment is not offered again.
			{ { "DAY_3", nullptr }, 30, Common::kReadingFailed, "line 30 X 0" },
			{ { nullptr, nullptr }, -1, Common::kNoError, "" },
		};
		for (const Step &s : steps) {
			SCOPED_TRACE(s.transcript);
			bench.nextConversation();
			for (const char *flag : s.setFlags) {
				if (flag)
					script.setRuntimeFlagValue(flag, true);
			}
			// Setting this on every step also clears the failure of the step before; -1 matches no
			// line.
			bench.callbacks.failOnLine = s.failOnLine;
			const Common::String room("START");
			DialogueRuntime runtime(bench.engine(), script, *bench.engine().getText(), ScriptExecutionContext(room),
			                        bye, bench.callbacks);
			EXPECT_EQ(s.code, walkStoryEvents(runtime, bench.shared, rows, ARRAYSIZE(rows)).getCode());
			Common::String played;
			for (uint i = 0; i < bench.callbacks.transcript.size(); i++)
				played += (i ? "|" : "") + bench.callbacks.transcript[i];
			EXPECT_EQ(s.transcript, played);
		}
		// The day marker is true although its only line failed, which is why the fifth step plays
		// nothing.
		EXPECT_TRUE(fire && kidnap && day);
		EXPECT_TRUE(bench.shared.flags[kSharedSibbaKidnappingHeard]);
	}));
}

TEST_F(HandlerConventionsTest, FarewellTestsAndTopicRows) {
	struct Case {
		const char *answer;
		uint tests;
		bool farewell;
	};
	const int ownBye[] = { 50 };
	// The handler's own list counts whatever the test bits are: r50 is a farewell with 0, while
	// R51 is none even with both bits set.
	const Case cases[] = {
		{ "!bye", kFarewellByeSelected, true },
		{ "!escape", kFarewellByeSelected, true },
		{ "bye", kFarewellByeSelected, false }, // typed: not a selection of the entry
		{ "bye", kFarewellByeTopicText, true },
		{ "!bye", 0, false },                   // only the handler's own lines count
		{ "r50", 0, true },
		{ "R51", kFarewellByeTopicText | kFarewellByeSelected, false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		const Common::String room("START");
		for (const Case &c : cases) {
			SCOPED_TRACE(c.answer);
			bench.nextConversation();
			bench.callbacks.keywordAnswers.push_back(c.answer);
			DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room), bye,
			                        bench.callbacks);
			Common::String keyword;
			Common::Error error;
			// Even a farewell comes back as kKeywordChosen; telling it apart is left to
			// isFarewell.
			ASSERT_EQ(kKeywordChosen, readKeyword(runtime, "A/B", 7, keyword, error));
			EXPECT_EQ(c.farewell, isFarewell(runtime, keyword, c.tests, ownBye, 1));
		}

		// An empty keyword leaves the loop unless the handler treats it as a keyword.
		bench.nextConversation();
		// No answer is queued for this conversation, so both reads below get an empty keyword, and
		// only the final false argument changes the result.
		DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room), bye,
		                        bench.callbacks);
		Common::String keyword;
		Common::Error error;
		EXPECT_EQ(kKeywordLeft, readKeyword(runtime, "A", 7, keyword, error));
		EXPECT_EQ(kKeywordChosen, readKeyword(runtime, "A", 7, keyword, error, false));

		// Topic rows: the first row that matches plays, sets its marks, assigns its topic.
		const int rowA[] = { 60, 61 };
		// Topic 61 is in both rows, so "r61" shows that table order decides, while R62 is in
		// neither.
		const int rowB[] = { 61 };
		const DialogueLineEntry linesA[] = { { 600, "X", 0 } };
		const DialogueLineEntry linesB[] = { { 610, "X", 0 } };
		const KeywordTopic topics[] = {
			{ rowA, 2, linesA, 1, 70, "ASKED_A", kSharedCommonTopicAsked },
			{ rowB, 1, linesB, 1, -1, nullptr, -1 },
		};
		EXPECT_EQ(nullptr, findKeywordTopic(runtime, "R62", topics, 2));
		const KeywordTopic *row = findKeywordTopic(runtime, "r61", topics, 2);
		// A failed ASSERT returns from the callback, so row is never dereferenced below when it is
		// null.
		ASSERT_EQ(&topics[0], row);
		Common::String text;
		int slot = -1;
		// The buffer writes through to text and slot, which is why the checks below can read these
		// locals.
		DialogueTopicBuffer buffer(runtime, text, slot, "test topic buffer");
		bench.callbacks.failOnLine = 600;
		EXPECT_EQ(Common::kReadingFailed, playKeywordTopic(runtime, bench.shared, *row, buffer).getCode());
		EXPECT_EQ(-1, slot); // the list is not reassigned after a failed line
		// The marks are set despite the failed line; only the topic assignment depends on the
		// lines having played.
		EXPECT_TRUE(engine.getScript()->getFlagValue("ASKED_A"));
		EXPECT_TRUE(bench.shared.flags[kSharedCommonTopicAsked]);
		bench.callbacks.failOnLine = -1;
		EXPECT_EQ(Common::kNoError, playKeywordTopic(runtime, bench.shared, *row, buffer).getCode());
		EXPECT_EQ(70, slot);
		EXPECT_EQ("R70", text);
	}));
}

} // namespace
