// Room 33, the office off the corridor: its memo, picked up through room 32's handler.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

void GameLogic::r33_refreshRoomBackground() {
	// _r32_flags 0x01: the memo has been taken.
	if (_r32_flags & 0x01)
		_engine->drawRoomImageToBackground("nomemo.pcx", 55, 100);
}

} // End of namespace Frellington
