#ifndef QUORVAINE_CHARACTERS_CRANDLE_H
#define QUORVAINE_CHARACTERS_CRANDLE_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Crandle: a three-stage greeting, his reactions to the evidence (the blackmail papers and the
// deed end in the same scene), the magazine he takes while the sheriff sits in the diner, and
// his keyword topics.
class CrandleDialogueHandler : public NpcDialogueHandler {
public:
	struct CrandleRoomDialogueState {
		Common::String topicText;
		int topicSlot = -1;
		bool firstMeeting = true;
		bool secondMeetingPending = false;
		bool rosaMidgameCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
	};

	void resetState() override { state = CrandleRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	CrandleRoomDialogueState state;

private:
	Common::Error playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
	Common::Error playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
	                           DialogueSharedState &shared);
	Common::Error playMagazineScene(DialogueRuntime &runtime);
};

} // End of namespace Quorvaine

#endif
