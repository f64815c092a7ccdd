// Room 4, the office with the toy castle: the boss hands over business cards once the ad is
// done, and the castle's gate, cheese, chain and shade set up the mouse shot out of the tube
// that gets the ad done.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The gate, cheese and two chain bits build up one by one and are cleared together by
// r4_useTubeWithShade. The two crouching bits are set and cleared again within that method.
enum {
	kOfficeCardsReceived = 0x01,
	kOfficeGateOpen = 0x02,
	kOfficeCheeseIn = 0x04,
	kOfficeChainDrumstickSide = 0x08,
	kOfficeChainShadeSide = 0x10,
	kOfficeBexelCrouching = 0x20,
	kOfficeFennickCrouching = 0x40
};

// _merrifestListFlags1: the ad is done; _merrifestListFlags2: the Merrifest has taken place.
const byte kChecklistAdDone = 0x08;
const byte kMerrifestHeld = 0x08;

const int kDrumstick = 38;
const int kTube = 49;
const int kChain = 54;
const int kJawbreakers = 63;
const int kBusinessCards = 76;
const int kCheesePizza = 77;

// The chain is two objects: kChain while it is carried, kPlacedChain once an end hangs in the
// room. r4_handleVerbUse tests for both, so the second end can be attached after the first.
const int kPlacedChain = 135;

} // End of anonymous namespace

void GameLogic::r4_refreshRoomBackground() {
	if (!_engine->_roomAnimationsActive)
		r4_initRoomAnimations();
	if (_r4_flags & kOfficeGateOpen)
		_engine->drawRoomImageToBackground("opengate.pcx", 223, 49);
	if (_r4_flags & kOfficeCheeseIn)
		_engine->drawRoomImageToBackground("cheesein.pcx", 226, 61);
	if (_r4_flags & (kOfficeChainDrumstickSide | kOfficeChainShadeSide)) {
		// The letters stand for cheese, drumstick side and shade side, in that order. With the
		// cheese in and just the drumstick side hooked, the name is "ycchainu.pcx".
		const Common::String chain = Common::String::format("%c%cchain%c.pcx", (_r4_flags & kOfficeCheeseIn) ? 'y' : 'n',
		                                                    (_r4_flags & kOfficeChainDrumstickSide) ? 'c' : 'u',
		                                                    (_r4_flags & kOfficeChainShadeSide) ? 'c' : 'u');
		_engine->drawRoomImageToBackground(chain.c_str(), 224, 57);
	}
	if (_r4_flags & kOfficeBexelCrouching)
		_engine->drawRoomImageToBackground("wcrouch.pcx", 163, 53);
	else if (_r4_flags & kOfficeFennickCrouching)
		_engine->drawRoomImageToBackground("gcrouch.pcx", 163, 53);
}

void GameLogic::r4_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "bktalk", 2);
	_engine->loadAnimationSpriteRange(2, "bkarm", 2);
	_engine->setAnimationTimer(0, 700, 0);
	_engine->setAnimationTimer(1, 800, 0);
	_engine->setAnimationTimer(2, 200, 0);
	_engine->setAnimationTimer(3, 300, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r4_updateRoomAnimations() {
	// At most one sprite is drawn per call. A timer that has run out but misses its random draw
	// lets the next test be tried, and a random number is drawn just for a timer that has run out.
	if (_engine->isAnimationTimerExpired(0) && _engine->getRandom(10) <= 2)
		_engine->drawAnimationSprite(1, 8, 48);
	else if (_engine->isAnimationTimerExpired(1) && _engine->getRandom(10) <= 7)
		_engine->drawAnimationSprite(0, 8, 48);
	else if (_engine->isAnimationTimerExpired(2) && _engine->getRandom(10) == 0)
		_engine->drawAnimationSprite(3, 11, 67);
	else if (_engine->isAnimationTimerExpired(3) && _engine->getRandom(10) <= 1)
		_engine->drawAnimationSprite(2, 11, 67);
}

void GameLogic::r4_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r4_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 130:
		return 33;
	case 138:
		return 8;
	case 139:
		return 32;
	case 141:
		return 22;
	default:
		return 0;
	}
}

// Returns -1 where the action has been carried out here in full and 0 where nothing matched. A
// positive number can also follow a finished action, as 57 does once the gate is open.
int GameLogic::r4_handleVerbUse() {
	const int first = _engine->_firstObjectNumber;
	switch (_engine->_objectNumber) {
	case 130:
		r4_uninitRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case 134:
		if (first == kChain) {
			r4_useChainWithObject(true, false);
			return -1;
		}
		if (first == kPlacedChain) {
			r4_useChainWithObject(true, true);
			return -1;
		}
		return 0;
	case 136:
		if (first == kDrumstick) {
			r4_useDrumstickWithCastleDoor();
			return 57;
		}
		return 0;
	case 138:
		return 35;
	case 139:
		if (first == kCheesePizza) {
			r4_useCheesePizzaWithCastle();
			return 58;
		}
		return 37;
	case 140:
		if (first == kChain) {
			r4_useChainWithObject(false, true);
			return -1;
		}
		if (first == kPlacedChain) {
			r4_useChainWithObject(true, true);
			return -1;
		}
		if (first == kTube)
			return r4_useTubeWithShade();
		return 0;
	case 141:
		return 24;
	case 142:
	case 143:
	case 144:
		return 36;
	default:
		return 0;
	}
}

void GameLogic::r4_giveBusinessCards() {
	// Both callers, r4_handleVerbTalkTo and dialog choice 288, can come here again after the cards
	// have changed hands. This return keeps the text and the move from being repeated.
	if (_r4_flags & kOfficeCardsReceived)
		return;
	_engine->displayTextLines("c04r", 246, 200, 20, 2);
	_r4_flags |= kOfficeCardsReceived;
	_engine->moveObjectToRoom(kBusinessCards, kRoomInventory);
	_engine->refreshInventory(true);
}

void GameLogic::r4_handleVerbTalkTo() {
	if (_engine->_objectNumber != 137)
		return;
	// The Merrifest is tested first, so its line is shown whatever the ad's flag says.
	if (_merrifestListFlags2 & kMerrifestHeld) {
		_engine->displayTextLines("c04r2", 43, 200, 20, 1);
	} else if (!(_merrifestListFlags1 & kChecklistAdDone)) {
		_engine->setDialogChoices(285, 286, 287, 288, -1);
	} else {
		_engine->displayTextLines("c04r", 251, 200, 20, 1);
		r4_giveBusinessCards();
	}
}

int GameLogic::r4_handleVerbOpen() {
	if (_engine->_objectNumber != 136)
		return 0;
	// The gate is animated without setting kOfficeGateOpen, so r4_refreshRoomBackground still
	// draws no open gate. It takes the drumstick to set that bit.
	_engine->playAnimation("opencg", 0, 4, 223, 49, 0, 100);
	return 3;
}

bool GameLogic::r4_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	switch (_engine->_selectedDialogChoice) {
	case 285:
		reply1 = 242;
		reply2 = 243;
		break;
	case 286:
	case 287:
		reply1 = 244;
		reply2 = 245;
		break;
	case 288:
		// The cards bring their own text, so this choice leaves the reply numbers and the text
		// position at -1. If the cards were received before, it just returns to the room.
		r4_giveBusinessCards();
		_engine->loadRoomBackground();
		_engine->_gameState = kStateRoom;
		break;
	default:
		break;
	}
	if (reply1 != -1) {
		textX = 200;
		textY = 20;
	}
	return false;
}

void GameLogic::r4_useDrumstickWithCastleDoor() {
	// The flag has to be set before the background is loaded, because r4_refreshRoomBackground
	// chooses its pictures by it. Object 134, which takes the chain, replaces the closed door 136.
	_r4_flags |= kOfficeGateOpen;
	_engine->moveObjectToNowhere(136);
	_engine->moveObjectToNowhere(kDrumstick);
	_engine->moveObjectToRoom(134, 4);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

void GameLogic::r4_useCheesePizzaWithCastle() {
	_r4_flags |= kOfficeCheeseIn;
	_engine->moveObjectToNowhere(kCheesePizza);
	_engine->moveObjectToRoom(133, 4);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

// Bits are added, not replaced, so two calls can hook the chain one end at a time: 0x08 and then
// 0x10 make 0x18. The second call repeats the object moves.
void GameLogic::r4_useChainWithObject(bool drumstickSide, bool shadeSide) {
	if (drumstickSide)
		_r4_flags |= kOfficeChainDrumstickSide;
	if (shadeSide)
		_r4_flags |= kOfficeChainShadeSide;
	_engine->moveObjectToNowhere(kChain);
	_engine->moveObjectToRoom(kPlacedChain, 4);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

int GameLogic::r4_useTubeWithShade() {
	if (_engine->getObjectRoom(kJawbreakers) != kRoomInventory)
		return 59;
	const byte puzzle = kOfficeCheeseIn | kOfficeChainDrumstickSide | kOfficeChainShadeSide | kOfficeGateOpen;
	// The mask is 0x1E and every bit of it must be set. Gate, cheese and the drumstick side alone
	// give 0x0E, so the answer is 61.
	if ((_r4_flags & puzzle) != puzzle)
		return 61;
	_engine->walkTo(162, 46, 1, -1, -1);
	int savedX;
	if (_engine->isActorBexel()) {
		_r4_flags |= kOfficeBexelCrouching;
		// The position is read after the walk, so the actor reappears at the spot by the castle.
		// An x of -1 takes him off the screen while the crouching picture stands in for him.
		savedX = _engine->_bexelX;
		_engine->_bexelX = -1;
	} else {
		_r4_flags |= kOfficeFennickCrouching;
		savedX = _engine->_fennickX;
		_engine->_fennickX = -1;
	}
	_engine->displayTextLines("c03", 62, -1, -1, 1);
	_engine->loadRoomBackground();
	_engine->waitSeconds(2);
	// The bits must be gone before the last background load, or the crouching picture would be
	// drawn beside the returned actor.
	_r4_flags &= ~(kOfficeBexelCrouching | kOfficeFennickCrouching);
	_engine->playAnimation("mouse", 0, 7, 212, 61, 0, 100);
	_engine->playAnimation("shoot", 0, 14, 187, 29, 0, 100);
	if (_engine->isActorBexel())
		_engine->_bexelX = savedX;
	else
		_engine->_fennickX = savedX;
	for (int object : { kJawbreakers, kPlacedChain, 140, 134, 133 })
		_engine->moveObjectToNowhere(object);
	for (int object : { 136, 131, 132 })
		_engine->moveObjectToRoom(object, 4);
	// Clearing the mask takes gate, cheese and chain out of the picture but keeps
	// kOfficeCardsReceived, so the cards are not handed out twice.
	_r4_flags &= ~puzzle;
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
	// Leaves the aftermath of the shot to r4_handleRoomEvent.
	_engine->_roomEventNum = 1;
	return 60;
}

void GameLogic::r4_handleRoomEvent() {
	_engine->changeRoom(_engine->_currentRoomNumber);
	_engine->displayTextLines("c04r", 248, 200, 20, 3);
	_engine->displayTextLines("c04", 289, -1, -1, 1);
	setMerrifestStatus(1);
}

} // End of namespace Frellington
