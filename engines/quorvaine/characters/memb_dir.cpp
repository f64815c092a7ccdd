/*
 * Holds one short conversation that turns on the PC_KILLED_PIPKIN flag: while it is clear, each
 * visit plays an opening line and response menu 254, and once it is set, two closing lines play a
 * single time, remembered through the saved state.
 */
#include "quorvaine/characters/memb_dir.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {
const char *const kMembDir = "MEMB_DIR";
} // End of anonymous namespace

void MembDirDialogueHandler::resetState() {
	state = MembDirRoomDialogueState();
}

void MembDirDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.killingCommentPlayed);
}

Common::Error MembDirDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	const Script &script = runtime.startupScript();
	if (!script.getFlagValue("PC_KILLED_PIPKIN")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(695, kMembDir, 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(254, choice));
		if (choice == 1)
			return runtime.playDialogueLineWithVariant(706, kMembDir, 0);
		if (choice == 2)
			return runtime.playDialogueLineWithVariant(715, kMembDir, 0);
		// A choice other than 1 or 2, including the preset 0, ends the visit without a reply.
		return Common::Error(Common::kNoError);
	}
	if (state.killingCommentPlayed)
		return Common::Error(Common::kNoError);
	// Marked before the first line plays, so an error during playback does not bring the comment
	// back on the next visit.
	state.killingCommentPlayed = true;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(725, kMembDir, 1));
	return runtime.playDialogueLineWithVariant(script.getFlagValue("TOOK_THE_DOLL") ? 739 : 746, kMembDir, 0);
}

NpcDialogueHandler *createMembDirDialogueHandler() {
	return new MembDirDialogueHandler();
}

} // End of namespace Quorvaine
