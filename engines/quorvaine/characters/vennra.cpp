/*
 * Runs Vennra's conversation, in which pending story scenes come before what the player does. Two
 * scenes are checked first and each ends the call; then a presented object is answered, then
 * Sibba's return, and after that a plain click gets the introduction if due, a greeting, remarks
 * on story events and the keyword loop. answerKeyword deals with one keyword at a time, changes
 * the topic list through the buffer it shares with the loop, and reports through ended when to
 * stop. The purse can change hands by being presented or in the talk after Sibba's death, both
 * through handOverPurse.
 */
#include "quorvaine/characters/vennra.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kVennra = "VENNRA";
// Tamsk's button deal sets this flag. Here it picks between paired topic lists and silences topics
// 176, 186 and 188 to 190.
const char *const kInDiner = "SHERIFF_IN_DINER";

const DialogueLineEntry kSibbaBroughtBack[] = { { 15566, kVennra, 2 }, { 15570, "PC", 0 }, { 15575, kVennra, 1 } };
const DialogueLineEntry kIntroAnswer2[] = {
	{ 15026, kVennra, 0 }, { 15031, "PC", 0 }, { 15035, kVennra, 0 }, { 15042, "PC", 0 },
};
const DialogueLineEntry kDayFiveAnswer1[] = { { 15395, kVennra, 0 }, { 15401, "PC", 0 }, { 15406, kVennra, 3 } };
const DialogueLineEntry kBarberPole[] = { { 15438, kVennra, 3 }, { 15444, "PC", 0 }, { 15450, kVennra, 2 } };
const DialogueLineEntry kSibbaDeadAnswer1[] = { { 15600, kVennra, 2 }, { 15605, "PC", 0 }, { 15609, kVennra, 2 } };
const DialogueLineEntry kTopic178[] = { { 15125, kVennra, 1 }, { 15130, "PC", 0 }, { 15134, kVennra, 0 } };
const DialogueLineEntry kTopic182[] = {
	{ 15191, kVennra, 0 }, { 15197, "PC", 0 }, { 15201, kVennra, 0 }, { 15202, kVennra, 0 }, { 15203, kVennra, 0 },
	{ 15212, "PC", 0 }, { 15216, kVennra, 0 }, { 15221, "PC", 0 }, { 15225, kVennra, 0 },
};
const DialogueLineEntry kTopic188[] = { { 15246, kVennra, 0 }, { 15247, kVennra, 0 } };

// Response line ids that lead to the same answer; each array is named after its first id.
const int kTopics172[] = { 172, 173 };
const int kTopics182[] = { 182, 183 };
const int kTopics188[] = { 188, 189, 190 };

// Her evidence, in the order she is asked about it.
const EvidenceGroup kEvidenceOrder[] = { kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidencePhotoOfTwo,
	                                     kEvidenceBlackmail, kEvidenceDeed };

Common::Error ok() {
	return Common::Error(Common::kNoError);
}

// She takes the purse and pays the reward. The hand-over is recorded before her line, so a
// failing line still counts it, without the reward.
Common::Error handOverPurse(VennraDialogueHandler::VennraRoomDialogueState &state, const DialogueRuntime &runtime,
                            Script &script) {
	state.purseHandedOver = true;
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15621, kVennra, 3));
	script.addRuntimeObjectToInventory("REWARD_MONEY");
	script.setRuntimeObjectVisible("RAH", "S_PURSE", false);
	return ok();
}

Common::Error answerEvidence(VennraDialogueHandler::VennraRoomDialogueState &state, const DialogueRuntime &runtime,
                             Script &script, DialogueSharedState &shared, const Common::String &object) {
	// The purse is tested by name first, so it is settled before takeEvidence is called.
	if (object.equalsIgnoreCase("S_PURSE"))
		return handOverPurse(state, runtime, script);
	switch (takeEvidence(script, shared, object, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidenceCorpsePhoto:
	case kEvidenceLedgers:
		return runtime.playDialogueLineWithVariant(15318, kVennra, 0);
	case kEvidencePhotoOfTwo:
		return runtime.playDialogueLineWithVariant(15326, kVennra, 2);
	case kEvidenceBlackmail:
		return runtime.playDialogueLineWithVariant(15333, kVennra, 2);
	case kEvidenceDeed:
		return runtime.playDialogueLineWithVariant(15342, kVennra, 0);
	default:
		return runtime.playDialogueLineWithVariant(15311, kVennra, 0);
	}
}

} // End of anonymous namespace

void VennraDialogueHandler::resetState() {
	state = VennraRoomDialogueState();
}

void VennraDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.introPending);
	syncDialogueBool(s, state.purseHandedOver);
	// The remarks are stored by position, and handleDialogue ties positions 0 to 6 to fixed
	// events. A new event needs a position of its own, and the old ones must keep theirs.
	for (uint i = 0; i < kRemarkCount; i++)
		syncDialogueBool(s, state.remarkMade[i]);
}

// The tests run from top to bottom and the first match answers. On return, ended is true for the
// farewell and for topic 192 after the kidnapping; an error stops the loop whatever ended says. A
// list assigned here is offered by the next menu.
Common::Error VennraDialogueHandler::answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
                                                   const Common::String &keyword, const DialogueTopicBuffer &topics,
                                                   bool &ended) {
	Script &script = runtime.startupScript();
	const bool kidnapped = script.getFlagValue("SIBBA_KIDNAPED");
	const bool foundDead = script.getFlagValue("SIBBA_FOUND_DEAD");
	ended = false;

	if (keyword.equalsIgnoreCase(runtime.genericByeTopic()) || runtime.matchesResponseLine(keyword, 165)) {
		ended = true;
		// Her farewell line belongs to the time before anything happened to Sibba.
		if (!kidnapped && !foundDead && !script.getFlagValue("SIBBA_FOUND_ALIVE"))
			return runtime.playDialogueLineWithVariant(15299, kVennra, 1);
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 166)) {
		if (!kidnapped && !foundDead) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15065, kVennra, 1));
			return runtime.playDialogueFst("GRAPHIC/FST/C091.FST");
		}
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15075, kVennra, 3));
		if (!foundDead) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15081, kVennra, 3));
			// The higher id goes with the diner flag: 171 when it is set, 170 when it is not. The
			// pairs 174 and 175 and 184 and 185 work the same way.
			topics.assign(script.getFlagValue(kInDiner) ? 171 : 170);
		}
		return ok();
	}
	if (runtime.matchesAnyResponseLine(keyword, kTopics172, ARRAYSIZE(kTopics172))) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15094, kVennra, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15096, kVennra, 0));
		topics.assign(script.getFlagValue(kInDiner) ? 175 : 174);
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 176)) {
		// With the flag set the topic still matches but gets no line; the return below keeps it
		// from reaching the general reply 15305.
		if (!script.getFlagValue(kInDiner)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15107, kVennra, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15111, kVennra, 0));
			topics.assign(177);
		}
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 178))
		return playSequence(runtime, kTopic178);
	if (runtime.matchesAnyResponseLine(keyword, kTopics182, ARRAYSIZE(kTopics182))) {
		// Recorded before the exchange, so the topic counts as asked even if a line fails.
		sharedFlag(shared, kSharedCommonTopicAsked) = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic182));
		topics.assign(script.getFlagValue(kInDiner) ? 185 : 184);
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 186)) {
		if (!script.getFlagValue(kInDiner)) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15234, kVennra, 0));
			topics.assign(187);
		}
		return ok();
	}
	if (runtime.matchesAnyResponseLine(keyword, kTopics188, ARRAYSIZE(kTopics188))) {
		if (!script.getFlagValue(kInDiner)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic188));
			topics.assign(191);
		}
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 192)) {
		// Before the kidnapping this topic passes without a line and the conversation goes on;
		// afterwards it leads to a closing scene.
		if (!kidnapped)
			return ok();
		ended = true;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15262, kVennra, 2));
		// Tassel's handler tests this fact before telling the news. It is set once her line has
		// played, so a failure in the menu or the movie after it does not matter.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(193, choice));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(choice == 1 ? 15277 : 15283, kVennra, 3));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C070.FST"));
		return ok();
	}
	if (runtime.matchesResponseLine(keyword, 194))
		return ok();
	return runtime.playDialogueLineWithVariant(15305, kVennra, 0);
}

Common::Error VennraDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	// Her topic list lasts for this conversation only.
	Common::String topicText;
	int topicEntry = -1;
	// Works on the variables that the loop below hands to chooseKeyword, so lists assigned by the
	// introduction or by answerKeyword reach the menu.
	const DialogueTopicBuffer topics(runtime, topicText, topicEntry, "Vennra topic buffer");

	if (script.getFlagValue("KILLED_SIBBA1")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15583, kVennra, 2));
		// Cleared after the line, so a failing line leaves the scene pending for the next click.
		script.setRuntimeFlagValue("KILLED_SIBBA1", false);
		return ok();
	}
	if (script.getFlagValue("VNR_S_SUICIDE_NOTE")) {
		// Cleared before the movie, so a failing movie is not started again, and the shared facts
		// and the SIGNOUT object below are then skipped.
		script.setRuntimeFlagValue("VNR_S_SUICIDE_NOTE", false);
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst(script.getFlagValue("SIBBA_FOUND_ALIVE") ? "GRAPHIC/FST/C043K.FST"
		                                                                                        : "GRAPHIC/FST/C043.FST"));
		sharedFlag(shared, kSharedVennraSuicideScenePlayed) = true;
		shared.flags[12] = true;
		script.setRuntimeObjectVisible("VNREXT", "SIGNOUT", true);
		return ok();
	}

	// The two scenes above ignore a presented object. Sibba's return below waits for a click
	// without one.
	if (!presentedObject.empty())
		return answerEvidence(state, runtime, script, shared, presentedObject);

	if (script.getFlagValue("BRING_SIBBA_TO_SHERIFF")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kSibbaBroughtBack));
		// The reward and the clearing of the flag both wait for the exchange to finish, so after a
		// failing line the scene can be played again without paying twice.
		script.addRuntimeObjectToInventory("REWARD_MONEY");
		script.setRuntimeFlagValue("BRING_SIBBA_TO_SHERIFF", false);
		return ok();
	}

	if (state.introPending) {
		// Cleared first, so an introduction cut short by an error is not repeated.
		state.introPending = false;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14997, kVennra, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(159, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15009, kVennra, 1));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(15014, "PC"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15018, kVennra, 0));
			sharedFlag(shared, kSharedFirstIntroductionDone) = true;
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(15022, "PC"));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroAnswer2));
		}
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15046, kVennra, 2));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15050, kVennra, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15055, kVennra, 0));
		// No other step assigns a list before the loop. A return visit reaches the menu without
		// one, and topics such as 166 or 182 assign theirs when they are asked about.
		topics.assign(160);
	}

	// This greeting also follows an introduction in the same call.
	if (!script.getFlagValue("SIBBA_KIDNAPED")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15352, kVennra, 0));
	} else {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15359, kVennra, 0));
		// The fact is set here as well as at topic 192, so after this greeting Tassel leaves the
		// news out.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
	}

	// Each event has its own slot, so several remarks can be spoken in one visit. On day 5 the
	// line depends on how Sibba was found, and if neither flag is set nothing is said.
	if (takeStoryEvent(script, "DAY_5", state.remarkMade[0])) {
		if (script.getFlagValue("SIBBA_FOUND_ALIVE")) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15383, kVennra, 0));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(161, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDayFiveAnswer1));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15411, kVennra, 0));
		} else if (script.getFlagValue("SIBBA_FOUND_DEAD")) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15418, kVennra, 3));
		}
	}

	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.remarkMade[1]))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15429, kVennra, 0));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.remarkMade[2]))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberPole));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.remarkMade[3]))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15458, kVennra, 0));
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", state.remarkMade[4]))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15506, kVennra, 3));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.remarkMade[5]))
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15522, kVennra, 3));

	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.remarkMade[6])) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15589, kVennra, 3));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(162, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kSibbaDeadAnswer1));
			// She asks for the purse again when it was handed over before or is at hand.
			const bool offer = state.purseHandedOver || script.isObjectInInventory("S_PURSE");
			// Reset because choice still holds the 1 from menu 162, which must not pass for an
			// answer to the next menu.
			choice = 0;
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(offer ? 163 : 164, choice));
			if (choice == 1 && offer)
				QUORVAINE_DIALOGUE_TRY(handOverPurse(state, runtime, script));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15626, kVennra, 2));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(15630, kVennra, 3));
		}
	}

	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false result ends the conversation with the value of error, which starts out as
		// success.
		if (!chooseKeyword(runtime, topicText, topicEntry, keyword, error))
			return error;
		bool ended = false;
		QUORVAINE_DIALOGUE_TRY(answerKeyword(runtime, shared, keyword, topics, ended));
		// Other keywords bring the menu up again, with the topic list as the answer left it.
		if (ended)
			return ok();
	}
}

NpcDialogueHandler *createVennraDialogueHandler() {
	return new VennraDialogueHandler();
}

} // End of namespace Quorvaine
