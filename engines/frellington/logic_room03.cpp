// Room 3, the outside of the studio building with its protesters and satellite dish, and room 23,
// the control room up its stairs. Both rooms share these handlers; only the control room answers
// dialog lines.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _merrifestListFlags2: the Merrifest has taken place.
const byte kMerrifestHeld = 0x08;
// _r19_flags: the bit room 19 sets once the man here can help with the time slot.
const byte kRoom19TimeSlotBit = 0x08;

const int kTimeChecklistStatus = 4;

} // End of anonymous namespace

void GameLogic::r3_refreshRoomBackground() {
	if (_merrifestListFlags2 & kMerrifestHeld) {
		_engine->drawRoomImageToBackground("nosat.pcx", 232, 53);
		_engine->moveObjectToNowhere(124);
		_engine->moveObjectToNowhere(127);
	} else {
		_engine->drawRoomImageToBackground("tolby.pcx", 0, 47);
		_engine->moveObjectToRoom(124, 3);
	}
}

int GameLogic::r3_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 123:
		return 35;
	case 124:
		return 55;
	case 125:
	case 301:
		return 34;
	case 126:
		return 14;
	case 127:
	case 303:
		return 7;
	case 128:
		return 33;
	case 129:
	case 305:
		return 30;
	case 304:
		return 20;
	default:
		return 0;
	}
}

int GameLogic::r3_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 123:
		_engine->_gameState = kStateMap;
		return -1;
	case 124:
		return 70;
	case 125:
		return 42;
	case 126:
		_engine->walkTo(207, 147, 0, -1, -1);
		_engine->setBexelPosition(230, 105);
		_engine->setFennickPosition(242, 103);
		_engine->changeRoom(23);
		return -1;
	case 301:
		_engine->setBexelPosition(205, 144);
		_engine->setFennickPosition(207, 147);
		_engine->changeRoom(3);
		return -1;
	case 305:
		return 27;
	default:
		return 0;
	}
}

void GameLogic::r3_handleVerbTalkTo() {
	switch (_engine->_objectNumber) {
	case 124:
		_engine->displayTextLines("c04r", 256, 100, 20, 2);
		break;
	case 302:
		if (_merrifestListFlags2 & kMerrifestHeld)
			_engine->displayTextLines("c04r2", 43, 100, 20, 1);
		else
			_engine->setDialogChoices(227, 228, 229, 187, -1);
		break;
	default:
		break;
	}
}

bool GameLogic::r3_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const bool canHelp = (_r19_flags & kRoom19TimeSlotBit) != 0;
	bool again = true;
	switch (_engine->_selectedDialogChoice) {
	case 187:
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 227:
		reply1 = 167;
		break;
	case 228:
		if (canHelp) {
			_engine->displayTextLines("c04r", 168, 50, 35, 2);
			_engine->displayTextLines("c04r", 173, 50, 35, 2);
			_engine->displayTextLines("c04", 230, -1, -1, 1);
			setMerrifestStatus(kTimeChecklistStatus);
			reply1 = 175;
		} else {
			_engine->displayTextLines("c04r", 168, 50, 35, 1);
			reply1 = 169;
			reply2 = 170;
			reply3 = 171;
		}
		break;
	case 229:
		reply1 = canHelp ? 176 : 172;
		break;
	default:
		again = false;
		break;
	}
	if (reply1 != -1) {
		textX = 50;
		textY = 35;
	}
	return again;
}

} // End of namespace Frellington
