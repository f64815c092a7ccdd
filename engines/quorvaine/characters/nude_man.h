#ifndef QUORVAINE_CHARACTERS_NUDE_MAN_H
#define QUORVAINE_CHARACTERS_NUDE_MAN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The nude man talks only at night: an introduction the first time (whose first answer goes
// further once the sergeant has acknowledged the first lodge task), a short exchange after.
class NudeManDialogueHandler : public NpcDialogueHandler {
public:
	struct NudeManRoomDialogueState {
		bool firstMeeting = true; // the night introduction has not started yet
	};

	NudeManDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const NudeManRoomDialogueState &getState() const { return state; }

private:
	NudeManRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
