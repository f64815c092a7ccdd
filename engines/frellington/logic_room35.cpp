// Room 35, the jail: Liora is held in a cell. Talking to her, bringing the $50,000 and, once
// the plan is told, the set of keys frees her and sends the actors on to room 38.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r35_flags
const byte kLioraFreed = 0x01;
const byte kLioraTalkedTo = 0x02;
const byte kPlanTold = 0x04;
// _r38_flags
const byte kTrapRoomSeen = 0x01;

const int kExit = 360;
const int kLiora = 361;
const int kJailCells = 362;

const int kSetOfKeys = 42;
const int kMoney = 75;

} // End of anonymous namespace

bool GameLogic::r35_isCarried(int object) {
	return _engine->getObjectRoom(object) == kRoomInventory;
}

void GameLogic::r35_lioraSays(int message) {
	// The gestures play to their end before the text is shown, one message per call.
	_engine->playAnimationLoops("lior", 0, 2, 179, 68, 0, 100, 4);
	_engine->displayTextLines("c04r", message, 150, 20, 1);
}

void GameLogic::r35_refreshRoomBackground() {
	// She talks on every visit while she is in her cell; once freed she is in room 38.
	if (!(_r35_flags & kLioraFreed)) {
		_engine->drawRoomImageToBackground("lior1.pcx", 179, 68);
		// The event is raised again on each refresh until kLioraFreed is set.
		_engine->_roomEventNum = 1;
	}
}

void GameLogic::r35_talkToLiora() {
	// The state is busy while she speaks and the actors walk. Each way out of this method must set
	// kStateRoom or kStateDialog.
	_engine->_gameState = kStateBusy;
	if (!(_r35_flags & kLioraTalkedTo)) {
		// The introduction, messages 317 to 322, is given once; later visits start at message 342.
		_r35_flags |= kLioraTalkedTo;
		for (int message = 317; message <= 322; message++)
			r35_lioraSays(message);
		_engine->walkTo(217, 112, 5, 230, 115);
		_engine->setDialogChoices(328, 329, 330, -1, -1);
		_engine->startDialog();
		_engine->_gameState = kStateDialog;
		return;
	}
	r35_lioraSays(342);
	// Without the money a later visit ends after her one line. With it, the talk goes straight to
	// the plan choices.
	if (!r35_isCarried(kMoney)) {
		_engine->_gameState = kStateRoom;
		return;
	}
	_engine->walkTo(217, 112, 5, 230, 115);
	_engine->displayTextLines("c04", 339, -1, -1, 1);
	r35_lioraSays(335);
	r35_lioraSays(336);
	r35_setPlanChoices();
	_engine->startDialog();
	_engine->_gameState = kStateDialog;
}

void GameLogic::r35_setPlanChoices() {
	// Choice 338 needs both the keys in the inventory and room 38 already seen; otherwise its slot
	// is filled with -1.
	const bool keysOffered = r35_isCarried(kSetOfKeys) && (_r38_flags & kTrapRoomSeen);
	_engine->setDialogChoices(336, 337, keysOffered ? 338 : -1, -1, -1);
}

void GameLogic::r35_handleVerbTalkTo() {
	_engine->_dialogChoices[0] = -1;
	if (_engine->_objectNumber == kLiora)
		r35_talkToLiora();
}

int GameLogic::r35_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kExit:
		_engine->changeRoom(24);
		return -1;
	case kJailCells:
		if (_engine->_firstObjectNumber != kSetOfKeys)
			return 0;
		// Carrying the keys is not enough: kPlanTold is set only by choice 338, so until then she
		// just answers with a message.
		if (_r35_flags & kPlanTold)
			r35_useSetOfKeysWithJailCells();
		else
			_engine->displayTextLines("c04r", 329, 150, 20, 3);
		return 0;
	default:
		return 0;
	}
}

void GameLogic::r35_useSetOfKeysWithJailCells() {
	// Fennick's target is his current position, so only Bexel walks to the cell here.
	_engine->walkTo(179, 106, 4, _engine->_fennickX, _engine->_fennickY);
	_engine->waitSeconds(1);
	_engine->walkTo(217, 112, 5, 230, 115);
	_engine->playAnimation("liorgo", 0, 5, 166, 68, 0, 150);
	// This is set before the room changes, so that a later visit neither draws her nor raises the
	// talk event.
	_r35_flags |= kLioraFreed;
	_engine->moveObjectToNowhere(kLiora);
	_engine->displayTextLines("c04r", 343, 150, 20, 1);
	// The room 24 maze state is set here as well, although the actors go to room 38.
	_r24_mazePosition = 72;
	_r24_mazeRoomNumber = 5;
	_engine->changeRoom(38);
}

bool GameLogic::r35_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	bool again = true;
	switch (_engine->_selectedDialogChoice) {
	case 328:
	case 329:
	case 330:
		for (int message = 323; message <= 325; message++)
			r35_lioraSays(message);
		// All three opening choices lead to this same menu. It holds 333 when the money is carried
		// and 332 when it is not.
		_engine->setDialogChoices(331, r35_isCarried(kMoney) ? 333 : 332, 334, 335, 340);
		reply1 = 326;
		reply2 = 327;
		reply3 = 328;
		break;
	case 331:
		reply1 = 329;
		reply2 = 330;
		reply3 = 331;
		break;
	case 332:
		reply1 = 332;
		reply2 = 333;
		reply3 = 334;
		break;
	case 333:
		// Handing over the news of the money opens the same plan choices that r35_talkToLiora
		// offers on later visits.
		r35_setPlanChoices();
		reply1 = 335;
		reply2 = 336;
		break;
	case 334:
		reply1 = 337;
		break;
	case 335:
		reply1 = 338;
		break;
	case 336:
		reply1 = 339;
		reply2 = 340;
		break;
	case 337:
		reply1 = 96;
		_engine->_gameState = kStateRoom;
		// The closing reply still needs the text position set below, so the case clears the result
		// instead of returning at once.
		again = false;
		break;
	case 338:
		reply1 = 341;
		_r35_flags |= kPlanTold;
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 340:
		_engine->_gameState = kStateRoom;
		return false;
	default:
		return false;
	}
	textX = 150;
	textY = 20;
	return again;
}

} // End of namespace Frellington
