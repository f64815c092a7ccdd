// Room 17, the guards' hall in the sewers: four right answers to the guards' questions beam the
// actors up to room 37, and coming back from there beams them in again.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// Set outside this room's code and cleared in r17_handleRoomEvent3, so that one return plays the
// beam once.
const byte kBackFromShaft = 0x20; // _r37_flags

const int kPassCard = 60;

const int kReplyX = 70, kReplyY = 30;

// The right answer to each of the four questions.
const int kRightAnswers[4] = { 315, 317, 322, 324 };
const int kQuestionCount = 4;

} // End of anonymous namespace

void GameLogic::r17_refreshRoomBackground() {
	_engine->drawRoomImageToBackgroundTransparent("guard1", 49, 79);
	_engine->drawRoomImageToBackgroundTransparent("guard2", 112, 79);
	// Event 3 beams the actors in, event 1 has the guards call them. _r17_eventFlag is set only
	// while event 3 reloads the background; without the test that reload would schedule event 1.
	if (!_r17_eventFlag)
		_engine->_roomEventNum = (_r37_flags & kBackFromShaft) ? 3 : 1;
}

int GameLogic::r17_handleVerbUse() {
	if (_engine->_objectNumber != 386)
		return 0;
	// No places are set here: r24_refreshRoomBackground puts the actors at the opening that was
	// stored in _r24_mazeRoomNumber when they left the maze.
	_engine->changeRoom(24);
	return -1;
}

void GameLogic::r17_handleVerbTalkTo() {
	_engine->_dialogChoices[0] = -1;
	if (_engine->_objectNumber == 387 || _engine->_objectNumber == 388)
		_engine->setDialogChoices(300, 301, 302, 303, -1);
}

void GameLogic::r17_handleRoomEvent1() {
	_engine->displayTextLines("c04r", 297, kReplyX, kReplyY, 1);
	_engine->walkTo(71, 118, 4, 90, 118);
	_engine->setDialogChoices(300, 301, 302, 303, -1);
	_engine->startDialog();
}

// Scheduled by r17_handleDialogSelect after four right answers. The walk ends where
// r17_handleRoomEvent3 later sets the actors down, so both beams fit the same picture place.
void GameLogic::r17_handleRoomEvent2() {
	_engine->walkTo(71, 117, 0, 90, 117);
	_engine->playSound("ss13.snd", 0);
	_engine->playAnimation("beam", 0, 13, 62, 51, 0, 150);
	_engine->changeRoom(37);
}

void GameLogic::r17_handleRoomEvent3() {
	_engine->playSound("ss13.snd", 0);
	// The beam of event 2 backwards: a count of -13 from frame 12 ends at frame 0.
	_engine->playAnimation("beam", 12, -13, 62, 51, 0, 150);
	_r37_flags &= ~kBackFromShaft;
	_engine->setBexelPosition(71, 117);
	_engine->setFennickPosition(90, 117);
	_r17_eventFlag = true;
	_engine->loadRoomBackground();
	_r17_eventFlag = false;
}

bool GameLogic::r17_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	// Counts before the switch, so the answer to the fourth question is already included when the
	// total is tested below.
	for (int answer : kRightAnswers)
		if (choice == answer)
			_r17_dialogCount++;
	bool again = true;
	switch (choice) {
	case 300:
		reply1 = 298;
		break;
	case 302:
		reply1 = 299;
		break;
	case 301:
		_engine->displayTextLines("c04r", 300, kReplyX, kReplyY, 1);
		// Without the card the dialogue ends here and the questions are never reached.
		if (_engine->getObjectRoom(kPassCard) == kRoomInventory) {
			_engine->displayTextLines("c04", 305, -1, -1, 1);
			_engine->setDialogChoices(306, 307, 308, 309, -1);
			reply1 = 301;
			reply2 = 302;
		} else {
			_engine->displayTextLines("c04", 304, -1, -1, 1);
			_engine->_gameState = kStateRoom;
			again = false;
		}
		break;
	case 303:
	case 311:
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 306:
	case 307:
	case 308:
	case 309:
		_engine->setDialogChoices(310, 311, -1, -1, -1);
		// Each new round starts from zero, before the first question can be answered.
		_r17_dialogCount = 0;
		reply1 = 303;
		reply2 = 304;
		break;
	case 310:
		_engine->setDialogChoices(312, 313, 314, 315, -1);
		reply1 = 305;
		reply2 = 306;
		break;
	case 312:
	case 313:
	case 314:
	case 315:
		// A right and a wrong answer lead to the same next question; only the counter knows the
		// difference.
		_engine->setDialogChoices(316, 317, 318, 319, -1);
		reply1 = 307;
		reply2 = 308;
		reply3 = 309;
		break;
	case 316:
	case 317:
	case 318:
	case 319:
		_engine->setDialogChoices(320, 321, 322, 323, -1);
		reply1 = 310;
		reply2 = 311;
		break;
	case 320:
	case 321:
	case 322:
	case 323:
		_engine->setDialogChoices(324, 325, 326, 327, -1);
		reply1 = 312;
		reply2 = 313;
		break;
	case 324:
	case 325:
	case 326:
	case 327:
		// 315, 317, 322 and 324 make four and schedule the beam. With 316 in place of 317 the
		// count is three, and the guards give reply 314 instead.
		if (_r17_dialogCount == kQuestionCount) {
			_engine->_roomEventNum = 2;
			reply1 = 315;
			reply2 = 316;
		} else {
			reply1 = 314;
		}
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	default:
		again = false;
		break;
	}
	if (reply1 != -1) {
		textX = kReplyX;
		textY = kReplyY;
	}
	return again;
}

} // End of namespace Frellington
