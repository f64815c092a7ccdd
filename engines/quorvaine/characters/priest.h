#ifndef QUORVAINE_CHARACTERS_PRIEST_H
#define QUORVAINE_CHARACTERS_PRIEST_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The priest's one conversation: five questions, each answered through a menu. A wrong answer
// to one of the first four, or anything but the fourth option of the last, turns his followers
// into monsters; the right last answer sends the faithful away. Whether he has talked lives in
// the script's flags, so he keeps no state.
class PriestDialogueHandler : public NpcDialogueHandler {
public:
	PriestDialogueHandler() {}
	void resetState() override {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

private:
	Common::Error turnFollowers(DialogueRuntime &runtime);
};

} // End of namespace Quorvaine

#endif
