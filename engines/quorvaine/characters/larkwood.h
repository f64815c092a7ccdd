#ifndef QUORVAINE_CHARACTERS_LARKWOOD_H
#define QUORVAINE_CHARACTERS_LARKWOOD_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Larkwood guards Pibble and the manhole; he reacts to evidence, remarks on the news and answers
// his topics until a keyword he does not know ends the talk.
class LarkwoodDialogueHandler : public NpcDialogueHandler {
public:
	struct LarkwoodRoomDialogueState {
		bool firstMeeting = true;
		bool scratchAttemptCommentPlayed = false;
		bool scratchedPibbleCommentPlayed = false;
		bool rosaMidgameCommentPlayed = false;
		bool clothTakenCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool sibbaFoundAliveCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool dinerBurnedCommentPlayed = false;
		bool jailEscapeCommentPlayed = false;
		bool remainsForLodgeCommentPlayed = false;
		Common::String topicText;
		int topicSlot = -1;
	};

	void resetState() override { state = LarkwoodRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	LarkwoodRoomDialogueState state;

private:
	Common::Error playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
	                           DialogueSharedState &shared);
	Common::Error playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
	Common::Error playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
};

} // End of namespace Quorvaine

#endif
