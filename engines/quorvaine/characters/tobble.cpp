/*
 * Handles Tobble's newspaper and the swap of sneakers for a broom key. A presented object gets its
 * own answer and ends the call. A plain click plays the first meeting if it is still due and then
 * goes on to playTobbleNoItemFallback in the same call, which may offer the swap and closes with a
 * line picked by the PAPER_CHK flags. The swap is reached by presenting the sneakers or through
 * two menus in a row, runTobbleSneakersPrompt and then runSneakersOfferMenu. Saved flags keep the
 * first meeting and the paper prelude from repeating.
 */
#include "quorvaine/characters/tobble.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "TOBBLE";

const DialogueLineEntry kPaperPrelude[] = { { 19020, "TOBBLE", 1 }, { 19026, "PC", 0 } };
const DialogueLineEntry kFirstMeetingFollowUp[] = {
	{ 19051, "TOBBLE", 0 }, { 19056, "PC", 0 }, { 19060, "TOBBLE", 0 }, { 19066, "TOBBLE", 0 }
};
const DialogueLineEntry kSneakersPromptReply[] = { { 19082, "PC", 0 }, { 19086, "TOBBLE", 1 } };
const DialogueLineEntry kSneakersOfferWithoutSneakers[] = {
	{ 19110, "TOBBLE", 0 }, { 19114, "PC", 0 }, { 19118, "TOBBLE", 2 }
};
const DialogueLineEntry kCorpsePhotoOrLedgers[] = {
	{ 19200, "TOBBLE", 0 }, { 19204, "PC", 0 }, { 19208, "TOBBLE", 0 }, { 19212, "PC", 0 },
	{ 19216, "TOBBLE", 0 }, { 19221, "PC", 0 }, { 19225, "TOBBLE", 0 }
};
const DialogueLineEntry kBlackmail[] = {
	{ 19233, "TOBBLE", 0 }, { 19237, "PC", 0 }, { 19241, "TOBBLE", 0 }, { 19245, "PC", 0 }, { 19249, "TOBBLE", 1 }
};

// Puts an object back where it started, in Tobble's house, and shows it there.
void returnObjectToRah(Script &script, const char *name) {
	script.resetRuntimeObjectToInitialState(name);
	script.setRuntimeObjectVisible("RAH", name, true);
}

// Does not test for the sneakers itself: the offer menu looks in the inventory first, and the
// other caller gets here when they are presented.
void tradeSneakersForBroomKey(Script &script) {
	returnObjectToRah(script, "SNEAKERS");
	script.addRuntimeObjectToInventory("BROOMKEY");
}

} // End of anonymous namespace

void TobbleDialogueHandler::syncState(Common::Serializer &s) {
	// The order of these calls is the save layout, so it has to stay as it is for stored games to
	// load correctly.
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.paperPreludePlayed);
}

Common::Error TobbleDialogueHandler::playPaperHandoffPreludeIfNeeded(DialogueRuntime &runtime) {
	if (state.paperPreludePlayed)
		return Common::Error(Common::kNoError);
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kPaperPrelude));
	// Set after the exchange, so a failure partway lets it play again the next time it is asked
	// for.
	state.paperPreludePlayed = true;
	return Common::Error(Common::kNoError);
}

Common::Error TobbleDialogueHandler::runSneakersOfferMenu(DialogueRuntime &runtime) {
	Script &script = runtime.startupScript();
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(247, choice));
	if (choice == 1) {
		// The player can accept without having the sneakers, which gives a three line exchange and
		// no trade.
		if (!script.isObjectInInventory("SNEAKERS"))
			return playSequence(runtime, kSneakersOfferWithoutSneakers);
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19102, kSpeaker, 1));
		// The trade follows the line, so a failing line moves no object.
		tradeSneakersForBroomKey(script);
		return Common::Error(Common::kNoError);
	}
	if (choice == 2)
		return runtime.playDialogueLineWithVariant(19124, kSpeaker, 1);
	return Common::Error(Common::kNoError);
}

Common::Error TobbleDialogueHandler::runTobbleSneakersPrompt(DialogueRuntime &runtime, int responseLineId) {
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(responseLineId, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19078, kSpeaker, 1));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kSneakersPromptReply));
		return runSneakersOfferMenu(runtime);
	}
	if (choice == 2)
		return runtime.playDialogueLineWithVariant(19132, kSpeaker, 0);
	return Common::Error(Common::kNoError);
}

Common::Error TobbleDialogueHandler::playTobbleNoItemFallback(DialogueRuntime &runtime) {
	const Script &script = runtime.startupScript();
	// With the broom key already in the inventory the offer is skipped. Whatever comes of the
	// offer, short of an error, one of the lines below still follows.
	if (script.isObjectInInventory("SNEAKERS") && !script.isObjectInInventory("BROOMKEY")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19139, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(runTobbleSneakersPrompt(runtime, 248));
	}
	// Tested from the highest number down, so the highest flag wins: with 2 and 3 set and 4 clear
	// the line is 19163. PAPER_CHK_1 is not tested and on its own leads to 19256.
	if (script.getFlagValue("PAPER_CHK_4"))
		return runtime.playDialogueLineWithVariant(19170, kSpeaker, 2);
	if (script.getFlagValue("PAPER_CHK_3"))
		return runtime.playDialogueLineWithVariant(19163, kSpeaker, 2);
	if (script.getFlagValue("PAPER_CHK_2"))
		return runtime.playDialogueLineWithVariant(19156, kSpeaker, 2);
	return runtime.playDialogueLineWithVariant(19256, kSpeaker, 0);
}

Common::Error TobbleDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();

	if (!presentedObject.empty()) {
		if (presentedObject.equalsIgnoreCase("NEWSPAPER")) {
			// The paper is recorded and put back, and the exit action is started, before the first
			// line, so a failing line does not undo the delivery.
			script.setRuntimeFlagValue("GIVEN_PAPER_TODAY", true);
			returnObjectToRah(script, "NEWSPAPER");
			runtime.executeAndQueueAction("ACTV_HOUSE_EXIT");
			QUORVAINE_DIALOGUE_TRY(playPaperHandoffPreludeIfNeeded(runtime));
			if (runtime.getRandomNumber(1) == 0)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19148, kSpeaker, 0));
			else
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19019, kSpeaker, 1));
			// A delivered paper takes the place of the first meeting, so a later click skips the
			// introduction with its menus and goes straight to the fallback.
			state.firstMeeting = false;
			script.setRuntimeFlagValue("PAPER_CHK_1", true);
			script.setRuntimeFlagValue("GIVEN_PAPER_TODAY", true);
			return Common::Error(Common::kNoError);
		}
		// He only takes note of the evidence; none of the shown-evidence flags is set.
		if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject)) {
			markEvidenceShown(script, shared, kEvidencePhotoOfTwo, kEvidenceMarkSharedValue);
			return runtime.playDialogueLineWithVariant(19192, kSpeaker, 1);
		}
		const EvidenceGroup ledgersOrCorpse[] = { kEvidenceLedgers, kEvidenceCorpsePhoto };
		// Both groups get the same exchange, so it is enough to know that one of them matched.
		if (takeEvidence(script, shared, presentedObject, ledgersOrCorpse, 2, kEvidenceMarkSharedValue) !=
		    kEvidenceNone)
			return playSequence(runtime, kCorpsePhotoOrLedgers);
		if (evidenceMatches(script, kEvidenceBlackmail, presentedObject)) {
			markEvidenceShown(script, shared, kEvidenceBlackmail, kEvidenceMarkSharedValue);
			return playSequence(runtime, kBlackmail);
		}
		if (presentedObject.equalsIgnoreCase("SNEAKERS")) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19102, kSpeaker, 1));
			tradeSneakersForBroomKey(script);
			return Common::Error(Common::kNoError);
		}
		return runtime.playDialogueLineWithVariant(19186, kSpeaker, 0);
	}

	if (state.firstMeeting) {
		// The prelude keeps its own flag: if it fails here, the first meeting is over, but the
		// prelude is still due with the next newspaper.
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playPaperHandoffPreludeIfNeeded(runtime));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19032, kSpeaker, 0));
		script.setRuntimeFlagValue("PAPER_CHK_1", true);
		script.setRuntimeFlagValue("GIVEN_PAPER_TODAY", true);
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(245, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19043, kSpeaker, 2));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(19047, kSpeaker, 2));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFirstMeetingFollowUp));
		// After a trade the broom key in the inventory keeps the fallback from making the offer
		// again in this call.
		QUORVAINE_DIALOGUE_TRY(runTobbleSneakersPrompt(runtime, 246));
	}
	return playTobbleNoItemFallback(runtime);
}

NpcDialogueHandler *createTobbleDialogueHandler() {
	return new TobbleDialogueHandler();
}

} // End of namespace Quorvaine
