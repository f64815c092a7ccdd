#ifndef TORMVALE_SCRIPT_H
#define TORMVALE_SCRIPT_H

// Script programs: the byte code of one script resource, up to 50 scripts, each with its own
// instruction position and wait state. Program 0 belongs to the scene, program 1 to the module.

#include "common/str.h"
#include "common/types.h"

namespace Tormvale {

class ScriptResource;

enum ScriptStatus {
	kScriptFree = 0,
	kScriptRunning = 1,
	kScriptSleeping = 2,
	kScriptWaitSync = 3,
	kScriptWaitActor = 4,
	kScriptWaitScreenText = 5,
	kScriptWaitDialog = 6,
	kScriptWaitActorWalk = 7,
	kScriptSyncReleased = 8,
	kScriptWaitZone = 9,
	kScriptWaitScreenTextAnim = 10,
	kScriptWaitSound = 11,
	kScriptWaitActorAltAnim = 12,
	kScriptWaitActorFrame = 13
};

struct Script {
	byte status;
	const byte *ip;
	const byte *codeStart;
	int16 soundIndex;
	int16 zoneIndex;
	byte waitForZoneEnter;
	int16 screenTextIndex;
	int32 sleepCounter;
	int16 syncScriptIndex;
	int16 actorIndex;
	int16 waitActorIndex;
	int16 altAnimationIndex;
	int16 waitFrameIndex;
	// The end of the program's code: operands are never read past it.
	const byte *codeEnd;
	// The program's resource, which errors name.
	const ScriptResource *resource;

	Script() { clear(); }
	void clear() {
		status = kScriptFree;
		ip = codeStart = codeEnd = nullptr;
		resource = nullptr;
		soundIndex = -1;
		zoneIndex = -1;
		waitForZoneEnter = 0;
		screenTextIndex = -1;
		sleepCounter = 0;
		syncScriptIndex = actorIndex = waitActorIndex = altAnimationIndex = waitFrameIndex = -1;
	}

	// Operand reading; a read past the end of the code stops the game.
	byte readByte();
	int16 readInt16();
	// A NUL-terminated string, padded to an even number of bytes.
	Common::String readString();
	// Where the script's code comes from ("KSVGA.KRO: SM02 slot 3"), for errors.
	Common::String origin() const;

private:
	void need(uint32 n) const;
};

struct ScriptProgram {
	enum { kScriptCount = 50 };
	int16 resourceSlot;
	ScriptResource *resource;
	int16 lastScriptIndex;
	Script scripts[kScriptCount];

	ScriptProgram() : resourceSlot(-1), resource(nullptr), lastScriptIndex(0) {}
};

} // End of namespace Tormvale

#endif
