// Room 29, the laboratory: a palette of its own, three looping animations (the coil, the torch
// and the machine), the mad doctor's remark on every entry and a beaker of acid to take.

#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

#include "graphics/cursorman.h"

namespace Frellington {

namespace {

// _r29_flags
const byte kBeakerTaken = 0x01;
const byte kBeakerPickUpRunning = 0x04;

const int kExit = 328;
const int kBeakerInRoom = 329;
const int kBeakerOfAcid = 50;

} // End of anonymous namespace

void GameLogic::r29_refreshRoomBackground() {
	// Taking the beaker redraws the room too, and that must not fade the screen, reload the
	// palette or schedule the doctor's remark once more. r29_handleVerbPickUp holds this bit set
	// around its pickupObject call for that reason.
	if (!(_r29_flags & kBeakerPickUpRunning)) {
		_engine->paletteFadeOut(0, 256, 8);
		_engine->_screen->clear(0);
		_engine->drawInterface(_engine->_verbNumber);
		_engine->loadPalette(_engine->_roomGxl.get(), "stool.pcx");
		_engine->_roomEventNum = 1;
	}
	if (!_engine->_roomAnimationsActive)
		r29_initRoomAnimations();
	if (!(_r29_flags & kBeakerTaken))
		_engine->drawRoomImageToBackground("acid.pcx", 90, 81);
	_engine->drawRoomImageToBackground("doc1.pcx", 138, 69);
}

// The three animations share one sprite numbering: coil 0 to 9, torch 10 to 13, machine 14 to 17.
// r29_updateRoomAnimations relies on the same bases and counts, so change both together.
void GameLogic::r29_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "coil", 10);
	_engine->loadAnimationSpriteRange(10, "torch", 4);
	_engine->loadAnimationSpriteRange(14, "machine", 4);
	_engine->setAnimationTimer(0, 500, 0);
	_engine->setAnimationTimer(1, 300, 0);
	_engine->setAnimationTimer(2, 1500, 0);
	_engine->startRoomAnimations();
}

// The coil runs through its pictures in order, a counter of 23 giving sprite 3, while torch and
// machine take a random one of their four at each expiry.
void GameLogic::r29_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 10, 134, 0);
	if (_engine->isAnimationTimerExpired(1))
		_engine->drawAnimationSprite(10 + _engine->getRandom(4), 0, 16);
	if (_engine->isAnimationTimerExpired(2))
		_engine->drawAnimationSprite(14 + _engine->getRandom(4), 172, 46);
}

void GameLogic::r29_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

void GameLogic::r29_handleRoomEvent() {
	_engine->playAnimationLoops("doc", 0, 2, 138, 69, 0, 100, 4);
	_engine->displayTextLines("c04r", 365, 200, 30, 1);
}

int GameLogic::r29_handleVerbPickUp() {
	if (_engine->_objectNumber != kBeakerInRoom)
		return 0;
	_r29_flags |= kBeakerPickUpRunning;
	_engine->pickupObject(kBeakerInRoom, _r29_flags, kBeakerTaken, kBeakerOfAcid);
	_r29_flags &= ~kBeakerPickUpRunning;
	return -1;
}

int GameLogic::r29_handleVerbUse() {
	if (_engine->_objectNumber != kExit)
		return 0;
	// Stopped before the fade so that no sprite is drawn onto the cleared screen. The room's own
	// palette is then replaced before room 24 is entered, with the mouse hidden throughout.
	r29_uninitRoomAnimations();
	CursorMan.showMouse(false);
	_engine->paletteFadeOut(0, 256, 8);
	_engine->_screen->clear(0);
	_engine->drawInterface(_engine->_verbNumber);
	_engine->loadPalette(_engine->_m01Gxl.get(), "wstand0.pcx");
	_engine->changeRoom(24);
	CursorMan.showMouse(true);
	return -1;
}

} // End of namespace Frellington
