/*
 * Plays the dad's conversation and trades the meat permission form for the signed one.
 * handleDialogue checks in a fixed order: the TAKING_BONDAGE scene, then a presented object, and
 * each of these ends the conversation. Otherwise it plays the first meeting or a short return
 * line, followed by a keyword loop. The trade depends on shared.values[11], the butcher's pending
 * permission, which is only read here; exchangePermission does the trade for both the talking and
 * the presenting path.
 */
#include "quorvaine/characters/dad.h"

#include "common/language.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "DAD";

// The release whose response lines carry the offer menu in its own language.
const Common::Language kOfferMenuLanguage = (Common::Language)15;
// An index into the response lines, lowered to the last line when the list is shorter: with 500
// lines, entry 499 is used.
const uint kOfferMenuResponseLine = 808;
// The two numbered entries correspond to the values 1 and 2 that handleDialogue tests after the
// menu.
const char *const kOfferMenuDefault = "1. I'd like that./2. I'd rather not.";

const DialogueLineEntry kPermissionExchange[] = { { 14834, "PC", 0 }, { 14839, "DAD", 0 } };
const DialogueLineEntry kPhotoOfTwo[] = { { 14913, "DAD", 0 }, { 14918, "PC", 0 }, { 14922, "DAD", 0 } };
const DialogueLineEntry kBlackmail[] = { { 14929, "DAD", 0 }, { 14933, "PC", 0 }, { 14937, "DAD", 0 } };
const DialogueLineEntry kMeetingOpening[] = { { 14757, "DAD", 0 }, { 14761, "PC", 0 }, { 14765, "DAD", 0 },
	                                          { 14769, "PC", 2 } };
const DialogueLineEntry kMeetingIntroduction[] = { { 14773, "DAD", 0 }, { 14778, "PC", 3 } };
const DialogueLineEntry kMeetingOffer[] = { { 14786, "PC", 2 }, { 14790, "DAD", 0 } };
const DialogueLineEntry kOfferAccepted[] = { { 14803, "DAD", 0 }, { 14804, "DAD", 0 }, { 14805, "DAD", 0 },
	                                         { 14806, "DAD", 0 }, { 14807, "DAD", 0 } };
const DialogueLineEntry kMeetingClose[] = { { 14822, "PC", 0 }, { 14827, "DAD", 0 } };
const DialogueLineEntry kNoPermission[] = { { 14846, "PC", 0 }, { 14850, "DAD", 0 } };
const DialogueLineEntry kLodge[] = { { 14973, "DAD", 0 }, { 14979, "PC", 0 }, { 14984, "DAD", 0 } };

// Covers the blackmail evidence only; the corpse photo and the photo of two are tested separately
// in handleDialogue.
bool isEvidence(const Script &script, const Common::String &object) {
	return evidenceMatches(script, kEvidenceBlackmail, object);
}

// The whole keyword must match, in any letter case: "the lodge" is accepted, "lodge house" is not.
bool isTheLodge(const Common::String &keyword) {
	return keyword.equalsIgnoreCase("Lodge") || keyword.equalsIgnoreCase("The Lodge");
}

// Hands over the signed permission: the objects change hands only after the lines and the
// movie. The butcher's pending permission stays recorded until he gives out the meat.
Common::Error exchangePermission(const DialogueRuntime &runtime, DialogueSharedState &shared) {
	QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kPermissionExchange));
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C112S4.FST"));
	// Reached only if the lines and the movie returned no error, so a failure before this point
	// leaves the flag and both objects as they were.
	shared.values[3] = 1;
	Script &script = runtime.startupScript();
	script.addRuntimeObjectToInventory("MEAT_PERMISSION");
	script.setRuntimeObjectVisible("INVENTORY", "MEAT_PERMISSION0", false);
	return Common::Error(Common::kNoError);
}

} // End of anonymous namespace

// Falls back to the built-in English menu for other languages and for an empty response list.
Common::String DadDialogueHandler::buildOfferMenuText(const DialogueRuntime &runtime) {
	if (runtime.engine().getLanguage() == kOfferMenuLanguage) {
		const ResponseLines &lines = runtime.startupText().getDialogueResponseLines();
		// An empty list has no last line, and size() - 1 would wrap round to a huge index.
		if (!lines.empty())
			return lines[MIN<uint32>(kOfferMenuResponseLine, lines.size() - 1)];
	}
	return kOfferMenuDefault;
}

void DadDialogueHandler::resetState() {
	state = DadRoomDialogueState();
}

// reservedFlag is stored even though the dialogue below never reads it; dropping it would shift
// the data saved after it.
void DadDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeetingPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.reservedFlag, 0, 0xFFFFFFFFUL);
}

Common::Error DadDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                 DialogueSharedState &shared) {
	Script &script = runtime.startupScript();

	// Comes before everything else: while this flag is set, a presented object is ignored and the
	// first meeting stays pending.
	if (script.getFlagValue("TAKING_BONDAGE")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14945, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C011.FST"));
		return runtime.playDialogueLineWithVariant(14955, kSpeaker, 0);
	}

	// Every path in this block returns, so presenting an object never starts the first meeting or
	// the keyword loop.
	if (!presentedObject.empty()) {
		if (evidenceMatches(script, kEvidenceCorpsePhoto, presentedObject))
			return runtime.playDialogueLineWithVariant(14905, kSpeaker, 0);
		if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject)) {
			markEvidenceShown(script, shared, kEvidencePhotoOfTwo, kEvidenceMarkSharedValue);
			return playSequence(runtime, kPhotoOfTwo);
		}
		if (isEvidence(script, presentedObject)) {
			markEvidenceShown(script, shared, kEvidenceBlackmail, kEvidenceMarkSharedValue);
			return playSequence(runtime, kBlackmail);
		}
		if (presentedObject.equalsIgnoreCase("MEAT_PERMISSION0") && shared.values[11] != 0)
			return exchangePermission(runtime, shared);
		return runtime.playDialogueLineWithVariant(14898, kSpeaker, 0);
	}

	if (state.firstMeetingPending) {
		// Marked first, so that a failure anywhere in the meeting does not replay it.
		sharedFlag(shared, kSharedDadMet) = true;
		state.firstMeetingPending = false;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingOpening));
		// Set between the opening and the introduction, so an error in the opening leaves it unset
		// although the meeting will not be repeated.
		sharedFlag(shared, kSharedFirstIntroductionDone) = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingIntroduction));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C112S7.FST"));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingOffer));

		// The answer only selects the reply. It is not stored, and it has no effect on the
		// permission below; a value other than 1 or 2 goes straight to the closing lines.
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenuText(buildOfferMenuText(runtime), choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kOfferAccepted));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14816, kSpeaker, 0));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMeetingClose));

		// The player need not present the form here: a pending permission is enough for the
		// exchange.
		if (shared.values[11] != 0) {
			QUORVAINE_DIALOGUE_TRY(exchangePermission(runtime, shared));
		} else {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kNoPermission));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C011.FST"));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14863, kSpeaker, 0));
		}
	} else {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14871, kSpeaker, 0));
		// Covers a player who met the dad before the butcher's request and comes back later.
		if (shared.values[11] != 0)
			QUORVAINE_DIALOGUE_TRY(exchangePermission(runtime, shared));
	}

	// The dad offers no topic list: the player types keywords or picks the farewell.
	for (;;) {
		Common::String keyword;
		QUORVAINE_DIALOGUE_TRY(runtime.runKeywordMenu(Common::String(), -1, keyword));
		// An empty keyword ends the conversation normally, just like the farewell, and no closing
		// line is played.
		if (keyword.empty() || keyword.equalsIgnoreCase(runtime.genericByeTopic()))
			return Common::Error(Common::kNoError);
		if (isTheLodge(keyword)) {
			// Set before the lines, so the topic counts as asked even if playback fails.
			sharedFlag(shared, kSharedCommonTopicAsked) = true;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kLodge));
		} else {
			// Any other word gets the same reply, and the menu opens again.
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(14892, kSpeaker, 0));
		}
	}
}

NpcDialogueHandler *createDadDialogueHandler() {
	return new DadDialogueHandler();
}

} // End of namespace Quorvaine
