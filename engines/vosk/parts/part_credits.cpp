// STAND-IN: the credits, a blank page per room code 910 to 970. The first round returns to 910,
// the second to the opening at 900.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::partCredits() {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	_loadAllowed = true;
	const int16 code = _currentPart;
	const bool shown = showStandInPage(291 * 2);
	_saveAllowed = saveAllowed;
	_loadAllowed = false;
	if (!shown || _gameLoaded)
		return;
	if (code == 970) {
		_currentPart = _creditsState == 1 ? 900 : 910;
		_creditsState++;
	} else {
		_currentPart = code + 10;
	}
}

} // End of namespace Vosk
