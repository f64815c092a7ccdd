#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

#include "quorvaine/script/script.h"

namespace Quorvaine {

// The cloak attendant cleans the player's clothes for five dollars: presenting the money runs
// the town script's "CLEAN_CLOTHES" tag. Talking gets one line until the clothes are clean.
class CloakAtndDialogueHandler : public NpcDialogueHandler {
public:
	CloakAtndDialogueHandler() {}
	~CloakAtndDialogueHandler() override {}

	void resetState() override {}

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)shared;
		if (!presentedObject.empty()) {
			if (presentedObject.equalsIgnoreCase("BARCASHFIVE"))
				runtime.executeAndQueueAction("CLEAN_CLOTHES");
			return Common::Error(Common::kNoError);
		}
		if (runtime.startupScript().getFlagValue("CLEANED_CLOTHES"))
			return Common::Error(Common::kNoError);
		return runtime.playDialogueLine(4198, "CLOAK_ATND");
	}
};

NpcDialogueHandler *createCloakAtndDialogueHandler() {
	return new CloakAtndDialogueHandler();
}

} // End of namespace Quorvaine
