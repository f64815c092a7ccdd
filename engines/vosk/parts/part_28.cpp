// Game part 28: Aveline at her desk. She idles by herself and answers when spoken to; a folder
// lies on the table until the hero takes it. Code 281 is the scene in which the hero, sent here
// late in the game, hears his grades. The floppy edition has a family of its own.

#include "vosk/parts/room_data.h"

#include "common/endian.h"

#include <string.h>

namespace Vosk {

// Runs the room with Aveline at her desk, in one method family per edition with a shared loop and
// a shared opening for the grades scene. While the room is idle, a background callback draws her
// from _gameState.roomState and picks the next state. Talking to her switches that callback off,
// lets a dialogue callback draw her instead, and switches it on again afterwards.
// _objectsState[87] follows the folder from lying there (0) through taken on this visit (1) to
// taken earlier (2), and [111] selects what is said after the grades.
const int32 PART_28_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 78, 93, 99, 325, 3411, 223, 299, 86, 0, 0, 0, 0, 0, 0, 0, 0, 0
};
const int32 PART_28_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 33, 46, 51, 259, 3275, 155, 231, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// Aveline's frames (30 x 44, frame n at 1320 (n - 1)), where she speaks and in which colour.
const int kAvelineScreen = 85 * kScreenWidth + 174;
const int kAvelineX = 182, kAvelineY = 81, kAvelineR = 63, kAvelineG = 17, kAvelineB = 17;
// The folder's place (15 x 9) and the take frames (31 x 35, frame i at 24265 + 1085 i).
const int kFolderRoom = 104 * kScreenWidth + 107, kTakeScreen = 78 * kScreenWidth + 107;
// The floppy edition: Aveline 16 x 42 (frame n at 672 (n - 1)), the take frames 31 x 49 (frame
// i at 5201 + 1519 i), the folder 13 x 12 and floppy object 1, 28 x 58 closed and open.
const int kFloppyAvelineScreen = 78 * kScreenWidth + 251;
const int kFloppyAvelineX = 259, kFloppyAvelineY = 76, kFloppyAvelineR = 55, kFloppyAvelineG = 39, kFloppyAvelineB = 51;
const int kFloppyTakeScreen = 75 * kScreenWidth + 202, kFloppyFolderRoom = 97 * kScreenWidth + 220;
const int kFloppyObjectRoom = 59 * kScreenWidth + 150;

} // End of anonymous namespace

void VoskEngine::part28() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 2;
	loadRoomData(75, 74, 77, 76, 73);
	static const int kAnims[] = { 70, 72, 71, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(69);
	// part28ApplyObjectState looks up an offset in this array, so the copy has to be made before
	// that call.
	memcpy(_roomDataOffsets, PART_28_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(15, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part28ExecuteAction);
	_updateRoomBackground = &VoskEngine::part28UpdateBackground;
	part28DrawAveline();
	part28ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		// Set on a fresh entry only. The state must be at least 1 before the background callback
		// runs, because it draws frame n at 1320 (n - 1).
		_gameState.roomState = 1;
		_pendingAction.verb = 1;
		if (_currentPart == 280) {
			fadeIn(768);
			part28EnterFromRight();
		} else {
			// There is no fade here for code 281, since part28ShowRoomForGrades fades in itself
			// once palette and panels are ready.
			part28EnterAndCheckGrades();
		}
	}
	part28RunLoop();
}

// Shared by both editions. The step from 1 to 2 matters to the talk methods, which choose other
// lines once the value is above 1. With _gameLoaded set the folder state is left as it is.
void VoskEngine::part28RunLoop() {
	enterPartLoop();
	runPartLoopWhile(280, 281);
	// The folder taken during this visit counts as taken earlier from now on.
	if (!_gameLoaded && _objectsState[87] == 1)
		_objectsState[87] = 2;
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part28ExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 230;
		break;
	case 102:
		voskSay(201, 1, 1226);
		break;
	case 103:
		voskSay(202, 1, 1227);
		break;
	case 104:
		voskSay(203, 1, 1228);
		break;
	case 105:
		voskSay(204, 1, 1229);
		break;
	case 106:
		if (_objectsState[111])
			voskSay(234, 1, 1253);
		else
			voskSay({ DialogueText(205, 1, 1230), DialogueText(206, 1, 1231) });
		break;
	case 107:
		voskSay(237, 1, 1256);
		break;
	case 108:
		part28TalkToAveline();
		break;
	case 109:
		part28TakeFolder();
		break;
	case 110:
		voskSay({ DialogueText(228, 1, 1248), DialogueText(229, 1, 1249) });
		break;
	case 111:
		if (_objectsState[3] == 0)
			voskSay(226, 1, 1246);
		else
			voskSay(227, 1, 1247);
		break;
	case 112:
		voskSay(235, 1, 1254);
		break;
	case 113:
		voskSay(236, 1, 1255);
		break;
	default:
		partUnhandledAction("part28ExecuteAction", action, false);
		break;
	}
}

// Object 2 is the folder. The walk-to point is written on every call, whatever object is passed.
void VoskEngine::part28ApplyObjectState(int object) {
	// Aveline is spoken to from (213, 131): the walk-to point of room object 4.
	const int walkTo = _roomDataOffsets[kObjectWalkToOffset] + 2 * 4;
	// The table holds positions as 16-bit little-endian numbers, row times screen width plus
	// column. With a width of 320 this gives 131 * 320 + 213 = 42133, which still fits in 16 bits.
	WRITE_LE_UINT16(_roomActionsTable + walkTo, 131 * kScreenWidth + 213);
	if (object == 2 || object == 255) {
		if (_objectsState[87] == 0) {
			part28DrawFolder(1);
		} else {
			part28DrawFolder(0);
			// Area 7 gives up its object once the folder is gone, so the bare table does not
			// answer as a folder.
			roomArea(7).object = 0;
		}
	}
}

void VoskEngine::part28DrawFolder(int picture) {
	copyAnimToRoom(kFolderRoom, picture ? 25215 : 25080, 15, 9);
}

void VoskEngine::part28DrawAveline() {
	copyAnimToRoom(kAvelineScreen, 0, 30, 44);
}

// Draws the current frame and then chooses the next, so a choice shows up at the following update.
// Frames 1 and 2 alternate; when the random test hits, the run 3, 4, 5, 6 plays and falls back to
// 1.
void VoskEngine::part28UpdateBackground() {
	if (!compareGameTick(61))
		return;
	int f = _gameState.roomState;
	part28DrawAvelineTalkingFrame(f);
	if (f > 2) {
		// A value above 5 ends the run: 5 goes on to 6, and 6 returns to 1.
		f = f > 5 ? 1 : f + 1;
	} else {
		f = f == 1 ? 2 : 1;
		// Now and then she starts the sequence 3 to 6.
		if (getRandomNumber(7) == 0)
			f = 3;
	}
	_gameState.roomState = f;
}

void VoskEngine::part28DrawAvelineTalkingFrame(int frame) {
	drawFigureFrame(kAvelineScreen, 1320 * (frame - 1), 30, 44, true);
}

// Talking uses frames from 7 upwards, apart from the idle frames 1 to 6. Phase 1 shows the fixed
// frame 7, phase 2 a random one; other phases draw nothing.
void VoskEngine::part28UpdateAvelineDialogue(int phase) {
	if (phase == 1)
		part28DrawAvelineTalkingFrame(7);
	else if (phase == 2)
		part28DrawAvelineTalkingFrame(7 + getRandomNumber(4));
}

// Has three variants: after the grades, after the folder was taken on an earlier visit, and
// otherwise. The background callback is remembered first, because it is cleared while she speaks
// and both ways out have to put it back.
void VoskEngine::part28TalkToAveline() {
	const BackgroundCallback background = _updateRoomBackground;
	if (_objectsState[111] == 1) {
		// After the grades.
		voskSayAndWait(218, 1, 1241);
		// With the idle callback still set, idle and talking frames would be drawn over each other
		// at the same place.
		_updateRoomBackground = nullptr;
		cutsceneSayStart(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB,
		                 { DialogueText(211, 1, 1235), DialogueText(212, 1, 1236), DialogueText(213, 2, 1237),
		                   DialogueText(215, 1, 1238), DialogueText(216, 1, 1239) });
		// Stays set across both dialogues, so her mouth moves for text 217 too, and is cleared
		// before the hero walks off.
		_updateDialogue = &VoskEngine::part28UpdateAvelineDialogue;
		waitForEndOfCutsceneDialogue(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB);
		ADD_DIALOGUE_TEXT(217, 1, 1240);
		SET_DIALOGUE_TEXT(1, 1);
		startCutsceneDialogue(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB);
		waitForEndOfCutsceneDialogue(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB);
		_updateDialogue = nullptr;
		_updateRoomBackground = background;
		retreatWalkDataLastIndex();
		// The path starts at (213, 131), the same walk-to point that part28ApplyObjectState writes
		// for her.
		buildWalkPath(213, 131, 160, 140);
		// Sets the direction on the last step of the path, so it has to come after buildWalkPath,
		// which decides where that step is.
		_walkData[_walkDataLastIndex].facing = 3;
		waitForVoskWalk();
		voskSay(222, 2, 1244);
		return;
	}
	const bool earlier = _objectsState[87] > 1;
	if (earlier)
		voskSayAndWait(218, 1, 1241);
	else
		voskSayAndWait(207, 1, 1232);
	_updateRoomBackground = nullptr;
	if (earlier)
		cutsceneSayWithCallback(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB,
		                        { DialogueText(219, 2, 1242), DialogueText(221, 1, 1243) },
		                        &VoskEngine::part28UpdateAvelineDialogue);
	else
		cutsceneSayWithCallback(kAvelineX, kAvelineY, kAvelineR, kAvelineG, kAvelineB, 208, 1, 1233,
		                        &VoskEngine::part28UpdateAvelineDialogue);
	_updateRoomBackground = background;
}

void VoskEngine::part28TakeFolder() {
	for (int i = 1; i <= 7; i++) {
		drawAnimRect(kTakeScreen, 24265 + 1085 * i, 31, 35, false, kAnimBlendCopy);
		// There are seven frames with six pauses; after the last one the folder goes straight into
		// the inventory.
		if (i < 7)
			waitForTimer(45);
	}
	addObjectToInventory(22, 57);
	// Set to 1 before the states are applied, so that the call below draws the table without the
	// folder and frees its area.
	_objectsState[87] = 1;
	part28ApplyObjectState(255);
	voskSay(230, 1, 1250);
	if (_gameVersion == 1)
		_progressCounter++;
}

void VoskEngine::part28EnterFromRight() {
	walkVoskFrom(319, 142, 4, 1, 15, 289, 142, true);
}

// Shared opening of the grades scene. The method pointer supplies the edition's own object state
// method, y is the row of the right-hand entrance, and (x1, y1) is where the hero stops.
void VoskEngine::part28ShowRoomForGrades(void (VoskEngine::*applyObjectState)(int), int y, int x1, int y1) {
	setupDefaultPalette();
	setVerbPanelColors();
	setInventoryPanelColors();
	drawVerbsPanel();
	drawInventory(inventoryFirstVisible(), 0);
	(this->*applyObjectState)(255);
	// Palette, panels and object states are all set before this, so the room does not change
	// visibly after the fade.
	fadeIn(768);
	// Step 0 is filled by hand as the starting point, and _walkDataLastIndex is reset to it so
	// that the new path does not continue an old one.
	_walkData[0].setPos(319, y, 4, 0);
	_walkData[0].setDefaultScale();
	_walkData[0].clipStartX = 1;
	_walkData[0].clipWidth = 15;
	_walkDataLastIndex = 0;
	buildWalkPath(319, y, x1, y1);
	_walkData[_walkDataLastIndex].facing = 1;
	waitForVoskWalk();
}

// Each line is waited for, because a pause or a walk follows. The hero ends ten rows lower, at
// (214, 140), before the last two lines.
void VoskEngine::part28EnterAndCheckGrades() {
	part28ShowRoomForGrades(&VoskEngine::part28ApplyObjectState, 142, 214, 130);
	voskSayAndWait(209, 2, 1234);
	waitForTimer(255);
	voskSayAndWait(231, 1, 1251);
	retreatWalkDataLastIndex();
	walkVoskAlong(214, 130, 214, 140, false);
	voskSayAndWait({ DialogueText(224, 2, 1245), DialogueText(232, 2, 1252) });
}

// --- The floppy edition ---

void VoskEngine::part28Floppy() {
	_gameState.enableLight = 1;
	loadRoomData(75, 74, 77, 76, 73);
	// Copies 48 bytes, which is 16 colours of three bytes, to the colours 192 to 207.
	memcpy(_paletteBuffer + 192 * 3, _voskPalette, 48);
	static const int kAnims[] = { 1252, 1253, 1254, 1255, 1256, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(69);
	memcpy(_roomDataOffsets, PART_28_FLOPPY_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(23, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part28FloppyExecuteAction);
	_updateRoomBackground = &VoskEngine::part28FloppyUpdateBackground;
	part28FloppyDrawAveline();
	part28FloppyApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		// The idle states here alternate between 4 and 5, so a fresh entry starts at 4 instead of
		// 1.
		_gameState.roomState = 4;
		_pendingAction.verb = 1;
		if (_currentPart == 280) {
			fadeIn(768);
			part28FloppyEnterFromRight();
		} else {
			part28FloppyEnterAndCheckGrades();
		}
	}
	part28RunLoop();
}

void VoskEngine::part28FloppyExecuteAction(int action) {
	switch (action) {
	case 101:
		voskSay(201, 1, 0);
		break;
	case 102:
		voskSay(202, 1, 0);
		break;
	case 103:
		if (_objectsState[86] == 1)
			partMainExecuteAction(11);
		else
			voskSay({ DialogueText(228, 1, 0), DialogueText(229, 1, 0) });
		break;
	case 104:
		if (_objectsState[86] == 0)
			partMainExecuteAction(14);
		break;
	case 105:
		part28FloppyTakeFolder();
		break;
	case 106:
		voskSay(203, 1, 0);
		break;
	case 107:
		part28FloppyTalkToAveline();
		break;
	case 108:
		voskSay(204, 1, 0);
		break;
	case 109:
		if (_objectsState[111])
			voskSay(234, 1, 0);
		else
			voskSay({ DialogueText(205, 1, 0), DialogueText(206, 1, 0) });
		break;
	case 110:
		_currentPart = 230;
		break;
	case 111:
		voskSay(_objectsState[3] ? 227 : 226, 1, 0);
		break;
	default:
		partUnhandledAction("part28FloppyExecuteAction", action, false);
		break;
	}
}

// The two pictures of object 1 are 28 x 58 = 1624 bytes, closed at 15587 and open at 17211.
// Picture and default verb are changed together, so that both follow _objectsState[86].
void VoskEngine::part28FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		const bool open = _objectsState[86] != 0;
		copyAnimToRoom(kFloppyObjectRoom, open ? 17211 : 15587, 28, 58);
		roomObjectDefaultVerb(2) = open ? 7 : 6;
	}
	if (object == 2 || object == 255) {
		// Taken: the folder can no longer be clicked; its picture stays in the room.
		if (_objectsState[87] == 0)
			copyAnimToRoom(kFloppyFolderRoom, 15431, 13, 12);
		else
			roomArea(6).object = 0;
	}
}

// 672 * 5 is frame 6, the frame that also opens her dialogue in phase 1.
void VoskEngine::part28FloppyDrawAveline() {
	copyAnimToRoom(kFloppyAvelineScreen, 672 * 5, 16, 42);
}

void VoskEngine::part28FloppyDrawAvelineFrame(int frame) {
	drawFigureFrame(kFloppyAvelineScreen, 672 * (frame - 1), 16, 42, false);
}

// Works like the other edition's update with the frames in another order: 4 and 5 alternate, and a
// random hit starts 1, 2, 3, which runs on into 4.
void VoskEngine::part28FloppyUpdateBackground() {
	if (!compareGameTick(61))
		return;
	int f = _gameState.roomState;
	part28FloppyDrawAvelineFrame(f);
	if (f < 4) {
		f++;
	} else {
		f = f == 4 ? 5 : 4;
		if (getRandomNumber(7) == 0)
			f = 1;
	}
	_gameState.roomState = f;
}

void VoskEngine::part28FloppyUpdateAvelineDialogue(int phase) {
	if (phase == 1)
		part28FloppyDrawAvelineFrame(6);
	else if (phase == 2)
		part28FloppyDrawAvelineFrame(6 + getRandomNumber(4));
}

// Follows the same three variants as part28TalkToAveline. Each cutsceneSayWithCallback call is
// given the dialogue callback, so _updateDialogue is not set by hand.
void VoskEngine::part28FloppyTalkToAveline() {
	const BackgroundCallback background = _updateRoomBackground;
	if (_objectsState[111] == 1) {
		voskSayAndWait(218, 1, 0);
		_updateRoomBackground = nullptr;
		cutsceneSayWithCallback(kFloppyAvelineX, kFloppyAvelineY, kFloppyAvelineR, kFloppyAvelineG, kFloppyAvelineB,
		                        { DialogueText(211, 1, 0), DialogueText(212, 1, 0), DialogueText(213, 2, 0),
		                          DialogueText(215, 1, 0), DialogueText(216, 1, 0) },
		                        &VoskEngine::part28FloppyUpdateAvelineDialogue);
		cutsceneSayWithCallback(kFloppyAvelineX, kFloppyAvelineY, kFloppyAvelineR, kFloppyAvelineG, kFloppyAvelineB, 217,
		                        1, 0, &VoskEngine::part28FloppyUpdateAvelineDialogue);
		_updateRoomBackground = background;
		retreatWalkDataLastIndex();
		// The walk back starts at (288, 122), the spot where the grades scene of this edition
		// leaves the hero.
		buildWalkPath(288, 122, 160, 140);
		_walkData[_walkDataLastIndex].facing = 3;
		waitForVoskWalk();
		voskSay(222, 2, 0);
		return;
	}
	const bool earlier = _objectsState[87] > 1;
	voskSayAndWait(earlier ? 218 : 207, 1, 0);
	_updateRoomBackground = nullptr;
	if (earlier)
		cutsceneSayWithCallback(kFloppyAvelineX, kFloppyAvelineY, kFloppyAvelineR, kFloppyAvelineG, kFloppyAvelineB,
		                        { DialogueText(219, 2, 0), DialogueText(221, 1, 0) },
		                        &VoskEngine::part28FloppyUpdateAvelineDialogue);
	else
		cutsceneSayWithCallback(kFloppyAvelineX, kFloppyAvelineY, kFloppyAvelineR, kFloppyAvelineG, kFloppyAvelineB, 208,
		                        1, 0, &VoskEngine::part28FloppyUpdateAvelineDialogue);
	_updateRoomBackground = background;
}

// The line is started before the two take frames are drawn, while part28TakeFolder says it at the
// end. The progress counter is not touched.
void VoskEngine::part28FloppyTakeFolder() {
	voskSay(230, 1, 0);
	drawAnimRect(kFloppyTakeScreen, 5201 + 1519, 31, 49, false, kAnimBlendCopy);
	waitForTimer(91);
	drawAnimRect(kFloppyTakeScreen, 5201 + 2 * 1519, 31, 49, false, kAnimBlendCopy);
	// The folder comes without the inventory's sound.
	placeObjectInInventory(22, 57);
	_objectsState[87] = 1;
	part28FloppyApplyObjectState(255);
}

void VoskEngine::part28FloppyEnterFromRight() {
	walkVoskFrom(319, 134, 4, 1, 15, 289, 134, false);
}

// The hero stays at (288, 122) for all his lines; there is no step down as in the other edition,
// so the last three can go out in one call.
void VoskEngine::part28FloppyEnterAndCheckGrades() {
	part28ShowRoomForGrades(&VoskEngine::part28FloppyApplyObjectState, 134, 288, 122);
	voskSayAndWait(209, 2, 0);
	waitForTimer(255);
	voskSayAndWait({ DialogueText(231, 1, 0), DialogueText(224, 2, 0), DialogueText(232, 2, 0) });
}

} // End of namespace Vosk
