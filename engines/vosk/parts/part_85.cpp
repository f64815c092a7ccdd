// STAND-IN: the logo sequence. It shows a blank page and leaves the state game part 6 takes the
// game on from: code 61, part 6's room on the screen in its colours with the hero standing at
// (155, 121) facing left, the panel colours black.

#include "vosk/vosk.h"

#include <string.h>

namespace Vosk {

void VoskEngine::part85() {
	showStandInPage(291);
	if (_quitRequested)
		return;
	// Part 6's room, when the edition holds it (a data set cut down to the start-up has none).
	bool hasRoom = false;
	for (const ResourceRecord &r : _resourceTable)
		hasRoom |= r.id == 271;
	if (hasRoom) {
		_gameState.enableLight = 1;
		loadRoomData(272, 271, 274, 273, 270);
		copyLayerToScreen(_roomImageSurface);
		memcpy(_currentPalette, _paletteBuffer, 624);
		setPaletteRange(0, 207);
		placeVosk(155, 121, 4, 0);
	} else {
		_walkData[0].setPos(155, 121, 4, 0);
		_walkData[0].setDefaultScale();
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	}
	_walkToObjectFacing = 4;
	memset(_currentPalette + 208 * 3, 0, (255 - 208) * 3);
	setPaletteRange(208, 254);
	_updateDialogue = nullptr;
	_updateRoomBackground = nullptr;
	_currentPart = 61;
}

void VoskEngine::part85AnimateVoskHead(int frame) {
	const int facing = CLIP<int>(_walkToObjectFacing, 1, 4);
	const int offset = _walkToObjectFacing == 4 ? 24564 : 22643;
	const uint8 *head = _voskHeadFrames + (facing - 1) * 924 + CLIP(frame, 0, 5) * 154;
	for (int y = 0; y < 8; y++) {
		const int o = offset + y * kScreenWidth;
		memcpy(_screenVGA + o, _roomMask + o, 14);
		for (int x = 0; x < 14; x++) {
			if (head[y * 14 + x])
				_screenVGA[o + x] = head[y * 14 + x];
		}
	}
}

} // End of namespace Vosk
