// Room 32, the office floor: the elevator, a janitor with his cleaning cart once the Merrifest
// is over, and the plungers he gives up for the old donuts. Room 33's memo is picked up through
// this room's handler.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r32_flags
const byte kMemoTaken = 0x01;
const byte kPlungersTaken = 0x02;
const byte kJanitorEating = 0x04;
// _merrifestListFlags2
const byte kMerrifestOver = 0x08;

const int kElevator = 340;
const int kClosedDoor = 341;
const int kJanitor = 342;
const int kPlungersInRoom = 343;
const int kCart = 344;
const int kOffice = 346;
const int kOtherDoor = 347;
// Room 33 tests the taken bit of this memo as a literal 0x01 in _r32_flags, so kMemoTaken and that
// literal must stay equal.
const int kMemoInRoom = 349;
const int kComputer = 350;
const int kCharts = 351;

const int kOldDonuts = 41;
const int kPlungers = 45;
const int kMemo = 61;

} // End of anonymous namespace

void GameLogic::r32_refreshRoomBackground() {
	// Until the Merrifest is over the room gets the closed door and returns here, before any
	// animation is started. Code that leaves the room therefore can't assume the animations are
	// running.
	if (!(_merrifestListFlags2 & kMerrifestOver)) {
		_engine->drawRoomImageToBackground("cdoor.pcx", 13, 65);
		_engine->fillRoomMaskArea(0, 0, 33, 149, true);
		return;
	}
	_engine->moveObjectToNowhere(kClosedDoor);
	_engine->moveObjectToRoom(kOffice, 32);
	_engine->moveObjectToRoom(kJanitor, 32);
	_engine->moveObjectToRoom(kCart, 32);
	// The cart has to be drawn first, because noplunge.pcx is laid over part of it.
	_engine->drawRoomImageToBackground("cart.pcx", 269, 82);
	if (_r32_flags & kPlungersTaken)
		_engine->drawRoomImageToBackground("noplunge.pcx", 293, 94);
	r32_initRoomAnimations();
}

void GameLogic::r32_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "jan", 3);
	// Slots 0 to 2 hold the "jan" sprites and 3 to 6 the "jeat" ones; r32_updateRoomAnimations
	// relies on this split.
	_engine->loadAnimationSpriteRange(3, "jeat", 4);
	_engine->setAnimationTimer(0, 1200, 0);
	_engine->setAnimationTimer(1, 800, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r32_updateRoomAnimations() {
	if (_r32_flags & kJanitorEating) {
		// The counter cycles through the four eating sprites in order: a counter of 6 gives 3 + 6
		// % 4 = 5.
		if (_engine->isAnimationTimerExpired(1))
			_engine->drawAnimationSprite(3 + _engine->getAnimationTimerCounter(1) % 4, 262, 83);
	} else if (_engine->isAnimationTimerExpired(0)) {
		_engine->drawAnimationSprite(_engine->getRandom(3), 263, 84);
	}
}

void GameLogic::r32_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r32_handleVerbPickUp() {
	// -1 means the handler has done the work itself and 0 that it has nothing for this object.
	switch (_engine->_objectNumber) {
	case kPlungersInRoom:
		_engine->pickupObject(kPlungersInRoom, _r32_flags, kPlungersTaken, kPlungers);
		return -1;
	case kMemoInRoom:
		r32_pickUpMemo();
		return -1;
	case kComputer:
		return 36;
	case kCharts:
		return 31;
	default:
		return 0;
	}
}

void GameLogic::r32_pickUpMemo() {
	_engine->pickupObject(kMemoInRoom, _r32_flags, kMemoTaken, kMemo);
	_engine->displayText("c04", 167, 0, -1, -1, 0);
	_engine->_isTextVisible = false;
	_engine->waitSeconds(3);
	_engine->refreshActors();
	_engine->displayText("c04", 168, 0, -1, -1, 0);
	_engine->_isTextVisible = false;
	_engine->waitSeconds(3);
	_engine->refreshActors();
	// The two toggles around the third text cancel out, so the player ends with the actor he began
	// with.
	_engine->toggleActor();
	_engine->displayText("c04", 169, 0, -1, -1, 0);
	_engine->_isTextVisible = false;
	_engine->waitSeconds(3);
	_engine->toggleActor();
	_engine->refreshActors();
}

int GameLogic::r32_handleVerbUse() {
	if (_engine->_objectNumber != kElevator)
		return 0;
	_engine->setBexelPosition(149, 80);
	_engine->setFennickPosition(152, 87);
	// With the door still closed no animations were started, hence the check.
	if (_engine->_roomAnimationsActive)
		r32_uninitRoomAnimations();
	_engine->changeRoom(11);
	return -1;
}

int GameLogic::r32_handleVerbOpen() {
	return _engine->_objectNumber == kClosedDoor || _engine->_objectNumber == kOtherDoor ? 12 : 0;
}

void GameLogic::r32_handleVerbTalkTo() {
	// Clearing the first slot up front means that every early return leaves no choices behind.
	_engine->_dialogChoices[0] = -1;
	if (_engine->_objectNumber != kJanitor)
		return;
	if (_r32_flags & kJanitorEating) {
		_engine->displayTextLines("c04", 419, -1, -1, 1);
		return;
	}
	// The idle sprites would draw over the talking picture, so they stop here; choice 406 or the
	// room event starts them again.
	r32_uninitRoomAnimations();
	_engine->drawRoomImageToBackground("jtalk1.pcx", 262, 84);
	_engine->setDialogChoices(402, 403, 404, 405, 406);
}

bool GameLogic::r32_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	// Every output starts at -1, the value for unused. True keeps the dialog going, while the
	// cases that hand control back to the room set kStateRoom and return false.
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	switch (line) {
	case 402:
	case 405:
		// 402 gives reply 437 and 405 gives 440.
		reply1 = line + 35;
		break;
	case 403:
		reply1 = 438;
		_engine->setDialogChoices(407, 408, 409, 410, -1);
		break;
	case 404:
		reply1 = 439;
		// Choice 411, which leads to the trade, is offered only while the old donuts are in the
		// inventory; otherwise 415 takes its place.
		_engine->setDialogChoices(_engine->getObjectRoom(kOldDonuts) == kRoomInventory ? 411 : 415, 416, 417, 418, -1);
		break;
	case 406:
		r32_initRoomAnimations();
		_engine->_gameState = kStateRoom;
		return false;
	case 407:
	case 408:
	case 409:
	case 410:
	case 415:
		// 407 to 410 give replies 441 to 444 and 415 gives 449, and the main choices come back.
		reply1 = line + 34;
		_engine->setDialogChoices(402, 403, 404, 405, 406);
		break;
	case 411:
		reply1 = 445;
		_engine->setDialogChoices(412, 413, 414, -1, -1);
		break;
	case 412:
		reply1 = 446;
		break;
	case 413:
		reply1 = 447;
		// This choice closes the deal. The reply and its position are still filled in although the
		// result is false, and the swap itself is left to r32_handleRoomEvent.
		_engine->_roomEventNum = 1;
		_engine->_gameState = kStateRoom;
		textX = 200;
		textY = 30;
		return false;
	case 414:
		reply1 = 448;
		_engine->setDialogChoices(402, 403, 404, 405, 406);
		break;
	case 416:
		reply1 = 442;
		_engine->setDialogChoices(402, 403, 404, 405, 406);
		break;
	case 417:
	case 418:
		reply1 = line + 33;
		_engine->setDialogChoices(402, 403, 404, 405, 406);
		break;
	default:
		return false;
	}
	textX = 200;
	textY = 30;
	return true;
}

void GameLogic::r32_handleRoomEvent() {
	// The janitor takes the old donuts and leaves his plungers.
	_engine->moveObjectToNowhere(kOldDonuts);
	_engine->refreshInventory(true);
	_engine->moveObjectToRoom(kPlungersInRoom, 32);
	// From here on r32_updateRoomAnimations shows the eating sprites and r32_handleVerbTalkTo no
	// longer opens a dialog, so the trade can't be repeated.
	_r32_flags |= kJanitorEating;
	r32_initRoomAnimations();
}

} // End of namespace Frellington
