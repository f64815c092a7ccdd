/*
 * Runs every conversation with Rosalind. handleDialogue clears her topic list, then either answers
 * a presented object and stops, or passes through greeting, comments and keywordLoop in that
 * order. Greeting and comments report through a shared flow value, and kEnd closes the talk before
 * the next stage. The state struct is saved and carries meeting days, played remarks and the topic
 * list from one talk to the next, so an answer given today can change a later visit. Steps wrapped
 * in QUORVAINE_DIALOGUE_TRY hand a failure straight back to the caller.
 */
#include "quorvaine/characters/rosalind.h"

#include "common/util.h"
#include "graphics/screen.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kRosa = "ROSALIND";
// Success only means that no step failed. It does not say whether the talk goes on: that is
// decided by flow, so a stage can return kDone with flow set to kEnd.
const Common::Error kDone = Common::Error(Common::kNoError);

// The groups she has an answer for. Each one needs its own case in evidence(), since a result
// without a case falls to the default reply.
const EvidenceGroup kEvidenceOrder[] = { kEvidenceBlackmail, kEvidenceCorpsePhoto, kEvidenceLedgers };

// Entries in these tables follow the argument order of playDialogueLineWithVariant: line number,
// speaker, variant. The tables have no end marker and playSequence is given no count, so the
// length must come from the array type. Keep them as arrays, not pointers.
const DialogueLineEntry kLedgers[] = {
	{ 18063, "PC", 0 }, { 18068, kRosa, 0 }, { 18074, "PC", 0 }, { 18078, kRosa, 2 },
};

const DialogueLineEntry kIntroduction[] = {
	{ 17371, kRosa, 2 }, { 17375, "PC", 0 }, { 17379, kRosa, 0 }, { 17383, "PC", 0 }, { 17387, kRosa, 2 },
	{ 17392, "PC", 0 }, { 17397, kRosa, 3 }, { 17401, "PC", 0 }, { 17405, kRosa, 0 },
};
const DialogueLineEntry kSecondMeetingClosing[] = {
	{ 17880, kRosa, 2 }, { 17886, "PC", 0 }, { 17890, kRosa, 3 },
};
const DialogueLineEntry kQuarrelOpening[] = {
	{ 17896, kRosa, 1 }, { 17901, "PC", 0 }, { 17906, kRosa, 0 },
};
const DialogueLineEntry kQuarrelMiddle[] = {
	{ 17942, kRosa, 3 }, { 17947, "PC", 3 }, { 17951, kRosa, 0 }, { 17957, "PC", 0 }, { 17961, kRosa, 0 },
};

const DialogueLineEntry kDayFive[] = {
	{ 18090, kRosa, 0 }, { 18094, "PC", 0 }, { 18099, kRosa, 2 }, { 18111, kRosa, 0 }, { 18106, "PC", 0 },
	{ 18117, "PC", 0 }, { 18121, kRosa, 3 },
};
const DialogueLineEntry kTvStation[] = {
	{ 18718, "PC", 0 }, { 18728, kRosa, 3 }, { 18732, "PC", 3 }, { 18736, kRosa, 3 },
};
const DialogueLineEntry kTvStationStay[] = {
	{ 18756, kRosa, 3 }, { 18761, "PC", 3 }, { 18765, kRosa, 3 },
};
const DialogueLineEntry kPibbleOpening[] = {
	{ 18130, kRosa, 0 }, { 18139, "PC", 0 }, { 18144, kRosa, 0 },
};
const DialogueLineEntry kPibbleFirst[] = {
	{ 18154, kRosa, 2 }, { 18158, "PC", 0 }, { 18162, kRosa, 2 }, { 18166, "PC", 0 }, { 18171, kRosa, 2 },
};
const DialogueLineEntry kPibble730First[] = { { 18181, kRosa, 2 }, { 18185, "PC", 2 } };
const DialogueLineEntry kPibble730Second[] = { { 18190, kRosa, 2 }, { 18191, "PC", 0 } };
const DialogueLineEntry kClothSecond[] = {
	{ 18230, kRosa, 2 }, { 18235, "PC", 0 }, { 18240, kRosa, 2 }, { 18244, "PC", 0 }, { 18248, kRosa, 2 },
	{ 18253, "PC", 4 }, { 18259, kRosa, 0 },
};
const DialogueLineEntry kBarberFirst[] = {
	{ 18351, kRosa, 0 }, { 18356, "PC", 0 }, { 18360, kRosa, 0 },
};
const DialogueLineEntry kBarberSecond[] = {
	{ 18366, kRosa, 2 }, { 18370, "PC", 3 }, { 18375, kRosa, 4 }, { 18380, "PC", 2 }, { 18384, kRosa, 2 },
	{ 18390, "PC", 2 }, { 18394, kRosa, 0 }, { 18398, "PC", 2 }, { 18403, kRosa, 0 }, { 18411, "PC", 0 },
	{ 18415, kRosa, 2 }, { 18475, kRosa, 2 }, { 18480, "PC", 4 }, { 18484, kRosa, 2 }, { 18489, "PC", 0 },
	{ 18493, kRosa, 0 }, { 18430, "PC", 0 },
};
const DialogueLineEntry kDinerOpening[] = {
	{ 18501, kRosa, 3 }, { 18506, "PC", 0 }, { 18510, kRosa, 0 },
};
const DialogueLineEntry kDiner736First[] = { { 18534, kRosa, 2 }, { 18539, "PC", 4 }, { 18544, kRosa, 2 } };
const DialogueLineEntry kDiner736Second[] = { { 18551, kRosa, 3 }, { 18555, "PC", 0 }, { 18560, kRosa, 0 } };
// The last entry, 17947, is also used in kQuarrelMiddle, so a change to that line's text or
// recording is heard in both scenes.
const DialogueLineEntry kDiner737Second[] = {
	{ 18581, kRosa, 1 }, { 18585, "PC", 3 }, { 18589, kRosa, 3 }, { 17947, "PC", 3 },
};
const DialogueLineEntry kDiner735Second[] = { { 18626, kRosa, 0 }, { 18630, "PC", 0 }, { 18634, kRosa, 0 } };
const DialogueLineEntry kDinerSibbaAlive[] = {
	{ 18638, kRosa, 3 }, { 18643, kRosa, 3 }, { 18648, "PC", 0 }, { 18652, kRosa, 0 }, { 18657, "PC", 0 },
	{ 18661, kRosa, 0 },
};
const DialogueLineEntry kJailFirst[] = {
	{ 18679, kRosa, 3 }, { 18696, "PC", 0 }, { 18701, kRosa, 0 }, { 18706, "PC", 0 },
};
const DialogueLineEntry kKidnap[] = {
	{ 18775, kRosa, 0 }, { 18779, "PC", 0 }, { 18784, kRosa, 0 }, { 18789, "PC", 0 }, { 18793, kRosa, 0 },
};
const DialogueLineEntry kKidnapMrsFensby[] = { { 18820, "PC", 0 }, { 18825, kRosa, 0 }, { 18831, kRosa, 0 } };
const DialogueLineEntry kFoundAlive[] = {
	{ 18842, "PC", 2 }, { 18849, kRosa, 2 }, { 18861, "PC", 0 }, { 18865, kRosa, 4 }, { 18870, "PC", 0 },
	{ 18874, kRosa, 0 },
};
const DialogueLineEntry kFoundDead[] = { { 18906, "PC", 3 }, { 18912, kRosa, 3 }, { 18916, "PC", 3 } };
const DialogueLineEntry kFarewellPair[] = { { 18922, kRosa, 2 }, { 18927, "PC", 2 } };

const DialogueLineEntry kTopic741Middle[] = { { 17426, kRosa, 0 }, { 17430, "PC", 0 }, { 17434, kRosa, 0 } };
const DialogueLineEntry kTopic747First[] = {
	{ 17507, kRosa, 0 }, { 17515, "PC", 0 }, { 17519, kRosa, 0 }, { 17527, "PC", 0 }, { 17531, kRosa, 0 },
};
const DialogueLineEntry kTopic749Closing[] = {
	{ 17570, "PC", 0 }, { 17574, kRosa, 0 }, { 17579, "PC", 0 }, { 17583, kRosa, 0 },
};
const DialogueLineEntry kTopic752[] = {
	{ 17594, kRosa, 0 }, { 17599, "PC", 0 }, { 17604, kRosa, 1 }, { 17609, "PC", 0 }, { 17614, kRosa, 0 },
	{ 17629, "PC", 0 }, { 17641, kRosa, 0 },
};
const DialogueLineEntry kTopic755Middle[] = {
	{ 17683, kRosa, 2 }, { 17687, "PC", 0 }, { 17691, kRosa, 2 }, { 17695, "PC", 0 }, { 17699, kRosa, 0 },
	{ 17706, "PC", 0 }, { 17710, kRosa, 0 },
};

// Two keywords share one answer: choosing 741 or 742 leads to topic741().
const int kTopics741[] = { 741, 742 };
// Any of these four leads to the group topic, which also sets groupTopicHeard for a later
// kidnapping remark.
const int kTopics761[] = { 761, 762, 763, 764 };

} // namespace

// Assigning a fresh struct puts every field back to its declared default, topic text and slot
// included, so a field added to the struct is reset without a change here.
void RosalindDialogueHandler::resetState() {
	state = RosalindRoomDialogueState();
}

// One routine both loads and saves, so the order of the calls is the save layout. Moving, removing
// or inserting a field shifts everything after it and makes existing saves unreadable. The bounds
// 0 and 0xFFFFFFFF are the same for each field, so none is tied to a particular save version.
void RosalindDialogueHandler::syncState(Common::Serializer &s) {
	const unsigned long last = 0xFFFFFFFFUL;
	syncDialogueBool(s, state.firstMeeting, 0, last);
	syncDialogueInt(s, state.firstMeetingDay, 0, last);
	syncDialogueBool(s, state.secondMeetingPending, 0, last);
	syncDialogueInt(s, state.secondMeetingDay, 0, last);
	syncDialogueBool(s, state.clothSecondAnswerChosen, 0, last);
	syncDialogueBool(s, state.groupTopicHeard, 0, last);
	syncDialogueBool(s, state.thirdMeetingPending, 0, last);
	syncDialogueInt(s, state.thirdMeetingDay, 0, last);
	syncDialogueBool(s, state.scratchedPibbleCommentPlayed, 0, last);
	syncDialogueBool(s, state.clothTakenCommentPlayed, 0, last);
	syncDialogueBool(s, state.barberPoleCommentPlayed, 0, last);
	syncDialogueBool(s, state.tvStationCommentPlayed, 0, last);
	syncDialogueBool(s, state.dinerBurnedCommentPlayed, 0, last);
	syncDialogueBool(s, state.dinerSibbaAliveCommentPlayed, 0, last);
	syncDialogueBool(s, state.dayFiveCommentPlayed, 0, last);
	syncDialogueBool(s, state.jailEscapeCommentPlayed, 0, last);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed, 0, last);
	syncDialogueBool(s, state.sibbaFoundCommentPlayed, 0, last);
	syncDialogueString(s, state.topicText, 0, last);
	syncDialogueInt(s, state.topicSlot, 0, last);
}

// Fills the whole screen with colour 0 and shows it at once. It is called just before the parting
// movies, so that the room picture is gone even if a movie fails to play. Without a screen it does
// nothing.
void RosalindDialogueHandler::blankScreen(DialogueRuntime &runtime) {
	Graphics::Screen *screen = runtime.engine().getScreen();
	if (!screen)
		return;
	screen->fillRect(screen->getBounds(), 0);
	screen->update();
}

Common::Error RosalindDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	// The buffer works on state.topicText and state.topicSlot, the same two fields keywordLoop
	// reads. An assign() in greeting or in a topic therefore decides what the next keyword prompt
	// offers.
	const DialogueTopicBuffer topics(runtime, state.topicText, state.topicSlot, "Rosalind topic buffer");
	// Clearing comes first because the list is part of the saved state: topics from the previous
	// talk would otherwise still be there when a greeting path assigns none, such as the second
	// meeting or the quarrel.
	topics.clear();
	// A presented object gets its answer and nothing more. No greeting runs, so showing her
	// something before the first talk leaves firstMeeting as it was, and the introduction still
	// plays later.
	if (!presentedObject.empty())
		return evidence(runtime, presentedObject, shared);

	// Starts as kGoOn, so a stage has to act only when it wants to end the talk.
	StepOutcome flow = kGoOn;
	QUORVAINE_DIALOGUE_TRY(greeting(runtime, shared, topics, flow));
	if (flow == kEnd)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(comments(runtime, shared, flow));
	if (flow == kEnd)
		return kDone;
	return keywordLoop(runtime, shared, topics);
}

Common::Error RosalindDialogueHandler::evidence(DialogueRuntime &runtime, const Common::String &object,
                                                DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	switch (takeEvidence(script, shared, object, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidenceBlackmail:
		return runtime.playDialogueLineWithVariant(18026, kRosa, 2);
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18033, kRosa, 4));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18037, "PC"));
		// The two Quillan flags are tested separately, so neither, one or both lines may play.
		// With both set the order is 18033, 18037, 18043, 18047, 18052, 18057; with neither, 18043
		// and 18047 drop out.
		if (sharedFlag(shared, kSharedQuillanLateTopicFollowUp))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18043, "PC"));
		if (sharedFlag(shared, kSharedQuillanLateTopicHeard))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18047, "PC"));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18052, kRosa, 2));
		return runtime.playDialogueLine(18057, "PC");
	case kEvidenceLedgers:
		return playSequence(runtime, kLedgers);
	default:
		// The deed and the photo of the two mean nothing to her.
		return runtime.playDialogueLine(18018, kRosa);
	}
}

Common::Error RosalindDialogueHandler::greeting(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                const DialogueTopicBuffer &topics, StepOutcome &flow) {
	Script &script = runtime.startupScript();
	if (state.firstMeeting) {
		// The flag and the day are stored before anything plays, so an introduction that fails
		// part way is not started again on the next talk.
		state.firstMeeting = false;
		state.firstMeetingDay = script.getCurrentStoryDayIndex();
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		topics.assign(719);
		return kDone;
	}
	// Must stay ahead of the secondMeetingPending test, or the second meeting could follow the
	// first on the same day.
	if (script.getCurrentStoryDayIndex() == state.firstMeetingDay) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17820, kRosa));
		topics.assign(720);
		return kDone;
	}
	if (state.secondMeetingPending) {
		state.secondMeetingPending = false;
		const int day = script.getCurrentStoryDayIndex();
		state.secondMeetingDay = day;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17831, kRosa, 1));
		if (sharedFlag(shared, kSharedRosalindMeetingRemarkUnlocked))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17838, "PC"));
		// Both conditions are needed for 17844. Having the flag on day 2 still gives 17849.
		if (script.getFlagValue("HAVE_LODGE_APP") && day == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17844, "PC"));
		else
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17849, "PC"));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17854, kRosa, 3));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(721, choice)); // every answer leads on alike
		return playSequence(runtime, kSecondMeetingClosing);
	}
	// Coming back on the day of the second meeting is what arms the quarrel. This branch returns
	// at once, so the quarrel cannot start until the story day has changed.
	if (script.getCurrentStoryDayIndex() == state.secondMeetingDay) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18004, kRosa));
		state.thirdMeetingPending = true;
		return kDone;
	}
	if (!state.thirdMeetingPending)
		return runtime.playDialogueLine(18004, kRosa);

	// The quarrel.
	state.thirdMeetingPending = false;
	state.thirdMeetingDay = script.getCurrentStoryDayIndex();
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kQuarrelOpening));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C023A.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17918, "PC"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17922, kRosa));
	int choice = 0;
	// Answers 1 and 2 differ only in her reply. With any other result no reply plays, and the
	// scene goes on with kQuarrelMiddle in all cases.
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(723, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17934, kRosa, 3));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17938, kRosa, 3));
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kQuarrelMiddle));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C025A.FST"));
	// Reset because the variable still holds the answer to menu 723. If the menu left it
	// untouched, an old 1 would be taken for walking away.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(725, choice));
	if (choice == 1) {
		// The player walks away: the parting movies are skipped when they cannot play.
		blankScreen(runtime);
		// These calls are left outside QUORVAINE_DIALOGUE_TRY on purpose of control flow: an early
		// return here would skip the action that takes the player out of the scene.
		runtime.playDialogueFst("GRAPHIC/FST/C025B.FST");
		runtime.playDialogueFst("GRAPHIC/FST/C007.FST");
		runtime.executeAndQueueAction("LEAVE_ROSA_AFTER_NASTY");
		// kEnd makes handleDialogue skip comments() and the keyword loop. Event remarks that are
		// due have not been taken yet, so they remain for a later talk.
		flow = kEnd;
		return kDone;
	}
	if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17993, "PC", 3));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17998, kRosa, 3));
	}
	return kDone;
}

// Plays the remarks that are due, in a fixed order. The tests are separate ifs, not alternatives,
// so one talk can hold several: with SCRATCHED_PIBBLE and DINER_BURNED both new, the Pibble remark
// plays and then the diner one. Only the TV station and Sibba remarks can end the talk.
Common::Error RosalindDialogueHandler::comments(DialogueRuntime &runtime, DialogueSharedState &shared, StepOutcome &flow) {
	Script &script = runtime.startupScript();
	int choice = 0;
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDayFive));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(tvStationComment(runtime, flow));
		// Returning here leaves the later events untested, so their remarks are not used up by a
		// talk that was cut short.
		if (flow == kEnd)
			return kDone;
	}
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.scratchedPibbleCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(pibbleComment(runtime));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.clothTakenCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18212, kRosa));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(731, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18223, kRosa));
		} else if (choice == 2) {
			// Recorded before the lines play, so the choice is kept even if playback fails part
			// way.
			state.clothSecondAnswerChosen = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kClothSecond));
		}
	}
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18336, kRosa));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(733, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberFirst));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberSecond));
	}
	if (takeStoryEvent(script, "DINER_BURNED", state.dinerBurnedCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(dinerComment(runtime));
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", state.jailEscapeCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18667, kRosa, 1));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(739, choice));
		// Only answer 1 has a follow-up; any other result goes straight on to the next remark.
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kJailFirst));
	}
	// The shared flag has to be tested first. While it is unset, && stops before takeStoryEvent is
	// called, so the remark is not marked as played and can still come once the kidnapping has
	// been heard of.
	if (sharedFlag(shared, kSharedSibbaKidnappingHeard) &&
	    takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(kidnapComment(runtime, shared));
	if (!state.sibbaFoundCommentPlayed &&
	    (script.getFlagValue("SIBBA_FOUND_ALIVE") || script.getFlagValue("SIBBA_FOUND_DEAD"))) {
		// Two events share this one flag, so it is set by hand here. Whichever outcome is
		// commented on first, the other no longer triggers a remark.
		state.sibbaFoundCommentPlayed = true;
		return sibbaFoundComment(runtime, shared, flow);
	}
	return kDone;
}

Common::Error RosalindDialogueHandler::tvStationComment(DialogueRuntime &runtime, StepOutcome &flow) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18712, kRosa, 3));
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStation));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(727, choice));
	// Answer 1 ends the visit the same way as walking out of the quarrel: blank screen, movie,
	// leave action, kEnd. Answer 2 plays a few more lines, and the talk then continues with the
	// remaining remarks.
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18746, kRosa, 3));
		blankScreen(runtime);
		runtime.playDialogueFst("GRAPHIC/FST/C007.FST"); // skipped when it cannot play
		runtime.executeAndQueueAction("LEAVE_ROSA_AFTER_NASTY");
		flow = kEnd;
		return kDone;
	}
	if (choice == 2)
		return playSequence(runtime, kTvStationStay);
	return kDone;
}

// Two nested menus: 730 is reached only through answer 1 to 729. Answer 2 to 729 gets a single
// line, and any other result ends the remark without one.
Common::Error RosalindDialogueHandler::pibbleComment(DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kPibbleOpening));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(729, choice));
	if (choice == 2)
		return runtime.playDialogueLine(18206, kRosa);
	if (choice != 1)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kPibbleFirst));
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(730, choice));
	if (choice == 1)
		return playSequence(runtime, kPibble730First);
	if (choice == 2)
		return playSequence(runtime, kPibble730Second);
	// Unlike most menus here, 730 has a reply for a result other than 1 or 2, so this line also
	// plays when no answer was chosen.
	return runtime.playDialogueLineWithVariant(18199, kRosa, 3);
}

// Walks a small tree of menus. Answer 1 to 735 opens 736, and answer 2 there opens 737; answer 2
// to 735 leads to the closing part about Sibba. Results without a branch end the remark quietly,
// and the talk goes on, since flow is not touched.
Common::Error RosalindDialogueHandler::dinerComment(DialogueRuntime &runtime) {
	Script &script = runtime.startupScript();
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDinerOpening));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(735, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18520, kRosa, 3));
		if (script.getFlagValue("SIBBA_FOUND_ALIVE"))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18524, kRosa, 3));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(736, choice));
		if (choice == 1)
			return playSequence(runtime, kDiner736First);
		if (choice != 2)
			return kDone;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDiner736Second));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(737, choice));
		if (choice == 1)
			return runtime.playDialogueLineWithVariant(18574, kRosa, 2);
		if (choice == 2)
			return playSequence(runtime, kDiner737Second);
		return kDone;
	}
	if (choice != 2)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDiner735Second));
	// Needs both answer 2 to menu 735 and Sibba found alive. Its own saved flag keeps these lines
	// from playing twice.
	if (script.getFlagValue("SIBBA_FOUND_ALIVE") && !state.dinerSibbaAliveCommentPlayed) {
		state.dinerSibbaAliveCommentPlayed = true;
		return playSequence(runtime, kDinerSibbaAlive);
	}
	return kDone;
}

Common::Error RosalindDialogueHandler::kidnapComment(DialogueRuntime &runtime, DialogueSharedState &shared) {
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnap));
	// Remarks run before the keyword loop, so the flag must come from an earlier talk in which one
	// of the topics 761 to 764 was chosen.
	if (state.groupTopicHeard)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18800, kRosa));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18805, kRosa));
	if (sharedFlag(shared, kSharedFensbySibbaAliveTalkPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18816, "PC", 2));
	if (sharedFlag(shared, kSharedMrsFensbyKidnappingTalkHeard))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnapMrsFensby));
	return kDone;
}

// The caller must have checked that one of the two found flags is set, because everything that is
// not SIBBA_FOUND_ALIVE is treated as found dead. If both are set, the alive lines play.
Common::Error RosalindDialogueHandler::sibbaFoundComment(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                         StepOutcome &flow) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18838, kRosa, 1));
	if (runtime.startupScript().getFlagValue("SIBBA_FOUND_ALIVE")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFoundAlive));
		// The one path that leaves flow alone: the farewell is skipped and the talk moves on to
		// the keyword loop. Found alive with the Orrick flag set, or found dead, ends with
		// kFarewellPair.
		if (!sharedFlag(shared, kSharedOrrickKidnappingTalkHeard))
			return kDone;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18881, kRosa));
	} else {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFoundDead));
	}
	flow = kEnd;
	return playSequence(runtime, kFarewellPair);
}

// Repeats until the player says goodbye, chooseKeyword returns false or a line fails. Several
// topics open the next one by assigning a new list: the 741 answer assigns 745 and the next branch
// handles 746, which assigns 748 ahead of 749, and so on. Branches that assign nothing leave the
// current list in place.
Common::Error RosalindDialogueHandler::keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                   const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		Common::Error error;
		if (!chooseKeyword(runtime, state.topicText, state.topicSlot, keyword, error))
			return error;
		// Checked before any topic is matched, so a goodbye never reaches the fallback line at the
		// end of the chain.
		if (runtime.lastKeywordSelectionWasGenericBye())
			return runtime.playDialogueLine(18084, kRosa);

		// Declared inside the loop, so each keyword starts with no answer chosen and cannot
		// inherit one from the topic before.
		int choice = 0;
		if (runtime.matchesAnyResponseLine(keyword, kTopics741, ARRAYSIZE(kTopics741))) {
			QUORVAINE_DIALOGUE_TRY(topic741(runtime, topics));
		} else if (runtime.matchesResponseLine(keyword, 746)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17483, kRosa));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17489, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17493, kRosa));
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(747, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic747First));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17536, kRosa));
			// Assigned whatever the answer to menu 747 was, so no choice can block the way to the
			// next topic.
			topics.assign(748);
		} else if (runtime.matchesResponseLine(keyword, 749)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17546, kRosa));
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(750, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17557, kRosa, 2));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17561, kRosa));
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17566, "PC"));
			}
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic749Closing));
			topics.assign(751);
		} else if (runtime.matchesResponseLine(keyword, 752)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic752));
			topics.assign(754);
		} else if (runtime.matchesResponseLine(keyword, 755)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17649, kRosa, 2));
			// Here a movie that fails does end the conversation with its error, unlike the parting
			// movies in greeting() and tvStationComment().
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C022A.FST"));
			// Exactly one of the two lines plays, depending on whether the common topic was asked;
			// the 17679 line below is an extra with its own flag.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(sharedFlag(shared, kSharedCommonTopicAsked) ? 17669 : 17674, "PC"));
			if (sharedFlag(shared, kSharedRosalindTopicRemarkUnlocked))
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17679, "PC"));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic755Middle));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C022B.FST"));
		} else if (runtime.matchesResponseLine(keyword, 758)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17725, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17729, kRosa, 2));
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(759, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17739, kRosa, 2));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(17743, kRosa, 2));
			topics.assign(760);
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics761, ARRAYSIZE(kTopics761))) {
			state.groupTopicHeard = true;
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18949, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18954, kRosa, 4));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18958, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18962, kRosa, 2));
			QUORVAINE_DIALOGUE_TRY(
			    runtime.playDialogueLine(sharedFlag(shared, kSharedFensbyLongTopicPlayed) ? 18969 : 18974, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(18979, kRosa, 1));
		} else if (runtime.matchesResponseLine(keyword, 740)) {
			// Keyword 740 is a second way to say goodbye and gets the same closing line as the
			// generic one.
			return runtime.playDialogueLine(18084, kRosa);
		} else {
			// An unknown keyword costs nothing: she plays a stock line and the loop asks again
			// with the same list.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(18012, kRosa));
		}
	}
}

Common::Error RosalindDialogueHandler::topic741(DialogueRuntime &runtime, const DialogueTopicBuffer &topics) {
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17414, kRosa));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(743, choice));
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic741Middle));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(744, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17447, kRosa));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17452, kRosa));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17456, "PC"));
	}
	if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17460, kRosa));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17465, "PC"));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17469, kRosa));
	}
	// Her closing line and the new topic list come after every answer to menu 743, including none.
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(17473, kRosa));
	topics.assign(745);
	return kDone;
}

NpcDialogueHandler *createRosalindDialogueHandler() {
	// The object is created with new and no pointer to it is kept here, so deleting it falls to
	// the caller's side.
	return new RosalindDialogueHandler();
}

} // End of namespace Quorvaine
