// STAND-IN: the opening sequence, one blank page per step 900 to 904 (and 980), on to the logo at
// 850. Loading is allowed during the hold of step 902.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::part90() {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	const int16 code = _currentPart;
	const bool loadAllowed = _loadAllowed;
	if (code == 902)
		_loadAllowed = true;
	const bool shown = showStandInPage(291);
	_loadAllowed = loadAllowed;
	_saveAllowed = saveAllowed;
	if (!shown || _gameLoaded)
		return;
	_currentPart = (code >= 900 && code < 904) ? code + 1 : 850;
}

} // End of namespace Vosk
