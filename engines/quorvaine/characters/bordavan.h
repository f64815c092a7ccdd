#ifndef QUORVAINE_CHARACTERS_BORDAVAN_H
#define QUORVAINE_CHARACTERS_BORDAVAN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Bordavan's talk is wholly the town script's: a click runs its action tag and hands the
// results on to the room.
class BordavanDialogueHandler : public NpcDialogueHandler {
public:
	BordavanDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
