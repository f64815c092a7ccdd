#ifndef QUORVAINE_CHARACTERS_MRS_FENSBY_H
#define QUORVAINE_CHARACTERS_MRS_FENSBY_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Mrs Fensby: whether the player may see Rosalind, her remarks on the story, the death in her
// chair, and after Rosalind's death one short exchange per click that depends on the room.
class MrsFensbyDialogueHandler : public NpcDialogueHandler {
public:
	struct MrsFensbyRoomDialogueState {
		bool firstMeeting = true;
		bool permissionMenuPending = false;
		bool remainsForLodgeCommentPlayed = false;
		bool sergeantInviteCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool dinerBurnedCommentPlayed = false;
	};

	MrsFensbyDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	MrsFensbyRoomDialogueState state;

private:
	Common::Error reactToObject(DialogueRuntime &runtime, const Common::String &presentedObject,
	                            DialogueSharedState &shared);
	Common::Error afterRosalindsDeath(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error greet(DialogueRuntime &runtime, const DialogueTopicBuffer &topics);
	// Plays the event comments; sets `ended` when one of them ended the conversation.
	Common::Error commentOnEvents(DialogueRuntime &runtime, DialogueSharedState &shared, bool &ended);
	Common::Error keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
};

} // End of namespace Quorvaine

#endif
