// Room 36, the sleeping guard: he talks in his sleep on every visit, and his lunch box can be
// taken.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r36_flags
const byte kFirstLineSaid = 0x01;
const byte kSecondLineSaid = 0x02;
const byte kLunchBoxTaken = 0x04;

const int kExit = 368;
const int kLunchBoxInRoom = 369;
const int kLunchBox = 65;

} // End of anonymous namespace

void GameLogic::r36_refreshRoomBackground() {
	if (_r36_flags & kLunchBoxTaken)
		_engine->drawRoomImageToBackground("nolunch.pcx", 268, 101);
	// The animations may still be running when the background is refreshed, and are then left
	// alone.
	if (!_engine->_roomAnimationsActive)
		r36_initRoomAnimations();
	// Raised on each refresh, which makes the guard talk on every visit.
	_engine->_roomEventNum = 1;
}

void GameLogic::r36_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "sleep", 2);
	_engine->setAnimationTimer(0, 2500, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r36_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 2, 263, 82);
}

void GameLogic::r36_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

void GameLogic::r36_handleRoomEvent() {
	// Two flags give three stages. The first visit takes 5 messages from 260, that is 260 to 264,
	// the second takes 265 alone, and every later one takes 13 from 266, up to 278.
	if (!(_r36_flags & kFirstLineSaid)) {
		_engine->displayTextLines("c04r", 260, 300, 30, 5);
		_r36_flags |= kFirstLineSaid;
	} else if (!(_r36_flags & kSecondLineSaid)) {
		_engine->displayTextLines("c04r", 265, 300, 30, 1);
		_r36_flags |= kSecondLineSaid;
	} else {
		_engine->displayTextLines("c04r", 266, 300, 30, 13);
	}
}

int GameLogic::r36_handleVerbPickUp() {
	if (_engine->_objectNumber != kLunchBoxInRoom)
		return 0;
	_engine->pickupObject(kLunchBoxInRoom, _r36_flags, kLunchBoxTaken, kLunchBox);
	return -1;
}

int GameLogic::r36_handleVerbUse() {
	if (_engine->_objectNumber != kExit)
		return 0;
	// No check is needed, because r36_refreshRoomBackground makes sure the animations are running.
	r36_uninitRoomAnimations();
	_engine->changeRoom(24);
	return -1;
}

} // End of namespace Frellington
