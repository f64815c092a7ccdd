// The stub handler of characters without a conversation.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/debug.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/bordavan.h"
#include "quorvaine/characters/fizzwick.h"
#include "quorvaine/characters/mr_fensby.h"
#include "quorvaine/characters/nude_man.h"
#include "quorvaine/characters/priest.h"
#include "quorvaine/characters/pta_mom.h"
#include "quorvaine/characters/quillan.h"
#include "quorvaine/characters/rosalind.h"
#include "quorvaine/characters/stub.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks the fallback handler, which logs a character's name and the presented object and does
// nothing else, and then the registry that hands handlers out by name. The first test builds stubs
// directly and compares the captured output; the other two ask a DialogueSystem and test the type
// of what it returns. The debug level is global, so the tests that change it put it back.
class StubDialogueTest : public Testing::HostFixture {};

TEST_F(StubDialogueTest, LogsTheNameAndTheObjectAndChangesNothing) {
	// The names may be empty, in which case the log says <unknown>; with several, the first is
	// reported.
	struct Row {
		const char *what;
		Common::Array<Common::String> names;
		const char *presented;
		int debugLevel;
		const char *output;
	};
	const Row table[] = {
		{ "clicked", { "PTA_MOM" }, "", 1, "Quorvaine: stub NPC dialogue handler 'PTA_MOM' item='<none>'\n" },
		{ "object presented", { "PTA_MOM" }, "NOTE", 1, "Quorvaine: stub NPC dialogue handler 'PTA_MOM' item='NOTE'\n" },
		{ "no names", {}, "", 1, "Quorvaine: stub NPC dialogue handler '<unknown>' item='<none>'\n" },
		{ "two names report the first", { "FIRST", "SECOND" }, "", 1,
		  "Quorvaine: stub NPC dialogue handler 'FIRST' item='<none>'\n" },
		{ "below debug level 1 nothing is written", { "PTA_MOM" }, "NOTE", 0, "" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Script, conversation and shared state are cleared for each row, so whatever the
			// checks below find set was set by this one talk.
			bench.script().resetRuntimeState();
			bench.nextConversation();
			bench.shared = DialogueSharedState();
			StubNpcDialogueHandler stub(r.names);
			// The level is saved and restored around the talk, so the raised value does not leak
			// into later tests.
			const int level = gDebugLevel;
			gDebugLevel = r.debugLevel;
			testing::internal::CaptureStdout();
			// The error is kept and checked later, once the capture has ended and the level is
			// back.
			const Common::Error e = bench.talk(stub, r.presented);
			const std::string out = testing::internal::GetCapturedStdout();
			gDebugLevel = level;
			EXPECT_EQ(Common::kNoError, e.getCode());
			EXPECT_EQ(std::string(r.output), out);
			EXPECT_EQ("", joinTranscript(bench.callbacks));
			// No bytes at all: a stub adds nothing to a saved game.
			EXPECT_TRUE(savedHandlerBytes(stub).empty());
			for (uint i = 0; i < DialogueSharedState::kFlagCount; i++)
				EXPECT_FALSE(bench.shared.flags[i]);
			EXPECT_FALSE(bench.script().getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		}
	}));
}

TEST_F(StubDialogueTest, TheRegistryBuildsItWithOneNameAndReachesItIgnoringCase) {
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		DialogueSystem system(engine, mouse);
		StubNpcDialogueHandler *stub = dynamic_cast<StubNpcDialogueHandler *>(system.findNpcHandler("pta_mom"));
		ASSERT_NE(nullptr, stub);
		// Aborts on a wrong count, so that the first name is not read from an empty array.
		ASSERT_EQ(1u, stub->getNames().size());
		// The lookup used lower case, but the handler keeps the name as registered, and that is
		// the name logged.
		EXPECT_EQ("PTA_MOM", stub->getNames()[0]);
		const int level = gDebugLevel;
		gDebugLevel = 1;
		testing::internal::CaptureStdout();
		bench.talk(*stub);
		const std::string out = testing::internal::GetCapturedStdout();
		gDebugLevel = level;
		EXPECT_EQ("Quorvaine: stub NPC dialogue handler 'PTA_MOM' item='<none>'\n", out);
	}));
}

// Wraps the cast in a plain function, so a table row can hold the expected type as a pointer. A
// null handler yields false, so an unregistered name fails its row without a crash.
template<class Handler>
bool isA(NpcDialogueHandler *handler) {
	return dynamic_cast<Handler *>(handler) != nullptr;
}

TEST_F(StubDialogueTest, EveryNameReachesItsHandlerIgnoringCase) {
	struct Row {
		const char *name;
		bool (*is)(NpcDialogueHandler *);
	};
	// PTA_MOM without a number belongs to the stub, while PTA_MOM1, 3 and 5 reach the real
	// handler. The mixed case of the names is deliberate input for the lookup.
	const Row table[] = {
		{ "PRIEST", isA<PriestDialogueHandler> },
		{ "pta_mom1", isA<PtaMomDialogueHandler> },
		{ "PTA_MOM3", isA<PtaMomDialogueHandler> },
		{ "PTA_MOM5", isA<PtaMomDialogueHandler> },
		{ "Pta_Mom", isA<StubNpcDialogueHandler> },
		{ "NUDE_MAN", isA<NudeManDialogueHandler> },
		{ "bordavan", isA<BordavanDialogueHandler> },
		{ "MR_FENSBY", isA<MrFensbyDialogueHandler> },
		{ "FENSBY_FLESH", isA<MrFensbyDialogueHandler> },
		{ "MR_FENSBY_CEM10", isA<MrFensbyDialogueHandler> },
		{ "mr_fensby_hall", isA<MrFensbyDialogueHandler> },
		{ "ROSALIND", isA<RosalindDialogueHandler> },
		{ "FIZZWICK", isA<FizzwickDialogueHandler> },
		{ "QUILLAN", isA<QuillanDialogueHandler> },
		{ "quillan_mblm", isA<QuillanDialogueHandler> },
	};
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &) {
		DialogueSystem system(engine, mouse);
		for (const Row &r : table) {
			SCOPED_TRACE(r.name);
			EXPECT_TRUE(r.is(system.findNpcHandler(r.name)));
		}
	}));
}

} // namespace
