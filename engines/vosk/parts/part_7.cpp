// Game part 7: the hall at the top of the stairs, with door 1 to the dean's office (part 8) and
// door 2 to the secretary's (part 9).

#include "vosk/parts/room_data.h"

#include "common/debug.h"

#include <string.h>

namespace Vosk {

// Runs the hall, in which the hero arrives by the stairs or through one of two doors and leaves
// the same ways. part7 uses the part number to choose where he appears: 70 plays the climb, 71 and
// 72 put him beside a door. part7ExecuteAction then handles the doors and exits, and an exit takes
// effect when _currentPart leaves the range 70 to 72. Door states live in entries 26 and 27 of
// _objectsState; entry 26 is shared with part 8, which shows the same door from its other side.
const int32 PART_07_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	80, 4, 12, 3, 151, 168, 175, 419, 3575, 319, 395, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The floor in front of door 1, walkable only for the walk through it.
const int kDoor1Floor[3] = { 11, 12, 13 };

} // End of anonymous namespace

void VoskEngine::part7() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(916);
	loadRoomData(920, 919, 922, 921, 918);
	static const int kAnims[] = { 917, 0 };
	loadAnimData(kAnims, 0);
	partMainSetExecuteAction(1, &VoskEngine::part7ExecuteAction);
	memcpy(_roomDataOffsets, PART_07_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, 0, 0);
	part7DrawDoorState(255);
	copyLayerToScreen(_roomImageSurface);
	setVerbPanelColors();
	setInventoryPanelColors();
	// Closed here on each entry, since action 111 opens these areas for its walk and does not
	// close them again.
	for (int a : kDoor1Floor)
		roomArea(a).area = 0;
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		if (_currentPart == 71)
			placeVosk(78, 114, 2, 0);
		else if (_currentPart == 72)
			placeVosk(153, 116, 3, 0);
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		fadeIn(768);
		// The climb comes after the fade-in, as it would not be seen on a dark screen.
		if (_currentPart == 70)
			part7EnterFromOutside();
	}
	enterPartLoop();
	runPartLoopWhile(70, 72);
	leavePartLoop();
	// The panels stay in view whatever comes next, even at the end of the game.
	fadeOutLeavingPart(false);
}

// Copies the still picture of a door into the room and sets its action table byte to 7 for open or
// 6 for closed, so that both change together. Door 255 stands for both.
void VoskEngine::part7DrawDoorState(int door) {
	_roomActionsTable[297] = 109;
	if (door == 1 || door == 255) {
		const bool open = _objectsState[26] != 0;
		copyAnimToRoom(19896, open ? 9201 : 8565, 12, 53);
		_roomActionsTable[146] = open ? 7 : 6;
	}
	if (door == 2 || door == 255) {
		const bool open = _objectsState[27] != 0;
		copyAnimToRoom(19994, open ? 10461 : 9837, 12, 52);
		_roomActionsTable[147] = open ? 7 : 6;
	}
}

// Each door has three swing pictures in a row: door 1 has 30 * 53 = 1590 bytes apiece, which puts
// door 2's first at 3 * 1590 = 4770.
void VoskEngine::part7OpenCloseDoor(int door, bool open) {
	const bool moved = door == 1 ? part7And8SwingDoor(_objectsState[26], open, 19896, 0, 1590, 30, 53)
	                             : part7And8SwingDoor(_objectsState[27], open, 19983, 4770, 1265, 23, 55);
	if (moved)
		part7DrawDoorState(door);
}

// Works on the caller's state entry by reference and returns true only if the door moved. A door
// already in the wanted position gets a remark and no redraw. The caller must then draw the
// resting picture, as the swing does not put it into the room.
bool VoskEngine::part7And8SwingDoor(uint8 &state, bool open, int screenOffset, int base, int step, int w, int h) {
	if ((state != 0) == open) {
		if (open)
			voskSayAndWait(19, 1, 19);
		else
			voskSayAndWait(23, 1, 23);
		return false;
	}
	// Pictures 1 and 2 open the door, 1 and 0 close it.
	const int pictures[2] = { 1, open ? 2 : 0 };
	// The opening sound comes with the last picture, the closing sound with the first. Only the
	// first picture is held here.
	for (int i = 0; i < 2; i++) {
		drawAnimRect(screenOffset, base + step * pictures[i], w, h, false, kAnimBlendCopy);
		if (open && i == 1)
			playSound(13, 1);
		else if (!open && i == 0)
			playSound(14, 1);
		if (i == 0)
			waitForTimer(127);
	}
	state = open ? 1 : 0;
	return true;
}

void VoskEngine::part7DrawScaledVosk(int step, int facing, int frame, int dyPos) {
	drawClimbingVosk(109, 143, step, facing, frame, dyPos);
}

// Draws ten climbing steps, then hands the hero over to the normal walk code. Version 3 ends on
// frame 0 and leaves him there; the others walk him on into the hall.
void VoskEngine::part7EnterFromOutside() {
	if (!isCDVersion())
		playMusic(3, true);
	part7DrawDoorState(255);
	for (int a : kDoor1Floor)
		roomArea(a).area = 0;
	static const uint8 kFrames[10] = { 1, 2, 3, 4, 5, 6, 1, 2, 3, 4 };
	for (int j = 0; j < 10; j++) {
		part7DrawScaledVosk(j, 1, j == 9 && _gameVersion == 3 ? 0 : kFrames[j], 0);
		waitForTimer(15);
	}
	if (_gameVersion == 3) {
		// He stays on the top step.
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		return;
	}
	_walkDataLastIndex = 0;
	if (_gameVersion == 5 && !_part7EntranceSeen) {
		// His remark on his first arrival.
		buildWalkPath(109, 143, 180, 129);
		// The end of the path is set to frame 0 and facing 2 before the walk starts, so that he
		// stands still and turned that way when he speaks.
		WalkData &last = _walkData[_walkDataLastIndex];
		last.frame = 0;
		last.facing = 2;
		_walkDataCurrentIndex = 1;
		_gameState.heroWalking = true;
		waitForVoskMove(nullptr, false, false, -1);
		voskSayAndWait({ DialogueText(206, 2, 144), DialogueText(208, 4, 145) });
		_part7EntranceSeen = true;
	} else {
		walkVoskIn(109, 143, 1, 129, 138);
	}
}

// Runs the steps of the climb backwards, from 9 to 0, while the frames still count forwards: step
// 9 uses frame 0 and step 0 uses frame 3.
void VoskEngine::part7ExitToOutside() {
	static const uint8 kFrames[10] = { 0, 1, 2, 3, 4, 5, 6, 1, 2, 3 };
	for (int n = 9; n >= 0; n--) {
		part7DrawScaledVosk(n, 3, kFrames[9 - n], 3);
		waitForTimer(15);
	}
	_currentPart = 101;
}

void VoskEngine::part7ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part7ExecuteAction %d", action);
	switch (action) {
	case 101:
		voskSayAndWait(201, 1, 140);
		break;
	case 102:
		voskSayAndWait(202, 2, 141);
		break;
	case 103:
		part7OpenCloseDoor(1, true);
		break;
	case 104:
		part7OpenCloseDoor(1, false);
		break;
	case 105:
		part7OpenCloseDoor(2, true);
		break;
	case 106:
		part7OpenCloseDoor(2, false);
		break;
	case 107:
		voskSayAndWait(204, 1, 142);
		break;
	case 108:
		switch (getRandomNumber(2)) {
		case 0:
			voskSayAndWait({ DialogueText(205, 1, 143), DialogueText(206, 2, 144), DialogueText(208, 4, 145) });
			break;
		case 1:
			voskSayAndWait(213, 2, 147);
			break;
		default:
			voskSayAndWait({ DialogueText(215, 1, 148), DialogueText(216, 1, 149), DialogueText(217, 1, 150),
			                 DialogueText(218, 1, 151), DialogueText(219, 1, 152) });
			break;
		}
		break;
	case 109:
		voskSayAndWait(212, 1, 146);
		break;
	case 110:
		part7ExitToOutside();
		break;
	case 111:
		// A closed door ignores the action. The floor has to become walkable before the walk is
		// planned across it.
		if (!_objectsState[26])
			break;
		for (int a : kDoor1Floor)
			roomArea(a).area = 3;
		walkVoskFromHere(77, 114, 46, 111, false);
		_currentPart = 80;
		break;
	case 112:
		if (!_objectsState[27])
			break;
		stepVoskThroughDoor(156, 113, 4, 3);
		_currentPart = 90;
		break;
	default:
		partUnhandledAction("part7ExecuteAction", action, partWarnsOnUnhandledAction(7));
		break;
	}
}

} // End of namespace Vosk
