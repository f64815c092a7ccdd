/*
 * Runs Orrick's half of every conversation. Each call to handleDialogue takes the first path that
 * applies: an arrest, a special place or scene, an answer to a presented object, or open talk made
 * of greeting, news and a keyword loop. What he has said or agreed to is kept in state, which
 * syncState saves, while facts that reach beyond him go into shared and the script's story flags.
 * A line that fails ends the call through QUORVAINE_DIALOGUE_TRY, so whether a flag is set before
 * or after its line decides if the scene can come again.
 */
#include "quorvaine/characters/orrick.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kOrrick = "ORRICK";
const char *const kFryAction = "PC_FRY_DADDY_1";
// handleArrest tests this flag and not the card object, so flag and object have to change
// together. giveJailCard and takeJailCard are the two places that do so.
const char *const kJailCardFlag = "PC_HAS_GOOJF_CARD";

typedef OrrickDialogueHandler::OrrickRoomDialogueState OrrickState;

// ---- line tables ----

const DialogueLineEntry kKilledAnyone[] = { { 14368, kOrrick, 0 }, { 14372, "PC", 0 }, { 14376, kOrrick, 0 } };
// Each entry holds a line id, a speaker and a variant, in the order playDialogueLineWithVariant
// takes them. The entries play from first to last.
const DialogueLineEntry kSibbaBroughtIn[] = {
	{ 14160, kOrrick, 1 }, { 14164, "PC", 0 }, { 14169, kOrrick, 0 }, { 14173, kOrrick, 1 },
};

const DialogueLineEntry kButton[] = {
	{ 13211, kOrrick, 0 }, { 13216, "PC", 0 }, { 13221, kOrrick, 0 }, { 13225, "PC", 0 }, { 13229, kOrrick, 2 },
};
// The last three lines are also reached in the talk about Sibba's death: answering 2 at both 127
// and 128 plays 14260 and then kSibbaDeadEnd with 14273 and 14277. Showing the purse therefore
// blocks that talk in converse, or the player would hear them twice.
const DialogueLineEntry kPurse[] = {
	{ 14283, kOrrick, 1 }, { 14287, "PC", 3 }, { 14260, kOrrick, 3 }, { 14273, kOrrick, 0 }, { 14277, "PC", 0 },
};
const DialogueLineEntry kBlackmailAfterDeal[] = { { 13356, kOrrick, 0 }, { 13360, "PC", 0 }, { 13365, kOrrick, 2 } };
const DialogueLineEntry kLedgers[] = {
	{ 13394, kOrrick, 0 }, { 13399, "PC", 0 }, { 13404, kOrrick, 0 }, { 13408, "PC", 2 }, { 13412, kOrrick, 0 },
	{ 13418, "PC", 2 }, { 13422, kOrrick, 0 }, { 13428, "PC", 4 }, { 13432, kOrrick, 2 },
};
const DialogueLineEntry kPhotoOfTwo[] = { { 14709, kOrrick, 3 }, { 14713, "PC", 0 }, { 14718, kOrrick, 0 } };
const DialogueLineEntry kCorpsePhotoSlashes[] = {
	{ 14665, "PC", 0 }, { 14672, kOrrick, 0 }, { 14677, "PC", 4 }, { 14681, kOrrick, 1 }, { 14701, kOrrick, 0 },
};
const DialogueLineEntry kCorpsePhoto[] = { { 14689, "PC", 0 }, { 14695, kOrrick, 0 }, { 14701, kOrrick, 0 } };
const DialogueLineEntry kDeedAfterDeal[] = { { 13958, kOrrick, 0 }, { 13962, "PC", 0 }, { 13968, kOrrick, 0 } };
const DialogueLineEntry kDeedAfterDeal115b[] = { { 13987, kOrrick, 0 }, { 13992, "PC", 2 }, { 13996, kOrrick, 2 } };
const DialogueLineEntry kDeedOriginal[] = { { 13883, kOrrick, 0 }, { 13889, "PC", 0 }, { 13893, kOrrick, 0 } };
const DialogueLineEntry kDeedCopyOffer[] = { { 13902, kOrrick, 0 }, { 13910, "PC", 0 }, { 13915, kOrrick, 0 } };
const DialogueLineEntry kDeedCopyRefused[] = { { 13931, kOrrick, 3 }, { 13936, "PC", 2 }, { 13940, kOrrick, 2 } };

const DialogueLineEntry kIntroInDiner[] = {
	{ 13442, kOrrick, 1 }, { 13446, "PC", 0 }, { 13451, kOrrick, 1 }, { 13456, "VENNRA", 0 },
};
const DialogueLineEntry kIntroInDinerFirstOverall[] = { { 13472, "PC", 0 }, { 13476, kOrrick, 1 } };
const DialogueLineEntry kIntroAway[] = {
	{ 12869, kOrrick, 1 }, { 12874, "CRANDLE", 1 }, { 12878, "PC", 0 }, { 12882, kOrrick, 0 },
};
const DialogueLineEntry kDeedShownToVennra[] = {
	{ 13669, kOrrick, 2 }, { 13674, kOrrick, 2 }, { 13679, "PC", 2 }, { 13683, kOrrick, 0 },
};
const DialogueLineEntry kBarberPole[] = { { 13725, kOrrick, 0 }, { 13732, kOrrick, 0 }, { 13739, kOrrick, 0 } };
const DialogueLineEntry kDinerBurnedSibbaAlive[] = { { 13761, kOrrick, 3 }, { 13765, kOrrick, 3 } };
const DialogueLineEntry kStationFire[] = { { 13814, kOrrick, 2 }, { 13819, kOrrick, 2 }, { 13825, kOrrick, 2 } };
const DialogueLineEntry kRescueFollowUp[] = { { 14208, kOrrick, 0 }, { 14214, "PC", 4 }, { 14218, kOrrick, 2 } };
const DialogueLineEntry kSibbaDeadEnd[] = { { 14273, kOrrick, 0 }, { 14277, "PC", 0 } };

const DialogueLineEntry kTopic133[] = {
	{ 12923, kOrrick, 0 }, { 12928, "PC", 2 }, { 12933, kOrrick, 0 }, { 12939, "CRANDLE", 1 },
	{ 12944, kOrrick, 2 }, { 12948, "CRANDLE", 3 }, { 12953, "PC", 4 }, { 12958, kOrrick, 1 },
};
const DialogueLineEntry kTopic140[] = {
	{ 12991, kOrrick, 1 }, { 12993, kOrrick, 0 }, { 12999, "CRANDLE", 3 }, { 13003, kOrrick, 0 }, { 13009, "CRANDLE", 1 },
};
const DialogueLineEntry kTopic143[] = { { 13019, kOrrick, 0 }, { 13026, "PC", 4 }, { 13030, kOrrick, 0 } };
const DialogueLineEntry kTopic145[] = {
	{ 13042, kOrrick, 0 }, { 13049, "PC", 0 }, { 13053, kOrrick, 0 }, { 13054, kOrrick, 0 }, { 13055, kOrrick, 0 },
};
const DialogueLineEntry kTopic147Before[] = {
	{ 13069, kOrrick, 1 }, { 13076, "PC", 0 }, { 13080, kOrrick, 0 }, { 13100, kOrrick, 0 },
};
const DialogueLineEntry kTopic147After[] = {
	{ 13087, kOrrick, 3 }, { 13088, kOrrick, 0 }, { 13089, kOrrick, 0 }, { 13100, kOrrick, 0 },
};
const DialogueLineEntry kTopic149a[] = { { 13125, kOrrick, 2 }, { 13126, kOrrick, 2 }, { 13127, kOrrick, 2 } };
const DialogueLineEntry kTopic152[] = { { 13147, kOrrick, 2 }, { 13152, "PC", 2 }, { 13156, kOrrick, 3 } };
const DialogueLineEntry kTopic156[] = { { 13190, kOrrick, 0 }, { 13191, kOrrick, 0 } };

// Several response lines lead to one answer: a keyword matching 133, 134 or 135 plays kTopic133.
const int kTopics133[] = { 133, 134, 135 };
const int kTopics140[] = { 140, 141 };

// The first set flag chooses the line; the flags of its row are cleared only after the line
// played, so a broken line comes again at the next arrest.
struct ArrestRow {
	const char *flag;
	int lineId;
	// A second story flag to clear along with the first, or nullptr when the row has none.
	const char *alsoCleared;
};
const ArrestRow kArrests[] = {
	{ "PC_BUSTED_KILLED_QUILLAN", 14550, nullptr },
	{ "PC_BUSTED_KILLED_TOBBLE", 14413, "KILLED_TOBBLE" },
	{ "PC_BUSTED_KILLED_LARKWOOD", 14445, nullptr },
	{ "PC_BUSTED_KILLED_GORRIM", 14524, nullptr },
	{ "PC_BUSTED_KILLED_DUNMORE", 14517, "KILLED_DUNMORE" },
	{ "IF_KILL_VARNHOLD_AT_GRAVE", 14317, nullptr },
	{ "GENERIC_BUST", 14588, nullptr },
	{ "VNRLFT_PERVERT", 13696, nullptr },
};

// Arrests without a killing: the worst record decides the line.
struct BustRow {
	const char *flag;
	int lineId;
	int variant;
};
// The worst record must stay first because the search stops at the first set flag. With
// BUSTED_ONCE and BUSTED_TWICE both set, the player hears 14625 and not 14616. Unlike the arrest
// flags, these are not cleared here.
const BustRow kBusts[] = {
	{ "BUSTED_THIRD", 14632, 2 },
	{ "BUSTED_TWICE", 14625, 2 },
	{ "BUSTED_ONCE", 14616, 0 },
};

Common::Error ok() {
	return Common::Error(Common::kNoError);
}

Common::Error say(const DialogueRuntime &runtime, int lineId, int variant) {
	return runtime.playDialogueLineWithVariant(lineId, kOrrick, variant);
}

// Does nothing for an object the player does not carry, so a copy left elsewhere keeps its
// visibility. The caller has to name the room the object belongs to: in this handler that is RAH
// for the deeds and INVENTORY for the checkbook, the notes and the photos.
void hideObjectIfInInventory(Script &script, const char *room, const Common::String &object) {
	if (script.isObjectInInventory(object))
		script.setRuntimeObjectVisible(room, object, false);
}

// He takes the blackmail evidence and the deed off the player's hands.
void hideBlackmailEvidence(Script &script) {
	static const char *const kCarried[] = { "CHECKBOOK", "CHECKBOOK_PHOTOCOPY", "NOTE", "NOTE_PHOTOCOPY" };
	static const char *const kDeeds[] = { "TV_DEED", "TV_DEED_PHOTOCOPY" };
	for (const char *object : kCarried)
		hideObjectIfInInventory(script, "INVENTORY", object);
	for (const char *object : kDeeds)
		hideObjectIfInInventory(script, "RAH", object);
}

// Called at the end of either deal, the blackmail one or the deed one, when the originals are
// handed over.
void giveJailCard(Script &script) {
	script.addRuntimeObjectToInventory("GOOJF_CARD");
	setStoryFlag(script, kJailCardFlag);
}

void takeJailCard(Script &script) {
	setStoryFlag(script, kJailCardFlag, false);
	script.setRuntimeObjectVisible("RAH", "GOOJF_CARD", false);
}

void markOrrickIntroduced(Script &script) {
	setStoryFlag(script, "ORRICK_INTRODUCED");
}

// Starts the wait for the rescue follow-up in converse. Each call overwrites the day, so the wait
// counts from the latest call. shared.values[1] is 1 while the follow-up is due and goes back to 0
// when it begins.
void markRescueDay(OrrickState &state, const Script &script, DialogueSharedState &shared) {
	state.rescueDayPending = true;
	state.rescueDay = script.getCurrentStoryDayIndex();
	shared.values[1] = 1;
}

// The script answers whether the death type is still clear, so the result is negated: a clear type
// means the character is alive.
bool isDead(const Script &script, const char *name) {
	return !script.isNamedNpcDeathTypeClear(name);
}

} // End of anonymous namespace

// Assigning a fresh struct brings back every default, so a field added to the struct is reset
// without a change here.
void OrrickDialogueHandler::resetState() {
	state = OrrickRoomDialogueState();
}

// The same calls both load and save, so their order is the save format. Moving, adding or removing
// one shifts everything read after it and breaks existing saves.
void OrrickDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.introAwayPending);
	syncDialogueBool(s, state.introInDinerPending);
	syncDialogueBool(s, state.metInDiner);
	syncDialogueBool(s, state.metAway);
	syncDialogueBool(s, state.deedDealAccepted);
	syncDialogueBool(s, state.blackmailDealAccepted);
	syncDialogueBool(s, state.buttonShown);
	syncDialogueBool(s, state.purseShown);
	syncDialogueBool(s, state.rescueDayPending);
	syncDialogueBool(s, state.rescueFollowUpDone);
	syncDialogueInt(s, state.rescueDay);
	// The number of remarks is part of the format too: one more remark adds a value here and moves
	// topicText and topicEntry behind it.
	for (uint i = 0; i < kRemarkCount; i++)
		syncDialogueBool(s, state.remarkMade[i]);
	syncDialogueString(s, state.topicText);
	syncDialogueInt(s, state.topicEntry);
}

// Plays up to two parts: the line for the cause of the arrest, then either the jail card scene or
// a line about the player's record. PC_FRY_IN_CHAIR suppresses the second part, so the card is
// neither used nor taken on the way to the chair.
Common::Error OrrickDialogueHandler::handleArrest(const DialogueRuntime &runtime) {
	Script &script = runtime.startupScript();
	// Cleared before anything is played, since handleDialogue tests it first and would send the
	// next talk here again.
	setStoryFlag(script, "ARREST_FLAG", false);

	for (const ArrestRow &row : kArrests) {
		if (!script.getFlagValue(row.flag))
			continue;
		QUORVAINE_DIALOGUE_TRY(say(runtime, row.lineId, 2));
		setStoryFlag(script, row.flag, false);
		if (row.alsoCleared)
			setStoryFlag(script, row.alsoCleared, false);
		break;
	}

	const bool fry = script.getFlagValue("PC_FRY_IN_CHAIR");
	if (script.getFlagValue(kJailCardFlag) && !fry) {
		// The card gets the player out of jail, once.
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14356, 0));
		if (script.getFlagValue("PC_KILLED_ANYONE")) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKilledAnyone));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 105, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14386, 1));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14395, 2));
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 14400, 0));
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14404, 2));
			}
		}
		// The card goes only after the whole scene has played. If a line fails earlier, the player
		// still has it at the next arrest.
		takeJailCard(script);
		return ok();
	}
	if (fry)
		return ok();
	for (const BustRow &row : kBusts) {
		if (script.getFlagValue(row.flag))
			return say(runtime, row.lineId, row.variant);
	}
	return ok();
}

// Handles the original deed before any deal, and the photocopy at any time. Both share the
// questions 116 to 118 and part only afterwards. Accepting at 119 sets deedDealAccepted, which
// makes answerPresentedObject treat the original differently from then on.
Common::Error OrrickDialogueHandler::answerDeed(const DialogueRuntime &runtime, const Common::String &object) {
	Script &script = runtime.startupScript();
	// The deed is marked by its story flag alone; shared is not touched, unlike evidence that goes
	// through markEvidenceShown.
	setStoryFlag(script, evidenceShownFlag(script, kEvidenceDeed));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(say(runtime, 13832, 0));
	QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 116, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13843, 0));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13848, 0));
	QUORVAINE_DIALOGUE_TRY(say(runtime, 13852, 0));
	QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 117, choice));
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13865, 2));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13869, 0));
	// This answer matters for the photocopy only. With the original deed, any choice ends in the
	// chair.
	QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 118, choice));

	if (object.equalsIgnoreCase("TV_DEED")) {
		// The original deed: he cannot let the player keep it and sends him to the chair.
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedOriginal));
		runtime.executeAndQueueAction(kFryAction);
		return ok();
	}
	// Traced for the photocopy: 1 at 118 and 1 at 119 closes the deal, 1 and then 2 sends the
	// player to the chair, and anything but 1 at 118 only costs him the photocopy.
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedCopyOffer));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 119, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13925, 0));
			state.deedDealAccepted = true;
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedCopyRefused));
			runtime.executeAndQueueAction(kFryAction);
		}
		return ok();
	}
	QUORVAINE_DIALOGUE_TRY(say(runtime, 13947, 1));
	hideObjectIfInInventory(script, "RAH", "TV_DEED_PHOTOCOPY");
	return ok();
}

// Gives one answer per presented object and returns; there is no greeting or keyword loop around
// it. The tests run from the specific objects down to the deeds, and whatever matches none of them
// gets the refusal 14645. Facts are recorded before the lines play, so an object counts as shown
// even if a line fails.
Common::Error OrrickDialogueHandler::answerPresentedObject(const DialogueRuntime &runtime, const Common::String &object,
                                                           DialogueSharedState &shared, bool inDiner) {
	Script &script = runtime.startupScript();
	int choice = 0;

	if (object.equalsIgnoreCase("TAMSKS_BUTTON")) {
		state.buttonShown = true;
		shared.flags[21] = true;
		return playSequence(runtime, kButton);
	}
	if (object.equalsIgnoreCase("S_PURSE")) {
		state.purseShown = true;
		// converse checks this value as well as purseShown, and either one is enough to drop the
		// talk about Sibba's death.
		shared.values[9] = 1;
		return playSequence(runtime, kPurse);
	}

	if (object.equalsIgnoreCase("CHECKBOOK_PHOTOCOPY") || object.equalsIgnoreCase("NOTE_PHOTOCOPY")) {
		// He marks the blackmail as shown but tells no one else: the shared fact stays as it is.
		markEvidenceShown(script, shared, kEvidenceBlackmail, kEvidenceMarkFlag);
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13241, 2));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 110, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13251, 2));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13255, 2));
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 13259, 2));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13266, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 111, choice));
		// Accepting here gives no reward yet. It changes what happens when the original checkbook
		// or note is shown later, where the jail card can be earned.
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13280, 0));
			state.blackmailDealAccepted = true;
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13287, 2));
			runtime.executeAndQueueAction(kFryAction);
		}
		return ok();
	}

	if (object.equalsIgnoreCase("CHECKBOOK") || object.equalsIgnoreCase("NOTE")) {
		markEvidenceShown(script, shared, kEvidenceBlackmail, kEvidenceMarkFlag);
		// With the deal in place, answer 1 at 114 leads to the chair and answer 2 trades the
		// evidence for the jail card. Without it, both answers at 113 lead to the chair, so the
		// photocopy has to be shown first to get the card.
		if (state.blackmailDealAccepted) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBlackmailAfterDeal));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 114, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(say(runtime, 13376, 2));
				runtime.executeAndQueueAction(kFryAction);
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(say(runtime, 13384, 0));
				// This takes the deeds as well as the checkbook and notes, so closing one deal
				// also removes the evidence for the other.
				hideBlackmailEvidence(script);
				giveJailCard(script);
			}
			return ok();
		}
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13300, 2));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 112, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13251, 2));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13315, 2));
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 13319, 2));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13325, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 113, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13338, 0));
			runtime.executeAndQueueAction(kFryAction);
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13346, 2));
			runtime.executeAndQueueAction(kFryAction);
		}
		return ok();
	}

	// A ledger without the other one is no evidence: it falls through to the refusal.
	if (evidenceMatches(script, kEvidenceLedgers, object)) {
		markEvidenceShown(script, shared, kEvidenceLedgers);
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLedgers));
		// Both ledgers go back to their initial state, not just the one presented, because they
		// count as evidence only as a pair. The reset comes before the action is queued.
		script.resetRuntimeObjectToInitialState("LEDGER");
		script.resetRuntimeObjectToInitialState("LEDGER2");
		runtime.executeAndQueueAction(inDiner ? "CALL_POLICE" : "LEDGER_BUST");
		return ok();
	}
	if (evidenceMatches(script, kEvidencePhotoOfTwo, object)) {
		markEvidenceShown(script, shared, kEvidencePhotoOfTwo);
		return playSequence(runtime, kPhotoOfTwo);
	}
	if (evidenceMatches(script, kEvidenceCorpsePhoto, object)) {
		markEvidenceShown(script, shared, kEvidenceCorpsePhoto);
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14658, 2));
		// The photo is taken from the player in both cases. Only someone who has heard the remark
		// about the slashes triggers the police.
		if (sharedFlag(shared, kSharedQuillanSlashesRemarkHeard)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kCorpsePhotoSlashes));
			hideObjectIfInInventory(script, "INVENTORY", object);
			runtime.executeAndQueueAction("CALL_POLICE");
		} else {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kCorpsePhoto));
			hideObjectIfInInventory(script, "INVENTORY", object);
		}
		return ok();
	}

	// Only the original deed after an accepted deal ends here. The original without a deal and the
	// photocopy in any case go on to answerDeed. Both answers at 115 lead to the jail card.
	if (object.equalsIgnoreCase("TV_DEED") && state.deedDealAccepted) {
		setStoryFlag(script, evidenceShownFlag(script, kEvidenceDeed));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedAfterDeal));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 115, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13979, 2));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedAfterDeal115b));
		hideBlackmailEvidence(script);
		giveJailCard(script);
		return ok();
	}
	if (!object.equalsIgnoreCase("TV_DEED") && !object.equalsIgnoreCase("TV_DEED_PHOTOCOPY"))
		return say(runtime, 14645, 0);
	return answerDeed(runtime, object);
}

// The checks are independent, so one talk can bring several pieces of news in this order: with
// BARBER_POLE_STOLEN and PC_ESCAPED_JAIL both new, the barber pole comes first and the escape
// after it. converse calls this only outside the diner.
Common::Error OrrickDialogueHandler::tellTownNews(const DialogueRuntime &runtime, DialogueSharedState &shared) {
	const Script &script = runtime.startupScript();
	// Points into the saved state, so what is marked through it survives saving and loading.
	bool *const made = state.remarkMade;
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", made[kRemarkScratchedPibble]))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13707, 1));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", made[kRemarkBoltOfCloth]))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13716, 2));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", made[kRemarkBarberPole]))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberPole));
	if (takeStoryEvent(script, "DINER_BURNED", made[kRemarkDinerBurned])) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13756, 3));
		if (script.getFlagValue("SIBBA_FOUND_ALIVE"))
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDinerBurnedSibbaAlive));
	}
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", made[kRemarkJailEscape]))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13773, 0));
	if (takeStoryEvent(script, "GOT_REMAINS_FOR_LODGE", made[kRemarkLodgeRemains]))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13783, 0));
	if (takeStoryEvent(script, "BURNED_TV_STATION", made[kRemarkStationFire]))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kStationFire));
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", made[kRemarkSibbaKidnapped])) {
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14002, 3));
		// The diner introduction sets the same shared fact when Vennra mentions the kidnapping, so
		// it may already be true here.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 123, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14013, 0));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14017, 0));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14021, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 124, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14032, 0));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14038, 1));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14055, 1));
	}
	return ok();
}

// In the diner only the news about Vennra is told. The other deaths are left unmarked there and
// come up in a later talk elsewhere.
Common::Error OrrickDialogueHandler::tellDeaths(const DialogueRuntime &runtime, bool inDiner) {
	const Script &script = runtime.startupScript();
	bool *const made = state.remarkMade;
	if (!inDiner && isDead(script, "TOBBLE") && !made[kRemarkTobbleDead]) {
		// Marked before the line plays, so a failed line is not tried again in the next talk.
		made[kRemarkTobbleDead] = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14421, 3));
		if (script.getFlagValue("TOBBLE_ATTACKED")) {
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14328, 0));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 129, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14341, 1));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14348, 0));
		}
	}
	if (!inDiner && isDead(script, "QUILLAN") && !made[kRemarkQuillanDead]) {
		made[kRemarkQuillanDead] = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14542, 0));
	}
	if (takeStoryEvent(script, "VENNRA_HUNG", made[kRemarkVennraHung]))
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14577, 3));
	if (!inDiner && isDead(script, "ASHDALE") && !made[kRemarkAshdaleDead]) {
		made[kRemarkAshdaleDead] = true;
		// The line depends on whether the player carries the original deed at this moment; a
		// photocopy does not count.
		if (script.isObjectInInventory("TV_DEED"))
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14596, 3));
		else
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14607, 1));
	}
	return ok();
}

// Plays everything Orrick says of his own accord before the player may pick a topic: a greeting,
// remarks on what he has heard, news, and deaths. It sets ended when no keyword prompt may follow.
// A failed line leaves ended as it is, so the caller has to check the returned error too.
Common::Error OrrickDialogueHandler::converse(const DialogueRuntime &runtime, DialogueSharedState &shared,
                                              const DialogueTopicBuffer &topics, bool inDiner, int today,
                                              bool &ended) {
	Script &script = runtime.startupScript();
	bool *const made = state.remarkMade;
	int choice = 0;
	ended = false;

	// Keeps the repeat greeting 13523 from following directly on the first meeting, since metAway
	// is already set by then.
	bool spoke = false;
	if (state.introInDinerPending && inDiner) {
		state.introInDinerPending = false;
		state.metInDiner = true;
		markOrrickIntroduced(script);
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroInDiner));
		if (script.getFlagValue("SIBBA_KIDNAPED")) {
			sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(13462, "VENNRA", 3));
		}
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13467, 1));
		// The away introduction is still pending, so the player has never met him before in either
		// place. It stays pending, and the first talk outside the diner plays it as well.
		if (state.introAwayPending)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroInDinerFirstOverall));
		spoke = true;
	} else if (state.metInDiner && inDiner) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13484, 0));
		spoke = true;
	} else if (state.introAwayPending && !inDiner) {
		state.introAwayPending = false;
		state.metAway = true;
		markOrrickIntroduced(script);
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroAway));
		// This is the only place in converse that offers topics. Later talks reach the keyword
		// loop with the list still empty.
		topics.assign(120);
		if (sharedFlag(shared, kSharedTamskLodgeAnswerHeard))
			setStoryFlag(script, "MOVE_SHERIFF");
		spoke = true;
	}
	if (!spoke && state.metAway)
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13523, 2));

	if (sharedFlag(shared, kSharedOakhurstAirRaidStoryHeard) && !made[kRemarkAirRaidStory]) {
		made[kRemarkAirRaidStory] = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13491, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 121, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13503, 2));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13509, 1));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13515, 1));
	}
	if (sharedValueSet(shared, kSharedBlackmailEvidenceShown) && !made[kRemarkBlackmailEvidenceShown]) {
		made[kRemarkBlackmailEvidenceShown] = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13663, 2));
		if (sharedValueSet(shared, kSharedSheriffOwnsEvidenceShown)) {
			// Both the blackmail and his deed have been shown around: he cannot let the player go.
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDeedShownToVennra));
			runtime.executeAndQueueAction(kFryAction);
			// The player is already on the way to the chair, so the keyword loop must not open
			// after the queued action.
			ended = true;
			return ok();
		}
	}

	if (!inDiner)
		QUORVAINE_DIALOGUE_TRY(tellTownNews(runtime, shared));

	// The follow-up needs a change of day: with rescueDay at 2 it is held back while today is 2
	// and plays when today is 3. The remark mark keeps it to one time even if markRescueDay sets
	// the pending flag again.
	if (state.rescueDayPending && state.rescueDay != today && !made[kRemarkRescueFollowUp]) {
		made[kRemarkRescueFollowUp] = true;
		state.rescueDayPending = false;
		shared.values[1] = 0;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kRescueFollowUp));
		state.rescueFollowUpDone = true;
		sharedFlag(shared, kSharedOrrickKidnappingTalkHeard) = true;
	}

	if (script.getFlagValue("SIBBA_FOUND_DEAD") && !state.purseShown && shared.values[9] == 0 && !inDiner &&
	    !made[kRemarkSibbaFoundDead]) {
		made[kRemarkSibbaFoundDead] = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14227, 0));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 127, choice));
		// Answer 1 at 127 closes the whole conversation. Answer 2 goes on to a second question,
		// and after it the talk continues with the deaths.
		if (choice == 1) {
			ended = true;
			return say(runtime, 14237, 0);
		}
		if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 14244, 2));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 128, choice));
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14254, 0));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(say(runtime, 14260, 3));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kSibbaDeadEnd));
		}
	}

	return tellDeaths(runtime, inDiner);
}

// Answers one keyword and then offers the next topics. The list is assigned after the lines, so a
// failed line leaves the old topics in place.
Common::Error OrrickDialogueHandler::answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
                                                   const Common::String &keyword, const DialogueTopicBuffer &topics,
                                                   bool inDiner) {
	const Script &script = runtime.startupScript();
	int choice = 0;

	if (runtime.matchesResponseLine(keyword, 131)) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 12910, 0));
		topics.assign(132);
	} else if (runtime.matchesAnyResponseLine(keyword, kTopics133, ARRAYSIZE(kTopics133))) {
		// He does not talk about the lodge in front of the diner's guests.
		if (!inDiner) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic133));
			sharedFlag(shared, kSharedFirstIntroductionDone) = true;
			topics.assign(137);
		}
	} else if (runtime.matchesAnyResponseLine(keyword, kTopics140, ARRAYSIZE(kTopics140))) {
		if (!inDiner) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic140));
			// Crandle speaks last in kTopic140, so the portrait is switched back to Orrick before
			// the next prompt.
			runtime.setActiveSpeakerPortrait(kOrrick, 0);
			topics.assign(142);
		}
	} else if (runtime.matchesResponseLine(keyword, 143)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic143));
		topics.assign(144);
	} else if (runtime.matchesResponseLine(keyword, 145)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic145));
		topics.assign(146);
	} else if (runtime.matchesResponseLine(keyword, 147)) {
		if (script.getFlagValue(rosaMidgamePlayedFlag(script)))
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic147After));
		else
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic147Before));
		topics.assign(148);
	} else if (runtime.matchesResponseLine(keyword, 149)) {
		sharedFlag(shared, kSharedCommonTopicAsked) = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13113, 1));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 150, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic149a));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(say(runtime, 13136, 0));
		topics.assign(151);
	} else if (runtime.matchesResponseLine(keyword, 152)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic152));
		// The player's line depends on whether the lodge topic was covered: 13160 after kTopic133
		// has played and set the shared fact, otherwise 13164.
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, sharedFlag(shared, kSharedFirstIntroductionDone) ? 13160 : 13164, 2));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13168, 2));
		topics.assign(153);
	} else if (runtime.matchesResponseLine(keyword, 154)) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13178, 2));
		topics.assign(155);
	} else if (runtime.matchesResponseLine(keyword, 156)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic156));
		topics.assign(157);
	} else if (!runtime.matchesResponseLine(keyword, 158)) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 14652, 0));
	}
	return ok();
}

// The order of the tests is the priority of the scenes. Everything above the test for a presented
// object wins over that object, which then gets no answer in this call.
Common::Error OrrickDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	// Every conversation starts with an empty topic list, whatever the saved state holds.
	const DialogueTopicBuffer topics(runtime, state.topicText, state.topicEntry, "Orrick topic buffer");
	topics.clear();
	const bool inDiner = script.getFlagValue("SHERIFF_IN_DINER");
	const int today = script.getCurrentStoryDayIndex();

	if (script.getFlagValue("ARREST_FLAG"))
		return handleArrest(runtime);
	if (script.getFlagValue("CHECK_EVIDENCE_DOOR")) {
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13190, 0));
		setStoryFlag(script, "CHECK_EVIDENCE_DOOR", false);
		return ok();
	}
	// The flag is left set here, so every talk gets this line for as long as it stays set.
	if (script.getFlagValue("PC_TRIES_TO_TAKE_ROSALINDS_REMAINS"))
		return say(runtime, 13539, 2);
	if (runtime.currentRoomName().equalsIgnoreCase("ST_BEDRM")) {
		// The first talk in this room plays 13530 and sets the flag, and later ones get 13205, the
		// same line that ends a normal conversation.
		if (script.getFlagValue("SD_TALKED_OF_CARD"))
			return say(runtime, 13205, 0);
		QUORVAINE_DIALOGUE_TRY(say(runtime, 13530, 0));
		setStoryFlag(script, "SD_TALKED_OF_CARD");
		return ok();
	}
	if (script.getFlagValue("BRING_SIBBA_TO_SHERIFF") && !inDiner && !state.remarkMade[kRemarkSibbaBroughtIn]) {
		markRescueDay(state, script, shared);
		// Marked before the scene plays, so a talk after a failed line goes on to the normal
		// paths.
		state.remarkMade[kRemarkSibbaBroughtIn] = true;
		return playSequence(runtime, kSibbaBroughtIn);
	}
	if (script.getFlagValue("SIBBA_FOUND_ALIVE"))
		markRescueDay(state, script, shared);

	if (!presentedObject.empty())
		return answerPresentedObject(runtime, presentedObject, shared, inDiner);

	bool ended = false;
	const Common::Error e = converse(runtime, shared, topics, inDiner, today, ended);
	// Both tests are needed: a conversation can end without an error, and a failed line does not
	// set ended.
	if (ended || dialogueFailed(e))
		return e;

	// The loop has no exit condition of its own. It ends when chooseKeyword returns false, on the
	// farewell topic, or when an answer fails.
	for (;;) {
		Common::String keyword;
		Common::Error error;
		if (!chooseKeyword(runtime, state.topicText, state.topicEntry, keyword, error))
			return error;
		// His farewell topic ends the talk without going through the topic table.
		if (runtime.matchesResponseLine(keyword, 130))
			return say(runtime, 13205, 0);
		QUORVAINE_DIALOGUE_TRY(answerKeyword(runtime, shared, keyword, topics, inDiner));
	}
}

// The handler is allocated with new, and ownership passes to the caller.
NpcDialogueHandler *createOrrickDialogueHandler() {
	return new OrrickDialogueHandler();
}

} // End of namespace Quorvaine
