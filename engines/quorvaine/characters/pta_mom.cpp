/*
 * Plays one of two short talks, chosen by a script flag, and ignores any object presented. With
 * the flag set it plays a single reply and then clears the flag; otherwise a greeting leads to a
 * menu whose three options have their own lines. The handler remembers nothing, so the second talk
 * can be repeated without limit.
 */
#include "quorvaine/characters/pta_mom.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kMom = "PTA_MOM1";

const DialogueLineEntry kSecondAnswer[] = {
	{ 12815, kMom, 0 },
	{ 12819, kMom, 0 },
};

const DialogueLineEntry kThirdAnswer[] = {
	{ 12823, kMom, 0 },
	{ 12828, kMom, 0 },
	{ 12833, "PC", 0 },
	{ 12838, kMom, 0 },
};

} // namespace

Common::Error PtaMomDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	Script &script = runtime.startupScript();
	if (script.getFlagValue("PTA_RESPOND_TO_TV")) {
		// The flag is cleared only after the reply played, so a failed reply comes again.
		const Common::Error e = runtime.playDialogueLineWithVariant(12851, kMom, 2);
		if (e.getCode() == Common::kNoError)
			script.setRuntimeFlagValue("PTA_RESPOND_TO_TV", false);
		return e;
	}

	// getRandomNumber includes its upper bound, so 2 gives 0, 1 or 2, one value for each greeting.
	const int draw = runtime.getRandomNumber(2);
	const int greeting = draw == 0 ? 12782 : (draw == 1 ? 12786 : 12790);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(greeting, kMom, 1));

	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(663, choice));
	switch (choice) {
	case 1:
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12804, kMom, 2));
		return runtime.playDialogueLine(12811, kMom);
	case 2:
		return runtime.playDialogueEntrySequence(kSecondAnswer, ARRAYSIZE(kSecondAnswer));
	case 3:
		return runtime.playDialogueEntrySequence(kThirdAnswer, ARRAYSIZE(kThirdAnswer));
	// No option was taken, as when choice still holds 0: the talk ends after the greeting.
	default:
		return Common::Error(Common::kNoError);
	}
}

NpcDialogueHandler *createPtaMomDialogueHandler() {
	return new PtaMomDialogueHandler();
}

} // End of namespace Quorvaine
