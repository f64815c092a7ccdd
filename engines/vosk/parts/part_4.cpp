// Game part 4: the map. Each place on it is a room object whose action sets the room code of
// its part; the hero is not drawn, and his lines are placed as if he stood at (160, 133).

#include "vosk/parts/room_data.h"

#include "common/debug.h"

namespace Vosk {

// Shows the map and runs its own loop, which cycles two palette ranges while waiting for a click.
// An action writes the chosen place's code into _currentPart, and any value other than 40 ends the
// loop. Two object flags can divert the visit before anything is loaded.
const int32 PART_04_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 5, 18, 23, 231, 3247, 127, 203, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

void VoskEngine::part4() {
	// Flag 106 wins when both are set, and 107 then stays set for a later visit. Flag 107 is
	// cleared as it is used, so it diverts once; 106 is not cleared here.
	if (_objectsState[106] == 1 || _objectsState[107] == 1) {
		if (_objectsState[106] == 1) {
			_currentPart = 730;
		} else {
			_objectsState[107] = 0;
			_currentPart = 750;
		}
		if (!isCDVersion() && _gameVersion != 3)
			playMusic(11, true);
		return;
	}
	_gameState.enableLight = 1;
	loadRoomData(160, 159, 162, 161, 158);
	if (!isCDVersion()) {
		setInventoryPanelColors();
		setVerbPanelColors();
	}
	loadActionData(157);
	memcpy(_roomDataOffsets, PART_04_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	partMainSetExecuteAction(1, &VoskEngine::part4ExecuteAction);
	_objectsState[84] = 0;
	copyLayerToScreen(_roomImageSurface);
	if (isCDVersion())
		playMusic(1, false);
	if (!restoreRoomAfterLoad(false, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		if (!isCDVersion())
			playMusic(2, false);
		_walkData[0].x = 160;
		_walkData[0].y = 133;
		_walkData[0].scaledHeight = 49;
		_walkData[0].scale = 49;
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	}
	enterPartLoop();
	while (_currentPart == 40 && !_gameLoaded) {
		handleRoomInput();
		// Input can load a saved game, so the rest of the pass is skipped, as is the fade after
		// the loop.
		if (_gameLoaded)
			break;
		if (compareGameTick(19, 32))
			handleRoomDialogue();
		if (compareGameTick(4, 8))
			handleRoomInventoryScroll();
		// Colours 200 to 207 and 184 to 199 move on every pass, without a tick check;
		// setPaletteRange follows each scroll to put the moved colours into effect.
		scrollPalette(200, 207);
		setPaletteRange(200, 207);
		if (compareGameTick(1))
			handleVoskIdleAnimation();
		scrollPalette(184, 199);
		setPaletteRange(184, 199);
		waitForTimer(-1, true);
	}
	leavePartLoop();
	if (!_gameLoaded)
		fadeOut(624);
}

void VoskEngine::part4ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part4ExecuteAction %d", action);
	// With this feature, places 102 to 104 only get a spoken reply and _currentPart stays 40, so
	// the map goes on; 101, 105 and 106 still lead away.
	if ((_gameFeatures & kFeatureEndSequence) && action >= 102 && action <= 104) {
		ADD_DIALOGUE_TEXT(102, 2, 0);
		SET_DIALOGUE_TEXT(1, 1);
		startVoskDialogue();
		return;
	}
	switch (action) {
	case 101:
		_currentPart = 120;
		break;
	case 102:
		_currentPart = 0;
		break;
	case 103:
		_currentPart = 350;
		break;
	case 104:
		_currentPart = 100;
		break;
	case 105:
		// Flag 111 switches this place from part code 170 to 770.
		_currentPart = _objectsState[111] ? 770 : 170;
		break;
	case 106:
		_currentPart = 50;
		break;
	default:
		partUnhandledAction("part4ExecuteAction", action, false);
		break;
	}
}

} // End of namespace Vosk
