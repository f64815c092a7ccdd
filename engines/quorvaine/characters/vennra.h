#ifndef QUORVAINE_CHARACTERS_VENNRA_H
#define QUORVAINE_CHARACTERS_VENNRA_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Vennra's conversations: two story events that pre-empt everything, the evidence and the
// purse she is shown, the reward for bringing Sibba back, her one-time remarks and her keyword
// topics. What she is shown reaches the sheriff through the shared conversation facts.
class VennraDialogueHandler : public NpcDialogueHandler {
public:
	static const uint kRemarkCount = 7;
	// Remarks: [0] the fifth day, [1] the scratched pibble, [2] the barber pole, [3] the bolt of
	// cloth, [4] the jail escape, [5] the TV station fire, [6] Sibba found dead.
	struct VennraRoomDialogueState {
		bool introPending = true;     // the first greeting is still due
		bool purseHandedOver = false; // the purse has been handed over (and the reward paid)
		bool remarkMade[kRemarkCount];

		VennraRoomDialogueState() {
			for (uint i = 0; i < kRemarkCount; i++)
				remarkMade[i] = false;
		}
	};

	VennraDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	VennraRoomDialogueState state;

private:
	Common::Error answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
	                            const Common::String &keyword, const DialogueTopicBuffer &topics, bool &ended);
};

} // End of namespace Quorvaine

#endif
