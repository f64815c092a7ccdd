// Game part 8: the dean's office behind door 1 of the hall. The dean sits at his desk; given a
// bottle he drinks it when the hero leaves, and once he has passed out the intercom on his desk
// calls the secretary away (a scene played in part 9's room).

#include "vosk/parts/room_data.h"

#include "common/array.h"
#include "common/debug.h"

#include <string.h>

namespace Vosk {

// Runs the office and the chain of events around the dean, which is kept in _objectsState. Giving
// him a bottle stores its effect in entry 30, part8LeaveOffice plays that effect on the way out,
// and a value of 2 there ends with him asleep, entry 29. Only then can the newspaper, the book and
// the intercom be used. The intercom scene runs part9 from inside this part and afterwards
// rebuilds the office. part8ApplyObjectState turns the entries into pictures and clickable areas.
const int32 PART_08_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	80, 4, 12, 3, 149, 162, 167, 375, 3391, 271, 347, 84, 165, 30, 5188, 100, 90, 270, 15488, 15548, 100
};

namespace {

// Where and in which colour the dean speaks, and the secretary over the intercom scene.
const int kDeanX = 78, kDeanY = 75, kDeanR = 26, kDeanG = 58, kDeanB = 0;
// The intercom conversation's own description of its dialogue data (words 12 to 20).
const int32 kIntercomDialogue[9] = { -174, 2, 257, 0, 30, 0, 459, 459, 0 };

} // End of anonymous namespace

// Kept apart from part8 because part8DeanCallsSecretary needs the same data again after part 9 has
// loaded its own.
void VoskEngine::part8LoadRoom() {
	loadActionData(352);
	loadRoomData(377, 376, 379, 378, 375);
}

void VoskEngine::part8() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	part8LoadRoom();
	static const int kAnims[] = { 359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374, 0 };
	loadAnimData(kAnims, 0);
	partMainSetExecuteAction(1, &VoskEngine::part8ExecuteAction);
	memcpy(_roomDataOffsets, PART_08_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	// The walk bounds of the hall stay in force.
	setRoomClickFix(143, -1, 281, false, 143);
	part8ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	setVerbPanelColors();
	setInventoryPanelColors();
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		placeVosk(241, 121, 4, 0);
		fadeIn(768);
	}
	enterPartLoop();
	// Takes up a conversation that was in progress when the game was saved, then puts the dean's
	// resting picture back.
	if (takeResumeDialogue(1)) {
		part8HandleDeanDialogue();
		part8ApplyObjectState(255);
		finishResumedDialogue();
	}
	runPartLoopWhile(80, 80);
	leavePartLoop();
	fadeOutLeavingPart();
}

// Object 1 is the door, object 2 the dean with his desk, 255 both. If entry 111 is 1, areas 7 and
// 8 lose their object and no dean is drawn. The newspaper in area 8 can be clicked only while he
// sleeps and it has not been taken.
void VoskEngine::part8ApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		const bool open = _objectsState[26] != 0;
		copyAnimToRoom(22316, open ? 1224 : 0, 24, 51);
		_roomActionsTable[150] = open ? 7 : 6;
	}
	if (object == 2 || object == 255) {
		if (_objectsState[111] == 1) {
			roomArea(7).object = 0;
			roomArea(8).object = 0;
		} else if (_objectsState[29]) {
			// The dean asleep over his desk, the newspaper on it until taken.
			const bool taken = _objectsState[31] != 0;
			roomArea(8).object = taken ? 0 : 3;
			drawAnimRect(32712, taken ? 39004 : 39314, 31, 10, true, kAnimBlendCopy);
		} else {
			roomArea(8).object = 0;
			drawAnimRect(27587, 8330, 34, 26, true, kAnimBlendCopy);
		}
		_roomActionsTable[146] = 4;
	}
}

void VoskEngine::part8DrawDoor(bool open) {
	if (part7And8SwingDoor(_objectsState[26], open, 22313, 15782, 1431, 27, 53))
		part8ApplyObjectState(1);
}

void VoskEngine::part8DrawDean() {
	drawAnimRect(27587, 9214, 34, 26, true, kAnimBlendCopy);
}

// Frames 0 to 6 of 25 * 22 = 550 bytes each; 0 is the silent face, which part8UpdateDeanDialogue
// shows before and after the random ones.
void VoskEngine::part8DrawDeanTalkingFrame(int frame) {
	drawAnimRect(27590, 20075 + 550 * frame, 25, 22, true, kAnimBlendCopy);
}

void VoskEngine::part8UpdateDeanDialogue(int phase) {
	if (phase == 2)
		part8DrawDeanTalkingFrame(getRandomNumber(6));
	else if (phase == 1 || phase == 3)
		part8DrawDeanTalkingFrame(0);
}

void VoskEngine::part8DrawSecretaryTalkingFrame(int frame) {
	decodeAnimTableFrame(57920, 39623, frame);
}

void VoskEngine::part8UpdateSecretaryDialogue(int phase) {
	if (phase == 2)
		part8DrawSecretaryTalkingFrame(getRandomNumber(2) + 2);
	else if (phase == 1 || phase == 3)
		part8DrawSecretaryTalkingFrame(1);
}

void VoskEngine::part8TakeNewspaper() {
	drawAnimRect(26339, 4702, 28, 49, false, kAnimBlendCopy);
	waitForTimer(127);
	drawAnimRect(26339, 6074, 28, 49, false, kAnimBlendCopy);
	addObjectToInventory(15, 50);
	// Set before the redraw, which reads it to choose the desk without the paper and to clear area
	// 8.
	_objectsState[31] = 1;
	part8ApplyObjectState(255);
}

void VoskEngine::part8TakeBook() {
	drawAnimRect(20343, 2448, 23, 49, false, kAnimBlendLit);
	waitForTimer(127);
	drawAnimRect(20343, 3575, 23, 49, false, kAnimBlendLit);
	addObjectToInventory(13, 48);
	part8ApplyObjectState(255);
	// part8ApplyObjectState does not read this entry, so it may follow the redraw. It makes action
	// 109 answer with a remark from now on.
	_objectsState[28] = 1;
}

// Three cases in order: asleep gives only the hero's remark, an open door makes the dean refuse,
// and a closed door starts the real conversation. The last two end by restoring his resting
// picture.
void VoskEngine::part8TalkToDean() {
	if (_objectsState[29] == 1) {
		voskSayAndWait(223, 1, 169);
		return;
	}
	if (_objectsState[26]) {
		// With the door open he will not talk.
		part8DrawDean();
		cutsceneSayWithCallback(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB,
		                        { DialogueText(220, 1, 166), DialogueText(221, 1, 167) },
		                        &VoskEngine::part8UpdateDeanDialogue);
	} else {
		part8HandleDeanDialogue();
	}
	part8ApplyObjectState(255);
}

void VoskEngine::part8HandleDeanDialogue() {
	loadDialogueData(938);
	_updateDialogue = &VoskEngine::part8UpdateDeanDialogue;
	handleDialogue(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB, true, 1);
	_updateDialogue = nullptr;
}

// Refused while he sleeps or while entry 0 is 1. Nothing is drunk here: the effect is only stored
// for part8LeaveOffice.
void VoskEngine::part8GiveBottleToDean() {
	if (_objectsState[29] == 1) {
		voskSayAndWait(227, 1, 172);
		return;
	}
	if (_objectsState[0] == 1) {
		voskSayAndWait(226, 1, 171);
		return;
	}
	part8DrawDean();
	voskSayAndWait(210, 2, 158);
	// The hero holds the bottle out (pictures 1 to 3), the dean takes it (1 to 3), a step behind.
	for (int s = 0; s < 4; s++) {
		if (s < 3)
			drawAnimRect(25699, 22357 + 1568 * (s + 1), 32, 49, false, kAnimBlendCopy);
		if (s > 0)
			drawAnimRect(27910, 28029 + 600 * s, 24, 25, false, kAnimBlendCopy);
		waitForTimer(41);
	}
	if (_inventoryInfo[58]) {
		removeInventoryEntry(58);
		drawInventory(inventoryFirstVisible(), 0);
	}
	cutsceneSayWithCallback(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB,
	                        { DialogueText(216, 1, 162), DialogueText(217, 1, 163), DialogueText(218, 1, 164),
	                          DialogueText(219, 1, 165) },
	                        &VoskEngine::part8UpdateDeanDialogue);
	// 1 means he will just drink, 2 that he will also pass out; the second needs entry 0 above 1.
	_objectsState[30] = _objectsState[0] > 1 ? 2 : 1;
	drawInventory(inventoryFirstVisible(), 0);
	playSound(63, 1);
	part8ApplyObjectState(255);
}

void VoskEngine::part8DeanDrinksBottle() {
	part8DrawDean();
	static const uint8 kFrames[28] = { 3, 1, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 8, 9 };
	for (int step = 1; step <= 28; step++) {
		const uint8 *frame = getAnimFrame(30429, 3480, kFrames[step - 1]);
		// The size passed is what remains of the animation buffer after the start of this frame,
		// so decoding is bounded by the buffer's end.
		decodeAnimFrame(frame, kAnimDataSize - (int)(frame - _animData), _screenVGA, kScreenWidth * kScreenHeight, false);
		if (_gameVersion == 3) {
			// The line is started without waiting so that it stands over the moving pictures; it
			// appears at step 3 and is wiped at step 22 if it is still up.
			if (step == 3)
				cutsceneSayStart(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB, 228, 1, 0);
			else if (step == 22 && _gameState.dialogueRunning) {
				restoreDialogueRect();
				_gameState.dialogueRunning = false;
			}
		}
		waitForTimer(31);
	}
}

// Plays two lines over twenty random frames: the first is wiped at step 10, where the second
// starts, and that one is wiped at step 20. The last picture, at 33929 + 6 * 725 = 38279, lies
// just after the six random ones.
void VoskEngine::part8DeanPassesOut() {
	const uint8 talkMode = _gameState.talkMode;
	// Forced for this scene only; the player's own setting is put back at the end.
	_gameState.talkMode = 2;
	waitForTimer(255);
	cutsceneSayStart(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB, 229, 1, 0);
	playSound(61, 1);
	for (int step = 1; step <= 20; step++) {
		drawAnimRect(26630, 33929 + 725 * getRandomNumber(5), 25, 29, false, kAnimBlendCopy);
		waitForTimer(61);
		if (step == 10 || step == 20) {
			if (_gameState.dialogueRunning)
				restoreDialogueRect();
			_gameState.dialogueRunning = false;
		}
		if (step == 10)
			cutsceneSayStart(kDeanX, kDeanY, kDeanR, kDeanG, kDeanB, 230, 1, 0);
	}
	playSound(15, 1);
	drawAnimRect(26630, 38279, 25, 29, false, kAnimBlendCopy);
	waitForTimer(255);
	_gameState.talkMode = talkMode;
}

// Borrows the dialogue code with another data layout: nine words of the offsets table are replaced
// and the whole table is restored afterwards, as the dean's own conversation depends on it.
void VoskEngine::part8HandleIntercomDialogue() {
	int32 saved[kRoomDataOffsetsCount];
	memcpy(saved, _roomDataOffsets, sizeof(saved));
	memcpy(_roomDataOffsets + kDlgQuestionsOffset, kIntercomDialogue, sizeof(kIntercomDialogue));
	loadDialogueData(1224);
	_updateDialogue = nullptr;
	// This conversation cannot be saved.
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	handleDialogue(0, 0, 0, 0, 0, false, 2);
	_saveAllowed = saveAllowed;
	memcpy(_roomDataOffsets, saved, sizeof(saved));
}

void VoskEngine::part8DeanCallsSecretary() {
	// Remembered because the part number is changed to 91 for the nested scene.
	const int16 code = _currentPart;
	playSound(60, 1);
	const bool paperTaken = _objectsState[31] != 0;
	drawAnimRect(27934, paperTaken ? 12940 : 10098, 29, 49, false, kAnimBlendCopy);
	waitForTimer(127);
	drawAnimRect(27934, paperTaken ? 14361 : 11519, 29, 49, false, kAnimBlendCopy);
	part8HandleIntercomDialogue();

	// The secretary's scene in her own room; the office comes back as it was.
	_currentPart = 91;
	fadeOut(768);
	// The room's pixels are copied before part9 draws over them and put back after the reload. The
	// palette is dark at both moments, so the exchange is not seen.
	const Common::Array<uint8> office(_screenVGA, kRoomSize);
	part9();
	part8LoadRoom();
	memcpy(_roomDataOffsets, PART_08_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomClickFix(143, -1, 281, false, 143);
	part8ApplyObjectState(255);
	memcpy(_screenVGA, office.data(), kRoomSize);
	setVerbPanelColors();
	setInventoryPanelColors();
	drawVerbsPanel();
	drawInventory(inventoryFirstVisible(), 0);
	fadeIn(768);
	// A quit during the scene stands.
	if (_currentPart == 91)
		_currentPart = code;
	// Lets the call happen once; action 108 then answers with a remark.
	_objectsState[32] = 1;
}

// Does nothing while the door is closed. Otherwise it makes the doorway walkable, takes the hero
// out and plays the effect of a bottle before the part changes to 71, which places him at door 1
// in the hall.
void VoskEngine::part8LeaveOffice() {
	if (!_objectsState[26])
		return;
	static const int kDoorway[4] = { 10, 11, 13, 14 };
	for (int a : kDoorway)
		roomArea(a).area = 4;
	walkVoskFromHere(242, 121, 270, 108, false);
	if (_objectsState[30]) {
		// The bottle takes effect once he is alone.
		if (_gameVersion != 3)
			waitForTimer(251);
		part8DeanDrinksBottle();
		// Entry 42 at 1 marks the second bottle and moves on to 2; otherwise entry 41 records the
		// first. Sound 77 belongs to the first one only.
		const bool secondBottle = _objectsState[42] == 1;
		if (secondBottle)
			_objectsState[42] = 2;
		else
			_objectsState[41] = 1;
		if (_gameVersion != 3) {
			waitForTimer(101);
			if (!secondBottle)
				playRoomSound(77, 16);
		} else if (!secondBottle) {
			waitForTimer(100);
			playRoomSound(77, 16);
		}
		if (_objectsState[30] == 2) {
			part8DeanPassesOut();
			_objectsState[29] = 1;
		}
		// Cleared so that the same bottle does not take effect again the next time he leaves.
		_objectsState[30] = 0;
	}
	_currentPart = 71;
}

void VoskEngine::part8ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part8ExecuteAction %d", action);
	switch (action) {
	case 101:
		part8LeaveOffice();
		break;
	case 102:
		voskSayAndWait(202, 1, 153);
		break;
	case 103:
		part8TalkToDean();
		break;
	case 104:
		if (_objectsState[29] == 1)
			voskSayAndWait(222, 1, 168);
		else
			voskSayAndWait(203, 2, 154);
		break;
	case 105:
		part8TakeNewspaper();
		break;
	case 107:
		voskSayAndWait(205, 2, 155);
		break;
	case 108:
		// The intercom and the book below share a pattern: a remark while the dean is awake, the
		// real action once he sleeps, and another remark when it has been done.
		if (_objectsState[29] == 0)
			voskSayAndWait(212, 1, 159);
		else if (_objectsState[32] != 1)
			part8DeanCallsSecretary();
		else
			voskSayAndWait(224, 2, 170);
		break;
	case 109:
		if (_objectsState[29] == 0)
			voskSayAndWait(213, 2, 160);
		else if (_objectsState[28] != 1)
			part8TakeBook();
		else
			voskSayAndWait(215, 1, 161);
		break;
	case 110:
		voskSayAndWait(207, 2, 156);
		break;
	case 111:
		voskSayAndWait(209, 1, 157);
		break;
	case 112:
		part8DrawDoor(true);
		break;
	case 113:
		part8DrawDoor(false);
		break;
	case 114:
		part8GiveBottleToDean();
		break;
	default:
		partUnhandledAction("part8ExecuteAction", action, partWarnsOnUnhandledAction(8));
		break;
	}
}

} // End of namespace Vosk
