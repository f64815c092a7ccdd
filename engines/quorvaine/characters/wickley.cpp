/*
 * Runs conversations with Wickley, in which Drummel speaks some of the lines. A presented object
 * gets one reaction and nothing else. Without one, the topic list is filled, the introduction or a
 * short greeting plays, the story remarks are walked, and only then does the keyword loop take
 * over until a farewell or a failure. The text and slot of the topic list belong to handleDialogue
 * and reach the loop by reference, so both work on the same list.
 */
#include "quorvaine/characters/wickley.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kWickley = "WICKLEY";
const char *const kDrummel = "DRUMMEL";
const char *const kTopicLabel = "Wickley topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail, kEvidenceDeed,
};

const DialogueLineEntry kBlackmail[] = {
	{ 3733, kWickley, 0 }, { 3737, "PC", 0 }, { 3741, kWickley, 1 },
};
const DialogueLineEntry kIntroduction[] = {
	{ 3532, kWickley, 1 }, { 3538, kDrummel, 0 }, { 3542, kWickley, 0 }, { 3555, kWickley, 1 },
};
const DialogueLineEntry kRosaMidgame[] = {
	{ 3755, kWickley, 3 }, { 3763, kDrummel, 0 }, { 3767, kWickley, 1 },
};
const DialogueLineEntry kScratchedPibble[] = {
	{ 3778, kWickley, 2 }, { 3785, kWickley, 2 },
};
// A single line still sits in an array because a story remark is handed over as a pointer and a
// length.
const DialogueLineEntry kBarberPole[] = {
	{ 3794, kWickley, 3 },
};
const DialogueLineEntry kDinerBurned[] = {
	{ 3805, kWickley, 2 },
};
const DialogueLineEntry kTvStation[] = {
	{ 3813, kWickley, 0 }, { 3818, kDrummel, 1 }, { 3823, kWickley, 0 }, { 3828, kDrummel, 3 },
};
const DialogueLineEntry kSibbaKidnapped[] = {
	{ 3834, kWickley, 3 }, { 3843, kDrummel, 3 },
};
const DialogueLineEntry kTopic455[] = {
	{ 3577, kWickley, 0 }, { 3584, kDrummel, 1 }, { 3588, kWickley, 2 },
};
// The exchange for 459 is split in two because an FST file plays between the halves.
const DialogueLineEntry kTopic459Before[] = {
	{ 3612, kWickley, 0 }, { 3620, "PC", 0 }, { 3624, kWickley, 1 },
};
const DialogueLineEntry kTopic459After[] = {
	{ 3635, kWickley, 0 }, { 3641, kDrummel, 0 }, { 3646, kWickley, 2 }, { 3654, kWickley, 1 }, { 3659, kWickley, 0 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kWickley, variant);
}

} // End of anonymous namespace

void WickleyDialogueHandler::resetState() {
	state = WickleyRoomDialogueState();
}

// Seven values of one type follow each other, so two swapped lines would still load but give one
// remark the flag of another.
void WickleyDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.scratchedPibbleCommentPlayed);
	syncDialogueBool(s, state.barberPoleCommentPlayed);
	syncDialogueBool(s, state.dinerBurnedCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
}

Common::Error WickleyDialogueHandler::reactToObject(DialogueRuntime &rt, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	switch (takeEvidence(rt.startupScript(), shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidencePhotoOfTwo:
		return say(rt, 3703, 1);
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(say(rt, 3710, 0));
		if (!sharedFlag(shared, kSharedQuillanLateTopicHeard))
			return kDone;
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(3716, "PC", 0));
		return say(rt, 3720, 0);
	case kEvidenceLedgers:
		return say(rt, 3726, 0);
	case kEvidenceBlackmail:
		return playSequence(rt, kBlackmail);
	case kEvidenceDeed:
		return say(rt, 3748, 1);
	// Taken for an object that falls into none of the five groups.
	default:
		return say(rt, 3697, 2);
	}
}

// Expects the topic list already filled by the caller and overwrites it in place as topics open.
// Besides a farewell, it is left only when chooseKeyword returns false or a step fails.
Common::Error WickleyDialogueHandler::keywordLoop(DialogueRuntime &rt, Common::String &topicText, int &topicSlot) {
	static const int kFarewell[] = { 454, 465 };
	static const int k461[] = { 461, 462, 463 };
	for (;;) {
		Common::String keyword;
		Common::Error error;
		if (!chooseKeyword(rt, topicText, topicSlot, keyword, error))
			return error;
		if (isFarewell(rt, keyword, kFarewellByeTopicText, kFarewell, ARRAYSIZE(kFarewell)))
			return say(rt, 3679, 0);
		if (rt.matchesResponseLine(keyword, 455)) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 3566, 0));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C093.FST"));
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic455));
			rt.assignTopicBuffer(topicText, topicSlot, 456, kTopicLabel);
		} else if (rt.matchesResponseLine(keyword, 457)) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 3599, 0));
			rt.assignTopicBuffer(topicText, topicSlot, 458, kTopicLabel);
		} else if (rt.matchesAnyResponseLine(keyword, k461, ARRAYSIZE(k461))) {
			// Keywords for 461, 462 and 463 share this answer, and each leads to list 464.
			QUORVAINE_DIALOGUE_TRY(say(rt, 3668, 2));
			rt.assignTopicBuffer(topicText, topicSlot, 464, kTopicLabel);
		} else if (rt.matchesResponseLine(keyword, 459)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic459Before));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C094.FST"));
			// No new list is assigned here, so the same topics stay on offer.
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic459After));
		} else {
			QUORVAINE_DIALOGUE_TRY(say(rt, 3691, 0));
		}
	}
}

Common::Error WickleyDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	// Returning here leaves the introduction and the story remarks for a later conversation
	// without an object.
	if (!presentedObject.empty())
		return reactToObject(runtime, presentedObject, shared);

	Common::String topicText;
	int topicSlot = -1;
	// Filled on each visit, so topics opened in an earlier conversation are gone and the player
	// starts again from 453.
	runtime.assignTopicBuffer(topicText, topicSlot, 453, kTopicLabel);

	if (state.firstMeeting) {
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
	} else {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 3685, 2));
	}

	// Where Drummel has the last word, Wickley's portrait comes back for the keyword menu.
	Script &script = runtime.startupScript();
	// Built anew on each call, since the rows point into this handler's state and the first flag
	// name is asked of the script. The last field is the speaker to bring back: kTvStation ends on
	// 3828 and kSibbaKidnapped on 3843, both Drummel's, so those two rows name Wickley and the
	// other four pass null.
	const StoryEventComment comments[] = {
		{ { rosaMidgamePlayedFlag(script), 0 }, &state.rosaMidgameCommentPlayed, kRosaMidgame, ARRAYSIZE(kRosaMidgame),
		  false, nullptr },
		{ { "SCRATCHED_PIBBLE", 0 }, &state.scratchedPibbleCommentPlayed, kScratchedPibble, ARRAYSIZE(kScratchedPibble),
		  false, nullptr },
		{ { "BARBER_POLE_STOLEN", 0 }, &state.barberPoleCommentPlayed, kBarberPole, ARRAYSIZE(kBarberPole), false,
		  nullptr },
		{ { "DINER_BURNED", 0 }, &state.dinerBurnedCommentPlayed, kDinerBurned, ARRAYSIZE(kDinerBurned), false, nullptr },
		{ { "BURNED_TV_STATION", 0 }, &state.tvStationCommentPlayed, kTvStation, ARRAYSIZE(kTvStation), false, kWickley },
		{ { "SIBBA_KIDNAPED", 0 }, &state.sibbaKidnapCommentPlayed, kSibbaKidnapped, ARRAYSIZE(kSibbaKidnapped), false,
		  kWickley },
	};
	// A failure here ends the conversation before the keyword menu appears.
	QUORVAINE_DIALOGUE_TRY(walkStoryEvents(runtime, shared, comments, ARRAYSIZE(comments)));

	return keywordLoop(runtime, topicText, topicSlot);
}

NpcDialogueHandler *createWickleyDialogueHandler() {
	return new WickleyDialogueHandler();
}

} // End of namespace Quorvaine
