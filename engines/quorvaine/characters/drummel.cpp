/*
 * Answers presented evidence first and, only when nothing is presented, holds a full conversation:
 * introduction or short greeting, then the story remarks that are due, then a keyword loop. The
 * saved state is six marks that decide which of these parts still play. The topic list belongs to
 * a single conversation and is replaced as keywords are answered. Any error ends the talk and is
 * passed to the caller.
 */
#include "quorvaine/characters/drummel.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kDrummel = "DRUMMEL";
const char *const kTopicLabel = "Drummel topic buffer";

const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail,
};

const DialogueLineEntry kLedgers[] = {
	{ 4052, kDrummel, 0 }, { 4057, "PC", 0 }, { 4062, kDrummel, 0 },
};
const DialogueLineEntry kIntroduction[] = {
	{ 3937, kDrummel, 1 }, { 3941, "PC", 0 }, { 3945, kDrummel, 1 },
	{ 15696, "PC", 0 }, { 3954, kDrummel, 1 }, { 3967, kDrummel, 0 },
};
const DialogueLineEntry kRosaMidgame[] = {
	{ 4087, kDrummel, 3 }, { 4092, "PC", 0 }, { 4097, kDrummel, 3 },
};
const DialogueLineEntry kBarberPole[] = {
	{ 4107, kDrummel, 3 }, { 4108, kDrummel, 0 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kDrummel, variant);
}

} // End of anonymous namespace

void DrummelDialogueHandler::resetState() {
	state = DrummelRoomDialogueState();
}

void DrummelDialogueHandler::syncState(Common::Serializer &s) {
	// The same calls serve saving and loading, so moving one would put a saved mark into another
	// field.
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.barberPoleCommentPlayed);
	syncDialogueBool(s, state.clothTakenCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
}

Common::Error DrummelDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	switch (takeEvidence(script, shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidencePhotoOfTwo:
		return say(runtime, 4038, 1);
	case kEvidenceCorpsePhoto:
		return say(runtime, 4045, 0);
	case kEvidenceLedgers:
		return playSequence(runtime, kLedgers);
	case kEvidenceBlackmail:
		return say(runtime, 4070, 1);
	default:
		break;
	}
	// An object that matched no evidence group stops here, so the first meeting and the remarks
	// are reached, and used up, only by plain talk.
	if (!presentedObject.empty())
		return say(runtime, 4032, 0);

	// These are locals and have no counterpart in the state, so each conversation begins with an
	// empty topic text and slot -1.
	Common::String topicText;
	int topicSlot = -1;
	const DialogueTopicBuffer topics(runtime, topicText, topicSlot, kTopicLabel);

	if (state.firstMeeting) {
		state.firstMeeting = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		topics.assign(541);
	} else {
		// Later conversations start without a topic list: the player types his keywords.
		QUORVAINE_DIALOGUE_TRY(say(runtime, 4019, 0));
	}

	// The five tests are independent, so one visit can bring several remarks, in this order. An
	// error in one returns at once and leaves those after it still due.
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.rosaMidgameCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kRosaMidgame));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberPole));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.clothTakenCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 4119, 1));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 4129, 1));
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 4137, 3));

	static const int k543[] = { 543, 544 };
	static const int k548[] = { 548, 549, 550 };
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false return ends the talk, with whatever chooseKeyword left in error as the result.
		if (!chooseKeyword(runtime, topics.text(), topics.index(), keyword, error))
			return error;
		// Only his own farewell line ends the talk; the menu's farewell entry is a keyword
		// like any other.
		if (runtime.matchesResponseLine(keyword, 542))
			return say(runtime, 4081, 1);
		// The answers open topics in steps: 543 or 544 brings list 545, 546 brings 547, and 548,
		// 549 or 550 brings 551. No branch checks which list is showing, so a typed keyword of a
		// later step is answered straight away.
		if (runtime.matchesAnyResponseLine(keyword, k543, ARRAYSIZE(k543))) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 3976, 3));
			topics.assign(545);
		} else if (runtime.matchesResponseLine(keyword, 546)) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 3989, 0));
			topics.assign(547);
		} else if (runtime.matchesAnyResponseLine(keyword, k548, ARRAYSIZE(k548))) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 4000, 0));
			topics.assign(551);
		} else if (runtime.matchesResponseLine(keyword, 552)) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 4010, 1));
		} else if (runtime.matchesResponseLine(keyword, 553)) {
			// Nothing to say to that.
		} else {
			// An unknown keyword gets this line and leaves the topic list unchanged, as 552 and
			// 553 do.
			QUORVAINE_DIALOGUE_TRY(say(runtime, 4026, 2));
		}
	}
}

NpcDialogueHandler *createDrummelDialogueHandler() {
	return new DrummelDialogueHandler();
}

} // End of namespace Quorvaine
