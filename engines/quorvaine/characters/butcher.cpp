/*
 * Runs the butcher's side of the meat errand along with his general talk. handleDialogue() empties
 * the topic list, then either answers the presented object or enters talk(), which greets, adds
 * story remarks and loops over keywords until a farewell or an empty choice. The errand links the
 * two paths: keyword 615 in talk() can hand out MEAT_PERMISSION0, and presenting MEAT_PERMISSION
 * later earns the meat. Holding either form changes which topics are offered.
 */
#include "quorvaine/characters/butcher.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "BUTCHER";

const DialogueLineEntry kPhotoOfTwo[] = { { 6746, "BUTCHER", 0 }, { 6750, "PC", 0 }, { 6754, "BUTCHER", 1 } };
const DialogueLineEntry kCorpsePhoto[] = { { 6761, "BUTCHER", 0 }, { 6765, "PC", 4 }, { 6769, "BUTCHER", 1 },
	                                       { 6774, "PC", 0 }, { 6778, "BUTCHER", 0 } };
const DialogueLineEntry kLedgers[] = { { 6784, "BUTCHER", 0 }, { 6789, "PC", 0 }, { 6794, "BUTCHER", 0 },
	                                   { 6802, "BUTCHER", 0 }, { 6806, "BUTCHER", 2 } };
// Played for the keyword of the same number; the evidence tables above answer presented objects
// instead.
const DialogueLineEntry kKeyword611[] = { { 6442, "PC", 0 }, { 6447, "BUTCHER", 0 }, { 6451, "PC", 0 },
	                                      { 6456, "BUTCHER", 2 } };
const DialogueLineEntry kKeyword627[] = { { 6663, "BUTCHER", 0 }, { 6669, "PC", 0 }, { 6673, "BUTCHER", 1 },
	                                      { 6680, "PC", 0 }, { 6684, "BUTCHER", 1 } };

// The evidence he answers, in the order he tests it.
const EvidenceGroup kButcherEvidence[] = { kEvidenceCorpsePhoto, kEvidenceLedgers, kEvidenceBlackmail };

Common::Error line(const DialogueRuntime &runtime, int id, int variant) {
	return runtime.playDialogueLineWithVariant(id, kSpeaker, variant);
}

// Either form of the meat permission, the unsigned one asked first.
bool holdsPermission(const Script &script) {
	return script.isObjectInInventory("MEAT_PERMISSION0") || script.isObjectInInventory("MEAT_PERMISSION");
}

// The inventory is asked at the moment of the call, so a form received earlier in the same
// conversation already counts: keyword 619 then assigns 621 instead of 620.
void assignByPermission(const Script &script, const DialogueTopicBuffer &topics, int withPermission,
                        int withoutPermission) {
	topics.assign(holdsPermission(script) ? withPermission : withoutPermission);
}

} // End of anonymous namespace

void ButcherDialogueHandler::resetState() {
	state = ButcherRoomDialogueState();
}

// Loading and saving both follow this order of fields, so it must stay the same for saved games to
// be read back correctly.
void ButcherDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeetingPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.midgameRemarkMade, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.day5RemarkMade, 0, 0xFFFFFFFFUL);
	syncDialogueString(s, state.topicText, 0, 0xFFFFFFFFUL);
	syncDialogueInt(s, state.topicEntry, 0, 0xFFFFFFFFUL);
}

Common::Error ButcherDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	// Both fields are reset before the buffer is built over them, and for either kind of click, so
	// showing him an object also drops the topics of the last talk.
	state.topicText.clear();
	state.topicEntry = -1;
	const DialogueTopicBuffer topics(runtime, state.topicText, state.topicEntry, "Butcher topic buffer");
	if (!presentedObject.empty())
		return handlePresentedObject(runtime, presentedObject, shared);
	return talk(runtime, shared, topics);
}

Common::Error ButcherDialogueHandler::handlePresentedObject(DialogueRuntime &runtime, const Common::String &object,
                                                            DialogueSharedState &shared) {
	Script &script = runtime.startupScript();

	// What was shown is recorded (shared value, then flag) before his answer plays.
	if (evidenceMatches(script, kEvidencePhotoOfTwo, object)) {
		// This photo is tested on its own ahead of the rest and is not in kButcherEvidence, so it
		// has to be marked here; takeEvidence() covers the other three.
		markEvidenceShown(script, shared, kEvidencePhotoOfTwo);
		return playSequence(runtime, kPhotoOfTwo);
	}
	switch (takeEvidence(script, shared, object, kButcherEvidence, ARRAYSIZE(kButcherEvidence))) {
	case kEvidenceCorpsePhoto:
		return playSequence(runtime, kCorpsePhoto);
	case kEvidenceLedgers:
		return playSequence(runtime, kLedgers);
	case kEvidenceBlackmail:
		return line(runtime, 6814, 0);
	default:
		break;
	}

	if (object.equalsIgnoreCase("MEAT_PERMISSION")) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6852, 1));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 607, choice)); // any answer goes on
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6862, 1));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C060A.FST"));
		// The meat is handed over only once the whole exchange has played.
		script.addRuntimeObjectToInventory("MEAT");
		script.setRuntimeFlagValue("GOT_MEAT", true);
		// Takes back the 1 that talk() stored when he handed out the form.
		shared.values[11] = 0;
		return Common::Error(Common::kNoError);
	}

	return line(runtime, 6740, 0);
}

Common::Error ButcherDialogueHandler::talk(DialogueRuntime &runtime, DialogueSharedState &shared,
                                           const DialogueTopicBuffer &topics) {
	Script &script = runtime.startupScript();
	int choice = 0;

	if (state.firstMeetingPending) {
		// Cleared before the first line, so an introduction that is cut short is not repeated; the
		// next click gets the short greeting.
		state.firstMeetingPending = false;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6402, 0));
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6406, 0));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6410, 0));
		// The player's line depends on whether Dad has been met: 6419 if so, otherwise 6415. The
		// rest of the introduction is the same.
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, sharedFlag(shared, kSharedDadMet) ? 6419 : 6415, 0));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6423, 1));
		QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6429, 0));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6433, 1));
		topics.assign(608);
	} else {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6727, 0));
		// Topics 609 are offered only without a form and up to day 3. On day 2 with a form, or on
		// day 4 without one, the menu starts with an empty list.
		if (!holdsPermission(script) && script.getCurrentStoryDayIndex() <= 3)
			topics.assign(609);
		else
			topics.clear();
	}

	// Unlike Brusk's, these remarks follow a first meeting as well as a later greeting, and both
	// can play in one click.
	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.midgameRemarkMade)) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6823, 2));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C123B.FST"));
	}
	if (takeStoryEvent(script, "DAY_5", state.day5RemarkMade)) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 6838, 2));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C119C.FST"));
	}

	for (;;) {
		Common::String keyword;
		QUORVAINE_DIALOGUE_TRY(runtime.runKeywordMenu(state.topicText, state.topicEntry, keyword));
		// An empty keyword leaves without a word, while the generic farewell or 610 gets his
		// parting line. Other keywords lead back to the menu unless playback fails.
		if (keyword.empty())
			return Common::Error(Common::kNoError);
		if (keyword.equalsIgnoreCase(runtime.genericByeTopic()) || runtime.matchesResponseLine(keyword, 610))
			return line(runtime, 6721, 0);

		if (runtime.matchesResponseLine(keyword, 611)) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKeyword611));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 612, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6467, 2));
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C119.FST"));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6480, 1));
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6485, 0));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6490, 0));
				assignByPermission(script, topics, 614, 613);
			}
		} else if (runtime.matchesResponseLine(keyword, 615) && !holdsPermission(script)) {
			QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6500, 0));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6505, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C060.FST"));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6517, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C119A.FST"));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6528, 0));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 616, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6539, 0));
				// The form is handed over once his answer has played.
				shared.values[11] = 1;
				script.addRuntimeObjectToInventory("MEAT_PERMISSION0");
				topics.assign(617);
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6546, 1));
				topics.assign(618);
			}
		} else if (runtime.matchesResponseLine(keyword, 619)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6556, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C119B.FST"));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6567, 0));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6574, 0));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6579, 1));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C123.FST"));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6591, 1));
			assignByPermission(script, topics, 621, 620);
		} else if (runtime.matchesResponseLine(keyword, 622)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6602, 0));
			// Two independent facts shape this reply. If the topic was heard, the player says 6610
			// and he responds, otherwise the player says 6606 alone. If Dad was met, four more
			// lines follow and the topics become 623; if not, the list stays as it was.
			if (sharedValueSet(shared, kSharedMomDadTopicHeard)) {
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6610, 0));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6614, 0));
			} else {
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6606, 0));
			}
			if (sharedFlag(shared, kSharedDadMet)) {
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6620, 0));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6625, 0));
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6629, 2));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6633, 2));
				topics.assign(623);
			}
		} else if (runtime.matchesResponseLine(keyword, 624)) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6646, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C123A.FST"));
			assignByPermission(script, topics, 626, 625);
		} else if (runtime.matchesResponseLine(keyword, 627) || runtime.matchesResponseLine(keyword, 628)) {
			// Recorded before the exchange plays; Brusk sets the same shared flag for his keyword
			// 241.
			sharedFlag(shared, kSharedCommonTopicAsked) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKeyword627));
			assignByPermission(script, topics, 630, 629);
		} else if (runtime.matchesResponseLine(keyword, 631)) {
			QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6692, 2));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6697, 1));
			// The flag lives in the shared state, not in this handler. If it is unset, the player
			// says 6701 and sets it; once set, this keyword brings 6705 and his reply 6710.
			if (sharedFlag(shared, kSharedFirstIntroductionDone)) {
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6705, 0));
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6710, 2));
			} else {
				sharedFlag(shared, kSharedFirstIntroductionDone) = true;
				QUORVAINE_DIALOGUE_TRY(pcLine(runtime, 6701, 0));
			}
			topics.assign(632);
		} else if (runtime.matchesResponseLine(keyword, 633)) {
			// Nothing is said.
		} else {
			// Keyword 633 has its own empty branch above so that it does not end up here; it
			// returns to the menu with the topics unchanged.
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6734, 0));
		}
	}
}

NpcDialogueHandler *createButcherDialogueHandler() {
	return new ButcherDialogueHandler();
}

} // End of namespace Quorvaine
