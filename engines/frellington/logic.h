#ifndef FRELLINGTON_LOGIC_H
#define FRELLINGTON_LOGIC_H

// The game-specific half of the engine: the story variables and the entry points the engine
// calls. Only what the engine's own code reads is here so far; the room handlers behind the
// entry points are not, so every entry point gives the answer of a room without logic.

#include "common/ptr.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"

namespace Frellington {

class FrellingtonEngine;
class QJSurface;

class GameLogic {
public:
	explicit GameLogic(FrellingtonEngine *engine);
	~GameLogic();

	// The saved-game payload: 1135 bytes, read or written by the serializer's direction.
	void synchronize(Common::Serializer &s);
	// Writes slot file "qj%02d.sav"; a null description gives "Unnamed savegame %2d".
	bool saveSavegame(int slot, const Common::String *description);
	// Reads a slot, or the restart state "qj.rst"; false (the game as it was) when the slot
	// cannot be read whole. The caller enters the loaded room.
	bool loadSavegame(int slot, bool restart);
	void toggleMusicEnabled();
	void toggleSoundEnabled();

	// The game menu ("m04"): music, sound, load, save, restart, quit and the story's start.
	void menuDrawSoundEnabled();
	void menuDrawMusicEnabled();
	void menuSaveLoadMenu(bool isLoad);
	void closeSaveLoadMenu();
	void menuQuitGame();
	void closeQuitMenu();
	void menuExit();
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
	// The Merrifest sequence that the town map plays instead of opening.
	void handleMerrifest();

	// The scale in percent (20 to 100) of an actor standing with its feet at y in the current room.
	int getActorScaleFromY(int y);

	FrellingtonEngine *_engine;
	byte _merrifestListFlags1, _merrifestListFlags2;
	byte _r0_flags, _r1_flags1, _r1_flags2, _r2_flags, _r4_flags, _r5_flags, _r6_flags, _r7_flags, _r8_flags, _r9_flags;
	byte _r10_flags, _r11_flags, _r12_flags, _r13_flags, _r19_flags, _r28_flags, _r29_flags, _r30_flags, _r31_flags;
	byte _r32_flags, _r34_flags, _r35_flags, _r36_flags, _r37_flags, _r38_flags, _r39_flags;
	int32 _menuGameState;
	int32 _r24_mazePosition, _r24_mazeRoomNumber;
	bool _isTicketScratched;
	Common::ScopedPtr<QJSurface> _menuSurface, _menuOffSurface, _menuOnSurface;
	bool _isQuitMenuOpen;
	int32 _saveLoadMenuMode; // 0 none, 1 save slots, 2 load slots
};

} // End of namespace Frellington

#endif
