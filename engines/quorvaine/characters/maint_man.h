#ifndef QUORVAINE_CHARACTERS_MAINT_MAN_H
#define QUORVAINE_CHARACTERS_MAINT_MAN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The maintenance man says one line, chosen by the conversation flags that the town script
// sets; he keeps no state.
class MaintManDialogueHandler : public NpcDialogueHandler {
public:
	MaintManDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
