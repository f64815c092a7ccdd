// Conversations: the dialogue resource loader, the choices on the screen, the player's pick, the
// question and the answer, and the moves through the levels, driven by scripted picks.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/dialogue_writer.h"
#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

const int kConversation = 700;

// Level 1, group 1: choice 1 is used up once asked (code 5), choice 2 is not offered, choice 3
// (code 0) and choice 4 (code 100) stay; choice 4 goes down to group 2 of level 2, choice 5 ends.
// Level 2, group 2: choice 1 goes back up to group 1, choice 2 two levels up (to level 0).
DialogueWriter sampleConversation() {
	DialogueWriter w;
	w.choice(1, 1, 1, { 1, 0, 3, 1, 1, 5 })
		.choice(1, 1, 2, { 0, 0, 3, 2, 0, 0 })
		.choice(1, 1, 3, { 1, 0, 3, 2, 2, 0 })
		.choice(1, 1, 4, { 1, 2, 1, 3, 0, 100 })
		.choice(1, 1, 5, { 1, 0, 0, 4, 3, 0 })
		.choice(2, 2, 1, { 1, 1, 2, 5, 0, 0 });
	w.question(1, "Who are you?", "", 11)
		.question(2, "Where is", "the church?", 12)
		.question(3, "Tell me more", "", 13)
		.question(4, "Goodbye", "", 14)
		.question(5, "Back", "", 15);
	w.reply(1, "I am the keeper.", 31)
		.reply(2, "Over there,", 32)
		.reply(3, "behind the square.", 33)
		.reply(4, "Farewell.", 34);
	w.replyList(1, { { 1, 1 } }).replyList(2, { { 2, 2 } }).replyList(3, { { 4, 1 } });
	return w;
}

struct ConversationRig {
	StartedRig started;
	DialogueWriter writer;

	explicit ConversationRig(const DialogueWriter &w = sampleConversation(), int version = 4, uint32 features = 0)
		: started(version, features, VoskFixture().resource(kConversation, w.build())), writer(w) {
		FixtureEngine &en = e();
		writer.applyOffsets(en._roomDataOffsets);
		en._walkData[0].setPos(160, 120, 3, 0);
		en._walkData[0].setDefaultScale();
		en._walkDataLastIndex = 1;
		en._walkDataCurrentIndex = 1;
		en._gameState.talkSpeed = 5;
		en._currentPart = 61;
		for (int i = 0; i < 256 * 3; i++)
			en._paletteBuffer[i] = (uint8)(i % 64);
	}
	FixtureEngine &e() { return started.e(); }
	Testing::TestHost &host() { return started.rig.host(); }
	const uint8 *record(int level, int group, int choice) {
		return started.rig.engine()._gameState.dialogueData + (choice - 1) * 6 + (group - 1) * 30 + (level - 1) * 90;
	}
	void talk(std::initializer_list<int> picks) {
		FixtureEngine &en = e();
		en.dialoguePicks = Common::Array<int>(picks.begin(), picks.size());
		en._updateDialogue = static_cast<VoskEngine::DialogueCallback>(&FixtureEngine::fixtureConversationCallback);
		en.loadDialogueData(kConversation);
		en.handleDialogue(200, 60, 63, 0, 0, false, 7);
		en._updateDialogue = nullptr;
	}
	int pixelsOfColor(int row, int rows, uint8 color) {
		int n = 0;
		for (int i = row * 320; i < (row + rows) * 320; i++)
			n += e()._screenVGA[i] == color;
		return n;
	}
};

TEST(VoskConversation, LoaderReadsTextsSpeechAndState) {
	struct Case {
		DialogueWriter::SpeechLayout layout;
		uint32 features;
	};
	const Case cases[] = { { DialogueWriter::kSpeechAtEnd, kFeatureSpeech },
	                       { DialogueWriter::kSpeechBlocks, kFeatureSpeech },
	                       { DialogueWriter::kSpeechAtEnd, 0 } };
	for (const Case &c : cases) {
		DialogueWriter w = sampleConversation();
		w.reply(5, Common::String(60, 'x'), 35);
		w.speechLayout(c.layout);
		ConversationRig r(w, 4, c.features);
		FixtureEngine &e = r.e();
		strcpy(e._dialogueQuestions[29][0], "kept");
		e.loadDialogueData(kConversation);
		EXPECT_STREQ(e._dialogueQuestions[1][0], "Where is");
		EXPECT_STREQ(e._dialogueQuestions[1][1], "the church?");
		EXPECT_STREQ(e._dialogueQuestions[0][1], "");
		EXPECT_STREQ(e._dialogueReplies[2], "behind the square.");
		EXPECT_EQ(Common::String(e._dialogueReplies[4]), Common::String(50, 'x')); // cut to its row
		EXPECT_STREQ(e._dialogueQuestions[29][0], "kept");                        // rows past the count stay
		const bool speech = c.features & kFeatureSpeech;
		EXPECT_EQ(e._dialogueQuestionSpeech[0], speech ? 11 : 0) << c.layout;
		EXPECT_EQ(e._dialogueQuestionSpeech[4], speech ? 15 : 0) << c.layout;
		EXPECT_EQ(e._dialogueReplySpeech[0], speech ? 31 : 0) << c.layout;
		EXPECT_EQ(e._dialogueReplySpeech[4], speech ? 35 : 0) << c.layout;
		EXPECT_EQ(e._dialogueReplySpeech[5], 0) << c.layout;
		EXPECT_EQ(memcmp(e._gameState.dialogueData, w.build().data(), w.stateSize()), 0);

		// A resumed conversation keeps the state of the saved game.
		e._gameState.dialogueData[0] = 0;
		e._dialogueResumed = 1;
		e.loadDialogueData(kConversation);
		EXPECT_EQ(e._gameState.dialogueData[0], 0);
	}
}

TEST(VoskConversation, LoaderRefusesResourcesThatDoNotFit) {
	struct Case {
		const char *what;
		int word;
		int32 value;
	};
	const Case cases[] = {
		{ "state block above 583 bytes", kDlgQuestionsOffset, 379 },
		{ "31 questions", kDlgQuestionsSize, 31 },
		{ "101 replies", kDlgRepliesSize, 101 },
		{ "replies past the end", kDlgRepliesOffset, 100000 },
		{ "speech block past the end", kDlgQuestionSoundsOffset, 100000 },
	};
	for (const Case &c : cases) {
		ConversationRig r(sampleConversation(), 4, kFeatureSpeech);
		FixtureEngine &e = r.e();
		e._roomDataOffsets[c.word] = c.value;
		if (c.word == kDlgQuestionSoundsOffset)
			e._roomDataOffsets[kDlgReplySoundsOffset] = 2;
		EXPECT_TRUE(Testing::expectFatalError([&] { e.loadDialogueData(kConversation); })) << c.what;
	}
}

TEST(VoskConversation, OfferedChoicesMapToTheirRecords) {
	ConversationRig r;
	FixtureEngine &e = r.e();
	e.loadDialogueData(kConversation);
	e._gameState.dialogueChoiceStart = 1;
	e._gameState.dialogueChoiceCount = 1;
	e._gameState.dialogueData[4 * 6] = 0; // choice 5 is not offered either
	e.drawDialogueChoices();
	EXPECT_EQ(e._dialogueInfo[0], 3);
	EXPECT_EQ(e._dialogueInfo[1], 1);
	EXPECT_EQ(e._dialogueInfo[2], 3);
	EXPECT_EQ(e._dialogueInfo[3], 4);
	EXPECT_EQ(e.dialogueChoiceText(2, "@"), "@Where is the church?");
	EXPECT_EQ(e.dialogueChoiceText(1, "@"), "@Who are you? ");
	for (int line = 1; line <= 5; line++)
		EXPECT_EQ(r.pixelsOfColor(135 + 11 * line, 11, 240) > 0, line <= 3) << line;

	// A click on the empty fourth line is not taken.
	r.host().events().addQuit(r.host().millis() + 200);
	e._input.mouseY = 134 + 11 * 4;
	e._input.leftClick = 1;
	EXPECT_EQ(e.selectDialogue(), -1);
	EXPECT_TRUE(e._quitRequested);
}

TEST(VoskConversation, MouseRowsPickLines) {
	struct Case {
		int version;
		int y;
		int picked; // 0: not taken
	};
	const Case cases[] = {
		{ 4, 134, 0 }, { 4, 144, 0 }, { 4, 145, 1 }, { 4, 155, 1 }, { 4, 156, 2 }, { 4, 199, 5 },
		{ 3, 144, 0 }, { 3, 145, 1 }, { 3, 154, 1 }, { 3, 155, 2 }, { 3, 194, 5 }, { 3, 195, 0 },
	};
	for (const Case &c : cases) {
		ConversationRig r(sampleConversation(), c.version, 0);
		FixtureEngine &e = r.e();
		e.loadDialogueData(kConversation);
		e._gameState.dialogueChoiceStart = e._gameState.dialogueChoiceCount = 1;
		e._gameState.dialogueData[1 * 6] = 1; // all five offered
		e.drawDialogueChoices();
		ASSERT_EQ(e._dialogueInfo[0], 5);
		e._input.mouseY = (int16)c.y;
		e._input.leftClick = 1;
		if (c.picked == 0)
			r.host().events().addQuit(r.host().millis() + 200);
		EXPECT_EQ(e.selectDialogue(), c.picked == 0 ? -1 : c.picked) << c.version << " y " << c.y;
		if (c.version != 3 && c.picked != 0) {
			// The picked line is drawn in the highlight colour.
			EXPECT_GT(r.pixelsOfColor(135 + 11 * c.picked, 11, 241), 0);
			EXPECT_EQ(r.pixelsOfColor(135 + 11 * c.picked, 11, 240), 0);
		}
	}
}

TEST(VoskConversation, PicksUseUpChoicesAndMoveThroughLevels) {
	ConversationRig r;
	FixtureEngine &e = r.e();
	// Choice 1 (code 5, used up); then choice 3 is line 1; choice 4 (line 2 now) goes down;
	// choice 1 of level 2 group 2 comes back; choice 5 (line 3) ends.
	r.talk({ 1, 1, 2, 1, 3 });
	EXPECT_TRUE(e._dialogueEnded);
	EXPECT_TRUE(e.dialoguePicks.empty());
	EXPECT_EQ(r.record(1, 1, 1)[0], 0); // code 5: used up
	EXPECT_EQ(r.record(1, 1, 3)[0], 1); // code 0: kept
	EXPECT_EQ(r.record(1, 1, 4)[0], 1); // code 100: kept
	EXPECT_EQ(e._gameState.dialogueChoiceStart, 1);
	EXPECT_EQ(e._gameState.dialogueChoiceCount, 1);
	EXPECT_EQ(e._gameState.activeDialogue, 0);
	EXPECT_EQ(e._pendingAction.verb, 1);
	EXPECT_EQ(r.pixelsOfColor(144, 56, 0), 56 * 320);
	int shown = 0;
	for (int phase : e.dialoguePhases)
		shown += phase == 3;
	EXPECT_EQ(shown, 5);
	// The last answer was reply list 3.
	EXPECT_STREQ(e._globalDialogueTexts[250], "Farewell.");
}

TEST(VoskConversation, QuestionsAndAnswersQueueTheirLines) {
	ConversationRig r(sampleConversation(), 4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	e.loadDialogueData(kConversation);
	e._gameState.dialogueChoiceStart = e._gameState.dialogueChoiceCount = 1;
	e.drawDialogueChoices();

	// A question with an empty second line is one text, else two.
	struct Case {
		int line;
		int texts;
		int speech;
	};
	const Case cases[] = { { 1, 1, 11 }, { 2, 2, 12 } };
	for (const Case &c : cases) {
		e._dialogueSelected = c.line;
		e.dialogueAskQuestion();
		EXPECT_EQ(e._dialogueTextsTable[0].num, 250);
		EXPECT_EQ(e._dialogueTextsTable[0].count, c.texts) << c.line;
		EXPECT_EQ(e._dialogueTextsTable[0].speech, c.speech) << c.line;
	}

	// Part 17 always asks question 5.
	e._currentPart = 171;
	e._dialogueSelected = 1;
	e.dialogueAskQuestion();
	EXPECT_STREQ(e._globalDialogueTexts[250], "Back");
	e._currentPart = 61;

	// A list of three pairs queues three lines from text 250 on; a pair of two texts takes the
	// speech of its first reply.
	e._gameState.dialogueData[300 + 9] = 3;
	const uint8 pairs[6] = { 1, 1, 2, 2, 4, 1 };
	memcpy(e._gameState.dialogueData + 300 + 10, pairs, 6);
	e.dialogueReplyToQuestion(100, 50, 63, 0, 0, 10);
	const DialogueText expected[3] = { DialogueText(250, 1, 31), DialogueText(251, 2, 32), DialogueText(253, 1, 34) };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(e._dialogueTextsTable[i].num, expected[i].num) << i;
		EXPECT_EQ(e._dialogueTextsTable[i].count, expected[i].count) << i;
		EXPECT_EQ(e._dialogueTextsTable[i].speech, expected[i].speech) << i;
	}
	EXPECT_STREQ(e._globalDialogueTexts[251], "Over there,");
	EXPECT_STREQ(e._globalDialogueTexts[252], "behind the square.");
	EXPECT_STREQ(e._globalDialogueTexts[253], "Farewell.");
}

TEST(VoskConversation, ReplyListsAreBoundedByTheQueueAndTheTexts) {
	struct Case {
		const char *what;
		Common::Array<uint8> list; // count, then pairs
		int queued;
	};
	const Case cases[] = {
		{ "seven lines", { 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, 6 },
		{ "a pair past reply 100", { 2, 1, 1, 99, 3 }, 1 },
		{ "a pair before reply 1", { 1, 0, 1 }, 0 },
		// Six texts of 11 rows are the most that the text layer's 72 rows hold.
		{ "a line of six texts, then one of seven", { 2, 1, 6, 7, 7 }, 1 },
		{ "a line of 50 texts", { 1, 1, 50 }, 0 },
	};
	for (const Case &c : cases) {
		ConversationRig r;
		FixtureEngine &e = r.e();
		e.loadDialogueData(kConversation);
		memcpy(e._gameState.dialogueData + 400, c.list.data(), c.list.size());
		e._dialogueTextsTable[0] = DialogueText();
		e.dialogueReplyToQuestion(100, 50, 63, 0, 0, 101);
		int queued = 0;
		while (queued < MAX_DIALOGUE_TEXTS && e._dialogueTextsTable[queued].count > 0 && e._dialogueTextsTable[queued].num >= 250)
			queued++;
		EXPECT_EQ(queued, c.queued) << c.what;
		EXPECT_FALSE(e._gameState.dialogueRunning) << c.what;
	}
	// A list outside the state data says nothing.
	ConversationRig r;
	r.e().loadDialogueData(kConversation);
	r.e().dialogueReplyToQuestion(100, 50, 63, 0, 0, 255);
	EXPECT_FALSE(r.e()._gameState.dialogueRunning);
}

TEST(VoskConversation, RoomRulesAndResuming) {
	// Part 12 on the first visit opens with reply list 40 and offers choice 2.
	{
		DialogueWriter w = sampleConversation();
		w.replyList(40, { { 3, 1 } });
		ConversationRig r(w);
		FixtureEngine &e = r.e();
		e._currentPart = 121;
		r.talk({ 5 }); // "Goodbye"; choice 2 is offered, so all five are on the screen
		EXPECT_EQ(r.record(1, 1, 2)[0], 1);
		EXPECT_EQ(e._dialogueInfo[0], 5);
		EXPECT_EQ(e._dialogueInfo[2], 2);
	}
	// The same with a resumed conversation: no opening, the saved level and group kept.
	{
		ConversationRig r;
		FixtureEngine &e = r.e();
		e._currentPart = 121;
		e.loadDialogueData(kConversation);
		e._gameState.dialogueData[0] = 0; // choice 1 was used up before the save
		e._gameState.dialogueChoiceStart = 2;
		e._gameState.dialogueChoiceCount = 2;
		e._dialogueResumed = 1;
		r.talk({ 1, 3 }); // back up from level 2, then "Goodbye" (choice 5 is line 3)
		EXPECT_EQ(r.record(1, 1, 2)[0], 0);
		EXPECT_EQ(r.record(1, 1, 1)[0], 0);
		EXPECT_TRUE(e._dialogueEnded);
	}
	// Part 21: a used-up code 60 that was the only choice left moves two levels up.
	{
		DialogueWriter w;
		w.choice(3, 1, 1, { 1, 2, 3, 1, 0, 60 }).question(1, "Last one", "");
		w.choice(1, 2, 1, { 1, 0, 0, 1, 0, 0 });
		ConversationRig r(w);
		FixtureEngine &e = r.e();
		e._currentPart = 211;
		e.loadDialogueData(kConversation);
		e._gameState.dialogueChoiceStart = 3;
		e._gameState.dialogueChoiceCount = 1;
		e._dialogueResumed = 1;
		r.talk({ 1, 1 });
		EXPECT_EQ(r.record(3, 1, 1)[2], 4);
		EXPECT_EQ(e._gameState.dialogueChoiceStart, 1);
		EXPECT_EQ(e._gameState.dialogueChoiceCount, 2);
	}
}

// The openings and the choices that rooms change: part 12's first visit opens with reply list 40
// and offers choice 2; part 15 hides choice 2 until its clock has run.
TEST(VoskConversation, RoomsThatChangeTheFirstChoices) {
	struct Case {
		int16 room;
		int object;   // this object state set to value first (-1: none)
		uint8 value;
		bool choice2Before; // choice 2 of level 1, group 1 offered in the resource
		bool opening;       // reply list 40 said before the choices
		int offered;        // choices on the screen then
	};
	const Case cases[] = {
		{ 121, -1, 0, false, true, 5 },
		{ 121, 44, 1, false, false, 4 },
		{ 61, -1, 0, false, false, 4 },
		{ 150, -1, 0, true, false, 4 },
		{ 150, 48, 1, true, false, 5 },
		{ 150, 48, 2, true, false, 5 },
		{ 61, -1, 0, true, false, 5 },
	};
	for (const Case &c : cases) {
		DialogueWriter w = sampleConversation();
		w.replyList(40, { { 3, 1 } });
		if (c.choice2Before)
			w.choice(1, 1, 2, { 1, 0, 3, 2, 0, 0 });
		ConversationRig r(w);
		FixtureEngine &e = r.e();
		e._currentPart = c.room;
		if (c.object >= 0)
			e._objectsState[c.object] = c.value;
		r.talk({}); // the player quits at the first choices
		EXPECT_EQ(e._dialogueInfo[0], c.offered) << c.room << " " << c.object;
		EXPECT_EQ(r.record(1, 1, 2)[0], c.offered == 5 ? 1 : 0) << c.room << " " << c.object;
		EXPECT_EQ(strcmp(e._globalDialogueTexts[250], "behind the square.") == 0, c.opening) << c.room << " " << c.object;
	}
}

// A used-up choice that was the only one offered moves up: in part 21 codes 60, 70 and 80 two
// levels, in part 33 codes 21 to 23 one level. The change stays in the conversation's state.
TEST(VoskConversation, TheLastChoiceOfALevelMovesUp) {
	struct Case {
		int16 room;
		uint8 code;
		bool alone;    // the only choice offered
		uint8 action;  // the record's action afterwards (3: moves nowhere)
		int level;     // the level then shown
	};
	const Case cases[] = {
		{ 331, 21, true, 2, 2 }, { 330, 22, true, 2, 2 }, { 331, 23, true, 2, 2 },
		{ 331, 20, true, 3, 3 }, { 331, 24, true, 3, 3 }, { 331, 21, false, 3, 3 },
		{ 211, 21, true, 3, 3 }, { 61, 22, true, 3, 3 },
		{ 211, 60, true, 4, 1 }, { 211, 70, true, 4, 1 }, { 211, 80, true, 4, 1 },
		{ 211, 61, true, 3, 3 }, { 211, 70, false, 3, 3 }, { 331, 60, true, 3, 3 },
	};
	for (const Case &c : cases) {
		DialogueWriter w;
		w.choice(3, 1, 1, { 1, 2, 3, 1, 0, c.code }).question(1, "Last one", "");
		if (!c.alone)
			w.choice(3, 1, 2, { 1, 1, 3, 1, 0, 0 });
		ConversationRig r(w);
		FixtureEngine &e = r.e();
		e._currentPart = c.room;
		e.loadDialogueData(kConversation);
		e._gameState.dialogueChoiceStart = 3;
		e._gameState.dialogueChoiceCount = 1;
		e._dialogueResumed = 1;
		r.talk({ 1 });
		EXPECT_EQ(r.record(3, 1, 1)[0], 0) << c.room << " code " << (int)c.code;
		EXPECT_EQ(r.record(3, 1, 1)[2], c.action) << c.room << " code " << (int)c.code;
		EXPECT_EQ(e._gameState.dialogueChoiceStart, c.level) << c.room << " code " << (int)c.code;
		EXPECT_EQ(e._gameState.dialogueChoiceCount, c.action == 3 ? 1 : 2) << c.room << " code " << (int)c.code;
	}
}

TEST(VoskConversation, AQuitDuringThePickLeavesTheConversationOpen) {
	ConversationRig r;
	FixtureEngine &e = r.e();
	r.host().events().addQuit(r.host().millis() + 300);
	e.loadDialogueData(kConversation);
	e.handleDialogue(200, 60, 63, 0, 0, true, 7);
	EXPECT_TRUE(e._quitRequested);
	EXPECT_EQ(e._gameState.activeDialogue, 7);
	EXPECT_FALSE(e._dialogueEnded);
}

} // End of anonymous namespace
