#ifndef QUORVAINE_CHARACTERS_ROSALIND_H
#define QUORVAINE_CHARACTERS_ROSALIND_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Rosalind: three meetings over the story days (the last a quarrel after which the player may
// leave her), her answers to evidence, one-time comments on the story and her keyword topics.
class RosalindDialogueHandler : public NpcDialogueHandler {
public:
	// Field order is the saved order.
	struct RosalindRoomDialogueState {
		bool firstMeeting = true;
		int firstMeetingDay = 0;
		bool secondMeetingPending = true;
		int secondMeetingDay = 0;
		bool clothSecondAnswerChosen = false; // recorded and saved only
		bool groupTopicHeard = false;
		bool thirdMeetingPending = true;
		int thirdMeetingDay = 0; // recorded and saved only
		bool scratchedPibbleCommentPlayed = false;
		bool clothTakenCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool dinerBurnedCommentPlayed = false;
		bool dinerSibbaAliveCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool jailEscapeCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool sibbaFoundCommentPlayed = false;
		Common::String topicText; // emptied at the start of every conversation
		int topicSlot = -1;
	};

	RosalindDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	RosalindRoomDialogueState &getState() { return state; }

private:
	// The outcome of a step that may end the whole conversation early.
	enum StepOutcome { kGoOn, kEnd };

	Common::Error evidence(DialogueRuntime &runtime, const Common::String &object, DialogueSharedState &shared);
	Common::Error greeting(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics,
	                       StepOutcome &flow);
	Common::Error comments(DialogueRuntime &runtime, DialogueSharedState &shared, StepOutcome &flow);
	Common::Error tvStationComment(DialogueRuntime &runtime, StepOutcome &flow);
	Common::Error pibbleComment(DialogueRuntime &runtime);
	Common::Error dinerComment(DialogueRuntime &runtime);
	Common::Error kidnapComment(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error sibbaFoundComment(DialogueRuntime &runtime, DialogueSharedState &shared, StepOutcome &flow);
	Common::Error keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
	Common::Error topic741(DialogueRuntime &runtime, const DialogueTopicBuffer &topics);
	void blankScreen(DialogueRuntime &runtime);

	RosalindRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
