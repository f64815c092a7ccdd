/*
 * Plays a scene of three spoken lines, an FST and a fourth line, then starts the START_INQ_TIM
 * action; scenePending, together with the PAIN_SOLVED story flag, decides whether a click does
 * anything.
 */
#include "quorvaine/characters/inquisitor.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// Saved so that a game restored after the scene does not play it a second time.
void InquisitorDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.scenePending);
}

Common::Error InquisitorDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                        DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	if (runtime.startupScript().getFlagValue("PAIN_SOLVED") || !state.scenePending)
		return Common::Error(Common::kNoError);
	// Cleared first: a scene cut short by an error is not offered again.
	state.scenePending = false;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(6375, "INQUISITOR"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(6376, "INQUISITOR"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(6377, "INQUISITOR"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/TORCH2.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(6392, "INQUISITOR"));
	// Runs last: an error in a line or in the FST returns earlier, so the action starts only after
	// the complete scene.
	runtime.executeAndQueueAction("START_INQ_TIM");
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createInquisitorDialogueHandler() {
	return new InquisitorDialogueHandler();
}

} // End of namespace Quorvaine
