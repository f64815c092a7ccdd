/*
 * Plays one scene from start to finish: four opening lines, a movie, a menu with two answers and a
 * closing line. Nothing is stored, so the scene does not depend on earlier clicks.
 */
#include "quorvaine/characters/valet.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

namespace Quorvaine {

namespace {

const char *const kValet = "VALET";

const DialogueLineEntry kValetOpening[] = {
	{ 3884, kValet, 1 }, { 3889, "PC", 0 }, { 3893, kValet, 0 }, { 3897, "PC", 0 },
};

} // End of anonymous namespace

Common::Error ValetDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	// Whatever is presented, the valet runs through his scene.
	(void)presentedObject;
	(void)shared;
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kValetOpening));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/MIDGET02.FST"));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(766, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3914, kValet, 0));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3920, kValet, 2));
	return runtime.playDialogueLineWithVariant(3926, kValet, 0);
}

NpcDialogueHandler *createValetDialogueHandler() {
	return new ValetDialogueHandler();
}

} // End of namespace Quorvaine
