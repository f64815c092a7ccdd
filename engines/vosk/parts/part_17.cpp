// Game part 17: the front of the college. The hero comes down a winding path from the map or out
// of the building; from his second visit on Dorrin and Tobble stand chatting there until he has
// swapped the folders and left.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "graphics/screen.h"

#include <string.h>

namespace Vosk {

// Sets up the scene, brings the hero in along one of two routes and then serves actions from a
// table until he goes into the college or back to the map. _gameState.roomFlag says whether Dorrin
// and Tobble are present; part17ApplyObjectState derives it from _objectsState 54 and 56, and the
// setup and the background callback act on it. Walks beyond the ordinary ground follow one
// pattern: number the area records, build the path, then wait for the move. In a talk the dialogue
// callbacks draw the heads and the background callback stands aside.
const int32 PART_17_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	320, 8, 56, 7, 835, 844, 847, 1019, 3895, 911, 987, 80, -174, 5, 257, 1, 30, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::PartAction kActions[] = {
	{ 101, &V::part17WalkInToCollege, 0, {} },
	{ 102, nullptr, 0, { { 225, 1, 648 } } },
	{ 103, &V::part17TalkToDorrinAndTobble, 0, {} },
	{ 104, nullptr, 0, { { 220, 3, 646 } } },
	{ 105, &V::part17LeaveForTheMap, 0, {} },
	{ 106, &V::part17SwapFolders, 0, {} },
};

// Where and in which colours the two speak.
const int kTobble[5] = { 156, 32, 35, 38, 47 };
const int kDorrin[5] = { 135, 33, 63, 63, 0 };
// Dorrin's head, 11 x 9.
const int kHeadOffset = 36 * kScreenWidth + 130, kHeadW = 11, kHeadH = 9;

// The scale fields of a placed step: clipStartX, clipWidth, scaledHeight, movedRight, dxPos,
// movedDown, dyPos, scale.
void setScaleFields(WalkData &r, const int16 *f) {
	r.clipStartX = (uint8)f[0];
	r.clipWidth = f[1];
	r.scaledHeight = f[2];
	r.movedRight = (uint8)f[3];
	r.dxPos = f[4];
	r.movedDown = (uint8)f[5];
	r.dyPos = f[6];
	r.scale = (uint8)f[7];
}

} // End of anonymous namespace

void VoskEngine::part17() {
	if (isCDVersion())
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadRoomData(136, 135, 138, 137, 134);
	static const int kAnims[] = { 129, 130, 131, 132, 133, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(127);
	memcpy(_roomDataOffsets, PART_17_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 286, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part17ExecuteAction);
	_updateRoomBackground = &VoskEngine::part17UpdateBackground;
	setVerbPanelColors();
	setInventoryPanelColors();
	part17ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (_objectsState[56] == 1) {
		_gameState.roomFlag = false;
		part17DisableArea(6);
		roomArea(14).object = roomArea(15).object = roomArea(19).object = 0;
	} else if (_gameState.roomFlag) {
		part17PaintFirstFrameOfDorrinAndTobble();
		_gameState.partCounters[4] = 1;
	} else {
		// On the first visit the two are not there yet, so the objects of these records are
		// cleared, just as after they have gone.
		roomArea(14).object = roomArea(15).object = roomArea(19).object = 0;
	}
	if (_gameLoaded)
		part17ChangePathZIndex(0);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		if (_currentPart == 170) {
			fadeIn(768);
			part17WalkFromMap(false);
		} else if (_currentPart == 171) {
			// This walk does its own fade, because version 3 has to place the hero before the
			// picture appears.
			part17WalkFromCollege();
		}
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		_part17DorrinFacesVosk = 1;
		part17DorrinToVosk(0);
		part17DorrinDialogueAndTail();
		finishResumedDialogue();
	}
	runPartLoopWhile(170, 171);
	leavePartLoop();
	// When a loaded game ends the loop, the flags below already belong to that game and must stay
	// as they are.
	if (_gameLoaded)
		return;
	// The flags move on at the exit, so the change shows on the next visit: after the first visit
	// 54 brings the two on stage, and after the one with the swap 56 takes them away.
	if (_objectsState[55] == 1)
		_objectsState[56] = 1;
	if (_objectsState[54] == 0)
		_objectsState[54] = 1;
	fadeOutLeavingPart();
}

void VoskEngine::part17ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part17ExecuteAction");
}

void VoskEngine::part17WalkInToCollege() {
	part17WalkIn(false);
}

void VoskEngine::part17LeaveForTheMap() {
	part17LeaveThroughPath(false);
}

// The order matters for 255: the first block turns roomFlag on from 54, and the last one turns it
// off again once 56 is set. Area 0 closes records 18 to 20 while the two are there, and 6 opens
// them again, so part17DisableArea does both.
void VoskEngine::part17ApplyObjectState(int object) {
	if (object == 1 || object == 255) {
		if (_objectsState[54]) {
			part17DisableArea(0);
			_gameState.roomFlag = true;
		} else {
			_gameState.roomFlag = false;
		}
	}
	if ((object == 2 || object == 255) && _objectsState[55] == 1)
		_roomActionsTable[2698] = 0;
	if ((object == 3 || object == 255) && _objectsState[56] == 1) {
		_gameState.roomFlag = false;
		part17DisableArea(6);
	}
}

// The two take turns: in states 0 to 15 Tobble gets random pictures 0 to 6 and Dorrin rests on 0,
// in 16 to 31 it is the other way round. During a dialogue nothing may be drawn here, since the
// dialogue callbacks draw the same heads.
void VoskEngine::part17UpdateBackground() {
	if (_gameState.dialogueRunning)
		return;
	if (!compareGameTick(3, 32) || !_gameState.roomFlag)
		return;
	const uint8 s = _gameState.roomState;
	if (s < 16) {
		part17DorrinToTobbleAnimFrame(0);
		part17TobbleTalkingAnimFrame(getRandomNumber(6));
	} else {
		part17DorrinToTobbleAnimFrame(getRandomNumber(6));
		part17TobbleTalkingAnimFrame(0);
	}
	_gameState.roomState = (s + 1) % 32;
}

// Shrinks the hero with distance: y 17 gives (17 - 13) / 4 + 5 = 6, y 85 gives 23, and below that
// it stays 23. These are the scales with which the two distant legs start.
void VoskEngine::part17SetYScaleRamp() {
	for (int y = 17; y <= 135; y++)
		_roomScaleRows[1][y] = (uint8)(y <= 85 ? (y - 13) / 4 + 5 : 23);
}

// The same eight records that part17LeaveThroughPath opens. Closing them after an entry keeps
// ordinary walking off the winding path.
void VoskEngine::part17ClearEntryAreas() {
	static const int kRecords[] = { 5, 10, 11, 13, 16, 17, 26, 28 };
	for (int r : kRecords)
		roomArea(r).area = 0;
}

void VoskEngine::part17DisableArea(int area) {
	for (int r = 18; r <= 20; r++)
		roomArea(r).area = (uint8)area;
}

void VoskEngine::part17ChangePathZIndex(int frontY) {
	static const int kRecords[] = { 23, 26, 27, 32 };
	for (int r : kRecords)
		roomArea(r).frontY = (uint8)frontY;
}

// The setup has already copied the room layer to the screen, so the picture must go to both. It
// takes 44 * 49 = 2156 bytes, after which Tobble's frames begin.
void VoskEngine::part17PaintFirstFrameOfDorrinAndTobble() {
	const int offset = 36 * kScreenWidth + 122;
	copyAnimToRoom(offset, 0, 44, 49);
	copyArea(_screenVGA, offset, kScreenWidth, _animData, 44, 44, 49, false);
}

// The head is put together in a buffer 100 bytes wide so that some screen pixels survive: 0 and
// 240 with keepBlack, otherwise 240 and 241. The room layer receives the head unfiltered, so
// nothing kept from the screen gets into it.
void VoskEngine::part17DrawDorrinHead(int animOffset, bool keepBlack) {
	const uint8 *src = _animData + animOffset;
	for (int i = 0; i < kHeadH; i++) {
		for (int j = 0; j < kHeadW; j++) {
			const uint8 screen = _screenVGA[kHeadOffset + i * kScreenWidth + j];
			const bool keep = keepBlack ? (screen == 0 || screen == 240) : (screen == 240 || screen == 241);
			_workBuffer100[i * 100 + j] = keep ? screen : src[i * kHeadW + j];
		}
	}
	copyArea(_screenVGA, kHeadOffset, kScreenWidth, _workBuffer100, 100, kHeadW, kHeadH, false);
	copyAnimToRoom(kHeadOffset, animOffset, kHeadW, kHeadH);
}

// Seven heads of 99 bytes from 6503 end at 7196, where the six of part17DorrinToVosk begin; those
// end at 7790, the first folder picture.
void VoskEngine::part17DorrinToTobbleAnimFrame(int n) {
	part17DrawDorrinHead(6503 + 99 * n, false);
}

void VoskEngine::part17DorrinToVosk(int n) {
	part17DrawDorrinHead(7196 + 99 * n, true);
}

void VoskEngine::part17TobbleTalkingAnimFrame(int n) {
	drawAnimRect(36 * kScreenWidth + 143, 2156 + 621 * n, 23, 27, true, kAnimBlendBehindHeroAndText);
}

void VoskEngine::part17UpdateTobbleDialogue(int phase) {
	if (phase == 1)
		part17TobbleTalkingAnimFrame(0);
	else if (phase == 2)
		part17TobbleTalkingAnimFrame(getRandomNumber(6));
}

void VoskEngine::part17UpdateDorrinDialogue(int phase) {
	if (phase != 1 && phase != 2)
		return;
	if (_part17DorrinFacesVosk)
		part17DorrinToVosk(phase == 1 ? 0 : getRandomNumber(5));
	else
		part17DorrinToTobbleAnimFrame(phase == 1 ? 0 : getRandomNumber(6));
}

// Counter 4 selects one of three exchanges; with any other value both lines are left out.
// _part17DorrinFacesVosk has to change before the lines it belongs to, as the callback picks the
// set of heads by it. Dorrin's last line is random: k from 0 to 3 gives texts 215 to 218 with
// speech 641 to 644, so both series must stay parallel.
void VoskEngine::part17TalkToDorrinAndTobble() {
	const int stage = _gameState.partCounters[4];
	part17DorrinToTobbleAnimFrame(0);
	const DialogueCallback tobble = &VoskEngine::part17UpdateTobbleDialogue;
	const DialogueCallback dorrin = &VoskEngine::part17UpdateDorrinDialogue;
	static const DialogueText kTobbleLines[3] = { DialogueText(201, 2, 633), DialogueText(206, 2, 636),
		                                          DialogueText(210, 2, 638) };
	if (stage >= 1 && stage <= 3)
		cutsceneSayWithCallback(kTobble[0], kTobble[1], kTobble[2], kTobble[3], kTobble[4], { kTobbleLines[stage - 1] },
		                        tobble);
	_part17DorrinFacesVosk = 0;
	Common::Array<DialogueText> answer;
	if (stage == 1)
		answer = { DialogueText(203, 1, 634), DialogueText(204, 2, 635) };
	else if (stage == 2)
		answer = { DialogueText(208, 2, 637) };
	else if (stage == 3)
		answer = { DialogueText(212, 2, 639), DialogueText(214, 1, 640) };
	if (!answer.empty())
		cutsceneSayWithCallback(kDorrin[0], kDorrin[1], kDorrin[2], kDorrin[3], kDorrin[4], answer, dorrin);
	part17DorrinToVosk(0);
	waitForTimer(255);
	const int k = getRandomNumber(3);
	_part17DorrinFacesVosk = 1;
	cutsceneSayWithCallback(kDorrin[0], kDorrin[1], kDorrin[2], kDorrin[3], kDorrin[4], 215 + k, 1, 641 + k, dorrin);
	part17DorrinDialogueAndTail();
}

void VoskEngine::part17HandleDorrinDialogue() {
	loadDialogueData(128);
	_updateDialogue = &VoskEngine::part17UpdateDorrinDialogue;
	handleDialogue(kDorrin[0], kDorrin[1], kDorrin[2], kDorrin[3], kDorrin[4], true, 1);
	_updateDialogue = nullptr;
}

// Ends both a talk and the swap. The background callback is passed on so that the two go on
// chatting while he walks.
void VoskEngine::part17WalkAwayFromDorrin() {
	retreatWalkDataLastIndex();
	buildWalkPath(104, 87, 143, 123);
	debugC(9, kDebugVosk, "part17 path to %d (%d, %d)", _walkDataLastIndex, _walkData[_walkDataLastIndex].x,
	       _walkData[_walkDataLastIndex].y);
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(&VoskEngine::part17UpdateBackground, false, false, -1);
}

void VoskEngine::part17DorrinDialogueAndTail() {
	part17HandleDorrinDialogue();
	// After a load or a quit the talk is not finished here, so the hero does not walk off and the
	// stage does not advance.
	if (_gameLoaded || _quitRequested)
		return;
	part17ApplyObjectState(255);
	part17DorrinToTobbleAnimFrame(0);
	part17WalkAwayFromDorrin();
	voskSayAndWait(219, 1, 645);
	// Stages run 1, 2, 3 and back to 1, so a fourth talk repeats the first exchange.
	_gameState.partCounters[4] = _gameState.partCounters[4] == 3 ? 1 : _gameState.partCounters[4] + 1;
}

void VoskEngine::part17SwapFolders() {
	if (_objectsState[55] == 1) {
		voskSay(226, 1, 649);
		return;
	}
	playSound(24, 1);
	for (int n = 0; n <= 8; n++) {
		drawAnimRect(39 * kScreenWidth + 95, 7790 + 1120 * n, 40, 28, false, kAnimBlendCopy);
		waitForTimer(30);
	}
	drawAnimRect(39 * kScreenWidth + 95, 7790, 40, 28, false, kAnimBlendCopy);
	flushScreenToBackend();
	_screen->update();
	_objectsState[55] = 1;
	_objectsState[3] = 1;
	part17ApplyObjectState(255);
	partMainUpdateObjectState(4);
	if (_gameVersion == 1)
		_progressCounter++;
	part17WalkAwayFromDorrin();
	voskSay(223, 2, 647);
}

// Goes in two legs, to (243, 74) and on to (274, 68). Both spots need a walk area before the paths
// are built, and they keep it, as the room is left right afterwards.
void VoskEngine::part17WalkIn(bool skip) {
	const BackgroundCallback callback = skip ? nullptr : &VoskEngine::part17UpdateBackground;
	roomArea(_roomMask[68 * kScreenWidth + 274]).area = 8;
	roomArea(_roomMask[74 * kScreenWidth + 243]).area = 8;
	retreatWalkDataLastIndex();
	buildWalkPath(243, 77, 243, 74);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(callback, false, false, -1);
	retreatWalkDataLastIndex();
	buildWalkPath(243, 74, 274, 68);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(callback, false, false, -1);
	_currentPart = _gameVersion == 3 ? 150 : 302;
}

// Builds a path while the area under (x, y) is walk area 4, then makes it 0 again.
void VoskEngine::part17BuildPathThroughArea(int x, int y, int x0, int y0, int x1, int y1) {
	RoomAreaRecord &r = roomArea(_roomMask[y * kScreenWidth + x]);
	r.area = 4;
	buildWalkPath(x0, y0, x1, y1);
	r.area = 0;
}

// Starts a leg at a place the hero did not walk to: step 0 is filled by hand, and a last index of
// 0 drops the older steps. The result stays true once skipped was true; the wait stands left of
// the || so that the move is still carried out then.
bool VoskEngine::part17WalkPlacedLeg(int x, int y, int facing, const int16 *scale, int toX, int toY,
                                     BackgroundCallback callback, bool skipped) {
	_walkData[0].setPos(x, y, facing, 0);
	setScaleFields(_walkData[0], scale);
	_walkDataLastIndex = 0;
	part17BuildPathThroughArea(65, 115, x, y, toX, toY);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	return waitForVoskMove(callback, true, skipped, -1) || skipped;
}

// Leaves in three legs: up to (41, 86), down to y 143, then a jump to (65, 115) for the distant
// climb to (21, 17). A skip in one leg is handed on to the next.
void VoskEngine::part17LeaveThroughPath(bool skip) {
	const BackgroundCallback callback = skip ? nullptr : &VoskEngine::part17UpdateBackground;
	static const struct {
		int record, area;
	} kPath[] = { { 5, 1 }, { 10, 2 }, { 11, 2 }, { 13, 2 }, { 16, 3 }, { 17, 4 }, { 26, 4 }, { 28, 4 } };
	for (const auto &p : kPath)
		roomArea(p.record).area = (uint8)p.area;

	retreatWalkDataLastIndex();
	buildWalkPath(45, 95, 41, 86);
	_walkDataCurrentIndex = 1;
	_walkData[_walkDataLastIndex].frame = skip ? 0 : 1;
	_gameState.heroWalking = true;
	bool skipped = waitForVoskMove(callback, true, false, -1);

	part17ChangePathZIndex(143);

	retreatWalkDataLastIndex();
	part17BuildPathThroughArea(36, 140, 41, 86, 36, 143);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	if (!skip) {
		// This leg runs down the screen although he is leaving, so its steps get facing 1, the one
		// with which the distant climb starts.
		for (int i = _walkDataCurrentIndex; i <= _walkDataLastIndex; i++)
			_walkData[i].facing = 1;
	}
	skipped = waitForVoskMove(callback, true, skipped, skip ? 1 : -1) || skipped;

	part17SetYScaleRamp();
	static const int16 kScale[8] = { 1, 14, 23, 1, 0, 1, 0, 23 };
	part17WalkPlacedLeg(65, 115, 1, kScale, 21, 17, callback, skipped);
	_currentPart = 40;
}

// The way out in reverse, with the distant leg first. The path records are closed only at the end,
// because the legs are built across them.
void VoskEngine::part17WalkFromMap(bool skip) {
	const BackgroundCallback callback = skip ? nullptr : &VoskEngine::part17UpdateBackground;
	part17SetYScaleRamp();
	static const int16 kScale[8] = { 1, 4, 6, 1, 0, 1, 0, 6 };
	// The area under (65, 115), where the path ends, is walk area 4 meanwhile.
	bool skipped = part17WalkPlacedLeg(21, 17, 3, kScale, 65, 115, callback, false);

	// The near legs need 50 again; with the ramp still in place y 95 would give 23.
	for (int y = 17; y <= 135; y++)
		_roomScaleRows[1][y] = 50;

	_walkData[0].setPos(36, 140, 3, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	part17BuildPathThroughArea(36, 140, 36, 143, 41, 86);
	if (!skip)
		_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	if (!skip) {
		for (int i = _walkDataCurrentIndex; i <= _walkDataLastIndex; i++)
			_walkData[i].facing = 3;
	}
	skipped = waitForVoskMove(callback, true, skipped, skip ? 3 : -1) || skipped;

	part17ChangePathZIndex(0);

	retreatWalkDataLastIndex();
	buildWalkPath(41, 86, 45, 95);
	_walkDataCurrentIndex = 2;
	_walkData[_walkDataLastIndex].frame = 0;
	_gameState.heroWalking = true;
	waitForVoskMove(callback, true, skipped, -1);

	part17ClearEntryAreas();
}

// Version 3 builds the path and puts him on step 1 before the fade, so he is there when the
// picture appears, and the common wait at the end continues with step 2. Otherwise the fade comes
// first and he then walks in two legs.
void VoskEngine::part17WalkFromCollege() {
	if (!isCDVersion())
		playMusic(2, true);
	part17ApplyObjectState(255);
	if (_gameVersion == 3) {
		_walkData[0].setPos(225, 100, 3, 1);
		static const int16 kScale[8] = { 1, 30, 50, 1, 0, 1, 0, 50 };
		setScaleFields(_walkData[0], kScale);
		_walkCurrentFrame = 1;
		_walkDataCurrentIndex = 0;
		_walkDataLastIndex = 0;
		buildWalkPath(225, 100, 205, 124);
		_walkData[_walkDataLastIndex].frame = 0;
		_walkDataCurrentIndex = 1;
		_gameState.heroWalking = true;
		moveVosk(3, _walkData[1].frame);
		_walkDataCurrentIndex = 2;
		fadeIn(768);
	} else {
		fadeIn(768);
		_walkData[0].setPos(274, 68, 4, 1);
		_walkData[0].setDefaultScale();
		_walkCurrentFrame = 1;
		_walkDataCurrentIndex = 0;
		_walkDataLastIndex = 0;
		RoomAreaRecord &door = roomArea(_roomMask[68 * kScreenWidth + 274]);
		RoomAreaRecord &step = roomArea(_roomMask[74 * kScreenWidth + 243]);
		door.area = 8;
		step.area = 8;
		buildWalkPath(274, 68, 243, 74);
		// The door can close as soon as its path is built. The step has to stay open until the
		// second path, which starts on it, is built too.
		door.area = 0;
		_walkDataCurrentIndex = 1;
		_gameState.heroWalking = true;
		waitForVoskMove(&VoskEngine::part17UpdateBackground, false, false, -1);
		retreatWalkDataLastIndex();
		buildWalkPath(243, 74, 205, 124);
		step.area = 0;
		_walkData[_walkDataLastIndex].frame = 0;
		_walkDataCurrentIndex = 1;
		_gameState.heroWalking = true;
	}
	waitForVoskMove(&VoskEngine::part17UpdateBackground, false, false, -1);
	part17ChangePathZIndex(0);
	part17ClearEntryAreas();
}

} // End of namespace Vosk
