#ifndef QUORVAINE_CHARACTERS_GLADIATOR_H
#define QUORVAINE_CHARACTERS_GLADIATOR_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The gladiator's challenge. He speaks only when the script has armed his interruption; the
// player then fights (and the gladiator dies) or talks on until the mercy timer starts. His
// memory is the script's flag, so he keeps no state.
class GladiatorDialogueHandler : public NpcDialogueHandler {
public:
	GladiatorDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
