/*
 * Picks Sibba's response from whether she has been found alive, where the player is, what is being
 * shown and what she has already said. The cemetery scene is tested first, then plain talk, then
 * the photos and the magazine, with one stock line for any other object. Three saved fields keep
 * the one-time scenes from repeating.
 */
#include "quorvaine/characters/sibba.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "SIBBA";

const DialogueLineEntry kCemeteryScene[] = {
	{ 4261, "PC", 4 }, { 4265, "SIBBA", 3 }, { 4270, "PC", 2 }, { 4274, "SIBBA", 3 },
	{ 4278, "PC", 0 }, { 4282, "SIBBA", 3 }, { 4287, "PC", 0 }, { 4291, "SIBBA", 3 }
};
const DialogueLineEntry kFirstTalk[] = {
	{ 4214, "PC", 1 }, { 4218, "SIBBA", 1 }, { 4222, "PC", 1 }, { 4226, "SIBBA", 1 }, { 4231, "PC", 0 }, { 4235, "SIBBA", 1 }
};
const DialogueLineEntry kPhotoReaction[] = { { 4323, "SIBBA", 4 }, { 4327, "VENNRA", 2 } };
const DialogueLineEntry kMagazineReaction[] = { { 4334, "SIBBA", 0 }, { 4338, "VENNRA", 2 } };

// The flag is set before the action is queued, so it already stands when the action runs.
Common::Error callPolice(DialogueRuntime &runtime) {
	runtime.startupScript().setRuntimeFlagValue("DNALFT_PERVERT", true);
	runtime.executeAndQueueAction("CALL_POLICE");
	return Common::Error(Common::kNoError);
}

} // End of anonymous namespace

// The call order is the saved layout and has to stay as it is for existing saves to load
// correctly.
void SibbaDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.photoReactionPlayed);
	syncDialogueBool(s, state.cemeteryScenePlayed);
	syncDialogueBool(s, state.firstTalkPlayed);
}

Common::Error SibbaDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	const bool foundAlive = script.getFlagValue("SIBBA_FOUND_ALIVE");
	// Comes before the object tests, so the scene plays even when the player is showing her
	// something, and that object then gets no reaction.
	if (foundAlive && script.getFlagValue("IN_CEM10") && !state.cemeteryScenePlayed) {
		state.cemeteryScenePlayed = true;
		return playSequence(runtime, kCemeteryScene);
	}

	if (presentedObject.empty()) {
		if (!foundAlive && !state.firstTalkPlayed) {
			state.firstTalkPlayed = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFirstTalk));
		}
		return runtime.playDialogueLineWithVariant(4316, kSpeaker, 0);
	}

	const bool photoOfTwo = evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject);
	if (photoOfTwo || evidenceMatches(script, kEvidenceCorpsePhoto, presentedObject)) {
		// Both photos share one field. Showing either one uses up the mild reaction, and the next
		// photo, even the other one, brings the police.
		if (!state.photoReactionPlayed) {
			markEvidenceShown(script, shared, photoOfTwo ? kEvidencePhotoOfTwo : kEvidenceCorpsePhoto,
			                  kEvidenceMarkSharedValue);
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kPhotoReaction));
			// The sequence ends on a line by VENNRA, so the portrait is switched back to her.
			runtime.setActiveSpeakerPortrait(kSpeaker, 0);
			state.photoReactionPlayed = true;
			return Common::Error(Common::kNoError);
		}
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4323, kSpeaker, 4));
		return callPolice(runtime);
	}
	// The magazine has no first warning: the police are called every time.
	if (presentedObject.equalsIgnoreCase("INV_MAG")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMagazineReaction));
		return callPolice(runtime);
	}
	return runtime.playDialogueLineWithVariant(4310, kSpeaker, 1);
}

NpcDialogueHandler *createSibbaDialogueHandler() {
	return new SibbaDialogueHandler();
}

} // End of namespace Quorvaine
