#ifndef VELTRINK_RECORDS_H
#define VELTRINK_RECORDS_H

// The plain records of one run of the game, handed to every frame step, and the timing record
// the presentation reads every frame.

#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "veltrink/memmap.h"
#include "veltrink/resource.h"

namespace Veltrink {

// What the game's own save and load screens show for its four slots (save files 1 to 4).
struct SaveInfo {
	struct Slot {
		Slot() : saveNumber(0), playTime(0), mark(0) {}
		Common::String description;
		uint16 saveNumber; // the low byte of the file's save counter, two BCD digits
		uint16 playTime;   // hours (modulo 24) and minutes, BCD
		uint8 mark;
	};

	SaveInfo() : usedSlots(0), saveCounter(0), saveMark(0) {}
	Slot slots[4];
	uint16 usedSlots; // bit i: save file i + 1 exists
	uint16 saveCounter;
	uint8 saveMark;
};

// The player's settings.
struct Config {
	Config() : lightGunUsage(0), controllerConf(0), disableStereo(0), mouseControl(0), lightGunBias(0, -16) {}
	int16 lightGunUsage;
	int16 controllerConf;
	int16 disableStereo;
	int16 mouseControl;
	Common::Point lightGunBias;
};

// The current game script.
struct Script {
	// The interrupted script kept while the game's own save and load menus run.
	struct Temp {
		Temp() : scriptNo(0), function(0), historyCount(0) { history[0] = history[1] = history[2] = 0; }
		uint8 scriptNo;
		uint16 function;
		uint16 historyCount;
		uint16 history[3];
	};

	Script(uint32 textOffset, int16 &mainStateWord)
		: sentenceDone(0), sentenceDepth(0), scriptNo(0), moduleWord(-1), dataSize(0), function(0), nextFunction(-1),
		  mainState(mainStateWord), textOffset(textOffset) {}
	Script(const Script &) = delete;
	Script &operator=(const Script &) = delete;

	const uint8 *getTextResource() const { return data.get() + textOffset; }

	uint8 sentenceDone;
	uint8 sentenceDepth;
	uint8 scriptNo;    // file index of the loaded script file
	int16 moduleWord;  // module file index in the high byte, graphics script in the low byte
	ByteBuffer data;
	uint32 dataSize;
	uint16 function;   // offset in data of the function to run
	int16 nextFunction;
	int16 &mainState;  // the owning game state's word
	uint32 textOffset; // where the script's texts begin inside data
	Temp temp;
};

// The controller's buttons, as bits of the words the game reads.
enum ControllerButton {
	kPadUp = 0x01,
	kPadDown = 0x02,
	kPadLeft = 0x04,
	kPadRight = 0x08,
	kPadA = 0x10,
	kPadB = 0x20,
	kPadC = 0x40,
	kPadStart = 0x80
};

// This frame's buttons and pointer position.
struct InputState {
	InputState() : pressed(0), held(0), pressedMapped(0), heldMapped(0) {}
	uint16 pressed;
	uint16 held;
	uint16 pressedMapped;
	uint16 heldMapped;
	Common::Point gunPos;
};

// The state of one run of the game. The thirteen leading words are numbered 0 to 12.
struct GameState {
	GameState()
		: frameProc(0), frameProcStep(0), moduleDone(0), moduleState(0), moduleStep(0), countdown(0), modIndex(0),
		  resumeGame(0), loadRequest(0), gameMode(0), mainState(0), mainStateFlags(0), actionSequenceActive(0),
		  playTime(0), script(MEM_SCRIPT_TEXT_LOCATION - MEM_SCRIPT_LOCATION, mainState) {}
	GameState(const GameState &) = delete;
	GameState &operator=(const GameState &) = delete;

	int16 frameProc;
	int16 frameProcStep;
	int16 moduleDone;
	int16 moduleState;
	int16 moduleStep;
	int16 countdown;
	int16 modIndex;
	int16 resumeGame;
	int16 loadRequest;
	int16 gameMode;
	int16 mainState;
	uint16 mainStateFlags;
	int16 actionSequenceActive;
	uint32 playTime; // seconds, counted only in the game proper
	SaveInfo saveInfo;
	Config config;
	Script script;
	InputState inputState;
};

// Timing information the presentation reads every frame.
struct VMInfo {
	VMInfo() : droppedFrames(0), moduleTicks(0), cdaTime(0) {}
	uint16 droppedFrames;
	uint16 moduleTicks;
	uint32 cdaTime; // BCD time stamp of the CD audio position, 0 when none plays
};

// The main state machine's flags.
enum MainStateFlag {
	kMainWaitIdle = 0x80,
	kMainPostProcess = 0x40,
	kMainAwaitInput = 0x20
};

} // End of namespace Veltrink

#endif
