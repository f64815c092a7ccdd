// Game part 15: Fennel's room. The CD family has a cuckoo clock and a conversation with Fennel;
// the floppy family (version 3) is another room with two entries, a random figure in the
// background and the two hand-overs without a conversation. Once Fennel has both the project
// and the money the game moves on to 780.

#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

// Runs the room from the hero's entry to his exit, once per family: an entry method loads the
// data, registers an action and a background callback, walks the hero in and loops until a handler
// writes another _currentPart. The background callbacks draw on game ticks, so the small
// animations advance step by step from counters in _gameState. Progress that outlasts a visit sits
// in _objectsState, such as 46 and 47 for the two hand-overs. The families open a hand-over
// separately and join in part15EndHandOver. On CD, talking or giving first waits for a running
// clock.
const int32 PART_15_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 3, 12, 15, 187, 3063, 79, 155, 80, 45, 22, 3756, 66, 60, 180, 10588, 10632, 66
};

const int32 PART_15_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 209, 3155, 103, 179, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// Where and in which colour Fennel speaks in the two families.
const int kFennelX = 133, kFennelY = 67, kFennelR = 0, kFennelG = 63, kFennelB = 19;
const int kFloppyFennelX = 50, kFloppyFennelY = 85, kFloppyFennelR = 53, kFloppyFennelG = 31, kFloppyFennelB = 23;
// The hero's scale at the doors of both rooms.
const VoskEngine::StepScale kDoorScale = { 1, 15, 25, 1, 0, 1, 0, 25 };
// The cuckoo's block.
const int kCuckooOffset = 23 * kScreenWidth + 18, kCuckooWidth = 53, kCuckooHeight = 18, kCuckooFrames = 19340;
// One frame is 53 * 18 = 954 bytes. Frames count from 1: the first starts at 19340 + 954 = 20294,
// just where picture 8 of part15DrawVoskAndFennelScene ends, so frame 0 would show part of that
// picture.
const int kCuckooFrameSize = kCuckooWidth * kCuckooHeight;

void loadPart15Room(VoskEngine &e) {
	e.loadRoomData(171, 170, 173, 172, 169);
	static const int kAnims[] = { 165, 166, 167, 168, 0 };
	e.loadAnimData(kAnims, 0);
	e.loadActionData(163);
}

// Lets part15EndHandOver serve both families: text number and count are the same, but the floppy
// family gets speech 0, as in its other lines.
DialogueText fennelLine(bool floppy, int num, int count, int speech) {
	return DialogueText(num, count, floppy ? 0 : speech);
}

} // End of anonymous namespace

// --- The CD family ---

void VoskEngine::part15() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 2;
	loadPart15Room(*this);
	memcpy(_roomDataOffsets, PART_15_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(28, 0, 96, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part15ExecuteAction);
	_updateRoomBackground = &VoskEngine::part15UpdateBackground;
	part15ApplyObjectState(255);
	setVerbPanelColors();
	setInventoryPanelColors();

	// While a saved game is being restored this block is skipped, so a clock caught in mid-run is
	// not set back to frame 2.
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		_gameState.roomState = 1;
		_gameState.roomState2 = 2;
		_gameState.partCounters[3] = 0;
		_gameState.partCounters[4] = 0;
		part15WalkIn();
		enterPartLoop();
	}
	if (takeResumeDialogue(1)) {
		part15HandleFennelDialogue();
		part15ApplyObjectState(255);
		finishResumedDialogue();
	}
	runPartLoopWhile(150, 150);
	leavePartLoop();
	// The clock that ran during this visit may run again on the next.
	if (_objectsState[48] == 1)
		_objectsState[48] = 2;
	fadeOutLeavingPart();
}

void VoskEngine::part15ExecuteAction(int action) {
	switch (action) {
	case 101:
		part15LeaveRoom();
		break;
	case 102:
		voskSay(204, 1, 324);
		break;
	case 103:
	case 105:
	case 106:
		// The second argument counts consecutive texts: 205 with 2 covers 205 and 206, so the next
		// line begins at 207. The speech number rises by one per entry, whatever the count.
		voskSay(205, 2, 325);
		break;
	case 104:
		voskSay(207, 1, 326);
		break;
	case 107:
		part15TalkToFennel();
		break;
	case 108:
		voskSay(208, 1, 327);
		break;
	case 109: {
		const DialogueText lines[] = { DialogueText(201, 1, 322), DialogueText(202, 2, 323) };
		voskSay(Common::Array<DialogueText>(lines, 2));
		break;
	}
	case 110:
		voskSay(234, 1, 345);
		break;
	case 111: {
		const DialogueText lines[] = { DialogueText(235, 1, 346), DialogueText(236, 1, 347) };
		voskSay(Common::Array<DialogueText>(lines, 2));
		break;
	}
	case 112:
		voskSay(237, 2, 348);
		break;
	case 113:
		voskSay(239, 1, 349);
		break;
	case 114:
		voskSay(240, 1, 350);
		break;
	case 115:
		part15GiveProjectToFennel();
		break;
	case 116:
		part15GiveMoneyToFennel();
		break;
	default:
		partUnhandledAction("part15ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part15ApplyObjectState(int object) {
	(void)object; // nothing in the room changes its picture
}

// Walks the hero across a spot that is closed to ordinary walking. The area record under (areaX,
// areaY) is 1 just while the path is built, unless keepArea leaves it so. With fromCurrent the
// path continues from the hero's present walk data; otherwise the caller must have filled
// _walkData[0] and set _walkDataLastIndex to 0.
void VoskEngine::part15WalkThroughDoor(int x0, int y0, int x1, int y1, int areaX, int areaY, bool fromCurrent,
                                       bool keepArea) {
	if (fromCurrent)
		retreatWalkDataLastIndex();
	uint8 &door = walkAreaUnder(areaX, areaY);
	door = 1;
	buildWalkPathSimple(x0, y0, x1, y1);
	if (!keepArea)
		door = 0;
	if (_walkDataLastIndex < kWalkDataCount)
		_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

void VoskEngine::part15WalkIn() {
	_walkData[0].setPos(0, 108, 2, 0);
	kDoorScale.applyTo(_walkData[0]);
	_walkDataLastIndex = 0;
	_walkDataCurrentIndex = 1;
	part15WalkThroughDoor(0, 108, 34, 108, 0, 108, false, false);
}

// Retraces part15WalkIn from the hero's current step. 271 is written after the walk, so the loop
// in part15 ends only once he is through the door.
void VoskEngine::part15LeaveRoom() {
	part15WalkThroughDoor(34, 108, 0, 108, 0, 108, true, false);
	_currentPart = 271;
}

void VoskEngine::part15TalkToFennel() {
	part15WaitForCuckooClock();
	// Picture 6 is the resting pose of the two: hand-overs start from it and end their picture
	// lists on it.
	part15DrawVoskAndFennelScene(6);
	part15HandleFennelDialogue();
}

// Serves a new talk and a resumed one. The callback is set just around handleDialogue, so that
// later lines do not redraw Fennel.
void VoskEngine::part15HandleFennelDialogue() {
	loadDialogueData(164);
	_updateDialogue = &VoskEngine::part15UpdateFennelDialogue;
	handleDialogue(kFennelX, kFennelY, kFennelR, kFennelG, kFennelB, true, 1);
	_updateDialogue = nullptr;
}

void VoskEngine::part15UpdateFennelDialogue(int phase) {
	if (phase == 1 || phase == 3)
		part15DrawFennelTalking(0);
	else if (phase == 2)
		part15DrawFennelTalking(getRandomNumber(4));
}

// Only the CD branch passes the drawing callback. Its frames start at 2392, and there the floppy
// data holds the first of the background figures.
void VoskEngine::part15FennelSays(const Common::Array<DialogueText> &lines) {
	if (_gameVersion == 3)
		cutsceneSay(kFloppyFennelX, kFloppyFennelY, kFloppyFennelR, kFloppyFennelG, kFloppyFennelB, lines);
	else
		cutsceneSayWithCallback(kFennelX, kFennelY, kFennelR, kFennelG, kFennelB, lines,
		                        &VoskEngine::part15UpdateFennelDialogue);
}

// Marks the item just given and then looks at the other's flag, so the order of giving does not
// matter. Project first: 46 becomes 1, 47 is still 0 and Fennel says 221. Money later: 47 becomes
// 1, 46 is already set, texts 226 to 230 follow and the game goes to 780.
void VoskEngine::part15EndHandOver(bool project) {
	const bool floppy = _gameVersion == 3;
	_objectsState[project ? 46 : 47] = 1;
	if (_objectsState[project ? 47 : 46]) {
		part15FennelSays(Common::Array<DialogueText>(1, fennelLine(floppy, 226, 2, 341)));
		voskSayAndWait(228, 1, floppy ? 0 : 342);
		part15FennelSays(Common::Array<DialogueText>(1, fennelLine(floppy, 229, 1, 343)));
		voskSayAndWait(230, 1, floppy ? 0 : 344);
		_currentPart = 780;
		return;
	}
	part15FennelSays(Common::Array<DialogueText>(1, project ? fennelLine(floppy, 221, 2, 338) : fennelLine(floppy, 224, 2, 340)));
}

void VoskEngine::part15GiveProjectToFennel() {
	part15GiveToFennel(true);
}

void VoskEngine::part15GiveMoneyToFennel() {
	part15GiveToFennel(false);
}

// The course up to text 214 does not depend on Fennel's decision, which is read from
// _objectsState[37] after the pause. A refusal returns before the inventory and the hand-over
// flags change, so the hero keeps the item.
void VoskEngine::part15GiveToFennel(bool project) {
	part15WaitForCuckooClock();
	part15DrawVoskAndFennelScene(6);
	const DialogueText opening[] = { DialogueText(209, 1, 328), project ? DialogueText(210, 1, 329) : DialogueText(211, 1, 330) };
	voskSayAndWait(Common::Array<DialogueText>(opening, 2));
	part15FennelSays(Common::Array<DialogueText>(1, DialogueText(212, 1, 331)));
	voskSayAndWait(213, 1, 332);
	part15FennelSays(Common::Array<DialogueText>(1, DialogueText(214, 1, 333)));
	// Fennel thinks it over.
	static const int kWaiting[] = { 0, 1, 1, 1, 2, 1, 1, 1, 2, 1, 3 };
	for (int f : kWaiting) {
		part15DrawFennelIdleFrame(f);
		waitForTimer(60);
	}
	part15DrawVoskAndFennelScene(6);
	const bool accepts = _objectsState[37] != 0;
	if (accepts) {
		ADD_DIALOGUE_TEXT(218, 2, 336);
		if (project)
			ADD_DIALOGUE_TEXT(220, 1, 337);
		else
			ADD_DIALOGUE_TEXT(223, 1, 339);
	} else {
		ADD_DIALOGUE_TEXT(215, 2, 334);
		ADD_DIALOGUE_TEXT(217, 1, 335);
	}
	SET_DIALOGUE_TEXT(1, 2);
	startCutsceneDialogue(kFennelX, kFennelY, kFennelR, kFennelG, kFennelB);
	_updateDialogue = &VoskEngine::part15UpdateFennelDialogue;
	waitForEndOfCutsceneDialogue(kFennelX, kFennelY, kFennelR, kFennelG, kFennelB);
	_updateDialogue = nullptr;
	if (!accepts)
		return;
	static const int kProjectFrames[] = { 1, 2, 3, 4, 3, 5, 6 }, kMoneyFrames[] = { 7, 8, 3, 4, 3, 5, 6 };
	// Both arrays need the same length: with different ones the conditional would yield a pointer,
	// which a range loop cannot walk. The lists differ in their first two pictures only, 1, 2
	// against 7, 8.
	for (int f : project ? kProjectFrames : kMoneyFrames) {
		part15DrawVoskAndFennelScene(f);
		waitForTimer(40);
	}
	removeObjectFromInventory(project ? 70 : 60);
	part15EndHandOver(project);
}

// A picture is 59 * 36 = 2124 bytes, numbered from 1: 1178 + 2124 = 3302 is the first byte after
// the five talking frames. Picture 0 would read idle and talking frames instead.
void VoskEngine::part15DrawVoskAndFennelScene(int frame) {
	drawAnimRect(65 * kScreenWidth + 87, 1178 + 2124 * frame, 59, 36, false, kAnimBlendCopy);
}

void VoskEngine::part15DrawFennelTalking(int frame) {
	drawAnimRect(71 * kScreenWidth + 127, 2392 + 182 * frame, 14, 13, false, kAnimBlendCopy);
}

void VoskEngine::part15DrawFennelIdleFrame(int frame) {
	drawAnimRect(71 * kScreenWidth + 115, 598 * frame, 26, 23, false, kAnimBlendCopy);
}

void VoskEngine::part15UpdateBackground() {
	part15AnimateFennelIdle();
	// Counter 3 is the request for a run, made here with chance 1 in 200 on ticks 38 and 60 and
	// served by part15UpdateCuckooClock. _objectsState[48] at 1 prevents a second run in the same
	// visit.
	if ((compareGameTick(38) || compareGameTick(60)) && _objectsState[48] != 1 && getRandomNumber(199) == 0 &&
	    _gameState.partCounters[3] != 1)
		_gameState.partCounters[3] = 1;
	part15UpdateCuckooClock();
}

// One state byte drives two sequences. States 1 and 2 are also picture numbers and step on tick 5:
// 1 goes to 2 with chance 1 in 10, and 2 goes back to 1. Either may jump to 3 instead, with chance
// 1 in 30; states 3 to 7 then advance on the three other ticks and lead back to 1.
void VoskEngine::part15AnimateFennelIdle() {
	// The longer sequence of states 3 to 7.
	static const int kIdleFrames[5] = { 3, 3, 0, 0, 1 };
	uint8 &state = _gameState.roomState;
	if ((compareGameTick(7) || compareGameTick(29) || compareGameTick(61)) && state > 2) {
		if (state <= 7)
			part15DrawFennelIdleFrame(kIdleFrames[state - 3]);
		state++;
		if (state > 7)
			state = 1;
	}
	if (compareGameTick(5) && (state == 1 || state == 2)) {
		part15DrawFennelIdleFrame(state);
		state = state == 1 && getRandomNumber(9) == 0 ? 2 : 1;
		if (getRandomNumber(29) == 0)
			state = 3;
	}
}

// Moves the clock one frame per matching tick. Phase 1 counts up from 2 to 7, phase 2 swaps 7 and
// 6 for the calls, phase 3 counts down. Reaching 0 ends the run: 48 locks it, counter 3 drops the
// request, and phase 1 is ready for the next visit.
void VoskEngine::part15UpdateCuckooClock() {
	if (!(compareGameTick(38) || compareGameTick(60)) || _objectsState[48] == 1 || _gameState.partCounters[3] != 1)
		return;
	uint8 &f = _gameState.roomState2;
	uint8 &phase = _objectsState[49];
	if (f == 0) {
		_objectsState[48] = 1;
		phase = 1;
		_gameState.partCounters[3] = 0;
	} else {
		part15DrawCuckooFrame(f);
	}
	if (f == 7)
		phase = 2;
	if (phase == 2) {
		// The calls, with the sound on the first.
		if (_gameState.partCounters[4] == 0)
			playSound(54, 1);
		_gameState.partCounters[4]++;
		f = f == 7 ? 6 : 7;
		// The calls last sixteen ticks: 7 and 6 take turns, the counter reaches 16 on a 6, and
		// phase 3 goes down from there.
		if (_gameState.partCounters[4] > 15) {
			phase = 3;
			f = 6;
		}
	} else if (phase == 1) {
		f++;
	} else if (f > 0) {
		f--;
	}
}

// Text pixels are kept on the screen only. The room layer gets the bare picture, so no text is
// left in it when the screen is later refreshed from there. A frame that would end beyond the
// animation data is dropped before anything is read.
void VoskEngine::part15DrawCuckooFrame(int frame) {
	const int source = kCuckooFrames + kCuckooFrameSize * frame;
	if (frame < 0 || source + kCuckooFrameSize > kAnimDataSize)
		return;
	_cursorVisible = false;
	// The dialogue text on the screen stays over the cuckoo.
	uint8 block[kCuckooFrameSize];
	for (int row = 0; row < kCuckooHeight; row++) {
		for (int col = 0; col < kCuckooWidth; col++) {
			const uint8 screen = _screenVGA[kCuckooOffset + row * kScreenWidth + col];
			block[row * kCuckooWidth + col] =
			    screen == 240 || screen == 241 ? screen : _animData[source + row * kCuckooWidth + col];
		}
	}
	copyArea(_screenVGA, kCuckooOffset, kScreenWidth, block, kCuckooWidth, kCuckooWidth, kCuckooHeight, false);
	copyAnimToRoom(kCuckooOffset, source, kCuckooWidth, kCuckooHeight);
	// The clean copy under the dialogue text follows the room layer.
	if (_gameState.dialogueRunning && _dialogueDirtyRectOffset >= 0 && _dialogueDirtyRectSize > 0 &&
	    _dialogueDirtyRectOffset + _dialogueDirtyRectSize <= kRoomSize && 23040 + _dialogueDirtyRectSize <= kRoomSize)
		memcpy(_screenTextLayer + 23040, _roomImage + _dialogueDirtyRectOffset, _dialogueDirtyRectSize);
	if (_cursorWanted)
		_cursorVisible = true;
}

// Steps the clock itself until the request is cleared, so that Fennel's scene does not start over
// a moving cuckoo. Without a request it returns at once. The quit test is needed because the
// request might otherwise keep the loop going.
void VoskEngine::part15WaitForCuckooClock() {
	while (_gameState.partCounters[3] == 1 && !_quitRequested) {
		part15UpdateCuckooClock();
		waitForTimer(-1, true);
	}
}

// --- The floppy family ---

void VoskEngine::part15Floppy() {
	_gameState.enableLight = 1;
	loadPart15Room(*this);
	memcpy(_roomDataOffsets, PART_15_FLOPPY_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part15FloppyExecuteAction);
	_updateRoomBackground = &VoskEngine::part15FloppyUpdateBackground;
	part15FloppyApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	// No figure with chance 1 in 10, each of the three with 3 in 10.
	_gameState.roomState = (uint8)((getRandomNumber(9) + 2) / 3);
	// Integer division turns 0 into 0, 1 to 3 into 1, 4 to 6 into 2 and 7 to 9 into 3. At 0 the
	// background callback draws nothing either.
	if (_gameState.roomState)
		part15FloppyDrawFigure(_gameState.roomState, 0);

	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		// part17WalkIn writes 150 in version 3, which makes that the street entry. The loop below
		// accepts 150 and 151 alike.
		if (_currentPart == 150)
			part15FloppyEnterFromStreet();
		else
			part15FloppyEnterFromStairs();
	}
	enterPartLoop();
	runPartLoopWhile(150, 151);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part15FloppyExecuteAction(int action) {
	switch (action) {
	case 101:
		voskSay(207, 1, 0);
		break;
	case 102: {
		const DialogueText lines[] = { DialogueText(201, 1, 0), DialogueText(202, 2, 0) };
		voskSay(Common::Array<DialogueText>(lines, 2));
		break;
	}
	case 103:
		voskSay(204, 2, 0);
		break;
	case 104:
		voskSay(206, 1, 0);
		break;
	case 105:
		part15FloppyLeaveToStreet();
		break;
	case 106:
		voskSay(208, 1, 0);
		break;
	case 107:
		part15FloppyGoUpstairs();
		break;
	case 108:
		part15FloppyGiveProjectToFennel();
		break;
	case 109:
		part15FloppyGiveMoneyToFennel();
		break;
	default:
		partUnhandledAction("part15FloppyExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part15FloppyApplyObjectState(int object) {
	(void)object; // nothing in the room changes its picture
}

void VoskEngine::part15FloppyEnterFromStreet() {
	playMusic(3, true);
	_walkData[0].setPos(309, 97, 3, 0);
	kDoorScale.applyTo(_walkData[0]);
	_walkDataLastIndex = 0;
	_walkDataCurrentIndex = 1;
	part15WalkThroughDoor(309, 97, 309, 105, 309, 97, false, false);
}

void VoskEngine::part15FloppyEnterFromStairs() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	stepVoskInPlace(230, 143, 1, { 1, 15, 7, 1, 0, 1, 3, 25 }, 2, 10, false, 15);
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
}

// The door's area stays at 1 for the steps that follow on the same spot. 171 leads to the college
// front, where part17WalkFromCollege takes over, unless _objectsState[111] diverts him to 771.
void VoskEngine::part15FloppyLeaveToStreet() {
	part15WalkThroughDoor(309, 105, 309, 97, 309, 97, true, true);
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	stepVoskInPlace(309, 97, 1, { 1, 15, 25, 1, 0, 1, 3, 25 }, -1, 10, true, 15);
	_currentPart = _objectsState[111] ? 771 : 171;
}

void VoskEngine::part15FloppyGoUpstairs() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	stepVoskInPlace(230, 143, 3, { 1, 15, 25, 1, 0, 1, 3, 25 }, -2, 10, true, 15);
	_currentPart = 302;
}

void VoskEngine::part15FloppyGiveProjectToFennel() {
	part15FloppyGiveToFennel(true);
}

void VoskEngine::part15FloppyGiveMoneyToFennel() {
	part15FloppyGiveToFennel(false);
}

// Uses the CD family's texts without speech, clock or thinking pause. Fennel's three lines are
// said in one go, so _objectsState[37] has to be read before 214 and not after it.
void VoskEngine::part15FloppyGiveToFennel(bool project) {
	const DialogueText opening[] = { DialogueText(209, 1, 0), DialogueText(project ? 210 : 211, 1, 0) };
	voskSayAndWait(Common::Array<DialogueText>(opening, 2));
	part15FennelSays(Common::Array<DialogueText>(1, DialogueText(212, 1, 0)));
	voskSayAndWait(213, 1, 0);
	if (!_objectsState[37]) {
		const DialogueText refusal[] = { DialogueText(214, 1, 0), DialogueText(215, 2, 0), DialogueText(217, 1, 0) };
		part15FennelSays(Common::Array<DialogueText>(refusal, 3));
		return;
	}
	const DialogueText answer[] = { DialogueText(214, 1, 0), DialogueText(218, 2, 0), DialogueText(project ? 220 : 223, 1, 0) };
	part15FennelSays(Common::Array<DialogueText>(answer, 3));
	part15FloppyHandOver();
	removeInventoryEntry(project ? 70 : 60);
	drawInventory(_inventoryInfo[72], 0);
	part15EndHandOver(project);
}

void VoskEngine::part15FloppyHandOver() {
	drawAnimRect(93 * kScreenWidth + 48, 360, 15, 24, false, kAnimBlendCopy);
	waitForTimer(127);
	drawAnimRect(93 * kScreenWidth + 48, 0, 15, 24, false, kAnimBlendCopy);
	waitForTimer(127);
}

void VoskEngine::part15FloppyUpdateBackground() {
	if (compareGameTick(61) && _gameState.roomState >= 1 && _gameState.roomState <= 3)
		part15FloppyDrawFigure(_gameState.roomState, getRandomNumber(3));
}

// The four frames of a kind lie back to back: 720 + 4 * 32 * 28 = 4304 starts kind 2, and 4304 + 4
// * 19 * 27 = 6356 starts kind 3. Another size or frame count would shift the later starts.
void VoskEngine::part15FloppyDrawFigure(int kind, int frame) {
	struct Figure {
		int x, y, w, h, first;
	};
	static const Figure kFigures[3] = { { 190, 76, 32, 28, 720 }, { 84, 72, 19, 27, 4304 }, { 119, 74, 34, 27, 6356 } };
	if (kind < 1 || kind > 3)
		return;
	const Figure &fig = kFigures[kind - 1];
	_cursorVisible = false;
	drawAnimRect(fig.y * kScreenWidth + fig.x, fig.first + fig.w * fig.h * frame, fig.w, fig.h, true,
	             kAnimBlendBehindHeroAndText);
	if (_cursorWanted)
		_cursorVisible = true;
}

} // End of namespace Vosk
