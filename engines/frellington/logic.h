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
	// Verbs: a message number of the verb's message file, or -1 when the room showed everything.
	int handleVerbPickUp();
	int handleVerbUse();
	int handleVerbPush();
	int handleVerbPull();
	int handleVerbOpen();
	int handleVerbClose();
	int handleVerbGive();
	void handleVerbTalkTo();
	void handleVerbExtremeCloseupOf();
	// A chosen dialog line: up to three replies (-1 none) and their position; true when the
	// choices are to be drawn again.
	bool handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void handleDialogReply(int reply, int textX, int textY);
	void r0_handleRoomEvent1();
	void r1_handleRoomEvent(bool fromTalk);
	void r38_atrap();

	// The scale in percent (20 to 100) of an actor standing with its feet at y in the current room.
	int getActorScaleFromY(int y);

	FrellingtonEngine *_engine;
	byte _r1_flags1;
	byte _r1_flags2;
	byte _r10_flags;
	byte _r35_flags;
	byte _r39_flags;
	bool _isTicketScratched;
	byte _r8_flags;
	byte _r32_flags;
	byte _merrifestListFlags1;
};

} // End of namespace Frellington

#endif
