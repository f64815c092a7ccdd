#ifndef FRELLINGTON_LOGIC_H
#define FRELLINGTON_LOGIC_H

// The game-specific half of the engine: the story variables and the entry points the engine
// calls. Only what the engine's own code reads is here so far; the room handlers behind the
// entry points are not, so every entry point gives the answer of a room without logic.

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
	// Draws the changed state of a room into its background.
	void refreshRoomBackground(int roomNumber);
	void handleRoomEvent(int eventNum);
	void updateRoomAnimations();
	// The scale in percent (20 to 100) of an actor standing with its feet at y in the current room.
	int getActorScaleFromY(int y);

	FrellingtonEngine *_engine;
	byte _r1_flags1;
	byte _r8_flags;
	byte _r32_flags;
	byte _merrifestListFlags1;
};

} // End of namespace Frellington

#endif
