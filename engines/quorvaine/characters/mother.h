#ifndef QUORVAINE_CHARACTERS_MOTHER_H
#define QUORVAINE_CHARACTERS_MOTHER_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The mother's one scene (two movies and a menu), played once per game; afterwards she is
// silent.
class MotherDialogueHandler : public NpcDialogueHandler {
public:
	struct MotherRoomDialogueState {
		bool firstMeeting = true; // the scene has not played yet
	};

	MotherDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	MotherRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
