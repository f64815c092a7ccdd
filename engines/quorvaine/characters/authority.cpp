#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

#include "quorvaine/script/script.h"

namespace Quorvaine {

// The town authority (also filed as "AUTHORITY2"): one or two fixed lines chosen by three story
// flags. He pays no attention to presented objects.
class AuthorityDialogueHandler : public NpcDialogueHandler {
public:
	AuthorityDialogueHandler() {}
	~AuthorityDialogueHandler() override {}

	void resetState() override {}

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		(void)shared;
		const Script &script = runtime.startupScript();
		if (script.getFlagValue("STOP_AUTHOR_TALK"))
			return Common::Error(Common::kNoError);
		const bool defeated = script.getFlagValue("IF_YOU_EAT_THE_FOOD_AND_DEFEAT_THE_ENEMIES");
		if (script.getFlagValue("IF_DON_T_EAT_THE_FOOD")) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(14738, "AUTHORITY"));
			if (defeated)
				return runtime.playDialogueLine(14747, "AUTHORITY");
			return Common::Error(Common::kNoError);
		}
		return runtime.playDialogueLine(defeated ? 14747 : 14730, "AUTHORITY");
	}
};

NpcDialogueHandler *createAuthorityDialogueHandler() {
	return new AuthorityDialogueHandler();
}

} // End of namespace Quorvaine
