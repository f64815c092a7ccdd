#ifndef QUORVAINE_CHARACTERS_VET_H
#define QUORVAINE_CHARACTERS_VET_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The vet speaks only while the town script has armed "VET_INTERRUPT", which he clears; he
// keeps no state of his own.
class VetDialogueHandler : public NpcDialogueHandler {
public:
	VetDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
