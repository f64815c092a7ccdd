// Game part 26: the end of the corridor at the laboratory door, where Miss Trevane stands (she
// blinks and gestures in the CD family). Coming straight back from the photo scene in the
// laboratory, the hero has something to say.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

namespace Vosk {

// Sets up the corridor end from tables, as a room with two entrances and one door, and adds what
// the shared corridor code does not cover. In one edition a background update runs a small state
// machine over _gameState.roomState that makes Miss Trevane blink and gesture; the floppy room
// table has no such update. Coming out of the laboratory goes through the door walk first and then
// through part26ReturnFromPhotoScene, which both editions share and which acts on
// _objectsState[65] once.
const int32 PART_26_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 32, 43, 47, 237, 3183, 131, 207, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_26_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 3, 12, 15, 187, 3063, 79, 155, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::CorridorDoor kDoor = {
	69, false, 19870, 41, 66, 5824, 2706, { { 1, 0 }, { 2, 13 } }, { { 3, 0 }, { 4, 14 } },
	19870, 25, 65, 0, 1625, 30,
	0, 115, 1, false, 62, 127, 0, 115, true, 160,
	{ 0, 115, 3, 2, 30, 70, 127, false, 0, 115, 1 }, &V::part26ApplyObjectState
};
const V::CorridorDoor kFloppyDoor = {
	69, true, 21459, 27, 67, -67, 1809, { { 2, 0 }, { 3, 13 } }, { { 2, 14 }, { 1, 0 } },
	21458, 13, 67, 0, 871, 2,
	0, 128, 1, true, 37, 131, 0, 128, true, 160,
	{ 0, 128, 3, 1, 30, 45, 132, true, 0, 128, 1 }, &V::part26FloppyApplyObjectState
};

// Unlike the floppy table below, this one names a background update, part26UpdateBackground. The
// list 43, 44, 45 ends with a 0, as the animation lists of other parts do.
const V::CorridorRoom kRoom = {
	1, { 48, 47, 50, 49, 46 }, { 43, 44, 45, 0 }, 42, PART_26_ROOM_DATA_OFFSETS, 14, 319,
	&V::part26ExecuteAction, &V::part26UpdateBackground, &V::part26ApplyObjectState, true, true, 260, 261,
	{ &V::part26EnterFromRight, &V::part26EnterFromLaboratory }, 2, false, nullptr
};
const V::CorridorRoom kFloppyRoom = {
	1, { 48, 47, 50, 49, 46 }, { 1267, 1268, 0 }, 42, PART_26_FLOPPY_ROOM_DATA_OFFSETS, 24, 319,
	&V::part26FloppyExecuteAction, nullptr, &V::part26FloppyApplyObjectState, false, false, 260, 261,
	{ &V::part26FloppyEnterFromRight, &V::part26FloppyEnterFromLaboratory }, 2, false, nullptr
};

// In a line the second value is how many text numbers it spans: 216, 2 covers 216 and 217, so the
// next entry starts at 218. Actions 108 to 111 exist in this table only.
const V::PartAction kActions[] = {
	{ 101, nullptr, 0, { { 202, 1, 1279 } } },
	{ 102, nullptr, 0, { { 203, 1, 1280 } } },
	{ 103, &V::part26OpenDoor, 0, {} },
	{ 104, &V::part26CloseDoor, 0, {} },
	{ 105, nullptr, 0, { { 224, 2, 1290 } } },
	{ 106, nullptr, 250, {} },
	{ 107, &V::part26EnterLab, 0, {} },
	{ 108, nullptr, 0, { { 216, 2, 1284 }, { 218, 1, 1285 } } },
	{ 109, nullptr, 0, { { 219, 1, 1286 } } },
	{ 110, nullptr, 0, { { 220, 2, 1287 }, { 222, 1, 1288 } } },
	{ 111, nullptr, 0, { { 223, 1, 1289 } } },
};
const V::PartAction kFloppyActions[] = {
	{ 101, nullptr, 0, { { 202, 1, 0 } } },
	{ 102, nullptr, 0, { { 203, 1, 0 } } },
	{ 103, &V::part26FloppyOpenDoor, 0, {} },
	{ 104, &V::part26FloppyCloseDoor, 0, {} },
	{ 105, &V::part26FloppyTalkToMissTrevane, 0, {} },
	{ 106, nullptr, 250, {} },
	{ 107, &V::part26FloppyEnterLab, 0, {} },
};

// Miss Trevane's frames for her states 3 to 10 (the gesture).
const uint8 kGestureFrames[8] = { 3, 4, 5, 6, 5, 4, 3, 2 };

} // End of anonymous namespace

void VoskEngine::part26() {
	runCorridorRoom(kRoom);
}

void VoskEngine::part26Floppy() {
	runCorridorRoom(kFloppyRoom);
}

void VoskEngine::part26ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part26ExecuteAction");
}

void VoskEngine::part26FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part26FloppyExecuteAction");
}

// Picks one of three answers at random. All three close with text 206, so a new branch should end
// with it as well.
void VoskEngine::part26FloppyTalkToMissTrevane() {
	switch (getRandomNumber(2)) {
	case 0:
		voskSay({ DialogueText(204, 2, 0), DialogueText(206, 1, 0) });
		break;
	case 1:
		voskSay({ DialogueText(207, 1, 0), DialogueText(208, 1, 0), DialogueText(209, 1, 0), DialogueText(206, 1, 0) });
		break;
	default:
		voskSay({ DialogueText(210, 1, 0), DialogueText(211, 1, 0), DialogueText(206, 1, 0) });
		break;
	}
}

void VoskEngine::part26ApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kDoor);
}

void VoskEngine::part26FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kFloppyDoor);
}

void VoskEngine::part26DrawClosedDoor() {
	corridorDrawDoorBlock(kDoor, false);
}

void VoskEngine::part26DrawOpenDoor() {
	corridorDrawDoorBlock(kDoor, true);
}

void VoskEngine::part26OpenDoor() {
	corridorOpenDoor(kDoor);
}

void VoskEngine::part26CloseDoor() {
	corridorCloseDoor(kDoor);
}

void VoskEngine::part26FloppyOpenDoor() {
	corridorOpenDoor(kFloppyDoor);
}

void VoskEngine::part26FloppyCloseDoor() {
	corridorCloseDoor(kFloppyDoor);
}

void VoskEngine::part26EnterLab() {
	corridorWalkThroughDoor(kDoor, true);
}

void VoskEngine::part26FloppyEnterLab() {
	corridorWalkThroughDoor(kFloppyDoor, true);
}

void VoskEngine::part26EnterFromRight() {
	const CorridorWalk w = { 319, 125, 4, 1, 15, 269, 140, true, 0, 0, 0 };
	corridorWalk(w);
}

void VoskEngine::part26FloppyEnterFromRight() {
	part23FloppyEnterFromRight();
}

// The walk out of the door comes first, so the hero already stands in the corridor when he starts
// to speak.
void VoskEngine::part26EnterFromLaboratory() {
	corridorWalkOutOfDoor(kDoor);
	part26ReturnFromPhotoScene(false);
}

void VoskEngine::part26FloppyEnterFromLaboratory() {
	corridorWalkOutOfDoor(kFloppyDoor);
	part26ReturnFromPhotoScene(true);
}

// Runs its body only while _objectsState[65] is 3 and then moves it to 4, so a later return
// through the door leaves at the first test. The flag selects speech numbers, the sound and the
// object state method of the edition.
void VoskEngine::part26ReturnFromPhotoScene(bool floppy) {
	if (_objectsState[65] != 3)
		return;
	if (floppy)
		voskSay({ DialogueText(212, 1, 0), DialogueText(213, 2, 0), DialogueText(215, 1, 0) });
	else
		voskSay({ DialogueText(212, 1, 1281), DialogueText(213, 2, 1282), DialogueText(215, 1, 1283) });
	_objectsState[65] = 4;
	// Puts the panels back into a plain state: verb 1 is both highlighted and made the pending
	// one, so that the display and _pendingAction agree.
	drawVerbsPanel();
	redrawVerb(1, true);
	_pendingAction.verb = 1;
	drawInventory(_inventoryInfo[72], 0);
	if (!floppy)
		playSound(51, 1);
	if (floppy)
		part26FloppyApplyObjectState(255);
	else
		part26ApplyObjectState(255);
}

// Advances Miss Trevane by one state at tick 29 or 61. State 1 is the blink, 2 is rest, and 3 to
// 10 are the gesture. State 3 draws frame 3, state 6 draws frame 6, state 10 draws frame 2 and
// moves on to 11, and the next update turns 11 back into 2.
void VoskEngine::part26UpdateBackground() {
	if (!compareGameTick(29) && !compareGameTick(61))
		return;
	const uint8 s = _gameState.roomState;
	if (s > 2) {
		if (s == 11)
			_gameState.roomState = 2;
		// Read again because 11 may just have become 2. Using s here would index the gesture table
		// although the gesture is over.
		const uint8 state = _gameState.roomState;
		// State 3 maps to index 0 of the table. MIN holds the index at 7 or below, so a larger
		// state cannot read past the eight entries.
		part26DrawMissTrevaneFrame(state == 2 ? 2 : kGestureFrames[MIN<int>(state, 10) - 3]);
		if (state > 2)
			_gameState.roomState++;
	} else if (s == 1) {
		// The eyes stay shut for one update: frame 1 was drawn when state 1 was set, and frame 2
		// follows here.
		_gameState.roomState = 2;
		part26DrawMissTrevaneFrame(2);
	} else if (getRandomNumber(24) == 0) {
		_gameState.roomState = 1;
		part26DrawMissTrevaneFrame(1);
	} else if (getRandomNumber(29) == 0) {
		// The gesture is tried only when the blink was not chosen. Nothing is drawn yet; its first
		// frame appears at the next update.
		_gameState.roomState = 3;
	}
}

// A frame is 22 x 40, or 880 bytes, so frame 1 starts at 3250 and frame 6 at 7650. The states
// above use frames 1 to 6. The place on the screen is column 169 of row 91.
void VoskEngine::part26DrawMissTrevaneFrame(int k) {
	corridorDrawBehindHero(91 * kScreenWidth + 169, 2370 + 880 * k, 22, 40);
}

} // End of namespace Vosk
