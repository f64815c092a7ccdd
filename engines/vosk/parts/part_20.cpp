// Game part 20 (the floppy edition only): a plain stretch of the corridor between part 31 and
// part 24.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

namespace Vosk {

const int32 PART_20_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 209, 3155, 103, 179, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

// The two null slots are the background update and the object-state redraw, neither of which this
// room has. The 2 after the walk-ins is the length of that list, and 200 to 201 spans the same two
// values, so an added walk-in changes all three.
const V::CorridorRoom kFloppyRoom = {
	1, { 1279, 1278, 1281, 1280, 1277 }, { 0 }, 1276, PART_20_FLOPPY_ROOM_DATA_OFFSETS, 0, 319,
	&V::part20FloppyExecuteAction, nullptr, nullptr, false, false, 200, 201,
	{ &V::part20FloppyEnterFromLeft, &V::part20FloppyEnterFromRight }, 2, false, nullptr
};

const V::PartAction kFloppyActions[] = {
	{ 101, nullptr, 313, {} },
	{ 102, nullptr, 0, { { 201, 1, 0 } } },
	{ 103, nullptr, 0, { { 201, 1, 0 } } },
	{ 104, nullptr, 0, { { 202, 1, 0 }, { 203, 1, 0 } } },
	{ 105, nullptr, 0, { { 204, 1, 0 }, { 205, 2, 0 }, { 207, 2, 0 } } },
	{ 106, nullptr, 240, {} },
};

} // End of anonymous namespace

void VoskEngine::part20Floppy() {
	runCorridorRoom(kFloppyRoom);
}

void VoskEngine::part20FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part20FloppyExecuteAction");
}

// Walks the hero from the left edge to (30, 134). Part 21's floppy walk-in calls this method too,
// so new numbers move him in both rooms.
void VoskEngine::part20FloppyEnterFromLeft() {
	const CorridorWalk w = { 0, 134, 2, 15, 15, 30, 134, false, 0, 0, 0 };
	corridorWalk(w);
}

// Mirror of the left entry, from x 319 to 289, and likewise shared with part 21.
void VoskEngine::part20FloppyEnterFromRight() {
	const CorridorWalk w = { 319, 134, 4, 1, 15, 289, 134, false, 0, 0, 0 };
	corridorWalk(w);
}

} // End of namespace Vosk
