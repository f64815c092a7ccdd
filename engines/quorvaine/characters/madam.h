#ifndef QUORVAINE_CHARACTERS_MADAM_H
#define QUORVAINE_CHARACTERS_MADAM_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The madam's one scene, played each time the script arms her interruption: her offer, and
// either the paid visit (two movies and two action tags) or the hooker's death. Her memory is
// the script's flag, so she keeps no state.
class MadamDialogueHandler : public NpcDialogueHandler {
public:
	MadamDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;
};

} // End of namespace Quorvaine

#endif
