#ifndef QUORVAINE_CHARACTERS_INQUISITOR_H
#define QUORVAINE_CHARACTERS_INQUISITOR_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The inquisitor plays his torch scene once and starts his timer; after that, or once the pain
// puzzle is solved, he says nothing.
class InquisitorDialogueHandler : public NpcDialogueHandler {
public:
	struct InquisitorRoomDialogueState {
		bool scenePending = true;
	};

	void resetState() override { state = InquisitorRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	InquisitorRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
