// The screen buffer and its hand-over to the host.

#include "vosk/vosk.h"

#include "graphics/screen.h"

#include <string.h>

namespace Vosk {

void VoskEngine::flushScreenToBackend() {
	const int rows = kScreenHeight - _screenOffsetY;
	if (rows > 0)
		_screen->copyRectToSurface(_screenVGA, kScreenWidth, 0, _screenOffsetY, kScreenWidth, rows);
}

void VoskEngine::fillScreenRows(int y, int h, uint8 color) {
	memset(_screenVGA + y * kScreenWidth, color, (size_t)h * kScreenWidth);
}

} // End of namespace Vosk
