#ifndef FRELLINGTON_LOGIC_H
#define FRELLINGTON_LOGIC_H

// The game-specific half of the engine: the story variables and the entry points the engine
// calls. Only the parts the engine's start-up, main loop and end need are here so far: the
// room 8 bits whose bit 0x20 ends the game, loading a slot at start-up, the game menu and the
// ending.

#include "common/types.h"

namespace Frellington {

class FrellingtonEngine;

class GameLogic {
public:
	explicit GameLogic(FrellingtonEngine *engine);

	// Loads a slot; false when it cannot be read (the game stays as it was).
	bool loadSavegame(int slot, bool fromMenu);
	void handleGameMenu();
	void showEnding();

	FrellingtonEngine *_engine;
	byte _r8_flags;
};

} // End of namespace Frellington

#endif
