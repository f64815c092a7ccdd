// Pieces that the room scripts of game parts 27 to 32 share: the walks that bring the hero in
// or take him across a room, and the room's tables that their object states patch.

#include "vosk/vosk.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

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
	waitForVoskPath();
}

void VoskEngine::waitForVoskPath() {
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

void VoskEngine::setWalkFacings(int facing) {
	for (int i = 1; i <= _walkDataLastIndex && i < kWalkDataCount; i++)
		_walkData[i].facing = facing;
}

void VoskEngine::stepVoskOnStairs(int x, int y, int facing, bool down, int dyPos) {
	for (int k = 0; k < 10; k++) {
		const int i = down ? 9 - k : k;
		if (i == 9)
			_walkCurrentFrame = 0;
		WalkData &r = _walkData[0];
		r.setPos(x, y, facing, _walkCurrentFrame);
		WalkData::setNextFrame(facing, _walkCurrentFrame);
		r.setDefaultScale();
		r.dyPos = dyPos;
		r.scaledHeight = 23 + 3 * i;
		moveVosk(facing, r.frame);
		waitForTimer(15);
	}
}

void VoskEngine::climbStairsAndWalkIn(int x, int y, int dyPos, int area, int x1, int y1, bool simple) {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	_walkToObjectFacing = 3;
	stepVoskOnStairs(x, y, 3, false, dyPos);
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
	RoomAreaRecord &stairs = roomAreaUnder(x, y);
	stairs.area = area;
	// The path starts from the last step on the stairs.
	retreatWalkDataLastIndex();
	if (simple)
		buildWalkPathSimple(x, y, x1, y1);
	else
		buildWalkPath(x, y, x1, y1);
	stairs.area = 0;
	waitForVoskWalk();
}

void VoskEngine::decodeFrameByWord(const uint8 *buffer, int bufferSize, int wordAt, int base, bool keepText) {
	if (wordAt < 0 || wordAt + 2 > bufferSize)
		error("decodeFrameByWord() a frame's word at %d lies outside its buffer", wordAt);
	const int start = READ_LE_UINT16(buffer + wordAt) + base;
	if (start < 0 || start >= bufferSize) {
		// The frames lie in the animation buffer, or in the room's picture or mask from the data file.
		const Common::String prefix = buffer == _animData ? animDataPrefix() : _dataFileName + ": ";
		error("%sdecodeFrameByWord() the frame of the word at %d begins outside its buffer", prefix.c_str(), wordAt);
	}
	decodeAnimFrame(buffer + start, bufferSize - start, _screenVGA, kScreenWidth * kScreenHeight, keepText);
}

void VoskEngine::drawFigureFrame(int screenOffset, int animOffset, int w, int h, bool refreshTextUnder) {
	_cursorVisible = false;
	drawAnimRect(screenOffset, animOffset, w, h, true, kAnimBlendBehindHeroAndText);
	// A text shown over the figure is erased from a copy of the room: it must show the new frame.
	if (refreshTextUnder && _gameState.dialogueRunning) {
		const int size = MIN<int>(_dialogueDirtyRectSize, kRoomSize - _dialogueDirtyRectOffset);
		if (size > 0)
			memcpy(_screenTextLayer + kRoomSize / 2, _roomImage + _dialogueDirtyRectOffset, size);
	}
	if (_cursorWanted)
		_cursorVisible = true;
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
