/*
 * Plays a daytime line, the night introduction with its menus, or the short exchange for later
 * nights, chosen from the script's DAY_FLAG and the one saved field.
 */
#include "quorvaine/characters/nude_man.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kNudeMan = "NUDE_MAN";

const DialogueLineEntry kLaterNights[] = {
	{ 1617, "PC", 0 },
	{ 1621, kNudeMan, 0 },
	{ 12387, "PC", 0 },
	{ 1576, kNudeMan, 0 },
};

const DialogueLineEntry kIntroduction[] = {
	{ 1542, "PC", 4 },
	{ 1546, kNudeMan, 0 },
	{ 1550, "PC", 0 },
	{ 1554, kNudeMan, 0 },
	{ 1560, "PC", 0 },
	{ 1564, kNudeMan, 0 },
};

} // namespace

// Makes the introduction available again, since firstMeeting defaults to true.
void NudeManDialogueHandler::resetState() {
	state = NudeManRoomDialogueState();
}

void NudeManDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting, 0, 0xFFFFFFFFUL);
}

Common::Error NudeManDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	(void)presentedObject;
	// Tested before firstMeeting, so a visit by day doesn't use up the introduction.
	if (runtime.startupScript().getFlagValue("DAY_FLAG"))
		return runtime.playDialogueLine(1628, kNudeMan);
	if (!state.firstMeeting)
		return runtime.playDialogueEntrySequence(kLaterNights, ARRAYSIZE(kLaterNights));

	// Used up as soon as it starts, so a broken introduction is not replayed.
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueEntrySequence(kIntroduction, ARRAYSIZE(kIntroduction)));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(605, choice));
	// Answer 2 ends the talk with 1608, answer 1 goes on below, and any other value ends it
	// without a line.
	if (choice == 2)
		return runtime.playDialogueLineWithVariant(1608, kNudeMan, 1);
	if (choice != 1)
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1576, kNudeMan, 1));
	// Menu 606 can be reached only during the introduction. If the task isn't completed by then,
	// the talk ends here, and later nights play kLaterNights instead.
	if (!sharedValueSet(shared, kSharedLodgeFirstTaskCompleted))
		return Common::Error(Common::kNoError);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(1580, kNudeMan));
	// The variable still holds 1 from menu 605, which would select 1590 if this menu left it
	// unchanged.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(606, choice));
	if (choice == 1)
		return runtime.playDialogueLine(1590, kNudeMan);
	if (choice == 2)
		return runtime.playDialogueLine(1599, kNudeMan);
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createNudeManDialogueHandler() {
	return new NudeManDialogueHandler();
}

} // End of namespace Quorvaine
