#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"

namespace Quorvaine {

namespace {

const DialogueLineEntry kCuratorClosing[] = {
	{ 1082, "CURATOR", 0 },
	{ 1083, "CURATOR", 0 },
	{ 1095, "PC", 0 },
	{ 1099, "CURATOR", 3 }
};

} // End of anonymous namespace

// The curator always holds the same short conversation: a line, one question and a closing
// exchange. Presented objects change nothing.
class CuratorDialogueHandler : public NpcDialogueHandler {
public:
	CuratorDialogueHandler() {}
	~CuratorDialogueHandler() override {}

	void resetState() override {}

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		(void)shared;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1061, "CURATOR", 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(74, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1072, "CURATOR", 3));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1077, "CURATOR", 0));
		return playSequence(runtime, kCuratorClosing);
	}
};

NpcDialogueHandler *createCuratorDialogueHandler() {
	return new CuratorDialogueHandler();
}

} // End of namespace Quorvaine
