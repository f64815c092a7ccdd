#include "quorvaine/characters/maint_man.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

struct MaintManLine {
	const char *flag; // null: every other state
	int lineId;
	int variant;
};

// The first row whose flag is set decides. The script has no flag for a second conversation;
// the last row covers it with every other state.
const MaintManLine kLines[] = {
	{ "MAINTENANCE_MAN_FIRST_CONVERSATION", 3503, 1 },
	{ "MAINTENANCE_MAN_THIRD_CONVERSATION", 3516, 2 },
	{ "MAINTENANCE_MAN_FOURTH_CONVERSATION", 3524, 2 },
	{ nullptr, 3510, 0 },
};

} // End of anonymous namespace

Common::Error MaintManDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	(void)presentedObject;
	(void)shared;
	const Script &script = runtime.startupScript();
	const MaintManLine *line = kLines;
	while (line->flag && !script.getFlagValue(line->flag))
		line++;
	return runtime.playDialogueLineWithVariant(line->lineId, "MAINT_MAN", line->variant);
}

NpcDialogueHandler *createMaintManDialogueHandler() {
	return new MaintManDialogueHandler();
}

} // End of namespace Quorvaine
