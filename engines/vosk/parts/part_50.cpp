// Game part 50: the dark place before the door of the maze. The hero comes down the hill from
// the top left (501) or out of the maze door (500), and goes into the maze or on to part 70.

#include "vosk/parts/room_data.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_50_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	245, 7, 42, 6, 589, 594, 595, 731, 3467, 619, 695, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The maze door, and the point in front of it where the hero stands.
const int kDoorX = 264, kDoorY = 89, kFrontX = 222, kFrontY = 102;
// The walk area the door opens while the hero passes it.
const uint8 kDoorWalkArea = 7;

} // End of anonymous namespace

void VoskEngine::part50() {
	if (isCDVersion())
		playMusic(4, false);
	_gameState.enableLight = 2;
	loadRoomData(1092, 1091, 1094, 1093, 1090);
	memcpy(_paletteBuffer + 192 * 3, _voskPalette, sizeof(_voskPalette));
	setVerbPanelColors();
	loadActionData(1089);
	memcpy(_roomDataOffsets, PART_50_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(49, 22, 224, 119, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part50ExecuteAction);
	_updateRoomBackground = &VoskEngine::part50UpdateBackground;
	copyLayerToScreen(_roomImageSurface);
	// The night: the room loaded fresh is darkened on every entry.
	darkenPalette(_paletteBuffer, 1, 207, 5);

	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		if (_currentPart == 500)
			part50EnterFromDoor();
		else
			part50EnterFromHill();
	}
	enterPartLoop();
	runPartLoopWhile(500, 501);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part50ExecuteAction(int action) {
	switch (action) {
	case 101:
		part50EnterMaze();
		break;
	case 102:
		voskSay(201, 1, 1083);
		break;
	case 103:
		_objectsState[90] = 0;
		_currentPart = 700;
		break;
	default:
		partUnhandledAction("part50ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part50EnterMaze() {
	roomAreaAt(kDoorX, kDoorY).area = kDoorWalkArea;
	_walkDataLastIndex--;
	walkVoskAlongPath(kFrontX, kFrontY, kDoorX, kDoorY);
	_currentPart = 663;
	_objectsState[71] = 1;
}

void VoskEngine::part50EnterFromDoor() {
	if (!isCDVersion())
		playMusic(7, true);
	_walkData[0].setPos(kDoorX, kDoorY, 4, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	buildWalkPathThrough(kDoorX, kDoorY, kDoorWalkArea, kDoorX, kDoorY, kFrontX, kFrontY);
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
	if (_gameVersion == 3)
		playSound(68, 1);
}

void VoskEngine::part50EnterFromHill() {
	WalkData &start = _walkData[0];
	start.setPos(45, 22, 3, 0);
	setWalkScaleFields(start, 1, 5, 9, 1, 0, 1, 0, 9);
	_walkDataLastIndex = 0;
	buildWalkPath(45, 22, 84, 111);
	_walkData[_walkDataLastIndex].facing = 2;
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

void VoskEngine::part50UpdateBackground() {
	if (compareGameTick(61) && getRandomNumber(49) == 0)
		playRoomSound(44, 68);
}

} // End of namespace Vosk
