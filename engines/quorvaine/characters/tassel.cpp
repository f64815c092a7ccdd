/*
 * Plays Tassel's scenes, with the burned station checked ahead of everything else: once
 * BURNED_TV_STATION is set, objects, greeting and topics are out of reach. Otherwise a presented
 * object gets one answer and ends the call, while a plain click runs through greet, the kidnapping
 * news if it is due, and keywordLoop. One saved flag separates the first meeting from later ones;
 * the kidnapping news is tracked in the shared state, where Vennra's handler can mark it as heard
 * too.
 */
#include "quorvaine/characters/tassel.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kTassel = "TASSEL";
const char *const kTasselTvOut = "TASSEL_TV_OUT";
const char *const kTopicLabel = "Tassel topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

const EvidenceGroup kEvidenceOrder[] = {
	kEvidencePhotoOfTwo, kEvidenceCorpsePhoto, kEvidenceBlackmail,
};

const DialogueLineEntry kPhotoOfTwo[] = {
	{ 1325, kTassel, 0 }, { 1331, "PC", 2 }, { 1336, kTassel, 0 }, { 1346, kTassel, 1 }, { 1350, kTassel, 1 },
};
const DialogueLineEntry kBlackmail[] = {
	{ 1366, kTassel, 0 }, { 1376, kTassel, 1 }, { 1380, kTassel, 1 },
};

Common::Error say(const DialogueRuntime &rt, int lineId, int variant) {
	return rt.playDialogueLineWithVariant(lineId, kTassel, variant);
}

void giveAutograph(const DialogueRuntime &rt) {
	rt.startupScript().addRuntimeObjectToInventory("AUTOGRAPH");
}

} // End of anonymous namespace

void TasselDialogueHandler::resetState() {
	state = TasselRoomDialogueState();
}

void TasselDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeeting);
}

Common::Error TasselDialogueHandler::greet(DialogueRuntime &rt) {
	if (!state.firstMeeting)
		return say(rt, 1231, 0);
	state.firstMeeting = false;
	QUORVAINE_DIALOGUE_TRY(say(rt, 1143, 1));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C063A.FST"));
	QUORVAINE_DIALOGUE_TRY(say(rt, 1157, 1));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(1161, "PC", 0));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C063B.FST"));
	QUORVAINE_DIALOGUE_TRY(say(rt, 1179, 1));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(673, choice));
	if (choice == 1) {
		giveAutograph(rt);
		return say(rt, 1189, 1);
	}
	if (choice == 2) {
		QUORVAINE_DIALOGUE_TRY(say(rt, 1193, 0));
		return say(rt, 1198, 0);
	}
	// A choice other than 1 or 2 is no error, and handleDialogue carries on with the rest of the
	// conversation.
	return kDone;
}

Common::Error TasselDialogueHandler::keywordLoop(DialogueRuntime &rt) {
	static const int kFarewell[] = { 678 };
	static const int kShow[] = { 679, 680 };
	Common::String topicText;
	int topicSlot = -1;
	// List 677 is assigned once, before the loop, and no answer below assigns another.
	rt.assignTopicBuffer(topicText, topicSlot, 677, kTopicLabel);
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// The error starts out as success, so a false result that leaves it alone is a normal end,
		// and a failure is passed on by the same return.
		if (!chooseKeyword(rt, topicText, topicSlot, keyword, error))
			return error;
		if (isFarewell(rt, keyword, kFarewellByeTopicText, kFarewell, ARRAYSIZE(kFarewell)))
			return say(rt, 1249, 1);
		if (rt.matchesAnyResponseLine(keyword, kShow, ARRAYSIZE(kShow))) {
			QUORVAINE_DIALOGUE_TRY(say(rt, 1255, 2));
			int choice = 0;
			QUORVAINE_DIALOGUE_TRY(rt.runResponseMenu(681, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(say(rt, 1266, 0));
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(1273, "PC", 0));
				QUORVAINE_DIALOGUE_TRY(say(rt, 1278, 2));
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C101.FST"));
				QUORVAINE_DIALOGUE_TRY(say(rt, 1279, 2));
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(1292, "PC", 0));
				QUORVAINE_DIALOGUE_TRY(say(rt, 1297, 1));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(say(rt, 1303, 1));
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(1308, "PC", 0));
				QUORVAINE_DIALOGUE_TRY(say(rt, 1313, 1));
			}
			return say(rt, 1319, 0);
		}
		if (rt.matchesResponseLine(keyword, 682))
			continue;
		QUORVAINE_DIALOGUE_TRY(say(rt, 1237, 0));
	}
}

Common::Error TasselDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	if (script.getFlagValue("BURNED_TV_STATION")) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1446, kTasselTvOut, 3));
		// The player's line is left out when TAMSK_BURNED_TV is set, giving 1446, 1455 instead of
		// 1446, 1451, 1455.
		if (!script.getFlagValue("TAMSK_BURNED_TV"))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1451, "PC", 4));
		return runtime.playDialogueLineWithVariant(1455, kTasselTvOut, 3);
	}

	// Evidence is answered before greet is reached, so showing something on the very first click
	// leaves the first meeting for later.
	if (!presentedObject.empty()) {
		switch (takeEvidence(script, shared, presentedObject, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
		case kEvidencePhotoOfTwo:
			return playSequence(runtime, kPhotoOfTwo);
		case kEvidenceCorpsePhoto:
			return say(runtime, 1359, 1);
		case kEvidenceBlackmail:
			return playSequence(runtime, kBlackmail);
		default:
			// An object outside the three groups gets this line.
			return say(runtime, 1243, 1);
		}
	}

	QUORVAINE_DIALOGUE_TRY(greet(runtime));

	// Nobody else has told the player yet: the shared fact is this comment's only guard.
	if (script.getFlagValue("SIBBA_KIDNAPED") && !sharedFlag(shared, kSharedSibbaKidnappingHeard)) {
		// Set before the lines, so news that is cut short by an error still counts as heard.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		QUORVAINE_DIALOGUE_TRY(say(runtime, 1389, 3));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C063D.FST"));
		QUORVAINE_DIALOGUE_TRY(say(runtime, 1407, 0));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(675, choice));
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 1417, 0));
			QUORVAINE_DIALOGUE_TRY(say(runtime, 1426, 0));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C063E.FST"));
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(say(runtime, 1422, 1));
			QUORVAINE_DIALOGUE_TRY(say(runtime, 1189, 1));
			giveAutograph(runtime);
		}
	}

	return keywordLoop(runtime);
}

NpcDialogueHandler *createTasselDialogueHandler() {
	return new TasselDialogueHandler();
}

} // End of namespace Quorvaine
