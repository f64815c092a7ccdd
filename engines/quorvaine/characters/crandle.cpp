/*
 * Runs one conversation with Crandle per call of handleDialogue, along one of two paths. A
 * presented object goes to playEvidence, which reacts and ends the conversation; without an object
 * he plays a greeting, then up to two story remarks, then a keyword loop that lasts until the
 * farewell or until no keyword is chosen. The greeting stage and the remark flags live in the
 * handler's state, which syncState saves, so they carry over between conversations. What other
 * characters need to know goes into the shared state and the script flags instead.
 */
#include "quorvaine/characters/crandle.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "CRANDLE";

const DialogueLineEntry kIntroduction[] = {
	{ 4349, "CRANDLE", 0 }, { 4353, "PC", 0 }, { 4357, "CRANDLE", 0 }, { 4362, "PC", 0 }, { 4366, "CRANDLE", 0 }
};
const DialogueLineEntry kSecondMeeting[] = { { 4520, "CRANDLE", 1 }, { 4524, "PC", 0 }, { 4528, "CRANDLE", 3 } };

const DialogueLineEntry kTopic87[] = { { 4419, "CRANDLE", 1 } };
const DialogueLineEntry kTopic89[] = {
	{ 4431, "CRANDLE", 1 }, { 4432, "CRANDLE", 2 }, { 4433, "CRANDLE", 2 }, { 4434, "CRANDLE", 2 }, { 4435, "CRANDLE", 3 }
};
const DialogueLineEntry kTopic91[] = { { 4449, "CRANDLE", 0 }, { 4450, "CRANDLE", 3 }, { 4451, "CRANDLE", 3 } };
const DialogueLineEntry kTopic93[] = { { 4464, "CRANDLE", 1 } };
const DialogueLineEntry kTopic95[] = { { 4478, "CRANDLE", 0 } };
const DialogueLineEntry kTopic99[] = { { 4490, "CRANDLE", 0 } };
const DialogueLineEntry kTopic101[] = { { 4502, "CRANDLE", 1 } };

const int kIds86[] = { 86 };
const int kIds87[] = { 87 };
const int kIds89[] = { 89 };
const int kIds91[] = { 91 };
const int kIds93[] = { 93 };
const int kIds95[] = { 95, 96, 97 };
const int kIds99[] = { 99 };
const int kIds101[] = { 101 };
const int kIds102[] = { 102 };

// A topic row with the name that also reaches it when typed (null: none).
struct CrandleTopic {
	KeywordTopic topic;
	// Compared without regard to case, in addition to the response lines; a null name is skipped.
	const char *name;
};

// Searched from the top, and the first matching row wins. The last row has no lines of its own,
// but it still counts as found, so keyword 102 does not get the reply for unknown words.
const CrandleTopic kTopics[] = {
	{ { kIds87, 1, kTopic87, ARRAYSIZE(kTopic87), 88, nullptr, -1 }, nullptr },
	{ { kIds89, 1, kTopic89, ARRAYSIZE(kTopic89), 90, nullptr, -1 }, "CRANDLE" },
	{ { kIds91, 1, kTopic91, ARRAYSIZE(kTopic91), 92, nullptr, -1 }, "Gorrim" },
	{ { kIds93, 1, kTopic93, ARRAYSIZE(kTopic93), 94, nullptr, -1 }, "Rugged Life" },
	{ { kIds95, 3, kTopic95, ARRAYSIZE(kTopic95), 98, nullptr, -1 }, nullptr },
	{ { kIds99, 1, kTopic99, ARRAYSIZE(kTopic99), 100, nullptr, -1 }, nullptr },
	{ { kIds101, 1, kTopic101, ARRAYSIZE(kTopic101), -1, nullptr, -1 }, nullptr },
	{ { kIds102, 1, nullptr, 0, -1, nullptr, -1 }, nullptr },
};

} // End of anonymous namespace

// The order of these calls is the layout of the saved data, for loading as well as saving, so a
// field moved or inserted here changes how existing saves are read.
void CrandleDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueString(s, state.topicText);
	syncDialogueInt(s, state.topicSlot);
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.secondMeetingPending);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.dayFiveCommentPlayed);
}

Common::Error CrandleDialogueHandler::playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared) {
	const Script &script = runtime.startupScript();
	if (state.firstMeeting) {
		// Both flags move on before any line plays, so a conversation that breaks off here
		// continues with the second meeting next time.
		state.firstMeeting = false;
		state.secondMeetingPending = true;
		if (!script.getFlagValue("ORRICK_INTRODUCED")) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
			// Set only once the whole introduction has played without an error.
			sharedFlag(shared, kSharedFirstIntroductionDone) = true;
			if (script.getFlagValue("SHERIFF_IN_DINER")) {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4370, "PC", 0));
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4376, kSpeaker, 0));
			}
		}
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4385, kSpeaker, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(83, choice));
		return runtime.playDialogueLineWithVariant(4400, kSpeaker, 3);
	}
	if (state.secondMeetingPending) {
		state.secondMeetingPending = false;
		return playSequence(runtime, kSecondMeeting);
	}
	return runtime.playDialogueLineWithVariant(4598, kSpeaker, 0);
}

Common::Error CrandleDialogueHandler::runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared,
                                                     const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false result ends the conversation with whatever error was filled in, which may also
		// be no error.
		if (!chooseKeyword(runtime, state.topicText, state.topicSlot, keyword, error))
			return error;
		// Tested before the topic table, so a farewell ends the loop and is never looked up as a
		// topic.
		if (isFarewell(runtime, keyword, kFarewellByeTopicText, kIds86, 1))
			return runtime.playDialogueLineWithVariant(4513, kSpeaker, 1);
		const CrandleTopic *found = nullptr;
		for (const CrandleTopic &row : kTopics) {
			if (runtime.matchesAnyResponseLine(keyword, row.topic.responseLines, row.topic.responseLineCount) ||
			    (row.name && keyword.equalsIgnoreCase(row.name))) {
				found = &row;
				break;
			}
		}
		if (found)
			QUORVAINE_DIALOGUE_TRY(playKeywordTopic(runtime, shared, found->topic, topics));
		else
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4604, kSpeaker, 0));
	}
}

// Crandle takes the magazine only if the sheriff is in the diner and the player picks answer 1. On
// the other paths that reach a decision, INV_MAG is put in the inventory so that the player still
// has it.
Common::Error CrandleDialogueHandler::playMagazineScene(DialogueRuntime &runtime) {
	Script &script = runtime.startupScript();
	if (!script.getFlagValue("SHERIFF_IN_DINER")) {
		script.addRuntimeObjectToInventory("INV_MAG");
		return runtime.playDialogueLineWithVariant(4571, kSpeaker, 1);
	}
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4539, kSpeaker, 0));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(81, choice));
	// Answer 2 gets a reply; any other value, such as the initial 0, keeps the magazine and ends
	// without a line.
	if (choice != 1) {
		script.addRuntimeObjectToInventory("INV_MAG");
		if (choice == 2)
			return runtime.playDialogueLineWithVariant(4556, kSpeaker, 3);
		return Common::Error(Common::kNoError);
	}

	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4550, kSpeaker, 1));
	// The |= operator evaluates its right side even when changed is already true, so all five
	// updates run. A short-circuiting || would stop at the first one that reports a change.
	bool changed = false;
	changed |= script.setRuntimeFlagValue("GAVE_MAG_TO_CRANDLE_TODAY", true);
	changed |= script.setRuntimeObjectVisible("INVENTORY", "INV_MAG", false);
	// The two drawer objects in the sheriff's office are swapped as a pair: one appears as the
	// other disappears.
	changed |= script.setRuntimeObjectVisible("SHRFOFC", "SHERIF_DRAWR", true);
	changed |= script.setRuntimeObjectVisible("SHRFOFC", "SHERIF_DRAWR2", false);
	changed |= script.setRuntimeNpcState("CRANDLE", false, false);
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C048.FST"));
	// Queued after the movie, with both fields true if at least one of the five updates changed
	// something.
	InteractionResult result;
	result.stateChanged = changed;
	result.currentRoomChanged = changed;
	runtime.queueDialogueInteractionIfNeeded(result);
	return Common::Error(Common::kNoError);
}

Common::Error CrandleDialogueHandler::playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	// To him the deed is blackmail material too: both lead to the same scene and the same record.
	if (evidenceMatches(script, kEvidenceBlackmail, presentedObject) ||
	    evidenceMatches(script, kEvidenceDeed, presentedObject)) {
		// Recorded as blackmail even when the deed was shown; the deed gets no mark of its own
		// here.
		markEvidenceShown(script, shared, kEvidenceBlackmail);
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4617, kSpeaker, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(80, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4628, kSpeaker, 0));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4633, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4639, kSpeaker, 3));
		runtime.executeAndQueueAction("PC_FRY_DADDY_1");
		return Common::Error(Common::kNoError);
	}
	if (evidenceMatches(script, kEvidenceLedgers, presentedObject)) {
		markEvidenceShown(script, shared, kEvidenceLedgers);
		return runtime.playDialogueLineWithVariant(4649, kSpeaker, 0);
	}
	if (presentedObject.equalsIgnoreCase("INV_MAG"))
		return playMagazineScene(runtime);
	if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject))
		return runtime.playDialogueLineWithVariant(4419, kSpeaker, 1);
	// Reached by objects that none of the tests above recognise.
	return runtime.playDialogueLineWithVariant(4610, kSpeaker, 0);
}

Common::Error CrandleDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	// The topic fields are not emptied: the keyword stage assigns its list before the first menu.
	DialogueTopicBuffer topics(runtime, state.topicText, state.topicSlot, "Crandle topic buffer");
	// Returns before the greeting, so showing an object uses up neither a greeting stage nor a
	// story remark.
	if (!presentedObject.empty())
		return playEvidence(runtime, presentedObject, shared);

	QUORVAINE_DIALOGUE_TRY(playGreeting(runtime, shared));
	const Script &script = runtime.startupScript();
	// Two separate tests rather than an else chain: if both remarks are due, both play in this
	// conversation, Rosa's first.
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.rosaMidgameCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4656, kSpeaker, 3));
	if (takeStoryDay(script, 5, state.dayFiveCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(4668, kSpeaker, 0));
	topics.assign(84);
	return runKeywordLoop(runtime, shared, topics);
}

NpcDialogueHandler *createCrandleDialogueHandler() {
	return new CrandleDialogueHandler();
}

} // End of namespace Quorvaine
