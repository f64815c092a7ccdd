// Game part 10: the room below the hall, reached from the map and down the stairs of part 7's
// hall; it leads back up the stairs, to the map and, by a scroll of 320 columns, left into
// part 11. Part 11 lies to the left, so that x in part 10 is x + 320 in part 11; each of the
// two rooms keeps the other's whole picture at the start of the animation buffer (rows of 320
// bytes) for the scroll.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

const int32 PART_10_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 77, 90, 95, 303, 3319, 199, 275, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The animations that both rooms load behind the other's picture.
const int kPart11Anims[] = { 347, 0 }, kBottleAnims[] = { 348, 0 }, kHoleAnims[] = { 349, 0 },
          kNoteAnims[] = { 350, 0 }, kNetAnims[] = { 351, 0 }, kHamburgerAnims[] = { 932, 0 };

} // End of anonymous namespace

void VoskEngine::part10And11LoadAnimations() {
	loadAnimData(kPart11Anims, 46080);
	loadAnimData(kBottleAnims, 48138);
	loadAnimData(kHoleAnims, 50658);
	loadAnimData(kNoteAnims, 51078);
	loadAnimData(kNetAnims, 51374);
}

void VoskEngine::part10And11DrawObjectState(int object) {
	if ((object == 2 || object == 255) && _objectsState[41] == 1)
		copyAnimToRoom(32161, 51078, 37, 8);
	if (object == 3 || object == 255) {
		if (_objectsState[42] == 1)
			copyAnimToRoom(20018, 50658, 14, 15);
		else if (_objectsState[42] == 2)
			copyAnimToRoom(20018, 50868, 14, 15);
	}
}

void VoskEngine::part10() {
	if (isCDVersion())
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadActionData(346);
	// Part 11's picture with its objects, kept whole for the scroll.
	loadRoomData(900, 901, 903, 902, 908);
	part10And11LoadAnimations();
	part10And11DrawObjectState(255);
	memcpy(_animData, _roomImage, kRoomSize);

	loadRoomData(904, 905, 907, 906, 909);
	loadAnimData(kHamburgerAnims, 46080);
	setVerbPanelColors();
	setInventoryPanelColors();
	partMainSetExecuteAction(1, &VoskEngine::part10ExecuteAction);
	memcpy(_roomDataOffsets, PART_10_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, 0, 0);

	if (!restoreRoomAfterLoad(true, true)) {
		// Code 102 arrives by the scroll, which has drawn the room and placed the hero.
		if (_currentPart != 102) {
			copyLayerToScreen(_roomImageSurface);
			_pendingAction.verb = 1;
			fadeIn(768);
		}
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		if (_currentPart == 100) {
			_walkData[0].setPos(319, 79, 4, 0);
			_walkData[0].setDefaultScale();
			_walkData[0].clipWidth = 15;
			_walkDataLastIndex = 0;
			walkVoskPath(319, 79, 288, 84, false, true);
		} else if (_currentPart == 101) {
			if (!isCDVersion())
				playMusic(2, true);
			walkVoskIn(136, 86, 2, 171, 97);
		}
	}
	// The stairs are closed to walking and do not shade the hero while he is down here.
	roomArea(7).shade = 0;
	roomArea(11).area = 0;
	roomArea(12).area = 0;

	enterPartLoop();
	runPartLoopWhile(100, 102);
	leavePartLoop();
	// The scroll to part 11 has drawn the next room; every other way out fades the room's
	// colours only, also on quitting.
	if (_currentPart != 110 && !_gameLoaded)
		fadeOut(624);
}

void VoskEngine::part10ExecuteAction(int action) {
	switch (action) {
	case 101:
		voskSayAndWait(201, 1, 626);
		break;
	case 102:
		// Up the stairs.
		roomArea(7).shade = 3;
		roomArea(11).area = 3;
		roomArea(12).area = 3;
		walkVoskPath(170, 97, 100, 73, true, true);
		_currentPart = 70;
		break;
	case 103:
		voskSayAndWait(202, 1, 627);
		break;
	case 104:
		part10TakeHamburger();
		break;
	case 105:
		voskSayAndWait(206, 1, 630);
		break;
	case 106:
		voskSayAndWait(208, 1, 632);
		break;
	case 107:
		voskSayAndWait(207, 1, 631);
		break;
	case 108:
		part10ScrollLeft();
		break;
	case 109:
		_currentPart = 40;
		break;
	default:
		partUnhandledAction("part10ExecuteAction", action, true);
		break;
	}
}

void VoskEngine::part10TakeHamburger() {
	if (_objectsState[38] == 1) {
		voskSayAndWait(205, 1, 629);
		return;
	}
	voskSayAndWait(203, 2, 628);
	static const int kPictures[] = { 0, 1, 0, 2 };
	for (int n : kPictures) {
		drawAnimRect(22879, 46080 + 1666 * n, 34, 49, false, kAnimBlendCopy);
		waitForTimer(31);
	}
	addObjectToInventory(17, 52);
	_objectsState[38] = 1;
}

void VoskEngine::part10ScrollLeft() {
	// In part 11's coordinates; the tick counter runs on and no background moves.
	static const RoomScroll kScroll = { "part10ScrollLeft", false, 910, 0, kScreenWidth, 40, 8, 329, 260, 10, 5, 110,
		                                false, nullptr };
	scrollRooms(kScroll);
}

} // End of namespace Vosk
