/*
 * Chooses what Ashdale says each time the player talks to him or shows him an object.
 * handleDialogue() tries the cases in order of priority: the two safe flags of the script, a
 * presented object, the first meeting, and last a standing reply. Two flags in the handler's state
 * mark what has been used up, and they are reset and saved with it; the shared state carries facts
 * between the conversations of different characters.
 */
#include "quorvaine/characters/ashdale.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kAshdale = "ASHDALE";

// Rows hold the same three values, in the same order, as the single playDialogueLineWithVariant
// calls below.
const DialogueLineEntry kIntroduction[] = {
	{ 5511, kAshdale, 2 }, { 5515, "PC", 0 }, { 5519, kAshdale, 0 }, { 5524, "PC", 0 }, { 5528, kAshdale, 2 },
};
const DialogueLineEntry kIntroductionAnswer2[] = {
	{ 5557, kAshdale, 4 }, { 5565, "PC", 0 }, { 5569, kAshdale, 2 },
};
const DialogueLineEntry kBlackmailAnswer[] = {
	{ 5659, kAshdale, 1 }, { 5665, "PC", 0 }, { 5670, kAshdale, 3 }, { 5675, "PC", 4 }, { 5681, kAshdale, 0 },
};

// He is never asked about the deed: it gets the refusal like any other object.
const EvidenceGroup kEvidenceOrder[] = { kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers,
	                                     kEvidenceBlackmail };

Common::Error answerEvidence(const DialogueRuntime &runtime, Script &script, DialogueSharedState &shared,
                             const Common::String &object) {
	switch (takeEvidence(script, shared, object, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidencePhotoOfTwo:
		return runtime.playDialogueLineWithVariant(5610, kAshdale, 1);
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5618, kAshdale, 0));
		if (sharedFlag(shared, kSharedQuillanLateTopicHeard)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5624, "PC", 0));
			return runtime.playDialogueLineWithVariant(5629, kAshdale, 0);
		}
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5637, "PC", 0));
		return runtime.playDialogueLineWithVariant(5641, kAshdale, 0);
	case kEvidenceLedgers:
		return runtime.playDialogueLineWithVariant(5649, kAshdale, 1);
	case kEvidenceBlackmail:
		return playSequence(runtime, kBlackmailAnswer);
	default:
		return runtime.playDialogueLineWithVariant(5598, kAshdale, 0);
	}
}

} // End of anonymous namespace

void AshdaleDialogueHandler::resetState() {
	state = AshdaleRoomDialogueState();
}

// The order of these calls is the order in the saved data; swapping them would exchange the two
// values of an existing save.
void AshdaleDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.safeLookCommentPlayed);
}

Common::Error AshdaleDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	// Nothing is marked as used here, so while this flag is set the same line answers every call,
	// even one with an object.
	if (script.getFlagValue("LOOK_SAFE_2ND"))
		return runtime.playDialogueLineWithVariant(5584, kAshdale, 2);
	// Played once; afterwards the flag no longer blocks the cases below.
	if (script.getFlagValue("LOOK_SAFE_1ST") && !state.safeLookCommentPlayed) {
		state.safeLookCommentPlayed = true;
		return runtime.playDialogueLineWithVariant(5577, kAshdale, 2);
	}

	// Handled before the first meeting and without touching firstMeeting, so showing an object
	// early only postpones the introduction.
	if (!presentedObject.empty())
		return answerEvidence(runtime, script, shared, presentedObject);

	if (state.firstMeeting) {
		// Used up before it plays: an interrupted introduction never comes back.
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		sharedFlag(shared, kSharedFirstIntroductionDone) = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5533, "PC", 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(5538, kAshdale, 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(394, choice));
		// A choice other than 1 or 2 leaves the block and gets the standing reply, as later visits
		// do.
		if (choice == 1)
			return runtime.playDialogueLineWithVariant(5551, kAshdale, 0);
		if (choice == 2)
			return playSequence(runtime, kIntroductionAnswer2);
	}
	return runtime.playDialogueLineWithVariant(5604, kAshdale, 0);
}

NpcDialogueHandler *createAshdaleDialogueHandler() {
	return new AshdaleDialogueHandler();
}

} // End of namespace Quorvaine
