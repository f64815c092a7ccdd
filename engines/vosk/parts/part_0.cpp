// Game part 0: the hero's starting room, with the closet he steps out of, the thing on the wall
// that opens, the opening at the right and the way down to the street.

#include "vosk/parts/room_data.h"

#include "common/debug.h"

#include <string.h>

namespace Vosk {

// Runs the starting room: it loads the data, brings the picture in line with the saved object
// states, plays the entry that belongs to the code in _currentPart, and then hands over to the
// part loop. The action routine answers the player's actions by changing _objectsState, and
// part0ApplyObjectState carries those changes into the room image, the action table and the room
// areas. The room is left when an action sets _currentPart to a code outside 0 to 1.
const int32 PART_00_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 79, 96, 103, 347, 3503, 247, 323, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The hero climbs at the hole in the floor.
const int kClimbX = 145, kClimbY = 143;

} // End of anonymous namespace

void VoskEngine::part0() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(380);
	loadRoomData(383, 382, 385, 384, 381);
	static const int kAnims[] = { 939, 940, 941, 942, 943, 944, 945, 946, 947, 948, 949, 0 };
	loadAnimData(kAnims, 0);
	memcpy(_roomDataOffsets, PART_00_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(41, 0, 253, 143, 141, 138);
	partMainSetExecuteAction(1, &VoskEngine::part0ExecuteAction);
	// The freshly loaded room image knows nothing of earlier changes, so the states are drawn into
	// it before it is copied to the screen.
	part0ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	// After a load the fade and the walk-in are skipped, since they would move the hero and could
	// change object states again.
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		if (_currentPart == 1)
			part0WalkInFromCloset();
		else if (_currentPart == 0)
			part0EnterFromBelow();
	}
	enterPartLoop();
	// The actions leave with code 10, 24 or 40, all outside this range.
	runPartLoopWhile(0, 1);
	leavePartLoop();
	fadeOutLeavingPart();
}

// Takes the number of one object, or 255 for all of them. It only reads _objectsState, so callers
// must set the new state first.
void VoskEngine::part0ApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		const bool open = _objectsState[8] != 0;
		// The two pictures lie one after the other: 16 x 9 is 144 bytes, and 19562 + 144 = 19706.
		copyAnimToRoom(36541, open ? 19706 : 19562, 16, 9);
		_roomActionsTable[74] = open ? 7 : 6;
		// Object 3 is offered only while the thing is open and its content has not been taken;
		// otherwise the area stands for object 2.
		roomArea(13).object = open && _objectsState[9] == 0 ? 3 : 2;
	}
	if (object == 3 || object == 255) {
		const bool open = _objectsState[10] != 0;
		copyAnimToRoom(21874, open ? 14592 : 12856, 31, 56);
		_roomActionsTable[76] = open ? 7 : 6;
		roomArea(3).object = _objectsState[11] ? 5 : 4;
	}
	if (object == 6 || object == 255) {
		const uint8 opening = _objectsState[13];
		copyAnimToRoom(28087, opening == 1 ? 5180 : 4608, 26, 22);
		// This state has three values: 1 is open, 2 is closed again after use, and the initial 0
		// gets an entry of its own.
		_roomActionsTable[79] = opening == 1 ? 7 : opening == 2 ? 6 : 4;
	}
}

void VoskEngine::part0ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part0ExecuteAction %d", action);
	// The sound of the thing on the wall differs in the floppy edition.
	const int wallSound = _gameVersion == 3 ? 5 : 6;
	switch (action) {
	case 101:
		if (_objectsState[13] == 1)
			break;
		// The frame size is given in bytes, 36 x 32 = 1152. The frames run from 1 up to 3 here and
		// from 2 down to 0 for closing.
		animateLitAnimFrames(0, 1, 3, 1152, 36, 32, 27436, 62, 2, 1);
		_objectsState[13] = 1;
		part0ApplyObjectState(6);
		break;
	case 102:
		if (_objectsState[13] != 1)
			break;
		animateLitAnimFrames(0, 2, 0, 1152, 36, 32, 27436, 62, 2, 2);
		_objectsState[13] = 2;
		part0ApplyObjectState(6);
		break;
	case 103:
		voskSay(201, 3, 95);
		break;
	case 104:
		if (_objectsState[13] != 1)
			break;
		if (_objectsState[15]) {
			voskSay(212, 1, 101);
			break;
		}
		animateLitAnimFrames(19850, 0, 1, 1500, 30, 50, 27436, 62, -1, 0);
		// The state is set to closed without redrawing, because the room is being left; the next
		// entry draws it. State 15 makes this way out work once only, after which the hero just
		// speaks.
		_objectsState[13] = 2;
		_objectsState[15] = 1;
		_currentPart = 10;
		break;
	case 105:
		voskSay(204, 1, 96);
		break;
	case 106:
		if (_objectsState[8])
			break;
		animateLitAnimFrames(16328, 0, 2, 1078, 22, 49, 26940, 126, 2, wallSound);
		_objectsState[8] = 1;
		part0ApplyObjectState(1);
		break;
	case 107:
		if (_objectsState[8] == 0)
			break;
		animateLitAnimFrames(16328, 2, 0, 1078, 22, 49, 26940, 126, 1, wallSound);
		_objectsState[8] = 0;
		part0ApplyObjectState(1);
		break;
	case 108:
		// Three answers: still closed, open but emptied, open with the thing inside.
		if (_objectsState[8] == 0)
			voskSay(205, 1, 97);
		else if (_objectsState[9])
			voskSay(218, 1, 105);
		else
			voskSay(217, 1, 104);
		break;
	case 109:
		if (_objectsState[9])
			break;
		animateLitAnimFrames(33808, 0, 1, 1029, 21, 49, 26941, 126, -1, 0);
		addObjectToInventory(6, 41);
		_objectsState[9] = 1;
		part0ApplyObjectState(1);
		break;
	case 110:
		if (_objectsState[10])
			break;
		animateLitAnimFrames(5752, 0, 2, 2368, 37, 64, 21868, 126, 2, 3);
		_objectsState[10] = 1;
		part0ApplyObjectState(3);
		break;
	case 111:
		if (_objectsState[10] == 0)
			break;
		animateLitAnimFrames(5752, 2, 0, 2368, 37, 64, 21868, 126, 1, _gameVersion == 3 ? 14 : 4);
		_objectsState[10] = 0;
		part0ApplyObjectState(3);
		break;
	case 112:
		voskSay(206, 1, 98);
		break;
	case 113:
		voskSay(207, 2, 99);
		break;
	case 114:
		// A closed door is opened first by running its own action, so the picture, state and sound
		// stay in step.
		if (_objectsState[10] == 0)
			part0ExecuteAction(110);
		animateLitAnimFrames(22850, 0, 2, 1100, 22, 50, 26350, 30, -1, 0);
		_currentPart = 24;
		break;
	case 115:
		voskSay(209, 3, 100);
		break;
	case 116:
		if (_objectsState[12]) {
			voskSay(213, 2, 102);
			break;
		}
		animateLitAnimFrames(31750, 0, 1, 1029, 21, 49, 28998, 126, -1, 0);
		addObjectToInventory(5, 40);
		_objectsState[12] = 1;
		part0ApplyObjectState(255);
		break;
	case 117: {
		// The hero climbs down through the hole.
		static const uint8 kFrames[10] = { 0, 1, 2, 3, 4, 5, 6, 1, 2, 3 };
		// The position counts down from 9 to 0 while the frames are read forwards;
		// part0EnterFromBelow counts the position up instead.
		for (int i = 9; i >= 0; i--) {
			drawClimbingVosk(kClimbX, kClimbY, i, 3, kFrames[9 - i], 3);
			waitForTimer(15);
		}
		_currentPart = 40;
		break;
	}
	case 118:
		voskSay({ DialogueText(219, 1, 106), DialogueText(220, 1, 107) });
		break;
	default:
		partUnhandledAction("part0ExecuteAction", action, partWarnsOnUnhandledAction(0));
		break;
	}
}

void VoskEngine::part0EntryAnimation() {
	waitForTimer(62);
	if (_objectsState[10] == 0) {
		// This is the same open picture that part0ApplyObjectState puts into the room image;
		// drawing it here shows it at once, before the sound and the wait.
		drawAnimRect(21874, 14592, 31, 56, false, kAnimBlendCopy);
		_objectsState[10] = 1;
		part0ApplyObjectState(3);
		playSound(3, 1);
		waitForTimer(30);
	}
	animateLitAnimFrames(26150, 0, 3, 1400, 25, 56, 24430, 30, -1, 0);
}

void VoskEngine::part0WalkInFromCloset() {
	part0EntryAnimation();
	// The hero is placed only after the animation has brought him out; the CD version then walks
	// him five rows further down.
	_walkData[0].setPos(120, 131, 3, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
	if (isCDVersion())
		walkVoskIn(120, 131, 3, 120, 136);
	// The remark is made on the first arrival only; state 14 remembers it.
	if (_objectsState[14] == 0) {
		voskSay(215, 2, 103);
		_objectsState[14] = 1;
	}
}

void VoskEngine::part0EnterFromBelow() {
	if (!isCDVersion())
		playMusic(3, true);
	part0ApplyObjectState(255);
	static const uint8 kFrames[10] = { 1, 2, 3, 4, 5, 6, 1, 2, 3, 4 };
	for (int i = 0; i < 10; i++) {
		// Version 3 ends the climb on frame 0 and leaves the hero where he is, while the others
		// end on frame 4 and walk him away from the hole.
		const int frame = i == 9 && _gameVersion == 3 ? 0 : kFrames[i];
		drawClimbingVosk(kClimbX, kClimbY, i, 1, frame, 0);
		waitForTimer(15);
	}
	if (_gameVersion == 3) {
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	} else {
		walkVoskIn(kClimbX, kClimbY, 1, 125, 138);
	}
}

} // End of namespace Vosk
