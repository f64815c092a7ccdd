#ifndef QUORVAINE_CHARACTERS_SIBBA_H
#define QUORVAINE_CHARACTERS_SIBBA_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Sibba: the scene in the cemetery once she is found alive, one longer talk before that, and
// her reactions to the photos and the magazine; pressed too far, she calls the police.
class SibbaDialogueHandler : public NpcDialogueHandler {
public:
	struct SibbaRoomDialogueState {
		bool photoReactionPlayed = false;
		bool cemeteryScenePlayed = false;
		bool firstTalkPlayed = false;
	};

	void resetState() override { state = SibbaRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	SibbaRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
