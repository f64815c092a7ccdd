/*
 * Runs the sergeant's conversations and moves the lodge story on with them. A call looks first at
 * the presented object and otherwise at the story flags, from the latest stage back to the
 * earliest, and then runs a single branch. The branch records its progress, plays fixed line
 * tables and answer menus, and changes objects, characters, flags or the day. Progress that
 * belongs to the sergeant is kept in `state` and saved, while facts meant for other conversations
 * go into the shared state.
 */
#include "quorvaine/characters/sergeant.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSergeant = "SERGEANT";

const Common::Error kDone = Common::Error(Common::kNoError);

// Each row holds a line id, its speaker and a variant, and the rows play from first to last.
const DialogueLineEntry kIntroduction[] = {
	{ 16703, kSergeant, 2 }, { 16708, "PC", 0 }, { 16709, kSergeant, 0 }, { 16710, "PC", 0 }, { 16712, kSergeant, 2 },
};
const DialogueLineEntry kIntroAccepted[] = {
	{ 16744, kSergeant, 1 }, { 16748, "PC", 0 }, { 16752, kSergeant, 1 },
};
const DialogueLineEntry kIntroOther[] = {
	{ 16776, kSergeant, 0 }, { 16782, "PC", 0 }, { 16786, kSergeant, 0 },
};
const DialogueLineEntry kBriefing[] = {
	{ 16859, kSergeant, 0 }, { 16866, "PC", 0 }, { 16870, kSergeant, 0 }, { 16876, "PC", 2 },
	{ 16880, kSergeant, 0 }, { 16886, "PC", 0 }, { 16890, kSergeant, 0 },
};
// The last three rows of the briefing, for a player who has heard it.
const DialogueLineEntry *const kBriefingTail = kBriefing + 4;
const uint kBriefingTailCount = 3;
const DialogueLineEntry kBriefingRefused[] = {
	{ 16897, kSergeant, 3 }, { 16898, kSergeant, 3 }, { 16899, kSergeant, 2 },
};
const DialogueLineEntry kFirstTaskAnswer2[] = {
	{ 16943, kSergeant, 2 }, { 16953, kSergeant, 3 },
};
const DialogueLineEntry kBoltOfCloth[] = {
	{ 16961, kSergeant, 1 }, { 16965, kSergeant, 1 }, { 16978, kSergeant, 0 },
};
const DialogueLineEntry kDinerClosing[] = {
	{ 17129, kSergeant, 0 }, { 17135, "PC", 0 }, { 17139, kSergeant, 0 },
};
const DialogueLineEntry kInvitation[] = {
	{ 17157, "PC", 0 }, { 17161, kSergeant, 2 },
};
const DialogueLineEntry kRemainsFirst[] = {
	{ 17215, kSergeant, 0 }, { 17220, "PC", 2 }, { 17224, kSergeant, 0 }, { 17231, "PC", 0 }, { 17235, kSergeant, 1 },
};
const DialogueLineEntry kRemainsSecond[] = {
	{ 17256, kSergeant, 0 }, { 17266, "PC", 2 }, { 17270, kSergeant, 0 }, { 17281, "PC", 2 }, { 17285, kSergeant, 0 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kSergeant, variant);
}

// Runs a two-answer menu: answer 1 or 2 plays its line, anything else plays nothing.
Common::Error answerMenu(const DialogueRuntime &rt, int menu, int line1, int variant1, int line2, int variant2,
                         int &choice) {
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(menu, choice));
	if (choice == 1)
		return say(rt, line1, variant1);
	if (choice == 2)
		return say(rt, line2, variant2);
	return kDone;
}

// Puts an object back where the town script first placed it, then shows or hides it in `room`.
void resetObjectAndSetVisible(const DialogueRuntime &rt, const char *room, const char *object, bool visible) {
	Script &script = rt.startupScript();
	script.resetRuntimeObjectToInitialState(object);
	// Visibility is set after the reset, so it holds whatever the initial state says about it.
	script.setRuntimeObjectVisible(room, object, visible);
}

// An object the player hands over: it leaves the inventory for its first place.
void resetObjectInRah(const DialogueRuntime &rt, const char *object, bool visible) {
	// The branches here pass false, so an object that has been handed over is no longer to be seen
	// in the room.
	resetObjectAndSetVisible(rt, "RAH", object, visible);
}

bool hasVisibleInventoryObject(const DialogueRuntime &rt, const char *name) {
	return carriesVisibleObject(rt.startupScript(), name);
}

// The action gives no status back, so this reports success in every case. It exists to let a
// branch end on an action in one return statement.
Common::Error runActionTag(const DialogueRuntime &rt, const char *tag) {
	rt.executeAndQueueAction(tag);
	return kDone;
}

// Marks the result as changed only when the script reports that the call had an effect, then hands
// the result to the runtime either way.
void finalizeNpcDeathAndQueue(const DialogueRuntime &rt, const char *npc) {
	InteractionResult result;
	if (rt.startupScript().finalizeRuntimeNpcDeathOrMonsterfy(npc, 2, false, -1, 2147483647))
		result.stateChanged = true;
	rt.queueDialogueInteractionIfNeeded(result);
}

} // End of anonymous namespace

// A fresh struct takes every field back to its default of false, so a field added later is reset
// without a change here.
void SergeantDialogueHandler::resetState() {
	state = SergeantRoomDialogueState();
}

// The same calls serve loading and saving, so their order is the layout of the saved data. A field
// moved or inserted in the middle would make the values of existing saves land in the wrong
// fields.
void SergeantDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.introductionPlayed);
	syncDialogueBool(s, state.applicationStageReached);
	syncDialogueBool(s, state.applicationBriefingHeard);
	syncDialogueBool(s, state.dayThreeStarted);
	syncDialogueBool(s, state.boltOfClothStageReached);
	syncDialogueBool(s, state.barberPoleStageReached);
	syncDialogueBool(s, state.dinerStageReached);
	syncDialogueBool(s, state.invitationStageReached);
	syncDialogueBool(s, state.remainsStageReached);
	syncDialogueBool(s, state.firstTaskCompleted);
	syncDialogueBool(s, state.dayFiveExitPlayed);
}

// The copy goes one way and only replaces a zero, so running it again changes nothing.
void SergeantDialogueHandler::migrateSharedState(DialogueSharedState &shared) {
	// Saves from before the shared first-task fact existed know it only from the sergeant.
	if (sharedValue(shared, kSharedLodgeFirstTaskCompleted) == 0 && state.firstTaskCompleted)
		sharedValue(shared, kSharedLodgeFirstTaskCompleted) = 1;
}

// Stages are cumulative: a later one implies all those before it, even if the player skipped their
// conversations. With `stages` 5 the fields from introductionPlayed to boltOfClothStageReached
// become true and the other four keep their values. Nothing is ever cleared here.
// firstTaskCompleted and dayFiveExitPlayed are not stages in this sense and are left out of the
// list.
void SergeantDialogueHandler::markStages(DialogueSharedState &shared, uint stages, bool unlockTopicRemark) {
	bool *const fields[] = {
		&state.introductionPlayed, &state.applicationStageReached, &state.applicationBriefingHeard,
		&state.dayThreeStarted, &state.boltOfClothStageReached, &state.barberPoleStageReached,
		&state.dinerStageReached, &state.invitationStageReached, &state.remainsStageReached,
	};
	// This remark is unlocked at every stage, the introduction included; only the topic remark
	// depends on the argument.
	sharedFlag(shared, kSharedRosalindMeetingRemarkUnlocked) = true;
	if (unlockTopicRemark)
		sharedFlag(shared, kSharedRosalindTopicRemarkUnlocked) = true;
	// The second condition keeps a count above nine from running off the list. The order of
	// `fields` gives the stage numbers their meaning, so it must agree with the counts that the
	// branches pass.
	for (uint i = 0; i < stages && i < ARRAYSIZE(fields); i++)
		*fields[i] = true;
}

// An extra line that closes a conversation on the fifth day, heard once per game because the field
// is saved. The field is set before the line plays, so a failure during playback doesn't bring the
// line back.
Common::Error SergeantDialogueHandler::runDay5ExitIfNeeded(DialogueRuntime &rt) {
	if (!rt.startupScript().getFlagValue("DAY_5") || state.dayFiveExitPlayed)
		return kDone;
	state.dayFiveExitPlayed = true;
	return say(rt, 17188, 1);
}

Common::Error SergeantDialogueHandler::runIntroOrReminderBranch(DialogueRuntime &rt, DialogueSharedState &shared) {
	int choice = 0;
	if (!state.introductionPlayed) {
		// Marked before any line plays, so the next conversation without an object or a later
		// story flag gets the reminder, whatever the player answers here.
		markStages(shared, 1, false);
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroduction));
		QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 695, 16723, 0, 16727, 1, choice));
		QUORVAINE_DIALOGUE_TRY(say(rt, 16733, 0));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(696, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroAccepted));
			QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 697, 16764, 0, 16770, 2, choice));
		} else {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroOther));
		}
		return runDay5ExitIfNeeded(rt);
	}
	// The reminder marks no shared remark.
	state.introductionPlayed = true;
	QUORVAINE_DIALOGUE_TRY(say(rt, 16812, 0));
	// The player speaks this line only while the application form is not yet in hand.
	if (!rt.startupScript().getFlagValue("HAVE_LODGE_APP"))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(16816, "PC", 0));
	QUORVAINE_DIALOGUE_TRY(say(rt, 16820, 3));
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(699, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 16831, 2));
		state.applicationStageReached = true;
	} else if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 16836, 0));
	}
	return runDay5ExitIfNeeded(rt);
}

// The first visit ends the day, and the briefing waits for a later one. After it has been heard in
// full, further visits repeat just its tail.
Common::Error SergeantDialogueHandler::handleCompletedApplicationBranch(DialogueRuntime &rt,
                                                                        DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	markStages(shared, 2, true);
	resetObjectInRah(rt, "COMPLETED_LODGE_APPLICATION", false);
	// QUEST_1 tells the first visit from the later ones. It is set only after both lines have
	// played, and the branch returns without the day-five line because the action for the second
	// day follows.
	if (!script.getFlagValue("QUEST_1")) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 16845, 1));
		QUORVAINE_DIALOGUE_TRY(say(rt, 17042, 0));
		script.setRuntimeFlagValue("QUEST_1", true);
		return runActionTag(rt, "GO_DAY_2");
	}
	// Only answer 1 counts as having heard the briefing. After any other result the field is still
	// false and the menu comes up again next time.
	if (!state.applicationBriefingHeard) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 16850, 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(694, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kBriefing));
			state.applicationBriefingHeard = true;
		} else if (choice == 2) {
			// He will brief the player again next time.
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kBriefingRefused));
			state.applicationBriefingHeard = false;
		}
		return runDay5ExitIfNeeded(rt);
	}
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueEntrySequence(kBriefingTail, kBriefingTailCount));
	return runDay5ExitIfNeeded(rt);
}

// Sets its fields by hand instead of calling markStages, because a count of 4 would also set
// dayThreeStarted. The test further down would then fail and the third day would never start from
// here.
Common::Error SergeantDialogueHandler::handleCompletedFirstTaskBranch(DialogueRuntime &rt,
                                                                      DialogueSharedState &shared) {
	sharedFlag(shared, kSharedRosalindMeetingRemarkUnlocked) = true;
	sharedFlag(shared, kSharedRosalindTopicRemarkUnlocked) = true;
	sharedValue(shared, kSharedLodgeFirstTaskCompleted) = 1;
	state.introductionPlayed = true;
	state.applicationStageReached = true;
	state.applicationBriefingHeard = true;
	state.firstTaskCompleted = true;
	QUORVAINE_DIALOGUE_TRY(say(rt, 16909, 1));
	QUORVAINE_DIALOGUE_TRY(say(rt, 16926, 0));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(692, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(say(rt, 16938, 0));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFirstTaskAnswer2));
	// The third day starts once, and not at all when a later stage came first.
	if (!state.dayThreeStarted) {
		// A later branch sets this field through markStages, with 5 stages or more, which is how
		// it keeps the day from being turned back to the third.
		state.dayThreeStarted = true;
		runActionTag(rt, "GO_DAY_3");
	}
	return runDay5ExitIfNeeded(rt);
}

// Taking the cloth gives out the barber pole task and settles the fate of three characters. Both
// answers have the same consequences.
Common::Error SergeantDialogueHandler::handleBoltClothBranch(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	markStages(shared, 5, true);
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kBoltOfCloth));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 691, 16990, 1, 16998, 1, choice));
	resetObjectInRah(rt, "BOLTCLTH", false);
	script.setRuntimeFlagValue("FIREMEN_SUICIDE", true);
	script.setRuntimeFlagValue("ASSIGNED_POLE_TASK", true);
	finalizeNpcDeathAndQueue(rt, "FIZZWICK");
	finalizeNpcDeathAndQueue(rt, "NUDE_MAN");
	finalizeNpcDeathAndQueue(rt, "FIREMAN2");
	return runDay5ExitIfNeeded(rt);
}

Common::Error SergeantDialogueHandler::handleBarberPoleBranch(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	markStages(shared, 6, true);
	resetObjectInRah(rt, "BARBER_POLE", false);
	script.setRuntimeFlagValue("ASSIGNED_DNA_TASK", true);
	QUORVAINE_DIALOGUE_TRY(say(rt, 17007, 1));
	QUORVAINE_DIALOGUE_TRY(say(rt, 17012, 0));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 689, 17025, 0, 17033, 0, choice));
	QUORVAINE_DIALOGUE_TRY(say(rt, 17037, 0));
	QUORVAINE_DIALOGUE_TRY(say(rt, 17049, 0));
	// The variable still holds the answer to menu 689, so it is cleared before the next menu.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(690, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 17060, 3));
		// The follow-up needs both answer 1 and a killing by the player.
		if (script.getFlagValue("PC_KILLED_ANYONE"))
			QUORVAINE_DIALOGUE_TRY(say(rt, 17064, 0));
	} else if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 17069, 0));
	}
	return runDay5ExitIfNeeded(rt);
}

// The world is changed before the film and the lines, so the flags already stand while they play.
Common::Error SergeantDialogueHandler::handleInviteBranch(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	markStages(shared, 8, true);
	resetObjectAndSetVisible(rt, "ST_BEDRM", "ROSISKULL", true);
	resetObjectInRah(rt, "INVITE", false);
	// The invitation has just left the inventory, so this flag is what leads later conversations
	// back to this branch.
	script.setRuntimeFlagValue("TAKEN_INVITE_TO_SERGEANT", true);
	script.setRuntimeFlagValue("NEED_REMAINS_FOR_LODGE", true);
	script.setRuntimeNpcState("ORRICK_ST_BEDRM", false, false);
	script.setRuntimeNpcState("MRS_FENSBY_ST_BEDRM", false, false);
	script.setRuntimeNpcState("MRS_FENSBY", true, true);
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C149.FST"));
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kInvitation));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 686, 17172, 2, 17177, 2, choice));
	QUORVAINE_DIALOGUE_TRY(say(rt, 17181, 0));
	return runDay5ExitIfNeeded(rt);
}

// The last stage. It ends in a room restart instead of the day-five line, and the restart is
// queued only after the film and the disc prompt.
Common::Error SergeantDialogueHandler::handleRemainsBranch(DialogueRuntime &rt, DialogueSharedState &shared) {
	markStages(shared, 9, true);
	resetObjectInRah(rt, "REMAINS", false);
	QUORVAINE_DIALOGUE_TRY(say(rt, 17203, 1));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C150.FST"));
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kRemainsFirst));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(answerMenu(rt, 685, 17247, 3, 17252, 0, choice));
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kRemainsSecond));
	QUORVAINE_DIALOGUE_TRY(rt.clearScreenToBlack());
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C076.FST"));
	QUORVAINE_DIALOGUE_TRY(rt.showCdChangePrompt(3));
	// The game goes on from the start of the third disc.
	InteractionResult restart;
	restart.restartRoom = true;
	restart.restartEntrance = "START";
	rt.queueDialogueInteractionIfNeeded(restart);
	return kDone;
}

Common::Error SergeantDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	// A presented object overrides the story flags, so showing BOLTCLTH runs the cloth branch even
	// when a later stage has been reached. An object he doesn't know gets one line and changes no
	// state.
	if (!presentedObject.empty()) {
		if (presentedObject.equalsIgnoreCase("BARBER_POLE"))
			return handleBarberPoleBranch(runtime, shared);
		if (presentedObject.equalsIgnoreCase("BOLTCLTH"))
			return handleBoltClothBranch(runtime, shared);
		if (presentedObject.equalsIgnoreCase("COMPLETED_LODGE_APPLICATION"))
			return handleCompletedApplicationBranch(runtime, shared);
		if (presentedObject.equalsIgnoreCase("INVITE"))
			return handleInviteBranch(runtime, shared);
		if (presentedObject.equalsIgnoreCase("REMAINS"))
			return handleRemainsBranch(runtime, shared);
		return say(runtime, 17146, 0);
	}

	// Flags of earlier stages may still be set, so the tests must run from latest to earliest.
	// With BOLT_OF_CLOTH_TAKEN and BARBER_POLE_STOLEN both set, the pole branch runs.
	Script &script = runtime.startupScript();
	// The most advanced stage reached decides.
	if (script.getFlagValue("GOT_REMAINS_FOR_LODGE"))
		return handleRemainsBranch(runtime, shared);
	if (script.getFlagValue("ROSALIND_IS_DEAD") &&
	    (hasVisibleInventoryObject(runtime, "INVITE") || script.getFlagValue("TAKEN_INVITE_TO_SERGEANT")))
		return handleInviteBranch(runtime, shared);
	if (script.getFlagValue("DINER_BURNED")) {
		markStages(shared, 7, true);
		QUORVAINE_DIALOGUE_TRY(say(runtime, 17077, 1));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 17081, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(answerMenu(runtime, 687, 17093, 0, 17099, 0, choice));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 17106, 1));
		QUORVAINE_DIALOGUE_TRY(answerMenu(runtime, 688, 17118, 2, 17123, 0, choice));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDinerClosing));
		// Places the invitation that the next stage needs. Until the player carries it, a
		// conversation without an object comes back to this branch and places it again.
		resetObjectAndSetVisible(runtime, "ST_BEDRM", "INVITE", true);
		resetObjectAndSetVisible(runtime, "ST_BEDRM", "ROSISKULL", true);
		script.setRuntimeNpcState("ORRICK_ST_BEDRM", true, true);
		script.setRuntimeFlagValue("ROSALIND_IS_DEAD", true);
		script.setRuntimeFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE", true);
		return runDay5ExitIfNeeded(runtime);
	}
	if (script.getFlagValue("BARBER_POLE_STOLEN"))
		return handleBarberPoleBranch(runtime, shared);
	if (script.getFlagValue("BOLT_OF_CLOTH_TAKEN"))
		return handleBoltClothBranch(runtime, shared);
	if (script.getFlagValue("SCRATCHED_PIBBLE"))
		return handleCompletedFirstTaskBranch(runtime, shared);
	if (script.getFlagValue("HAVE_COMPLETED_LODGE_APP"))
		return handleCompletedApplicationBranch(runtime, shared);
	return runIntroOrReminderBranch(runtime, shared);
}

// The caller receives a newly allocated handler, and no pointer to it is kept here.
NpcDialogueHandler *createSergeantDialogueHandler() {
	return new SergeantDialogueHandler();
}

} // End of namespace Quorvaine
