/*
 * Runs a fixed chain of questions in which one wrong turn ends the talk. handleDialogue walks
 * kQuestions in order and goes on only while the choice equals the row's rightChoice; the last
 * question has its own code because its endings differ. What came of the talk is left in script
 * flags and queued actions.
 */
#include "quorvaine/characters/priest.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kPriest = "PRIEST";

// The four questions before the last: the line that asks, the menu of answers, the answer that
// leads on and the answer that turns him against the player.
struct PriestQuestion {
	int lineId;
	int variant;
	int menu;
	int rightChoice;
	int wrongChoice;
};

// The right option is not always the first: at menu 636 option 2 leads on and option 1 turns him.
const PriestQuestion kQuestions[] = {
	{ 3250, 0, 634, 1, 2 },
	{ 3263, 1, 635, 1, 2 },
	{ 3279, 1, 636, 2, 1 },
	{ 3301, 1, 637, 1, 2 },
};

} // namespace

Common::Error PriestDialogueHandler::turnFollowers(DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3268, kPriest, 2));
	runtime.executeAndQueueAction("FOLOWR_MNSTFY_A");
	return Common::Error(Common::kNoError);
}

Common::Error PriestDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	Script &script = runtime.startupScript();
	// He talks once per game, however the talk ends.
	if (script.getFlagValue("PC_TALKED_TO_PRIEST"))
		return Common::Error(Common::kNoError);
	// Set before the first line, so a talk broken off by an error or an unanswered menu cannot be
	// started again.
	script.setRuntimeFlagValue("PC_TALKED_TO_PRIEST", true);

	for (const PriestQuestion &q : kQuestions) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(q.lineId, kPriest, q.variant));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(q.menu, choice));
		if (choice == q.wrongChoice)
			return turnFollowers(runtime);
		// Neither option was taken: the talk stops, but the followers are not turned.
		if (choice != q.rightChoice)
			return Common::Error(Common::kNoError);
	}

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3314, kPriest, 1));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(638, choice));
	if (choice == 4) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3342, kPriest, 1));
		script.setRuntimeFlagValue("PRIEST_FLAG", false);
		runtime.executeAndQueueAction("RELIG_EXITS_A");
		return Common::Error(Common::kNoError);
	}
	// Reached with any choice but 4, an untouched 0 included.
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3347, kPriest, 3));
	script.setRuntimeFlagValue("PRIEST_FLAG", true);
	runtime.executeAndQueueAction("FOLOWR_MNSTFY_A");
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createPriestDialogueHandler() {
	return new PriestDialogueHandler();
}

} // End of namespace Quorvaine
