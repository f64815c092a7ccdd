#ifndef QUORVAINE_CHARACTERS_DARK_WOMAN_H
#define QUORVAINE_CHARACTERS_DARK_WOMAN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The dark woman speaks once: a chain of up to four questions, the first answer to any of which
// ends with her last line and her death. The hand mirror is exchanged whenever it is presented.
class DarkWomanDialogueHandler : public NpcDialogueHandler {
public:
	struct DarkWomanRoomDialogueState {
		bool firstMeetingPending = true;
	};

	DarkWomanDialogueHandler() {}
	~DarkWomanDialogueHandler() override {}

	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const DarkWomanRoomDialogueState &getState() const { return state; }
	DarkWomanRoomDialogueState &getState() { return state; }

private:
	DarkWomanRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
