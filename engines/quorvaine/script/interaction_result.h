#ifndef QUORVAINE_SCRIPT_INTERACTION_RESULT_H
#define QUORVAINE_SCRIPT_INTERACTION_RESULT_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/records.h"

// The value types that carry script effects from the interpreter to the room side, the game
// flow and the media manager. None of them refers to another object: everything is copied.

namespace Quorvaine {

// The text box and the display text of a TEXT record.
struct ResolvedText {
	Common::String textbox;
	Common::String displayText;
};

// One sound operation, carried out later by the media manager.
struct AudioCommand {
	enum Kind {
		kPlaySound = 0,       // START_WAV
		kPlaySingleSound = 1, // START_SINGLE_WAV
		kLoadSound = 2,       // LOAD_WAV
		kPlayLoadedSound = 3, // PLAY_WAV
		kDeleteLoadedSound = 4 // DELETE_WAV
	};

	int32 kind = 0;
	Common::String fileName;
	int32 slot = -1; // -1: the command names no slot
};

// Everything one interpreter run asks the room, the screen, the sound or the flow to do.
// Strings and numbers keep the last value written, lists grow in command order, flags are only
// ever set during a run.
struct InteractionResult {
	enum TransitionKind {
		kTransitionNone = 0,
		kTransitionRoomChange = 1,
		kTransitionCloseup = 2
	};

	enum LightingMode {
		kLightingNone = 0,
		kLightingDim = 1,
		kLightingNormal = 2,
		kLightingOff = 3, // the script word "NONE"
		kLightingFadeIn = 4
	};

	Common::String music;
	Common::String nextRoom;
	Common::String cutscene;
	Common::String deathCutscene;
	Common::String dialogueNpc;
	Common::String afterDialogueTag;
	Common::String continuationTag;
	Common::String moveBitmapToPlayerZ;
	ResolvedText text; // present only when text.displayText is not empty
	Common::Array<AudioCommand> audioCommands;
	Common::Array<TimerRecord> timerChanges; // one copy per timer, taken before its first change
	int32 transitionKind = 0;
	int32 lightingMode = 0;
	int32 cdChangeDisc = 0;
	int32 playerDeathDamageType = 0;
	int32 playerGotoX = 0;
	int32 playerGotoZ = 0;
	bool killPlayer = false;
	bool playerGotoXZRequested = false;
	bool playerGotoZRequested = false;
	bool restartRoom = false;
	Common::String restartEntrance;
	bool exitCloseup = false;
	bool returnToMainMenu = false;
	bool endDemo = false;
	bool nestedActionHandled = false;
	bool stateChanged = false;
	bool currentRoomChanged = false;
};

// The room in whose context script commands run. The context borrows the name; whoever builds
// it keeps the string alive while the context is in use.
struct ScriptExecutionContext {
	const Common::String *room = nullptr;

	ScriptExecutionContext() {}
	explicit ScriptExecutionContext(const Common::String &roomName) : room(&roomName) {}

	// Never null: an empty string when there is no room.
	const char *roomName() const { return room ? room->c_str() : ""; }

	static ScriptExecutionContext forMonsterDeath(const MonsterRecord &monster) {
		return ScriptExecutionContext(monster.room);
	}
	static ScriptExecutionContext forNpcDeath(const NpcRecord &npc) {
		return ScriptExecutionContext(npc.room);
	}
};

} // namespace Quorvaine

#endif
