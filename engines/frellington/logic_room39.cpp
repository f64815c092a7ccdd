// Room 39, the hinged door: its hinges are shot away with a squirt gun filled with acid, and the
// doorway then leads on into the maze.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r39_flags
const byte kGunHoldsAcid = 0x01;
const byte kDoorGone = 0x02;
// Both shooting flags live only while r39_useSquirtGunWithHinges() runs: it sets one of them,
// redraws the room, and clears the pair before it returns.
const byte kBexelShooting = 0x04;
const byte kFennickShooting = 0x08;

const int kExit = 399;
const int kHinges = 400;
const int kLocks = 401;
const int kDoor = 402;
const int kDoorway = 403;

const int kBeakerOfAcid = 50;
const int kSquirtGun = 52;

} // End of anonymous namespace

void GameLogic::r39_refreshRoomBackground() {
	if (_r39_flags & kDoorGone)
		_engine->drawRoomImageToBackground("shoot13.pcx", 108, 49);
	if (_r39_flags & kBexelShooting)
		_engine->drawRoomImageToBackground("wshoot.pcx", 87, 90);
	else if (_r39_flags & kFennickShooting)
		_engine->drawRoomImageToBackground("gshoot.pcx", 88, 90);
}

int GameLogic::r39_handleVerbUse() {
	const int first = _engine->_firstObjectNumber;
	switch (_engine->_objectNumber) {
	case kExit:
		r39_useExit39();
		return -1;
	case kDoorway:
		r39_useExit();
		return -1;
	case kHinges:
		if (first == kSquirtGun) {
			// Without acid in the gun the answer is 64 for the hinges and the locks alike; with
			// it, the locks give 63 and only the hinges start the scene.
			if (!(_r39_flags & kGunHoldsAcid))
				return 64;
			r39_useSquirtGunWithHinges();
			return -1;
		}
		return first == kBeakerOfAcid ? 65 : 0;
	case kLocks:
		if (first == kSquirtGun)
			return (_r39_flags & kGunHoldsAcid) ? 63 : 64;
		return first == kBeakerOfAcid ? 63 : 0;
	default:
		return 0;
	}
}

int GameLogic::r39_handleVerbOpen() {
	return _engine->_objectNumber == kDoor ? 4 : 0;
}

void GameLogic::r39_useExit39() {
	// The maze room and position are set first because changeRoom() draws the new room before it
	// returns.
	_r24_mazeRoomNumber = 2;
	_r24_mazePosition = 32;
	_engine->changeRoom(24);
}

void GameLogic::r39_useExit() {
	_r24_mazeRoomNumber = 4;
	_r24_mazePosition = 49;
	_engine->changeRoom(24);
}

void GameLogic::r39_useSquirtGunWithHinges() {
	const bool bexel = _engine->isActorBexel();
	// A reference, so that hiding and restoring the actor below writes to the engine's own field.
	int32 &x = bexel ? _engine->_bexelX : _engine->_fennickX;
	const int y = bexel ? _engine->_bexelY : _engine->_fennickY;
	_engine->walkTo(x - 1, y, _engine->_actorDirection, 60, 135);
	// Read after the walk, so it keeps the place where the actor ended up, not where he started.
	const int32 keptX = x;
	// With x at -1 the actor is out of the scene; the shooting picture in the background stands in
	// for him.
	x = -1;
	_r39_flags |= bexel ? kBexelShooting : kFennickShooting;
	_engine->loadRoomBackground();
	_engine->playAnimation("shoot", 0, 14, 108, 49, 0, 100);
	_r39_flags |= kDoorGone;
	_engine->moveObjectToNowhere(kDoor);
	_engine->moveObjectToNowhere(kHinges);
	_engine->moveObjectToNowhere(kLocks);
	_engine->moveObjectToRoom(kDoorway, 39);
	// The flags are cleared and x is put back before the second redraw; otherwise the refresh
	// would paint the shooting picture again and the actor would stay hidden.
	_r39_flags &= ~(kBexelShooting | kFennickShooting);
	x = keptX;
	_engine->loadRoomBackground();
}

} // End of namespace Frellington
