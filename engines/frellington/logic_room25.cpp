// Rooms 25, 26 and 27: side views of the sewer maze. Each shows the floor edge back into the
// maze and at most one hole in a wall, which the maze chooses by the cell it was left from.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The wall holes of the side rooms, by hole index 0 to 5: object, room and picture position.
const struct {
	int object, room, x, y;
} kSideRoomHoles[6] = {
	{ 314, 25, 79, 48 }, { 315, 25, 289, 37 }, { 317, 26, 63, 52 },
	{ 318, 26, 183, 59 }, { 320, 27, 274, 50 }, { 321, 27, 75, 64 },
};

// The maze cells that lead into a side room, and the hole each shows (-1 none).
const struct {
	int cell, hole;
} kCellHoles[] = {
	{ 3, -1 }, { 10, -1 }, { 31, -1 }, { 11, 4 }, { 17, 1 }, { 20, 3 }, { 23, 0 }, { 40, 5 }, { 47, 2 },
};

} // End of anonymous namespace

void GameLogic::r25_refreshRoomBackground() {
	if (_r25_holeIndex >= 0 && _r25_holeIndex < 6) {
		const Common::String picture = Common::String::format("hole%d.pcx", _r25_holeIndex % 2);
		_engine->drawRoomImageToBackground(picture.c_str(), kSideRoomHoles[_r25_holeIndex].x, kSideRoomHoles[_r25_holeIndex].y);
	}
	_engine->setBexelPosition(150, 125);
	_engine->setFennickPosition(180, 125);
}

int GameLogic::r25_handleVerbUse() {
	int opening;
	switch (_engine->_objectNumber) {
	case 313:
	case 317:
	case 319:
		opening = 2;
		break;
	case 316:
	case 321:
		opening = 3;
		break;
	case 314:
	case 315:
	case 320:
		opening = 4;
		break;
	case 318:
		opening = 5;
		break;
	default:
		return 0;
	}
	r24_useMazeHole(opening);
	_engine->changeRoom(24);
	return -1;
}

void GameLogic::r25_updateMazeRoomHole(int position) {
	for (const auto &hole : kSideRoomHoles)
		_engine->moveObjectToNowhere(hole.object);
	for (const auto &entry : kCellHoles) {
		if (entry.cell != position)
			continue;
		_r25_holeIndex = entry.hole;
		if (entry.hole != -1)
			_engine->moveObjectToRoom(kSideRoomHoles[entry.hole].object, kSideRoomHoles[entry.hole].room);
		break;
	}
}

void GameLogic::r25_holeFromObjects() {
	_r25_holeIndex = -1;
	for (int i = 0; i < (int)ARRAYSIZE(kSideRoomHoles); i++) {
		if (_engine->getObjectRoom(kSideRoomHoles[i].object) == kSideRoomHoles[i].room)
			_r25_holeIndex = i;
	}
}

} // End of namespace Frellington
