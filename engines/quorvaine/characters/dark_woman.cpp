/*
 * Plays the dark woman's talk along two routes that can meet: a chain of menus offered one time,
 * and the mirror exchange, reached by presenting the mirror or through the last menu. The mark for
 * the first meeting is the only saved state and is cleared before she speaks. An error in a line,
 * movie or menu returns at once, so her death and the loss of the mirror happen only after the
 * steps before them have succeeded.
 */
#include "quorvaine/characters/dark_woman.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "DARK_WOMAN";

Common::Error farewell(const DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19682, kSpeaker, 2));
	queueCharacterDeath(runtime, kSpeaker);
	return Common::Error(Common::kNoError);
}

// She takes the hand mirror: the mirror leaves the visible inventory only after her lines and
// the movie have played.
Common::Error mirrorExchange(const DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19715, kSpeaker, 2));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C109.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19725, kSpeaker, 3));

	// The returned flag is merged into stateChanged on both paths below, so the queued result
	// reports the hidden mirror even when the action fails or changes nothing itself.
	const bool hidden = runtime.startupScript().setRuntimeObjectVisible("INVENTORY", "HANDMIRROR", false);
	InteractionResult result;
	if (runtime.executeActionTag("SET_D_W_FLAG", result, true)) {
		result.stateChanged = result.stateChanged || hidden;
		runtime.applyImmediateDialogueInteractionEffects(result);
	} else {
		result.stateChanged = hidden;
	}
	runtime.queueDialogueInteractionIfNeeded(result);
	return Common::Error(Common::kNoError);
}

} // End of anonymous namespace

void DarkWomanDialogueHandler::resetState() {
	state = DarkWomanRoomDialogueState();
}

void DarkWomanDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeetingPending, 0, 0xFFFFFFFFUL);
}

Common::Error DarkWomanDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                       DialogueSharedState &shared) {
	(void)shared;
	// Tested before the first-meeting mark and without touching it, so presenting the mirror early
	// leaves the questions still to come.
	if (presentedObject.equalsIgnoreCase("HANDMIRROR"))
		return mirrorExchange(runtime);
	if (!state.firstMeetingPending)
		return Common::Error(Common::kNoError);

	state.firstMeetingPending = false;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19669, kSpeaker, 1));

	// Three questions that she repeats with the same line before each.
	const int questions[] = { 75, 76, 77 };
	// Only answer 2 leads on; a value other than 1 or 2 ends the talk without her death. With 2
	// each time the order is 19669, menu 75, 19686, menu 76, 19686, menu 77.
	for (uint i = 0; i < ARRAYSIZE(questions); i++) {
		if (i > 0)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19686, kSpeaker, 4));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(questions[i], choice));
		if (choice == 1)
			return farewell(runtime);
		if (choice != 2)
			return Common::Error(Common::kNoError);
	}

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19686, kSpeaker, 4));
	const bool hasMirror = runtime.startupScript().isObjectInInventory("HANDMIRROR");
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(hasMirror ? 78 : 79, choice));
	if (choice == 1)
		return farewell(runtime);
	if (hasMirror)
		return mirrorExchange(runtime);
	return runtime.playDialogueLineWithVariant(19708, kSpeaker, 2);
}

NpcDialogueHandler *createDarkWomanDialogueHandler() {
	return new DarkWomanDialogueHandler();
}

} // End of namespace Quorvaine
