// Game part 6: the right one of the photographer's two rooms, where a new game begins. The
// photographer stands with his tripod and camera once the hero has been to the map; he can be
// talked to and given things, and leaves when he gets the rocket.

#include "vosk/parts/room_data.h"

#include "common/debug.h"

#include <string.h>

namespace Vosk {

const int32 PART_06_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 75, 84, 87, 259, 3135, 151, 227, 80, 135, 30, 5158, 100, 60, 240, 15458, 15518, 35
};

namespace {

// Where and in which colour the photographer speaks.
const int kPhotographerX = 170, kPhotographerY = 69, kPhotographerR = 55, kPhotographerG = 37, kPhotographerB = 63;
// His run-length frames: the table and the base its words count from.
const int kPhotographerFrameTable = 56213, kPhotographerFrameBase = 42850;

} // End of anonymous namespace

void VoskEngine::part6() {
	if (isCDVersion())
		playMusic(10, false);
	debugC(9, kDebugVosk, "Entering part6");
	_gameState.enableLight = 1;
	// Part 5's picture, for the piece that scrolls into view.
	loadRoomData(247, 246, 249, 248, 245);
	static const int kPart6Anims[] = { 237, 238, 0 }, kPhotographerAnims[] = { 239, 240, 0 },
	                 kTalkAnims[] = { 241, 242, 0 }, kPaperAnims[] = { 243, 244, 0 };
	loadAnimData(kPaperAnims, 32256);
	if (_objectsState[60] == 0)
		part5And6DrawPaperFrame(0);
	copyArea(_animData, 0, 224, _roomImage, kScreenWidth, 224, kRoomHeight, false);

	loadRoomData(272, 271, 274, 273, 270);
	setVerbPanelColors();
	setInventoryPanelColors();
	loadAnimData(kPart6Anims, 32256);
	loadAnimData(kPhotographerAnims, 33198);
	loadAnimData(kTalkAnims, 42851);
	part5And6SavePhotographerBackground();

	partMainSetExecuteAction(1, &VoskEngine::part6ExecuteAction);
	_updateRoomBackground = &VoskEngine::part6UpdateBackground;
	part6SetPhotographerState(255);
	if (_objectsState[63] == 1)
		part5And6DrawTripod(true);

	if (_currentPart == 61 && !_gameLoaded) {
		// The start of the game: the room keeps the colours the opening left, and only the
		// panel colours fade in.
		setInventoryPanelColors();
		drawVerbsPanel();
		drawInventory(1, 0);
		_pendingAction.verb = 1;
		memcpy(_paletteBuffer, _currentPalette, 624);
		fadeIn(768);
	}
	loadActionData(230);
	memcpy(_roomDataOffsets, PART_06_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));

	if (!restoreRoomAfterLoad(true, true)) {
		_gameState.roomFlag = _objectsState[61] == 1;
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		part6HandlePhotographerDialogue();
		part6SetPhotographerState(255);
		finishResumedDialogue();
	}

	while (_currentPart >= 60 && _currentPart <= 61 && !_gameLoaded) {
		// The photographer stands in the way while he is there.
		setRoomWalkBounds(0, 0, _objectsState[61] ? 142 : 234, 143, 0, 0);
		// The standard steps, part6UpdateBackground among them as the background callback.
		if (!runPartLoopSteps())
			break;
		if (compareGameTick(61) && _gameState.roomFlag && getRandomNumber(9) == 0)
			part6AnimatePhotographer(getRandomNumber(3));
		waitForTimer(-1, true);
	}
	leavePartLoop();
	// The scroll to part 5, the only other way out, has drawn the next room already.
	if (_currentPart == 255 && !_gameLoaded)
		fadeOut(768);
}

void VoskEngine::part6ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part6ExecuteAction %d", action);
	switch (action) {
	case 101:
		voskSay(201, 2, 480);
		break;
	case 102:
		part6ScrollLeft();
		break;
	case 103:
		part6TalkToPhotographer();
		break;
	case 104:
		voskSay(203, 1, 481);
		break;
	case 105:
		part6TakeCamera();
		break;
	case 106:
		voskSay(204, 1, 482);
		break;
	case 107:
		part6GiveAnythingToPhotographer();
		break;
	case 108:
		part6GiveRocketToPhotographer();
		break;
	default:
		partUnhandledAction("part6ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part6SetPhotographerState(int object) {
	if (object == 2 || object == 255) {
		int walkArea;
		if (_objectsState[61] == 1) {
			part5And6DrawPhotographer();
			roomArea(3).object = 0;
			walkArea = 0;
		} else {
			part6DrawBackgroundOverPhotographer();
			roomArea(2).object = 0;
			roomArea(15).object = 0;
			roomArea(18).object = 0;
			roomArea(3).object = 4;
			walkArea = 3;
		}
		// The ground behind the photographer can be walked on only while he is away.
		static const int kBehindAreas[] = { 13, 15, 17, 18 };
		for (int a : kBehindAreas)
			roomArea(a).area = walkArea;
	}
	if (object == 3 || object == 255) {
		if (_objectsState[62] == 1) {
			part5And6DrawCamera(0);
		} else {
			part5And6DrawCamera(1);
			roomArea(3).object = 0;
		}
	}
}

void VoskEngine::part6UpdateBackground() {
	part5And6CyclePalette();
	if (!compareGameTick(1))
		return;
	if (_gameVersion == 3) {
		if (getRandomNumber(19) == 0)
			playSound(76, 1);
	} else {
		part5And6PlayStreetSound();
	}
}

void VoskEngine::part6AnimatePhotographer(int frame) {
	drawAnimRect(23521, 38343 + 1127 * frame, 23, 49, false, kAnimBlendCopy);
}

void VoskEngine::part6TalkToPhotographer() {
	voskSayAndWait(215, 1, 489);
	part6AnimatePhotographer(0);
	cutsceneSay(kPhotographerX, kPhotographerY, kPhotographerR, kPhotographerG, kPhotographerB, 216, 1, 490);
	part6HandlePhotographerDialogue();
	part6SetPhotographerState(255);
}

void VoskEngine::part6HandlePhotographerDialogue() {
	loadDialogueData(233);
	_updateDialogue = &VoskEngine::part6UpdatePhotographerDialogue;
	handleDialogue(kPhotographerX, kPhotographerY, kPhotographerR, kPhotographerG, kPhotographerB, true, 1);
	_updateDialogue = nullptr;
}

void VoskEngine::part6UpdatePhotographerDialogue(int phase) {
	if (phase == 2)
		part6DecodePhotographerTalkingFrame(getRandomNumber(5) + 1);
	else
		part6DecodePhotographerTalkingFrame(1);
}

void VoskEngine::part6DecodePhotographerTalkingFrame(int frame) {
	decodeAnimTableFrame(kPhotographerFrameTable, kPhotographerFrameBase, frame);
}

void VoskEngine::part6TakeCamera() {
	playAnimRects(22568, 33198, 1715, 35, 49, 3, &VoskEngine::part6UpdateBackground);
	addObjectToInventory(36, 71);
	_objectsState[62] = 0;
	part6SetPhotographerState(255);
}

void VoskEngine::part6GiveAnythingToPhotographer() {
	part6AnimatePhotographer(0);
	voskSayAndWait(205, 1, 483);
	cutsceneSay(kPhotographerX, kPhotographerY, kPhotographerR, kPhotographerG, kPhotographerB, 206, 2, 484);
}

void VoskEngine::part6GiveRocketToPhotographer() {
	part6AnimatePhotographer(0);
	voskSayAndWait({ DialogueText(208, 2, 485), DialogueText(210, 2, 486) });
	cutsceneSay(kPhotographerX, kPhotographerY, kPhotographerR, kPhotographerG, kPhotographerB, 212, 1, 487);
	_gameTicks = 0;
	for (int n = 7; n <= 27;) {
		if (compareGameTick(1, 32)) {
			part6DecodePhotographerTalkingFrame(n);
			if (n == 7) {
				stopSound();
				playSound(19, 1);
			}
			n++;
		}
		part6UpdateBackground();
		waitForTimer(-1, true);
	}
	removeObjectFromInventory(61);
	_objectsState[61] = 0;
	part6SetPhotographerState(255);
	_gameState.roomFlag = false;
	voskSay(213, 2, 488);
}

void VoskEngine::part6ScrollLeft() {
	static const RoomScroll kScroll = { "part6ScrollLeft", false, 231, 232, 224, 28, 14, 323, 205, 15, 0, 51, true,
	                                  &VoskEngine::part6UpdateBackground };
	scrollRooms(kScroll);
}

void VoskEngine::part6DrawBackgroundOverPhotographer() {
	copyAnimToRoom(23521, 56999, 23, 49);
}

} // End of namespace Vosk
