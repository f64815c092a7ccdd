#ifndef QUORVAINE_CHARACTERS_BRUSK_H
#define QUORVAINE_CHARACTERS_BRUSK_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Brusk's conversations follow the story days: a first meeting, a return visit on the same day,
// a longer talk on a later day; then one-time remarks on the story and his keyword topics. He
// trades two photos for objects of his own.
class BruskDialogueHandler : public NpcDialogueHandler {
public:
	static const uint kRemarkCount = 6;
	// Remarks: [0] the midgame scene, [1] the TV station fire, [2] the first arrest, [3] Sibba
	// kidnapped, [4] Sibba found alive, [5] Sibba found dead.
	struct BruskRoomDialogueState {
		bool firstMeetingPending = true;
		bool met = false;              // meetingDay is valid
		bool laterTalkDone = false;    // the talk of a later day has been played
		bool laterTalkPending = false; // the talk of a later day is due on another day
		int meetingDay = 0;            // story day of the meeting that last set it
		bool remarkMade[kRemarkCount];
		Common::String topicText;
		int topicEntry = -1;

		BruskRoomDialogueState() {
			for (uint i = 0; i < kRemarkCount; i++)
				remarkMade[i] = false;
		}
	};

	BruskDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	BruskRoomDialogueState state;

private:
	Common::Error greet(const DialogueRuntime &runtime, const DialogueTopicBuffer &topics, int today, bool &spoke);
	Common::Error tellRemarks(const DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
	                            const Common::String &keyword, const DialogueTopicBuffer &topics, bool european,
	                            bool &ended);
};

} // End of namespace Quorvaine

#endif
