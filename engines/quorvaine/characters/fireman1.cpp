/*
 * Greets the player, then adds up to two remarks that depend on story flags. Three saved marks
 * choose the greeting and stop the remarks from repeating; each is changed before its line plays,
 * so a line that fails still counts as used.
 */
#include "quorvaine/characters/fireman1.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {
const char *const kFireman1 = "FIREMAN1";
} // End of anonymous namespace

void Fireman1DialogueHandler::resetState() {
	state = Fireman1RoomDialogueState();
}

void Fireman1DialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.introPending);
	syncDialogueBool(s, state.midgameRemarkMade);
	syncDialogueBool(s, state.clothRemarkMade);
}

Common::Error Fireman1DialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	const Script &script = runtime.startupScript();
	// The first greeting is used up before it plays, so a broken one is not offered again.
	const bool first = state.introPending;
	state.introPending = false;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(first ? 1107 : 1123, kFireman1));

	// Both remarks can follow one greeting: with both flags set, the first talk plays 1107, 1114
	// and 1130, the next only 1123. An error in the greeting returns before this point and leaves
	// both remarks due.
	if (script.getFlagValue(rosaMidgamePlayedFlag(script)) && !state.midgameRemarkMade) {
		state.midgameRemarkMade = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1114, kFireman1, 3));
	}
	if (script.getFlagValue("BOLT_OF_CLOTH_TAKEN") && !state.clothRemarkMade) {
		state.clothRemarkMade = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1130, kFireman1, 2));
	}
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createFireman1DialogueHandler() {
	return new Fireman1DialogueHandler();
}

} // End of namespace Quorvaine
