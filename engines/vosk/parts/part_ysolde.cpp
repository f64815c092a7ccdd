// STAND-IN: one episode of the interlude of Ysolde, a blank page. It advances the episode by
// exactly one and leaves the palette faded out.

#include "vosk/vosk.h"

#include "common/debug.h"

namespace Vosk {

void VoskEngine::partYsolde() {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	const int episode = _objectsState[110] == 8 ? 1 : _objectsState[110] + 1;
	debugC(9, kDebugVosk, "partYsolde() episode %d", episode);
	if (isCDVersion())
		playMusic(8, false);
	showStandInPage(291);
	_objectsState[110]++;
	if (!_quitRequested)
		fadeOut(768);
	_saveAllowed = saveAllowed;
	if (_objectsState[110] > 8 || _currentPart == 331)
		return;
	setupDefaultPalette();
	setInventoryPanelColors();
	setVerbPanelColors();
}

} // End of namespace Vosk
