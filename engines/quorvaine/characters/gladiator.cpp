/*
 * Plays a single scene with the gladiator when the script has armed it, and otherwise does
 * nothing. Two menus in a row lead to a fight, which ends in his death, or to mercy, which starts
 * a script action instead. The handler keeps no state of its own here: the script flag alone
 * decides whether he speaks.
 */
#include "quorvaine/characters/gladiator.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kGladiator = "GLADIATOR";
const char *const kInterruptFlag = "GLADIATOR_INTERRUPT_CONVERSATION";

// The fight: his answer, his last words (head 2), then his death. A failing line leaves him
// alive.
Common::Error gladiatorFightLine(const DialogueRuntime &runtime, Script &script, int lineId) {
	(void)script;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(lineId, kGladiator, 2));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1741, kGladiator, 2));
	queueCharacterDeath(runtime, kGladiator);
	return Common::Error(Common::kNoError);
}

} // End of anonymous namespace

Common::Error GladiatorDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                       DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	Script &script = runtime.startupScript();
	// Comes before any line, so talking to him or presenting an object without the armed flag has
	// no effect and reports no error.
	if (!takeArmedScene(script, kInterruptFlag))
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1692, kGladiator, 1));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1699, kGladiator, 0));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(195, choice));
	if (choice == 1)
		return gladiatorFightLine(runtime, script, 1711);
	if (choice != 2)
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1715, kGladiator, 0));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C110.FST"));
	// The variable still holds 2 from the first menu; the reset keeps that old answer from being
	// taken for a new one.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(196, choice));
	if (choice == 1)
		return gladiatorFightLine(runtime, script, 1731);
	if (choice != 2)
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1735, kGladiator, 1));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1741, kGladiator, 0));
	runtime.executeAndQueueAction("START_MERCY_TIMR");
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createGladiatorDialogueHandler() {
	return new GladiatorDialogueHandler();
}

} // End of namespace Quorvaine
