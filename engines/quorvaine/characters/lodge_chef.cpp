/*
 * Plays four opening lines, a menu with a reply to either of two choices, and a closing pair;
 * nothing is remembered or marked, so clicks do not affect one another.
 */
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

namespace Quorvaine {

namespace {

const DialogueLineEntry kOpening[] = {
	{ 6928, "LODGE_CHEF", 2 }, { 6937, "LODGE_CHEF", 0 }, { 6938, "LODGE_CHEF", 3 }, { 6939, "LODGE_CHEF", 0 }
};
const DialogueLineEntry kClosing[] = { { 6966, "PC", 0 }, { 6970, "LODGE_CHEF", 3 } };

} // End of anonymous namespace

// The lodge chef has the same short exchange, with one menu, on every click.
class LodgeChefDialogueHandler : public NpcDialogueHandler {
public:
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		(void)shared;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kOpening));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(33, choice));
		// The choice changes only the middle reply: 2 gives 6961, then 6966 and 6970 as usual.
		// Leaving it at 0 skips the reply but not the closing, while an error from the menu
		// returns before both.
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(6956, "LODGE_CHEF", 3));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(6961, "LODGE_CHEF", 0));
		return playSequence(runtime, kClosing);
	}
};

NpcDialogueHandler *createLodgeChefDialogueHandler() {
	return new LodgeChefDialogueHandler();
}

} // End of namespace Quorvaine
