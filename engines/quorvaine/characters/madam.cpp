#include "quorvaine/characters/madam.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kMadam = "MADAM";
const char *const kInterruptFlag = "MADAM_INTERRUPT_CONVERSATION";
const char *const kCash = "BARCASH200";

// Runs an action tag for the room. `markChanged` marks the result's state as changed, so a
// change the conversation made itself reaches the room even when the tag does nothing. The
// script starts the tag's result afresh, so the mark is put back after the run.
void runQueuedActionTag(const DialogueRuntime &runtime, const char *tag, bool markChanged) {
	InteractionResult result;
	result.stateChanged = markChanged;
	const bool ran = runtime.executeActionTag(tag, result, true);
	if (markChanged)
		result.stateChanged = true;
	if (ran) {
		runtime.applyImmediateDialogueInteractionEffects(result);
		runtime.queueDialogueInteractionIfNeeded(result);
	} else if (result.stateChanged) {
		runtime.queueDialogueInteractionIfNeeded(result);
	}
}

// Her closing words before the hooker is taken away.
Common::Error refuse(const DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5499, kMadam, 2));
	queueCharacterDeath(runtime, "HOOKER");
	return Common::Error(Common::kNoError);
}

} // End of anonymous namespace

Common::Error MadamDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	Script &script = runtime.startupScript();
	// One scene per arming, however it ends.
	if (!takeArmedScene(script, kInterruptFlag))
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5431, kMadam, 1));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(251, choice));
	if (choice != 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5495, kMadam, 0));
		return refuse(runtime);
	}

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5442, kMadam, 1));
	if (!script.isObjectInInventory(kCash)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5486, "PC", 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5490, kMadam, 0));
		return refuse(runtime);
	}

	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(252, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5454, kMadam, 0));
		return refuse(runtime);
	}
	if (choice != 2)
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5461, kMadam, 1));
	const bool changed = script.setRuntimeObjectVisible("INVENTORY", kCash, false);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/TENBROOK.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5466, kMadam, 0));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5475, kMadam, 0));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C117.FST"));
	runQueuedActionTag(runtime, "HURT_PC_0", changed);
	runQueuedActionTag(runtime, "ACTV_LUST_EXIT", false);
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createMadamDialogueHandler() {
	return new MadamDialogueHandler();
}

} // End of namespace Quorvaine
