#ifndef QUORVAINE_CHARACTERS_DAD_H
#define QUORVAINE_CHARACTERS_DAD_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The player's dad: a long first meeting, the exchange of the butcher's meat permission, a few
// reactions to evidence, the typed keyword "Lodge" and a scene of his own while the script's
// "TAKING_BONDAGE" holds.
class DadDialogueHandler : public NpcDialogueHandler {
public:
	struct DadRoomDialogueState {
		bool firstMeetingPending = true;
		bool reservedFlag = false; // kept and saved; nothing reads it
	};

	DadDialogueHandler() {}
	~DadDialogueHandler() override {}

	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const DadRoomDialogueState &getState() const { return state; }
	DadRoomDialogueState &getState() { return state; }

	// The two-option menu of the first meeting: the game's own response line on the releases
	// that carry it, otherwise the built-in English text.
	static Common::String buildOfferMenuText(const DialogueRuntime &runtime);

private:
	DadRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
