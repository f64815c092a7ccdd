#include "quorvaine/characters/bordavan.h"

#include "quorvaine/characters/character_factories.h"

namespace Quorvaine {

Common::Error BordavanDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	// Whether the tag exists or runs does not change the outcome of the click.
	runtime.executeAndQueueAction("BORDAVAN_TALK");
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createBordavanDialogueHandler() {
	return new BordavanDialogueHandler();
}

} // End of namespace Quorvaine
