// Pieces that the room scripts of game parts 27 to 32 share: the walks that bring the hero in
// or take him across a room, and the room's tables that their object states patch.

#include "vosk/vosk.h"
#include "common/textconsole.h"

namespace Vosk {

void VoskEngine::walkVoskFrom(int x0, int y0, int facing, int clipStartX, int clipWidth, int x1, int y1, bool simple) {
	_walkData[0].setPos(x0, y0, facing, 0);
	_walkData[0].setDefaultScale();
	_walkData[0].clipStartX = clipStartX;
	_walkData[0].clipWidth = clipWidth;
	_walkDataLastIndex = 0;
	walkVoskAlong(x0, y0, x1, y1, simple);
}

void VoskEngine::walkVoskAlong(int x0, int y0, int x1, int y1, bool simple) {
	if (simple)
		buildWalkPathSimple(x0, y0, x1, y1);
	else
		buildWalkPath(x0, y0, x1, y1);
	waitForVoskWalk();
}

void VoskEngine::waitForVoskWalk() {
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

uint8 &VoskEngine::roomObjectDefaultVerb(int object) {
	const int at = _roomDataOffsets[kObjectWalkToOffset] + _roomDataOffsets[kObjectFacingOffset] -
	               _roomDataOffsets[kObjectVerbsOffset] + object;
	if (at < 0 || at >= kRoomActionsTableSize)
		error("roomObjectDefaultVerb() object %d lies outside the action data", object);
	return _roomActionsTable[at];
}

RoomAreaRecord &VoskEngine::roomAreaUnder(int x, int y) {
	if (x < 0 || x >= kScreenWidth || y < 0 || y >= kRoomHeight)
		error("roomAreaUnder() (%d, %d) lies outside the room", x, y);
	return roomArea(_roomMask[y * kScreenWidth + x]);
}

} // End of namespace Vosk
