#ifndef QUORVAINE_CHARACTERS_TOBBLE_H
#define QUORVAINE_CHARACTERS_TOBBLE_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Tobble takes the daily newspaper and trades his broom key for the sneakers; he has no
// keyword topics, only fixed exchanges and menus.
class TobbleDialogueHandler : public NpcDialogueHandler {
public:
	struct TobbleRoomDialogueState {
		bool firstMeeting = true;
		bool paperPreludePlayed = false;
	};

	void resetState() override { state = TobbleRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	Common::Error playPaperHandoffPreludeIfNeeded(DialogueRuntime &runtime);
	Common::Error runSneakersOfferMenu(DialogueRuntime &runtime);
	Common::Error runTobbleSneakersPrompt(DialogueRuntime &runtime, int responseLineId);
	Common::Error playTobbleNoItemFallback(DialogueRuntime &runtime);

	TobbleRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
