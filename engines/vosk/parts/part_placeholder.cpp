// STAND-IN: the shared pieces of the stand-ins for the routines of game parts 69 and later, the
// maze, the credits, the opening, the end sequence and the interlude. They keep only the
// contracts their callers rely on (the room codes they leave, the flags they restore) and are
// to be replaced by the real room scripts.

#include "vosk/vosk.h"

namespace Vosk {

bool VoskEngine::showStandInPage(int units) {
	fillScreenRows(0, kScreenHeight, 0);
	waitForTimer(units, true);
	return !_quitRequested;
}

void VoskEngine::runPlaceholderRoom(int16 exitCode) {
	const int16 code = _currentPart;
	fillScreenRows(0, kRoomHeight, 0);
	_input.leftClick = 0;
	showCursor();
	// A saved game cannot resume this room: it is not saved from here, though a game may be
	// loaded.
	const bool saveAllowed = _saveAllowed, loadAllowed = _loadAllowed;
	_loadAllowed = _saveAllowed || _loadAllowed;
	_saveAllowed = false;
	while (_currentPart == code && !_gameLoaded && !_quitRequested) {
		waitForTimer(-1, true);
		if (_input.leftClick) {
			_input.leftClick = 0;
			_currentPart = exitCode;
		}
	}
	_saveAllowed = saveAllowed;
	_loadAllowed = loadAllowed;
	hideCursor();
	if (!_gameLoaded && !_quitRequested)
		fadeOut(768);
}

} // End of namespace Vosk
