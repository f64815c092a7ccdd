#ifndef QUORVAINE_CHARACTERS_ASHDALE_H
#define QUORVAINE_CHARACTERS_ASHDALE_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Ashdale's short conversations: two gates on the safe he watches, then either the evidence
// he is shown or his introduction (once) and his greeting.
class AshdaleDialogueHandler : public NpcDialogueHandler {
public:
	struct AshdaleRoomDialogueState {
		bool firstMeeting = true;           // the introduction plays at the next plain click
		bool safeLookCommentPlayed = false; // the line on the first look at the safe has played
	};

	AshdaleDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	AshdaleRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
