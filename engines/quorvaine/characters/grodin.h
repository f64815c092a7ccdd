#ifndef QUORVAINE_CHARACTERS_GRODIN_H
#define QUORVAINE_CHARACTERS_GRODIN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Grodin is dangerous: after a first meeting comes a confrontation whose first answer ends the
// game and whose second can put it off once; several keywords end the game too.
class GrodinDialogueHandler : public NpcDialogueHandler {
public:
	struct GrodinRoomDialogueState {
		bool firstMeetingPending = true;
		bool confrontationPending = false;
		bool aftermathPending = false;
		bool confrontationPostponed = false;
	};

	GrodinDialogueHandler() {}
	~GrodinDialogueHandler() override {}

	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const GrodinRoomDialogueState &getState() const { return state; }
	GrodinRoomDialogueState &getState() { return state; }

private:
	GrodinRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
