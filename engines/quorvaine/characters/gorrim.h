#ifndef QUORVAINE_CHARACTERS_GORRIM_H
#define QUORVAINE_CHARACTERS_GORRIM_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Gorrim: evidence, the quarter and the reward money, a greeting, a question on the early days
// and a chain of one-time remarks on the story; he has no keyword menu.
class GorrimDialogueHandler : public NpcDialogueHandler {
public:
	// The field order is the save format.
	struct GorrimRoomDialogueState {
		bool firstMeeting = true;
		bool rosaMidgameCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool pibbleScratchedCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool clothTakenCommentPlayed = false;
		bool dinerBurnedCommentPlayed = false;
		bool jailEscapeCommentPlayed = false;
		bool remainsForLodgeCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool butcherDeathCommentPlayed = false;
		bool quillanDeathCommentPlayed = false;
		bool tobbleDeathCommentPlayed = false;
		bool sibbaFoundDeadCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
	};

	GorrimDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	GorrimRoomDialogueState state;

private:
	Common::Error reactToObject(DialogueRuntime &runtime, const Common::String &presentedObject,
	                            DialogueSharedState &shared);
	Common::Error greet(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error commentOnEvents(DialogueRuntime &runtime, DialogueSharedState &shared);
};

} // End of namespace Quorvaine

#endif
