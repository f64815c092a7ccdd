// Game part 68: the path before the cemetery gate. The undertaker, Kazim, keeps the hero out
// of the cemetery (part 71) until he has been talked into leaving; a vase stands on a ledge
// and an owl blinks in a tree. The hero comes from either side of the crossing of part 70 or
// back out of the cemetery, and is lit by the ground he stands on.

#include "vosk/parts/room_data.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Runs the room from loading to the fade that leaves it. part68 loads the data, lets
// part68ApplyObjectState fit picture, walkable ground and gate to the object states, and then
// loops while the part number is 680 or 681. Player actions arrive in part68ExecuteAction, and
// those that lead out write _currentPart. In _objectsState, entry 92 tells whether the undertaker
// is there, 93 whether he has the records and 91 whether the vase is gone. The handlers change
// these entries first and then call part68ApplyObjectState(255), so that the view follows the
// state.
const int32 PART_68_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	80, 4, 12, 3, 148, 159, 163, 355, 3231, 247, 323, 80, -75, 21, 3472, 100, 30, 60, 13772, 13814, 100
};

namespace {

// Where and in which colour the undertaker speaks.
const int kKazimX = 282, kKazimY = 85, kKazimR = 63, kKazimG = 50, kKazimB = 0;
// The room objects of the part.
const int kGate = 4;
// The undertaker's walking-away frames.
const int kLeavingBase = 23711, kLeavingTable = 5134;

} // End of anonymous namespace

void VoskEngine::part68() {
	if (isCDVersion())
		playMusic(4, false);
	_gameState.enableLight = 2;
	loadActionData(1109);
	part68LoadRoom();
	static const int kAnims[] = { 1111, 0 };
	loadAnimData(kAnims, 0);
	// The offsets have to be in place before part68ApplyObjectState runs, because
	// part68SetGateWalkTo finds the gate's bytes through them.
	memcpy(_roomDataOffsets, PART_68_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomClickFix(143, -1, -1, false, 143);
	partMainSetExecuteAction(1, &VoskEngine::part68ExecuteAction);
	_updateRoomBackground = &VoskEngine::part68UpdateBackground;
	setInventoryPanelColors();
	part68ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	darkenPalette(_paletteBuffer, 192, 207, 10);

	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		// Part number 681 wins over entry 90, which otherwise picks the side: with 1, as action
		// 101 leaves it, the hero comes in at x 0; with 0, as action 109 leaves it, at x 319.
		if (_currentPart == 681)
			part68EnterFromCemetery();
		else if (_objectsState[90] == 1)
			part68EnterFromLeft();
		else
			part68EnterFromRight();
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		part68TalkToKazim();
		finishResumedDialogue();
	}
	runPartLoopWhile(680, 681);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part68ExecuteAction(int action) {
	switch (action) {
	case 101:
		_objectsState[90] = 1;
		_currentPart = 700;
		break;
	case 102:
		part68TakeVase();
		break;
	case 103:
		voskSay(201, 1, 1007);
		break;
	case 104:
		part68TalkToKazim();
		break;
	case 105:
		voskSay(212, 2, 1018);
		break;
	case 106:
		part68EnterCemetery();
		break;
	case 108:
		part68GiveRecordsToKazim();
		break;
	case 109:
		_objectsState[90] = 0;
		_currentPart = 700;
		break;
	default:
		partUnhandledAction("part68ExecuteAction", action, false);
		break;
	}
}

// Patches the loaded action table in place, so it has to be called again after each
// loadActionData.
void VoskEngine::part68SetGateWalkTo(int x, int y, int walkMode) {
	const int walkTo = _roomDataOffsets[kObjectWalkToOffset] + 2 * kGate;
	// An object has 20 bytes of verb data, two for each verb; this is the second byte of pair 1,
	// for the gate 20 * 4 + 2 + 1 = 83 bytes into the block.
	const int mode = _roomDataOffsets[kObjectVerbsOffset] + 20 * kGate + 2 * 1 + 1;
	if (walkTo < 0 || walkTo + 2 > kRoomActionsTableSize || mode < 0 || mode >= kRoomActionsTableSize)
		error("part68SetGateWalkTo() the gate lies outside the action data");
	// A position is stored as one 16-bit screen offset: on a 320-pixel-wide screen (193, 115)
	// becomes 115 * 320 + 193 = 36993.
	WRITE_LE_UINT16(_roomActionsTable + walkTo, (uint16)(y * kScreenWidth + x));
	_roomActionsTable[mode] = (uint8)walkMode;
}

// Brings the room in line with the state of object 2 (the vase), object 3 (the undertaker) or,
// with 255, both. A nonzero entry 92 takes the reloading branch, which needs the vase drawn again
// afterwards; passing 255 does that, passing 3 alone does not.
void VoskEngine::part68ApplyObjectState(int object) {
	// The undertaker first: his second state reloads the room picture.
	if (object == 3 || object == 255) {
		if (_objectsState[92] == 0) {
			part68DrawUndertaker(0);
			// The ground behind him cannot be walked on.
			for (RoomAreaRecord &r : _roomObjectAreasTable)
				if (r.area == 3 || r.area == 4)
					r.area = 0;
			part68SetGateWalkTo(253, 134, 1);
			// part68UpdateBackground draws his idle frames only while this is set; left on after
			// he has gone, it would paint him back into the room.
			_part68KazimVisible = true;
		} else {
			loadActionData(1109);
			part68LoadRoom();
			part68SetGateWalkTo(193, 115, 3);
			for (RoomAreaRecord &r : _roomObjectAreasTable)
				if (r.object == 3)
					r.object = 0;
			_part68KazimVisible = false;
		}
	}
	if (object == 2 || object == 255) {
		if (_objectsState[91] == 0) {
			part68DrawVase(0);
		} else {
			part68DrawVase(1);
			for (RoomAreaRecord &r : _roomObjectAreasTable)
				if (r.object == 2)
					r.object = 0;
		}
	}
}

void VoskEngine::part68LoadRoom() {
	loadRoomData(1114, 1113, 1116, 1115, 1112);
	setVerbPanelColors();
}

// Pictures are 33 * 43 = 1419 bytes each. Frames 0 to 2 are for idling and 4 to 8 for talking;
// frame 8 ends at 2516 + 9 * 1419 = 15287, where the pictures of part68DrawAmbient begin, so 8 is
// the highest valid frame.
void VoskEngine::part68DrawUndertaker(int frame) {
	drawAnimRect(88 * kScreenWidth + 263, 2516 + 1419 * frame, 33, 43, true, kAnimBlendBehindHeroAndText);
}

void VoskEngine::part68DrawAmbient(int frame) {
	drawAnimRect(31 * kScreenWidth + 39, 15287 + 546 * frame, 39, 14, false, kAnimBlendCopy);
}

void VoskEngine::part68DrawVase(int state) {
	copyAnimToRoom(92 * kScreenWidth + 179, 108 * state, 9, 12);
}

void VoskEngine::part68DrawPose(int frame) {
	drawAnimRect(83 * kScreenWidth + 170, 216 + 1150 * frame, 23, 50, false, kAnimBlendCopy);
}

void VoskEngine::part68DrawHandOver(int frame) {
	drawAnimRect(86 * kScreenWidth + 244, 17471 + 1560 * frame, 52, 30, false, kAnimBlendCopy);
}

// Frame 3 lasts for one turn and then goes back to 0. Otherwise there is one chance in ten of a
// new frame from 0 to 3, which is remembered so that the next turn can tell whether it was 3.
void VoskEngine::part68UpdateOwlsEyes() {
	if (!compareGameTick(61))
		return;
	if (_ambientAnimState == 3) {
		_ambientAnimState = 0;
		part68DrawAmbient(0);
	} else if (getRandomNumber(9) == 0) {
		const int r = getRandomNumber(3);
		part68DrawAmbient(r);
		_ambientAnimState = (uint8)r;
	}
}

void VoskEngine::part68PlayAmbientSound() {
	if (_gameVersion == 3)
		playSound(getRandomNumber(1) ? 70 : 69, 1);
	else
		playSound(41, 1);
}

void VoskEngine::part68UpdateBackground() {
	if (compareGameTick(1) && getRandomNumber(49) == 0)
		part68PlayAmbientSound();
	if (compareGameTick(61) && _part68KazimVisible)
		part68DrawUndertaker(getRandomNumber(2));
	part68UpdateOwlsEyes();
}

// Leaves out the idle undertaker, whose random frames would otherwise overwrite the talking ones
// during speech.
void VoskEngine::part68UpdateBackgroundTalk() {
	if (compareGameTick(1) && getRandomNumber(49) == 0)
		part68PlayAmbientSound();
	part68UpdateOwlsEyes();
}

// Phase 2 picks a random frame from 4 to 8, and other phases rest on 4. The overload below shares
// the name; the type of the callback decides which one is meant.
void VoskEngine::part68SayKazimReplies(int phase) {
	part68DrawUndertaker(phase == 2 ? 4 + getRandomNumber(4) : 4);
}

// Puts back the callback it found instead of a fixed one, so inside part68Conversation the talking
// background stays in force between lines.
void VoskEngine::part68SayKazim(const Common::Array<DialogueText> &lines) {
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = &VoskEngine::part68UpdateBackgroundTalk;
	cutsceneSayWithCallback(kKazimX, kKazimY, kKazimR, kKazimG, kKazimB, lines, &VoskEngine::part68SayKazimReplies);
	_updateRoomBackground = background;
}

// Copies each reply into text slot 250 + i and speaks the ones that were found. A missing reply
// keeps its slot number unused, so text and speech stay paired: if the second fails, slots 250,
// 252 and 253 go with speech 0, 2 and 3.
void VoskEngine::part68SayKazimReplies(const int *replies, const int *speech, int count) {
	Common::Array<DialogueText> lines;
	for (int i = 0; i < count; i++)
		if (copyDialogueReplies(replies[i], 1, 250 + i))
			lines.push_back(DialogueText(250 + i, 1, speech[i]));
	part68SayKazim(lines);
}

// Places the hero in walk record 0 and makes it the last one, so that the path to (x1, y1) starts
// from there and not from an older walk.
void VoskEngine::part68EnterAlong(int x0, int y0, int facing, const int *scale, int x1, int y1) {
	WalkData &start = _walkData[0];
	start.setPos(x0, y0, (uint8)facing, 0);
	setWalkScaleFields(start, scale[0], scale[1], scale[2], scale[3], scale[4], scale[5], scale[6], scale[7]);
	_walkDataLastIndex = 0;
	walkVoskAlongPath(x0, y0, x1, y1, &VoskEngine::part68UpdateBackground);
}

void VoskEngine::part68EnterFromRight() {
	static const int kScale[8] = { 1, 15, 50, 1, 0, 1, 0, 50 };
	part68EnterAlong(319, 143, 4, kScale, 259, 143);
}

void VoskEngine::part68EnterFromLeft() {
	static const int kScale[8] = { 16, 15, 50, 1, 0, 1, 0, 50 };
	part68EnterAlong(0, 143, 2, kScale, 60, 143);
}

// Starts at (193, 115), the same point part68ApplyObjectState gives the gate once the undertaker
// is gone.
void VoskEngine::part68EnterFromCemetery() {
	static const int kScale[8] = { 1, 25, 42, 1, 0, 1, 0, 42 };
	part68EnterAlong(193, 115, 2, kScale, 253, 138);
}

// Entry 93 decides the outcome: at 0 the undertaker objects and nothing changes, otherwise the
// vase goes into the inventory and entry 91 removes it from the room.
void VoskEngine::part68TakeVase() {
	if (_objectsState[93] == 0) {
		// Not before the records have been given.
		part68DrawPose(0);
		part68DrawUndertaker(3);
		waitForTimer(30);
		part68SayKazim({ DialogueText(202, 1, 1008), DialogueText(203, 1, 1009), DialogueText(204, 1, 1010),
		                 DialogueText(205, 1, 1011) });
		part68DrawPose(1);
		waitForTimer(30);
		// The turn is made on the record before the last, so there must be one; with a last index
		// of 0 the subtraction would give -1. The current index is moved there for the drawing and
		// then set back to the end.
		if (_walkDataLastIndex > 0) {
			// The hero turns to him.
			const int turn = _walkDataLastIndex - 1;
			_walkData[turn].facing = 2;
			_walkDataCurrentIndex = (uint8)turn;
			moveVosk(2, 0);
			_walkDataCurrentIndex = _walkDataLastIndex;
		}
		voskSayAndWait({ DialogueText(206, 1, 1012), DialogueText(207, 1, 1013) });
		part68SayKazim({ DialogueText(208, 1, 1014), DialogueText(209, 1, 1015), DialogueText(210, 1, 1016),
		                 DialogueText(211, 1, 1017) });
		part68DrawUndertaker(3);
		waitForTimer(30);
		return;
	}
	part68DrawPose(0);
	waitForTimer(120);
	part68DrawPose(1);
	waitForTimer(120);
	addObjectToInventory(34, 69);
	_objectsState[91] = 1;
	part68ApplyObjectState(255);
}

// Setting entry 93 at the end is what lets part68TakeVase succeed. The inventory is touched only
// if slot 40 is filled.
void VoskEngine::part68GiveRecordsToKazim() {
	part68DrawUndertaker(3);
	waitForTimer(30);
	part68DrawHandOver(0);
	if (_inventoryInfo[40] != 0) {
		removeInventoryEntry(40);
		drawInventory(inventoryFirstVisible(), 0);
	}
	playSound(63, 1);
	voskSayAndWait(214, 1, 1019);
	part68SayKazim({ DialogueText(215, 1, 1020), DialogueText(216, 1, 1021), DialogueText(217, 1, 1022),
	                 DialogueText(218, 1, 1023) });
	for (int f = 1; f <= 3; f++) {
		part68DrawHandOver(f);
		waitForTimer(_gameVersion == 3 ? 60 : 40);
	}
	part68SayKazim({ DialogueText(219, 1, 1024), DialogueText(220, 1, 1025), DialogueText(221, 1, 1026),
	                 DialogueText(222, 1, 1027) });
	part68DrawUndertaker(3);
	waitForTimer(30);
	_objectsState[93] = 1;
	part68ApplyObjectState(255);
}

// While the undertaker is there this leads to a talk, and even a successful one does not open the
// way at once: the hero has to use the gate again.
void VoskEngine::part68EnterCemetery() {
	if (_objectsState[92] == 0) {
		voskSayAndWait(223, 2, 1028);
		part68TalkToKazim();
	} else {
		_currentPart = 710;
	}
}

// The conversation marks his departure with 2 in entry 92, and this turns it into the lasting 1
// and rebuilds the room. After a load or a quit it stops first, so the entry is not changed on the
// strength of a broken-off talk.
void VoskEngine::part68TalkToKazim() {
	part68Conversation();
	if (_gameLoaded || _quitRequested)
		return;
	if (_objectsState[92] == 2) {
		_objectsState[92] = 1;
		part68ApplyObjectState(255);
	}
}

// Edits the loaded dialogue data according to the code of the choice just made. Despite the name
// the numbers are dealt in turn, not at random.
void VoskEngine::part68ChooseRandomNames(int code) {
	uint8 *data = _gameState.dialogueData;
	switch (code) {
	case 10: {
		const bool later = _objectsState[104] == 1;
		for (int i = 1; i <= (later ? 4 : 5); i++) {
			// Writes bytes 33, 39, 45, 51 and, in the five-name case, 57. The counter runs from 1
			// to 15 and wraps, so rounds of five give 1 to 5, 6 to 10, 11 to 15 and then 1 again.
			data[27 + 6 * i] = _part68ChoiceCounter;
			if (++_part68ChoiceCounter == 16)
				_part68ChoiceCounter = 1;
		}
		if (later) {
			// Read as part68Conversation reads a record, here one starting at byte 54, the 0 is
			// its next step and ends the talk, and the 100 is the code that makes the undertaker
			// leave.
			data[56] = 0;
			data[57] = 20;
			data[58] = 55;
			data[59] = 100;
		}
		break;
	}
	case 20:
		data[6] = 0;
		break;
	case 30:
		data[12] = 0;
		break;
	default:
		break;
	}
}

void VoskEngine::part68KazimLeaves() {
	for (int f = 1; f <= 6; f++) {
		drawAnimTableFrame(_screenVGA, kLeavingBase, kLeavingTable, f);
		waitForTimer(30);
	}
}

// Runs its own choice loop instead of handleDialogue, because the codes in the choice records
// change the data between questions. Both callbacks are replaced for its duration and put back on
// each way out.
void VoskEngine::part68Conversation() {
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = &VoskEngine::part68UpdateBackgroundTalk;
	_updateDialogue = &VoskEngine::part68SayKazimReplies;
	loadDialogueData(1110);
	const bool resumed = _dialogueResumed != 0;
	_dialogueResumed = 0;
	_part68ChoiceCounter = 1;
	part68DrawUndertaker(4);
	fillScreenRows(144, 56, 0);
	_gameState.activeDialogue = 1;
	// A resumed talk skips the greeting and keeps the stored choice position. Otherwise entry 94
	// selects the first greeting or the one for later visits.
	if (!resumed) {
		_gameState.dialogueChoiceStart = 1;
		_gameState.dialogueChoiceCount = 1;
		if (_objectsState[94] == 0) {
			voskSayAndWait(225, 1, 1029);
			static const int kReplies[] = { 1, 2, 3, 4 }, kSpeech[] = { 1051, 1052, 1053, 1054 };
			part68SayKazimReplies(kReplies, kSpeech, 4);
			_objectsState[94] = 1;
		} else {
			voskSayAndWait(226, 1, 1030);
			static const int kReplies[] = { 5, 6, 7, 8 }, kSpeech[] = { 1055, 1056, 1057, 1058 };
			part68SayKazimReplies(kReplies, kSpeech, 4);
		}
	}
	for (;;) {
		drawDialogueChoices();
		part68DrawUndertaker(4);
		const int c = selectDialogue();
		if (c == 0)
			break;
		// This way out restores the callbacks only; the panels are not redrawn and the leaving
		// scene below is skipped.
		if (c == -1) {
			_updateDialogue = nullptr;
			_updateRoomBackground = background;
			return;
		}
		_dialogueSelected = c;
		dialogueAskQuestion();
		dialogueReplyToQuestion(kKazimX, kKazimY, kKazimR, kKazimG, kKazimB, 0);
		const uint8 *record = dialogueChoiceRecord(_dialogueInfo[c]);
		if (!record)
			break;
		_part68LastChoiceCode = record[5];
		if (_part68LastChoiceCode)
			part68ChooseRandomNames(_part68LastChoiceCode);
		const int next = record[2];
		if (next == 0)
			break;
		// Steps 1, 2 and 4 move the choice page by +1, -1 and -2, so step 4 on page 3 leads back
		// to page 1. Other nonzero values stay on the page, with the count unchanged.
		if (next == 1 || next == 2 || next == 4) {
			_gameState.dialogueChoiceCount = record[1];
			_gameState.dialogueChoiceStart += next == 1 ? 1 : next == 2 ? -1 : -2;
		}
	}
	if (_part68LastChoiceCode == 100) {
		static const int kReplies[] = { 29, 30, 31, 32 }, kSpeech[] = { 1079, 1080, 1081, 1082 };
		part68SayKazimReplies(kReplies, kSpeech, 4);
		part68KazimLeaves();
		_objectsState[92] = 2;
	}
	// Clears rows 144 to 199, where the choices stood, before the panels are drawn there again.
	fillScreenRows(144, 56, 0);
	drawVerbsPanel();
	drawInventory(inventoryFirstVisible(), 0);
	_pendingAction.verb = 1;
	_gameState.activeDialogue = 0;
	_updateDialogue = nullptr;
	_updateRoomBackground = background;
}

} // End of namespace Vosk
