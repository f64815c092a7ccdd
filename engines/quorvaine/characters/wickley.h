#ifndef QUORVAINE_CHARACTERS_WICKLEY_H
#define QUORVAINE_CHARACTERS_WICKLEY_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Wickley, with Drummel at his side: answers to every kind of evidence, an introduction, six
// one-time remarks and the keyword topics.
class WickleyDialogueHandler : public NpcDialogueHandler {
public:
	// The field order is the save format.
	struct WickleyRoomDialogueState {
		bool firstMeeting = true;
		bool rosaMidgameCommentPlayed = false;
		bool scratchedPibbleCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool dinerBurnedCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
	};

	WickleyDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	WickleyRoomDialogueState state;

private:
	Common::Error reactToObject(DialogueRuntime &runtime, const Common::String &presentedObject,
	                            DialogueSharedState &shared);
	Common::Error keywordLoop(DialogueRuntime &runtime, Common::String &topicText, int &topicSlot);
};

} // End of namespace Quorvaine

#endif
