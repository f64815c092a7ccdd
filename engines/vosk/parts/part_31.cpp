// Game part 31: the landing at the top of the stairs. A locked door leads up to the astronomy
// laboratory and opens with the keys; Rimwald sits by the right-hand edge and watches where the
// hero goes. The floppy edition has a family of its own, without Rimwald.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// Runs the landing: loads the room, brings the hero in by the way given in _currentPart, and turns
// actions into spoken lines, door scenes and exits until _currentPart leaves the room's range. The
// lock is one flag, _objectsState[72]: using the keys sets it, the object state methods turn it
// into a picture and a default verb, and the way to the laboratory checks it first. Both families
// share the player for door sequences. In the main family a background callback also chooses
// Rimwald's frame from the hero's position, with the current frame kept in _gameState.roomState.
const int32 PART_31_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 79, 96, 103, 351, 3367, 247, 323, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_31_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 32, 43, 47, 237, 3183, 131, 207, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The door frames (32 x 58, frame k at 900 + 1856 k), the open door laid into the room (26 x
// 53) and Rimwald's frames (31 x 43, frame n at 12559 + 1333 n).
const int kDoorFramesScreen = 63 * kScreenWidth + 90, kOpenDoorRoom = 63 * kScreenWidth + 96;
const int kRimwaldScreen = 88 * kScreenWidth + 288;
// The door shakes between frames 4 and 5 and comes to rest on 6.
const uint8 kShakingSequence[] = { 4, 5, 4, 5, 4, 5, 4, 5, 6 };
// Three shakes, then frames 1 to 3 as the door opens.
const uint8 kUnlockingSequence[] = { 4, 5, 4, 5, 4, 5, 1, 2, 3 };
// The floppy edition's door frames (32 x 62, frame k at 1566 + 1984 (k - 1)) and open door
// (27 x 58).
const int kFloppyDoorFramesScreen = 52 * kScreenWidth + 114, kFloppyOpenDoorRoom = 52 * kScreenWidth + 118;
// Frames count from 1 here, and the door comes to rest on frame 1.
const uint8 kFloppyShakingSequence[] = { 2, 3, 2, 3, 2, 3, 1 };
const uint8 kFloppyUnlockingSequence[] = { 2, 3, 2, 3, 2, 3, 2, 3, 4, 5 };

} // End of anonymous namespace

void VoskEngine::part31() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 2;
	loadRoomData(30, 29, 32, 31, 28);
	static const int kAnims[] = { 25, 26, 27, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(24);
	memcpy(_roomDataOffsets, PART_31_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part31ExecuteAction);
	_updateRoomBackground = &VoskEngine::part31UpdateBackground;
	// Has to come before the room image is copied to the screen, so that a door already unlocked
	// shows open from the start.
	part31ApplyObjectState(255);
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		// The state and the drawn frame are set together, as the background callback works out the
		// next frame from the state.
		_gameState.roomState = 4;
		part31DrawRimwaldFrame(4);
		fadeIn(768);
		switch (_currentPart) {
		case 310:
			part31EnterFromLeft();
			break;
		case 311:
			part31EnterFromAstronomyLab();
			break;
		case 312:
			part31EnterFromDownstairs();
			break;
		default:
			part31EnterFromRight();
			break;
		}
		enterPartLoop();
	}
	runPartLoopWhile(310, 313);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part31ExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 251;
		break;
	case 102:
		part31EnterAstronomyLab();
		break;
	case 103:
		part31OpenDoor();
		break;
	case 104:
		if (_objectsState[72])
			voskSay(205, 1, 885);
		else
			partMainExecuteAction(14);
		break;
	case 105:
		voskSay(201, 1, 881);
		break;
	case 106:
		part31GoDownstairs();
		break;
	case 107:
		voskSay(203, 1, 883);
		break;
	case 108:
		_currentPart = 240;
		break;
	case 109:
		voskSay(204, 1, 884);
		break;
	case 110:
		part31UseKeysWithDoor();
		break;
	case 111:
		voskSay(206, 2, 886);
		break;
	case 112:
		voskSay({ DialogueText(208, 1, 887), DialogueText(209, 2, 888) });
		break;
	case 113:
		voskSay({ DialogueText(211, 1, 889), DialogueText(212, 1, 890), DialogueText(213, 1, 891) });
		break;
	case 114:
		voskSay({ DialogueText(214, 1, 892), DialogueText(215, 1, 893) });
		break;
	case 115:
		voskSay(220, 3, 895);
		break;
	case 116:
		voskSay(218, 2, 894);
		break;
	default:
		partUnhandledAction("part31ExecuteAction", action, false);
		break;
	}
}

// Reacts to object 1, the door, and to 255, which stands for the whole room on entry. The open
// door is laid into the room's image, so later copies of that image keep it.
void VoskEngine::part31ApplyObjectState(int object) {
	if (object != 1 && object != 255)
		return;
	// The room's picture shows the door closed.
	if (_objectsState[72])
		part31DrawOpenDoor();
	// Object 2 gets verb 7 as its default when the door is open and 6 while it is locked.
	roomObjectDefaultVerb(2) = _objectsState[72] ? 7 : 6;
}

void VoskEngine::part31DrawOpenDoor() {
	// The picture takes 26 x 53 = 1378 bytes from offset 1378 and ends at 2756, which is where
	// door frame 1 begins.
	copyAnimToRoom(kOpenDoorRoom, 1378, 26, 53);
}

// Plays a list of frames through the given drawing method. The sound, if not 0, starts just before
// the last frame; the wait after the last but one is lastDelay, and after the last there is none.
// Unlocking has nine frames: seven waits of 30, one of 10, then sound 13 and frame 3.
void VoskEngine::part31DrawDoorSequence(const uint8 *frames, int count, int delay, int lastDelay, int soundId,
                                        void (VoskEngine::*drawFrame)(int)) {
	for (int i = 0; i < count; i++) {
		if (i == count - 1 && soundId)
			playSound(soundId, 1);
		(this->*drawFrame)(frames[i]);
		if (i < count - 2)
			waitForTimer(delay);
		else if (i == count - 2 && lastDelay)
			waitForTimer(lastDelay);
	}
}

void VoskEngine::part31DrawDoorFrame(int frame) {
	// The sequences use frames 1 to 6. Frame 6 starts at 900 + 11136 = 12036 and ends at 13892,
	// where Rimwald's frame 1 starts.
	drawAnimRect(kDoorFramesScreen, 900 + 1856 * frame, 32, 58, false, kAnimBlendCopy);
}

void VoskEngine::part31OpenDoor() {
	if (_objectsState[72]) {
		partMainExecuteAction(11);
		return;
	}
	// The door is locked: it only shakes.
	playSound(49, 1);
	part31DrawDoorSequence(kShakingSequence, ARRAYSIZE(kShakingSequence), 30, 30, 0, &VoskEngine::part31DrawDoorFrame);
	voskSay(202, 1, 882);
}

// The flag is set after the sequence, and applying object 1 then puts the open door into the
// room's image and changes the default verb. With the door already open the general action 11 runs
// instead.
void VoskEngine::part31UseKeysWithDoor() {
	if (_objectsState[72]) {
		partMainExecuteAction(11);
		return;
	}
	part31DrawDoorSequence(kUnlockingSequence, ARRAYSIZE(kUnlockingSequence), 30, 10, 13,
	                       &VoskEngine::part31DrawDoorFrame);
	_objectsState[72] = 1;
	part31ApplyObjectState(1);
}

void VoskEngine::part31EnterAstronomyLab() {
	// The door's picture alone does not stop the walk; this test does, and _currentPart stays as
	// it is.
	if (!_objectsState[72])
		return;
	roomAreaUnder(112, 105).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(102, 120, 112, 105);
	waitForVoskPath();
	roomAreaUnder(47, 63).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(112, 105, 47, 63);
	// The facings are set on the path just built, so this has to stand between building and
	// waiting. He faces 4, to the left, on the way from x = 112 to 47.
	setWalkFacings(4);
	waitForVoskPath();
	_currentPart = 320;
}

void VoskEngine::part31GoDownstairs() {
	retreatWalkDataLastIndex();
	roomAreaUnder(166, 113).area = 2;
	buildWalkPath(166, 120, 166, 113);
	waitForVoskPath();
	_walkDataCurrentIndex = 0;
	stepVoskOnStairs(166, 113, 1, true, 3);
	_currentPart = 301;
}

void VoskEngine::part31EnterFromLeft() {
	walkVoskFrom(0, 137, 2, 15, 15, 30, 137, false);
}

// Comes down the same two points in reverse, facing 2 on the first leg.
void VoskEngine::part31EnterFromAstronomyLab() {
	_walkData[0].setPos(47, 63, 2, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	RoomAreaRecord &top = roomAreaUnder(47, 63);
	RoomAreaRecord &door = roomAreaUnder(112, 105);
	top.area = 2;
	door.area = 2;
	buildWalkPath(47, 63, 112, 105);
	setWalkFacings(2);
	waitForVoskWalk();
	retreatWalkDataLastIndex();
	buildWalkPath(112, 105, 102, 125);
	// Both areas stay open until the second path is built, because that path starts on the door's
	// area.
	top.area = 0;
	door.area = 0;
	waitForVoskWalk();
}

void VoskEngine::part31EnterFromDownstairs() {
	climbStairsAndWalkIn(166, 113, 3, 2, 140, 123, false);
}

void VoskEngine::part31EnterFromRight() {
	walkVoskFrom(319, 138, 4, 1, 15, 289, 138, false);
}

void VoskEngine::part31UpdateBackground() {
	// The indices point one past the record in use. An index of 0 would give -1, so the result is
	// clipped into the array.
	int index = (_gameState.heroWalking ? _walkDataCurrentIndex : _walkDataLastIndex) - 1;
	index = CLIP(index, 0, kWalkDataCount - 1);
	const WalkData &r = _walkData[index];
	const int f = _gameState.roomState;
	int16 &shown = _gameState.partCounters[4];
	// Left of 160 Rimwald moves step by step through his frames; from 160 to 250 and beyond 250 he
	// alternates between 1 and 2, each zone with its own tick test.
	if (r.x < 160) {
		if (!compareGameTick(3, 8))
			return;
		// Frames change one step per pass: from 4 he goes to 3, then to 2, and stays on 2.
		if (r.facing == 2) {
			// He looks at the hero walking his way.
			if (f == 4 || f == 5)
				part31SetRimwaldFrame(3);
			else if (f == 1 || f == 3)
				part31SetRimwaldFrame(2);
		} else if (!_gameState.heroWalking) {
			if (f == 1 || f == 2) {
				part31SetRimwaldFrame(3);
			} else if (f == 3) {
				part31SetRimwaldFrame(4);
			} else if (f == 4) {
				// From rest he changes to frame 5 by chance. The counter starts at 0, goes up once
				// per pass, and at 20 the next pass brings back frame 4.
				if (getRandomNumber(29) == 0) {
					part31SetRimwaldFrame(5);
					shown = 0;
				}
			} else if (f == 5) {
				if (shown == 20)
					part31SetRimwaldFrame(4);
				else
					shown++;
			}
		}
	} else if (r.x <= 250) {
		if (compareGameTick(3, 32))
			part31SetRimwaldFrame(f == 2 ? 1 : 2);
	} else if (compareGameTick(3, 16)) {
		part31SetRimwaldFrame(f == 1 ? 2 : 1);
	}
}

// Changes to his frame go through here so that the stored state matches the picture; drawing alone
// would make the next step start from the wrong frame.
void VoskEngine::part31SetRimwaldFrame(int frame) {
	_gameState.roomState = frame;
	part31DrawRimwaldFrame(frame);
}

void VoskEngine::part31DrawRimwaldFrame(int frame) {
	// One frame is 31 x 43 = 1333 bytes, so frame 4 starts at 12559 + 5332 = 17891.
	drawFigureFrame(kRimwaldScreen, 12559 + 1333 * frame, 31, 43, false);
}

// --- The floppy edition ---

void VoskEngine::part31Floppy() {
	_gameState.enableLight = 2;
	loadRoomData(30, 29, 32, 31, 28);
	// Copies 16 colours of three bytes each over entries 192 to 207. It follows loadRoomData and
	// comes before the fade.
	memcpy(_paletteBuffer + 192 * 3, _voskPalette, 48);
	static const int kAnims[] = { 1273, 1274, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(24);
	memcpy(_roomDataOffsets, PART_31_FLOPPY_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 248, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part31FloppyExecuteAction);
	part31FloppyApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		switch (_currentPart) {
		case 310:
			part31FloppyEnterFromLeft();
			break;
		case 311:
			part31FloppyEnterFromAstronomyLab();
			break;
		case 312:
			part31FloppyEnterFromDownstairs();
			break;
		default:
			part31FloppyEnterFromRight();
			break;
		}
		enterPartLoop();
	}
	runPartLoopWhile(310, 313);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part31FloppyExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 251;
		break;
	case 102:
		part31FloppyEnterAstronomyLab();
		break;
	case 103:
		part31FloppyOpenDoor();
		break;
	case 104:
		if (_objectsState[72])
			voskSay(205, 1, 0);
		else
			partMainExecuteAction(14);
		break;
	case 105:
		voskSay(201, 1, 0);
		break;
	case 106:
		part31FloppyGoDownstairs();
		break;
	case 107:
		voskSay(203, 1, 0);
		break;
	case 108:
		_currentPart = 200;
		break;
	case 109:
		voskSay(204, 1, 0);
		break;
	case 110:
		part31FloppyUseKeysWithDoor();
		break;
	default:
		partUnhandledAction("part31FloppyExecuteAction", action, false);
		break;
	}
}

// Same rule as in the main family, with the open door at offset 0 of the animation data. Its 27 x
// 58 = 1566 bytes end where door frame 1 begins.
void VoskEngine::part31FloppyApplyObjectState(int object) {
	if (object != 1 && object != 255)
		return;
	if (_objectsState[72])
		copyAnimToRoom(kFloppyOpenDoorRoom, 0, 27, 58);
	roomObjectDefaultVerb(2) = _objectsState[72] ? 7 : 6;
}

void VoskEngine::part31FloppyDrawDoorFrame(int frame) {
	// Frame 1 is the first one stored, hence frame - 1: frame 5 starts at 1566 + 7936 = 9502.
	drawAnimRect(kFloppyDoorFramesScreen, 1566 + 1984 * (frame - 1), 32, 62, false, kAnimBlendCopy);
}

void VoskEngine::part31FloppyOpenDoor() {
	if (_objectsState[72]) {
		partMainExecuteAction(11);
		return;
	}
	part31DrawDoorSequence(kFloppyShakingSequence, ARRAYSIZE(kFloppyShakingSequence), 31, 31, 0,
	                       &VoskEngine::part31FloppyDrawDoorFrame);
	voskSay(202, 1, 0);
}

void VoskEngine::part31FloppyUseKeysWithDoor() {
	if (_objectsState[72]) {
		partMainExecuteAction(11);
		return;
	}
	// Ten frames with nine equal waits of 31; sound 13 starts before the last one, frame 5.
	part31DrawDoorSequence(kFloppyUnlockingSequence, ARRAYSIZE(kFloppyUnlockingSequence), 31, 31, 13,
	                       &VoskEngine::part31FloppyDrawDoorFrame);
	_objectsState[72] = 1;
	part31FloppyApplyObjectState(1);
}

// A single leg to the door at (135, 75) is enough here. Its area stays open because the part
// changes right after.
void VoskEngine::part31FloppyEnterAstronomyLab() {
	if (!_objectsState[72])
		return;
	roomAreaUnder(135, 75).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(127, 113, 135, 75);
	waitForVoskPath();
	_currentPart = 320;
}

void VoskEngine::part31FloppyGoDownstairs() {
	roomAreaUnder(190, 107).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(190, 113, 190, 107);
	waitForVoskPath();
	_walkDataCurrentIndex = 0;
	stepVoskOnStairs(190, 107, 1, true, 3);
	_currentPart = 301;
}

void VoskEngine::part31FloppyEnterFromLeft() {
	walkVoskFrom(0, 134, 2, 15, 15, 30, 134, false);
}

void VoskEngine::part31FloppyEnterFromAstronomyLab() {
	_walkData[0].setPos(135, 75, 3, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	RoomAreaRecord &door = roomAreaUnder(135, 75);
	door.area = 2;
	buildWalkPath(135, 75, 127, 118);
	// Closed after the path is built, so the doorway does not stay open while the hero is in the
	// room.
	door.area = 0;
	waitForVoskWalk();
}

void VoskEngine::part31FloppyEnterFromDownstairs() {
	// Starts at (190, 107), where part31FloppyGoDownstairs ends.
	climbStairsAndWalkIn(190, 107, 3, 2, 190, 125, false);
}

void VoskEngine::part31FloppyEnterFromRight() {
	walkVoskFrom(319, 134, 4, 1, 15, 289, 134, false);
}

} // End of namespace Vosk
