// Game part 37: the room with the paper bin, entered from the left; the paper in the bin is
// the note that part 33 asks for.

#include "vosk/parts/room_data.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_37_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 75, 84, 87, 259, 3135, 151, 227, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

void VoskEngine::part37() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadRoomData(13, 12, 15, 14, 11);
	static const int kAnims[] = { 10, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(9);
	memcpy(_roomDataOffsets, PART_37_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 228, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part37ExecuteAction);
	part37ApplyObjectState(255);
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part37WalkIn();
		enterPartLoop();
	}
	runPartLoopWhile(370, 370);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part37ExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 212;
		break;
	case 102:
		part37LookAtPaperBinTakePaper();
		break;
	case 103:
		voskSay(203, 2, 664);
		break;
	case 104:
		voskSay(205, 1, 665);
		break;
	case 105:
		voskSay(207, 1, 667);
		break;
	case 106:
		voskSay(206, 1, 666);
		break;
	default:
		partUnhandledAction("part37ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part37ApplyObjectState(int object) {
	// The bin looks the same with and without the paper.
	(void)object;
}

void VoskEngine::part37LookAtPaperBinTakePaper() {
	if (_objectsState[89] == 1) {
		voskSay(202, 1, 663);
		return;
	}
	voskSayAndWait(201, 1, 662);
	static const int kPictures[] = { 1, 0 };
	for (int p : kPictures) {
		drawAnimRect(51 * kScreenWidth + 103, 1550 * p, 31, 50, false, kAnimBlendCopy);
		waitForTimer(60);
	}
	addObjectToInventory(32, 67);
	_objectsState[89] = 1;
	part37ApplyObjectState(255);
	if (_gameVersion == 1)
		_progressCounter++;
}

void VoskEngine::part37WalkIn() {
	_walkData[0].setPos(0, 143, 2, 0);
	_walkData[0].setDefaultScale();
	_walkData[0].clipStartX = 16; // only his right half shows at the left edge
	_walkData[0].clipWidth = 15;
	_walkDataLastIndex = 0;
	_walkCurrentFrame = 1;
	walkVoskAlongPath(0, 143, 60, 143);
}

} // End of namespace Vosk
