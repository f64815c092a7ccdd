/*
 * Plays one greeting and then whichever of two story remarks are due, as decided by script flags
 * and the saved marks. The marks are updated before the lines play, so an error does not bring a
 * line back.
 */
#include "quorvaine/characters/fireman2.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {
const char *const kFireman2 = "FIREMAN2";
} // End of anonymous namespace

void Fireman2DialogueHandler::resetState() {
	state = Fireman2RoomDialogueState();
}

void Fireman2DialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.introPending);
	syncDialogueInt(s, state.midgameRemarkMade);
	syncDialogueInt(s, state.clothRemarkMade);
}

Common::Error Fireman2DialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	const Script &script = runtime.startupScript();
	// The repeated greeting is the default; the first meeting swaps in 1465.
	int greeting = 1479;
	if (state.introPending) {
		state.introPending = false;
		greeting = 1465;
	}
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(greeting, kFireman2, 2));

	// The remarks are tested separately and after the greeting. With both flags set, the first
	// talk plays 1465, 1472 and 1485, and later talks only 1479.
	if (script.getFlagValue(rosaMidgamePlayedFlag(script)) && state.midgameRemarkMade == 0) {
		state.midgameRemarkMade = 1;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1472, kFireman2, 1));
	}
	if (script.getFlagValue("BOLT_OF_CLOTH_TAKEN") && state.clothRemarkMade == 0) {
		state.clothRemarkMade = 1;
		return runtime.playDialogueLineWithVariant(1485, kFireman2, 3);
	}
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createFireman2DialogueHandler() {
	return new Fireman2DialogueHandler();
}

} // End of namespace Quorvaine
