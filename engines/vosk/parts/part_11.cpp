// Game part 11: the room left of part 10, with a slug, a bottle and a hole; it is entered and
// left only by the scroll from and to part 10.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// part11() copies this table whole over _roomDataOffsets, so the order of the entries is fixed by
// that array and the trailing zeros belong to the data.
const int32 PART_11_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 35, 52, 59, 309, 3255, 203, 279, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

void VoskEngine::part11() {
	if (isCDVersion())
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadActionData(912);
	// Part 10's picture, kept whole for the scroll back.
	loadRoomData(904, 905, 907, 906, 909);
	// The copy has to be made before the next loadRoomData(), which puts this part's own picture
	// into _roomImage.
	memcpy(_animData, _roomImage, kRoomSize);

	loadRoomData(900, 901, 903, 902, 908);
	part10And11LoadAnimations();
	partMainSetExecuteAction(1, &VoskEngine::part11ExecuteAction);
	memcpy(_roomDataOffsets, PART_11_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, 0, 0);
	// 255 stands for all objects at once; a single number refreshes the areas of that object
	// alone.
	part11ApplyObjectState(255);
	setVerbPanelColors();
	setInventoryPanelColors();

	// The arriving scroll has drawn the room; a saved game's restoration shows it.
	if (!restoreRoomAfterLoad(true, true)) {
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	}
	enterPartLoop();
	runPartLoopWhile(110, 110);
	leavePartLoop();
	// No fade-out, not even on quitting.
}

// Turns the saved object states into the object numbers that the room's areas carry, so it has to
// run again after a state changes and after the room data is loaded anew.
void VoskEngine::part11ApplyObjectState(int object) {
	part10And11DrawObjectState(object);
	const bool all = object == 255;
	if (all || object == 1)
		roomArea(13).object = _objectsState[40] ? 3 : 4;
	if (all || object == 2) {
		// State 1 puts object 7 on both areas; with another state they carry 0, no object.
		const uint8 o = _objectsState[41] == 1 ? 7 : 0;
		roomArea(10).object = o;
		roomArea(11).object = o;
	}
	if (all || object == 3) {
		// State 0 leaves areas 7 and 8 without an object, 1 gives both object 6, and 2 splits them
		// into 6 and 8. Other values keep what the areas had.
		switch (_objectsState[42]) {
		case 0:
			roomArea(7).object = 0;
			roomArea(8).object = 0;
			break;
		case 1:
			roomArea(7).object = 6;
			roomArea(8).object = 6;
			break;
		case 2:
			roomArea(7).object = 6;
			roomArea(8).object = 8;
			break;
		default:
			break;
		}
	}
}

void VoskEngine::part11ExecuteAction(int action) {
	switch (action) {
	case 101:
		ADD_DIALOGUE_TEXT(201, 2, 616);
		SET_DIALOGUE_TEXT(1, 1);
		startVoskDialogue();
		waitForEndOfVoskDialogue(true, true);
		break;
	case 102:
	case 114:
		voskSayAndWait(29, 1, 29);
		break;
	case 103:
		if (_objectsState[40])
			voskSayAndWait(204, 1, 618);
		else
			voskSayAndWait(203, 1, 617);
		break;
	case 104: {
		const DialogueText lines[] = { DialogueText(205, 1, 619), DialogueText(206, 1, 620) };
		voskSayAndWait(Common::Array<DialogueText>(lines, 2));
		break;
	}
	case 105:
		part11TakeSlug();
		break;
	case 106:
		voskSayAndWait(73, 1, 50);
		break;
	case 107:
		part11UseButterflyNetWithHole();
		break;
	case 108:
		part11ScrollRight();
		break;
	case 109:
		voskSayAndWait(207, 1, 621);
		break;
	case 110:
		if (_objectsState[42] == 1)
			voskSayAndWait(208, 1, 622);
		else
			voskSayAndWait(209, 1, 623);
		break;
	case 111:
		voskSayAndWait(210, 1, 624);
		break;
	case 112:
		part11TakeBottle();
		break;
	case 113:
		voskSayAndWait(211, 1, 625);
		break;
	default:
		partUnhandledAction("part11ExecuteAction", action, true);
		break;
	}
}

void VoskEngine::part11TakeSlug() {
	drawAnimRect(24935, 46080, 21, 49, false, kAnimBlendCopy);
	waitForTimer(127);
	// The second picture starts where the first ends: 46080 + 21 * 49 = 47109.
	drawAnimRect(24935, 47109, 21, 49, false, kAnimBlendCopy);
	waitForTimer(127);
	addObjectToInventory(18, 53);
	_objectsState[40] = 1;
	part11ApplyObjectState(255);
}

// Plays three pictures of 30 * 28 = 840 bytes that lie one after the other from animOffset. From
// 48138 they start at 48138, 48978 and 49818.
void VoskEngine::part11DrawHoleFrames(int animOffset) {
	for (int n = 0; n < 3; n++) {
		drawAnimRect(18403, animOffset + 840 * n, 30, 28, false, kAnimBlendCopy);
		waitForTimer(61);
	}
}

void VoskEngine::part11UseButterflyNetWithHole() {
	part11DrawHoleFrames(51374);
	removeObjectFromInventory(42);
	// The same state that taking the bottle sets, so both ways end with object 6 on areas 7 and 8.
	_objectsState[42] = 1;
	part11ApplyObjectState(255);
}

void VoskEngine::part11TakeBottle() {
	part11DrawHoleFrames(48138);
	addObjectToInventory(23, 58);
	_objectsState[42] = 1;
	part11ApplyObjectState(3);
	// The bottle's name follows its state.
	_objectsState[0] = 1;
	partMainUpdateObjectState(1);
}

void VoskEngine::part11ScrollRight() {
	static const RoomScroll kScroll = { "part11ScrollRight", true, 911, 0, kScreenWidth, 40, 8, 310, 260, 10, -315, 102,
		                                false, nullptr };
	scrollRooms(kScroll);
}

} // End of namespace Vosk
