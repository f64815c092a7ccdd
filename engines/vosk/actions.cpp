// The global actions, valid in every room, and the carried objects that change with the story.

#include "vosk/vosk.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

void VoskEngine::partMainExecuteAction(int action) {
	warning("partMainExecuteAction() Unhandled action %d", action);
}

namespace {

// Copies a string of the table file into an object name row (at most 30 characters).
void setObjectName(char *row, const char *text) {
	memset(row, 0, kObjectNameWidth);
	if (text)
		strncpy(row, text, kObjectNameWidth - 1);
}

} // End of anonymous namespace

void VoskEngine::partMainUpdateObjectState(int which) {
	const bool all = which == 255;
	if (all || which == 1) {
		if (_objectsState[0] <= 2)
			setObjectName(_globalObjectNames[23], getString(393 + _objectsState[0]));
	}
	if (all || which == 2) {
		_inventoryImages[24 - 1] = _objectsState[1] ? 35 : 27;
		setObjectName(_globalObjectNames[24], getString(_objectsState[1] ? 397 : 396));
	}
	if (all || which == 4) {
		if (_objectsState[3] <= 1)
			setObjectName(_globalObjectNames[22], getString(398 + _objectsState[3]));
	}
	if (all || which == 7) {
		static const uint8 kCells[3] = { 21, 14, 7 };
		if (_objectsState[6] <= 2)
			_inventoryImages[34 - 1] = kCells[_objectsState[6]];
	}
	if (all || which == 8) {
		setObjectName(_globalObjectNames[25], getString(_objectsState[7] ? 401 : 400));
		_inventoryImages[25 - 1] = _objectsState[7] ? 39 : 29;
	}
}

} // End of namespace Vosk
