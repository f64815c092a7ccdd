// Game part 35: the right half of the park, with part 34 to its left (part 35's column c is
// part 34's column c + 160). The hero comes from the map down the path at the top right or
// scrolls in from part 34; he finds and takes the resin.

#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_35_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 5, 18, 23, 233, 3179, 127, 203, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The path to the map at the top right corner, and where it meets the park.
const int kMapX = 319, kMapY = 33, kParkX = 242, kParkY = 111;

} // End of anonymous namespace

void VoskEngine::part35() {
	if (isCDVersion())
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadActionData(335);
	// Part 34's left half, with the old lady while she is there, for the scroll.
	loadRoomData(343, 342, 345, 344, 341);
	static const int kPart34Anims[] = { 337, 338, 339, 340, 0 };
	loadAnimData(kPart34Anims, 23040);
	if (_objectsState[80] == 0 && _objectsState[73] == 1)
		part34And35DrawOldLadyFrame(_roomImage, 1);
	copyArea(_animData, 0, 160, _roomImage, kScreenWidth, 160, kRoomHeight, false);

	loadRoomData(935, 934, 937, 936, 933);
	static const int kAnims[] = { 990, 0 };
	loadAnimData(kAnims, 23040);
	setVerbPanelColors();
	setInventoryPanelColors();
	partMainSetExecuteAction(1, &VoskEngine::part35ExecuteAction);
	_updateRoomBackground = &VoskEngine::part34And35UpdateAmbientSound;
	memcpy(_roomDataOffsets, PART_35_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 281, 143, -1, -1);
	part35ApplyObjectState(255);

	// Code 351 arrives on the picture that part 34's scroll has drawn.
	if (_currentPart != 351 && !_gameLoaded) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
	}
	if (!restoreRoomAfterLoad(true, true)) {
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		if (_currentPart == 350) {
			WalkData &start = _walkData[0];
			start.setPos(kMapX, kMapY, 3, 1);
			setWalkScaleFields(start, 1, 10, 34, 1, 0, 1, 0, 34);
			_walkDataLastIndex = 0;
			buildWalkPathThrough(kMapX, kMapY, 1, kMapX, kMapY, kParkX, kParkY);
			_walkData[_walkDataLastIndex].frame = 0;
			_walkDataCurrentIndex = 1;
			_gameState.heroWalking = true;
			waitForVoskMove(nullptr, false, false, -1);
		}
	}
	enterPartLoop();
	runPartLoopWhile(350, 351);
	leavePartLoop();
	// The scroll to part 34 has drawn its picture already.
	if (_currentPart != 340)
		fadeOutLeavingPart();
}

void VoskEngine::part35ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part35ExecuteAction %d", action);
	switch (action) {
	case 101:
		voskSay(201, 2, 611);
		_objectsState[82] = 1;
		part35ApplyObjectState(3);
		break;
	case 102:
		part35TakeResin();
		break;
	case 103:
		voskSay(203, 1, 612);
		break;
	case 104:
		voskSay(204, 1, 613);
		break;
	case 105:
		voskSay(205, 1, 614);
		break;
	case 106:
		part35ExitToMap();
		break;
	case 107:
		part35ScrollLeft();
		break;
	default:
		partUnhandledAction("part35ExecuteAction", action, true);
		break;
	}
}

void VoskEngine::part35ApplyObjectState(int object) {
	// Once the hero has looked, the spot names the resin.
	if (object == 3 || object == 255)
		roomArea(7).object = _objectsState[82] ? 2 : 1;
}

void VoskEngine::part35TakeResin() {
	if (_inventoryInfo[62] != 0) {
		voskSay(206, 1, 615);
		return;
	}
	part34And35PickUpAnimation(16339, 23040);
	addObjectToInventory(27, 62);
	part35ApplyObjectState(255);
}

void VoskEngine::part35ExitToMap() {
	_walkDataLastIndex--;
	buildWalkPathThrough(kMapX, kMapY, 1, kParkX, kParkY, kMapX, kMapY);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
	_currentPart = 40;
}

void VoskEngine::part35ScrollLeft() {
	part34And35Scroll(false);
}

} // End of namespace Vosk
