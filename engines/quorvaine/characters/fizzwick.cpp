/*
 * Runs Fizzwick's conversation: an interruption about the light comes first, then the refusal of
 * objects, and only then a real talk. That talk opens with the introduction, a day greeting or a
 * short line, and always goes on to the keyword loop unless an error stops it. The saved marks and
 * the day of the last greeting choose the opening, while the topic list in use is made anew for
 * each conversation and passed to both helper methods.
 */
#include "quorvaine/characters/fizzwick.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kFizzwick = "FIZZWICK";

const DialogueLineEntry kIntroOpening[] = {
	{ 759, "PC", 1 }, { 766, kFizzwick, 2 }, { 770, kFizzwick, 0 },
};
const DialogueLineEntry kIntroFirstAnswer[] = {
	{ 793, kFizzwick, 1 }, { 802, "PC", 0 }, { 806, kFizzwick, 4 }, { 816, "PC", 0 },
};
const DialogueLineEntry kDayGreeting[] = {
	{ 940, kFizzwick, 1 }, { 944, "PC", 0 }, { 948, kFizzwick, 0 },
};

const int kTopics708[] = { 708, 709 };
const int kTopics714[] = { 714, 715 };

} // namespace

void FizzwickDialogueHandler::resetState() {
	state = FizzwickRoomDialogueState();
}

void FizzwickDialogueHandler::syncState(Common::Serializer &s) {
	// Saving and loading both run through these calls, so their order must stay as it is; a swap
	// would load one field's value into another.
	syncDialogueBool(s, state.firstMeeting, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.introductionPlayed, 0, 0xFFFFFFFFUL);
	syncDialogueInt(s, state.lastGreetingDay, 0, 0xFFFFFFFFUL);
	syncDialogueString(s, state.topicText, 0, 0xFFFFFFFFUL);
	syncDialogueInt(s, state.topicSlot, 0, 0xFFFFFFFFUL);
}

Common::Error FizzwickDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	Common::String topicText;
	int topicSlot = -1;
	const DialogueTopicBuffer topics(runtime, topicText, topicSlot, "Fizzwick topic buffer");

	// The flag is cleared before the line plays, so it interrupts one time for each time it is
	// set. As the first test it also wins over a presented object, and it leaves the first meeting
	// still pending.
	if (script.getFlagValue("PC_TRIES_TO_TURN_ON_LIGHT")) {
		script.setRuntimeFlagValue("PC_TRIES_TO_TURN_ON_LIGHT", false);
		return runtime.playDialogueLine(932, kFizzwick);
	}
	// He takes nothing, evidence included.
	if (!presentedObject.empty())
		return runtime.playDialogueLineWithVariant(967, kFizzwick, 2);

	if (state.firstMeeting) {
		QUORVAINE_DIALOGUE_TRY(introduction(runtime, shared, topics));
	} else if (state.introductionPlayed) {
		// After an introduction on day 3, a second talk that day gets 955; on day 4 the longer
		// greeting plays and 4 is stored, so the next talk on day 4 gets 955 again.
		const int day = script.getCurrentStoryDayIndex();
		if (day == state.lastGreetingDay) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(955, kFizzwick, 1));
		} else {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDayGreeting));
			// Stored only after the sequence has succeeded, so a greeting that breaks off is due
			// again on the same day.
			state.lastGreetingDay = script.getCurrentStoryDayIndex();
		}
	}
	return keywordLoop(runtime, topics);
}

Common::Error FizzwickDialogueHandler::introduction(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                    const DialogueTopicBuffer &topics) {
	state.firstMeeting = false;
	state.introductionPlayed = true;
	state.lastGreetingDay = runtime.startupScript().getCurrentStoryDayIndex();
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroOpening));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C135.FST"));
	runtime.executeAndQueueAction("FIZZWICK_SPOTS_MEAT");
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C098.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(781, "PC", 1));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(702, choice));
	// Answer 1 also sets a flag in the shared state, before its lines play, so it stays set if
	// they fail. Any value other than 1 or 2 skips the reply, and the scene goes on with the
	// movie.
	if (choice == 1) {
		sharedFlag(shared, kSharedFirstIntroductionDone) = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroFirstAnswer));
	} else if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(820, kFizzwick));
	}
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C096.FST"));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(831, kFizzwick));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C097.FST"));
	// Only the introduction gives a starting topic list; later talks begin with an empty one, and
	// the player has to type until keyword 712 brings list 713.
	topics.assign(705);
	return Common::Error(Common::kNoError);
}

Common::Error FizzwickDialogueHandler::keywordLoop(DialogueRuntime &runtime, const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// No generic farewell test: his own line 707 is the only way to take leave besides
		// leaving the menu.
		if (!chooseKeyword(runtime, topics.text(), topics.index(), keyword, error))
			return error;
		if (runtime.matchesResponseLine(keyword, 707))
			return runtime.playDialogueLineWithVariant(926, kFizzwick, 1);
		if (runtime.matchesAnyResponseLine(keyword, kTopics708, ARRAYSIZE(kTopics708))) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(844, kFizzwick, 1));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C096A.FST"));
		} else if (runtime.matchesResponseLine(keyword, 711)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(863, kFizzwick));
		} else if (runtime.matchesResponseLine(keyword, 712)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(876, kFizzwick));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(877, kFizzwick));
			topics.assign(713);
		} else if (runtime.matchesAnyResponseLine(keyword, kTopics714, ARRAYSIZE(kTopics714))) {
			// This inner menu never ends the talk: both answers, or none, return to the keywords.
			// Answer 2 plays the same line as keyword 711.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(890, kFizzwick, 3));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(716, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(911, kFizzwick, 4));
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/NUDETATU.FST"));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(863, kFizzwick));
			}
		} else if (runtime.matchesResponseLine(keyword, 718)) {
			// Nothing to say; the menu comes back.
		} else {
			// Reached by a keyword that matched none of the lines above; the topic list stays as
			// it was.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(961, kFizzwick, 1));
		}
	}
}

NpcDialogueHandler *createFizzwickDialogueHandler() {
	return new FizzwickDialogueHandler();
}

} // End of namespace Quorvaine
