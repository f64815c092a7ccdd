// STAND-IN: the rooms and cutscenes of game parts 69 to 81. The rooms are placeholder rooms
// whose exit returns to the room code the hero came from; the cutscenes leave the codes their
// callers expect.

#include "vosk/vosk.h"

namespace Vosk {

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
