/*
 * Runs one conversation with Mrs Fensby per call of handleDialogue, which picks one of three
 * routes. A presented object is answered first, then Rosalind's death takes over with one short
 * exchange, and otherwise the talk goes through greet, commentOnEvents and keywordLoop in that
 * order. The routes share the saved state fields, the script's flags and the flags in
 * DialogueSharedState, while the topic list lives just for the one call. Errors travel back
 * through QUORVAINE_DIALOGUE_TRY, so a step that fails keeps the later steps from running.
 */
#include "quorvaine/characters/mrs_fensby.h"

#include "engines/engine.h"
#include "graphics/screen.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kMrsFensby = "MRS_FENSBY";
const char *const kTopicLabel = "Mrs Fensby topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

const DialogueLineEntry kDeathInChair[] = {
	{ 10423, kMrsFensby, 1 }, { 10429, "PC", 0 }, { 10433, kMrsFensby, 1 },
};

const DialogueLineEntry kPhotoOfTwo[] = {
	{ 10556, kMrsFensby, 1 }, { 10560, "PC", 1 }, { 10565, kMrsFensby, 1 },
};
const DialogueLineEntry kBlackmail[] = {
	{ 10580, kMrsFensby, 0 }, { 10585, "PC", 0 }, { 10590, kMrsFensby, 0 }, { 10594, "PC", 0 }, { 10598, kMrsFensby, 1 },
};
const DialogueLineEntry kDeed[] = {
	{ 10606, kMrsFensby, 1 }, { 10611, "PC", 0 }, { 10615, kMrsFensby, 0 },
};

const DialogueLineEntry kRemainsRemark[] = {
	{ 10398, kMrsFensby, 2 }, { 10408, kMrsFensby, 2 }, { 10413, kMrsFensby, 2 },
};

const DialogueLineEntry kIntroAnswer1[] = {
	{ 10032, kMrsFensby, 2 }, { 10037, "PC", 0 }, { 10042, kMrsFensby, 0 },
};
const DialogueLineEntry kIntroAnswer2[] = {
	{ 10052, kMrsFensby, 0 }, { 10056, "PC", 0 }, { 10060, kMrsFensby, 0 },
};

const DialogueLineEntry kKidnapAnswer1[] = {
	{ 10472, kMrsFensby, 0 }, { 10478, "PC", 0 }, { 10482, kMrsFensby, 2 },
};
const DialogueLineEntry kKidnapAnswer2[] = {
	{ 10491, kMrsFensby, 3 }, { 10499, "PC", 0 }, { 10503, kMrsFensby, 2 },
};

const DialogueLineEntry kTopic568[] = {
	{ 10070, kMrsFensby, 0 }, { 10077, "PC", 0 }, { 10082, kMrsFensby, 0 }, { 10086, "PC", 0 }, { 10091, kMrsFensby, 0 },
};
const DialogueLineEntry kTopic570[] = {
	{ 10101, "PC", 0 }, { 10105, kMrsFensby, 3 }, { 10111, "PC", 0 }, { 10115, kMrsFensby, 0 },
};
const DialogueLineEntry kTopic572[] = {
	{ 10124, "PC", 0 }, { 10128, kMrsFensby, 0 }, { 10133, kMrsFensby, 0 }, { 10137, "PC", 0 },
};
const DialogueLineEntry kTopic574[] = {
	{ 10147, kMrsFensby, 3 }, { 10152, "PC", 0 }, { 10156, kMrsFensby, 2 }, { 10160, "PC", 2 }, { 10165, kMrsFensby, 2 },
};
const DialogueLineEntry kTopic583[] = {
	{ 10223, "PC", 0 }, { 10227, kMrsFensby, 1 },
};

// The groups reactToObject hands to takeEvidence. Each has a case in the switch there; a group
// added here without one would fall through to the answer for unknown objects, 10550.
const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail, kEvidenceDeed,
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kMrsFensby, variant);
}

// Blanks the display before the death movie; without a screen there is nothing to blank.
void blankScreen(const DialogueRuntime &rt) {
	Graphics::Screen *screen = rt.engine().getScreen();
	if (!screen)
		return;
	screen->fillRect(screen->getBounds(), 0);
	// Drawing stays in the screen's own surface until update sends it to the display, so without
	// this call the old picture would still be visible when the movie starts.
	screen->update();
}

// Reached by presenting the remains, by answer 1 of menu 557 and by answer 2 of menu 566.
// DIE_IN_CHAIR is queued last: if the talk or the movie fails, the function returns before the
// action is queued.
Common::Error playDeathInChairScene(const DialogueRuntime &rt) {
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kDeathInChair));
	blankScreen(rt);
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C040.FST"));
	rt.executeAndQueueAction("DIE_IN_CHAIR");
	return kDone;
}

// She lets the player go up to Rosalind.
void grantPermission(const DialogueRuntime &rt) {
	// Granting twice is possible, since greet and topic 574 both come here: the flag just stays
	// true, but the action is queued again.
	rt.startupScript().setRuntimeFlagValue("PERMISSION_TO_SEE_ROSALIND", true);
	rt.executeAndQueueAction("ROSI_HALL_EXIT");
}

} // End of anonymous namespace

// The defaults come from the initialisers in the header, so firstMeeting goes back to true and the
// other fields to false. A new field is covered here without a change, but not in syncState.
void MrsFensbyDialogueHandler::resetState() {
	state = MrsFensbyRoomDialogueState();
}

// The order of these calls is the layout of the saved data. Moving, adding or removing one shifts
// the fields after it and makes existing saves read wrongly.
void MrsFensbyDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.permissionMenuPending);
	syncDialogueBool(s, state.remainsForLodgeCommentPlayed);
	syncDialogueBool(s, state.sergeantInviteCommentPlayed);
	syncDialogueBool(s, state.dayFiveCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
	syncDialogueBool(s, state.dinerBurnedCommentPlayed);
}

// Answers with a single reaction and ends the conversation, without touching the greeting or the
// topic list. takeEvidence sorts the object into a group first; what it doesn't place is compared
// with REMAINS, and the rest gets 10550.
Common::Error MrsFensbyDialogueHandler::reactToObject(DialogueRuntime &rt, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	switch (takeEvidence(script, shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidencePhotoOfTwo:
		return playSequence(rt, kPhotoOfTwo);
	case kEvidenceCorpsePhoto:
	case kEvidenceLedgers:
		return say(rt, 10573, 3);
	case kEvidenceBlackmail:
		return playSequence(rt, kBlackmail);
	case kEvidenceDeed:
		return playSequence(rt, kDeed);
	default:
		break;
	}
	// The remains are no evidence group of hers, so they arrive through the default case and are
	// matched by name, in upper or lower case.
	if (presentedObject.equalsIgnoreCase("REMAINS"))
		return playDeathInChairScene(rt);
	return say(rt, 10550, 0);
}

Common::Error MrsFensbyDialogueHandler::afterRosalindsDeath(DialogueRuntime &rt, DialogueSharedState &shared) {
	Script &script = rt.startupScript();
	int choice = 0;
	// The flag is read here but not set, so this exchange repeats on each call until the flag is
	// set elsewhere.
	if (!sharedFlag(shared, kSharedFensbyHallDeathScenePlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 10299, 3));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(560, choice));
		if (choice == 1)
			return say(rt, 10310, 0);
		if (choice == 2)
			return say(rt, 10315, 3);
		return kDone;
	}
	if (!rt.currentRoomName().equalsIgnoreCase("STKITCHN")) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 10324, 1));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(559, choice));
		if (choice == 1)
			return say(rt, 10334, 3);
		if (choice == 2)
			return say(rt, 10340, 0);
		return kDone;
	}
	if (takeStoryEvent(script, "GOT_REMAINS_FOR_LODGE", state.remainsForLodgeCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kRemainsRemark));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(557, choice));
		if (choice == 1)
			return playDeathInChairScene(rt);
		if (choice == 2)
			return say(rt, 10454, 1);
		return kDone;
	}
	if (takeStoryEvent(script, "TAKEN_INVITE_TO_SERGEANT", state.sergeantInviteCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 10347, 1));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(558, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(rt, 10358, 3));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(rt, 10362, 3));
		// Both answers, and no answer at all, lead on to this closing line.
		return say(rt, 10369, 3);
	}
	return say(rt, 10293, 1);
}

// The first meeting opens with an introduction, and only its two answers fill the topic list;
// later conversations enter the keyword loop with an empty one. After that the calls alternate:
// the second talk offers menu 564, the third plays the remark for the day, the fourth offers the
// menu again.
Common::Error MrsFensbyDialogueHandler::greet(DialogueRuntime &rt, const DialogueTopicBuffer &topics) {
	Script &script = rt.startupScript();
	int choice = 0;
	if (state.firstMeeting) {
		// Both fields change before anything is played, so an introduction broken off by an error
		// is not repeated and the next talk goes to menu 564.
		state.firstMeeting = false;
		state.permissionMenuPending = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 10022, 1));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(561, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroAnswer1));
			topics.assign(562);
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kIntroAnswer2));
			topics.assign(563);
		}
		return kDone;
	}
	if (state.permissionMenuPending) {
		state.permissionMenuPending = false;
		QUORVAINE_DIALOGUE_TRY(say(rt, 10240, 1));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(564, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 10250, 1));
			grantPermission(rt);
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 10257, 0));
		}
		return kDone;
	}
	// Arms the menu for the next conversation, which keeps the alternation going even after
	// permission was given.
	state.permissionMenuPending = true;
	const int day = script.getCurrentStoryDayIndex();
	// Days 2 to 5, both included, bring a refusal with one of two endings. On day 1 or day 6 the
	// test fails, so she says 10285 and grants permission without a menu.
	if (day >= 2 && day <= 5) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 10267, 3));
		if (script.getFlagValue(rosaMidgamePlayedFlag(script)))
			return say(rt, 10277, 0);
		return say(rt, 10272, 3);
	}
	QUORVAINE_DIALOGUE_TRY(say(rt, 10285, 1));
	grantPermission(rt);
	return kDone;
}

// The checks are independent, so several comments can play in one conversation, in this order.
// Only the answer that leads to the chair sets ended; after the others the talk goes on to the
// keywords.
Common::Error MrsFensbyDialogueHandler::commentOnEvents(DialogueRuntime &rt, DialogueSharedState &shared, bool &ended) {
	Script &script = rt.startupScript();
	int choice = 0;
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 10377, 1));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(say(rt, 10385, 3));
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed)) {
		// Set before her line is played, so the kidnapping counts as heard even if playback fails.
		// The flag for her own account, further down, needs answer 1 and a sequence played to its
		// end.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		QUORVAINE_DIALOGUE_TRY(say(rt, 10460, 0));
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(565, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kKidnapAnswer1));
			sharedFlag(shared, kSharedMrsFensbyKidnappingTalkHeard) = true;
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kKidnapAnswer2));
		}
	}
	if (takeStoryEvent(script, "DINER_BURNED", state.dinerBurnedCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 10510, 1));
		if (script.getFlagValue("SIBBA_HUNG"))
			QUORVAINE_DIALOGUE_TRY(say(rt, 10516, 1));
		QUORVAINE_DIALOGUE_TRY(say(rt, 10520, 0));
		// The variable may still hold the answer to the kidnapping menu. Without the reset, an old
		// 2 could lead into the death scene if this menu left the value alone.
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(566, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 10534, 0));
		} else if (choice == 2) {
			// Set before the scene plays, so handleDialogue returns its result whether it succeeds
			// or fails, and no keyword menu follows the death.
			ended = true;
			return playDeathInChairScene(rt);
		}
	}
	return kDone;
}

// Each round offers the current topic list, answers the chosen keyword and usually assigns the
// next list, which the following round shows. The tests run from top to bottom and the first match
// wins.
Common::Error MrsFensbyDialogueHandler::keywordLoop(DialogueRuntime &rt, DialogueSharedState &shared,
                                                    const DialogueTopicBuffer &topics) {
	static const int kFarewell[] = { 567 };
	// Either line of a pair opens the same topic: a keyword matching 577 or 578 is answered with
	// 10198 and moves on to list 579.
	static const int k577[] = { 577, 578 };
	static const int k580[] = { 580, 581 };
	static const int k583[] = { 583, 584 };
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// Only her own farewell line ends the talk, so an empty keyword is handled like any
		// other; but when the game is quitting the menu keeps coming back empty, and the
		// conversation has to let go.
		if (readKeyword(rt, topics.text(), topics.index(), keyword, error, false) == kKeywordFailed)
			return error;
		if (keyword.empty() && Engine::shouldQuit())
			return kDone;
		if (rt.matchesResponseLine(keyword, kFarewell[0]))
			return say(rt, 10622, 0);
		if (rt.matchesResponseLine(keyword, 568)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic568));
			topics.assign(569);
		} else if (rt.matchesResponseLine(keyword, 570)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic570));
			topics.assign(571);
		} else if (rt.matchesResponseLine(keyword, 572)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic572));
			topics.assign(573);
		} else if (rt.matchesResponseLine(keyword, 574)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic574));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(575, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(say(rt, 10179, 1));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10183, "PC", 2));
				QUORVAINE_DIALOGUE_TRY(say(rt, 10188, 1));
			}
			// She gives her permission whatever the player answered.
			grantPermission(rt);
			topics.assign(576);
		} else if (rt.matchesAnyResponseLine(keyword, k577, ARRAYSIZE(k577))) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 10198, 3));
			topics.assign(579);
		} else if (rt.matchesAnyResponseLine(keyword, k580, ARRAYSIZE(k580))) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 10211, 0));
			topics.assign(582);
		} else if (rt.matchesAnyResponseLine(keyword, k583, ARRAYSIZE(k583))) {
			sharedFlag(shared, kSharedCommonTopicAsked) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic583));
			topics.assign(585);
		} else if (rt.matchesResponseLine(keyword, 586)) {
			// A keyword she lets pass without an answer.
		} else {
			// The topic list is left as it was, so after this reply the same choices are offered
			// again.
			QUORVAINE_DIALOGUE_TRY(say(rt, 10544, 0));
		}
	}
}

Common::Error MrsFensbyDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                       DialogueSharedState &shared) {
	// The buffer works on these two locals, so they must outlive it. They start empty and at -1
	// for each conversation, and nothing of the list is kept in the saved state.
	Common::String topicText;
	int topicSlot = -1;
	const DialogueTopicBuffer topics(runtime, topicText, topicSlot, kTopicLabel);

	// This comes before the test for Rosalind's death, so objects get the same reactions before
	// and after it.
	if (!presentedObject.empty())
		return reactToObject(runtime, presentedObject, shared);
	if (runtime.startupScript().getFlagValue("ROSALIND_IS_DEAD"))
		return afterRosalindsDeath(runtime, shared);

	QUORVAINE_DIALOGUE_TRY(greet(runtime, topics));
	bool ended = false;
	const Common::Error commented = commentOnEvents(runtime, shared, ended);
	// A failed comment and a finished death scene both stop here; commented tells the caller which
	// it was.
	if (ended || dialogueFailed(commented))
		return commented;
	return keywordLoop(runtime, shared, topics);
}

// Nothing here keeps the pointer, so the caller owns the new handler.
NpcDialogueHandler *createMrsFensbyDialogueHandler() {
	return new MrsFensbyDialogueHandler();
}

} // End of namespace Quorvaine
