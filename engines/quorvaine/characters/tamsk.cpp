/*
 * Runs Tamsk's side of a click, split by whether an object is presented. An object goes through a
 * chain of tests in which the first match answers; a plain click leads to talk, which plays the
 * first meeting or a greeting, then the remarks that are due, then a keyword menu until the player
 * leaves. The paths meet in saved and shared flags: the button deal and one evidence answer open
 * the gas can trade, and the trade sets HAVE_LODGE_APP, which changes later answers. A failing
 * dialogue call ends the conversation, so a flag's place among the lines decides whether it
 * survives.
 */
#include "quorvaine/characters/tamsk.h"

#include "common/array.h"
#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "TAMSK";

// Each entry gives line id, speaker and variant, in the argument order of
// playDialogueLineWithVariant, and playSequence takes the whole table.
const DialogueLineEntry kButtonOffer[] = { { 341, "TAMSK", 1 }, { 346, "PC", 0 }, { 351, "TAMSK", 2 } };
const DialogueLineEntry kButtonDeal[] = { { 372, "TAMSK", 0 }, { 377, "PC", 0 }, { 381, "TAMSK", 0 } };
const DialogueLineEntry kLodgeApplicationTalk[] = { { 317, "TAMSK", 2 }, { 321, "PC", 0 }, { 325, "TAMSK", 2 },
	                                                { 330, "PC", 0 }, { 334, "TAMSK", 3 } };
const DialogueLineEntry kEvidenceDeal[] = { { 417, "TAMSK", 2 }, { 425, "PC", 0 }, { 429, "TAMSK", 0 } };
const DialogueLineEntry kGasCanDeal[] = { { 498, "TAMSK", 3 }, { 502, "PC", 2 }, { 506, "TAMSK", 3 },
	                                      { 514, "PC", 2 }, { 518, "TAMSK", 2 } };
const DialogueLineEntry kMeetingOpening[] = { { 7, "TAMSK", 0 }, { 11, "PC", 0 }, { 15, "TAMSK", 1 } };
const DialogueLineEntry kMeetingFirstAnswer[] = { { 25, "TAMSK", 0 }, { 29, "PC", 2 }, { 33, "TAMSK", 1 } };
const DialogueLineEntry kMeetingFirstClose[] = { { 58, "TAMSK", 0 }, { 65, "PC", 2 }, { 69, "TAMSK", 0 } };
const DialogueLineEntry kMeetingAside[] = { { 118, "TAMSK", 0 }, { 119, "TAMSK", 2 } };
const DialogueLineEntry kTvStationRemark[] = { { 650, "TAMSK", 1 }, { 654, "PC", 0 }, { 658, "TAMSK", 1 } };
const DialogueLineEntry kKeyword14[] = { { 140, "PC", 0 }, { 144, "TAMSK", 0 }, { 148, "PC", 0 },
	                                     { 152, "TAMSK", 0 }, { 157, "PC", 0 }, { 161, "TAMSK", 1 } };
const DialogueLineEntry kKeyword23[] = { { 238, "PC", 0 }, { 242, "TAMSK", 2 }, { 246, "PC", 4 }, { 250, "TAMSK", 0 } };
const DialogueLineEntry kArsonistAnswer[] = { { 294, "TAMSK", 0 }, { 300, "PC", 0 }, { 304, "TAMSK", 2 } };

// Response line ids that share one answer. The ids 13, 14, 23, 29, 31 and 32 are tested singly in
// talk.
const int kKeywords15To18[] = { 15, 16, 17, 18 };
const int kKeywords19To20[] = { 19, 20 };
const int kKeywords21To22[] = { 21, 22 };
const int kKeywords24To27[] = { 24, 25, 26, 27 };

const EvidenceGroup kTamskEvidence[] = { kEvidenceBlackmail };

Common::Error line(const DialogueRuntime &runtime, int id, int variant) {
	return runtime.playDialogueLineWithVariant(id, kSpeaker, variant);
}

} // End of anonymous namespace

void TamskDialogueHandler::resetState() {
	// A fresh struct takes its defaults from the member initialisers, so the first meeting is
	// pending again and the other five flags are false.
	state = TamskRoomDialogueState();
}

void TamskDialogueHandler::syncState(Common::Serializer &s) {
	// The values are stored one after another with no names attached, so changing the order would
	// load one flag's value into another.
	syncDialogueBool(s, state.firstMeetingPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.pcAsideUnlocked, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.evidenceRemarkMade, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.midgameRemarkMade, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.day5RemarkMade, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.tvStationRemarkMade, 0, 0xFFFFFFFFUL);
}

Common::Error TamskDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	if (!presentedObject.empty())
		return handlePresentedObject(runtime, presentedObject, shared);
	return talk(runtime, shared);
}

Common::Error TamskDialogueHandler::handlePresentedObject(DialogueRuntime &runtime, const Common::String &object,
                                                          DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	int choice = 0;

	if (object.equalsIgnoreCase("TAMSKS_BUTTON")) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kButtonOffer));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 2, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 365, 2));
			return line(runtime, 256, 1);
		}
		if (choice != 2)
			return Common::Error(Common::kNoError);
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kButtonDeal));
		if (state.pcAsideUnlocked) {
			QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 390, 0));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 395, 0));
		} else {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 466, 0));
		}
		// The button changes hands only once every line of the deal has played.
		script.setRuntimeObjectVisible("INVENTORY", "TAMSKS_BUTTON", false);
		// This fact opens the gas can trade below, so the button deal and the first evidence
		// answer are two ways to the lodge application.
		sharedFlag(shared, kSharedTamskLodgeAnswerHeard) = true;
		sharedFlag(shared, kSharedTamskButtonShown) = true;
		sharedFlag(shared, kSharedTamskButtonAnswerHeard) = true;
		// Vennra's handler reads this flag to pick her topic lists and to silence some of her
		// topics.
		script.setRuntimeFlagValue("SHERIFF_IN_DINER", true);
		return Common::Error(Common::kNoError);
	}

	if (findEvidenceGroup(script, object, kTamskEvidence, ARRAYSIZE(kTamskEvidence)) == kEvidenceBlackmail) {
		// Once the application has been handed over, the talk about it replaces the evidence menu.
		if (script.getFlagValue("HAVE_LODGE_APP"))
			return playSequence(runtime, kLodgeApplicationTalk);
		QUORVAINE_DIALOGUE_TRY(line(runtime, 407, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 3, choice));
		if (choice == 1) {
			// Set before the deal plays, so a failing line still leaves the gas can trade open.
			// The button deal sets the same fact after its lines.
			sharedFlag(shared, kSharedTamskLodgeAnswerHeard) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kEvidenceDeal));
			if (state.pcAsideUnlocked) {
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 390, 0));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 440, 0));
			}
			return line(runtime, 466, 0);
		}
		if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 473, 1));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 4, choice));
			if (choice == 1)
				return line(runtime, 485, 1);
			if (choice == 2)
				return line(runtime, 490, 2);
		}
		return Common::Error(Common::kNoError);
	}

	// Without the lodge answer a gas can passes on to the later tests and, unless one of them
	// matches, gets the general reply 585.
	if (object.equalsIgnoreCase("GASCAN") && sharedFlag(shared, kSharedTamskLodgeAnswerHeard)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kGasCanDeal));
		// The swap waits for the sequence, so a failing line leaves the can where it is. The flag
		// is set along with the object because the evidence answer and the evidence remark test
		// the flag, not the inventory.
		script.setRuntimeObjectVisible("INVENTORY", "GASCAN", false);
		script.addRuntimeObjectToInventory("LODGE_APPLICATION");
		script.setRuntimeFlagValue("HAVE_LODGE_APP", true);
		return Common::Error(Common::kNoError);
	}

	if (evidenceMatches(script, kEvidencePhotoOfTwo, object)) {
		markEvidenceShown(script, shared, kEvidencePhotoOfTwo, kEvidenceMarkSharedValue);
		return line(runtime, 607, 2);
	}

	if (evidenceMatches(script, kEvidenceCorpsePhoto, object)) {
		markEvidenceShown(script, shared, kEvidenceCorpsePhoto, kEvidenceMarkSharedValue);
		QUORVAINE_DIALOGUE_TRY(line(runtime, 591, 2));
		// With this fact set the player's line comes in between, giving 591, 595, 600 instead of
		// 591, 600.
		if (sharedFlag(shared, kSharedQuillanLateTopicHeard))
			QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 595, 0));
		return line(runtime, 600, 2);
	}

	return line(runtime, 585, 0);
}

Common::Error TamskDialogueHandler::talk(DialogueRuntime &runtime, DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	Common::String topicText;
	int topicEntry = -1;
	// The buffer works on topicText and topicEntry, the same variables the keyword menu is given,
	// so a list assigned through it is what the menu offers.
	const DialogueTopicBuffer topics(runtime, topicText, topicEntry, "Tamsk topic buffer");
	const bool hasButton = carriesVisibleObject(script, "TAMSKS_BUTTON");
	int choice = 0;

	// Taken before the flag is cleared; read later, it would be true on a first meeting too and
	// add the greeting for a return visit.
	const bool metBefore = !state.firstMeetingPending;
	if (state.firstMeetingPending) {
		state.firstMeetingPending = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingOpening));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 5, choice));
		bool completed = false;
		// The menus inside these branches overwrite choice, which does not matter because the
		// outer branch is already picked by then.
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingFirstAnswer));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 6, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(line(runtime, 47, 0));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(line(runtime, 52, 2));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingFirstClose));
			completed = true;
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 77, 1));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 7, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 89, 2));
				QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 8, choice));
				if (choice == 1)
					QUORVAINE_DIALOGUE_TRY(line(runtime, 104, 2));
				else if (choice == 2)
					QUORVAINE_DIALOGUE_TRY(line(runtime, 108, 2));
			} else if (choice == 2) {
				state.pcAsideUnlocked = true;
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingAside));
			}
			QUORVAINE_DIALOGUE_TRY(line(runtime, 128, 2));
			topics.assign(9);
			completed = true;
		}
		// A menu left without choice 1 or 2 keeps completed false and assigns no topics. With the
		// button in hand, list 10 is assigned last, for choice 2 after list 9.
		if (completed && hasButton)
			topics.assign(10);
	}
	if (metBefore) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 572, 0));
		if (hasButton)
			topics.assign(11);
	}

	const bool evidenceShown = sharedValueSet(shared, kSharedBlackmailEvidenceShown);
	const bool arrestTalkHeard = shared.flags[21];
	// The two causes share one flag, so whichever comes first uses up the remark. With both true
	// the lines run 528, 538, 533; with the arrest talk alone they run 528, 533.
	if ((evidenceShown || arrestTalkHeard) && !state.evidenceRemarkMade) {
		state.evidenceRemarkMade = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 528, 2));
		if (evidenceShown)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 538, 2));
		if (arrestTalkHeard)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 533, 2));
		if (!script.getFlagValue("HAVE_LODGE_APP")) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 543, 2));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 12, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(line(runtime, 554, 2));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(line(runtime, 558, 2));
		} else {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 563, 2));
		}
		// Drops a list assigned earlier in this call, so the keyword menu opens without topics
		// after this remark.
		topics.clear();
	}

	// Each of these three events has its own flag, so several remarks can be spoken in one visit,
	// in this order.
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.midgameRemarkMade))
		QUORVAINE_DIALOGUE_TRY(line(runtime, 615, 0));
	if (takeStoryEvent(script, "DAY_5", state.day5RemarkMade))
		QUORVAINE_DIALOGUE_TRY(line(runtime, 622, 1));
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationRemarkMade))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStationRemark));

	// The topic list stays the same for every pass of the loop.
	for (;;) {
		Common::String keyword;
		QUORVAINE_DIALOGUE_TRY(runtime.runKeywordMenu(topicText, topicEntry, keyword));
		if (keyword.empty())
			return Common::Error(Common::kNoError);
		if (runtime.matchesResponseLine(keyword, 13) || runtime.matchesResponseLine(keyword, 32))
			return line(runtime, 256, 1);
		if (runtime.matchesResponseLine(keyword, 14)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKeyword14));
		} else if (matchesAny(runtime, keyword, kKeywords15To18)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 171, 0));
		} else if (matchesAny(runtime, keyword, kKeywords19To20)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 182, 3));
		} else if (matchesAny(runtime, keyword, kKeywords21To22)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, script.getCurrentStoryDayIndex() >= 3 ? 198 : 579, 0));
		} else if (runtime.matchesResponseLine(keyword, 23)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKeyword23));
		} else if (matchesAny(runtime, keyword, kKeywords24To27)) {
			if (sharedFlag(shared, kSharedTamskButtonAnswerHeard)) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 277, 1));
			} else {
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C019B.FST"));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 270, 0));
			}
		} else if (runtime.matchesResponseLine(keyword, 29) || keyword.equalsIgnoreCase("Arsonist")) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 284, 0));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 30, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kArsonistAnswer));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(line(runtime, 309, 0));
		} else if (runtime.matchesResponseLine(keyword, 31)) {
			// This is the same exchange that the blackmail evidence gets once HAVE_LODGE_APP is
			// set.
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLodgeApplicationTalk));
		} else {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 579, 0));
		}
	}
}

NpcDialogueHandler *createTamskDialogueHandler() {
	return new TamskDialogueHandler();
}

} // End of namespace Quorvaine
