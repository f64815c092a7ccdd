#ifndef QUORVAINE_CHARACTERS_PTA_MOM_H
#define QUORVAINE_CHARACTERS_PTA_MOM_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The five PTA mothers share one conversation and one portrait: their reply to the television
// while the town script asks for it, otherwise a random greeting and a menu of three questions.
class PtaMomDialogueHandler : public NpcDialogueHandler {
public:
	PtaMomDialogueHandler() {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
