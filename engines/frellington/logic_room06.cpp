// Room 6, the front yard of a house: a dog guards the rope, the rope over the porch beam and the
// hockey stick make a seat that hoists Fennick up to Marva's window, and a knock at the front
// door brings out the man of the house.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The rope, seat and Fennick bits are set in that order while the hoist is built, and
// r6_handleRoomEvent2 takes them back in reverse. The bits for the dog, the taken rope and the
// answered door stay set once they are.
enum {
	kYardDogFed = 0x01,
	kYardRopeTaken = 0x02,
	kYardRopeOnBeam = 0x04,
	kYardSeatRigged = 0x08,
	kYardFennickSeated = 0x10,
	kYardSecondGreeting = 0x20, // never set by the game; only the knock looks at it
	kYardDoorAnswered = 0x40
};

const int kHockeyStick = 33;
const int kLuckySausage = 39;
const int kRope = 74;

const int kYardDog = 154;
// The rope goes through three objects: kYardRope beside the dog, kRope in the inventory and
// kHangingRope on the beam.
const int kYardRope = 155;
const int kHangingRope = 157;
const int kYardSeat = 158;

// The window scene's replies stand at the window, the man's at the door.
const int kWindowTextX = 160, kWindowTextY = 10;
const int kDoorTextX = 100, kDoorTextY = 60;

} // End of anonymous namespace

void GameLogic::r6_blockDogArea() {
	_engine->fillRoomMaskArea(65, 110, 106, 124, false);
	// This rectangle overlaps the one before it, roughly from x 96 to 106, and the later fill
	// decides there. Swapping the two calls would change the mask.
	_engine->fillRoomMaskArea(96, 111, 125, 123, true);
}

void GameLogic::r6_refreshRoomBackground() {
	if (!(_r6_flags & kYardDogFed)) {
		_engine->drawRoomImageToBackground("sitdog0.pcx", 49, 111);
		r6_blockDogArea();
	}
	if (_r6_flags & kYardRopeTaken)
		_engine->drawRoomImageToBackground("norope.pcx", 49, 111);
	if (_r6_flags & kYardRopeOnBeam)
		_engine->drawRoomImageToBackground("throw5.pcx", 142, 37);
	// The seat goes over the rope and Fennick over the seat, so these pictures must be drawn in
	// this order.
	if (_r6_flags & kYardSeatRigged)
		_engine->drawRoomImageToBackground("seat.pcx", 148, 84);
	if (_r6_flags & kYardFennickSeated)
		_engine->drawRoomImageToBackground("sitfennick.pcx", 151, 83);
	if (!_engine->_roomAnimationsActive)
		r6_initRoomAnimations();
}

void GameLogic::r6_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "sitdog", 3);
	_engine->setAnimationTimer(0, 500, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r6_updateRoomAnimations() {
	// The timer may still be running after the dog has been fed; without this test the sitting dog
	// would be drawn back into the yard.
	if (_r6_flags & kYardDogFed)
		return;
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 3, 49, 111);
}

void GameLogic::r6_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r6_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 151:
	case 159:
		return 56;
	case kYardDog:
		return 53;
	case kYardRope:
		_engine->pickupObject(kYardRope, _r6_flags, kYardRopeTaken, kRope);
		return -1;
	case 160:
	case 161:
		return 29;
	default:
		return 0;
	}
}

int GameLogic::r6_handleVerbUse() {
	const int first = _engine->_firstObjectNumber;
	switch (_engine->_objectNumber) {
	case 150:
		_engine->stopRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case kYardDog:
		return 67;
	case 156:
		if (first != kRope)
			return 7;
		r6_useRopeWithBeam();
		return -1;
	case kHangingRope:
		if (first != kHockeyStick)
			return 52;
		r6_useHockeyStickWithRope();
		return -1;
	case kYardSeat:
		// Only Fennick can take the seat, which leaves Bexel to pull the rope in
		// r6_handleVerbPull.
		if (_engine->isActorBexel())
			return 53;
		r6_useSeat();
		return -1;
	case 159:
		return 71;
	default:
		return 0;
	}
}

// r6_pullRope relies on these tests: it starts with Fennick on the seat and Bexel as the active
// actor. An empty seat answers 3, and Fennick trying to hoist himself answers 4.
int GameLogic::r6_handleVerbPull() {
	if (_engine->_objectNumber != kHangingRope)
		return 0;
	if (!(_r6_flags & kYardFennickSeated))
		return 3;
	if (_engine->isActorFennick())
		return 4;
	r6_pullRope();
	return -1;
}

int GameLogic::r6_handleVerbGive() {
	if (_engine->_objectNumber == kYardDog && _engine->_firstObjectNumber == kLuckySausage) {
		r6_giveLuckySausageToDog();
		return -1;
	}
	return 0;
}

int GameLogic::r6_handleVerbOpen() {
	switch (_engine->_objectNumber) {
	case 151:
		// The knock is answered later by r6_handleRoomEvent3; the number returned here belongs to
		// the opening itself.
		_engine->_roomEventNum = 3;
		return 2;
	case 153:
		return 9;
	case kYardDog:
		return 7;
	case 160:
		return 10;
	case 161:
		return 11;
	default:
		return 0;
	}
}

void GameLogic::r6_giveLuckySausageToDog() {
	// Set before the animation, so that an update of the room animations meanwhile draws no
	// sitting dog.
	_r6_flags |= kYardDogFed;
	_engine->drawActorReachObject(kYardDog, 0);
	_engine->playAnimation("wdog", 0, 9, 64, 111, 0, 150);
	_engine->moveObjectToNowhere(kYardDog);
	// Putting the rope into the room as an object is what lets r6_handleVerbPickUp take it.
	_engine->moveObjectToRoom(kYardRope, 6);
	_engine->moveObjectToNowhere(kLuckySausage);
	_engine->refreshInventory(true);
	r6_blockDogArea();
}

void GameLogic::r6_useRopeWithBeam() {
	// Fennick goes under the beam, to (165, 99), whoever throws. A walk of the active actor to
	// where he already stands moves nobody, so when Bexel throws, Fennick is the one walked
	// there, with Bexel keeping his place.
	if (_engine->isActorBexel()) {
		_engine->selectActorFennick();
		_engine->walkTo(165, 99, _engine->_actorDirection, _engine->_bexelX, _engine->_bexelY);
		_engine->selectActorBexel();
	} else {
		_engine->walkTo(165, 99, _engine->_actorDirection, _engine->_fennickX, _engine->_fennickY);
	}
	_r6_flags |= kYardRopeOnBeam;
	_engine->playAnimation("throw", 0, 6, 142, 37, 0, 100);
	_engine->moveObjectToRoom(kHangingRope, 6);
	_engine->moveObjectToNowhere(kRope);
	_engine->refreshInventory(true);
}

void GameLogic::r6_useHockeyStickWithRope() {
	_r6_flags |= kYardSeatRigged;
	_engine->moveObjectToRoom(kYardSeat, 6);
	// The seat replaces the hanging rope as the object to use, so the rope cannot be pulled until
	// Fennick sits down.
	_engine->moveObjectToNowhere(kHangingRope);
	_engine->moveObjectToNowhere(kHockeyStick);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

void GameLogic::r6_useSeat() {
	_r6_flags |= kYardFennickSeated;
	// The seat picture shows him from now on.
	_engine->_fennickX = -1;
	_engine->moveObjectToNowhere(kYardSeat);
	// The rope object comes back in place of the seat, because pulling it is the next step.
	_engine->moveObjectToRoom(kHangingRope, 6);
	_engine->loadRoomBackground();
}

void GameLogic::r6_pullRope() {
	_engine->playAnimation("raiseg", 0, 13, 133, 46, 0, 150);
	// Both actors are off the screen from here on; r6_handleRoomEvent2 gives them their positions
	// back.
	_engine->_bexelX = -1;
	_engine->playAnimationLoops("knock", 0, 2, 148, 61, 0, 100, 5);
	_engine->waitSeconds(1);
	// Fennick is the active actor for the whole talk at the window, until r6_handleRoomEvent2
	// selects Bexel again.
	_engine->selectActorFennick();
	_engine->playAnimation("marva", 0, 5, 143, 55, 0, 100);
	_engine->displayText("c04r", 138, 0, kWindowTextX, kWindowTextY, 0);
	_engine->playAnimationLoops("marva", 4, 2, 143, 55, 0, 100, 5);
	_engine->waitSeconds(2);
	_engine->setDialogChoices(202, 203, 204, -1, -1);
	_engine->startDialog();
}

// Choices 202 to 214 belong to the window and those from 218 on to the front door. The follow-up
// is left in _roomEventNum: 1 and 2 continue the window scene, 4 ends the one at the door.
bool GameLogic::r6_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	bool again = false;
	switch (choice) {
	case 202:
		_engine->setDialogChoices(205, 206, 207, -1, -1);
		reply1 = 139;
		reply2 = 140;
		again = true;
		break;
	case 203:
		_engine->setDialogChoices(211, 212, 213, 214, -1);
		reply1 = 141;
		again = true;
		break;
	case 204:
		reply1 = 142;
		again = true;
		break;
	case 205:
	case 206:
	case 207:
		_engine->_roomEventNum = 1;
		// Choice 205 gives reply 143, 206 gives 144 and 207 gives 145.
		reply1 = choice - 62;
		break;
	case 211:
	case 212:
	case 213:
	case 214:
		_engine->_gameState = kStateRoom;
		_engine->_roomEventNum = 2;
		reply1 = 146;
		break;
	case 218:
	case 219:
	case 220:
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
		reply1 = 155;
		reply2 = 156;
		reply3 = 157;
		break;
	case 222:
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
		break;
	default:
		break;
	}
	if (reply1 != -1) {
		// 214 is the last window choice, so 214 is answered at (160, 10) and 218 at (100, 60).
		textX = choice > 214 ? kDoorTextX : kWindowTextX;
		textY = choice > 214 ? kDoorTextY : kWindowTextY;
	}
	return again;
}

void GameLogic::r6_handleRoomEvent1() {
	_engine->displayTextLines("c04", 208, -1, -1, 3);
	_engine->playAnimationLoops("marva", 4, 2, 143, 55, 0, 100, 4);
	_engine->displayTextLines("c04r", 141, kWindowTextX, kWindowTextY, 1);
	// These are the choices that 203 offers directly, so both branches of the talk meet here and
	// go on to r6_handleRoomEvent2.
	_engine->setDialogChoices(211, 212, 213, 214, -1);
	_engine->startDialog();
}

void GameLogic::r6_handleRoomEvent2() {
	static const struct {
		int line, loops, reply, replyCount;
	} kExchanges[] = { { 215, 4, 147, 1 }, { 216, 10, 148, 4 }, { 217, 7, 152, 2 } };
	for (const auto &e : kExchanges) {
		_engine->displayTextLines("c04", e.line, -1, -1, 1);
		_engine->playAnimationLoops("marva", 4, 2, 143, 55, 0, 100, e.loops);
		_engine->displayTextLines("c04r", e.reply, kWindowTextX, kWindowTextY, e.replyCount);
	}
	// Negative counts run the frames backwards: Marva goes from 4 down to 0 and the hoist from 12
	// down to 0, undoing what r6_pullRope played.
	_engine->playAnimation("marva", 4, -5, 143, 55, 0, 100);
	_engine->playAnimation("raiseg", 12, -13, 133, 46, 0, 150);
	// Each bit is cleared before its own background load, so Fennick, the seat and the rope
	// disappear one after the other instead of all at once.
	_r6_flags &= ~kYardFennickSeated;
	_engine->_fennickX = 155;
	_engine->_bexelX = 150;
	_engine->selectActorBexel();
	_engine->loadRoomBackground();
	_r6_flags &= ~kYardSeatRigged;
	_engine->loadRoomBackground();
	_r6_flags &= ~kYardRopeOnBeam;
	_engine->loadRoomBackground();
	_engine->moveObjectToNowhere(kHangingRope);
	// With rope and stick back in the inventory and the three hoist bits clear, the hoist can be
	// built again from the start.
	_engine->moveObjectToRoom(kRope, kRoomInventory);
	_engine->moveObjectToRoom(kHockeyStick, kRoomInventory);
	_engine->refreshInventory(true);
}

void GameLogic::r6_handleRoomEvent3() {
	_engine->waitSeconds(1);
	_engine->playSound("ss10.snd", 1);
	_engine->walkTo(110, 107, 4, 135, 107);
	_engine->playAnimation("dad", 0, 3, 119, 79, 0, 100);
	if ((_r6_flags & kYardDoorAnswered) && !(_r6_flags & kYardSecondGreeting)) {
		_engine->displayTextLines("c04r", 159, kDoorTextX, kDoorTextY, 1);
		r6_handleRoomEvent4();
		return;
	}
	_r6_flags |= kYardDoorAnswered;
	_engine->displayTextLines("c04r", 154, kDoorTextX, kDoorTextY, 1);
	_engine->setDialogChoices(218, 219, 220, 222, -1);
	_engine->startDialog();
}

void GameLogic::r6_handleRoomEvent4() {
	// Frames 3 and 4 continue the three that r6_handleRoomEvent3 played, and the reload then
	// clears the man from the doorway.
	_engine->playAnimation("dad", 3, 2, 119, 79, 0, 100);
	_engine->loadRoomBackground();
}

} // End of namespace Frellington
