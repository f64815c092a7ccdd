#ifndef QUORVAINE_CHARACTERS_FIREMAN2_H
#define QUORVAINE_CHARACTERS_FIREMAN2_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The second fireman: like the first, but his two remark marks are saved as 32-bit integers
// (any value other than 0 counts as made).
class Fireman2DialogueHandler : public NpcDialogueHandler {
public:
	struct Fireman2RoomDialogueState {
		bool introPending = true;
		int midgameRemarkMade = 0;
		int clothRemarkMade = 0;
	};

	Fireman2DialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	Fireman2RoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
