// Loading and saving through the host. The game-state payload is not part of the game yet, so
// both are refused with the game's error code and the slots stay as they are.

#include "frellington/frellington.h"

namespace Frellington {

static const Common::ErrorCode kSaveLoadFailed = Common::kUnknownError; // 17

Common::Error FrellingtonEngine::loadGameState(int slot) {
	(void)slot;
	return Common::Error(kSaveLoadFailed, "Loading saved games is not available yet");
}

Common::Error FrellingtonEngine::saveGameState(int slot, const Common::String &desc, bool isAutosave) {
	(void)slot;
	(void)desc;
	(void)isAutosave;
	return Common::Error(kSaveLoadFailed, "Saving games is not available yet");
}

} // End of namespace Frellington
