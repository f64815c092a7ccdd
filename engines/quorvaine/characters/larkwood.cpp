/*
 * Runs Larkwood's conversation for one click. The scratch and manhole warnings come first, then a
 * presented object, and only when neither applies does he greet the player, remark on story events
 * and enter the keyword loop. The line tables feed the shared helpers, while the methods fix the
 * order and the exceptions. What he has already said is kept in the saved state, and facts meant
 * for other conversations go into DialogueSharedState. An error in a step ends the conversation
 * and is returned to the caller.
 */
#include "quorvaine/characters/larkwood.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "LARKWOOD";

const DialogueLineEntry kPhotoOfTwo[] = { { 2933, "LARKWOOD", 1 }, { 2939, "PC", 1 }, { 2944, "LARKWOOD", 1 } };
const DialogueLineEntry kCorpsePhotoFollowUp[] = { { 2960, "PC", 0 }, { 2964, "LARKWOOD", 0 }, { 2969, "LARKWOOD", 0 } };
const DialogueLineEntry kLedgers[] = { { 2976, "LARKWOOD", 1 }, { 2980, "PC", 0 }, { 2984, "LARKWOOD", 1 } };
const DialogueLineEntry kScratchComment[] = { { 3109, "LARKWOOD", 2 }, { 3115, "LARKWOOD", 3 }, { 3120, "LARKWOOD", 2 } };
const DialogueLineEntry kClothComment[] = { { 3167, "LARKWOOD", 3 }, { 3177, "LARKWOOD", 3 } };
const DialogueLineEntry kIntroduction[] = {
	{ 2694, "LARKWOOD", 1 }, { 2698, "PC", 0 }, { 2702, "LARKWOOD", 1 }, { 2711, "PC", 0 }, { 2715, "LARKWOOD", 0 }
};

const DialogueLineEntry kRosaComment[] = { { 3056, "LARKWOOD", 3 }, { 3057, "LARKWOOD", 3 }, { 3058, "LARKWOOD", 3 } };
const DialogueLineEntry kKidnapComment[] = { { 3071, "LARKWOOD", 0 }, { 3078, "LARKWOOD", 0 } };
const DialogueLineEntry kFoundAliveComment[] = { { 3091, "LARKWOOD", 1 }, { 3095, "LARKWOOD", 0 } };
const DialogueLineEntry kBarberPoleComment[] = { { 3142, "LARKWOOD", 3 }, { 3149, "LARKWOOD", 3 }, { 3161, "LARKWOOD", 3 } };
const DialogueLineEntry kDinerComment[] = { { 3183, "LARKWOOD", 3 } };
const DialogueLineEntry kJailComment[] = { { 3191, "LARKWOOD", 2 } };
const DialogueLineEntry kRemainsComment[] = { { 3199, "LARKWOOD", 0 } };
const DialogueLineEntry kTvStationComment[] = { { 3215, "LARKWOOD", 0 } };

const DialogueLineEntry kTopic376Closing[] = { { 2749, "LARKWOOD", 0 }, { 2755, "PC", 0 }, { 2759, "LARKWOOD", 2 } };
const DialogueLineEntry kTopic380[] = { { 2839, "LARKWOOD", 0 }, { 2844, "PC", 0 }, { 2848, "LARKWOOD", 1 } };
const DialogueLineEntry kTopic382[] = { { 2861, "LARKWOOD", 2 } };
const DialogueLineEntry kTopic384[] = { { 2874, "LARKWOOD", 0 } };
const DialogueLineEntry kTopic388[] = { { 2886, "LARKWOOD", 0 } };
const DialogueLineEntry kTopic391[] = { { 2898, "PC", 0 }, { 2902, "LARKWOOD", 2 } };

// Response lines that select a topic. Several ids in one table are equivalent: 384, 385 and 386
// all lead to the single answer 2874.
const int kIds375[] = { 375 };
const int kIds376[] = { 376, 377 };
const int kIds380[] = { 380 };
const int kIds382[] = { 382 };
const int kIds384[] = { 384, 385, 386 };
const int kIds388[] = { 388, 389 };
const int kIds391[] = { 391 };
// The row for 393 in the table below has no lines and keeps the topic list. Without it this
// keyword would count as unknown and end the talk; with it the menu simply opens again.
const int kIds393[] = { 393 };

// The plain topics, after the farewell and the topic with a menu.
const KeywordTopic kTopics[] = {
	{ kIds380, 1, kTopic380, ARRAYSIZE(kTopic380), 381, nullptr, -1 },
	{ kIds382, 1, kTopic382, ARRAYSIZE(kTopic382), 383, nullptr, -1 },
	{ kIds384, 3, kTopic384, ARRAYSIZE(kTopic384), 387, nullptr, -1 },
	{ kIds388, 2, kTopic388, ARRAYSIZE(kTopic388), 390, nullptr, -1 },
	{ kIds391, 1, kTopic391, ARRAYSIZE(kTopic391), 392, nullptr, -1 },
	{ kIds393, 1, nullptr, 0, -1, nullptr, -1 },
};

} // End of anonymous namespace

// Fields are read back in the order they were written, so moving, adding or dropping a call shifts
// what follows it in existing saves.
void LarkwoodDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.scratchAttemptCommentPlayed);
	syncDialogueBool(s, state.scratchedPibbleCommentPlayed);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.clothTakenCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
	syncDialogueBool(s, state.sibbaFoundAliveCommentPlayed);
	syncDialogueBool(s, state.barberPoleCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.dinerBurnedCommentPlayed);
	syncDialogueBool(s, state.jailEscapeCommentPlayed);
	syncDialogueBool(s, state.remainsForLodgeCommentPlayed);
	syncDialogueString(s, state.topicText);
	syncDialogueInt(s, state.topicSlot);
}

// Marks the evidence as shown through takeEvidence before a line plays, so an error in the
// reaction does not undo the mark. An object outside the groups, or one whose group condition does
// not hold yet, gets the general answer 2927.
Common::Error LarkwoodDialogueHandler::playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	static const EvidenceGroup kOrder[] = { kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers,
		                                    kEvidenceBlackmail, kEvidenceDeed };
	switch (takeEvidence(script, shared, presentedObject, kOrder, ARRAYSIZE(kOrder))) {
	case kEvidencePhotoOfTwo:
		return playSequence(runtime, kPhotoOfTwo);
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2953, kSpeaker, 1));
		if (sharedFlag(shared, kSharedQuillanLateTopicHeard))
			return playSequence(runtime, kCorpsePhotoFollowUp);
		return Common::Error(Common::kNoError);
	case kEvidenceLedgers:
		return playSequence(runtime, kLedgers);
	case kEvidenceBlackmail:
		return runtime.playDialogueLineWithVariant(2993, kSpeaker, 1);
	case kEvidenceDeed:
		return runtime.playDialogueLineWithVariant(3022, kSpeaker, 1);
	default:
		return runtime.playDialogueLineWithVariant(2927, kSpeaker, 0);
	}
}

// Picks one of three openings: the scratch complaint, the introduction or the short greeting 2914.
// Only the introduction assigns a topic list; after the other two the list stays as handleDialogue
// cleared it. A return without error does not end the talk, since the caller goes on to the event
// comments and the keyword loop.
Common::Error LarkwoodDialogueHandler::playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                    const DialogueTopicBuffer &topics) {
	const Script &script = runtime.startupScript();
	if (script.getFlagValue("SCRATCHED_PIBBLE") && !state.scratchedPibbleCommentPlayed) {
		// Upset by the scratch, he will introduce himself all over again next time.
		state.scratchedPibbleCommentPlayed = true;
		// On the next click the played flag skips this branch, so firstMeeting leads to the
		// introduction and brings back topic list 374.
		state.firstMeeting = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kScratchComment));
		// The cloth remark is tied to this greeting and is not one of the rows in
		// playEventComments.
		if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.clothTakenCommentPlayed))
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kClothComment));
		return Common::Error(Common::kNoError);
	}
	if (state.firstMeeting) {
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		// The shared fact and the first topics are set only once the whole introduction has
		// played, whereas firstMeeting is already false by then.
		sharedFlag(shared, kSharedFirstIntroductionDone) = true;
		topics.assign(374);
		return Common::Error(Common::kNoError);
	}
	return runtime.playDialogueLineWithVariant(2914, kSpeaker, 0);
}

Common::Error LarkwoodDialogueHandler::playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared) {
	// Built on each call because the first flag's spelling depends on the loaded town script and
	// the rows point into this handler's state. Row order is playing order, and one visit can play
	// several: with SIBBA_KIDNAPED and SIBBA_FOUND_ALIVE both set and neither remarked on, he says
	// 3071, 3078, 3091 and 3095. The single true also records the kidnapping as heard in the
	// shared state. The day 0 is ignored since each row has a flag.
	const StoryEventComment rows[] = {
		{ { rosaMidgamePlayedFlag(runtime.startupScript()), 0 }, &state.rosaMidgameCommentPlayed, kRosaComment,
		  ARRAYSIZE(kRosaComment), false, nullptr },
		{ { "SIBBA_KIDNAPED", 0 }, &state.sibbaKidnapCommentPlayed, kKidnapComment, ARRAYSIZE(kKidnapComment), true,
		  nullptr },
		{ { "SIBBA_FOUND_ALIVE", 0 }, &state.sibbaFoundAliveCommentPlayed, kFoundAliveComment,
		  ARRAYSIZE(kFoundAliveComment), false, nullptr },
		{ { "BARBER_POLE_STOLEN", 0 }, &state.barberPoleCommentPlayed, kBarberPoleComment,
		  ARRAYSIZE(kBarberPoleComment), false, nullptr },
		{ { "DINER_BURNED", 0 }, &state.dinerBurnedCommentPlayed, kDinerComment, ARRAYSIZE(kDinerComment), false,
		  nullptr },
		{ { "PC_ESCAPED_JAIL", 0 }, &state.jailEscapeCommentPlayed, kJailComment, ARRAYSIZE(kJailComment), false,
		  nullptr },
		{ { "GOT_REMAINS_FOR_LODGE", 0 }, &state.remainsForLodgeCommentPlayed, kRemainsComment,
		  ARRAYSIZE(kRemainsComment), false, nullptr },
		{ { "BURNED_TV_STATION", 0 }, &state.tvStationCommentPlayed, kTvStationComment, ARRAYSIZE(kTvStationComment),
		  false, nullptr },
	};
	return walkStoryEvents(runtime, shared, rows, ARRAYSIZE(rows));
}

// Repeats the menu until it is left, a farewell or unknown keyword is chosen, or an error occurs.
Common::Error LarkwoodDialogueHandler::runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                      const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// False covers both a menu that was left and one that failed; error holds no error in the
		// first case, so it can be returned unchanged.
		if (!chooseKeyword(runtime, state.topicText, state.topicSlot, keyword, error))
			return error;
		if (isFarewell(runtime, keyword, 0, kIds375, 1))
			return runtime.playDialogueLineWithVariant(3034, kSpeaker, 1);
		// Kept out of kTopics because a menu sits between its lines. Choice 2, for example, plays
		// 2726, 2745 and then the closing 2749, 2755 and 2759; a choice other than 1 or 2 goes
		// straight to the closing.
		if (runtime.matchesAnyResponseLine(keyword, kIds376, ARRAYSIZE(kIds376))) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2726, kSpeaker, 0));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(378, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2740, kSpeaker, 2));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2745, kSpeaker, 0));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic376Closing));
			// Assigned only after the closing has played; the next pass of the loop offers this
			// list.
			topics.assign(379);
			continue;
		}
		const KeywordTopic *topic = findKeywordTopic(runtime, keyword, kTopics, ARRAYSIZE(kTopics));
		if (topic) {
			QUORVAINE_DIALOGUE_TRY(playKeywordTopic(runtime, shared, *topic, topics));
			continue;
		}
		// A keyword he does not know ends the talk.
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2921, kSpeaker, 0));
		return runtime.playDialogueLineWithVariant(3034, kSpeaker, 1);
	}
}

Common::Error LarkwoodDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	DialogueTopicBuffer topics(runtime, state.topicText, state.topicSlot, "Larkwood topic buffer");
	// Each click starts without the topics of the previous talk, even one that only presents an
	// object.
	topics.clear();

	// No played flag guards this line, so while the story flag is set it answers every click and
	// blocks everything below, evidence included.
	if (script.getFlagValue("2ND_SCRATCH_PIBBLE"))
		return runtime.playDialogueLineWithVariant(3046, kSpeaker, 2);
	// Said once; this click ends here, and later ones pass on to the checks below.
	if (script.getFlagValue("TRY_TO_SCRATCH_PIBBLE") && !state.scratchAttemptCommentPlayed) {
		state.scratchAttemptCommentPlayed = true;
		return runtime.playDialogueLineWithVariant(3040, kSpeaker, 2);
	}
	if (script.getFlagValue("OPENING_MANHOLE_DAYTIME")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(3040, kSpeaker, 2));
		// Cleared only after the line has played, so an error leaves the warning due at the next
		// click. Setting the flag again brings the warning back.
		script.setRuntimeFlagValue("OPENING_MANHOLE_DAYTIME", false);
		return Common::Error(Common::kNoError);
	}

	// Evidence replaces the whole talk: firstMeeting is untouched, so the introduction is still to
	// come.
	if (!presentedObject.empty())
		return playEvidence(runtime, presentedObject, shared);

	QUORVAINE_DIALOGUE_TRY(playGreeting(runtime, shared, topics));
	QUORVAINE_DIALOGUE_TRY(playEventComments(runtime, shared));
	return runKeywordLoop(runtime, shared, topics);
}

NpcDialogueHandler *createLarkwoodDialogueHandler() {
	return new LarkwoodDialogueHandler();
}

} // End of namespace Quorvaine
