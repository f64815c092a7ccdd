#ifndef QUORVAINE_CHARACTERS_DRUMMEL_H
#define QUORVAINE_CHARACTERS_DRUMMEL_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Drummel: evidence, an introduction, five one-time remarks and a small keyword menu.
class DrummelDialogueHandler : public NpcDialogueHandler {
public:
	// The field order is the save format.
	struct DrummelRoomDialogueState {
		bool firstMeeting = true;
		bool rosaMidgameCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool clothTakenCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
	};

	DrummelDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	DrummelRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
