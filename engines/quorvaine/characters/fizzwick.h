#ifndef QUORVAINE_CHARACTERS_FIZZWICK_H
#define QUORVAINE_CHARACTERS_FIZZWICK_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Fizzwick: his answer to the player reaching for the light, a refusal of every presented
// object, and otherwise an introduction with four movies (once), a day greeting and his
// keyword topics.
class FizzwickDialogueHandler : public NpcDialogueHandler {
public:
	// Field order is the saved order.
	struct FizzwickRoomDialogueState {
		bool firstMeeting = true;
		bool introductionPlayed = false;
		int lastGreetingDay = -1;
		Common::String topicText; // saved with the game; the conversation keeps its own list
		int topicSlot = -1;
	};

	FizzwickDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	FizzwickRoomDialogueState &getState() { return state; }

private:
	Common::Error introduction(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
	Common::Error keywordLoop(DialogueRuntime &runtime, const DialogueTopicBuffer &topics);

	FizzwickRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
