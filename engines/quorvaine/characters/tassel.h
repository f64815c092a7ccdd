#ifndef QUORVAINE_CHARACTERS_TASSEL_H
#define QUORVAINE_CHARACTERS_TASSEL_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Tassel: his scene outside the burned station, his answers to evidence, and the ordinary
// conversation with the autograph, the kidnapping and one fixed topic list.
class TasselDialogueHandler : public NpcDialogueHandler {
public:
	struct TasselRoomDialogueState {
		bool firstMeeting = true;
	};

	TasselDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	TasselRoomDialogueState state;

private:
	Common::Error greet(DialogueRuntime &runtime);
	Common::Error keywordLoop(DialogueRuntime &runtime);
};

} // End of namespace Quorvaine

#endif
