// STAND-IN: the rooms and cutscenes of game parts 69 to 81. The rooms are placeholder rooms
// whose exit returns to the room code the hero came from; the cutscenes leave the codes their
// callers expect.

#include "vosk/vosk.h"

#include <string.h>

namespace Vosk {

// Provides rooms that wait for a click and scenes that show a blank page, each setting the room
// code that follows. Most rooms return to _previousPart, while part79 runs in two steps and
// remembers its return code itself. The ship scene and part80 leave the code alone so that other
// routines can call them; their room wrappers set it.
void VoskEngine::part69() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part70() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part71() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part72() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part73Cutscene() {
	// False means the player is quitting, so the code stays as it is.
	if (!showStandInPage(291))
		return;
	part80();
	if (!_quitRequested)
		_currentPart = 40;
}

void VoskEngine::part74ShipCutscene() {
	const bool saveAllowed = _saveAllowed;
	const BackgroundCallback background = _updateRoomBackground;
	_saveAllowed = false;
	showStandInPage(291);
	_gameState.enableLight = 2;
	_updateRoomBackground = background;
	_saveAllowed = saveAllowed;
}

void VoskEngine::partShipCutsceneRoom() {
	part74ShipCutscene();
	// The code is still 740 only if nothing changed it during the scene.
	if (_currentPart == 740)
		_currentPart = _previousPart;
}

void VoskEngine::part75() {
	if (showStandInPage(291))
		_currentPart = 122;
}

void VoskEngine::part76() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part77() {
	runPlaceholderRoom(_previousPart);
}

void VoskEngine::part78() {
	if (showStandInPage(291))
		_currentPart = 281;
}

void VoskEngine::part79() {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	if (_currentPart == 790) {
		// The room runs in a later call, under code 791, so the return code is stored now. Coming
		// from 280, the codes run 790, 791, 280.
		_part79ReturnPart = _previousPart;
		fillScreenRows(0, kScreenHeight, 0);
		if (_gameVersion != 3)
			_screenOffsetY = 24;
		if (showStandInPage(291))
			_currentPart = 791;
		_screenOffsetY = 0;
	} else {
		runPlaceholderRoom(_part79ReturnPart);
	}
	_saveAllowed = saveAllowed;
}

void VoskEngine::part79AnimateVoskHead(int frame) {
	// The entry used is the last index minus one, so 0 and anything above kWalkDataCount would
	// fall outside the array.
	if (_walkDataLastIndex == 0 || _walkDataLastIndex > kWalkDataCount)
		return;
	const WalkData &r = _walkData[_walkDataLastIndex - 1];
	const int facing = CLIP<int>(r.facing, 1, 4);
	// A head is 14 * 11 = 154 bytes and a facing has six, 924 in all. Facing 3 with frame 2 starts
	// at 2 * 924 + 2 * 154 = 2156.
	const uint8 *head = _voskHeadFrames + (facing - 1) * 924 + CLIP(frame, 0, 5) * 154;
	const int left = MAX(0, r.x - walkWidth(r.scale) / 2);
	const int top = r.y - r.scaledHeight + 1;
	for (int y = 0; y < 11; y++) {
		for (int x = 0; x < 14; x++) {
			const int px = left + 8 + x, py = top + y;
			if (px < 0 || px >= kScreenWidth || py < 0 || py >= kRoomHeight)
				continue;
			const int o = py * kScreenWidth + px;
			const uint8 p = head[y * 14 + x];
			// A zero pixel shows the room picture, which also wipes out the previous head.
			_screenVGA[o] = p ? p + 32 : _roomImage[o];
		}
	}
}

void VoskEngine::part80() {
	showStandInPage(291);
}

void VoskEngine::partCutscene80Room() {
	part80();
	if (_currentPart == 800)
		_currentPart = _previousPart;
}

void VoskEngine::part81() {
	runPlaceholderRoom(_previousPart);
}

} // End of namespace Vosk
