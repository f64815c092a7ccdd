/*
 * Plays one conversation with Gorrim as spoken lines, menus and queued script actions. A presented
 * object gets its own reaction and the conversation ends there; otherwise a greeting comes first,
 * then a question before story day 5, then the remarks on story events. Booleans in the handler's
 * state, saved with the game, keep a remark from being repeated. They are set before the line
 * plays, so a playback error does not bring the remark back.
 */
#include "quorvaine/characters/gorrim.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kGorrim = "GORRIM";

const Common::Error kDone = Common::Error(Common::kNoError);

// The deed group is not listed, so a presented TV_DEED gets the general reply 7174 and is not
// recorded as shown.
const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail,
};

const DialogueLineEntry kPhotoOfTwo[] = {
	{ 7180, kGorrim, 4 }, { 7187, "PC", 0 }, { 7191, kGorrim, 4 },
};
const DialogueLineEntry kCorpsePhoto[] = {
	{ 7198, kGorrim, 2 }, { 7202, "PC", 0 }, { 7207, kGorrim, 0 }, { 7212, "PC", 0 }, { 7216, kGorrim, 2 },
};
const DialogueLineEntry kQuarter[] = {
	{ 7076, kGorrim, 4 }, { 7084, "PC", 0 }, { 7088, kGorrim, 1 },
};
const DialogueLineEntry kIntroduction[] = {
	{ 6980, kGorrim, 1 }, { 6984, "PC", 0 }, { 6988, kGorrim, 0 }, { 6994, "PC", 0 }, { 6998, kGorrim, 1 },
};
const DialogueLineEntry kSibbaFoundDead[] = {
	{ 7466, kGorrim, 3 }, { 7475, kGorrim, 0 }, { 7482, kGorrim, 0 },
};
const DialogueLineEntry kSibbaKidnapped[] = {
	{ 7488, kGorrim, 4 }, { 7494, "PC", 0 }, { 7498, kGorrim, 0 }, { 7503, "PC", 0 }, { 7507, kGorrim, 0 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kGorrim, variant);
}

// A character without a death mark; a name the town lacks counts as marked.
bool deathMarked(const Script &script, const char *name) {
	return !script.isNamedNpcDeathTypeClear(name);
}

} // End of anonymous namespace

// Assigning a fresh struct brings back its member initialisers: firstMeeting becomes true, the
// comment booleans false.
void GorrimDialogueHandler::resetState() {
	state = GorrimRoomDialogueState();
}

// The same calls serve saving and loading, so a field moved or inserted here would make older
// saves load into the wrong booleans.
void GorrimDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.dayFiveCommentPlayed);
	syncDialogueBool(s, state.pibbleScratchedCommentPlayed);
	syncDialogueBool(s, state.barberPoleCommentPlayed);
	syncDialogueBool(s, state.clothTakenCommentPlayed);
	syncDialogueBool(s, state.dinerBurnedCommentPlayed);
	syncDialogueBool(s, state.jailEscapeCommentPlayed);
	syncDialogueBool(s, state.remainsForLodgeCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.butcherDeathCommentPlayed);
	syncDialogueBool(s, state.quillanDeathCommentPlayed);
	syncDialogueBool(s, state.tobbleDeathCommentPlayed);
	syncDialogueBool(s, state.sibbaFoundDeadCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
}

Common::Error GorrimDialogueHandler::reactToObject(DialogueRuntime &rt, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	switch (takeEvidence(rt.startupScript(), shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidencePhotoOfTwo:
		return playSequence(rt, kPhotoOfTwo);
	case kEvidenceCorpsePhoto:
		return playSequence(rt, kCorpsePhoto);
	case kEvidenceLedgers:
		return say(rt, 7222, 0);
	case kEvidenceBlackmail:
		return say(rt, 7229, 1);
	default:
		break;
	}
	if (presentedObject.equalsIgnoreCase("QUARTER")) {
		// The two actions bracket the talk: if a line fails to play, DEL_DRT_MAG is not queued
		// although GET_PRN_MAG already was.
		rt.executeAndQueueAction("GET_PRN_MAG");
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kQuarter));
		rt.executeAndQueueAction("DEL_DRT_MAG");
		return kDone;
	}
	if (presentedObject.equalsIgnoreCase("REWARD_MONEY")) {
		rt.executeAndQueueAction("USE_REWARD_AT_STORE");
		rt.executeAndQueueAction("SET_GEN_CU_STUFF");
		return kDone;
	}
	return say(rt, 7174, 1);
}

Common::Error GorrimDialogueHandler::greet(DialogueRuntime &rt, DialogueSharedState &shared) {
	if (!state.firstMeeting)
		return say(rt, 7156, 1);
	// Cleared before the introduction plays, so an interrupted first meeting still counts as one;
	// the shared flag below waits until the introduction has played through.
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroduction));
	sharedFlag(shared, kSharedFirstIntroductionDone) = true;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(7002, "PC", 0));
	QUORVAINE_DIALOGUE_TRY(say(rt, 7006, 0));
	if (sharedFlag(shared, kSharedDadMet)) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(7024, "PC", 3));
		return say(rt, 7029, 1);
	}
	// Without kSharedDadMet the greeting ends on the player's own line: 7019 if HEARD_DAD_MOAN is
	// set, otherwise 7015.
	const int answer = rt.startupScript().getFlagValue("HEARD_DAD_MOAN") ? 7019 : 7015;
	return rt.playDialogueLineWithVariant(answer, "PC", 0);
}

// The tests are independent, so several remarks can follow one another in this order. On day 5
// with the diner just burned he says 7254 and then 7311.
Common::Error GorrimDialogueHandler::commentOnEvents(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.rosaMidgameCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7242, 3));
	// The day must equal 5; if the player first talks to him on day 6, this remark is passed over.
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7254, 2));
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.pibbleScratchedCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7269, 4));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 7278, 2));
		QUORVAINE_DIALOGUE_TRY(say(rt, 7283, 4));
	}
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.clothTakenCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 7296, 0));
		// The event is already taken at this point, so if either man is marked dead the second
		// line is dropped, not kept for later.
		if (!deathMarked(script, "FIREMAN2") && !deathMarked(script, "FIZZWICK"))
			QUORVAINE_DIALOGUE_TRY(say(rt, 7303, 0));
	}
	if (takeStoryEvent(script, "DINER_BURNED", state.dinerBurnedCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7311, 0));
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", state.jailEscapeCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7320, 4));
	// Waits for as long as Quillan is dead; his death has its own remark.
	if (!state.remainsForLodgeCommentPlayed && script.getFlagValue("GOT_REMAINS_FOR_LODGE") &&
	    !deathMarked(script, "QUILLAN")) {
		state.remainsForLodgeCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 7328, 3));
	}
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 7348, 0));
	// Deaths are marks on characters, not script flags, so takeStoryEvent cannot test them and the
	// boolean is set by hand.
	if (!state.butcherDeathCommentPlayed && deathMarked(script, "BUTCHER")) {
		state.butcherDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 7422, 3));
	}
	if (!state.quillanDeathCommentPlayed && deathMarked(script, "QUILLAN")) {
		state.quillanDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 7430, 3));
	}
	if (!state.tobbleDeathCommentPlayed && deathMarked(script, "TOBBLE")) {
		state.tobbleDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 7439, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(556, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(rt, 7452, 1));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(rt, 7457, 0));
	}
	// At most one of the two news of Sibba closes the conversation.
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.sibbaFoundDeadCommentPlayed))
		return playSequence(rt, kSibbaFoundDead);
	// When both Sibba flags hold, the return above leaves this remark untaken, and it plays at the
	// end of the next conversation without an object.
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed)) {
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		return playSequence(rt, kSibbaKidnapped);
	}
	return kDone;
}

Common::Error GorrimDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	if (!presentedObject.empty())
		return reactToObject(runtime, presentedObject, shared);
	QUORVAINE_DIALOGUE_TRY(greet(runtime, shared));
	// The question belongs to days below 5: on day 4 it is asked, on day 5 it gives way to remark
	// 7254.
	if (runtime.startupScript().getCurrentStoryDayIndex() < 5) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 7035, 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(554, choice));
		// A choice still at 0 takes the else branch too, so he has an answer whatever the menu
		// yields.
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 7045, 0));
		} else {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 7100, 1));
			QUORVAINE_DIALOGUE_TRY(say(runtime, 7236, 1));
		}
	}
	return commentOnEvents(runtime, shared);
}

NpcDialogueHandler *createGorrimDialogueHandler() {
	return new GorrimDialogueHandler();
}

} // End of namespace Quorvaine
