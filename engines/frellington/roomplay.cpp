// The town map. It is not part of the game yet: asked for, it gives the room back at once.

#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

void FrellingtonEngine::gameMapOpen() {
	_gameState = kStateRoom;
}

void FrellingtonEngine::gameMapHandleMouseMove(int objectId) {
	(void)objectId;
}

void FrellingtonEngine::gameMapHandleMouseClick() {
}

} // End of namespace Frellington
