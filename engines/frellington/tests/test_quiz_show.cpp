#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/game_folder.h"
#include "fixtures/story_rooms.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

const byte kDigitColour = 200; // + digit
const byte kStar = 190;

class FrellingtonQuizShow : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		ASSERT_TRUE(writeMessages(*host, "gms", 84));
		ASSERT_TRUE(host->writeGameFile("ss04.snd", Bytes(90, 0x80).data(), 90));
		Common::Array<GxlMember> pictures;
		for (const char *name : { "buzzer", "mbuzzer", "dbuzzer", "dnorm", "mlook", "dlook", "screen" })
			pictures.push_back(solidPicture(name, 6, 6, 180));
		pictures.push_back(solidPicture("star", 4, 4, kStar));
		for (int i = 0; i < 5; i++)
			pictures.push_back(solidPicture(Common::String::format("cat%d", i), 6, 6, 181));
		for (int i = 0; i <= 6; i++)
			pictures.push_back(solidPicture(Common::String::format("mtalk%d", i), 6, 6, 182));
		for (int i = 0; i <= 3; i++)
			pictures.push_back(solidPicture(Common::String::format("dtalk%d", i), 6, 6, 183));
		for (int i = 0; i <= 5; i++) {
			pictures.push_back(solidPicture(Common::String::format("btalk%d", i), 6, 6, 184));
			pictures.push_back(solidPicture(Common::String::format("rdcard%d", i), 6, 6, 185));
		}
		for (int d = 0; d < 10; d++)
			pictures.push_back(solidPicture(Common::String::format("n%d", d), 4, 7, kDigitColour + d));
		writeRoomFiles(31, pictures);
		Common::Array<GxlMember> stage;
		for (int i = 0; i < 16; i++)
			stage.push_back(solidPicture(Common::String::format("wtosk%d", i), 6, 6, 186));
		for (int i = 0; i < 6; i++)
			stage.push_back(solidPicture(Common::String::format("ltosk%d", i), 6, 6, 187));
		writeRoomFiles(30, stage);
		writeRoomFiles(15, Common::Array<GxlMember>());
		onlyRooms({ 31 });
		// As the stage sends them: both actors out of the scene.
		engine->_bexelX = engine->_bexelY = engine->_fennickX = engine->_fennickY = -1;
	}
	// Into the show with the opening and the rules behind.
	void enterShow() {
		logic()._r31_flags = 0x03;
		enterRoom(31);
	}
	// In the show, the player has picked category 1's third question (the board's question 7).
	void enterShowWithThePlayersPick() {
		enterShow();
		logic()._r31_currentPlayer = 0;
		logic()._r31_playerChoosing = true;
		logic()._r31_categoryIndex = 1;
		logic()._r31_questionIndex = 2;
	}
	bool select(int line) {
		engine->_selectedDialogChoice = line;
		int x, y, r1, r2, r3;
		const bool again = logic().handleDialogSelect(x, y, r1, r2, r3);
		EXPECT_EQ(r1, -1) << line;
		EXPECT_EQ(x, 150) << line;
		EXPECT_EQ(y, 10) << line;
		return again;
	}
	int totalScore() const {
		return engine->_logic->_r31_scores[0] + engine->_logic->_r31_scores[1] + engine->_logic->_r31_scores[2];
	}
};

TEST_F(FrellingtonQuizShow, TheOpeningStartsABoardOfItsOwn) {
	// What a show of an earlier game left behind before a restart.
	for (int q = 0; q < 25; q++)
		logic()._r31_questionAsked[q] = 1;
	logic()._r31_questionsCount = 25;
	logic()._r31_scores[0] = 80;
	logic()._r31_scores[2] = 300;
	logic()._r31_currentPlayer = 0;
	logic()._r31_playerChoosing = true;
	enterRoom(31);
	runRoomEvent();
	for (int q = 0; q < 25; q++)
		EXPECT_EQ(logic()._r31_questionAsked[q], 0) << q;
	EXPECT_EQ(logic()._r31_questionsCount, 0);
	EXPECT_EQ(logic()._r31_scores[0] + logic()._r31_scores[1] + logic()._r31_scores[2], 0);
	EXPECT_EQ(logic()._r31_currentPlayer, 1);
	EXPECT_FALSE(logic()._r31_playerChoosing);
}

TEST_F(FrellingtonQuizShow, ABoardWithNothingLeftGoesToTheFinalStage) {
	enterShow();
	for (int q = 0; q < 25; q++)
		logic()._r31_questionAsked[q] = 1;
	logic()._r31_questionsCount = 12;
	logic()._r31_currentPlayer = 2;
	engine->_roomEventNum = 4;
	runRoomEvent();
	EXPECT_EQ(engine->_dialogChoices[0], 160);
	EXPECT_EQ(logic()._r31_questionsCount, 12);
}

TEST_F(FrellingtonQuizShow, TheOpeningRunsOnceAndTheFirstBuzzExplainsTheRules) {
	enterRoom(31);
	ASSERT_EQ(engine->_roomEventNum, 1);
	runRoomEvent();
	EXPECT_EQ(logic()._r31_flags, 0x02);
	EXPECT_EQ(engine->_currentText, "c04r line 74");
	enterRoom(31);
	EXPECT_EQ(engine->_roomEventNum, 0);

	engine->_objectNumber = 336;
	EXPECT_EQ(logic().handleVerbUse(), 0);
	engine->_objectNumber = 335;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(logic()._r31_flags, 0x03);
	EXPECT_EQ(engine->_currentText, "c04r line 80");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 52);
	EXPECT_EQ(engine->_dialogChoices[1], 53);
	EXPECT_EQ(engine->_dialogChoices[2], -1);
	// Later presses only buzz.
	engine->_gameState = kStateRoom;
	engine->_currentText.clear();
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_EQ(engine->_currentText, "");
}

TEST_F(FrellingtonQuizShow, DialogLinesOutsideTheAnswers) {
	const struct {
		int line;
		int gameState, event;
		int category, row;
		const char *text;
	} cases[] = {
		{ 52, kStateRoom, 2, 1, 3, "" },
		{ 53, kStateDialog, 3, 1, 3, "" },
		{ 133, kStateDialog, 0, 1, 3, "gms line 8" },
		{ 160, kStateRoom, 5, 1, 3, "" },
		{ 163, kStateRoom, 5, 1, 3, "" },
		{ 134, kStateRoom, 4, 0, 0, "" },
		{ 147, kStateRoom, 4, 2, 3, "" },
		{ 158, kStateRoom, 4, 4, 4, "" },
		{ 159, kStateDialog, 0, 1, 3, "" },
		{ 164, kStateDialog, 0, 1, 3, "" },
	};
	enterShow();
	for (const auto &c : cases) {
		logic()._r31_categoryIndex = 1;
		logic()._r31_questionIndex = 3;
		engine->setDialogChoices(133, 60, 85, 110, 132);
		engine->_gameState = kStateDialog;
		engine->_roomEventNum = 0;
		engine->_currentText.clear();
		EXPECT_FALSE(select(c.line)) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		EXPECT_EQ(logic()._r31_categoryIndex, c.category) << c.line;
		EXPECT_EQ(logic()._r31_questionIndex, c.row) << c.line;
		EXPECT_EQ(engine->_currentText, c.text) << c.line;
		// The answers on offer stay as they were.
		EXPECT_EQ(engine->_dialogChoices[1], 60) << c.line;
	}
}

TEST_F(FrellingtonQuizShow, ARightAnswerScoresTheRowsValue) {
	const struct {
		int row, before, after;
	} cases[] = { { 0, 0, 10 }, { 4, 20, 70 }, { 2, 990, 1020 } };
	enterShow();
	for (const auto &c : cases) {
		logic()._r31_categoryIndex = 3;
		logic()._r31_questionIndex = c.row;
		logic()._r31_currentPlayer = 0;
		logic()._r31_scores[0] = c.before;
		logic()._r31_scores[1] = logic()._r31_scores[2] = 0;
		logic()._r31_correctChoice = 57 + 15 + c.row;
		engine->_gameState = kStateDialog;
		engine->_roomEventNum = 0;
		select(57 + 15 + c.row);
		EXPECT_EQ(logic()._r31_scores[0], c.after) << c.row;
		EXPECT_EQ(logic()._r31_scores[1] + logic()._r31_scores[2], 0) << c.row;
		EXPECT_EQ(logic()._r31_currentPlayer, 0) << c.row;
		EXPECT_EQ(engine->_roomEventNum, 4) << c.row;
		EXPECT_EQ(engine->_gameState, kStateDialog) << c.row;
	}
}

TEST_F(FrellingtonQuizShow, AWrongAnswerCostsThePlayerButNeverBelowNothing) {
	const struct {
		int line, row, before, after;
	} cases[] = {
		{ 82 + 12, 2, 100, 70 }, // a wrong kind
		{ 107 + 12, 2, 30, 0 },  // exactly to nothing
		{ 82 + 14, 4, 30, 0 },   // would go below
		{ 132, 0, 0, 0 },        // no answer counts as wrong
	};
	enterShow();
	for (const auto &c : cases) {
		logic()._r31_categoryIndex = 2;
		logic()._r31_questionIndex = c.row;
		logic()._r31_currentPlayer = 0;
		logic()._r31_scores[0] = c.before;
		logic()._r31_scores[1] = logic()._r31_scores[2] = 0;
		logic()._r31_correctChoice = 57 + 10 + c.row;
		engine->_gameState = kStateDialog;
		engine->_roomEventNum = 0;
		select(c.line);
		EXPECT_EQ(logic()._r31_scores[0], c.after) << c.line;
		// The question's points go to the contestant who then answers.
		EXPECT_EQ(logic()._r31_scores[1] + logic()._r31_scores[2], (c.row + 1) * 10) << c.line;
		EXPECT_EQ(logic()._r31_scores[logic()._r31_currentPlayer], (c.row + 1) * 10) << c.line;
		EXPECT_NE(logic()._r31_currentPlayer, 0) << c.line;
		// The host's praise for the contestant ends the step.
		EXPECT_TRUE(engine->_currentText == "gms line 50" || engine->_currentText == "gms line 51" ||
		            engine->_currentText == "gms line 52")
		    << c.line << " " << engine->_currentText.c_str();
		EXPECT_EQ(engine->_roomEventNum, 4) << c.line;
		EXPECT_EQ(engine->_gameState, kStateRoom) << c.line;
	}
}

TEST_F(FrellingtonQuizShow, TheThreeAnswersComeInEveryOrderWithExactlyOneRight) {
	enterShow();
	Common::Array<Common::String> orders;
	for (int i = 0; i < 60; i++) {
		logic().r31_buildQuestionDialogChoices(4, 1);
		const int *d = engine->_dialogChoices;
		EXPECT_EQ(d[0], 133);
		EXPECT_EQ(d[4], 132);
		int answers[3] = { d[1], d[2], d[3] };
		std::sort(answers, answers + 3);
		EXPECT_EQ(answers[0], 57 + 21);
		EXPECT_EQ(answers[1], 82 + 21);
		EXPECT_EQ(answers[2], 107 + 21);
		EXPECT_EQ(logic()._r31_correctChoice, 78);
		const Common::String order = Common::String::format("%d %d %d", d[1], d[2], d[3]);
		if (std::find(orders.begin(), orders.end(), order) == orders.end())
			orders.push_back(order);
	}
	EXPECT_EQ(orders.size(), 6u);
}

TEST_F(FrellingtonQuizShow, ScoresBlankTheirEmptyDigitsInsteadOfLeadingZeros) {
	const struct {
		int player, score;
		int hundreds, tens, units; // digit drawn, -1 blank
	} cases[] = {
		{ 0, 0, -1, -1, 0 }, { 0, 10, -1, 1, 0 }, { 0, 40, -1, 4, 0 }, { 1, 150, 1, 5, 0 }, { 2, 7, -1, -1, 7 }, { 1, 100, 1, 0, 0 },
	};
	const struct {
		int x, y;
	} at[3] = { { 77, 130 }, { 215, 125 }, { 224, 135 } };
	enterShow();
	for (const auto &c : cases) {
		engine->_backgroundSurface->fillRect(at[c.player].x, at[c.player].y, at[c.player].x + 14, at[c.player].y + 7, 9);
		logic()._r31_currentPlayer = c.player;
		logic()._r31_scores[c.player] = c.score;
		logic().r31_drawCurrentPlayerScore();
		const int x = at[c.player].x, y = at[c.player].y;
		EXPECT_EQ(background(x, y), c.hundreds < 0 ? 0 : kDigitColour + c.hundreds) << c.score;
		EXPECT_EQ(background(x + 2, y + 5), c.hundreds < 0 ? 0 : kDigitColour + c.hundreds) << c.score;
		EXPECT_EQ(background(x + 5, y), c.tens < 0 ? 0 : kDigitColour + c.tens) << c.score;
		EXPECT_EQ(background(x + 7, y + 5), c.tens < 0 ? 0 : kDigitColour + c.tens) << c.score;
		EXPECT_EQ(background(x + 10, y), kDigitColour + c.units) << c.score;
		// The blank cells are three by six.
		if (c.hundreds < 0) {
			EXPECT_EQ(background(x + 3, y), 9) << c.score;
			EXPECT_EQ(background(x, y + 6), 9) << c.score;
		}
	}
}

TEST_F(FrellingtonQuizShow, ThePlayerChoosesFromTheNextQuestionOfEachCategory) {
	enterShow();
	for (int row = 0; row < 5; row++)
		logic()._r31_questionAsked[2 * 5 + row] = 1;
	logic()._r31_questionAsked[0] = logic()._r31_questionAsked[1] = 1;
	logic()._r31_questionAsked[4 * 5 + 0] = 1;
	logic()._r31_currentPlayer = 0;
	logic()._r31_playerChoosing = false;
	logic()._r31_questionsCount = 8;
	engine->_roomEventNum = 4;
	runRoomEvent();
	EXPECT_TRUE(logic()._r31_playerChoosing);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	const int expected[5] = { 136, 139, 159, 149, 155 };
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(engine->_dialogChoices[i], expected[i]) << i;
	// The emptied category does nothing when picked; another one is read next.
	EXPECT_FALSE(select(159));
	EXPECT_EQ(engine->_roomEventNum, 0);
	select(149);
	EXPECT_EQ(logic()._r31_categoryIndex, 3);
	EXPECT_EQ(logic()._r31_questionIndex, 0);
	EXPECT_EQ(engine->_roomEventNum, 4);
}

TEST_F(FrellingtonQuizShow, PressingTheBuzzerInTheWindowGivesThePlayerTheAnswers) {
	enterShowWithThePlayersPick();
	// The press comes while the host reads the card.
	host->events().addClick(host->millis() + 500, 150, 115);
	engine->_roomEventNum = 4;
	runRoomEvent();
	EXPECT_EQ(logic()._r31_currentPlayer, 0);
	EXPECT_FALSE(logic()._r31_playerChoosing);
	EXPECT_EQ(logic()._r31_questionAsked[7], 1);
	EXPECT_EQ(logic()._r31_questionsCount, 1);
	EXPECT_EQ(background(65, 50), kStar);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 133);
	EXPECT_EQ(engine->_dialogChoices[4], 132);
	EXPECT_EQ(logic()._r31_correctChoice, 64);
	EXPECT_EQ(totalScore(), 0);
}

// The host's menu opened as the buzzer's window opens and read for 3 s (longer than any window)
// takes none of the window's time: a press just after it closes still buzzes the player in.
TEST_F(FrellingtonQuizShow, TheBuzzersWindowStandsStillWhileTheHostsMenuIsOpen) {
	enterShowWithThePlayersPick();
	// The player's menu key, looked at every 10 ms: the menu opens at the first look once the
	// card is read (the board counts the question just before the window opens).
	struct Player {
		FrellingtonEngine *engine;
		GameLogic *logic;
		Testing::TestHost *host;
		bool opened = false;
		static void menuKey(void *refCon) {
			Player *p = (Player *)refCon;
			if (p->opened || p->logic->_r31_questionsCount != 1)
				return;
			p->opened = true;
			p->engine->openMainMenuDialog();
			p->host->events().addClick(p->host->millis() + 60, 150, 115);
		}
	} player;
	player.engine = engine.get();
	player.logic = &logic();
	player.host = host.get();
	const uint32 start = host->millis();
	for (uint32 at = 0; at < 8000; at += 10) {
		Backends::ScriptEvent ev;
		ev.atMillis = start + at;
		ev.type = Common::EVENT_MAINMENU;
		host->events().add(ev);
	}
	g_system->getEventManager()->setMainMenuHandler(&Player::menuKey, &player);
	{
		Testing::HeldDialogs menu(host->system(), 3000);
		engine->_roomEventNum = 4;
		runRoomEvent();
		EXPECT_EQ(menu.held, 1u);
	}
	g_system->getEventManager()->setMainMenuHandler(nullptr, nullptr);
	EXPECT_TRUE(player.opened);
	EXPECT_EQ(logic()._r31_currentPlayer, 0);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 133);
	EXPECT_EQ(engine->_dialogChoices[4], 132);
}

TEST_F(FrellingtonQuizShow, WithoutThePlayerTheContestantsPlayTheBoardToTheFinalStage) {
	enterShow();
	// The last four questions are left; a press outside the buzzer only ends a window early.
	for (int q = 0; q < 21; q++)
		logic()._r31_questionAsked[q] = 1;
	logic()._r31_questionsCount = 21;
	logic()._r31_currentPlayer = 1;
	host->events().addClick(host->millis() + 6000, 20, 20);
	engine->_roomEventNum = 4;
	runRoomEvent();
	EXPECT_EQ(logic()._r31_questionsCount, 25);
	for (int q = 0; q < 25; q++)
		EXPECT_EQ(logic()._r31_questionAsked[q], 1) << q;
	// Category 4's rows 1 to 4: 20 + 30 + 40 + 50 points, all the contestants'.
	EXPECT_EQ(logic()._r31_scores[0], 0);
	EXPECT_EQ(logic()._r31_scores[1] + logic()._r31_scores[2], 140);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 160);
	EXPECT_EQ(engine->_dialogChoices[3], 163);
	EXPECT_EQ(engine->_dialogChoices[4], -1);
	EXPECT_EQ(engine->_currentText, "gms line 71");
}

// The host's menu can open at any moment the board plays: while the host reads a card, in the
// buzzer's window and while a contestant answers. No game is saved or loaded there: the board
// goes on when the window closes, over whatever was loaded, and a save would not hold its place.
TEST_F(FrellingtonQuizShow, NoGameIsSavedOrLoadedWhileTheBoardPlays) {
	const struct {
		const char *name;
		bool press;
	} cases[] = { { "the player buzzes in", true }, { "nobody presses", false } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		enterShow();
		logic()._r31_currentPlayer = 0;
		logic()._r31_playerChoosing = true;
		logic()._r31_categoryIndex = 1;
		logic()._r31_questionIndex = 2;
		// Question 7 is the board's last.
		for (int q = 0; q < 25; q++)
			logic()._r31_questionAsked[q] = q != 7;
		logic()._r31_questionsCount = 24;
		ASSERT_TRUE(engine->canLoadGameStateCurrently());
		ASSERT_TRUE(engine->canSaveGameStateCurrently());
		if (c.press)
			host->events().addClick(host->millis() + 500, 150, 115);
		{
			HostMenuWatch watch(*host, *engine, 8000);
			engine->_roomEventNum = 4;
			runRoomEvent();
			EXPECT_GT(watch.opened, 0);
			EXPECT_EQ(watch.saveable, 0);
			EXPECT_EQ(watch.loadable, 0);
		}
		host->events().clear();
		EXPECT_EQ(logic()._r31_questionAsked[7], 1);
	}
}

TEST_F(FrellingtonQuizShow, BuzzingInAndClickingAWrongAnswerCostsThePlayerDownToNothing) {
	enterShow();
	for (int q = 0; q < 25; q++)
		logic()._r31_questionAsked[q] = 1;
	logic()._r31_questionAsked[24] = 0;
	logic()._r31_questionsCount = 24;
	logic()._r31_scores[0] = 20;
	logic()._r31_currentPlayer = 0;
	logic()._r31_playerChoosing = false;
	const auto click = [&](int x, int y) {
		host->events().addClick(host->millis(), x, y);
		engine->mainLoopPass();
	};
	// The player's turn: the categories, the last one with its last question.
	engine->_roomEventNum = 4;
	engine->mainLoopPass();
	ASSERT_EQ(engine->_gameState, kStateDialog);
	ASSERT_EQ(engine->_dialogChoices[4], 158);
	// The choice is read out in the same pass; the player presses the buzzer while it is read.
	host->events().addClick(host->millis() + 1000, 150, 115);
	click(100, 151 + 4 * 9 + 4);
	ASSERT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(logic()._r31_questionAsked[24], 1);
	ASSERT_EQ(logic()._r31_currentPlayer, 0);
	int wrongLine = 1;
	while (engine->_dialogChoices[wrongLine] == logic()._r31_correctChoice)
		wrongLine++;
	click(100, 151 + wrongLine * 9 + 4);
	// 50 points off 20 leave nothing; the contestant who answers has them.
	EXPECT_EQ(logic()._r31_scores[0], 0);
	EXPECT_EQ(logic()._r31_scores[1] + logic()._r31_scores[2], 50);
	// That was the last question: the final stage follows.
	EXPECT_EQ(engine->_dialogChoices[0], 160);
	EXPECT_EQ(engine->_gameState, kStateDialog);
}

TEST_F(FrellingtonQuizShow, ThePrizeIsTheTicketToRomeBackOnTheStage) {
	enterShow();
	logic()._r30_flags = 0x02;
	engine->selectActorBexel();
	engine->_roomChangeCount = 7;
	engine->_roomEventNum = 5;
	runRoomEvent();
	EXPECT_EQ(engine->getObjectRoom(44), kRoomInventory);
	EXPECT_EQ(logic()._r30_flags, 0x07);
	EXPECT_EQ(engine->_currentRoomNumber, 15);
	EXPECT_EQ(engine->_roomChangeCount, 1);
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_EQ(engine->_bexelX, 208);
	EXPECT_EQ(engine->_bexelY, 75);
	EXPECT_EQ(engine->_fennickX, 203);
	EXPECT_EQ(engine->_fennickY, 72);
	EXPECT_EQ(engine->_currentText, "c04 line 165");
}

} // End of anonymous namespace
