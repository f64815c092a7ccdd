// Room 0, the basement where the game starts: the game menu opens by itself until the story has
// started, and the story starts with the planning dialog, whose idea lines come at random.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

enum {
	kBasementGuitarTaken = 0x01,
	kBasementPlanningStarted = 0x02,
	kBasementHockeyStickTaken = 0x04,
	kBasementBasketTaken = 0x08
};

// The planning dialog: fifteen ideas on dialog lines 37 to 51, the first ten of them poor.
const int kFirstIdeaLine = 37;
const int kIdeaCount = 15;
const int kLastPoorIdeaLine = 46;
const int kPoorIdeasToEnd = 10;
// After this many picks the good ideas not on screen may come again.
const int kIdeasBeforeRepeat = 9;

const int kMerrifestListObject = 47;

} // End of anonymous namespace

void GameLogic::r0_refreshRoomBackground() {
	if (!(_r0_flags & kBasementGuitarTaken))
		_engine->drawRoomImageToBackground("guitar.pcx", 18, 84);
	if (!(_r0_flags & kBasementHockeyStickTaken))
		_engine->drawRoomImageToBackground("hockey.pcx", 235, 66);
	if (!(_r0_flags & kBasementBasketTaken))
		_engine->drawRoomImageToBackground("basket.pcx", 217, 76);
	if (!(_r0_flags & kBasementPlanningStarted))
		_engine->_roomEventNum = 1;
}

int GameLogic::r0_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 78:
		return 7;
	case 80:
		if (_engine->isActorBexel()) {
			_engine->pickupObject(80, _r0_flags, kBasementGuitarTaken, 46);
			return 1;
		}
		return 2;
	case 82:
		_engine->pickupObject(82, _r0_flags, kBasementBasketTaken, 51);
		return 50;
	case 85:
		return 9;
	case 87:
		return 8;
	case 88:
		_engine->pickupObject(88, _r0_flags, kBasementHockeyStickTaken, 33);
		return 50;
	default:
		return 0;
	}
}

int GameLogic::r0_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 78:
		_engine->_gameState = kStateMap;
		return -1;
	case 79:
	case 81:
		return 1;
	case 80:
	case 83:
	case 84:
		return 3;
	case 85:
	case 86:
		return 66;
	case 87:
		return 4;
	default:
		return 0;
	}
}

int GameLogic::r0_handleVerbOpen() {
	switch (_engine->_objectNumber) {
	case 78:
	case 79:
		return 5;
	default:
		return 0;
	}
}

bool GameLogic::r0_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	switch (line) {
	case 29:
	case 30:
	case 31:
		reply1 = line + 10;
		return true;
	case 32:
		reply1 = 42;
		reply2 = 43;
		_engine->setDialogChoices(34, 35, 36, -1, -1);
		return true;
	case 33:
		reply1 = 44;
		return true;
	case 34:
	case 35:
	case 36:
		_engine->_roomEventNum = 2;
		return false;
	default:
		break;
	}
	if (line >= kFirstIdeaLine && line <= kLastPoorIdeaLine) {
		reply1 = 45;
		_r0_merrifestIdeasCount++;
		_r0_merrifestBadIdeasCount++;
		if (_r0_merrifestBadIdeasCount >= kPoorIdeasToEnd) {
			_engine->_roomEventNum = 3;
			return false;
		}
		r0_updateMerrifestDialogChoices(line);
		return true;
	}
	if (line > kLastPoorIdeaLine && line < kFirstIdeaLine + kIdeaCount) {
		reply1 = line - 1;
		_r0_merrifestIdeasCount++;
		r0_updateMerrifestDialogChoices(line);
		return true;
	}
	return false;
}

void GameLogic::r0_updateMerrifestDialogChoices(int chosen) {
	int32 *lines = _engine->_dialogChoices;
	const int firstGoodIdea = kLastPoorIdeaLine + 1 - kFirstIdeaLine;
	if (_r0_merrifestIdeasCount > kIdeasBeforeRepeat) {
		for (int idea = firstGoodIdea; idea < kIdeaCount; idea++)
			_r0_merrifestIdeaUsed[idea] = 0;
		for (int i = 0; i < 5; i++)
			if (lines[i] > kLastPoorIdeaLine && lines[i] < kFirstIdeaLine + kIdeaCount)
				_r0_merrifestIdeaUsed[lines[i] - kFirstIdeaLine] = 1;
	}
	for (int i = 0; i < 5; i++) {
		if (lines[i] != chosen)
			continue;
		// A dialog held again in the same session may find every idea offered already: the
		// ideas not on screen are offered afresh rather than drawing for ever.
		bool anyLeft = false;
		for (int idea = 0; idea < kIdeaCount; idea++)
			anyLeft = anyLeft || !_r0_merrifestIdeaUsed[idea];
		if (!anyLeft) {
			for (int idea = 0; idea < kIdeaCount; idea++)
				_r0_merrifestIdeaUsed[idea] = 0;
			for (int j = 0; j < 5; j++)
				if (j != i && lines[j] >= kFirstIdeaLine && lines[j] < kFirstIdeaLine + kIdeaCount)
					_r0_merrifestIdeaUsed[lines[j] - kFirstIdeaLine] = 1;
		}
		int idea;
		do {
			idea = _engine->getRandom(kIdeaCount);
		} while (_r0_merrifestIdeaUsed[idea]);
		_r0_merrifestIdeaUsed[idea] = 1;
		lines[i] = idea + kFirstIdeaLine;
	}
	_engine->setDialogChoices(lines[0], lines[1], lines[2], lines[3], lines[4]);
}

void GameLogic::r0_handleRoomEvent2() {
	_engine->displayTextLines("c11", 1, -1, -1, 2);
	_engine->selectActorFennick();
	_engine->displayTextLines("c11", 3, -1, -1, 2);
	_engine->selectActorBexel();
	_engine->displayTextLines("c11", 5, -1, -1, 5);
	_engine->setDialogChoices(-1, -1, -1, -1, -1);
	r0_updateMerrifestDialogChoices(-1);
	_engine->startDialog();
}

void GameLogic::r0_handleRoomEvent3() {
	for (int i = 0; i < 4; i++) {
		_engine->displayTextLines("c11", 10 + i, -1, -1, 1);
		_engine->toggleActor();
		_engine->waitSeconds(1);
	}
	_engine->moveObjectToRoom(kMerrifestListObject, kRoomInventory);
	_engine->_gameState = kStateRoom;
	_engine->drawInterface(_engine->_verbNumber);
}

} // End of namespace Frellington
