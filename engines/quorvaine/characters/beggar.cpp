/*
 * Plays one scripted encounter from start to finish in a single call: a flag gate, the script's
 * action tag, three fixed lines, then two menus that steer which answers are heard. The handler
 * keeps no fields of its own, so the script flag alone decides whether a click does anything. Each
 * conversation that plays through ends by queueing the beggar's death, whatever was answered.
 */
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

#include "quorvaine/script/script.h"

namespace Quorvaine {

// The beggar only speaks when the script has armed his interruption: he runs his action tag,
// talks, asks two questions and dies when the conversation is over.
class BeggarDialogueHandler : public NpcDialogueHandler {
public:
	BeggarDialogueHandler() {}
	~BeggarDialogueHandler() override {}

	void resetState() override {}

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		(void)shared;
		if (!runtime.startupScript().getFlagValue("BEGGAR_INTERRUPT_CONVERSATION"))
			return Common::Error(Common::kNoError);

		// The tag runs before the first line, and its effects are applied and queued only if it
		// ran; the talk goes on either way.
		InteractionResult tagResult;
		if (runtime.executeActionTag("BEGGAR_DIALOG_3", tagResult, true)) {
			runtime.applyImmediateDialogueInteractionEffects(tagResult);
			runtime.queueDialogueInteractionIfNeeded(tagResult);
		}

		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4726, "BEGGAR", 1));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4730, "PC", 2));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4734, "BEGGAR", 0));

		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(0, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4749, "BEGGAR", 1));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4753, "BEGGAR", 3));
		} else {
			queueCharacterDeath(runtime, "BEGGAR");
			return Common::Error(Common::kNoError);
		}

		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4757, "BEGGAR", 0));

		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(1, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4779, "BEGGAR", 2));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4773, "BEGGAR", 2));
		} else {
			queueCharacterDeath(runtime, "BEGGAR");
			return Common::Error(Common::kNoError);
		}

		queueCharacterDeath(runtime, "BEGGAR");
		return Common::Error(Common::kNoError);
	}
};

NpcDialogueHandler *createBeggarDialogueHandler() {
	return new BeggarDialogueHandler();
}

} // End of namespace Quorvaine
