#ifndef QUORVAINE_CHARACTERS_MEMB_DIR_H
#define QUORVAINE_CHARACTERS_MEMB_DIR_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The membership director: a menu scene that repeats until the player has killed Pipkin, then
// one comment on the killing, then silence.
class MembDirDialogueHandler : public NpcDialogueHandler {
public:
	struct MembDirRoomDialogueState {
		bool killingCommentPlayed = false; // the comment on the killing has played
	};

	MembDirDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	MembDirRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
