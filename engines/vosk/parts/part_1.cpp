// Game part 1: the short room on the roof that plays one of three scenes (the window closed,
// the pigeons, the explosion) and passes on to part 2.

#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "common/system.h"

#include <string.h>

namespace Vosk {

// Plays one of three scenes chosen by the entry code in _currentPart. Code 10 fades in, places the
// hero and closes the window, after which the player can act until an action leaves with code 20.
// Codes 11 and 12 run to their end without the player and set code 22 or 23 themselves, so the
// part loop that follows finds a code already outside its range of 10 to 12.
const int32 PART_01_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 103, 3155, 209, 179, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

void VoskEngine::part1() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(950);
	loadRoomData(953, 952, 955, 954, 951);
	static const int kAnims[] = { 956, 957, 958, 959, 960, 961, 962, 963, 0 };
	loadAnimData(kAnims, 0);
	memcpy(_roomDataOffsets, PART_01_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(60, 0, 276, 143, 0, 0);
	partMainSetExecuteAction(1, &VoskEngine::part1ExecuteAction);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		switch (_currentPart) {
		case 10: {
			fadeIn(768);
			WalkData &r = _walkData[0];
			r.setPos(108, 113, 2, 0);
			r.clipStartX = 1;
			r.clipWidth = 24;
			r.scaledHeight = 40;
			r.movedRight = 1;
			r.dxPos = 0;
			r.movedDown = 1;
			r.dyPos = 0;
			r.scale = 40;
			_walkDataCurrentIndex = 0;
			// The hero's record is filled in by hand with a height and scale of 40 rather than the
			// default scale, and must be complete before this call uses it.
			moveVosk(2, 0);
			_walkDataLastIndex = 1;
			_walkDataCurrentIndex = 1;
			part1CloseWindow();
			break;
		}
		case 11:
			part1PigeonsCutscene();
			break;
		case 12:
			// Takes the wanted colours over at once instead of fading; they reach the host only
			// through updatePalette.
			memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
			updatePalette(768);
			playRoomSound(79, 12);
			part1Explosion();
			_currentPart = 23;
			break;
		default:
			break;
		}
	}
	enterPartLoop();
	runPartLoopWhile(10, 12);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part1ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part1ExecuteAction %d", action);
	switch (action) {
	case 101:
		voskSay(201, 2, 131);
		break;
	case 102:
		// Back in through the window.
		drawAnimRect(20980, 3828, 24, 41, false, kAnimBlendLit);
		waitForTimer(-1, true);
		drawAnimRect(20980, 4812, 24, 41, false, kAnimBlendLit);
		waitForTimer(-1, true);
		_currentPart = 20;
		break;
	case 103:
		voskSay(205, 1, 134);
		break;
	case 104:
		voskSay(206, 2, 135);
		break;
	case 105:
		voskSay(208, 1, 136);
		break;
	case 106:
		voskSay(209, 1, 137);
		break;
	case 107:
		voskSay(210, 1, 138);
		break;
	case 108:
		voskSay(211, 2, 139);
		break;
	default:
		partUnhandledAction("part1ExecuteAction", action, partWarnsOnUnhandledAction(1));
		break;
	}
}

void VoskEngine::part1CloseWindow() {
	static const int kFrames[4] = { 0, 1, 2, 1 };
	for (int step = 0; step < 4; step++) {
		// Each frame takes 28 x 43 = 1204 bytes from 216 on, so the steps read from 216, 1420,
		// 2624 and 1420 again.
		drawAnimRect(22809, 216 + 1204 * kFrames[step], 28, 43, false, kAnimBlendLit);
		if (step == 0)
			playSound(2, 1);
		// The last step neither flickers nor waits, so the speech follows directly.
		if (step < 3) {
			// A flicker in the window pane.
			drawAnimRect(36516, 54 * getRandomNumber(3), 9, 6, false, kAnimBlendCopy);
			waitForTimer(94);
		}
	}
	voskSayAndWait({ DialogueText(203, 1, 132), DialogueText(204, 1, 133) });
}

void VoskEngine::part1DrawVosk() {
	drawAnimRect(21622, 6233, 16, 13, false, kAnimBlendCopy);
}

void VoskEngine::part1DrawRoof() {
	drawAnimRect(4495, 43001, 218, 40, false, kAnimBlendCopy);
}

void VoskEngine::part1DrawVosksEyes(int frame) {
	drawAnimRect(21947, 42921 + 20 * frame, 5, 4, false, kAnimBlendCopy);
}

void VoskEngine::part1DrawPigeons(int frame) {
	// Screen rows 89 to 126.
	drawAnimRect(89 * kScreenWidth, 6441 + 12160 * frame, kScreenWidth, 38, false, kAnimBlendCopy);
}

// Draws the fixed parts first and switches the colours afterwards, then runs the random movements
// for 1000 time units.
void VoskEngine::part1PigeonsCutscene() {
	part1DrawVosk();
	part1DrawRoof();
	memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
	updatePalette(768);
	int pending = 0;
	for (int step = 0; step < 1000; step++) {
		// In each round of 64 steps the pigeons change at 31 and 63 and the eyes at 61. The steps
		// between are only counted and waited for in one go: 31 before the first change, then 30,
		// 2, 32 and so on.
		const int c = step % 64;
		if (c == 61 || c == 31 || c == 63) {
			if (pending > 0)
				waitForTimer(pending);
			pending = 0;
			if (c == 61)
				part1DrawVosksEyes(getRandomNumber(3));
			else
				part1DrawPigeons(getRandomNumber(2));
		}
		pending++;
	}
	// Waits out the steps since the last change, 9 of them after step 991, so that the waits add
	// up to 1000.
	waitForTimer(pending);
	_currentPart = 22;
}

void VoskEngine::part1Explosion() {
	const uint32 start = gameMillis();
	// The end of `units` time units from the start, on the host's clock.
	auto at = [this, start](int units) { return start + (uint32)units * 1000 / 291 / _fastMode; };
	int offset = 0;
	for (int t = 15; t <= 495; t += 16) {
		waitForTimer(0, true, at(t));
		// Flips the picture between 0 and 1 row of shift. The 31 flips leave it at 1, which is why
		// the shift is set back to 0 after the loop.
		offset ^= 1;
		_system->setShakePos(0, offset);
	}
	waitForTimer(0, true, at(500));
	_system->setShakePos(0, 0);
	waitForTimer(16);
}

} // End of namespace Vosk
