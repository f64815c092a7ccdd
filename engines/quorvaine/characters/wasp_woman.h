#ifndef QUORVAINE_CHARACTERS_WASP_WOMAN_H
#define QUORVAINE_CHARACTERS_WASP_WOMAN_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The wasp woman: answers to three kinds of evidence, an introduction and her keyword topics.
class WaspWomanDialogueHandler : public NpcDialogueHandler {
public:
	// The field order is the save format.
	struct WaspWomanRoomDialogueState {
		bool firstMeeting = true;
		// The response line last put into the topic list; saved, never read back.
		int topicLineId = 768;
	};

	WaspWomanDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	WaspWomanRoomDialogueState state;

private:
	void assignTopicList(DialogueRuntime &runtime, Common::String &text, int &slot, int lineId);
};

} // End of namespace Quorvaine

#endif
