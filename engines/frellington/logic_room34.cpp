// Room 34, the locker room: a man with a towel stands in front of the locker that holds the
// pass card; a lunch box can be swapped for it.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r34_flags
const byte kPassCardOut = 0x01;
const byte kLockerOpen = 0x02;
// The two item flags have opposite senses: one marks the card as gone, the other the box as
// present. With all flags clear the locker is closed, holds the pass card and has no lunch box.
const byte kLunchBoxIn = 0x08;

const int kExit = 354;
const int kMan = 355;
const int kPassCardInLocker = 356;
const int kLunchBoxInLocker = 357;
const int kLocker = 358;

const int kPassCard = 60;
const int kLunchBox = 65;

} // End of anonymous namespace

void GameLogic::r34_refreshRoomBackground() {
	// Once the pass card is out the man is gone and the locker can be reached. A refresh while the
	// animations are running also comes this way, so they are not started a second time.
	if ((_r34_flags & kPassCardOut) || _engine->_roomAnimationsActive) {
		_engine->moveObjectToNowhere(kMan);
		_engine->moveObjectToRoom(kLocker, 34);
	} else {
		_engine->drawRoomImageToBackground("towel0.pcx", 198, 68);
		r34_initRoomAnimations();
	}
	if (!(_r34_flags & kLockerOpen))
		return;
	// The open locker goes down first and its contents are drawn over it. The two items are tested
	// separately, so both can be inside at once.
	_engine->drawRoomImageToBackground("openlckr.pcx", 95, 60);
	if (_r34_flags & kLunchBoxIn) {
		_engine->drawRoomImageToBackground("lunchbox.pcx", 96, 87);
		_engine->moveObjectToRoom(kLunchBoxInLocker, 34);
	} else {
		_engine->moveObjectToNowhere(kLunchBoxInLocker);
	}
	if (_r34_flags & kPassCardOut) {
		_engine->moveObjectToNowhere(kPassCardInLocker);
	} else {
		_engine->drawRoomImageToBackground("passcard.pcx", 98, 74);
		_engine->moveObjectToRoom(kPassCardInLocker, 34);
	}
}

void GameLogic::r34_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "towel", 4);
	_engine->setAnimationTimer(0, 2500, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r34_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getRandom(4), 198, 68);
}

void GameLogic::r34_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r34_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case kPassCardInLocker:
		// The flags must change before loadRoomBackground below, since r34_refreshRoomBackground
		// picks pictures and objects from them.
		_r34_flags |= kPassCardOut;
		_engine->moveObjectToRoom(kPassCard, kRoomInventory);
		break;
	case kLunchBoxInLocker:
		_r34_flags &= ~kLunchBoxIn;
		_engine->moveObjectToRoom(kLunchBox, kRoomInventory);
		break;
	default:
		return 0;
	}
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
	return -1;
}

int GameLogic::r34_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kExit:
		// The animations are not started when the pass card is already out, so there may be
		// nothing to stop.
		if (_engine->_roomAnimationsActive)
			r34_uninitRoomAnimations();
		_engine->changeRoom(24);
		return -1;
	case kLocker:
		if (_engine->_firstObjectNumber == kLunchBox) {
			_engine->moveObjectToNowhere(kLunchBox);
			_r34_flags |= kLunchBoxIn;
		} else if (_engine->_firstObjectNumber == kPassCard) {
			_engine->moveObjectToNowhere(kPassCard);
			// Putting the card back clears the flag, which undoes what r34_handleVerbPickUp did.
			_r34_flags &= ~kPassCardOut;
		} else {
			return 0;
		}
		_engine->refreshInventory(false);
		_engine->loadRoomBackground();
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r34_handleVerbOpen() {
	if (_engine->_objectNumber != kLocker)
		return 0;
	// 1 reports that the locker is already in the wanted state; r34_handleVerbClose answers the
	// same way for a closed one.
	if (_r34_flags & kLockerOpen)
		return 1;
	_r34_flags |= kLockerOpen;
	_engine->loadRoomBackground();
	return -1;
}

int GameLogic::r34_handleVerbClose() {
	if (_engine->_objectNumber != kLocker)
		return 0;
	if (!(_r34_flags & kLockerOpen))
		return 1;
	_r34_flags &= ~kLockerOpen;
	_engine->loadRoomBackground();
	return -1;
}

void GameLogic::r34_handleVerbTalkTo() {
	_engine->_dialogChoices[0] = -1;
	if (_engine->_objectNumber != kMan)
		return;
	_engine->playAnimation("mantalk", 0, 1, 198, 68, 0, 1);
	// The towel sprites share the position of the talking pictures, so they stay off during the
	// dialog until choice 295 restarts them.
	r34_uninitRoomAnimations();
	_engine->displayTextLines("c04r", 279, 275, 30, 1);
	// 294 replaces 293 only while the lunch box is carried.
	_engine->setDialogChoices(291, 292, _engine->getObjectRoom(kLunchBox) == kRoomInventory ? 294 : 293, 295, -1);
}

bool GameLogic::r34_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	switch (_engine->_selectedDialogChoice) {
	case 291:
		// Replies follow the choices at a distance of 11: 291 gives 280 and 294 gives 283.
		reply1 = 280;
		break;
	case 292:
		reply1 = 281;
		break;
	case 293:
		reply1 = 282;
		break;
	case 294:
		reply1 = 283;
		// Offering the lunch box is what puts the locker within reach while the pass card is still
		// inside.
		_engine->moveObjectToRoom(kLocker, 34);
		break;
	case 295:
		_engine->playAnimation("towel", 0, 1, 198, 68, 0, 1);
		r34_initRoomAnimations();
		_engine->_gameState = kStateRoom;
		return false;
	default:
		return false;
	}
	textX = 275;
	textY = 30;
	return true;
}

} // End of namespace Frellington
