// Music: the cue that plays.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::playMusic(int cue, bool force) {
	(void)force;
	_gameState.musicNum = (uint8)cue;
	_gameState.musicSegment = 0;
}

void VoskEngine::updateMusic() {
}

} // End of namespace Vosk
