// Game part 2: the room with the trunk, the loose boards in the wall and the dynamite whose
// explosion opens part 0's closet floor.

#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <stdio.h>
#include <string.h>

namespace Vosk {

// Plays one room whose progress is kept in _objectsState, indices 16 to 25. The entry code in
// _currentPart, 20 to 24, picks how the hero arrives; then the part loop runs until an action
// stores a code outside that range. Actions change a state first and then call
// part2ApplyObjectState(), which brings the room picture, the areas and the action table into line
// with it. Repeated trunk searches hand out objects in a fixed order tied to the work at the wall,
// which leads up to the explosion.
const int32 PART_02_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	125, 5, 20, 4, 259, 280, 289, 565, 4193, 473, 549, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The burning fuse's spark: a 12 x 12 block.
const int kSparkOffset = 22934, kSparkSize = 12, kSparkFrames = 32715;

} // End of anonymous namespace

void VoskEngine::part2() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(964);
	loadRoomData(967, 966, 969, 968, 965);
	static const int kAnims[] = { 970, 971, 972, 973, 974, 975, 976, 977, 978, 979, 980, 981, 982, 983, 0 };
	loadAnimData(kAnims, 0);
	memcpy(_roomDataOffsets, PART_02_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(41, 0, 253, 143, 141, 138);
	partMainSetExecuteAction(1, &VoskEngine::part2ExecuteAction);
	// The saved states are applied to the room image before it is copied to the screen, so the
	// first picture already shows them.
	part2ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		switch (_currentPart) {
		case 20:
			// In through the window.
			fadeIn(768);
			animateLitAnimFrames(27072, 0, 2, 1881, 33, 57, 19238, 31, -1, 0);
			waitForTimer(31);
			placeVosk(57, 117, 2, 0);
			break;
		case 21:
			fadeIn(768);
			placeVosk(300, 136, 4, 0);
			break;
		case 22:
			memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
			updatePalette(768);
			placeVosk(49, 118, 1, 0);
			// The action runs before the loop starts. The first time it stores code 11, which is
			// outside 20 to 24; after that it only makes the hero speak and he stays in the room.
			part2ExecuteAction(118);
			break;
		case 23: {
			// After the explosion: the hero picks himself up, the panels come back.
			fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
			memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
			drawAnimRect(27707, 33291, 47, 55, false, kAnimBlendLit);
			updatePalette(768);
			// Frame numbers in playing order, each frame 47 x 55 = 2585 bytes. Frame 0 is held for
			// 510, the quick change between 1 and 2 takes 31 a step, and 3 and 4 get 127 each.
			static const int kFrames[20] = { 0, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3, 4 };
			for (int frame : kFrames) {
				drawAnimRect(27707, 33291 + 2585 * frame, 47, 55, false, kAnimBlendLit);
				waitForTimer(frame == 0 ? 510 : frame <= 2 ? 31 : 127);
			}
			voskSay(224, 1, 127);
			drawVerbsPanel();
			drawInventory(inventoryFirstVisible(), 0);
			placeVosk(215, 134, 2, 0);
			break;
		}
		case 24:
			placeVosk(211, 120, 3, 0);
			fadeIn(768);
			break;
		default:
			break;
		}
	}
	enterPartLoop();
	// Codes 10 to 19 leave without a fade, as 11 and 12 do; code 1 from action 119 fades out.
	runPartLoopWhile(20, 24);
	leavePartLoop();
	debugC(9, kDebugVosk, "Exiting part loop, currentPart=%d", _currentPart);
	// Part 1's scenes go on from the picture as it is.
	if (_currentPart < 10 || _currentPart >= 20)
		fadeOutLeavingPart();
}

// Object 255 applies all states in the order below, and that order matters: later pictures are
// drawn over earlier ones and later area settings replace earlier ones.
void VoskEngine::part2ApplyObjectState(int object) {
	const bool all = object == 255;
	if (all || object == 1) {
		const bool open = _objectsState[16] != 0;
		// The two lid pictures lie one after the other: 39 x 18 = 702 bytes, so closed is at 11838
		// and open at 12540.
		copyAnimToRoom(29834, open ? 12540 : 11838, 39, 18);
		_roomActionsTable[252] = open ? 4 : 6;
	}
	if ((all || object == 2) && _objectsState[17] == 1) {
		roomArea(17).object = 4;
		roomArea(19).object = 4;
	}
	// The hole that the dynamite made, the loose board and the nail: the ones still in the
	// wall hide the ones behind them.
	if (all || object == 3) {
		if (_objectsState[18] == 1)
			copyAnimToRoom(20694, 0, 14, 50);
		roomArea(9).object = _objectsState[18] ? 6 : 0;
	}
	if (all || object == 4) {
		if (_objectsState[19]) {
			copyAnimToRoom(21335, 700, 10, 22);
			roomArea(12).object = 7;
		} else {
			roomArea(12).object = _objectsState[18] == 1 ? 6 : 0;
		}
	}
	if (all || object == 5) {
		if (_objectsState[20]) {
			copyAnimToRoom(22939, 920, 4, 10);
			roomArea(13).object = 8;
		} else {
			// The area belongs to the frontmost thing still there: 8 with state 20, else 7 with
			// state 19, else 6 with state 18, else nothing. After action 104 (19 set, 20 cleared)
			// it becomes 7.
			roomArea(13).object = _objectsState[19] == 1 ? 7 : _objectsState[18] == 1 ? 6 : 0;
		}
	}
	if ((all || object == 6) && _objectsState[21] == 0)
		roomArea(14).object = _objectsState[20] == 1 ? 8 : _objectsState[19] == 1 ? 7 : _objectsState[18] == 1 ? 6 : 0;
	if ((all || object == 8) && _objectsState[23] == 1) {
		// Comes after the block for object 5, so that the placed object wins area 13 in a full
		// pass. It borrows object number 8 and therefore replaces that object's name too.
		roomArea(13).object = 8;
		// The name of the placed object, at most 30 characters.
		snprintf(_roomObjectNames[8], kObjectNameWidth, "%s", _globalObjectNames[11]);
		_roomActionsTable[457] = 32;
	}
}

void VoskEngine::part2ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part2ExecuteAction %d", action);
	switch (action) {
	case 101:
		if (_objectsState[16] == 1) {
			voskSay(201, 1, 108);
			break;
		}
		animateLitAnimFrames(6399, 1, 2, 1813, 37, 49, 24716, 127, 1, 7);
		_objectsState[16] = 1;
		part2ApplyObjectState(1);
		break;
	case 102:
		if (_objectsState[16] == 0) {
			voskSay(201, 1, 108);
			break;
		}
		playSound(8, 1);
		// The same lid frames as for opening, but run from 1 back to 0.
		animateLitAnimFrames(6399, 1, 0, 1813, 37, 49, 24716, 127, -1, 0);
		_objectsState[16] = 0;
		part2ApplyObjectState(1);
		break;
	case 103:
		part2PullAtWall(13242, 1200, 24, 50, 22921, 9);
		_objectsState[20] = 1;
		_objectsState[21] = 0;
		part2ApplyObjectState(5);
		part2ApplyObjectState(6);
		voskSay(217, 1, 121);
		break;
	case 104:
		// Once the object has been placed here (state 23), the board can no longer be pulled and
		// the action is passed on as number 2.
		if (_objectsState[23] == 1) {
			executeAction(2);
			break;
		}
		part2PullAtWall(16842, 1624, 29, 56, 21321, 10);
		_objectsState[19] = 1;
		_objectsState[20] = 0;
		part2ApplyObjectState(4);
		part2ApplyObjectState(5);
		part2ApplyObjectState(6);
		voskSay(218, 1, 122);
		break;
	case 105:
		voskSay(209, 1, 115);
		// Without this state the first search of the trunk is refused, see part2Search().
		_objectsState[22] = 1;
		break;
	case 106:
		part2Search();
		break;
	case 107:
		animateLitAnimFrames(21714, 0, 1, 1029, 21, 49, 23149, 127, -1, 0);
		waitForTimer(127);
		addObjectToInventory(7, 42);
		_objectsState[17] = 1;
		part2ApplyObjectState(2);
		break;
	case 108:
		voskSay(210, 1, 116);
		break;
	case 109:
		voskSay({ DialogueText(225, 4, 128), DialogueText(229, 1, 129) });
		break;
	case 110:
		voskSay(213, 1, 118);
		break;
	case 111:
		voskSay(214, 2, 119);
		break;
	case 112:
		voskSay(216, 1, 120);
		break;
	case 113:
		// Moves object 46 from the inventory to the wall. State 23 then allows action 117 and
		// blocks 104 and a further search for the same object.
		animateLitAnimFrames(23772, 0, 2, 1100, 22, 50, 22921, 127, -1, 0);
		waitForTimer(127);
		_objectsState[23] = 1;
		part2ApplyObjectState(8);
		removeObjectFromInventory(46);
		part2ApplyObjectState(255);
		break;
	case 114:
		voskSay(219, 1, 123);
		break;
	case 115:
		voskSay(217, 1, 121);
		break;
	case 116:
		voskSay(218, 1, 122);
		break;
	case 117:
		if (_objectsState[23])
			part2LightUpDynamite();
		else
			executeAction(2);
		break;
	case 118:
		if (_objectsState[24] == 1) {
			voskSay(220, 1, 124);
			break;
		}
		// Set before leaving, so that the next try gets the spoken line instead of code 11.
		_objectsState[24] = 1;
		_currentPart = 11;
		break;
	case 119:
		animateLitAnimFrames(46216, 0, 1, 1200, 24, 50, 22920, 64, -1, 0);
		waitForTimer(64);
		_currentPart = 1;
		break;
	case 120:
		// This door leads to no room of the game: the hero stays.
		warning("part2ExecuteAction action 120 leads to room code 30, which no part plays; staying");
		break;
	case 121:
		if (_objectsState[25] == 1) {
			voskSay(230, 1, 130);
			break;
		}
		voskSay(211, 2, 117);
		addObjectToInventory(8, 43);
		_objectsState[25] = 1;
		break;
	default:
		partUnhandledAction("part2ExecuteAction", action, partWarnsOnUnhandledAction(2));
		break;
	}
}

// Rocks between frames 0 and 1 for twenty steps and ends on frame 2. The sound plays on the odd
// steps up to 19, ten times in all. frameSize must be w * h: action 103 passes 24 x 50 = 1200,
// which puts its frames at 13242, 14442 and 15642.
void VoskEngine::part2PullAtWall(int base, int frameSize, int w, int h, int screenOffset, int sound) {
	for (int j = 1; j <= 21; j++) {
		const int f = j == 21 ? 2 : j % 2 == 1 ? 0 : 1;
		animateLitAnimFrames(base + frameSize * f, 0, 0, frameSize, w, h, screenOffset, 0, -1, 0);
		if (j % 2 == 1 && j <= 19)
			playSound(sound, 1);
		waitForTimer(63);
	}
}

// The full floppy version gives 202 as one speech of two texts without a speech number; the others
// give 202 and 203 a number each.
void VoskEngine::part2SearchRefused() {
	if (isFullFloppyVersion())
		voskSay(202, 2, 0);
	else
		voskSay({ DialogueText(202, 1, 109), DialogueText(203, 1, 110) });
}

// What is found depends on what the hero carries. Each stage asks for its own state: 22 for object
// 44, 20 for swapping 44 against 45, and 19 for object 46. A closed trunk or an unmet state ends
// the search before anything changes hands.
void VoskEngine::part2Search() {
	if (_objectsState[16] == 0) {
		voskSay(201, 1, 108);
		return;
	}
	const bool h9 = _inventoryInfo[44] != 0, h10 = _inventoryInfo[45] != 0, h11 = _inventoryInfo[46] != 0;
	if (!h9 && !h10) {
		if (_objectsState[22] == 0) {
			part2SearchRefused();
			return;
		}
		part2SearchTrunk();
		voskSay(204, 1, 111);
		addObjectToInventory(9, 44);
		part2ApplyObjectState(255);
	} else if (h9 && !h10) {
		if (_objectsState[20] == 0) {
			part2SearchRefused();
			return;
		}
		part2SearchTrunk();
		voskSay(205, 1, 112);
		removeObjectFromInventory(44);
		addObjectToInventory(10, 45);
		part2ApplyObjectState(255);
	} else if (!h9 && h10 && !h11 && _objectsState[23] == 0) {
		if (_objectsState[19] == 0) {
			part2SearchRefused();
			return;
		}
		part2SearchTrunk();
		voskSay(206, 1, 113);
		addObjectToInventory(11, 46);
	} else {
		voskSay(207, 2, 114);
	}
}

// Shows frames at 960, 2773 and 4586, 1813 bytes apart. The first is replaced at once, the other
// two are held for 127.
void VoskEngine::part2SearchTrunk() {
	for (int i = 0; i < 3; i++) {
		animateLitAnimFrames(960 + 1813 * i, 0, 0, 1813, 37, 49, 24716, 0, -1, 0);
		if (i > 0)
			waitForTimer(127);
	}
}

void VoskEngine::part2DrawFuseSpark(int frame) {
	const uint8 *spark = _animData + kSparkFrames + kSparkSize * kSparkSize * frame;
	for (int row = 0; row < kSparkSize; row++) {
		for (int col = 0; col < kSparkSize; col++) {
			const int at = kSparkOffset + row * kScreenWidth + col;
			uint8 &p = _screenVGA[at];
			// Screen pixels of colours 160 to 175 are not covered by the spark. They become 160,
			// which is still in the range, so later frames leave them alone too.
			if (p >= 160 && p <= 175)
				p = 160;
			else
				p = spark[row * kSparkSize + col] ? spark[row * kSparkSize + col] : _roomImage[at];
		}
	}
}

void VoskEngine::part2UpdateFuse() {
	part2DrawFuseSpark(getRandomNumber(3));
}

// Has its own walking loop so that the spark can be redrawn on every pass, while the hero takes a
// step only when the tick test succeeds. The spark comes after the step, on top of the newly drawn
// picture.
void VoskEngine::part2WalkWhileFuseBurns(int x0, int y0, int x1, int y1) {
	startWalkFromHere(x0, y0, x1, y1, true);
	_gameTicks = 0;
	while (_gameState.heroWalking) {
		if (compareGameTick(1, 16)) {
			// Past the last step: the walk ends, and the last index is moved up to the current
			// one.
			if (_walkDataCurrentIndex > _walkDataLastIndex) {
				_gameState.heroWalking = false;
				_walkDataLastIndex = _walkDataCurrentIndex;
			} else {
				const WalkData &r = _walkData[_walkDataCurrentIndex];
				moveVosk(r.facing, r.frame);
				_walkDataCurrentIndex++;
			}
		}
		part2UpdateFuse();
		waitForTimer(-1, true);
	}
}

void VoskEngine::part2LightUpDynamite() {
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	playRoomSound(0, 68);
	animateLitAnimFrames(23772, 0, 2, 1100, 22, 50, 22921, 127, -1, 0);
	waitForTimer(127);
	// The fuse burns while the hero speaks: with text only its hiss starts at once.
	const bool textOnly = _gameState.talkMode == 2;
	voskSay(221, 1, 125);
	if (textOnly)
		playRoomSound(80, 11);
	// The callback keeps the spark moving during the speech and is cleared right after it, since
	// the walk below draws the spark itself.
	_updateRoomBackground = &VoskEngine::part2UpdateFuse;
	waitForEndOfVoskDialogue(true, true);
	_updateRoomBackground = nullptr;
	restoreDialogueRect();
	if (!textOnly)
		playRoomSound(80, 11);
	part2WalkWhileFuseBurns(211, 120, 0, 143);
	// The hero has arrived; the fuse burns on for 32 more passes before the spark is wiped from
	// the room image and the sound stops.
	for (int i = 0; i < 32; i++) {
		part2UpdateFuse();
		waitForTimer(-1, true);
	}
	for (int row = 0; row < kSparkSize; row++)
		memcpy(_screenVGA + kSparkOffset + row * kScreenWidth, _roomImage + kSparkOffset + row * kScreenWidth, kSparkSize);
	stopSound();
	waitForTimer(1275);
	voskSay(222, 2, 126);
	waitForEndOfVoskDialogue(true, true);
	waitForTimer(510);
	stopDialogueSpeech();
	_gameState.dialogueRunning = false;
	// Back to the trunk.
	walkVoskFromHere(0, 143, 211, 120, true);
	// The hole is now open (18), while the board (19) and the placed object (23) are gone. The
	// states must be set before the calls below, which read them.
	_objectsState[18] = 1;
	_objectsState[19] = 0;
	_objectsState[23] = 0;
	_objectsState[11] = 1;
	part2ApplyObjectState(3);
	part2ApplyObjectState(4);
	part2ApplyObjectState(5);
	// Blackens the last 16 colours, 240 to 255, at three bytes each, and sends just that range to
	// the palette.
	memset(_currentPalette + 240 * 3, 0, 16 * 3);
	setPaletteRange(240, 255);
	// Code 12 ends the part loop and, being between 10 and 19, leaves the picture standing without
	// a fade.
	_currentPart = 12;
}

} // End of namespace Vosk
