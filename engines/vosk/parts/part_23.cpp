// Game part 23: the stretch of the corridor with the door of the ladies' room, where Brannt
// stands. When the women of the ladies' room send the hero out, the door slams behind him.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

namespace Vosk {

// The numbers equal those of PART_20_FLOPPY_ROOM_DATA_OFFSETS, and the floppy table below equals
// the one of part 24, but each is a separate copy.
const int32 PART_23_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 209, 3155, 103, 179, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_23_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 31, 40, 43, 215, 3091, 107, 183, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

// The animation data is packed without gaps: two still door pictures of 24 x 54 (0 and 1296),
// Brannt's picture at 2592, then the moving door frames of 30 x 54 from 2197 + 1620 = 3817. A
// changed size shifts everything behind it.
const V::CorridorDoor kDoor = {
	66, false, 23901, 30, 54, 2197, 1620, { { 2, 0 }, { 3, 13 } }, { { 4, 0 }, { 1, 14 } },
	23907, 24, 54, 0, 1296, 4,
	233, 120, 1, true, 233, 132, 233, 120, false, 190,
	{ 233, 120, 3, 1, 30, 233, 137, true, 233, 120, 1 }, &V::part23ApplyObjectState
};
const V::CorridorDoor kFloppyDoor = {
	66, true, 18727, 32, 63, 1464, 2016, { { 2, 0 }, { 3, 13 } }, { { 2, 14 }, { 1, 0 } },
	18730, 29, 60, 0, 1740, 31,
	181, 114, 2, true, 179, 120, 181, 114, false, 190,
	{ 181, 114, 3, 1, 30, 181, 125, true, 181, 114, 2 }, &V::part23FloppyApplyObjectState
};

const V::CorridorRoom kRoom = {
	2, { 85, 84, 87, 86, 83 }, { 79, 80, 81, 82, 0 }, 78, PART_23_ROOM_DATA_OFFSETS, 15, 319,
	&V::part23ExecuteAction, &V::part23UpdateBackground, &V::part23ApplyObjectState, false, false, 230, 232,
	{ &V::part23WalkFromLeft, &V::part23WalkFromRight, &V::part23WalkFromDoor }, 3, false, nullptr
};
const V::CorridorRoom kFloppyRoom = {
	1, { 85, 84, 87, 86, 83 }, { 1257, 1258, 0 }, 78, PART_23_FLOPPY_ROOM_DATA_OFFSETS, 0, 319,
	&V::part23FloppyExecuteAction, nullptr, &V::part23FloppyApplyObjectState, false, false, 230, 232,
	{ &V::part23FloppyEnterFromLeft, &V::part23FloppyEnterFromRight, &V::part23FloppyEnterFromLadiesRoom }, 3, false, nullptr
};

const V::PartAction kActions[] = {
	{ 101, nullptr, 280, {} },
	{ 102, nullptr, 0, { { 201, 2, 1217 } } },
	{ 105, &V::part23EnterLadiesRoom, 0, {} },
	{ 106, nullptr, 0, { { 205, 1, 1220 } } },
	{ 107, &V::part23OpenDoor, 0, {} },
	{ 108, &V::part23CloseDoor, 0, {} },
	{ 109, nullptr, 300, {} },
	{ 110, nullptr, 0, { { 203, 1, 1218 }, { 204, 1, 1219 } } },
	{ 111, nullptr, 0, { { 208, 2, 1222 } } },
	{ 112, nullptr, 0, { { 210, 1, 1223 }, { 211, 1, 1224 } } },
	{ 113, nullptr, 0, { { 212, 1, 1225 } } },
};
const V::PartAction kFloppyActions[] = {
	{ 101, nullptr, 280, {} },
	{ 102, nullptr, 0, { { 201, 2, 0 } } },
	{ 103, nullptr, 0, { { 203, 1, 0 } } },
	{ 104, nullptr, 0, { { 204, 1, 0 } } },
	{ 105, &V::part23FloppyEnterLadiesRoom, 0, {} },
	{ 106, nullptr, 0, { { 205, 1, 0 } } },
	{ 107, &V::part23FloppyOpenDoor, 0, {} },
	{ 108, &V::part23FloppyCloseDoor, 0, {} },
	{ 109, nullptr, 300, {} },
};

} // End of anonymous namespace

void VoskEngine::part23() {
	runCorridorRoom(kRoom);
}

void VoskEngine::part23Floppy() {
	runCorridorRoom(kFloppyRoom);
}

void VoskEngine::part23ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part23ExecuteAction");
}

void VoskEngine::part23FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part23FloppyExecuteAction");
}

// Brannt is redrawn on every call, whatever object is asked for, while the door is redrawn for 1
// and 255.
void VoskEngine::part23ApplyObjectState(int object) {
	if (object == 1 || object == 255)
		part23DrawDoor(_objectsState[66] ? 2 : 1);
	part23DrawBrannt();
}

void VoskEngine::part23FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kFloppyDoor);
}

// 2 selects the open door; any other value gives the closed one.
void VoskEngine::part23DrawDoor(int k) {
	corridorDrawDoorBlock(kDoor, k == 2);
}

void VoskEngine::part23DrawBrannt() {
	copyAnimToRoom(80 * kScreenWidth + 163, 2592, 25, 49);
}

// Head frames are 15 x 19, or 285 bytes. They start one pixel further left than the full picture
// from part23DrawBrannt().
void VoskEngine::part23DrawBranntFrame(int k) {
	corridorDrawBehindHero(80 * kScreenWidth + 162, 10012 + 285 * k, 15, 19);
}

void VoskEngine::part23UpdateBackground() {
	if (!compareGameTick(29) && !compareGameTick(61))
		return;
	// The draw runs from 0 to 10. Ten of the eleven results pick frame 1 or 2 evenly; a 10
	// switches to frame 3 or 4, or back to 1 or 2 if one of those is showing. Frames 3 and 4
	// therefore rarely last longer than one update.
	const int r = getRandomNumber(10);
	if (r <= 4)
		_gameState.roomState = 1;
	else if (r <= 9)
		_gameState.roomState = 2;
	else if (_gameState.roomState <= 2)
		_gameState.roomState = 3 + getRandomNumber(1);
	else
		_gameState.roomState = 1 + getRandomNumber(1);
	part23DrawBranntFrame(_gameState.roomState);
}

// Ends at x 100, much further in than the floppy walk, which stops at 30.
void VoskEngine::part23WalkFromLeft() {
	const CorridorWalk w = { 0, 134, 2, 15, 15, 100, 140, true, 0, 0, 0 };
	corridorWalk(w);
}

// Used by the floppy edition too and, through part23FloppyEnterFromRight(), by part 24's floppy
// room. A change here moves the hero in all of them.
void VoskEngine::part23WalkFromRight() {
	const CorridorWalk w = { 319, 134, 4, 1, 15, 289, 134, true, 0, 0, 0 };
	corridorWalk(w);
}

void VoskEngine::part23FloppyEnterFromLeft() {
	const CorridorWalk w = { 0, 134, 2, 15, 15, 30, 134, true, 0, 0, 0 };
	corridorWalk(w);
}

void VoskEngine::part23FloppyEnterFromRight() {
	part23WalkFromRight();
}

// Runs after the hero has stepped out, for either edition's door. A nonzero state 59 means he was
// not sent out, and the door stays as it is.
void VoskEngine::part23SlamDoorIfSentOut(const CorridorDoor &door, int lineSpeech) {
	if (_objectsState[59] != 0)
		return;
	// The screen gets the closed door at once, behind the hero, together with the sound.
	drawAnimRect(door.blockOffset, door.closedBlock, door.blockW, door.blockH, false, kAnimBlendBehindHero);
	playSound(14, 1);
	// State 66 is the index in both door tables. It must be cleared before the next call, which
	// reads it to choose the picture and would otherwise redraw the open door.
	_objectsState[66] = 0;
	(this->*door.applyObjectState)(1);
	voskSay(206, 2, lineSpeech);
}

// The walk has to finish first, or the door would close while the hero is still in the doorway.
void VoskEngine::part23WalkFromDoor() {
	corridorWalkOutOfDoor(kDoor);
	part23SlamDoorIfSentOut(kDoor, 1221);
}

void VoskEngine::part23FloppyEnterFromLadiesRoom() {
	corridorWalkOutOfDoor(kFloppyDoor);
	part23SlamDoorIfSentOut(kFloppyDoor, 0);
}

// With true as the second argument nothing is left to do here: the result is ignored and no part
// is set, unlike in part 21.
void VoskEngine::part23EnterLadiesRoom() {
	corridorWalkThroughDoor(kDoor, true);
}

void VoskEngine::part23FloppyEnterLadiesRoom() {
	corridorWalkThroughDoor(kFloppyDoor, true);
}

void VoskEngine::part23OpenDoor() {
	corridorOpenDoor(kDoor);
}

void VoskEngine::part23CloseDoor() {
	corridorCloseDoor(kDoor);
}

void VoskEngine::part23FloppyOpenDoor() {
	corridorOpenDoor(kFloppyDoor);
}

void VoskEngine::part23FloppyCloseDoor() {
	corridorCloseDoor(kFloppyDoor);
}

} // End of namespace Vosk
