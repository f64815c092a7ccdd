#include "quorvaine/characters/vet.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kVet = "VET";

const DialogueLineEntry kVetOpening[] = {
	{ 1753, kVet, 0 }, { 1095, "PC", 0 }, { 1761, kVet, 2 },
};

} // End of anonymous namespace

Common::Error VetDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                 DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	Script &script = runtime.startupScript();
	if (!script.getFlagValue("VET_INTERRUPT"))
		return Common::Error(Common::kNoError);
	// Cleared before the first line, so an exchange cut short by an error is not offered again
	// until the town script arms it anew.
	script.setRuntimeFlagValue("VET_INTERRUPT", false);
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kVetOpening));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(767, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1772, kVet, 2));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1776, kVet, 0));
	return runtime.playDialogueLineWithVariant(1780, kVet, 2);
}

NpcDialogueHandler *createVetDialogueHandler() {
	return new VetDialogueHandler();
}

} // End of namespace Quorvaine
