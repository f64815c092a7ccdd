// Game part 16: a small room with a flask. At the right point of the story it plays the photo
// cutscene instead: the hero walks off, part 33's scene and the remaining interludes are shown,
// and back here a photo is taken and developed, which the hero then carries.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

const int32 PART_16_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 29, 34, 35, 171, 2907, 59, 135, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The scene's frame table and the base its words count from.
const int kSceneTable = 28470, kSceneBase = 2253;
// Where Pembrook and Ysolde speak, and in which colours.
const int kPembrookX = 175, kPembrookY = 78, kPembrookR = 0, kPembrookG = 58, kPembrookB = 40;
const int kYsoldeX = 88, kYsoldeY = 69, kYsoldeR = 63, kYsoldeG = 32, kYsoldeB = 0;
// The flask's two pictures.
const int kFlaskOffset = 63 * kScreenWidth + 172;

} // End of anonymous namespace

void VoskEngine::part16LoadRoom() {
	loadRoomData(145, 144, 147, 146, 143);
}

void VoskEngine::part16LoadAnimation() {
	static const int kAnims[] = { 140, 141, 142, 0 };
	loadAnimData(kAnims, 0);
}

void VoskEngine::part16() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	part16LoadRoom();
	part16LoadAnimation();
	loadActionData(139);
	memcpy(_roomDataOffsets, PART_16_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 248, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part16ExecuteAction);
	part16ApplyObjectState(255);

	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part16EnterScene();
		if (_objectsState[65] == 2 && _inventoryInfo[35 + 36] != 0 && _objectsState[76] == 1)
			part16PhotoCutscene();
		enterPartLoop();
	}
	runPartLoopWhile(160, 160);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part16ExecuteAction(int action) {
	switch (action) {
	case 101:
		part16TakeFlask();
		break;
	case 102:
		voskSay(208, 2, 730);
		break;
	case 103:
		_currentPart = 261;
		break;
	default:
		partUnhandledAction("part16ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part16ApplyObjectState(int object) {
	(void)object; // nothing in the room changes its picture
}

void VoskEngine::part16EnterScene() {
	walkVoskIn(0, 135, 2, 90, 135);
}

void VoskEngine::part16TakeFlask() {
	if (_objectsState[52] == 1) {
		voskSay(207, 1, 729);
		return;
	}
	const DialogueText lines[] = { DialogueText(201, 1, 726), DialogueText(202, 2, 727) };
	voskSayAndWait(Common::Array<DialogueText>(lines, 2));
	for (int picture = 0; picture < 2; picture++) {
		drawAnimRect(kFlaskOffset, 1127 * picture, 23, 49, false, kAnimBlendCopy);
		waitForTimer(120);
	}
	addObjectToInventory(20, 55);
	_objectsState[52] = 1;
	if (_gameVersion == 1)
		_progressCounter++;
	voskSay(204, 3, 728);
}

void VoskEngine::part16DrawTalkingFrame(int frame) {
	decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kSceneTable, kSceneBase, frame, true);
}

void VoskEngine::part16UpdateYsoldePembrookDialogue(int phase) {
	const int first = _part16TalkFrameSet == 1 ? 44 : 30;
	if (phase == 1)
		part16DrawTalkingFrame(first + 4);
	else if (phase == 2)
		part16DrawTalkingFrame(first + getRandomNumber(4));
}

void VoskEngine::part16UpdateYsoldeDialogue(int phase) {
	if (phase == 1)
		part16DrawTalkingFrame(49);
	else if (phase == 2)
		part16DrawTalkingFrame(49 + getRandomNumber(3));
}

void VoskEngine::part16PlaySceneFrames(int first, int last, int waitUnits) {
	for (int n = first; n <= last; n++) {
		part16DrawTalkingFrame(n);
		waitForTimer(waitUnits);
	}
}

void VoskEngine::part16PhotoCutscene() {
	fillScreenRows(144, 56, 0);
	const DialogueText farewell[] = { DialogueText(210, 1, 731), DialogueText(211, 1, 732), DialogueText(212, 1, 733),
		                              DialogueText(213, 2, 734) };
	voskSayAndWait(Common::Array<DialogueText>(farewell, 4));
	// Off into the distance.
	walkVoskPath(90, 135, 200, 143, true, false);
	_walkDataCurrentIndex = 0;
	stepVoskInPlace(200, 143, 3, { 1, 30, 50, 1, 0, 1, 3, 50 }, -3, 16, true, 15);
	fadeOut(768);
	if (isCDVersion())
		playMusic(8, false);

	// Pembrook walks out of the library, and every interlude still to come follows.
	_currentPart = 331;
	runRoomScript(33, false);
	memset(_currentPalette, 0, sizeof(_currentPalette));
	setPaletteRange(208, 255);
	// A loaded counter may lie above 9: stop there as well.
	while (_objectsState[110] < 9)
		partYsolde();

	setupDefaultPalette();
	setVerbPanelColors();
	setInventoryPanelColors();
	part16LoadRoom();
	part16LoadAnimation();
	copyLayerToScreen(_roomImageSurface);
	part16ApplyObjectState(255);
	fadeIn(768);
	waitForTimer(255);

	part16PlaySceneFrames(1, 29, 25);
	_part16TalkFrameSet = 0;
	const DialogueText pembrook1[] = { DialogueText(215, 1, 735), DialogueText(216, 1, 736), DialogueText(217, 1, 737) };
	cutsceneSayWithCallback(kPembrookX, kPembrookY, kPembrookR, kPembrookG, kPembrookB,
	                        Common::Array<DialogueText>(pembrook1, 3), &VoskEngine::part16UpdateYsoldePembrookDialogue);
	part16PlaySceneFrames(35, 41, 35);
	cutsceneSayWithCallback(kYsoldeX, kYsoldeY, kYsoldeR, kYsoldeG, kYsoldeB, 218, 2, 738,
	                        &VoskEngine::part16UpdateYsoldeDialogue);
	part16PlaySceneFrames(42, 43, 35);
	_part16TalkFrameSet = 1;
	const DialogueText pembrook2[] = { DialogueText(220, 1, 739), DialogueText(221, 1, 740) };
	cutsceneSayWithCallback(kPembrookX, kPembrookY, kPembrookR, kPembrookG, kPembrookB,
	                        Common::Array<DialogueText>(pembrook2, 2), &VoskEngine::part16UpdateYsoldePembrookDialogue);
	cutsceneSayWithCallback(kYsoldeX, kYsoldeY, kYsoldeR, kYsoldeG, kYsoldeB, 222, 2, 741,
	                        &VoskEngine::part16UpdateYsoldeDialogue);

	// The photo is taken.
	playSound(26, 1);
	part16PlaySceneFrames(53, 61, 35);
	playSound(25, 1);
	for (int i = 0; i < 20; i++) {
		part16DrawTalkingFrame(61 + getRandomNumber(3));
		waitForTimer(15);
	}
	playSound(27, 1);
	part16DisplayPhoto();
	for (int i = 0; i < 3; i++)
		waitForTimer(255);

	part16ApplyObjectState(255);
	addInventoryEntry(19, 35 + 19);
	_objectsState[53] = 1;
	_objectsState[65] = 3;
	if (!isCDVersion() && _gameVersion != 3)
		playMusic(3, true);
	_currentPart = 261;
}

void VoskEngine::part16DisplayPhoto() {
	// The room turns white, and the photo's colours come out of it, the dark ones first.
	memset(_currentPalette + 3, 63, 621);
	setPaletteRange(1, 207);
	loadData(330, _screenVGA, kScreenWidth * kScreenHeight);
	loadData(331, _paletteBuffer, sizeof(_paletteBuffer));
	for (int i = 1; i <= 63; i++) {
		for (int j = 3; j < 624; j++) {
			if (_paletteBuffer[j] <= i && _paletteBuffer[j] < _currentPalette[j])
				_currentPalette[j]--;
		}
		setPaletteRange(1, 207);
		waitForTimer(-1, true);
	}
}

} // End of namespace Vosk
