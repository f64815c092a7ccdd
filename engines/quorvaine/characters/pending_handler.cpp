/*
 * Stands in for a conversation by logging the character's name and returning success, so the
 * caller carries on as after a finished talk.
 */
#include "quorvaine/characters/pending_handler.h"

#include "common/textconsole.h"

namespace Quorvaine {

Common::Error PendingNpcDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                        DialogueSharedState &shared) {
	(void)runtime;
	(void)presentedObject;
	(void)shared;
	warning("Quorvaine: no conversation written for '%s'", _name);
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
