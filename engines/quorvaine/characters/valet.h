#ifndef QUORVAINE_CHARACTERS_VALET_H
#define QUORVAINE_CHARACTERS_VALET_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The valet plays the same short scene with a movie at every click and keeps no state.
class ValetDialogueHandler : public NpcDialogueHandler {
public:
	ValetDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
