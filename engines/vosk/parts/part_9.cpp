// Game part 9: the secretary's office behind door 2 of the hall. While she sits at her desk the
// hero can only talk with her; once the dean has called her away (code 91, the scene of her
// leaving, played from part 8) the file cabinet and the closet with the costume can be used.

#include "vosk/parts/room_data.h"

#include "common/debug.h"

#include <string.h>

namespace Vosk {

// Runs one room from entry to fade-out, governed by five state bytes: 27 door open, 34 closet
// open, 35 secretary gone, 36 costume taken, 37 cabinet searched. part9 loads the room, has
// part9ApplyObjectState bring the picture, areas and action table in line with those bytes, then
// loops while the code is 90. Actions arrive in part9ExecuteAction; the door, closet and costume
// routines animate, set their byte and apply the state again. Entered with code 91, it plays only
// the secretary's exit.
const int32 PART_09_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	80, 4, 12, 3, 149, 162, 167, 375, 3391, 271, 347, 84, 378, 29, 5237, 46, 120, 480, 10029, 10087, 46
};

void VoskEngine::part9() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(353);
	loadRoomData(356, 355, 358, 357, 354);
	if (_currentPart == 91) {
		part9SecretaryLeaves();
		return;
	}
	static const int kAnims[] = { 923, 924, 925, 926, 927, 928, 929, 930, 931, 0 };
	loadAnimData(kAnims, 0);
	partMainSetExecuteAction(1, &VoskEngine::part9ExecuteAction);
	memcpy(_roomDataOffsets, PART_09_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, 0, 0);
	// 255 stands for all objects. This must come before the copy below, because it changes the
	// room picture that is then shown.
	part9ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	setVerbPanelColors();
	setInventoryPanelColors();
	_updateRoomBackground = &VoskEngine::part9UpdateBackground;
	// A restored game skips this block, so the hero is not put back at the entry spot (206, 109).
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		placeVosk(206, 109, 3, 0);
		fadeIn(768);
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		part9TalkToSecretary();
		finishResumedDialogue();
	}
	runPartLoopWhile(90, 90);
	leavePartLoop();
	_updateRoomBackground = nullptr;
	fadeOutLeavingPart();
}

void VoskEngine::part9SecretaryLeaves() {
	// Part 8's animations are still loaded: they hold her frames.
	copyLayerToScreen(_roomImageSurface);
	part8DrawSecretaryTalkingFrame(1);
	// Her first frame becomes part of the room picture, so whatever restores the background from
	// it keeps her in view.
	memcpy(_roomImage, _screenVGA, kRoomSize);
	fadeIn(624);
	cutsceneSayWithCallback(65, 70, 0, 59, 63, 226, 1, 254, &VoskEngine::part8UpdateSecretaryDialogue);
	// Frames 5 to 19 are fifteen pictures with a wait of 31 after each but the last, which gets
	// the sound instead.
	for (int n = 5; n <= 19; n++) {
		part8DrawSecretaryTalkingFrame(n);
		if (n < 19)
			waitForTimer(31);
		else
			playRoomSound(0, 14);
	}
	waitForTimer(255);
	fadeOut(624);
	// She shuts the door behind her.
	_objectsState[27] = 0;
	_objectsState[35] = 1;
}

// Object 1 is the door, 2 the closet, 3 the secretary. The state bytes are only read here, so a
// caller sets them first.
void VoskEngine::part9ApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		const bool open = _objectsState[27] != 0;
		// The two door blocks lie back to back: 24 * 49 is 1176 bytes, and 23819 + 1176 gives
		// 24995.
		copyAnimToRoom(18114, open ? 24995 : 23819, 24, 49);
		_roomActionsTable[150] = open ? 7 : 6;
	}
	if (object == 2 || object == 255) {
		const bool open = _objectsState[34] != 0;
		copyAnimToRoom(18662, open ? 27171 : 26171, 20, 50);
		// The closet's area answers as object 5 only while it is open with the costume still
		// inside; shut or emptied, it is object 3.
		roomArea(4).object = open && _objectsState[36] == 0 ? 5 : 3;
	}
	if (object == 3 || object == 255) {
		if (_objectsState[35] == 0) {
			part9DrawSecretaryFrame(1, true);
			roomArea(6).object = 2;
			roomArea(15).object = 2;
			roomArea(15).area = 0;
			roomArea(16).area = 0;
		} else {
			// Her desk and the cabinet behind it answer otherwise once she has gone.
			roomArea(6).object = 0;
			roomArea(15).object = 0;
			_roomActionsTable[151] = 181;
			_roomActionsTable[152] = 177;
			_roomActionsTable[189] = 1;
			_roomActionsTable[201] = 13;
			_roomActionsTable[205] = 35;
			_roomActionsTable[207] = 35;
		}
	}
}

void VoskEngine::part9DrawSecretaryFrame(int frame, bool alsoRoom) {
	drawAnimRect(30777, 846 * frame, 18, 47, alsoRoom, kAnimBlendCopy);
}

void VoskEngine::part9AnimateDoor(bool open) {
	if ((_objectsState[27] != 0) == open) {
		executeAction(open ? 11 : 14);
		return;
	}
	// Opening shows picture 3 and then 0, closing 1 and then 2; the sound comes with the second
	// one.
	const int pictures[2] = { open ? 3 : 1, open ? 0 : 2 };
	for (int i = 0; i < 2; i++) {
		drawAnimRect(18114, 34543 + 1325 * pictures[i], 25, 53, false, kAnimBlendCopy);
		if (i == 1)
			playSound(open ? 13 : 14, 1);
		waitForTimer(127);
	}
	_objectsState[27] = open ? 1 : 0;
	// The frames above went to the screen alone; this brings the room picture and the door's
	// default verb into line.
	part9ApplyObjectState(1);
}

void VoskEngine::part9DrawOpenClosetFrame(int frame) {
	drawAnimRect(18662, 28171 + 1593 * frame, 27, 59, false, kAnimBlendCopy);
}

// The flag tells a real opening (action 115) from a mere try (action 106). Both end in a remark
// while the secretary is present or when the closet is already open.
void VoskEngine::part9OpenCloset(bool open) {
	if (_objectsState[35] == 0) {
		voskSayAndWait(214, 2, 243);
		return;
	}
	if (_objectsState[34]) {
		executeAction(10);
		return;
	}
	if (open) {
		static const int kPictures[7] = { 1, 2, 1, 2, 1, 2, 3 };
		for (int n : kPictures) {
			part9DrawOpenClosetFrame(n);
			waitForTimer(61);
		}
		_objectsState[34] = 1;
		part9ApplyObjectState(2);
		voskSayAndWait(212, 1, 241);
	} else {
		// Only a try: the closet stays shut.
		static const int kPictures[9] = { 1, 2, 1, 2, 1, 2, 1, 2, 0 };
		for (int i = 0; i < 9; i++) {
			part9DrawOpenClosetFrame(kPictures[i]);
			if (i == 0)
				playSound(49, 1);
			if (i < 8)
				waitForTimer(31);
		}
		voskSayAndWait(213, 1, 242);
	}
}

// Nothing is checked here. It relies on part9ApplyObjectState offering object 5 only while the
// closet is open and byte 36 is 0; setting that byte and applying the state turns the area back
// into object 3.
void VoskEngine::part9TakeCostumeFromCloset() {
	drawAnimRect(18662, 40923, 27, 40, false, kAnimBlendLit);
	waitForTimer(127);
	drawAnimRect(18662, 39843, 27, 40, false, kAnimBlendLit);
	waitForTimer(127);
	addObjectToInventory(14, 49);
	_objectsState[36] = 1;
	part9ApplyObjectState(255);
}

void VoskEngine::part9OpenFileCabinet() {
	if (_objectsState[35] == 0) {
		voskSayAndWait(220, 1, 248);
		return;
	}
	if (_objectsState[37] == 1) {
		voskSayAndWait(225, 1, 253);
		return;
	}
	static const int kPictures[18] = { 1, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 2, 1, 6 };
	// Pictures count from 1: each takes 43 * 49 = 2107 bytes, so the first begins at 39896 + 2107
	// = 42003.
	auto picture = [this](int n) { drawAnimRect(30101, 39896 + 2107 * n, 43, 49, false, kAnimBlendCopy); };
	for (int i = 0; i < 18; i++) {
		picture(kPictures[i]);
		// The first three and last three pictures stay for 61, the twelve of the search between
		// them for 31.
		waitForTimer(i < 3 || i >= 15 ? 61 : 31);
	}
	// The hero's current place is the entry before the last index. The clip keeps an index of 0
	// from reaching entry -1.
	_walkData[CLIP<int>(_walkDataLastIndex - 1, 0, kWalkDataCount - 1)].facing = 3;
	voskSayAndWait({ DialogueText(221, 1, 249), DialogueText(222, 1, 250), DialogueText(223, 1, 251) });
	picture(7);
	waitForTimer(255);
	picture(6);
	_objectsState[37] = 1;
}

void VoskEngine::part9DrawSecretaryTalkingFrame(int frame) {
	drawAnimRect(30778, 3384 + 169 * frame, 13, 13, true, kAnimBlendCopy);
}

void VoskEngine::part9UpdateSecretaryDialogue(int phase) {
	if (phase == 1)
		part9DrawSecretaryTalkingFrame(0);
	else if (phase == 2)
		part9DrawSecretaryTalkingFrame(getRandomNumber(2));
}

void VoskEngine::part9SecretarySearchesFile() {
	auto picture = [this](int n, int wait) {
		// Pictures count from 1 here too; the first lies at 1400 + 2491 = 3891, right behind the
		// three talking frames of 169 bytes that start at 3384.
		drawAnimRect(30741, 1400 + 2491 * n, 53, 47, false, kAnimBlendCopy);
		waitForTimer(wait);
	};
	for (int n = 1; n <= 4; n++)
		picture(n, 31);
	for (int i = 0; i < 32; i++)
		picture(getRandomNumber(3) + 4, 16);
	static const int kBack[4] = { 3, 2, 1, 8 };
	for (int n : kBack)
		picture(n, 31);
}

// A passed tick changes her picture only about half the time, which keeps her movements irregular.
void VoskEngine::part9UpdateBackground() {
	if (_objectsState[35] == 0 && compareGameTick(61) && getRandomNumber(1) == 0)
		part9DrawSecretaryFrame(getRandomNumber(2), false);
}

void VoskEngine::part9TalkToSecretary() {
	const BackgroundCallback background = _updateRoomBackground;
	// With the idle callback left in place, part9UpdateBackground would paint whole figures over
	// the talking frames.
	_updateRoomBackground = nullptr;
	loadDialogueData(984);
	_updateDialogue = &VoskEngine::part9UpdateSecretaryDialogue;
	handleDialogue(63, 59, 0, 90, 65, true, 1);
	_updateDialogue = nullptr;
	_updateRoomBackground = background;
	// The talking frames were drawn into the room picture as well, so her resting frame has to be
	// put back there.
	part9ApplyObjectState(255);
}

void VoskEngine::part9ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part9ExecuteAction %d", action);
	switch (action) {
	case 101:
		part9OpenFileCabinet();
		break;
	case 102:
		voskSayAndWait(201, 2, 234);
		break;
	case 103:
		part9TalkToSecretary();
		break;
	case 104:
		voskSayAndWait(203, 2, 235);
		break;
	case 105:
		if (_objectsState[34] == 0)
			voskSayAndWait(205, 2, 236);
		else if (_objectsState[36] == 0)
			voskSayAndWait(218, 1, 246);
		else
			voskSayAndWait(219, 1, 247);
		break;
	case 106:
		part9OpenCloset(false);
		break;
	case 107:
		// The closet cannot be shut again: while it is open this is only a remark.
		if (_objectsState[34])
			voskSayAndWait(217, 1, 245);
		else
			executeAction(13);
		break;
	case 108:
		voskSayAndWait({ DialogueText(207, 1, 237), DialogueText(208, 1, 238) });
		break;
	case 109:
		if (_objectsState[35])
			voskSayAndWait(224, 1, 252);
		else
			voskSayAndWait(216, 1, 244);
		break;
	case 110:
		part9TakeCostumeFromCloset();
		break;
	case 112:
		voskSayAndWait(211, 1, 240);
		break;
	case 113:
		part9AnimateDoor(true);
		break;
	case 114:
		part9AnimateDoor(false);
		break;
	case 115:
		part9OpenCloset(true);
		break;
	case 116:
		if (!_objectsState[27])
			break;
		stepVoskThroughDoor(207, 106, 1, 2);
		// A code other than 90 is what ends the loop in part9.
		_currentPart = 72;
		break;
	default:
		partUnhandledAction("part9ExecuteAction", action, partWarnsOnUnhandledAction(9));
		break;
	}
}

} // End of namespace Vosk
