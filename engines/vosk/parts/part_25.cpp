// Game part 25: the stretch of the corridor with the door of the men's room.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

namespace Vosk {

// Describes one stretch of corridor as constant tables, one set per edition, and hands them to the
// shared corridor code. runCorridorRoom gets a room table whose pointers lead back here, to the
// action handler, the object state method and the entrance methods. The handler passes an action
// table on, in which a row can name a method, a following part or lines to say. The door methods
// all pass on the same door table, so a changed number there affects drawing, opening, closing and
// walking through together.
const int32 PART_25_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 31, 40, 43, 215, 3091, 107, 183, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
// Differs from the table above only in its first four entries, which are 0, 0, 0, 0 instead of 20,
// 2, 2, 1.
const int32 PART_25_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 31, 40, 43, 215, 3091, 107, 183, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::CorridorDoor kDoor = {
	68, false, 21881, 31, 56, 656, 1736, { { 1, 0 }, { 2, 13 } }, { { 3, 0 }, { 4, 14 } },
	22208, 23, 52, 0, 1196, 31,
	130, 107, 1, false, 133, 123, 130, 107, false, 180,
	{ 130, 107, 3, 1, 30, 135, 125, false, 130, 107, 1 }, &V::part25ApplyObjectState
};
const V::CorridorDoor kFloppyDoor = {
	68, true, 18728, 30, 63, 1532, 1890, { { 1, 0 }, { 2, 0 }, { 3, 13 } }, { { 4, 0 }, { 2, 14 }, { 1, 0 } },
	18729, 29, 59, 0, 1711, 31,
	181, 114, 2, true, 180, 120, 181, 114, false, 180,
	{ 181, 114, 3, 1, 30, 181, 125, true, 181, 114, 2 }, &V::part25FloppyApplyObjectState
};

// The nullptr between the two method pointers is the background update, which this room does
// without. The 3 after the entrance list matches its number of methods, so keep the two in step.
const V::CorridorRoom kRoom = {
	2, { 56, 55, 58, 57, 54 }, { 52, 53, 0 }, 51, PART_25_ROOM_DATA_OFFSETS, 0, 319,
	&V::part25ExecuteAction, nullptr, &V::part25ApplyObjectState, true, false, 250, 252,
	{ &V::part25EnterFromLeft, &V::part25EnterFromRight, &V::part25EnterFromMensToilet }, 3, false, nullptr
};
const V::CorridorRoom kFloppyRoom = {
	1, { 56, 55, 58, 57, 54 }, { 1250, 1251, 0 }, 51, PART_25_FLOPPY_ROOM_DATA_OFFSETS, 0, 319,
	&V::part25FloppyExecuteAction, nullptr, &V::part25FloppyApplyObjectState, false, false, 250, 252,
	{ &V::part25FloppyEnterFromLeft, &V::part25FloppyEnterFromRight, &V::part25FloppyEnterFromMensToilet }, 3, false, nullptr
};

const V::PartAction kActions[] = {
	{ 101, nullptr, 260, {} },
	{ 102, &V::part25TalkToSomeone, 0, {} },
	{ 103, nullptr, 0, { { 201, 1, 1271 } } },
	{ 104, nullptr, 0, {} }, // accepted, and nothing happens
	{ 105, &V::part25EnterMensToilet, 0, {} },
	{ 106, nullptr, 0, { { 203, 1, 1272 } } },
	{ 107, &V::part25OpenDoor, 0, {} },
	{ 108, &V::part25CloseDoor, 0, {} },
	{ 109, nullptr, 310, {} },
};
// Action numbers do not mean the same in both editions: text 201 is said for 103 in the table
// above but for 102 here. The speech number, the third value of a line, is 0 throughout this
// table.
const V::PartAction kFloppyActions[] = {
	{ 101, nullptr, 260, {} },
	{ 102, nullptr, 0, { { 201, 2, 0 } } },
	{ 103, nullptr, 0, { { 203, 1, 0 } } },
	{ 104, nullptr, 0, { { 204, 1, 0 } } },
	{ 105, &V::part25FloppyEnterMensToilet, 0, {} },
	{ 106, nullptr, 0, { { 205, 1, 0 } } },
	{ 107, &V::part25FloppyOpenDoor, 0, {} },
	{ 108, &V::part25FloppyCloseDoor, 0, {} },
	{ 109, nullptr, 310, {} },
};

} // End of anonymous namespace

void VoskEngine::part25() {
	runCorridorRoom(kRoom);
}

void VoskEngine::part25Floppy() {
	runCorridorRoom(kFloppyRoom);
}

// The table is passed as a pointer, which carries no length, so its row count has to go along.
// ARRAYSIZE keeps that count right when rows are added.
void VoskEngine::part25ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part25ExecuteAction");
}

void VoskEngine::part25FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part25FloppyExecuteAction");
}

// Picks one of three remarks at random. The default branch takes whatever is not 0 or 1, so some
// remark is started on every call.
void VoskEngine::part25TalkToSomeone() {
	switch (getRandomNumber(2)) {
	case 0:
		voskSay(204, 2, 1273);
		break;
	case 1:
		voskSay({ DialogueText(207, 1, 1274), DialogueText(208, 1, 1275), DialogueText(209, 1, 1276) });
		break;
	default:
		voskSay({ DialogueText(210, 1, 1277), DialogueText(211, 1, 1278) });
		break;
	}
}

// The door is object 1, and 255 stands for all objects of the room. Other numbers leave the
// picture alone.
void VoskEngine::part25ApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kDoor);
}

void VoskEngine::part25FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kFloppyDoor);
}

void VoskEngine::part25DrawClosedDoor() {
	corridorDrawDoorBlock(kDoor, false);
}

void VoskEngine::part25DrawOpenDoor() {
	corridorDrawDoorBlock(kDoor, true);
}

void VoskEngine::part25EnterFromLeft() {
	const CorridorWalk w = { 0, 130, 2, 15, 15, 60, 135, false, 0, 0, 0 };
	corridorWalk(w);
}

void VoskEngine::part25EnterFromRight() {
	const CorridorWalk w = { 319, 138, 4, 1, 15, 289, 142, false, 0, 0, 0 };
	corridorWalk(w);
}

// Both floppy entrances borrow the walks of part 23, so a change to those walks changes this room
// too.
void VoskEngine::part25FloppyEnterFromLeft() {
	part23FloppyEnterFromLeft();
}

void VoskEngine::part25FloppyEnterFromRight() {
	part23FloppyEnterFromRight();
}

void VoskEngine::part25EnterFromMensToilet() {
	corridorWalkOutOfDoor(kDoor);
}

void VoskEngine::part25FloppyEnterFromMensToilet() {
	corridorWalkOutOfDoor(kFloppyDoor);
}

void VoskEngine::part25EnterMensToilet() {
	corridorWalkThroughDoor(kDoor, true);
}

void VoskEngine::part25FloppyEnterMensToilet() {
	corridorWalkThroughDoor(kFloppyDoor, true);
}

void VoskEngine::part25OpenDoor() {
	corridorOpenDoor(kDoor);
}

void VoskEngine::part25CloseDoor() {
	corridorCloseDoor(kDoor);
}

void VoskEngine::part25FloppyOpenDoor() {
	corridorOpenDoor(kFloppyDoor);
}

void VoskEngine::part25FloppyCloseDoor() {
	corridorCloseDoor(kFloppyDoor);
}

} // End of namespace Vosk
