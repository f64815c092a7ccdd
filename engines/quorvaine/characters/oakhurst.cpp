/*
 * Runs Oakhurst's conversations, including the scene he shares with Pemmard. While the midgame
 * flag is set, handleDialogue plays that scene and nothing else; otherwise it answers a presented
 * object, or goes through greet, commentOnEvents and keywordLoop. The saved fields record which
 * introduction and remarks are used up, and shared flags carry what the player has heard or shown
 * between characters. The topic list is filled by the greeting, changed by the keyword answers and
 * dropped when the call ends.
 */
#include "quorvaine/characters/oakhurst.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kOakhurst = "OAKHURST";
const char *const kPemmard = "PEMMARD";
const char *const kPhotoOfTwo = "PHOTO_OF_OAKHURST_PEMMARD";
const char *const kMidgameFlag = "BUSTED_SCREWING_MIDGAME";
const char *const kTopicLabel = "Oakhurst topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

// The groups reactToObject hands to takeEvidence, each with its own case there. The photograph of
// Oakhurst and Pemmard is left out because it is answered before that call.
const EvidenceGroup kEvidenceOrder[] = {
	kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail,
};

const DialogueLineEntry kMidgameNoPhoto[] = {
	{ 5206, kPemmard, 2 }, { 5210, kPemmard, 2 }, { 5215, kOakhurst, 2 },
};
const DialogueLineEntry kMidgamePemmardTalks[] = {
	{ 5265, kPemmard, 2 }, { 5269, kOakhurst, 3 }, { 5273, kPemmard, 0 }, { 5278, kOakhurst, 1 },
};
const DialogueLineEntry kCorpsePhoto[] = {
	{ 5143, kOakhurst, 0 }, { 5147, "PC", 0 }, { 5151, kOakhurst, 2 }, { 5156, "PC", 0 },
};
const DialogueLineEntry kLedgers[] = {
	{ 5284, kOakhurst, 2 }, { 5289, "PC", 0 }, { 5294, kOakhurst, 1 },
	{ 5303, kOakhurst, 2 }, { 5308, "PC", 2 }, { 5312, kOakhurst, 0 },
};
const DialogueLineEntry kBlackmail[] = {
	{ 5319, kOakhurst, 0 }, { 5323, "PC", 0 }, { 5327, kOakhurst, 0 }, { 5335, kOakhurst, 0 },
};
const DialogueLineEntry kIntroduction[] = {
	{ 4790, kOakhurst, 1 }, { 4800, kOakhurst, 3 }, { 4805, "PC", 4 }, { 4809, kOakhurst, 0 }, { 4815, "PC", 0 },
	{ 4819, kOakhurst, 0 }, { 4830, kOakhurst, 1 }, { 4835, "PC", 0 }, { 4839, kOakhurst, 0 }, { 4875, kOakhurst, 1 },
};
const DialogueLineEntry kGreeting[] = {
	{ 4997, kOakhurst, 0 }, { 5006, kOakhurst, 0 },
};
const DialogueLineEntry kRosaMidgame[] = {
	{ 5012, kOakhurst, 1 }, { 5021, kOakhurst, 1 },
};
const DialogueLineEntry kRosaMidgameAnswer1[] = {
	{ 5032, kOakhurst, 0 }, { 5036, "PC", 0 }, { 5040, kOakhurst, 2 },
};
const DialogueLineEntry kDayFiveAnswer2[] = {
	{ 5079, kOakhurst, 2 }, { 5087, kOakhurst, 2 },
};
const DialogueLineEntry kTvStation[] = {
	{ 5367, kOakhurst, 1 }, { 5374, kOakhurst, 1 }, { 5382, kOakhurst, 2 }, { 5387, kOakhurst, 2 },
};
const DialogueLineEntry kTopic597[] = {
	{ 4906, "PC", 0 }, { 4910, kOakhurst, 0 }, { 4915, "PC", 0 }, { 4919, kOakhurst, 0 },
};
const DialogueLineEntry kTopic599[] = {
	{ 4928, "PC", 0 }, { 4932, kOakhurst, 0 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kOakhurst, variant);
}

// Decides in the midgame scene whether the photograph can be traded. giveBatForPhoto hides the
// object instead of removing it, so visibility has to count here, not mere presence.
bool hasVisibleInventoryObject(const DialogueRuntime &rt, const char *name) {
	return carriesVisibleObject(rt.startupScript(), name);
}

// The player gets the bat and gives up the photograph.
void giveBatForPhoto(const DialogueRuntime &rt) {
	Script &script = rt.startupScript();
	script.addRuntimeObjectToInventory("BAT");
	script.setRuntimeObjectVisible("INVENTORY", kPhotoOfTwo, false);
}

} // End of anonymous namespace

// Puts the introduction and the remarks back to their initial values, as given by the initialisers
// of the state struct.
void OakhurstDialogueHandler::resetState() {
	state = OakhurstRoomDialogueState();
}

// The calls define the order of the fields in a save, so they must keep their sequence for
// existing saves to load correctly.
void OakhurstDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.dayFiveCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
	syncDialogueBool(s, state.photoShownCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
}

// Plays the scene from its opening to the clearing of its flag. The bat is handed over only with
// the photograph in view, by two routes: answers 2, 1, 1 to menus 587, 588 and 589, or answers 2,
// 2 to the first two. With answers 2, 1, 2 the player keeps the photograph and gets no bat.
Common::Error OakhurstDialogueHandler::playMidgameScene(DialogueRuntime &rt) {
	QUORVAINE_DIALOGUE_TRY(say(rt, 5179, 2));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(587, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 5189, 2));
	} else if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(5193, kPemmard, 2));
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(5197, "PC", 0));
		if (!hasVisibleInventoryObject(rt, kPhotoOfTwo)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kMidgameNoPhoto));
		} else {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(5221, kPemmard, 2));
			QUORVAINE_DIALOGUE_TRY(say(rt, 5225, 0));
			// Menu 587 left a 2 in the variable, which is also the answer that trades the
			// photograph below, so it is cleared before the next menu.
			choice = 0;
			QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(588, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(say(rt, 5238, 2));
				choice = 0;
				QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(589, choice));
				if (choice == 1) {
					QUORVAINE_DIALOGUE_TRY(say(rt, 5250, 0));
					// The trade follows the last line on either route, and no step that can return
					// early comes between it and the clearing of the flag. A scene repeated after
					// an error therefore can't hand out the bat twice.
					giveBatForPhoto(rt);
				} else if (choice == 2) {
					QUORVAINE_DIALOGUE_TRY(say(rt, 5255, 2));
					QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(5260, kPemmard, 2));
				}
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kMidgamePemmardTalks));
				giveBatForPhoto(rt);
			}
		}
	}
	// Only a scene that played to its end is over; after an error it starts again.
	Script &script = rt.startupScript();
	script.setRuntimeFlagValue(kMidgameFlag, false);
	// The broom action is queued only when its flag was set, and the flag is cleared first so that
	// it is used once.
	if (script.getFlagValue("TALKING_BROOM_OAKHURST")) {
		script.setRuntimeFlagValue("TALKING_BROOM_OAKHURST", false);
		rt.executeAndQueueAction("REVERSE_BROOM");
	}
	return kDone;
}

// Plays one reaction and ends the conversation; the greeting and the keyword menu are not reached.
Common::Error OakhurstDialogueHandler::reactToObject(DialogueRuntime &rt, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	// He is himself in the photograph: it is answered, not recorded.
	if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject))
		return say(rt, 5137, 2);
	switch (takeEvidence(script, shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kCorpsePhoto));
		// The longer answer, with its movie, needs the script flag as well as the photograph.
		// Without it the reaction ends after kCorpsePhoto.
		if (script.getFlagValue("IF_SAW_THE_SLASHES_ON_THE_BODY")) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 5160, 2));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C055.FST"));
			QUORVAINE_DIALOGUE_TRY(say(rt, 5168, 1));
		}
		return kDone;
	case kEvidenceLedgers:
		return playSequence(rt, kLedgers);
	case kEvidenceBlackmail:
		return playSequence(rt, kBlackmail);
	default:
		return say(rt, 5131, 2);
	}
}

// Later meetings play kGreeting and offer list 592. The introduction branches on menu 590: answer
// 1 offers list 591 and goes on, answer 2 ends the conversation, and no answer goes on with an
// empty list.
Common::Error OakhurstDialogueHandler::greet(DialogueRuntime &rt, const DialogueTopicBuffer &topics, bool &ended) {
	if (!state.firstMeeting) {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kGreeting));
		topics.assign(592);
		return kDone;
	}
	// Cleared before the introduction plays, so if it fails partway, the next talk starts with
	// kGreeting.
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroduction));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(590, choice));
	if (choice == 1) {
		topics.assign(591);
		return say(rt, 4886, 1);
	}
	if (choice == 2) {
		topics.clear();
		// Set before the line is played, so the caller stops here even when playback succeeds.
		ended = true;
		return say(rt, 4890, 1);
	}
	return kDone;
}

// Works through the remarks in a fixed order, and none of them ends the conversation. If the
// kidnapping and the TV station are both due, they are played one after the other in the same
// talk.
Common::Error OakhurstDialogueHandler::commentOnEvents(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	int choice = 0;
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.rosaMidgameCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kRosaMidgame));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(593, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kRosaMidgameAnswer1));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(rt, 5045, 1));
	}
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 5055, 1));
		// Menu 593 may have left its answer in the variable, so it is cleared before it can choose
		// a reply about day five.
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(594, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 5066, 1));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C057.FST"));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kDayFiveAnswer2));
		}
	}
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 5093, 0));
		// Comes after the first line and before the others: if 5093 fails the kidnapping isn't
		// marked as heard, but a failure in a later line no longer matters.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 5102, 1));
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(5107, "PC", 0));
		QUORVAINE_DIALOGUE_TRY(say(rt, 5112, 0));
		QUORVAINE_DIALOGUE_TRY(say(rt, 5119, 0));
	}
	// This condition comes from a shared value, not from a script flag or the story day, so the
	// test and the marking are written out here. Marking comes first, so a failed line isn't tried
	// again.
	if (!state.photoShownCommentPlayed && sharedValueSet(shared, kSharedOakhurstPemmardPhotoShown)) {
		state.photoShownCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 5341, 2));
	}
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTvStation));
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C055.FST"));
		QUORVAINE_DIALOGUE_TRY(say(rt, 5394, 2));
	}
	return kDone;
}

// Repeats until the farewell, a failed step or chooseKeyword returning false. Answers that assign
// a list change what the next round offers; the others leave the same list in place.
Common::Error OakhurstDialogueHandler::keywordLoop(DialogueRuntime &rt, DialogueSharedState &shared,
                                                   const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false result ends the talk with whatever error holds, so the caller receives it
		// unchanged.
		if (!chooseKeyword(rt, topics.text(), topics.index(), keyword, error))
			return error;
		// His own farewell line only; the menu's farewell entry is an ordinary keyword here.
		if (rt.matchesResponseLine(keyword, 596))
			return say(rt, 4979, 0);
		if (rt.matchesResponseLine(keyword, 597)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic597));
			topics.assign(598);
		} else if (rt.matchesResponseLine(keyword, 599)) {
			// Set before the answer plays, so the topic counts as asked even if playback breaks
			// off.
			sharedFlag(shared, kSharedCommonTopicAsked) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic599));
			topics.assign(600);
		} else if (rt.matchesResponseLine(keyword, 601)) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 4942, 0));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C053.FST"));
			rt.executeAndQueueAction("SOUND_AIR_RAID");
			QUORVAINE_DIALOGUE_TRY(say(rt, 4959, 0));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C052.FST"));
			sharedFlag(shared, kSharedOakhurstAirRaidStoryHeard) = true;
			QUORVAINE_DIALOGUE_TRY(say(rt, 4972, 0));
			topics.assign(603);
		} else if (rt.matchesResponseLine(keyword, 604)) {
			// Nothing to say to that.
		} else {
			// A keyword that matches none of his topics gets this stock reply, and the current
			// list is offered again.
			QUORVAINE_DIALOGUE_TRY(say(rt, 5125, 0));
		}
	}
}

Common::Error OakhurstDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	// The buffer is built on these locals, so each conversation starts without topics until greet
	// assigns some.
	Common::String topicText;
	int topicSlot = -1;
	const DialogueTopicBuffer topics(runtime, topicText, topicSlot, kTopicLabel);

	// Checked before the presented object, so while the scene is pending an object shown to him
	// gets no reaction of its own.
	if (runtime.startupScript().getFlagValue(kMidgameFlag))
		return playMidgameScene(runtime);
	if (!presentedObject.empty())
		return reactToObject(runtime, presentedObject, shared);

	bool ended = false;
	const Common::Error greeted = greet(runtime, topics, ended);
	// Leaves on an error, or when the player's answer to the introduction closed the talk. In the
	// second case greeted is the result of his last line.
	if (ended || dialogueFailed(greeted))
		return greeted;
	QUORVAINE_DIALOGUE_TRY(commentOnEvents(runtime, shared));
	return keywordLoop(runtime, shared, topics);
}

// The handler is allocated here and handed over; the caller is responsible for deleting it.
NpcDialogueHandler *createOakhurstDialogueHandler() {
	return new OakhurstDialogueHandler();
}

} // End of namespace Quorvaine
