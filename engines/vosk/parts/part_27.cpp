// Game part 27: the row of lockers. Dorrin's locker opens once the hero knows how; the bottle
// can be taken from it and the flask put into it. The floppy edition has a family of its own
// with other pictures and no speech.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// Runs the locker room in two families of methods, one per edition, over the same object states.
// The entry method loads pictures and actions, applies the object states to the room, plays the
// entrance unless a saved game was restored, and loops until an action changes _currentPart.
// _objectsState[84] tells whether Dorrin's locker is open, [85] whether the row has been examined
// and [5] whether the hero knows how to open it. Locker actions draw their frames first, then
// change the state and apply it, because the apply methods read the state to choose picture and
// clickable areas.
const int32 PART_27_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 6, 21, 27, 253, 3339, 151, 227, 86, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_27_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 3, 12, 15, 187, 3063, 79, 155, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The locker frames (32 x 49, frame k at 928 + 1568 k) and the reaching frames (21 x 30,
// frame j at 6570 + 630 j), and the door pictures (26 x 48) laid into the room.
const int kLockerScreen = 68 * kScreenWidth + 50, kReachScreen = 78 * kScreenWidth + 52;
const int kDoorRoom = 68 * kScreenWidth + 56;
// The floppy edition's locker frames (34 x 63, frame f at 2142 f) and doors (32 x 56).
const int kFloppyLockerScreen = 61 * kScreenWidth + 195, kFloppyDoorRoom = 60 * kScreenWidth + 197;

} // End of anonymous namespace

// Code 270 enters from the left and 271 from the library.
void VoskEngine::part27() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadRoomData(105, 104, 107, 106, 103);
	// The list carries no length, so the closing 0 marks its end.
	static const int kAnims[] = { 100, 101, 102, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(99);
	memcpy(_roomDataOffsets, PART_27_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part27ExecuteAction);
	// The door picture and the areas depend on the object states, so they are put into the room
	// before it is shown.
	part27ApplyObjectState(255);
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		if (_currentPart == 270)
			part27EnterFromLeft();
		else
			part27EnterFromLibrary();
		enterPartLoop();
	}
	// The loop covers both entrance codes. Actions 101 and 113 leave it by setting _currentPart to
	// 211 or 150, which lie outside 270 to 271.
	runPartLoopWhile(270, 271);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part27ExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 211;
		break;
	case 102:
		part27ExamineLockers(1162, 1173);
		break;
	case 103:
		voskSay(203, 1, 1163);
		break;
	case 104:
		voskSay(204, 1, 1164);
		break;
	case 105:
		voskSay(205, 1, 1165);
		break;
	case 106:
		part27OpenDorrinLocker();
		break;
	case 107:
		part27CloseLocker();
		break;
	case 108:
		part27OpenLocker();
		break;
	case 109:
		voskSay(215, 1, 1172);
		break;
	case 110:
		part27UseFlaskOnLocker();
		break;
	case 111:
		voskSay(218, 2, 1174);
		break;
	case 112:
		voskSay(221, 1, 1176);
		break;
	case 113:
		_currentPart = 150;
		break;
	default:
		partUnhandledAction("part27ExecuteAction", action, false);
		break;
	}
}

// Serves both editions, which is why the speech numbers come in as parameters; the floppy handler
// passes 0 for both. The first look marks the row as examined and applies all states again, which
// splits the row into its separate objects. Later looks only say text 201.
void VoskEngine::part27ExamineLockers(int seenSpeech, int firstSpeech) {
	if (_objectsState[85]) {
		voskSay(201, 1, seenSpeech);
		return;
	}
	voskSay(216, 2, firstSpeech);
	_objectsState[85] = 1;
	if (_gameVersion == 3)
		part27FloppyApplyObjectState(255);
	else
		part27ApplyObjectState(255);
}

// Maps two clickable areas to objects; the area numbers differ per edition, so the callers supply
// them. For 255 with the row examined and the locker open, the door area becomes object 4 and the
// row object 3. With the row not examined both become 2.
void VoskEngine::part27ApplyLockerAreas(int object, int doorArea, int rowArea) {
	if (object == 1 || object == 255) {
		const bool open = _objectsState[84] != 0;
		roomObjectDefaultVerb(3) = open ? 7 : 6;
		roomArea(doorArea).object = open ? 4 : 3;
	}
	if (object == 2 || object == 255) {
		// Until the row has been examined it is one object.
		if (_objectsState[85]) {
			roomArea(rowArea).object = 3;
		} else {
			roomArea(rowArea).object = 2;
			// This has to come after the first block, because for 255 it replaces the 3 or 4 that
			// was just put into the door area.
			roomArea(doorArea).object = 2;
		}
	}
}

void VoskEngine::part27ApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		if (_objectsState[84])
			part27DrawOpenLocker();
		else
			part27DrawClosedLocker();
	}
	part27ApplyLockerAreas(object, 6, 5);
}

void VoskEngine::part27DrawClosedLocker() {
	copyAnimToRoom(kDoorRoom, 0, 26, 48);
}

// The closed picture takes 26 x 48 = 1248 bytes from offset 0, so the open one begins at 1248.
void VoskEngine::part27DrawOpenLocker() {
	copyAnimToRoom(kDoorRoom, 1248, 26, 48);
}

// Frames count from 1. Frame 1 starts at 2496, right after the two door pictures, and frame 3 ends
// at 7200, where the first reaching frame begins.
void VoskEngine::part27DrawLockerFrame(int frame) {
	drawAnimRect(kLockerScreen, 928 + 1568 * frame, 32, 49, false, kAnimBlendCopy);
}

void VoskEngine::part27DrawReachingFrames() {
	drawAnimRect(kReachScreen, 6570 + 630, 21, 30, false, kAnimBlendCopy);
	waitForTimer(100);
	drawAnimRect(kReachScreen, 6570 + 2 * 630, 21, 30, false, kAnimBlendCopy);
}

// An open locker goes to the general action 11 instead. With _objectsState[5] at 0 the hero does
// not know how yet, and the door stays shut.
void VoskEngine::part27OpenDorrinLocker() {
	if (_objectsState[84] == 1) {
		partMainExecuteAction(11);
		return;
	}
	if (_objectsState[5] == 0) {
		voskSay(206, 1, 1166);
		return;
	}
	// The first time the hero says how it is done; after that the locker just opens.
	if (_objectsState[5] == 1) {
		voskSayAndWait(209, 3, 1169);
		_objectsState[5] = 2;
	}
	part27DrawLockerFrame(2);
	waitForTimer(100);
	part27DrawLockerFrame(3);
	playSound(3, 1);
	// The state has to change before it is applied, since part27ApplyObjectState picks the door
	// picture from it.
	_objectsState[84] = 1;
	part27ApplyObjectState(1);
}

// Plays the opening frames backwards, 2 and then 1. A locker that is already closed is answered by
// the general action 14.
void VoskEngine::part27CloseLocker() {
	if (_objectsState[84] == 0) {
		partMainExecuteAction(14);
		return;
	}
	part27DrawLockerFrame(2);
	playSound(4, 1);
	waitForTimer(100);
	part27DrawLockerFrame(1);
	_objectsState[84] = 0;
	part27ApplyObjectState(1);
}

// Takes the bottle out; the door state is not touched. The hero refuses with text 208 if inventory
// entry 58 is filled or _objectsState[42] is 2, which keeps the bottle from being handed out a
// second time in those cases.
void VoskEngine::part27OpenLocker() {
	if (_inventoryInfo[58] != 0 || _objectsState[42] == 2) {
		voskSay(208, 1, 1168);
		return;
	}
	voskSayAndWait(207, 1, 1167);
	part27DrawReachingFrames();
	addObjectToInventory(23, 58);
	part27ApplyObjectState(1);
	// The counter moves in game version 1 only. The floppy method for the bottle leaves it alone.
	if (_gameVersion == 1)
		_progressCounter++;
}

void VoskEngine::part27UseFlaskOnLocker() {
	static const DialogueText kLines[] = { DialogueText(212, 1, 1170), DialogueText(213, 2, 1171) };
	// The 2 is the number of entries in kLines and has to follow it when lines are added.
	voskSayAndWait(Common::Array<DialogueText>(kLines, 2));
	part27DrawReachingFrames();
	removeObjectFromInventory(55);
	part27ApplyObjectState(255);
	_objectsState[107] = 1;
	if (_gameVersion == 1)
		_progressCounter++;
}

void VoskEngine::part27EnterFromLeft() {
	walkVoskFrom(0, 132, 2, 1, 15, 30, 132, true);
}

void VoskEngine::part27EnterFromLibrary() {
	walkVoskFrom(270, 134, 4, 1, 30, 140, 134, true);
}

// --- The floppy edition ---

void VoskEngine::part27Floppy() {
	_gameState.enableLight = 1;
	loadRoomData(105, 104, 107, 106, 103);
	static const int kAnims[] = { 1271, 1272, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(99);
	memcpy(_roomDataOffsets, PART_27_FLOPPY_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	// The right bound is 296 here, against 319 in the other edition.
	setRoomWalkBounds(0, 0, 296, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part27FloppyExecuteAction);
	part27FloppyApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		part27FloppyEnterFromLeft();
	}
	enterPartLoop();
	// One entrance code means a range of one, so any other value of _currentPart ends the loop.
	runPartLoopWhile(270, 270);
	leavePartLoop();
	fadeOutLeavingPart();
}

// Actions 111 to 113 of the other handler have no case here and end in partUnhandledAction, so
// this room has no exit to part 150.
void VoskEngine::part27FloppyExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 211;
		break;
	case 102:
		part27ExamineLockers(0, 0);
		break;
	case 103:
		voskSay(203, 1, 0);
		break;
	case 104:
		voskSay(204, 1, 0);
		break;
	case 105:
		voskSay(205, 1, 0);
		break;
	case 106:
		part27FloppyOpenDorrinLocker();
		break;
	case 107:
		part27FloppyCloseDorrinLocker();
		break;
	case 108:
		part27FloppyTakeBottle();
		break;
	case 109:
		voskSay(215, 1, 0);
		break;
	case 110:
		part27FloppyUseFlaskOnLocker();
		break;
	default:
		partUnhandledAction("part27FloppyExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part27FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		copyAnimToRoom(kFloppyDoorRoom, _objectsState[84] ? 10360 : 8568, 32, 56);
	part27ApplyLockerAreas(object, 4, 3);
}

void VoskEngine::part27FloppyDrawLockerFrame(int frame) {
	drawAnimRect(kFloppyLockerScreen, 2142 * frame, 34, 63, false, kAnimBlendCopy);
}

void VoskEngine::part27FloppyOpenDorrinLocker() {
	if (_objectsState[84] == 1) {
		partMainExecuteAction(11);
		return;
	}
	if (_objectsState[5] == 0) {
		voskSay(206, 1, 0);
		return;
	}
	// _objectsState[5] is not advanced here, so the hero explains the trick at every opening,
	// unlike in part27OpenDorrinLocker.
	voskSayAndWait(209, 3, 0);
	part27FloppyDrawLockerFrame(0);
	waitForTimer(91);
	part27FloppyDrawLockerFrame(1);
	waitForTimer(91);
	part27FloppyDrawLockerFrame(2);
	playSound(13, 1);
	_objectsState[84] = 1;
	part27FloppyApplyObjectState(1);
}

void VoskEngine::part27FloppyCloseDorrinLocker() {
	if (_objectsState[84] == 0) {
		partMainExecuteAction(14);
		return;
	}
	part27FloppyDrawLockerFrame(2);
	playSound(14, 1);
	part27FloppyDrawLockerFrame(1);
	waitForTimer(91);
	part27FloppyDrawLockerFrame(0);
	waitForTimer(91);
	_objectsState[84] = 0;
	part27FloppyApplyObjectState(1);
}

// Frame 3 shows the reach, and the sequence finishes on frame 0, the first of the opening frames.
// Both callers then apply the object states, which puts the door picture for the real state back
// into the room.
void VoskEngine::part27FloppyReachIntoLocker() {
	part27FloppyDrawLockerFrame(3);
	waitForTimer(91);
	part27FloppyDrawLockerFrame(2);
	part27FloppyDrawLockerFrame(1);
	part27FloppyDrawLockerFrame(0);
}

void VoskEngine::part27FloppyTakeBottle() {
	if (_inventoryInfo[58] != 0 || _objectsState[42] == 2) {
		voskSay(208, 1, 0);
		return;
	}
	voskSayAndWait(207, 1, 0);
	part27FloppyReachIntoLocker();
	addObjectToInventory(23, 58);
	part27FloppyApplyObjectState(255);
}

// Mirrors part27UseFlaskOnLocker with the floppy frames and without the progress counter.
void VoskEngine::part27FloppyUseFlaskOnLocker() {
	static const DialogueText kLines[] = { DialogueText(212, 1, 0), DialogueText(213, 2, 0) };
	voskSayAndWait(Common::Array<DialogueText>(kLines, 2));
	part27FloppyReachIntoLocker();
	removeObjectFromInventory(55);
	part27FloppyApplyObjectState(255);
	_objectsState[107] = 1;
}

void VoskEngine::part27FloppyEnterFromLeft() {
	walkVoskFrom(0, 134, 2, 1, 15, 30, 134, true);
}

} // End of namespace Vosk
