/*
 * Runs the talk as a chain of early exits: a lodge scene that overrides all else, silence once he
 * has broken off, answers to a presented object, a lodge question, and last the greeting, the news
 * and an open keyword loop. handleDialogue picks the path and the private play methods carry it
 * out, passing a playback error straight back. What he remembers between talks sits in state and
 * goes into saved games. The shared state holds facts that Quillan's handler sets or reads too.
 */
#include "quorvaine/characters/pemmard.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Speaker for the lines played singly; the lodge scene's tables use PEMMARD_LOG instead.
const char *const kSpeaker = "PEMMARD";

// An entry holds a line number, its speaker and a variant, the same three values that
// playDialogueLineWithVariant takes.
const DialogueLineEntry kIntroduction[] = {
	{ 12121, "PEMMARD", 1 }, { 12126, "PC", 0 }, { 12130, "PEMMARD", 1 }, { 5716, "PC", 0 }, { 12142, "PEMMARD", 0 }
};
const DialogueLineEntry kGasCanExchange[] = { { 12495, "PEMMARD", 1 }, { 12499, "PC", 0 }, { 12504, "PEMMARD", 0 } };
const DialogueLineEntry kDeedExchange[] = { { 12680, "PEMMARD", 0 }, { 12684, "PC", 0 }, { 12689, "PEMMARD", 2 } };
const DialogueLineEntry kBlackmailExchange[] = { { 12479, "PEMMARD", 0 }, { 12484, "PC", 0 }, { 12488, "PEMMARD", 0 } };
const DialogueLineEntry kLodgeScene[] = {
	{ 12746, "PEMMARD_LOG", 1 }, { 12750, "PC", 4 }, { 12754, "PEMMARD_LOG", 0 }, { 12762, "PC", 0 },
	{ 12766, "GRAND_MUCK", 2 }
};
const DialogueLineEntry kLodgeSceneAfterPhoto[] = { { 12768, "GRAND_MUCK", 2 }, { 12770, "PEMMARD_LOG", 2 } };

const DialogueLineEntry kTopic644[] = {
	{ 12155, "PC", 2 }, { 12159, "PEMMARD", 0 }, { 12160, "PEMMARD", 0 }, { 12161, "PEMMARD", 0 }
};
const DialogueLineEntry kTopic646[] = { { 12175, "PEMMARD", 0 }, { 12176, "PEMMARD", 0 }, { 12177, "PEMMARD", 1 } };
const DialogueLineEntry kTopic648[] = { { 12190, "PEMMARD", 1 }, { 12195, "PC", 2 }, { 12199, "PEMMARD", 1 } };
const DialogueLineEntry kTopic650[] = {
	{ 12210, "PC", 0 }, { 12214, "PEMMARD", 0 }, { 12222, "PEMMARD", 1 }, { 12226, "PEMMARD", 1 }
};
const DialogueLineEntry kTopic652[] = { { 12237, "PC", 0 }, { 12242, "PEMMARD", 0 } };
const DialogueLineEntry kTopic654[] = { { 12253, "PEMMARD", 0 } };
const DialogueLineEntry kTopic657[] = { { 12265, "PEMMARD", 1 } };

const int kIds644[] = { 644 };
const int kIds646[] = { 646 };
const int kIds648[] = { 648 };
const int kIds650[] = { 650 };
const int kIds652[] = { 652 };
// Two keywords share this topic, so the count beside this array in kTopics has to be 2.
const int kIds654[] = { 654, 655 };
const int kIds657[] = { 657 };

// A row pairs keyword ids with the lines they lead to. The id count is typed by hand and must
// match its kIds array, while the line count follows its array through ARRAYSIZE. Only the 654 row
// names a shared flag; the others hold -1.
const KeywordTopic kTopics[] = {
	{ kIds644, 1, kTopic644, ARRAYSIZE(kTopic644), 645, nullptr, -1 },
	{ kIds646, 1, kTopic646, ARRAYSIZE(kTopic646), 647, nullptr, -1 },
	{ kIds648, 1, kTopic648, ARRAYSIZE(kTopic648), 649, nullptr, -1 },
	{ kIds650, 1, kTopic650, ARRAYSIZE(kTopic650), 651, nullptr, -1 },
	{ kIds652, 1, kTopic652, ARRAYSIZE(kTopic652), 653, nullptr, -1 },
	{ kIds654, 2, kTopic654, ARRAYSIZE(kTopic654), 656, nullptr, kSharedCommonTopicAsked },
	{ kIds657, 1, kTopic657, ARRAYSIZE(kTopic657), 658, nullptr, -1 },
};

// Both of his farewells; the generic farewell entry is an ordinary keyword to him.
const int kFarewellLines[] = { 643, 659 };

// The objects that make him talk again after he chose to talk only under pressure.
const char *const kPressureObjects[] = { "CHECKBOOK", "CHECKBOOK_PHOTOCOPY", "NOTE", "NOTE_PHOTOCOPY", "TV_DEED",
	                                     "TV_DEED_PHOTOCOPY" };

// Answers two cases: an object he has no reply to, which ends the talk, and a keyword he does not
// know, which leaves the loop running.
const int kRefusalLine = 12441;

} // End of anonymous namespace

// One routine serves both saving and loading, so the sequence of calls is the layout of the saved
// data. Moving, adding or dropping a call would make existing saves load values into the wrong
// fields.
void PemmardDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.gasCanPending);
	syncDialogueBool(s, state.lodgeMenuReached);
	syncDialogueBool(s, state.conversationClosed);
	syncDialogueBool(s, state.refusesWithoutEvidence);
	syncDialogueBool(s, state.rosaMidgameCommented);
	syncDialogueBool(s, state.dayFiveCommented);
	syncDialogueBool(s, state.pibbleScratchedCommented);
	syncDialogueBool(s, state.barberPoleCommented);
	syncDialogueBool(s, state.sibbaKidnappedCommented);
	syncDialogueBool(s, state.sibbaFoundAliveCommented);
	syncDialogueBool(s, state.sibbaFoundDeadCommented);
	syncDialogueBool(s, state.dinerBurnedCommented);
	syncDialogueBool(s, state.photoConfrontationDone);
	syncDialogueString(s, state.topicText);
	syncDialogueInt(s, state.topicSlot);
}

// Guarded by a script flag and not by a field of state. The flag is set last, so a line that fails
// leaves the whole scene to be played again at the next talk in the lodge.
Common::Error PemmardDialogueHandler::playLodgeScene(DialogueRuntime &runtime, DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	if (script.getFlagValue("PC_TALKED_TO_PEMMARD"))
		return Common::Error(Common::kNoError);
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLodgeScene));
	if (sharedValueSet(shared, kSharedOakhurstPemmardPhotoShown))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLodgeSceneAfterPhoto));
	// Queued after the last line, so a scene broken off midway kills nobody.
	queueCharacterDeath(runtime, "GRAND_MUCK", 1);
	script.setRuntimeFlagValue("PC_TALKED_TO_PEMMARD", true);
	return Common::Error(Common::kNoError);
}

// Reached when the gas can is pending or blackmail evidence was just presented. While the Tamsk
// button has not been shown it ends on one line; otherwise menu 640 decides. Choice 1 with
// HAVE_LODGE_APP set plays 12519, 12538, 12543 and 12553, without it 12519, 12528, 12560 and
// 12564; shared flags can add lines in between.
Common::Error PemmardDialogueHandler::playLodgeQuestion(DialogueRuntime &runtime, DialogueSharedState &shared) {
	if (state.gasCanPending) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kGasCanExchange));
		// Cleared only after the exchange has played; an error before this leaves the gas can
		// pending for a later talk.
		state.gasCanPending = false;
	}
	if (!sharedFlag(shared, kSharedTamskButtonShown))
		return runtime.playDialogueLineWithVariant(12579, "PC", 0);

	// Set before the menu opens, so it counts even if no option is taken. handleDialogue reads it
	// to add two lines when the deed is presented later.
	state.lodgeMenuReached = true;
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(640, choice));
	if (choice == 2)
		return runtime.playDialogueLineWithVariant(12571, kSpeaker, 1);
	// Neither option was taken, for instance when choice still holds its starting 0; the talk ends
	// without a reply.
	if (choice != 1)
		return Common::Error(Common::kNoError);

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12519, kSpeaker, 0));
	// This test and the next are independent: neither, either or both lines may play before the
	// paths part.
	if (sharedFlag(shared, kSharedTamskButtonAnswerHeard))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12523, "PC", 0));
	if (sharedFlag(shared, kSharedTamskLodgeAnswerHeard))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12532, kSpeaker, 0));
	if (runtime.startupScript().getFlagValue("HAVE_LODGE_APP")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12538, "PC", 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12543, kSpeaker, 2));
		// The flag is set at the end of the deed exchange in handleDialogue, so this extra line
		// needs that exchange to have played through.
		if (sharedFlag(shared, kSharedPemmardDeedShown))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12548, kSpeaker, 0));
		return runtime.playDialogueLineWithVariant(12553, kSpeaker, 2);
	}
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12528, kSpeaker, 0));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12560, "PC", 0));
	return runtime.playDialogueLineWithVariant(12564, kSpeaker, 3);
}

// Plays the comments that are due one after another in this fixed order, so a single talk can
// bring several. Each has its own field in state, handed to the take helper with the story flag or
// day. ended becomes true only through choice 1 or 2 in the photo confrontation; the caller must
// then skip the keyword loop.
Common::Error PemmardDialogueHandler::playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                        bool &ended) {
	const Script &script = runtime.startupScript();
	// Looked up once and used twice: for the remark just below and for the extra line in the
	// SIBBA_FOUND_DEAD branch.
	const char *rosaFlag = rosaMidgamePlayedFlag(script);
	const bool photoShown = sharedValueSet(shared, kSharedOakhurstPemmardPhotoShown);
	ended = false;

	if (takeStoryEvent(script, rosaFlag, state.rosaMidgameCommented))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12292, kSpeaker, 3));
	if (takeStoryDay(script, 5, state.dayFiveCommented))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12301, kSpeaker, 1));
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.pibbleScratchedCommented)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12313, kSpeaker, 2));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12322, kSpeaker, 1));
	}
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleCommented)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12329, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12335, kSpeaker, 3));
	}
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnappedCommented)) {
		// Recorded before the line plays, so the fact stands even if playback fails. Quillan's
		// handler sets the same flag.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12353, kSpeaker, 0));
	}
	if (takeStoryEvent(script, "SIBBA_FOUND_ALIVE", state.sibbaFoundAliveCommented)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12364, kSpeaker, 1));
		if (photoShown)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12368, kSpeaker, 2));
		else
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12375, kSpeaker, 1));
	}
	// Three or four lines: 12382 and 17947, then 12391 if the Rosa flag is set, then 12395 if the
	// photo was shown or 12403 if it was not.
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.sibbaFoundDeadCommented)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12382, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17947, "PC", 3));
		if (script.getFlagValue(rosaFlag))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12391, kSpeaker, 3));
		if (photoShown)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12395, kSpeaker, 2));
		else
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12403, kSpeaker, 3));
	}
	if (takeStoryEvent(script, "DINER_BURNED", state.dinerBurnedCommented))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12413, kSpeaker, 3));

	// The confrontation about the photo of him with Oakhurst.
	if (photoShown && !state.photoConfrontationDone) {
		// Marked before the first line, so a confrontation broken off by an error does not come
		// back.
		state.photoConfrontationDone = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12710, kSpeaker, 2));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(642, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12721, kSpeaker, 2));
			// Only resetState or a loaded save clears this, so from now on he stays silent
			// everywhere but in the lodge scene.
			state.conversationClosed = true;
			ended = true;
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12729, kSpeaker, 2));
			// The milder outcome: he can still be talked to while the player carries one of
			// kPressureObjects. A choice other than 1 or 2 sets neither field, and the talk goes
			// on to the keywords.
			state.refusesWithoutEvidence = true;
			ended = true;
		}
	}
	return Common::Error(Common::kNoError);
}

// The order of the tests matters. The lodge scene comes before the two refusals, so it plays even
// after he has broken off, and a presented object is dealt with before any greeting. Objects other
// than the gas can and the blackmail evidence end the talk with their answer. An introduction
// passed over this way is still due, because firstMeeting is cleared only when the introduction
// starts.
Common::Error PemmardDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	DialogueTopicBuffer topics(runtime, state.topicText, state.topicSlot, "Pemmard topic buffer");
	// Each talk starts with an empty keyword list, even if a loaded save still holds an old one.
	topics.clear();

	if (script.getFlagValue("PEMMARD_IN_LODGE"))
		return playLodgeScene(runtime, shared);

	if (state.conversationClosed)
		return Common::Error(Common::kNoError);
	// Carrying one of the objects is enough; it need not be the one presented.
	if (state.refusesWithoutEvidence && !carriesVisibleObject(script, kPressureObjects, ARRAYSIZE(kPressureObjects)))
		return Common::Error(Common::kNoError);
	bool blackmailPresented = false;

	if (!presentedObject.empty()) {
		// Both groups get the same exchange, so the result is only compared with kEvidenceNone.
		const EvidenceGroup corpseOrLedgers[] = { kEvidenceCorpsePhoto, kEvidenceLedgers };
		EvidenceGroup group = kEvidenceNone;
		if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject)) {
			// He is in that photo himself: it proves nothing to him, and nothing is recorded.
			return runtime.playDialogueLineWithVariant(12447, kSpeaker, 2);
		} else if ((group = takeEvidence(script, shared, presentedObject, corpseOrLedgers, 2)) != kEvidenceNone) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12454, kSpeaker, 0));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(639, choice));
			if (choice == 1)
				return runtime.playDialogueLineWithVariant(12465, kSpeaker, 2);
			if (choice == 2)
				return runtime.playDialogueLineWithVariant(12470, kSpeaker, 2);
			return Common::Error(Common::kNoError);
		} else if (presentedObject.equalsIgnoreCase("GASCAN")) {
			// No return here: control falls through to the lodge question below, which plays the
			// exchange and clears the field.
			state.gasCanPending = true;
		} else if (evidenceMatches(script, kEvidenceDeed, presentedObject)) {
			markEvidenceShown(script, shared, kEvidenceDeed);
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedExchange));
			sharedFlag(shared, kSharedPemmardDeedShown) = true;
			if (state.lodgeMenuReached) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12696, kSpeaker, 2));
				return runtime.playDialogueLineWithVariant(12701, kSpeaker, 2);
			}
			return Common::Error(Common::kNoError);
		} else if (evidenceMatches(script, kEvidenceBlackmail, presentedObject)) {
			markEvidenceShown(script, shared, kEvidenceBlackmail);
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBlackmailExchange));
			// Lasts for this talk only, unlike gasCanPending: if the lodge question is broken off,
			// the evidence has to be presented again to get back to it.
			blackmailPresented = true;
		} else {
			return runtime.playDialogueLineWithVariant(kRefusalLine, kSpeaker, 0);
		}
	}

	// A pending gas can goes ahead of the greeting even in a talk started without an object, and
	// the talk ends with the lodge question.
	if (state.gasCanPending || blackmailPresented)
		return playLodgeQuestion(runtime, shared);

	if (state.firstMeeting) {
		// Cleared before the introduction, so one broken off by an error is not replayed; the next
		// talk opens with 12283 and without topic list 641.
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		topics.assign(641);
	} else {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(12283, kSpeaker, 0));
	}

	bool ended = false;
	QUORVAINE_DIALOGUE_TRY(playEventComments(runtime, shared, ended));
	if (ended)
		return Common::Error(Common::kNoError);

	for (;;) {
		Common::String keyword;
		Common::Error error;
		if (!chooseKeyword(runtime, state.topicText, state.topicSlot, keyword, error))
			return error;
		// Tested before the topic table, so a farewell keyword is never looked up as a topic.
		if (isFarewell(runtime, keyword, 0, kFarewellLines, ARRAYSIZE(kFarewellLines)))
			return runtime.playDialogueLineWithVariant(12276, kSpeaker, 0);
		const KeywordTopic *topic = findKeywordTopic(runtime, keyword, kTopics, ARRAYSIZE(kTopics));
		if (topic)
			QUORVAINE_DIALOGUE_TRY(playKeywordTopic(runtime, shared, *topic, topics));
		else
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(kRefusalLine, kSpeaker, 0));
	}
}

// Created with new and not kept here, so the receiver has to take ownership.
NpcDialogueHandler *createPemmardDialogueHandler() {
	return new PemmardDialogueHandler();
}

} // End of namespace Quorvaine
