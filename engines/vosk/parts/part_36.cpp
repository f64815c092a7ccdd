// Game part 36: the chemistry classroom off the corridor of part 24, with the pen on the desk.

#include "vosk/parts/room_data.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Sets up the room with the pen drawn to match _objectsState[88], walks the hero in unless a saved
// game was restored, then hands over to the shared room loop. Clicks come back as action codes:
// nearly all speak a line, 102 takes the pen, and 109 leaves by moving _currentPart to 242,
// outside the loop's range of 360 to 360.
const int32 PART_36_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 77, 90, 95, 303, 3319, 199, 275, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

void VoskEngine::part36() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadRoomData(21, 20, 23, 22, 19);
	static const int kAnims[] = { 17, 18, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(16);
	memcpy(_roomDataOffsets, PART_36_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(90, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part36ExecuteAction);
	part36ApplyObjectState(255);
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part36WalkIn();
		enterPartLoop();
	}
	runPartLoopWhile(360, 360);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part36ExecuteAction(int action) {
	switch (action) {
	case 101:
		voskSay(201, 1, 655);
		break;
	case 102:
		part36TakePen();
		break;
	case 103:
		voskSay(202, 1, 656);
		break;
	case 104:
		voskSay(203, 1, 657);
		break;
	case 105:
		voskSay(204, 2, 658);
		break;
	case 106:
		voskSay(209, 1, 661);
		break;
	case 107:
		voskSay(206, 2, 659);
		break;
	case 108:
		voskSay(208, 1, 660);
		break;
	case 109:
		_currentPart = 242;
		break;
	default:
		partUnhandledAction("part36ExecuteAction", action, false);
		break;
	}
}

// Object 255 stands for a full refresh, used on entry and after the pen is taken. Once flag 88 is
// set, areas 6 and 7 both name object 1.
void VoskEngine::part36ApplyObjectState(int object) {
	if (object != 1 && object != 255)
		return;
	if (_objectsState[88] == 0) {
		part36DrawPen(1);
		return;
	}
	part36DrawPen(0);
	roomArea(6).object = 1;
	roomArea(7).object = 1;
}

void VoskEngine::part36DrawPen(int state) {
	// Row 98, column 70. The two 7 x 1 strips lie back to back, so state 1 (pen there) reads from
	// offset 7 and state 0 from offset 0.
	copyAnimToRoom(98 * kScreenWidth + 70, 7 * state, 7, 1);
}

void VoskEngine::part36TakePen() {
	static const int kPictures[] = { 1, 0 };
	for (int p : kPictures) {
		// Pictures start after the 14 bytes of pen strips and take 34 * 49 = 1666 bytes each:
		// picture 1 is at 1680, picture 0 at 14.
		drawAnimRect(74 * kScreenWidth + 70, 14 + 1666 * p, 34, 49, false, kAnimBlendLit);
		waitForTimer(45);
	}
	addObjectToInventory(30, 65);
	// Must be set before the refresh, which reads it to choose the strip without the pen.
	_objectsState[88] = 1;
	part36ApplyObjectState(255);
	if (_gameVersion == 1)
		_progressCounter++;
}

void VoskEngine::part36WalkIn() {
	_walkData[0].setPos(319, 143, 4, 0);
	_walkData[0].setDefaultScale();
	_walkData[0].clipWidth = 15; // only half of him shows at the right edge
	_walkDataLastIndex = 0;
	_walkCurrentFrame = 1;
	walkVoskAlongPath(319, 143, 259, 143);
}

} // End of namespace Vosk
