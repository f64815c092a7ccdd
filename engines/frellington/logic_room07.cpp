// Room 7, the street in front of the studio building with its billboard, protesters and drifting
// clouds; room 15, the reception behind its front door; room 16, the costume room behind one of
// its windows. The three rooms share the verb handlers; the reception has its own dialog and the
// costume room its own background.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

enum {
	kCostumeCapeTaken = 0x01,
	kCostumeHatTaken = 0x02,
	kStreetDoorOpen = 0x04
};

// _merrifestListFlags1: the ad is done (the billboard changes); _merrifestListFlags2: the
// Merrifest has taken place.
const byte kChecklistAdDone = 0x08;
const byte kMerrifestHeld = 0x08;
// _r30_flags: the stage show has begun, is over.
const byte kShowBegun = 0x01;
const byte kShowOver = 0x08;
// Room changes after the show has begun during which the reception keeps its back door shut.
const int kShowDoorShutChanges = 20;

const int kPotatoChip = 34;
const int kTopHat = 43;
const int kCape = 48;

const int kStreetFrontDoor = 162;
const int kFirstBillboard = 163;
const int kSecondBillboard = 164;
const int kProtesters = 166;

// The clouds come round after this many steps of one second.
const int kCloudCycle = 230;

} // End of anonymous namespace

void GameLogic::r7_refreshRoomBackground() {
	if (_merrifestListFlags1 & kChecklistAdDone) {
		_engine->drawRoomImageToBackground("bboard.pcx", 68, 39);
		_engine->moveObjectToRoom(kSecondBillboard, 7);
		_engine->moveObjectToNowhere(kFirstBillboard);
	}
	if (_r7_flags & kStreetDoorOpen)
		_engine->drawRoomImageToBackground("opendoor.pcx", 155, 73);
	if (_merrifestListFlags2 & kMerrifestHeld) {
		_engine->moveObjectToNowhere(kProtesters);
		return;
	}
	_engine->drawRoomImageToBackground("tolby0.pcx", 197, 68);
	_engine->moveObjectToRoom(kProtesters, 7);
	if (!_engine->_roomAnimationsActive)
		r7_initRoomAnimations();
}

void GameLogic::r16_refreshRoomBackground() {
	if (_r7_flags & kCostumeCapeTaken)
		_engine->drawRoomImageToBackground("nocape.pcx", 179, 58);
	if (_r7_flags & kCostumeHatTaken)
		_engine->drawRoomImageToBackground("nohat.pcx", 201, 59);
}

void GameLogic::r7_initRoomAnimations() {
	static const char *const kSprites[] = { "clouds.pcx", "bldg.pcx", "sky.pcx", "tolby0.pcx", "tolby1.pcx" };
	for (int i = 0; i < ARRAYSIZE(kSprites); i++)
		_engine->loadAnimationSprite(i, kSprites[i]);
	_engine->setAnimationTimer(0, 1000, _engine->getRandom(kCloudCycle));
	_engine->setAnimationTimer(1, 4000, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r7_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0)) {
		const int step = _engine->getAnimationTimerCounter(0) % kCloudCycle;
		_engine->drawAnimationSprite(2, 0, 0);
		_engine->drawAnimationSpriteTransparent(0, step - 125, 13);
		_engine->drawAnimationSpriteTransparent(1, 0, 13);
	}
	if (_engine->isAnimationTimerExpired(1))
		_engine->drawAnimationSprite(3 + _engine->getAnimationTimerCounter(1) % 2, 197, 68);
}

void GameLogic::r7_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

void GameLogic::r7_openCloseFrontDoor(bool open) {
	if (open) {
		_engine->drawActorReachObject(kStreetFrontDoor, 0);
		_r7_flags |= kStreetDoorOpen;
		_engine->waitMillis(500);
	} else {
		_engine->waitMillis(500);
		_r7_flags &= ~kStreetDoorOpen;
	}
	_engine->loadRoomBackground();
}

void GameLogic::r7_goToRoom(int room, int bexelX, int bexelY, int fennickX, int fennickY) {
	_engine->setBexelPosition(bexelX, bexelY);
	_engine->setFennickPosition(fennickX, fennickY);
	_engine->changeRoom(room);
}

int GameLogic::r7_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 162:
	case 240:
		return 8;
	case 163:
	case 164:
	case 167:
		return 16;
	case 166:
		return 55;
	case 168:
	case 238:
	case 254:
		return 14;
	case 169:
	case 170:
	case 247:
		return 7;
	case 237:
	case 243:
	case 248:
		return 17;
	case 239:
		return 24;
	case 241:
		return 22;
	case 242:
		return 21;
	case 244:
		return 20;
	case 245:
		return 23;
	case 246:
		return 19;
	case 251:
		_engine->pickupObject(251, _r7_flags, kCostumeCapeTaken, kCape);
		return 3;
	case 253:
		_engine->pickupObject(253, _r7_flags, kCostumeHatTaken, kTopHat);
		return 4;
	default:
		return 0;
	}
}

// Opening the doors and windows that lead somewhere goes through them, as using them does.
int GameLogic::r7_useOrOpenPassage() {
	switch (_engine->_objectNumber) {
	case kStreetFrontDoor:
		r7_openCloseFrontDoor(true);
		_engine->stopRoomAnimations();
		r7_goToRoom(15, 16, 110, 0, 110);
		return -1;
	case 168:
		_engine->stopRoomAnimations();
		r7_goToRoom(16, 206, 85, 227, 82);
		return -1;
	case 247:
		r7_goToRoom(7, 155, 105, 142, 105);
		r7_openCloseFrontDoor(false);
		return -1;
	case 254:
		r7_goToRoom(7, 89, 103, 100, 103);
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r7_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kStreetFrontDoor:
	case 168:
	case 247:
	case 254:
		return r7_useOrOpenPassage();
	case 165:
		_engine->stopRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case 166:
		return 70;
	case 243:
		if ((_r30_flags & kShowBegun) && !(_r30_flags & kShowOver) && _engine->_roomChangeCount <= kShowDoorShutChanges)
			return 11;
		r7_goToRoom(30, 230, 140, 207, 143);
		return -1;
	case 169:
	case 170:
	case 240:
	case 248:
		return 11;
	case 244:
		return 12;
	case 245:
		return 13;
	case 251:
	case 253:
		return 3;
	default:
		return 0;
	}
}

int GameLogic::r7_handleVerbOpen() {
	return r7_useOrOpenPassage();
}

int GameLogic::r7_handleVerbPush() {
	return _engine->_objectNumber == 165 ? 7 : 0;
}

void GameLogic::r7_handleVerbTalkTo() {
	_engine->_dialogChoices[0] = -1;
	switch (_engine->_objectNumber) {
	case kProtesters:
		_engine->displayTextLines("c04r", 258, 250, 20, 2);
		break;
	case 237:
		if (_merrifestListFlags2 & kMerrifestHeld)
			_engine->displayTextLines("c04r2", 43, 250, 20, 1);
		else
			_engine->setDialogChoices(54, _engine->getObjectRoom(kPotatoChip) == kRoomNowhere ? 55 : 56, -1, -1, -1);
		break;
	default:
		break;
	}
}

bool GameLogic::r15_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	switch (_engine->_selectedDialogChoice) {
	case 54:
		reply1 = 84;
		break;
	case 55:
		reply1 = 85;
		break;
	case 56:
		reply1 = 86;
		break;
	default:
		break;
	}
	if (reply1 != -1) {
		textX = 20;
		textY = 10;
	}
	_engine->_gameState = kStateRoom;
	return false;
}

} // End of namespace Frellington
