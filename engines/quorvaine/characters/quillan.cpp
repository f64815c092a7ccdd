/*
 * Carries a conversation in which evidence, the story day and the room decide what he says and
 * whether he hands over the glue. handleDialogue takes one of three paths: the attempt to take the
 * glue, the answer to a presented object, or greeting, remarks and keyword loop in that order. The
 * last three share one TopicList, which greeting and remarks fill and the loop offers and
 * replaces; it lives for one talk only. What must last is kept in state, and facts that other
 * handlers can read go into the shared state.
 */
#include "quorvaine/characters/quillan.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/media/text.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kQuillan = "QUILLAN";
// Shared success value for the branches that end with nothing left to play.
const Common::Error kDone = Common::Error(Common::kNoError);

const DialogueLineEntry kGlueAttempt[] = {
	{ 15949, kQuillan, 2 }, { 15954, "PC", 0 }, { 15958, kQuillan, 0 },
};
const DialogueLineEntry kGlueAttemptAfterSlashes[] = {
	{ 15963, "PC", 0 }, { 15968, kQuillan, 0 }, { 15972, "PC", 2 }, { 15977, kQuillan, 0 }, { 15981, "PC", 2 },
	{ 15985, kQuillan, 2 },
};
const DialogueLineEntry kGlueAttemptPlain[] = {
	{ 15990, "PC", 0 }, { 15994, kQuillan, 0 },
};

const DialogueLineEntry kCasketOpening[] = {
	{ 16004, kQuillan, 0 }, { 16009, "PC", 0 }, { 16014, kQuillan, 0 }, { 16019, "PC", 0 }, { 16024, kQuillan, 2 },
};
const DialogueLineEntry kCasketFirst[] = {
	{ 16036, kQuillan, 0 }, { 16040, "PC", 2 }, { 16045, kQuillan, 2 },
};
const DialogueLineEntry kCasketMiddle[] = {
	{ 16055, "PC", 2 }, { 16060, kQuillan, 2 },
};
const DialogueLineEntry kLedgerOpening[] = {
	{ 16094, "PC", 0 }, { 16099, kQuillan, 0 }, { 16103, "PC", 0 }, { 16108, kQuillan, 0 },
};
const DialogueLineEntry kLedgerFirst[] = {
	{ 16119, kQuillan, 0 }, { 16123, "PC", 0 }, { 16127, kQuillan, 2 }, { 16133, "PC", 2 },
};
const DialogueLineEntry kLedgerSecond[] = {
	{ 16137, kQuillan, 0 }, { 16143, "PC", 2 }, { 16147, kQuillan, 0 }, { 16152, "PC", 2 },
};
const DialogueLineEntry kMatches[] = {
	{ 16457, "PC", 0 }, { 16461, kQuillan, 0 },
};

const DialogueLineEntry kIntroductionFirst[] = {
	{ 15667, kQuillan, 0 }, { 15671, "PC", 0 }, { 15675, kQuillan, 0 }, { 15680, "PC", 0 }, { 15685, kQuillan, 0 },
	{ 15687, kQuillan, 0 },
};
const DialogueLineEntry kIntroductionSecond[] = {
	{ 15696, "PC", 0 }, { 15700, kQuillan, 0 },
};

// The keyword topic for 418 and 419 plays the same three lines one by one, because it leaves out
// 15777 before day 5. A change here usually has to be made there as well.
const DialogueLineEntry kSlashesRemark[] = {
	{ 15776, kQuillan, 3 }, { 15777, kQuillan, 3 }, { 15778, kQuillan, 2 },
};
const DialogueLineEntry kDayFive[] = {
	{ 16357, kQuillan, 1 }, { 16362, "PC", 0 }, { 16366, kQuillan, 2 }, { 16371, "PC", 0 }, { 16375, kQuillan, 0 },
};
const DialogueLineEntry kKidnapSecond[] = {
	{ 16407, kQuillan, 0 }, { 16412, "PC", 0 },
};
const DialogueLineEntry kKidnapClosing[] = {
	{ 16416, kQuillan, 0 }, { 16422, "PC", 0 }, { 16426, kQuillan, 0 }, { 16436, "PC", 0 }, { 16440, kQuillan, 0 },
	{ 16445, "PC", 0 }, { 16449, kQuillan, 1 },
};

// Mind the names: kTopic410 holds the lines he speaks, while kTopics410 further down holds the
// keyword lines that lead to them.
const DialogueLineEntry kTopic410[] = {
	{ 15711, kQuillan, 0 }, { 15718, "PC", 0 }, { 15722, kQuillan, 0 },
};
const DialogueLineEntry kTopic413[] = {
	{ 15734, kQuillan, 0 }, { 15741, "PC", 0 }, { 15745, kQuillan, 0 }, { 15752, "PC", 0 }, { 15756, kQuillan, 0 },
	{ 15762, "PC", 0 }, { 15766, kQuillan, 0 },
};
// 428 is a menu and not a keyword: this table and the next answer its options 1 and 2, and the
// menu itself opens on keywords 425 to 427.
const DialogueLineEntry kTopic428First[] = {
	{ 15806, kQuillan, 1 }, { 15812, "PC", 0 }, { 15816, kQuillan, 2 },
};
const DialogueLineEntry kTopic428Second[] = {
	{ 15823, kQuillan, 0 }, { 15828, "PC", 0 }, { 15832, kQuillan, 1 }, { 15837, "PC", 0 }, { 15842, kQuillan, 2 },
};
const DialogueLineEntry kTopic434[] = {
	{ 15861, kQuillan, 3 }, { 15868, "PC", 0 }, { 15872, kQuillan, 0 }, { 15877, "PC", 0 }, { 15882, kQuillan, 0 },
};
const DialogueLineEntry kTopic436[] = {
	{ 15896, kQuillan, 0 }, { 15906, "PC", 0 }, { 15910, kQuillan, 2 },
};

const int kFarewellLines[] = { 409 };
const int kTopics410[] = { 410, 411 };
const int kTopics413[] = { 413, 414, 415, 416 };
const int kTopics418[] = { 418, 419 };
const int kTopics425[] = { 425, 426, 427 };
const int kTopics434[] = { 434, 435 };
const int kTopics436[] = { 436, 437 };
const int kTopics440[] = { 440, 441, 442, 443, 444, 445, 446 };
const int kTopics447[] = { 447, 448, 449, 450 };

// The room decides which topics are on offer and which portrait is shown; case is ignored in the
// comparison.
bool inRoom(const DialogueRuntime &runtime, const char *room) {
	return runtime.currentRoomName().equalsIgnoreCase(room);
}

// Inclusive: with 5 it is false on day index 4 and true on 5 and later.
bool fromDay(const Script &script, int day) {
	return script.getCurrentStoryDayIndex() >= day;
}

} // namespace

void QuillanDialogueHandler::resetState() {
	state = QuillanRoomDialogueState();
}

void QuillanDialogueHandler::syncState(Common::Serializer &s) {
	// The array order is the order in the saved data, for loading and saving alike. A new field
	// put anywhere but at the end would shift the ones behind it, and even at the end it changes
	// the length of what is read.
	bool *const fields[] = {
		&state.firstMeeting, &state.slashesDiscussed, &state.slashesRemarkPlayed, &state.glueGiven,
		&state.bothLedgersCommentPlayed, &state.ledgersShownRemarkPlayed, &state.rosaMidgameCommentPlayed,
		&state.dayFiveCommentPlayed, &state.tvStationCommentPlayed, &state.sibbaKidnapCommentPlayed,
		&state.butcherDeathCommentPlayed, &state.tobbleDeathCommentPlayed, &state.sibbaFoundDeadCommentPlayed,
	};
	for (bool *field : fields)
		syncDialogueBool(s, *field, 0, 0xFFFFFFFFUL);
}

// Adds a keyword line to the list on offer. An empty list takes the line through the buffer as an
// ordinary assignment; a filled one is extended as plain text. On day 5 in MBLM, for example,
// topic 418 assigns 422 and then appends 423 and 424, which leaves slot at -1.
void QuillanDialogueHandler::appendTopicLine(const DialogueRuntime &runtime, TopicList &topics, int responseLine) {
	if (topics.text.empty()) {
		topics.buffer.assign(responseLine);
		return;
	}
	// The game data's keyword lines carry their own separators; none is added here. The
	// combined list comes from no single response line, hence no slot.
	topics.text += runtime.startupText().getDialogueResponseLine(responseLine);
	topics.slot = -1;
}

// Moves the glue from the room to the player and notes it in both the script and state. It does
// not check glueGiven, so callers test that first. The result tells whether the script reported
// any change, which decides if the room needs a refresh.
bool QuillanDialogueHandler::giveGlue(Script &script) {
	bool changed = script.setRuntimeObjectVisible("RAH", "GLUE", false);
	// The call stands left of the || on purpose: with changed first, a true value would
	// short-circuit and the glue would never reach the inventory. The flag line below depends on
	// the same order.
	changed = script.addRuntimeObjectToInventory("GLUE") || changed;
	changed = script.setRuntimeFlagValue("JUST_GOT_GLUE", true) || changed;
	state.glueGiven = true;
	return changed;
}

// Asks for the room to be brought up to date after objects were moved during the talk. Nothing is
// queued when nothing changed.
void QuillanDialogueHandler::queueRoomRefreshIfChanged(const DialogueRuntime &runtime, bool changed) {
	if (!changed)
		return;
	InteractionResult result;
	result.stateChanged = true;
	result.currentRoomChanged = true;
	runtime.queueDialogueInteractionIfNeeded(result);
}

Common::Error QuillanDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	// Built anew for each talk, so after a repeat greeting the list is empty until a remark or a
	// topic fills it.
	TopicList topics(runtime);

	// Comes before the presented object, so anything shown during an attempt on the glue goes
	// unanswered. The flag is only read here, not cleared.
	if (runtime.startupScript().getFlagValue("IF_TRY_TO_TAKE_THE_GLUE"))
		return glueAttempt(runtime);
	if (!presentedObject.empty())
		return presentedObjectAnswer(runtime, presentedObject, shared);
	QUORVAINE_DIALOGUE_TRY(greeting(runtime, shared, topics));
	QUORVAINE_DIALOGUE_TRY(remarks(runtime, shared, topics));
	return keywordLoop(runtime, shared, topics);
}

Common::Error QuillanDialogueHandler::glueAttempt(DialogueRuntime &runtime) {
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kGlueAttempt));
	// Both halves are needed: the body must have been seen and the slashes talked about.
	// slashesDiscussed is set by the remark in remarks and by the late versions of topics 418 and
	// 434.
	if (runtime.startupScript().getFlagValue("IF_SAW_THE_SLASHES_ON_THE_BODY") && state.slashesDiscussed)
		return playSequence(runtime, kGlueAttemptAfterSlashes);
	return playSequence(runtime, kGlueAttemptPlain);
}

// Answers exactly one object and ends the talk; no greeting, remark or keyword follows, so an
// introduction that is due stays due.
Common::Error QuillanDialogueHandler::presentedObjectAnswer(DialogueRuntime &runtime, const Common::String &object,
                                                            DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	// None of his answers marks the evidence flags; only two of them record the shared facts.
	if (evidenceMatches(script, kEvidencePhotoOfTwo, object)) {
		// Pemmard's handler reads this value: it adds lines to his lodge scene and sets off his
		// confrontation about the photo. It is set before the line, so it holds even if playback
		// fails.
		sharedValue(shared, kSharedOakhurstPemmardPhotoShown) = 1;
		return runtime.playDialogueLine(15941, kQuillan);
	}
	// The ledgers count only once the player has both.
	if (evidenceMatches(script, kEvidenceCorpsePhoto, object))
		return casketExchange(runtime, object);
	if (evidenceMatches(script, kEvidenceLedgers, object))
		return ledgerExchange(runtime, shared);
	if (evidenceMatches(script, kEvidenceBlackmail, object)) {
		sharedValue(shared, kSharedBlackmailEvidenceShown) = 1;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16190, kQuillan));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(400, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16202, kQuillan));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16207, kQuillan, 2));
		// Closes the exchange whatever was chosen, also when the menu left choice at 0.
		return runtime.playDialogueLineWithVariant(16212, kQuillan, 2);
	}
	if (object.equalsIgnoreCase("WED_MATCHES")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMatches));
		// The flag name is looked up through the script, as in remarks, so both places test the
		// same event.
		if (script.getFlagValue(rosaMidgamePlayedFlag(script)))
			return runtime.playDialogueLineWithVariant(16468, kQuillan, 3);
		return kDone;
	}
	// Reached by objects that matched none of the tests above.
	return runtime.playDialogueLineWithVariant(15935, kQuillan, 2);
}

// Goes through up to two menus. If he has already given the glue, it stops after the first with
// 16067. Otherwise choosing 1 and then 1 again plays the opening, kCasketFirst, kCasketMiddle and
// 16072, then 16082, and makes the trade.
Common::Error QuillanDialogueHandler::casketExchange(DialogueRuntime &runtime, const Common::String &object) {
	Script &script = runtime.startupScript();
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kCasketOpening));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(396, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kCasketFirst));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16049, kQuillan, 2));
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kCasketMiddle));
	if (state.glueGiven)
		return runtime.playDialogueLineWithVariant(16067, kQuillan, 2);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16072, kQuillan, 3));
	// Reset because it still holds the answer to menu 396; a menu left without an answer could
	// otherwise count as a choice of 1 and give away the glue.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(397, choice));
	// Nothing changes hands until 16082 has played, so an error there leaves photograph and glue
	// where they were.
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16082, kQuillan, 2));
		// The photograph changes hands for the glue.
		const bool photoTaken = script.setRuntimeObjectVisible("RAH", object, false);
		// Both changes are made in statements of their own before they are combined; written
		// inside the || the glue could be skipped once the photograph had moved.
		const bool glue = giveGlue(script);
		queueRoomRefreshIfChanged(runtime, photoTaken || glue);
		return kDone;
	}
	if (choice == 2)
		return runtime.playDialogueLineWithVariant(16087, kQuillan, 1);
	return kDone;
}

// If the ledgers are already on record as shown, the first call gives only a short remark and a
// portrait; calls after that go on to the full exchange with its menu. This method does not set
// the shared value itself.
Common::Error QuillanDialogueHandler::ledgerExchange(DialogueRuntime &runtime, DialogueSharedState &shared) {
	if (sharedValueSet(shared, kSharedLedgersShown) && !state.ledgersShownRemarkPlayed) {
		// Marked before the line, so the remark is not repeated after an error and the next
		// showing gets the full exchange.
		state.ledgersShownRemarkPlayed = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16263, kQuillan, 2));
		// HTL-RT uses the plain portrait; any other room gets the MBLM one.
		runtime.setActiveSpeakerPortrait(inRoom(runtime, "HTL-RT") ? "QUILLAN" : "QUILLAN_MBLM", 0);
		return kDone;
	}
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLedgerOpening));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(398, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLedgerFirst));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLedgerSecond));
	// The same closing line for each answer to menu 398, and for none.
	return runtime.playDialogueLineWithVariant(16087, kQuillan, 1);
}

// Starts the ordinary talk. Only the introduction puts topics on offer, list 403 in MBLM and 402
// elsewhere; a repeat greeting leaves the list empty for remarks to fill.
Common::Error QuillanDialogueHandler::greeting(DialogueRuntime &runtime, DialogueSharedState &shared,
                                               TopicList &topics) {
	if (!state.firstMeeting)
		return runtime.playDialogueLine(16337, kQuillan);
	// Cleared before the introduction, so one broken off by an error is not replayed. It also has
	// to be false by the time remarks runs, which tests it for the corpse photo.
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroductionFirst));
	// Set between the two halves: an error in the second half still leaves the introduction on
	// record.
	sharedFlag(shared, kSharedFirstIntroductionDone) = true;
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroductionSecond));
	topics.buffer.assign(inRoom(runtime, "MBLM") ? 403 : 402);
	return kDone;
}

// Plays whatever news is due in this fixed order before the keywords open, so one talk can bring
// several remarks. A once-only remark has its own field in state; story flags and days go through
// the take helpers, while the slashes and the deaths are checked by hand.
Common::Error QuillanDialogueHandler::remarks(DialogueRuntime &runtime, DialogueSharedState &shared,
                                              TopicList &topics) {
	Script &script = runtime.startupScript();
	int choice = 0;

	// Recorded only once all three lines played: an interrupted remark comes again in full.
	if (!state.slashesRemarkPlayed && script.getFlagValue("IF_SAW_THE_SLASHES_ON_THE_BODY")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kSlashesRemark));
		sharedFlag(shared, kSharedQuillanSlashesRemarkHeard) = true;
		state.slashesDiscussed = true;
		state.slashesRemarkPlayed = true;
		// After the introduction the list already holds 402 or 403 and gains 405; after a repeat
		// greeting it is empty and starts with 404.
		if (topics.text.empty())
			topics.buffer.assign(404);
		else
			appendTopicLine(runtime, topics, 405);
	}
	// Uses the first-meeting field as its own: it re-arms the introduction for the next talk.
	if (!state.firstMeeting && sharedValueSet(shared, kSharedCorpsePhotoShown)) {
		state.firstMeeting = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16219, kQuillan, 2));
	}
	if (takeStoryEvent(script, "HAVE_BOTH_LEDGERS", state.bothLedgersCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16229, kQuillan));
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(406, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16240, kQuillan));
			// On choice 1 both ledgers go back to their initial state in the script. They are
			// reset together, since this remark concerns the pair.
			script.resetRuntimeObjectToInitialState("LEDGER");
			script.resetRuntimeObjectToInitialState("LEDGER2");
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16246, kQuillan));
			// Choice 2 on day 2 plays 16246 and 16254; from day 3 on 16250 comes between them, and
			// the shared fact is recorded first.
			if (fromDay(script, 3)) {
				sharedFlag(shared, kSharedQuillanSaidFensbyWasOut) = true;
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16250, kQuillan));
			}
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16254, kQuillan, 3));
		}
	}
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.rosaMidgameCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16345, kQuillan));
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDayFive));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16382, kQuillan));
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnapCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16391, kQuillan));
		// Menu 406 may have left its answer here; without the reset an unanswered menu 407 could
		// replay that old choice.
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(407, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16402, kQuillan));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnapSecond));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnapClosing));
		// Recorded only after the closing lines have played, whichever option was chosen.
		// Pemmard's handler sets the first of these two flags as well.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		sharedFlag(shared, kSharedQuillanSaidFensbyWasOut) = true;
	}
	// A death is asked of the script by character name and not through a story flag, so the
	// once-only test is written out. The field is set before the line, so a failed line is not
	// tried again; the next block works the same way.
	if (!state.butcherDeathCommentPlayed && !script.isNamedNpcDeathTypeClear("BUTCHER")) {
		state.butcherDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16571, kQuillan, 3));
	}
	if (!state.tobbleDeathCommentPlayed && !script.isNamedNpcDeathTypeClear("TOBBLE")) {
		state.tobbleDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16589, kQuillan, 1));
	}
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.sibbaFoundDeadCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16596, kQuillan, 3));
	return kDone;
}

// Offers the current topics until he is bid farewell, chooseKeyword reports an end, or playback
// fails. The branches are tried from top to bottom and the first match wins. A topic that assigns
// a new list replaces the old one; a branch that assigns nothing leaves the same keywords on
// offer.
Common::Error QuillanDialogueHandler::keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                  TopicList &topics) {
	Script &script = runtime.startupScript();
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// On false the loop is over, and whatever error holds becomes the result of the whole
		// talk.
		if (!chooseKeyword(runtime, topics.text, topics.slot, keyword, error))
			return error;
		if (isFarewell(runtime, keyword, kFarewellByeTopicText, kFarewellLines, ARRAYSIZE(kFarewellLines)))
			return runtime.playDialogueLineWithVariant(15922, kQuillan, 3);

		const bool lateDays = fromDay(script, 5);
		// Declared inside the loop, so each pass starts from 0 and no answer carries over from an
		// earlier topic.
		int choice = 0;
		if (runtime.matchesAnyResponseLine(keyword, kTopics410, ARRAYSIZE(kTopics410))) {
			sharedFlag(shared, kSharedQuillanKeywordTopicHeard) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic410));
			topics.buffer.assign(412);
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics413, ARRAYSIZE(kTopics413))) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic413));
			topics.buffer.assign(417);
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics418, ARRAYSIZE(kTopics418))) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15776, kQuillan, 3));
			// On day 4 he says 15776 and 15778 and offers 422; from day 5 on 15777 comes between
			// them and 423 is added. In MBLM 424 is added on any day.
			if (lateDays) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15777, kQuillan, 3));
				sharedFlag(shared, kSharedQuillanSlashesRemarkHeard) = true;
				// Counts as having discussed the slashes, which opens the longer glue attempt.
				// slashesRemarkPlayed is left alone, so the remark in remarks can still come
				// later.
				state.slashesDiscussed = true;
			}
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15778, kQuillan, 2));
			topics.buffer.assign(422);
			if (lateDays)
				appendTopicLine(runtime, topics, 423);
			if (inRoom(runtime, "MBLM"))
				appendTopicLine(runtime, topics, 424);
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics425, ARRAYSIZE(kTopics425))) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(15793, kQuillan));
			// If neither option is taken, no list is assigned and the loop offers the old keywords
			// again.
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(428, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic428First));
				topics.buffer.assign(429);
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic428Second));
				if (lateDays) {
					QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(15851, kQuillan));
					sharedFlag(shared, kSharedQuillanSlashesRemarkHeard) = true;
				}
				topics.buffer.assign(432);
				if (lateDays)
					appendTopicLine(runtime, topics, 433);
			}
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics434, ARRAYSIZE(kTopics434))) {
			// Before day 5 the keyword is recognised but gets no answer, and nothing is recorded.
			// From day 5 on the three shared flags are set before the lines play, slashesDiscussed
			// only after them.
			if (lateDays) {
				sharedFlag(shared, kSharedQuillanSlashesRemarkHeard) = true;
				sharedFlag(shared, kSharedQuillanLateTopicHeard) = true;
				sharedFlag(shared, kSharedQuillanLateTopicFollowUp) = true;
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic434));
				state.slashesDiscussed = true;
				// Leaves this topic with no keywords on offer, where the topics before it assign a
				// follow-up list.
				topics.buffer.clear();
			}
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics436, ARRAYSIZE(kTopics436))) {
			// Outside MBLM the keyword passes without a word; having matched here, it does not
			// reach the refusal line at the bottom.
			if (inRoom(runtime, "MBLM")) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic436));
				topics.buffer.assign(438);
			}
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics440, ARRAYSIZE(kTopics440))) {
			if (lateDays)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16629, kQuillan));
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics447, ARRAYSIZE(kTopics447))) {
			// The glue can be asked for only from day 5 on; earlier the keyword goes unanswered.
			if (!lateDays)
				continue;
			// Also true after the trade for the photograph in casketExchange, so the glue is
			// handed over once by either route. He answers with 16653, the same line as for choice
			// 2 below.
			if (state.glueGiven) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16653, kQuillan, 2));
				continue;
			}
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16635, kQuillan));
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(451, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16648, kQuillan, 2));
				// Here he gives the glue without taking the photograph. As in the trade, it moves
				// only after his line has played.
				queueRoomRefreshIfChanged(runtime, giveGlue(script));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16653, kQuillan, 2));
			}
		} else if (runtime.matchesResponseLine(keyword, 452)) {
			// Nothing to say; the menu comes back.
		} else {
			// An unknown keyword costs nothing: the talk goes on with the same list.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(15929, kQuillan));
		}
	}
}

// The handler is not kept here, so the receiver has to take ownership.
NpcDialogueHandler *createQuillanDialogueHandler() {
	return new QuillanDialogueHandler();
}

} // End of namespace Quorvaine
