#include "frellington/logic.h"

#include "frellington/frellington.h"

namespace Frellington {

GameLogic::GameLogic(FrellingtonEngine *engine)
	: _engine(engine), _r1_flags1(0), _r8_flags(0), _r32_flags(0), _merrifestListFlags1(0) {
}

// The saved-game payload, the game menu and the ending are not part of this game yet: a slot
// given at start-up is refused (the game starts anew) and the menu closes at once.
bool GameLogic::loadSavegame(int slot, bool fromMenu) {
	(void)slot;
	(void)fromMenu;
	return false;
}

void GameLogic::handleGameMenu() {
	_engine->_gameState = kStateRoom;
}

void GameLogic::showEnding() {
}

} // End of namespace Frellington

namespace Frellington {

void GameLogic::refreshRoomBackground(int roomNumber) {
	(void)roomNumber;
}

void GameLogic::handleRoomEvent(int eventNum) {
	(void)eventNum;
}

void GameLogic::updateRoomAnimations() {
}

} // End of namespace Frellington
