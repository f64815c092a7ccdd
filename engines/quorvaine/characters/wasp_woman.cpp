/*
 * Runs a conversation with the wasp woman. An object held out to her gets one answer, picked by
 * its evidence group, and the conversation ends there. Otherwise she greets the player, adds her
 * introduction on the first meeting, and a loop matches each chosen keyword against response
 * lines. Most answers put a new topic list in place of the old one, which is how one topic leads
 * to the next. The loop ends on a farewell, when no keyword is delivered, or when a step fails.
 */
#include "quorvaine/characters/wasp_woman.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kWasp = "WASP_WOMAN";
const char *const kTopicLabel = "Wasp Woman topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceBlackmail,
};

const DialogueLineEntry kPhotoOfTwo[] = {
	{ 19622, kWasp, 0 }, { 19630, kWasp, 1 }, { 19634, "PC", 0 }, { 19638, kWasp, 0 },
};
const DialogueLineEntry kIntroduction[] = {
	{ 19446, kWasp, 0 }, { 19452, "PC", 0 },
};
const DialogueLineEntry kTopic770Before[] = {
	{ 19466, kWasp, 0 }, { 19475, "PC", 0 }, { 19479, kWasp, 2 },
};
const DialogueLineEntry kTopic770After[] = {
	{ 19493, kWasp, 1 }, { 19497, kWasp, 1 },
};
const DialogueLineEntry kMenu775Answer1[] = {
	{ 19533, kWasp, 1 }, { 19539, kWasp, 1 }, { 19543, kWasp, 2 },
};
const DialogueLineEntry kTopic778[] = {
	{ 19572, kWasp, 1 }, { 19583, kWasp, 1 },
};
const DialogueLineEntry kTopic780[] = {
	{ 19589, kWasp, 0 }, { 19595, kWasp, 1 }, { 19599, kWasp, 2 },
};

// Fixes the speaker to her, so the player's lines go through the runtime call or a sequence table
// instead.
Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kWasp, variant);
}

} // End of anonymous namespace

void WaspWomanDialogueHandler::resetState() {
	state = WaspWomanRoomDialogueState();
}

// Loading and saving share this one path, so order and types must stay in step with what existing
// saves hold.
void WaspWomanDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueInt(s, state.topicLineId);
}

// Changes the saved line id together with the list on offer; a direct call to the runtime would
// leave the two apart.
void WaspWomanDialogueHandler::assignTopicList(DialogueRuntime &rt, Common::String &text, int &slot, int lineId) {
	state.topicLineId = lineId;
	rt.assignTopicBuffer(text, slot, lineId, kTopicLabel);
}

Common::Error WaspWomanDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                       DialogueSharedState &shared) {
	Common::String topicText;
	int topicSlot = -1;

	// Objects are dealt with before the first-meeting flag is touched, so showing one on a first
	// visit leaves the introduction still due.
	if (!presentedObject.empty()) {
		switch (takeEvidence(runtime.startupScript(), shared, presentedObject, kEvidenceOrder,
		                     ARRAYSIZE(kEvidenceOrder))) {
		case kEvidencePhotoOfTwo:
			return playSequence(runtime, kPhotoOfTwo);
		case kEvidenceCorpsePhoto:
			return say(runtime, 19645, 0);
		case kEvidenceBlackmail:
			return say(runtime, 19651, 0);
		default:
			return say(runtime, 19616, 0);
		}
	}

	const bool momTopicHeard = sharedFlag(shared, kSharedMomKeywordTopicHeard);
	if (state.firstMeeting) {
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 19438, 1));
		if (momTopicHeard)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(19442, "PC"));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 19456, 0));
		assignTopicList(runtime, topicText, topicSlot, 768);
	} else {
		// Later conversations start from an empty topic list.
		QUORVAINE_DIALOGUE_TRY(say(runtime, 19438, 0));
	}

	static const int kFarewell[] = { 769 };
	for (;;) {
		Common::String keyword;
		Common::Error error;
		if (!chooseKeyword(runtime, topicText, topicSlot, keyword, error))
			return error;
		// She lets the player go without a word.
		if (isFarewell(runtime, keyword, kFarewellByeTopicText, kFarewell, ARRAYSIZE(kFarewell)))
			return kDone;
		// The lists replace one another: the introduction offers 768, the answer to 770 puts in
		// 772, 776 puts in 777, 778 puts in 779 and 780 puts in 781.
		if (runtime.matchesResponseLine(keyword, 770)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic770Before));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C027A.FST"));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic770After));
			assignTopicList(runtime, topicText, topicSlot, 772);
		} else if (runtime.matchesResponseLine(keyword, 773)) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 19505, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C027B.FST"));
			if (sharedFlag(shared, kSharedMomKeywordTopicHeard)) {
				// A choice other than 1 or 2 adds no line. The topic list stays as it was in every
				// case, since this branch assigns none.
				int choice = 0;
				QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(775, choice));
				if (choice == 1)
					QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMenu775Answer1));
				else if (choice == 2)
					QUORVAINE_DIALOGUE_TRY(say(runtime, 19550, 2));
			}
		} else if (runtime.matchesResponseLine(keyword, 776)) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 19559, 0));
			assignTopicList(runtime, topicText, topicSlot, 777);
		} else if (runtime.matchesResponseLine(keyword, 778)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic778));
			assignTopicList(runtime, topicText, topicSlot, 779);
		} else if (runtime.matchesResponseLine(keyword, 780)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic780));
			assignTopicList(runtime, topicText, topicSlot, 781);
		} else if (runtime.matchesResponseLine(keyword, 782)) {
			// Nothing to say to that.
		} else {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 19610, 0));
		}
	}
}

NpcDialogueHandler *createWaspWomanDialogueHandler() {
	return new WaspWomanDialogueHandler();
}

} // End of namespace Quorvaine
