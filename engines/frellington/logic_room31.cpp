// Room 31, the quiz show: the host runs a board of five categories of five questions; the player
// and two contestants buzz in after each question is read, right answers score by the question's
// row, the player's wrong ones cost as much. After 25 questions comes the final stage and the
// prize, the ticket to Rome, back on the stage of room 30.

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

#include "common/system.h"
#include "graphics/cursorman.h"

#include <string.h>

namespace Frellington {

namespace {

// _r31_flags
const byte kRulesExplained = 0x01;
const byte kOpeningDone = 0x02;
// _r30_flags
const byte kStageShowOver = 0x01;
// These two must keep the values that room 30 tests in its own refresh.
const byte kStageHostLeft = 0x04;

const int kBuzzer = 335;
const int kTicketToRome = 44;

const int kCategoryCount = 5;
const int kRowCount = 5;
const int kQuestionCount = kCategoryCount * kRowCount;

// Dialog lines of "c04".
const int kStartGameLine = 52;
const int kRulesAgainLine = 53;
// The three kinds fill 57 to 131 without a gap, so kNoAnswerLine at 132 directly follows and one
// range test covers every answer.
const int kFirstAnswerLine = 57;     // + kind * 25 + question; kind 0 is the right answer
const int kNoAnswerLine = 132;       // counts as a wrong answer
const int kQuestionAgainLine = 133;
const int kFirstQuestionLine = 134;  // + category * 5 + row
const int kCategoryDoneLine = 159;
const int kFirstFinalLine = 160;
const int kLastFinalLine = 163;

// Messages of "gms".
const int kFirstRightAnswerText = 25; // + question
const int kFirstPraiseText = 50;      // three of them
const int kWrongText = 53;

enum {
	kPlayer = 0,
	kPennet = 1,
	kSabry = 2,
	kHost = 3
};

const int kStarX[kCategoryCount] = { 45, 65, 87, 107, 129 };
// Indexed by the whole question number, five entries per category, whereas kStarX needs only the
// category.
const int kStarY[kQuestionCount] = { 27, 39, 50, 61, 74, 27, 39, 50, 62, 75, 26, 38, 50, 63, 76,
                                     26, 38, 50, 63, 76, 25, 38, 51, 64, 77 };

const struct {
	int x, y;
} kScorePositions[3] = { { 77, 130 }, { 215, 125 }, { 224, 135 } };

// The player's buzzer on the desk.
const Common::Rect kBuzzerArea(131, 107, 180, 128);

} // End of anonymous namespace

void GameLogic::r31_refreshRoomBackground() {
	if (!(_r31_flags & kOpeningDone))
		_engine->_roomEventNum = 1;
}

int GameLogic::r31_handleVerbUse() {
	if (_engine->_objectNumber != kBuzzer)
		return 0;
	r31_useBuzzer();
	return -1;
}

// Serves both the verb and the buzz during a question. The first press ever explains the rules and
// opens the start dialog; later ones only flash the buzzer and sound it.
void GameLogic::r31_useBuzzer() {
	_engine->drawRoomImageToScreen("buzzer.pcx", 131, 106);
	_engine->playSound("ss04.snd", 1);
	_engine->_screen->drawSurface(_engine->_backgroundSurface.get(), 0, 0);
	if (!(_r31_flags & kRulesExplained)) {
		r31_handleRoomEvent3();
		_r31_flags |= kRulesExplained;
	}
}

void GameLogic::r31_drawMBuzzer() {
	_engine->drawRoomImageToScreen("mbuzzer.pcx", 210, 61);
	_engine->waitSeconds(2);
	_engine->_screen->drawSurface(_engine->_backgroundSurface.get(), 0, 0);
}

void GameLogic::r31_drawDBuzzer() {
	_engine->drawRoomImageToScreen("dbuzzer.pcx", 247, 78);
	_engine->waitSeconds(2);
	_engine->_screen->drawSurface(_engine->_backgroundSurface.get(), 0, 0);
}

void GameLogic::r31_drawContestantBuzzer(int who) {
	if (who == kPennet)
		r31_drawMBuzzer();
	else
		r31_drawDBuzzer();
}

// Each figure talks forwards and then back to picture 0, its resting picture. For kPlayer there is
// no animation, but the text is still closed and the actors are redrawn.
void GameLogic::r31_playTalkAnim(int who) {
	switch (who) {
	case kPennet:
		_engine->playAnimation("mtalk", 1, 6, 240, 31, 0, 250);
		_engine->playAnimation("mtalk", 5, -6, 240, 31, 0, 250);
		break;
	case kSabry:
		_engine->playAnimation("dtalk", 1, 3, 286, 33, 0, 300);
		_engine->playAnimation("dtalk", 2, -3, 286, 33, 0, 300);
		break;
	case kHost:
		_engine->playAnimation("btalk", 1, 5, 180, 30, 0, 250);
		_engine->playAnimation("btalk", 4, -5, 180, 30, 0, 250);
		break;
	default:
		break;
	}
	_engine->_isTextVisible = false;
	_engine->refreshActors();
}

void GameLogic::r31_hostSays(const char *file, int message) {
	_engine->displayText(file, message, 0, 50, 10, 0);
	r31_playTalkAnim(kHost);
}

void GameLogic::r31_handleRoomEvent1() {
	_r31_flags |= kOpeningDone;
	// The show starts afresh; the board of an earlier game (before a restart or a load) stays
	// behind.
	memset(_r31_questionAsked, 0, sizeof(_r31_questionAsked));
	_r31_categoryIndex = _r31_questionIndex = _r31_correctChoice = 0;
	_r31_playerChoosing = false;
	// With a contestant as current player and nobody choosing, the first pass of event 4 lets a
	// contestant open the game.
	_r31_currentPlayer = kPennet;
	_r31_questionsCount = 0;
	_r31_scores[0] = _r31_scores[1] = _r31_scores[2] = 0;
	_engine->redrawInventory();
	r31_hostSays("c04r", 74);
	r31_drawMBuzzer();
	r31_drawDBuzzer();
}

void GameLogic::r31_handleRoomEvent2() {
	r31_hostSays("c04r", 81);
	r31_hostSays("c04r", 82);
	r31_displayCategories();
	r31_hostSays("c04r", 83);
	r31_handleRoomEvent4();
}

void GameLogic::r31_handleRoomEvent3() {
	for (int message = 75; message <= 80; message++)
		r31_hostSays("c04r", message);
	_engine->setDialogChoices(kStartGameLine, kRulesAgainLine, -1, -1, -1);
	_engine->startDialog();
}

// A picture that fails to load is skipped, though its three seconds still pass. Each surface is
// freed at the end of its scope, before the next one is loaded.
void GameLogic::r31_displayCategories() {
	CursorMan.showMouse(false);
	GxlArchive *archive = _engine->_roomGxl.get();
	{
		Common::ScopedPtr<QJSurface> picture(archive->loadRoomSurface("screen"));
		if (picture)
			_engine->drawSpiralEffect(picture.get(), 0, 0, 4, 4);
	}
	for (int i = 0; i < kCategoryCount; i++) {
		Common::ScopedPtr<QJSurface> picture(archive->loadRoomSurface(Common::String::format("cat%d", i).c_str()));
		if (picture)
			_engine->drawRandomEffect(picture.get(), 17, 61, 1, 1);
		_engine->waitSeconds(3);
	}
	_engine->loadRoomBackground();
	_engine->drawInterface(_engine->_verbNumber);
	CursorMan.showMouse(true);
}

// Questions of a category are asked strictly from the top row down, so this row is also the next
// one to ask. The result kRowCount means the category is used up and must not be used as a row.
int GameLogic::r31_firstUnaskedRow(int category) const {
	for (int row = 0; row < kRowCount; row++)
		if (!_r31_questionAsked[category * kRowCount + row])
			return row;
	return kRowCount;
}

// Runs round after round while contestants win, and returns when the player has to act in a
// dialog. r31_handleDialogSelect then schedules this event again, and _r31_playerChoosing tells
// whether the question has already been picked.
void GameLogic::r31_handleRoomEvent4() {
	for (;;) {
		// Besides ending the game, this check guarantees that the random pick below finds a
		// category with questions left and so comes to an end.
		bool boardLeft = false;
		for (int c = 0; c < kCategoryCount; c++)
			boardLeft = boardLeft || r31_firstUnaskedRow(c) != kRowCount;
		if (_r31_questionsCount > kQuestionCount - 1 || !boardLeft) {
			r31_runGlamdown();
			return;
		}
		if (!_r31_playerChoosing) {
			if (_r31_currentPlayer != kPlayer) {
				// A contestant picks a category that still has questions.
				int row;
				do {
					_r31_categoryIndex = _engine->getRandom(kCategoryCount);
					row = r31_firstUnaskedRow(_r31_categoryIndex);
				} while (row == kRowCount);
				_r31_questionIndex = row;
				_engine->displayText("c04", kFirstQuestionLine + _r31_categoryIndex * kRowCount + row, 0, 250, 10, 0);
				r31_playTalkAnim(_r31_currentPlayer);
			} else {
				// The player picks: the next question of each category, if any.
				int lines[kCategoryCount];
				for (int c = 0; c < kCategoryCount; c++) {
					const int row = r31_firstUnaskedRow(c);
					lines[c] = row == kRowCount ? kCategoryDoneLine : kFirstQuestionLine + c * kRowCount + row;
				}
				_engine->setDialogChoices(lines[0], lines[1], lines[2], lines[3], lines[4]);
				_engine->startDialog();
				_engine->drawRoomImageToBackground("dnorm.pcx", 287, 30);
				_engine->drawRoomImageToBackground("mtalk0.pcx", 240, 31);
				// On the next run this skips the picking, so that the category and row stored by
				// the dialog are used as they are.
				_r31_playerChoosing = true;
				return;
			}
		}

		// The host reads the question.
		_r31_playerChoosing = false;
		const int question = _r31_categoryIndex * kRowCount + _r31_questionIndex;
		_r31_questionAsked[question] = 1;
		_engine->drawRoomImageToBackground("star.pcx", kStarX[_r31_categoryIndex], kStarY[question]);
		// Cleared before the reading starts, so that an earlier click does not count as a buzz.
		_engine->_mouseClickButtons = 0;
		_engine->displayText("gms", question, 0, 50, 10, 0);
		_engine->playAnimation("rdcard", 0, 6, 155, 30, 0, 300);
		_engine->playAnimation("rdcard", 1, 5, 155, 30, 0, 300);
		_engine->playAnimation("rdcard", 5, -6, 155, 30, 0, 300);
		_r31_questionsCount++;
		_engine->_isTextVisible = false;
		_engine->refreshActors();

		// The buzz window: the board goes on when it closes, so it is a scene's wait (no game is
		// loaded under it). It is timed on the game's clock: the host's menu opened in it takes
		// none of the player's time.
		OSystem *system = g_system;
		// The window lasts from 200 to 1499 ms, checked in steps of 50 ms.
		const uint32 deadline = _engine->getUnpausedMillis() + 200 + _engine->getRandom(1300);
		{
			const FrellingtonEngine::SceneWait wait(*_engine);
			while (_engine->millisUntil(deadline) > 0 && _engine->_mouseClickButtons == 0 && !_engine->shouldQuit()) {
				_engine->updateEvents();
				system->updateScreen();
				system->delayMillis(50);
			}
		}
		// Any click ends the wait, but only one on the buzzer wins the question. A click elsewhere
		// hands it to a contestant at once. The rectangle excludes its right and bottom edges, so
		// x runs from 131 to 179.
		if (_engine->_mouseClickButtons != 0 && kBuzzerArea.contains(_engine->_mouseClickX, _engine->_mouseClickY)) {
			_r31_currentPlayer = kPlayer;
			r31_useBuzzer();
			// These two pictures stay in the background until dnorm.pcx and mtalk0.pcx are drawn
			// over them at the same places, after a wrong answer, at the player's next pick or at
			// the end of the game.
			_engine->drawRoomImageToBackground("dlook.pcx", 287, 30);
			_engine->drawRoomImageToBackground("mlook.pcx", 240, 31);
			r31_buildQuestionDialogChoices(_r31_categoryIndex, _r31_questionIndex);
			return;
		}
		// The wait also ends on quitting, and then no contestant may be given the points.
		if (_engine->shouldQuit())
			return;

		// A contestant is faster.
		_r31_currentPlayer = 1 + _engine->getRandom(2);
		r31_drawContestantBuzzer(_r31_currentPlayer);
		_engine->displayText("gms", kFirstRightAnswerText + question, 0, 250, 10, 0);
		r31_playTalkAnim(_r31_currentPlayer);
		r31_correctAnswerSelected();
	}
}

// Offers the right answer and two wrong ones in random order, between the request to repeat the
// question and the refusal to answer. For question 13 the lines are 70 for the right one and 95
// and 120 for the others; _r31_correctChoice keeps the 70 for the comparison later.
void GameLogic::r31_buildQuestionDialogChoices(int category, int row) {
	int kinds[3];
	kinds[0] = _engine->getRandom(3);
	int others[2], n = 0;
	for (int kind = 0; kind < 3; kind++)
		if (kind != kinds[0])
			others[n++] = kind;
	// The first kind is drawn from three and the order of the other two by this draw, so each of
	// the six orders can come up.
	const int pick = _engine->getRandom(2);
	kinds[1] = others[pick];
	kinds[2] = others[1 - pick];
	int lines[3];
	for (int i = 0; i < 3; i++) {
		lines[i] = kFirstAnswerLine + kinds[i] * kQuestionCount + category * kRowCount + row;
		if (kinds[i] == 0)
			_r31_correctChoice = lines[i];
	}
	_engine->setDialogChoices(kQuestionAgainLine, lines[0], lines[1], lines[2], kNoAnswerLine);
	_engine->startDialog();
}

// Credits _r31_currentPlayer, who must be set beforehand, with 10 points for row 0 up to 50 for
// row 4.
void GameLogic::r31_correctAnswerSelected() {
	_engine->displayText("gms", kFirstPraiseText + _engine->getRandom(3), 0, 100, 10, 0);
	r31_playTalkAnim(kHost);
	if (_r31_currentPlayer >= 0 && _r31_currentPlayer < 3)
		_r31_scores[_r31_currentPlayer] += (_r31_questionIndex + 1) * 10;
	r31_drawCurrentPlayerScore();
}

void GameLogic::r31_wrongAnswerSelected() {
	_engine->drawRoomImageToBackground("dnorm.pcx", 287, 30);
	_engine->drawRoomImageToBackground("mtalk0.pcx", 240, 31);
	r31_hostSays("gms", kWrongText);
	// The score never drops below zero: 20 points less 30 for row 2 leaves 0.
	_r31_scores[kPlayer] = MAX<int32>(_r31_scores[kPlayer] - (_r31_questionIndex + 1) * 10, 0);
	// Has to come before the change of current player below, since it draws the score of whoever
	// is current.
	r31_drawCurrentPlayerScore();
	// The points go to a contestant, who has the answer.
	_r31_currentPlayer = 1 + _engine->getRandom(2);
	r31_drawContestantBuzzer(_r31_currentPlayer);
	_engine->displayText("gms", kFirstRightAnswerText + _r31_categoryIndex * kRowCount + _r31_questionIndex, 0, 250, 10, 0);
	r31_playTalkAnim(_r31_currentPlayer);
	r31_correctAnswerSelected();
}

// Draws three digits, 5 pixels apart, into the background so that they outlast the next redraw. A
// question pays out once, so a score cannot exceed 5 * 150 = 750 and three digits are enough.
void GameLogic::r31_drawCurrentPlayerScore() {
	if (_r31_currentPlayer < 0 || _r31_currentPlayer >= 3)
		return;
	const int x = kScorePositions[_r31_currentPlayer].x, y = kScorePositions[_r31_currentPlayer].y;
	const int score = _r31_scores[_r31_currentPlayer];
	QJSurface *background = _engine->_backgroundSurface.get();
	const auto digit = [&](int d, int at) {
		_engine->drawRoomImageToBackground(Common::String::format("n%d.pcx", d % 10).c_str(), at, y);
	};
	// Leading places are blanked, not skipped: when the player falls from 100 to 60, the old 1
	// would otherwise remain.
	if (score >= 100)
		digit(score / 100, x);
	else
		background->fillRect(x, y, x + 3, y + 6, 0);
	if (score >= 10)
		digit((score % 100) / 10, x + 5);
	else
		background->fillRect(x + 5, y, x + 8, y + 6, 0);
	digit(score % 10, x + 10);
	_engine->refreshActors();
}

// The replies stay -1 and the result is false on every path, because the methods called here show
// the texts themselves. The line ranges do not overlap. kCategoryDoneLine matches none of them, so
// choosing a used-up category changes nothing.
bool GameLogic::r31_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	reply1 = reply2 = reply3 = -1;
	textX = 150;
	textY = 10;
	const int line = _engine->_selectedDialogChoice;
	if (line == kStartGameLine) {
		_engine->_gameState = kStateRoom;
		_engine->_roomEventNum = 2;
	} else if (line == kRulesAgainLine) {
		_engine->_roomEventNum = 3;
	} else if (line == kQuestionAgainLine) {
		// Repeats the text without scheduling an event, so the question remains open.
		_engine->displayTextLines("gms", _r31_categoryIndex * kRowCount + _r31_questionIndex, 50, 10, -6000);
	} else if (line >= kFirstFinalLine && line <= kLastFinalLine) {
		_engine->_roomEventNum = 5;
		_engine->_gameState = kStateRoom;
	} else if (line >= kFirstAnswerLine && line <= kNoAnswerLine) {
		// kNoAnswerLine can never equal the stored line, which lies between 57 and 81, and so
		// takes the wrong-answer path.
		if (line == _r31_correctChoice) {
			r31_correctAnswerSelected();
		} else {
			r31_wrongAnswerSelected();
			_engine->_gameState = kStateRoom;
		}
		_engine->_roomEventNum = 4;
	} else if (line >= kFirstQuestionLine && line < kFirstQuestionLine + kQuestionCount) {
		// Undoes the numbering of the picking lines: 147 less 134 is 13, hence row 3 of category
		// 2.
		_r31_questionIndex = (line - kFirstQuestionLine) % kRowCount;
		_r31_categoryIndex = (line - kFirstQuestionLine) / kRowCount;
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
	}
	return false;
}

// The closing talk does not look at the scores, and all four final lines lead to event 5, so the
// ending is the same whoever has won.
void GameLogic::r31_runGlamdown() {
	_engine->_gameState = kStateRoom;
	_engine->drawInterface(_engine->_verbNumber);
	_engine->drawRoomImageToBackground("dnorm.pcx", 287, 30);
	_engine->drawRoomImageToBackground("mtalk0.pcx", 240, 31);
	for (int message = 54; message <= 61; message++)
		r31_hostSays("gms", message);
	_engine->displayText("gms", 62, 0, 250, 10, 0);
	r31_playTalkAnim(kPennet);
	for (int message = 63; message <= 66; message++)
		r31_hostSays("gms", message);
	for (int message = 67; message <= 68; message++) {
		_engine->displayText("gms", message, 0, 250, 20, 0);
		r31_playTalkAnim(kSabry);
	}
	for (int message = 69; message <= 71; message++)
		r31_hostSays("gms", message);
	_engine->setDialogChoices(kFirstFinalLine, kFirstFinalLine + 1, kFirstFinalLine + 2, kLastFinalLine, -1);
	_engine->startDialog();
}

void GameLogic::r31_handleRoomEvent5() {
	r31_hostSays("gms", 72);
	r31_hostSays("gms", 73);
	_engine->_bexelX = -1;
	_engine->setFennickPosition(207, 143);
	_engine->changeRoom(30);
	_engine->displayTextLines("gms", 74, 50, 10, 9);
	_engine->playAnimation("wtosk", 0, 16, 160, 21, 0, 100);
	_engine->displayTextLines("gms", 83, 50, 10, 1);
	_engine->playAnimation("ltosk", 0, 6, 214, 21, 0, 120);
	_engine->moveObjectToRoom(kTicketToRome, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->setBexelPosition(237, 51);
	// Set ahead of the background load, which then draws the stage without the host.
	_r30_flags |= kStageHostLeft;
	_engine->loadRoomBackground();
	_engine->walkTo(230, 140, 0, _engine->_fennickX, _engine->_fennickY);
	_engine->displayText("c04", 164, 0, -1, -1, 0);
	_engine->waitSeconds(2);
	_engine->selectActorFennick();
	_engine->loadRoomBackground();
	_engine->displayText("c04", 165, 0, -1, -1, 0);
	_engine->selectActorBexel();
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->loadRoomBackground();
	// Waits until the last background load of the scene, because with this bit set room 30 no
	// longer draws the show.
	_r30_flags |= kStageShowOver;
	// Restarts the count that room 30 compares with its limit; an old high value would bring on
	// the Harlan cut-scene at the next visit.
	_engine->_roomChangeCount = 0;
	_engine->setBexelPosition(208, 75);
	_engine->setFennickPosition(203, 72);
	_engine->changeRoom(15);
}

} // End of namespace Frellington
