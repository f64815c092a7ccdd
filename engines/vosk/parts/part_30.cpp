// Game part 30: the stairway hall. Stairs lead up to the landing and down to the floor below,
// ways lead left and right. The first time the hero comes in he bumps into Mirela: a cutscene,
// a conversation with her, and she leaves. The floppy edition has a family of its own.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// Runs the stairway hall from loading its data to fading out, in two parallel families that share
// the room loader, the action switch and the end of the cutscene. On a fresh entry
// _objectsState[73] decides between the cutscene and a walk-in picked by _currentPart; the loop
// then runs until an action writes a number outside the hall's range to _currentPart. A loaded
// game skips both, and may finish an interrupted conversation through the same cutscene method.
// Walks open an area of the room, build the path across it and then wait for it, in that order.
const int32 PART_30_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 75, 84, 87, 259, 3135, 151, 227, 80, -90, 9, 1489, 11, 30, 90, 2711, 2729, 11
};
// Entries 4 to 10, counted from 0, lie 72 below those of the table above (75 becomes 3, 3135
// becomes 3063); from entry 11 on the two tables agree.
const int32 PART_30_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 3, 12, 15, 187, 3063, 79, 155, 80, -90, 9, 1489, 11, 30, 90, 2711, 2729, 11
};

namespace {

// The cutscene's frame tables, and where and in which colour Mirela speaks.
const int kMirelaFrameTable = 48788, kFloppyMirelaFrameTable = 40880;
const int kMirelaX = 201, kMirelaY = 85, kMirelaR = 63, kMirelaG = 0, kMirelaB = 38;
const int kFloppyMirelaX = 219, kFloppyMirelaY = 69, kFloppyMirelaR = 63, kFloppyMirelaG = 40, kFloppyMirelaB = 31;
// Two runs interleaved, 18 to 24 and 25 to 31: each pair is n followed by n + 7.
const uint8 kFloppyCollisionEnd[] = { 18, 25, 19, 26, 20, 27, 21, 28, 22, 29, 23, 30, 24, 31 };

} // End of anonymous namespace

void VoskEngine::part30() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 2;
	part30LoadRoom(PART_30_ROOM_DATA_OFFSETS, &VoskEngine::part30ExecuteAction);
	if (restoreRoomAfterLoad(true, false)) {
		// Saved during the conversation: the cutscene's picture comes back first.
		if (_resumeDialogueId == 1)
			part30VoskCrossesArms();
		fadeIn(768);
	} else {
		_pendingAction.verb = 1;
		if (_objectsState[73] == 0) {
			part30MirelaCutscene();
		} else {
			// Part 302 is left out because its case fades in by itself, after the music has been
			// started.
			if (_currentPart != 302)
				fadeIn(768);
			switch (_currentPart) {
			case 300:
				part30WalkInFromLeft();
				break;
			case 301:
				part30WalkInFromUpstairs();
				break;
			case 302:
				if (!isCDVersion())
					playMusic(3, true);
				fadeIn(768);
				part30WalkInFromOutside();
				break;
			default:
				part30WalkInFromRight();
				break;
			}
		}
	}
	enterPartLoop();
	// The second call of the cutscene happens with the room already faded in; with
	// _dialogueResumed at 1 it goes straight to the conversation.
	if (takeResumeDialogue(1)) {
		part30MirelaCutscene();
		finishResumedDialogue();
	}
	runPartLoopWhile(300, 303);
	leavePartLoop();
	fadeOutLeavingPart();
}

// Both families load the same resources here and differ in the offsets and the action handler they
// pass.
void VoskEngine::part30LoadRoom(const int32 *offsets, ActionCallback handler) {
	loadRoomData(39, 38, 41, 40, 37);
	static const int kAnims[] = { 35, 36, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(33);
	// The size comes from the destination, so the table behind the pointer must hold
	// kRoomDataOffsetsCount entries; a shorter one would be read past its end.
	memcpy(_roomDataOffsets, offsets, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, handler);
	copyLayerToScreen(_roomImageSurface);
	setVerbPanelColors();
	setInventoryPanelColors();
}

void VoskEngine::part30ExecuteAction(int action) {
	part30Actions(action, false);
}

// One switch serves both families. The floppy flag picks the stair methods and passes 0 in place
// of the numbers 450 and 451.
void VoskEngine::part30Actions(int action, bool floppy) {
	switch (action) {
	case 101:
		_currentPart = 231;
		break;
	case 102:
		if (floppy)
			part30FloppyGoUpstairs();
		else
			part30GoUpstairs();
		break;
	case 103:
		voskSay(201, 1, floppy ? 0 : 450);
		break;
	case 104:
		if (floppy)
			part30FloppyGoDownstairs();
		else
			part30GoDownstairs();
		break;
	case 105:
		voskSay(202, 1, floppy ? 0 : 451);
		break;
	case 106:
		_currentPart = 210;
		break;
	default:
		partUnhandledAction(floppy ? "part30FloppyExecuteAction" : "part30ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part30ApplyObjectState(int object) {
	(void)object;
}

// The table holds two bytes per frame, so the entry of frame 42 is at 48788 + 84 = 48872.
void VoskEngine::part30SetMirelaFrame(int frame) {
	decodeFrameByWord(_animData, kAnimDataSize, kMirelaFrameTable + 2 * frame, -1, true);
}

// Phase 2 draws a random frame counted from 42. The frames of her leaving begin at 51, so the
// random range has to end below that.
void VoskEngine::part30UpdateMirelaDialogue(int phase) {
	if (phase == 1)
		part30SetMirelaFrame(42);
	else if (phase == 2)
		part30SetMirelaFrame(42 + getRandomNumber(8));
	else if (phase == 3)
		part30SetMirelaFrame(33);
}

void VoskEngine::part30MirelaAndVoskBumpIntoEachOther() {
	for (int n = 1; n <= 40; n++) {
		part30SetMirelaFrame(n);
		// The first 33 frames wait 25 each, the last seven 15, so the end of the collision runs
		// faster.
		waitForTimer(n <= 33 ? 25 : 15);
	}
}

// Ends with frame 41 on the screen. The run from 1 to 41 has no waits, so after loading it builds
// up the scene's picture again instead of playing the collision at its normal pace.
void VoskEngine::part30VoskCrossesArms() {
	part30SetMirelaFrame(41);
	for (int n = 1; n <= 41; n++)
		part30SetMirelaFrame(n);
}

void VoskEngine::part30MirelaLeaves() {
	for (int n = 51; n <= 70; n++) {
		part30SetMirelaFrame(n);
		// Frames 51 to 67 are timed; 68 to 70 follow without a wait.
		if (n <= 67)
			waitForTimer(25);
	}
}

// The callback is cleared as soon as the conversation returns, so the cutscene can break off right
// after this call without leaving it installed.
void VoskEngine::part30HandleMirelaDialogue() {
	loadDialogueData(34);
	_updateDialogue = &VoskEngine::part30UpdateMirelaDialogue;
	handleDialogue(kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB, false, 1);
	_updateDialogue = nullptr;
}

// Makes record 0 the hero's only position. The last index is one past the record in use, hence 1
// and not 0.
void VoskEngine::part30PlaceVoskForScene(int x, int y, int facing) {
	_walkData[0].setPos(x, y, facing, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 1;
}

// Undoes the blanking of the rows below the room and marks the meeting as done. The flag is set
// here and not earlier, so a scene that breaks off before this point leaves it at 0 and plays
// again on the next fresh entry.
void VoskEngine::part30EndMirelaCutscene() {
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	drawVerbsPanel();
	drawInventory(inventoryFirstVisible(), 0);
	_pendingAction.verb = 1;
	_objectsState[73] = 1;
}

void VoskEngine::part30MirelaCutscene() {
	// A resumed scene skips the fade, the collision and the opening lines, but still blanks the
	// panels and places the hero, which the conversation needs either way.
	const bool resumed = _dialogueResumed == 1;
	if (!isCDVersion())
		playMusic(3, true);
	// The panels disappear during the scene.
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	if (!resumed) {
		fadeIn(768);
		part30MirelaAndVoskBumpIntoEachOther();
	}
	// The collision frames show the hero; his record is only positioned here.
	part30PlaceVoskForScene(172, 134, 2);
	_walkDataCurrentIndex = 1;
	_updateDialogue = &VoskEngine::part30UpdateMirelaDialogue;
	if (!resumed) {
		voskSayAndWait({ DialogueText(203, 1, 452), DialogueText(204, 1, 453), DialogueText(205, 1, 454) });
		cutsceneSay(kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB, 206, 1, 455);
		part30VoskCrossesArms();
	}
	part30HandleMirelaDialogue();
	// A loaded game, quitting or part 255 ends the scene here, before the flag is set and the
	// panels are drawn, so that the state just loaded is not overwritten.
	if (_gameLoaded || _quitRequested || _currentPart == 255)
		return;
	voskSayAndWait(207, 1, 456);
	cutsceneSay(kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB, { DialogueText(208, 1, 457), DialogueText(209, 1, 458) });
	_updateDialogue = nullptr;
	part30MirelaLeaves();
	part30PlaceVoskForScene(164, 135, 3);
	voskSay(210, 1, 459);
	part30EndMirelaCutscene();
	part30ApplyObjectState(255);
}

// Climbs in two legs, to the landing at (108, 75) and on to (170, 75). Each target's area is
// opened before the path to it is built. Part 312 is the number under which the landing's part
// lets him come up the stairs.
void VoskEngine::part30GoUpstairs() {
	roomAreaUnder(108, 75).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(99, 119, 108, 75);
	waitForVoskPath();
	roomAreaUnder(170, 75).area = 2;
	retreatWalkDataLastIndex();
	buildWalkPath(108, 75, 170, 75);
	waitForVoskPath();
	// The areas stay open: the room is left.
	_currentPart = 312;
}

void VoskEngine::part30GoDownstairs() {
	retreatWalkDataLastIndex();
	roomAreaUnder(158, 113).area = 2;
	buildWalkPath(158, 119, 158, 113);
	waitForVoskPath();
	_walkDataCurrentIndex = 0;
	stepVoskOnStairs(158, 113, 1, true, 3);
	// The way down depends on _objectsState[111]; the floppy family goes to 151 in both cases.
	_currentPart = _objectsState[111] ? 771 : 171;
}

void VoskEngine::part30WalkInFromLeft() {
	walkVoskFrom(0, 138, 2, 1, 15, 30, 138, false);
}

// The way of part30GoUpstairs in reverse, with a last leg into the room. This time the areas have
// to be closed again, because the hero stays here.
void VoskEngine::part30WalkInFromUpstairs() {
	RoomAreaRecord &top = roomAreaUnder(170, 75);
	RoomAreaRecord &landing = roomAreaUnder(108, 75);
	top.area = 2;
	_walkData[0].setPos(170, 75, 4, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	landing.area = 2;
	buildWalkPath(170, 75, 108, 75);
	// Closed once the path is built and before it is walked. The landing stays open longer, since
	// the next leg starts on it.
	top.area = 0;
	waitForVoskPath();
	retreatWalkDataLastIndex();
	buildWalkPath(108, 75, 99, 119);
	landing.area = 0;
	waitForVoskPath();
	retreatWalkDataLastIndex();
	walkVoskAlong(99, 119, 128, 123, false);
}

// Starts from (158, 113), the point where part30GoDownstairs ends.
void VoskEngine::part30WalkInFromOutside() {
	climbStairsAndWalkIn(158, 113, 0, 2, 128, 123, false);
}

// Mirrors the entry from the left: 30 pixels in from the edge, 319 to 289, facing 4 instead of 2.
void VoskEngine::part30WalkInFromRight() {
	walkVoskFrom(319, 138, 4, 1, 15, 289, 138, false);
}

// --- The floppy edition ---

void VoskEngine::part30Floppy() {
	_gameState.enableLight = 1;
	part30LoadRoom(PART_30_FLOPPY_ROOM_DATA_OFFSETS, &VoskEngine::part30FloppyExecuteAction);
	if (restoreRoomAfterLoad(true, false)) {
		if (_resumeDialogueId == 1)
			part30FloppyVoskCrossesArms();
		fadeIn(768);
	} else {
		_pendingAction.verb = 1;
		if (_objectsState[73] == 0) {
			part30FloppyMirelaCutscene();
		} else {
			// No entry starts music in this family, so one fade serves the four ways in.
			fadeIn(768);
			switch (_currentPart) {
			case 300:
				part30FloppyWalkInFromLeft();
				break;
			case 301:
				part30FloppyWalkInFromUpstairs();
				break;
			case 302:
				part30FloppyWalkInFromOutside();
				break;
			default:
				part30FloppyWalkInFromRight();
				break;
			}
		}
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		part30FloppyMirelaCutscene();
		finishResumedDialogue();
	}
	runPartLoopWhile(300, 303);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part30FloppyExecuteAction(int action) {
	part30Actions(action, true);
}

void VoskEngine::part30FloppyApplyObjectState(int object) {
	(void)object;
}

void VoskEngine::part30FloppyDrawCutsceneFrame(int frame, bool keepText) {
	decodeFrameByWord(_animData, kAnimDataSize, kFloppyMirelaFrameTable + 2 * frame, -1, keepText);
}

// Phases 1 and 3 share frame 33, the base of the random talking frames. Her leaving starts at 39,
// which bounds the random range.
void VoskEngine::part30FloppyUpdateMirelaDialogue(int phase) {
	if (phase == 1 || phase == 3)
		part30FloppyDrawCutsceneFrame(33, true);
	else if (phase == 2)
		part30FloppyDrawCutsceneFrame(33 + getRandomNumber(5), true);
}

// Frames 1 to 17 run in order at 26 each, then the 14 entries of the table at 14 each.
void VoskEngine::part30FloppyMirelaAndVoskBumpIntoEachOther() {
	for (int n = 1; n <= 17; n++) {
		part30FloppyDrawCutsceneFrame(n, true);
		waitForTimer(26);
	}
	for (uint8 n : kFloppyCollisionEnd) {
		part30FloppyDrawCutsceneFrame(n, true);
		waitForTimer(14);
	}
}

// As in the main family, but the run from 1 to 32 is drawn with keepText off.
void VoskEngine::part30FloppyVoskCrossesArms() {
	part30FloppyDrawCutsceneFrame(32, true);
	for (int n = 1; n <= 32; n++)
		part30FloppyDrawCutsceneFrame(n, false);
}

void VoskEngine::part30FloppyMirelaLeaves() {
	for (int n = 39; n <= 52; n++) {
		part30FloppyDrawCutsceneFrame(n, true);
		// The eight frames 43 to 50 are held longer; the other six wait 26.
		waitForTimer(n >= 43 && n <= 50 ? 41 : 26);
	}
}

void VoskEngine::part30FloppyHandleMirelaDialogue() {
	loadDialogueData(34);
	_updateDialogue = &VoskEngine::part30FloppyUpdateMirelaDialogue;
	handleDialogue(kFloppyMirelaX, kFloppyMirelaY, kFloppyMirelaR, kFloppyMirelaG, kFloppyMirelaB, false, 1);
	_updateDialogue = nullptr;
}

void VoskEngine::part30FloppyMirelaCutscene() {
	const bool resumed = _dialogueResumed == 1;
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	if (!resumed) {
		fadeIn(768);
		part30FloppyMirelaAndVoskBumpIntoEachOther();
	}
	part30PlaceVoskForScene(190, 119, 2);
	_walkDataCurrentIndex = 1;
	if (!resumed) {
		voskSayAndWait({ DialogueText(203, 1, 0), DialogueText(204, 1, 0), DialogueText(205, 1, 0) });
		// The callback goes along with her line, because _updateDialogue is set in this family
		// just for the conversation itself.
		cutsceneSayWithCallback(kFloppyMirelaX, kFloppyMirelaY, kFloppyMirelaR, kFloppyMirelaG, kFloppyMirelaB, 206, 1, 0,
		                        &VoskEngine::part30FloppyUpdateMirelaDialogue);
		part30FloppyVoskCrossesArms();
	}
	part30FloppyHandleMirelaDialogue();
	if (_gameLoaded || _quitRequested || _currentPart == 255)
		return;
	voskSayAndWait(207, 1, 0);
	cutsceneSayWithCallback(kFloppyMirelaX, kFloppyMirelaY, kFloppyMirelaR, kFloppyMirelaG, kFloppyMirelaB,
	                        { DialogueText(208, 1, 0), DialogueText(209, 1, 0) },
	                        &VoskEngine::part30FloppyUpdateMirelaDialogue);
	part30FloppyMirelaLeaves();
	part30PlaceVoskForScene(179, 120, 3);
	voskSay(210, 1, 0);
	part30EndMirelaCutscene();
	part30FloppyApplyObjectState(255);
}

// The areas get the value 1 here, where the main family writes 2, and they stay open as the room
// is left.
void VoskEngine::part30FloppyGoUpstairs() {
	roomAreaUnder(141, 67).area = 1;
	retreatWalkDataLastIndex();
	walkVoskAlong(124, 120, 141, 67, true);
	roomAreaUnder(187, 67).area = 1;
	retreatWalkDataLastIndex();
	walkVoskAlong(141, 67, 187, 67, true);
	_currentPart = 312;
}

void VoskEngine::part30FloppyGoDownstairs() {
	retreatWalkDataLastIndex();
	roomAreaUnder(189, 107).area = 1;
	buildWalkPathSimple(189, 120, 189, 107);
	waitForVoskPath();
	_walkDataCurrentIndex = 0;
	stepVoskOnStairs(189, 107, 1, true, 3);
	_currentPart = 151;
}

void VoskEngine::part30FloppyWalkInFromLeft() {
	walkVoskFrom(0, 134, 2, 1, 15, 30, 134, true);
}

// Both areas are opened before the first path. The top one closes after the first path is built,
// the landing after the second, which still starts on it.
void VoskEngine::part30FloppyWalkInFromUpstairs() {
	RoomAreaRecord &top = roomAreaUnder(187, 67);
	RoomAreaRecord &landing = roomAreaUnder(141, 67);
	top.area = 1;
	landing.area = 1;
	_walkData[0].setPos(187, 67, 4, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	buildWalkPathSimple(187, 67, 141, 67);
	top.area = 0;
	waitForVoskPath();
	retreatWalkDataLastIndex();
	buildWalkPathSimple(141, 67, 124, 125);
	landing.area = 0;
	waitForVoskWalk();
}

void VoskEngine::part30FloppyWalkInFromOutside() {
	climbStairsAndWalkIn(189, 107, 3, 1, 189, 125, true);
}

void VoskEngine::part30FloppyWalkInFromRight() {
	walkVoskFrom(319, 134, 4, 1, 15, 289, 134, true);
}

} // End of namespace Vosk
