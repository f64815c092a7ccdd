#include "frellington/logic.h"

#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

GameLogic::GameLogic(FrellingtonEngine *engine)
	: _engine(engine), _merrifestListFlags1(0), _merrifestListFlags2(0), _r0_flags(0), _r1_flags1(0), _r1_flags2(0), _r2_flags(0),
	  _r4_flags(0), _r5_flags(0), _r6_flags(0), _r7_flags(0), _r8_flags(0), _r9_flags(0), _r10_flags(0), _r11_flags(0), _r12_flags(0),
	  _r13_flags(0), _r19_flags(0), _r28_flags(0), _r29_flags(0), _r30_flags(0), _r31_flags(0), _r32_flags(0), _r34_flags(0),
	  _r35_flags(0), _r36_flags(0), _r37_flags(0), _r38_flags(0), _r39_flags(0), _menuGameState(0), _r24_mazePosition(0),
	  _r24_mazeRoomNumber(2), _isTicketScratched(false), _isQuitMenuOpen(false), _saveLoadMenuMode(0) {
}

GameLogic::~GameLogic() {
}

// The ending is not part of this game yet.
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

// Rooms without handlers: every verb gives message 0, talking and close-ups do nothing, a
// dialog line gives no reply.
int GameLogic::handleVerbPickUp() {
	return 0;
}

int GameLogic::handleVerbUse() {
	return 0;
}

int GameLogic::handleVerbPush() {
	return 0;
}

int GameLogic::handleVerbPull() {
	return 0;
}

int GameLogic::handleVerbOpen() {
	return 0;
}

int GameLogic::handleVerbClose() {
	return 0;
}

int GameLogic::handleVerbGive() {
	return 0;
}

void GameLogic::handleVerbTalkTo() {
}

void GameLogic::handleVerbExtremeCloseupOf() {
}

bool GameLogic::handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	return false;
}

void GameLogic::handleDialogReply(int reply, int textX, int textY) {
	(void)reply;
	(void)textX;
	(void)textY;
}

void GameLogic::r1_handleRoomEvent(bool fromTalk) {
	(void)fromTalk;
}

void GameLogic::r38_atrap() {
}

void GameLogic::handleMerrifest() {
}

int GameLogic::getActorScaleFromY(int y) {
	int scale;
	switch (_engine->_currentRoomNumber) {
	case 0: scale = y - 10; break;
	case 1: scale = y - 27; break;
	case 2: scale = 2 * y - 130; break;
	case 3: scale = 2 * y - 124; break;
	case 4: scale = 2 * y - 84; break;
	case 5: scale = y; break;
	case 6: scale = y + y / 3 - 91; break;
	case 7: scale = y - 41; break;
	case 8: scale = y - 20; break;
	case 9: scale = 2 * y - 115; break;
	case 11: scale = y - 60; break;
	case 12: scale = 2 * y - 155; break;
	case 13: scale = 2 * y - 116; break;
	case 14: scale = y - 30; break;
	case 15: scale = 2 * y - 115; break;
	case 16: scale = 2 * y - 100; break;
	case 17: scale = 3 * y / 2 - 100; break;
	case 18: scale = y - 15; break;
	case 19: scale = y - 30; break;
	case 20: scale = 3 * y - 242; break;
	case 22: scale = y - 20; break;
	case 25: scale = y - 30; break;
	case 26: scale = 3 * y / 2 - 95; break;
	case 27: scale = 3 * y / 2 - 100; break;
	case 28: scale = y - 25; break;
	case 29: scale = y - 20; break;
	case 30: scale = y / 2 + 23; break;
	case 32:
	case 33: scale = 3 * y / 2 - 97; break;
	case 34: scale = 2 * y - 127; break;
	case 35: scale = 3 * y / 2 - 98; break;
	case 36: scale = (int)(1.4 * y - 83.0); break;
	case 37: scale = 2 * y - 41; break;
	case 38: scale = y - 31; break;
	default: scale = 100; break; // rooms 10, 21, 23, 24, 31, 39 and the maps
	}
	return CLIP(scale, 20, 100);
}

} // End of namespace Frellington
