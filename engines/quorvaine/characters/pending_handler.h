#ifndef QUORVAINE_CHARACTERS_PENDING_HANDLER_H
#define QUORVAINE_CHARACTERS_PENDING_HANDLER_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// A character whose conversation is not written yet: talking to it says so in the log and ends
// at once. It keeps no state, so it takes no room in saved games.
class PendingNpcDialogueHandler : public NpcDialogueHandler {
public:
	explicit PendingNpcDialogueHandler(const char *name) : _name(name) {}
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

private:
	const char *_name;
};

} // End of namespace Quorvaine

#endif
