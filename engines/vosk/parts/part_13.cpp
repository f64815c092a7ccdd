// Game part 13: inside the church, between the church square (part 12) and the room behind
// it (part 14). The hero comes in through the door below or from the right and can step onto
// a platform. Also the hand-stepped walks and scripted paths that the room scripts of game
// parts 10 to 16 share.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// The floor walks below use the same limits as the walk bounds set in part13(), x 92 and 288; this
// table is independent of them and is copied whole.
const int32 PART_13_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 31, 40, 43, 215, 3091, 107, 183, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

// Fills in the size and clipping values alone; position, facing and frame stay as setPos() left
// them.
void VoskEngine::StepScale::applyTo(WalkData &r) const {
	r.clipStartX = clipStartX;
	r.clipWidth = clipWidth;
	r.scaledHeight = scaledHeight;
	r.movedRight = movedRight;
	r.dxPos = dxPos;
	r.movedDown = movedDown;
	r.dyPos = dyPos;
	r.scale = scale;
}

// Shows one step of a walk outside the path finder. It is written to slot 0, so callers set
// _walkDataCurrentIndex to 0 first. The walking frame moves on even for a standing step, which
// itself shows frame 0.
void VoskEngine::stepVosk(int x, int y, int facing, const StepScale &scale, bool standing, int waitUnits) {
	WalkData &r = _walkData[0];
	r.setPos(x, y, (uint8)facing, standing ? 0 : _walkCurrentFrame);
	WalkData::setNextFrame((uint8)facing, _walkCurrentFrame);
	scale.applyTo(r);
	moveVosk(facing, r.frame);
	waitForTimer(waitUnits);
}

// Repeats a step on one spot while the height changes, so the hero seems to come nearer or go
// away. The scale is a copy and the caller's stays unchanged. Starting at 22 with a step of -1,
// ten steps show the heights 22 down to 13.
void VoskEngine::stepVoskInPlace(int x, int y, int facing, StepScale scale, int heightStep, int count, bool standFirst,
                                 int waitUnits) {
	for (int k = 0; k < count; k++) {
		stepVosk(x, y, facing, scale, standFirst ? k == 0 : k == count - 1, waitUnits);
		scale.scaledHeight += heightStep;
	}
}

// Prepares a walk and returns at once; the caller has to drive it. fromCurrent continues from the
// hero's present entry, while without it the caller has filled slot 0 and set the last index to 0.
// The walk starts at entry 1, as entry 0 is the starting position.
void VoskEngine::setUpVoskPath(int x0, int y0, int x1, int y1, bool fromCurrent, bool standAtEnd) {
	if (fromCurrent)
		retreatWalkDataLastIndex();
	buildWalkPath(x0, y0, x1, y1);
	if (standAtEnd && _walkDataLastIndex < kWalkDataCount)
		_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
}

void VoskEngine::walkVoskPath(int x0, int y0, int x1, int y1, bool fromCurrent, bool standAtEnd) {
	setUpVoskPath(x0, y0, x1, y1, fromCurrent, standAtEnd);
	waitForVoskMove(nullptr, false, false, -1);
}

// Returns a reference to the area entry that the mask names at this point. Writing to it changes
// all ground with the same mask number, not just the one spot. Points outside the room are moved
// to its edge.
uint8 &VoskEngine::walkAreaUnder(int x, int y) {
	const int o = CLIP(y, 0, kRoomHeight - 1) * kScreenWidth + CLIP(x, 0, kScreenWidth - 1);
	return roomArea(_roomMask[o]).area;
}

void VoskEngine::part13() {
	if (isCDVersion())
		playMusic(3, false);
	_gameState.enableLight = 1;
	loadRoomData(208, 207, 210, 209, 206);
	loadActionData(205);
	memcpy(_roomDataOffsets, PART_13_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(92, 0, 288, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part13ExecuteAction);
	part13ApplyObjectState(255);

	// After a load the restoration has redrawn the room, and the loop is entered as it is.
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		if (_currentPart == 130)
			part13EnterFromBelow();
		else
			part13EnterFromRight();
		enterPartLoop();
	}
	runPartLoopWhile(130, 131);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part13ExecuteAction(int action) {
	switch (action) {
	case 101:
	case 103:
		part13GoToPlatform();
		break;
	case 102:
		voskSay(201, 2, 858);
		break;
	case 104:
		part13ExitChurch();
		break;
	case 105:
		_currentPart = 140;
		break;
	default:
		partUnhandledAction("part13ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part13ApplyObjectState(int object) {
	(void)object; // the church keeps no state of its own
}

void VoskEngine::part13GoToPlatform() {
	static const StepScale kPlatform = { 1, 24, 40, 1, 5, 1, 0, 40 };
	waitForTimer(255);
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	// The steps run from x = 52 to 52 + 5 * 4 = 72, where the hero stands still; the way back
	// below counts down over the same positions.
	for (int i = 0; i <= 4; i++)
		stepVosk(52 + 5 * i, 88, 2, kPlatform, i == 4, 30);
	// Makes slot 0 the hero's place for the spoken line.
	_walkDataLastIndex = 1;
	voskSayAndWait(203, 1, 859);
	_walkData[0].facing = 3;
	moveVosk(3, _walkData[0].frame);
	waitForTimer(30);
	_walkCurrentFrame = 1;
	for (int n = 4; n >= 0; n--)
		stepVosk(52 + 5 * n, 88, 4, kPlatform, n == 0, 30);
	waitForTimer(255);
	// Down from the platform onto the floor.
	static const StepScale kFloor = { 1, 13, 22, 1, 0, 1, 0, 22 };
	_walkData[0].setPos(70, 127, 2, 0);
	kFloor.applyTo(_walkData[0]);
	_walkDataLastIndex = 0;
	// Ends at x = 92, the left walk bound, so that the player takes over inside the permitted
	// ground.
	walkVoskPath(70, 127, 92, 127, false, true);
}

void VoskEngine::part13ExitChurch() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	stepVoskInPlace(189, 143, 3, { 1, 13, 22, 1, 0, 1, 3, 22 }, -1, 10, true, 15);
	_currentPart = 121;
}

void VoskEngine::part13EnterFromBelow() {
	if (!isCDVersion())
		playMusic(4, true);
	part13ApplyObjectState(255);
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	// The height grows from 13 to 22, the normal floor size here, and the last step stands.
	stepVoskInPlace(189, 143, 1, { 1, 13, 13, 1, 0, 1, 0, 22 }, 1, 10, false, 15);
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
}

void VoskEngine::part13EnterFromRight() {
	static const StepScale kFloor = { 1, 13, 22, 1, 0, 1, 0, 22 };
	_walkData[0].setPos(314, 127, 4, 0);
	kFloor.applyTo(_walkData[0]);
	_walkDataLastIndex = 0;
	walkVoskPath(314, 127, 288, 127, false, true);
}

} // End of namespace Vosk
