// Game part 24: the stretch of the corridor with the chemistry classroom door and the way to the
// library, where Tillie and Corwen stand talking (in the floppy edition they stand still).

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

const int32 PART_24_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 5, 18, 23, 235, 3111, 127, 203, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_24_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 31, 40, 43, 215, 3091, 107, 183, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

// Two still pictures of 33 x 55 (1815 bytes) come first, and the moving frames of 34 x 57 start
// right behind them at 1692 + 1938 = 3630.
const V::CorridorDoor kDoor = {
	67, false, 23104, 34, 57, 1692, 1938, { { 1, 0 }, { 2, 13 } }, { { 3, 0 }, { 4, 14 } },
	22785, 33, 55, 0, 1815, 2,
	68, 116, 1, true, 76, 128, 68, 116, false, 360,
	{ 68, 116, 3, 1, 30, 78, 130, true, 68, 116, 1 }, &V::part24ApplyObjectState
};
// Opening and closing take three frames here against two in kDoor, so the step lists have
// different lengths.
const V::CorridorDoor kFloppyDoor = {
	67, true, 18727, 31, 63, 1469, 1953, { { 1, 0 }, { 2, 0 }, { 3, 13 } }, { { 4, 0 }, { 2, 14 }, { 1, 0 } },
	18729, 29, 59, 0, 1711, 30,
	181, 114, 2, true, 179, 120, 181, 114, false, 360,
	{ 181, 114, 3, 1, 30, 181, 125, true, 181, 114, 2 }, &V::part24FloppyApplyObjectState
};

const V::CorridorRoom kRoom = {
	2, { 66, 65, 68, 67, 64 }, { 60, 61, 62, 63, 0 }, 59, PART_24_ROOM_DATA_OFFSETS, 0, 319,
	&V::part24ExecuteAction, &V::part24UpdateBackground, &V::part24ApplyObjectState, true, false, 240, 242,
	{ &V::part24EnterFromLeft, &V::part24EnterFromRight, &V::part24EnterFromChemistryClass }, 3, false, nullptr
};
const V::CorridorRoom kFloppyRoom = {
	1, { 66, 65, 68, 67, 64 }, { 1269, 1270, 0 }, 59, PART_24_FLOPPY_ROOM_DATA_OFFSETS, 0, 319,
	&V::part24FloppyExecuteAction, nullptr, &V::part24FloppyApplyObjectState, false, false, 240, 242,
	{ &V::part24FloppyEnterFromLeft, &V::part24FloppyEnterFromRight, &V::part24FloppyEnterFromChemistryClass }, 3, false, nullptr
};

// In this family the routine named for closing opens the door, and the other closes it.
const V::PartAction kActions[] = {
	{ 101, nullptr, 313, {} },
	{ 102, &V::part24EnterChemistryClass, 0, {} },
	{ 103, nullptr, 0, { { 201, 1, 1257 } } },
	{ 104, &V::part24CloseDoor, 0, {} },
	{ 105, &V::part24OpenDoor, 0, {} },
	{ 106, nullptr, 0, { { 202, 1, 1258 } } },
	{ 107, &V::part24GoToLibrary, 0, {} },
	{ 108, nullptr, 0, { { 203, 1, 1259 } } },
	{ 109, nullptr, 0, { { 204, 1, 1260 }, { 205, 1, 1261 } } },
	{ 110, nullptr, 0, { { 206, 2, 1262 } } },
	{ 111, nullptr, 0, { { 208, 2, 1263 }, { 210, 2, 1264 } } },
	{ 112, nullptr, 0, { { 212, 2, 1265 } } },
};
// Action 104 opens and 105 closes, as in the CD table, though there through methods with the names
// swapped. Action 107 goes straight to part 330 without the walk of part24GoToLibrary(), and 101
// leads to 201, the upper end of part 20's pair.
const V::PartAction kFloppyActions[] = {
	{ 101, nullptr, 201, {} },
	{ 102, &V::part24FloppyEnterChemistryClass, 0, {} },
	{ 103, nullptr, 0, { { 201, 1, 0 } } },
	{ 104, &V::part24FloppyOpenDoor, 0, {} },
	{ 105, &V::part24FloppyCloseDoor, 0, {} },
	{ 106, nullptr, 0, { { 202, 1, 0 } } },
	{ 107, nullptr, 330, {} },
};

} // End of anonymous namespace

void VoskEngine::part24() {
	runCorridorRoom(kRoom);
}

void VoskEngine::part24Floppy() {
	runCorridorRoom(kFloppyRoom);
}

void VoskEngine::part24ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part24ExecuteAction");
}

void VoskEngine::part24FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part24FloppyExecuteAction");
}

void VoskEngine::part24ApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kDoor);
}

void VoskEngine::part24FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kFloppyDoor);
}

void VoskEngine::part24DrawClosedDoor() {
	corridorDrawDoorBlock(kDoor, false);
}

void VoskEngine::part24DrawOpenDoor() {
	corridorDrawDoorBlock(kDoor, true);
}

// Bound to action 104, which opens the door in both editions. The body and its row in kActions
// have to be changed together, or the verbs act the wrong way round.
void VoskEngine::part24CloseDoor() {
	corridorOpenDoor(kDoor);
}

void VoskEngine::part24OpenDoor() {
	corridorCloseDoor(kDoor);
}

void VoskEngine::part24FloppyOpenDoor() {
	corridorOpenDoor(kFloppyDoor);
}

void VoskEngine::part24FloppyCloseDoor() {
	corridorCloseDoor(kFloppyDoor);
}

void VoskEngine::part24EnterChemistryClass() {
	corridorWalkThroughDoor(kDoor, true);
}

void VoskEngine::part24FloppyEnterChemistryClass() {
	corridorWalkThroughDoor(kFloppyDoor, true);
}

void VoskEngine::part24EnterFromChemistryClass() {
	corridorWalkOutOfDoor(kDoor);
}

void VoskEngine::part24FloppyEnterFromChemistryClass() {
	corridorWalkOutOfDoor(kFloppyDoor);
}

void VoskEngine::part24EnterFromLeft() {
	const CorridorWalk w = { 0, 138, 2, 15, 15, 30, 140, true, 0, 0, 0 };
	corridorWalk(w);
}

// Comes in at y 123, higher than the 138 of the left side, since the way to the library lies at
// this edge.
void VoskEngine::part24EnterFromRight() {
	const CorridorWalk w = { 319, 123, 4, 1, 15, 260, 123, true, 319, 123, 1 };
	corridorWalk(w);
}

// Both floppy walk-ins borrow those of part 23, so their positions are changed there.
void VoskEngine::part24FloppyEnterFromLeft() {
	part23FloppyEnterFromLeft();
}

void VoskEngine::part24FloppyEnterFromRight() {
	part23FloppyEnterFromRight();
}

void VoskEngine::part24GoToLibrary() {
	// The area under the target pixel (319, 120) is set to 1 before the path is built, because the
	// path ends on that pixel.
	roomArea(_roomMask[120 * kScreenWidth + 319]).area = 1;
	retreatWalkDataLastIndex();
	buildWalkPathSimple(266, 123, 319, 120);
	// Starts at entry 1 and waits for the walk to finish; the part changes after that, so the hero
	// is seen reaching the edge.
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
	_currentPart = 330;
}

// Lets the two talk in turns. roomFlag tells who speaks, true for Corwen, and roomState counts
// updates until it meets the limit in partCounters[4]. part21IdleCycle() uses the same two fields
// for its own count, so their meaning belongs to the room being shown.
void VoskEngine::part24UpdateBackground() {
	if (!compareGameTick(29) && !compareGameTick(61))
		return;
	if (_gameState.roomState == _gameState.partCounters[4]) {
		// The new limit lies between 10 and 99 updates, so the turns vary in length.
		_gameState.partCounters[4] = 10 + getRandomNumber(89);
		_gameState.roomState = 0;
		// Tests the flag before it flips: if Corwen was speaking he is left on frame 1, otherwise
		// he gets frame 2 just before his own turn starts below.
		part24DrawCorwenTalkingFrame(_gameState.roomFlag ? 1 : 2);
		_gameState.roomFlag = !_gameState.roomFlag;
	} else {
		_gameState.roomState++;
	}
	if (_gameState.roomFlag)
		part24DrawCorwenTalkingFrame(1 + getRandomNumber(5));
	else
		part24DrawTillieTalkingFrame(1 + getRandomNumber(5));
}

namespace {

// While a line is shown, the copy of the room kept for its removal takes the newest frame.
void refreshDialogueBackground(VoskEngine &e) {
	// With no line on screen there is no kept copy to refresh.
	if (!e._gameState.dialogueRunning)
		return;
	// Offset and size must describe a range inside the room picture, since memcpy() checks nothing
	// itself.
	if (e._dialogueDirtyRectOffset < 0 || e._dialogueDirtyRectSize <= 0 ||
	    e._dialogueDirtyRectOffset + e._dialogueDirtyRectSize > kRoomSize)
		return;
	// The kept copy sits in the second half of the text layer. Without this step, removing the
	// line would bring back the frame from the moment it appeared.
	memcpy(e._screenTextLayer + kRoomSize / 2, e._roomImage + e._dialogueDirtyRectOffset, e._dialogueDirtyRectSize);
}

} // End of anonymous namespace

// Tillie's frames are 23 x 49, or 1127 bytes. Her frame 1 lies at 17058, exactly where Corwen's
// frame 6 ends.
void VoskEngine::part24DrawTillieTalkingFrame(int k) {
	corridorDrawBehindHero(76 * kScreenWidth + 149, 15931 + 1127 * k, 23, 49);
	refreshDialogueBackground(*this);
}

// 22 x 43 gives 946 bytes per frame. Frame 1 at 11382 follows the fourth moving frame of the door
// (3630 + 4 * 1938), so resizing the door frames moves both speakers.
void VoskEngine::part24DrawCorwenTalkingFrame(int k) {
	corridorDrawBehindHero(80 * kScreenWidth + 173, 10436 + 946 * k, 22, 43);
	refreshDialogueBackground(*this);
}

} // End of namespace Vosk
