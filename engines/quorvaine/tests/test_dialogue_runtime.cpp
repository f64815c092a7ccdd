// The dialogue runtime, the handler registry and the shared dialogue state.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/memstream.h"

#include "fixtures/dialogue_recorder.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Asks one keyword, then says a line for it, and reports what the runtime saw.
class EchoHandler : public NpcDialogueHandler {
public:
	// Starts true while the tests expect false, so a handler that never ran would be noticed.
	bool byeBefore = true;
	bool byeAfter = false;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		shared.flags[3] = true;
		byeBefore = runtime.lastKeywordSelectionWasGenericBye();
		Common::String keyword;
		Common::Error e = runtime.runKeywordMenu("A/B", 7, keyword);
		if (e.getCode() != Common::kNoError)
			return e;
		byeAfter = runtime.lastKeywordSelectionWasGenericBye();
		if (runtime.matchesResponseLine(keyword, 12))
			return runtime.playDialogueLine(100, "ECHO");
		return runtime.playDialogueLineWithVariant(101, "PC", 2);
	}
};

class DialogueRuntimeTest : public Testing::HostFixture {};

TEST_F(DialogueRuntimeTest, RegistryFindsHandlersByAnyNameIgnoringCase) {
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &) {
		DialogueSystem system(engine, mouse);
		ASSERT_EQ(49u, system.getRegistrations().size());
		EXPECT_STREQ("AUTHORITY", system.getRegistrations()[0].names[0]);
		EXPECT_STREQ("PTA_MOM", system.getRegistrations()[48].names[0]);
		// Two names of one registration give the same handler object, whatever their case.
		EXPECT_EQ(system.findNpcHandler("ORRICK"), system.findNpcHandler("orrick_st_bedrm"));
		// PTA_MOM3 and PTA_MOM belong to different registrations, 46 and 48, so a lookup has to
		// compare whole names and not beginnings.
		EXPECT_EQ(system.getRegistrations()[46].handler.get(), system.findNpcHandler("PTA_MOM3"));
		EXPECT_EQ(system.getRegistrations()[48].handler.get(), system.findNpcHandler("pta_mom"));
		EXPECT_EQ(nullptr, system.findNpcHandler("NOBODY"));
		EXPECT_FALSE(system.hasRoomNpcHandler(""));
	}));
}

TEST_F(DialogueRuntimeTest, SharedStateStartsWithTheFirstValueSetAndLeadsTheSavedState) {
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &) {
		DialogueSystem system(engine, mouse);
		system.getSharedState().flags[25] = true;
		system.getSharedState().values[13] = -2;
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer save(nullptr, &out);
		save.setVersion(1);
		system.syncRuntimeSaveState(save);
		// The saved state opens with 26 flags of one byte each, then 14 values of four bytes, 14 *
		// 4 = 56. Value 13 therefore starts at 26 + 52 = 78 and ends the block at 82; more may
		// follow.
		ASSERT_GE(out.size(), 26u + 56u);
		const byte *d = out.getData();
		EXPECT_EQ(1, d[25]);
		EXPECT_EQ(1, (int)READ_LE_INT32(d + 26));
		EXPECT_EQ(-2, (int)READ_LE_INT32(d + 26 + 13 * 4));

		// Reset before loading, so that the flag and the value checked at the end can only have
		// come from the stream.
		system.resetRoomNpcDialogueState();
		EXPECT_FALSE(system.getSharedState().flags[25]);
		EXPECT_EQ(1, system.getSharedState().values[0]);
		// Reads from the buffer that the write stream owns, so that stream has to outlive this
		// one.
		Common::MemoryReadStream in(out.getData(), out.size());
		Common::Serializer load(&in, nullptr);
		load.setVersion(1);
		system.syncRuntimeSaveState(load);
		EXPECT_FALSE(load.err());
		EXPECT_TRUE(system.getSharedState().flags[25]);
		EXPECT_EQ(-2, system.getSharedState().values[13]);
	}));
}

TEST_F(DialogueRuntimeTest, KeywordSelectionIsClearedAtEveryMenu) {
	struct Case {
		const char *answer;
		const char *line;
		bool byeAfter;
	};
	// The two farewell cases come before the typed ones, so a selection left over from an earlier
	// conversation would show up as byeBefore being true.
	const Case cases[] = {
		{ "#12", "line 100 ECHO 0", false },
		{ "!bye", "line 101 PC 2", true },
		{ "!escape", "line 101 PC 2", true },
		{ "BYE", "line 101 PC 2", false }, // typed, even when it spells the farewell topic
		{ "", "line 101 PC 2", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Case &c : cases) {
			SCOPED_TRACE(c.answer);
			bench.nextConversation();
			bench.callbacks.keywordAnswers.push_back(c.answer);
			EchoHandler handler;
			EXPECT_EQ(Common::kNoError, bench.talk(handler).getCode());
			EXPECT_FALSE(handler.byeBefore);
			EXPECT_EQ(c.byeAfter, handler.byeAfter);
			// The handler makes two calls, the menu and then one line, so the spoken line is the
			// second entry.
			ASSERT_EQ(2u, bench.callbacks.transcript.size());
			EXPECT_EQ(c.line, bench.callbacks.transcript[1]);
			EXPECT_TRUE(bench.shared.flags[3]);
		}
	}));
}

TEST_F(DialogueRuntimeTest, AFailingLineEndsTheConversationWithItsError) {
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		bench.callbacks.keywordAnswers.push_back("#12");
		bench.callbacks.failOnLine = 100;
		EchoHandler handler;
		EXPECT_EQ(Common::kReadingFailed, bench.talk(handler).getCode());
	}));
}

TEST_F(DialogueRuntimeTest, TopicBufferBindsAndClears) {
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		const Common::String room("START");
		DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room), "BYE",
		                        bench.callbacks);
		Common::String text;
		int index = 5;
		DialogueTopicBuffer buffer(runtime, text, index, "test topic buffer");
		buffer.assign(40);
		EXPECT_EQ("R40", text);
		EXPECT_EQ(40, index);
		buffer.clear();
		EXPECT_TRUE(text.empty());
		EXPECT_EQ(-1, index);
		EXPECT_EQ("START", runtime.currentRoomName());
	}));
}

} // namespace
