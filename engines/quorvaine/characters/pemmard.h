#ifndef QUORVAINE_CHARACTERS_PEMMARD_H
#define QUORVAINE_CHARACTERS_PEMMARD_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Pemmard: one scene in the lodge (with the Grand Muck, who does not survive it); elsewhere his
// reactions to evidence, his lodge question, his remarks on the news and his topics, until the
// photo of him with Oakhurst makes him end the acquaintance or talk only under pressure.
class PemmardDialogueHandler : public NpcDialogueHandler {
public:
	struct PemmardRoomDialogueState {
		bool firstMeeting = true;
		bool gasCanPending = false;
		bool lodgeMenuReached = false;
		bool conversationClosed = false;
		bool refusesWithoutEvidence = false;
		bool rosaMidgameCommented = false;
		bool dayFiveCommented = false;
		bool pibbleScratchedCommented = false;
		bool barberPoleCommented = false;
		bool sibbaKidnappedCommented = false;
		bool sibbaFoundAliveCommented = false;
		bool sibbaFoundDeadCommented = false;
		bool dinerBurnedCommented = false;
		bool photoConfrontationDone = false;
		Common::String topicText;
		int topicSlot = -1;
	};

	void resetState() override { state = PemmardRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	PemmardRoomDialogueState state;

private:
	Common::Error playLodgeScene(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error playLodgeQuestion(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared, bool &ended);
};

} // End of namespace Quorvaine

#endif
