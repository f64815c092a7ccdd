#ifndef QUORVAINE_CHARACTERS_TAMSK_H
#define QUORVAINE_CHARACTERS_TAMSK_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Tamsk deals over his button, the blackmail evidence and the gas can (which he takes for a
// lodge application), reacts to photographs, remarks once on each story event and answers
// keywords.
class TamskDialogueHandler : public NpcDialogueHandler {
public:
	struct TamskRoomDialogueState {
		bool firstMeetingPending = true;
		bool pcAsideUnlocked = false;
		bool evidenceRemarkMade = false;
		bool midgameRemarkMade = false;
		bool day5RemarkMade = false;
		bool tvStationRemarkMade = false;
	};

	TamskDialogueHandler() {}
	~TamskDialogueHandler() override {}

	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const TamskRoomDialogueState &getState() const { return state; }
	TamskRoomDialogueState &getState() { return state; }

private:
	Common::Error handlePresentedObject(DialogueRuntime &runtime, const Common::String &object,
	                                    DialogueSharedState &shared);
	Common::Error talk(DialogueRuntime &runtime, DialogueSharedState &shared);

	TamskRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
