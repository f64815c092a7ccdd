/*
 * Plays one character's single scene of spoken lines, two movies and a menu. The firstMeeting flag
 * decides whether a call plays it or returns at once, and it is the one value reset and saved
 * here.
 */
#include "quorvaine/characters/mother.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

namespace Quorvaine {

namespace {
const char *const kMother = "MOTHER";
const char *const kMovieA = "GRAPHIC/FST/C072.FST";
const char *const kMovieB = "GRAPHIC/FST/C073.FST";
} // End of anonymous namespace

void MotherDialogueHandler::resetState() {
	state = MotherRoomDialogueState();
}

void MotherDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
}

// A presented object makes no difference: the scene plays or is skipped exactly as it is for plain
// talk.
Common::Error MotherDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	if (!state.firstMeeting)
		return Common::Error(Common::kNoError);
	// Used up before it plays: an interrupted scene is not offered again.
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(9942, kMother, 3));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst(kMovieA));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(9961, kMother, 0));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(371, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(9973, kMother, 3));
		return runtime.playDialogueFst(kMovieB);
	}
	// Any answer other than 1 or 2 ends the scene without an error, after the opening lines and
	// kMovieA. Answer 2 shows kMovieB and then kMovieA for a second time.
	if (choice != 2)
		return Common::Error(Common::kNoError);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst(kMovieB));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(9993, kMother, 3));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst(kMovieA));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(10004, kMother, 0));
	return runtime.playDialogueLineWithVariant(10009, kMother, 3);
}

NpcDialogueHandler *createMotherDialogueHandler() {
	// The caller receives a new object and has to delete it.
	return new MotherDialogueHandler();
}

} // End of namespace Quorvaine
