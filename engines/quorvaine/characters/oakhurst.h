#ifndef QUORVAINE_CHARACTERS_OAKHURST_H
#define QUORVAINE_CHARACTERS_OAKHURST_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Oakhurst: the scene when he is caught with Pemmard, his answers to evidence, and the ordinary
// conversation with its one-time remarks and keyword topics.
class OakhurstDialogueHandler : public NpcDialogueHandler {
public:
	// The field order is the save format.
	struct OakhurstRoomDialogueState {
		bool firstMeeting = true;
		bool rosaMidgameCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool photoShownCommentPlayed = false;
		bool tvStationCommentPlayed = false;
	};

	OakhurstDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	OakhurstRoomDialogueState state;

private:
	Common::Error playMidgameScene(DialogueRuntime &runtime);
	Common::Error reactToObject(DialogueRuntime &runtime, const Common::String &presentedObject,
	                            DialogueSharedState &shared);
	// Plays the greeting; sets `ended` when the player chose to end the talk there.
	Common::Error greet(DialogueRuntime &runtime, const DialogueTopicBuffer &topics, bool &ended);
	Common::Error commentOnEvents(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);
};

} // End of namespace Quorvaine

#endif
