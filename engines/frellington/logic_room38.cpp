// Room 38, the villains' room with the hypnosis board: once Liora is free the actors set off two
// traps and pull the rag, which catches the villains and opens the way to the ending.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r38_flags
const byte kRoomSeen = 0x01;
const byte kFirstTrapDone = 0x02;
const byte kSecondTrapDone = 0x04;
const byte kVillainsCaught = 0x08;
// _r35_flags
const byte kLioraFree = 0x01;

const int kExit = 390;
const int kLiora = 391;
const int kRag = 392;
const int kEquipment = 393;
const int kPipes = 397;
const int kHypnoBoard = 398;

} // End of anonymous namespace

void GameLogic::r38_refreshRoomBackground() {
	_r38_flags |= kRoomSeen;
	if (!_engine->_roomAnimationsActive && !(_r38_flags & kVillainsCaught))
		r38_initRoomAnimations();
	if (_r38_flags & kVillainsCaught) {
		_engine->drawRoomImageToBackground("backg2.pcx", 0, 0);
		_engine->setStaticRoomObjectPosition(38, 2, 2, 166, 94);
	} else if (_r38_flags & kSecondTrapDone) {
		// Liora went into her trap: a reload shows the room as the trap left it, without her.
		_engine->setStaticRoomObjectPosition(38, 1, 1, -1, 72);
		_engine->moveObjectToNowhere(kLiora);
		_engine->drawRoomImageToBackground("nolior.pcx", 168, 76);
	} else if (_r35_flags & kLioraFree) {
		_engine->setStaticRoomObjectPosition(38, 1, 1, 220, 98);
		_engine->moveObjectToRoom(kLiora, 38);
	} else {
		_engine->setStaticRoomObjectPosition(38, 1, 1, -1, 72);
		_engine->moveObjectToNowhere(kLiora);
	}
}

void GameLogic::r38_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "hypno", 20);
	_engine->setAnimationTimer(0, 650, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r38_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 20, 8, 38);
}

void GameLogic::r38_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r38_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kExit:
		if (_engine->_roomAnimationsActive)
			r38_uninitRoomAnimations();
		_engine->changeRoom(24);
		return -1;
	case kLiora:
		if (!(_r38_flags & kFirstTrapDone))
			return 0;
		r38_useLiora();
		return -1;
	case kRag:
	case kPipes:
		return 7;
	case kEquipment:
		return 76;
	case kHypnoBoard:
		return 77;
	default:
		return 0;
	}
}

int GameLogic::r38_handleVerbPull() {
	if (_engine->_objectNumber != kRag)
		return 0;
	if (!(_r38_flags & kSecondTrapDone))
		return 5;
	r38_pullRag();
	return -1;
}

void GameLogic::r38_atrap() {
	_engine->walkTo(153, 137, 0, 189, 137);
	// Both actors stay out of the scene until the rag is pulled.
	_engine->_bexelX = -1;
	_engine->_fennickX = -1;
	_engine->playAnimation("atrap", 0, 12, 128, 56, 0, 100);
	_r38_flags |= kFirstTrapDone;
}

void GameLogic::r38_useLiora() {
	_engine->moveObjectToNowhere(kLiora);
	_engine->setStaticRoomObjectPosition(38, 1, 1, -1, 72);
	_engine->drawRoomImageToScreen("nolior.pcx", 168, 76);
	_engine->drawRoomImageToBackground("nolior.pcx", 168, 76);
	_engine->playAnimation("btrap", 0, 25, 124, 15, 0, 100);
	_r38_flags |= kSecondTrapDone;
}

void GameLogic::r38_pullRag() {
	_engine->moveObjectToNowhere(kRag);
	_engine->playAnimation("apulrg", 0, 28, 106, 10, 0, 50);
	r38_uninitRoomAnimations();
	for (int i = 0; i <= 20; i++) {
		_engine->playAnimation("bpulrg", i, 1, 105, 10, 0, 1);
		_engine->playAnimation("noo", i, 1, 8, 38, 0, 50);
	}
	_engine->playAnimation("aendit", 0, 10, 0, 16, 0, 50);
	_engine->playAnimation("bendit", 0, 4, 0, 33, 0, 50);
	_r38_flags |= kVillainsCaught;
	_engine->setStaticRoomObjectPosition(38, 2, 2, 166, 94);
	_engine->setBexelPosition(126, 137);
	_engine->setFennickPosition(209, 132);
	_engine->_actorDirection = 5;
	_engine->loadRoomBackground();
	_engine->displayTextLines("c04r", 344, 180, 35, 5);
}

} // End of namespace Frellington
