/*
 * Runs every conversation with Mr Fensby. Each talk first checks for special scenes, then for a
 * presented object, and otherwise goes through a greeting, remarks on story events and a keyword
 * menu that repeats until the farewell. A Call value carries the runtime, the topic buffer and
 * facts noted at entry through these steps, while the handler's state remembers across talks what
 * has been said. Flags in the shared state and the script link him to other characters' talks. The
 * first error ends the talk, so whether a flag is set before or after a line decides what an
 * interruption leaves behind.
 */
#include "quorvaine/characters/mr_fensby.h"

#include "common/rect.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kFensby = "MR_FENSBY";
const char *const kFlesh = "FENSBY_FLESH";
const char *const kMrsFensby = "MRS_FENSBY";
const char *const kTopicLabel = "Mr Fensby topic buffer";

const Common::Error kDone = Common::Error(Common::kNoError);

// ---- scenes ----

const DialogueLineEntry kFleshOpening[] = {
	{ 12061, kFlesh, 2 }, { 12066, "PC", 4 }, { 12070, kFlesh, 2 }, { 12077, "PC", 0 }, { 12081, kFlesh, 2 },
};

// Entries in these tables have the order of the arguments of playDialogueLineWithVariant: line,
// speaker, variant. They stand in the order in which they are spoken.
const DialogueLineEntry kHallScene[] = {
	{ 11004, kFensby, 3 }, { 11008, "PC", 0 }, { 11012, kFensby, 3 }, { 11017, "PC", 2 }, { 11021, kFensby, 3 },
};

const DialogueLineEntry kDiggingScene[] = {
	{ 11363, kFensby, 2 }, { 11369, "PC", 0 }, { 11373, kFensby, 4 },
};

const DialogueLineEntry kCemeteryScene[] = {
	{ 11315, kFensby, 2 }, { 11319, "PC", 0 }, { 11323, kFensby, 4 }, { 11330, "PC", 0 }, { 11334, kFensby, 2 },
	{ 11335, kFensby, 4 }, { 11336, kFensby, 4 }, { 11337, kFensby, 0 }, { 11348, "PC", 0 }, { 11352, kFensby, 2 },
};

// ---- presented objects ----

const EvidenceGroup kEvidenceOrder[] = {
	kEvidenceCorpsePhoto, kEvidencePhotoOfTwo, kEvidenceBlackmail, kEvidenceDeed,
};

const DialogueLineEntry kCorpsePhoto[] = {
	{ 11415, kFensby, 0 }, { 11419, "PC", 2 }, { 11424, kFensby, 0 },
};
// Kept apart from kCorpsePhoto because it follows only when kSharedQuillanLateTopicHeard is set.
const DialogueLineEntry kCorpsePhotoLateTopic[] = {
	{ 11428, "PC", 2 }, { 11435, kFensby, 0 },
};
const DialogueLineEntry kPhotoOfTwo[] = {
	{ 11443, kFensby, 1 }, { 11448, "PC", 1 }, { 11453, kFensby, 0 },
};
const DialogueLineEntry kBlackmail[] = {
	{ 11488, kFensby, 4 }, { 11494, "PC", 0 },
};
// Opens with the same line, 11488, as the answer to the blackmail evidence; the two part from the
// second entry on.
const DialogueLineEntry kDeed[] = {
	{ 11488, kFensby, 4 }, { 11499, "PC", 0 }, { 11504, kFensby, 2 },
};

// ---- greeting and remarks ----

const DialogueLineEntry kFirstMeetingAnswer[] = {
	{ 10644, kFensby, 1 }, { 10648, "PC", 2 }, { 10653, kFensby, 1 },
};
const DialogueLineEntry kFirstMeetingMom[] = {
	{ 10659, kFensby, 1 }, { 10667, kMrsFensby, 1 },
};

const DialogueLineEntry kKidnapFirstAnswer[] = {
	{ 11055, kFensby, 3 }, { 11060, "PC", 0 }, { 11064, kFensby, 0 },
};
const DialogueLineEntry kKidnapAfterMenu481[] = {
	{ 11093, kFensby, 0 }, { 11099, "PC", 0 }, { 11103, kFensby, 1 },
};

const DialogueLineEntry kFoundDeadOpening[] = {
	{ 11149, kFensby, 3 }, { 11153, "PC", 3 },
};
const DialogueLineEntry kFoundDeadAfterMidgame[] = {
	{ 11158, "PC", 3 }, { 11167, "PC", 0 }, { 11172, kFensby, 0 },
};
// Differs from kFoundDeadAfterMidgame only in its first entry; a change to the two closing lines
// belongs in both tables.
const DialogueLineEntry kFoundDeadBeforeMidgame[] = {
	{ 11163, kFensby, 0 }, { 11167, "PC", 0 }, { 11172, kFensby, 0 },
};

const DialogueLineEntry kSibbaAliveTalk[] = {
	{ 11250, kMrsFensby, 1 }, { 11255, kFensby, 2 }, { 11262, kFensby, 4 },
};
const DialogueLineEntry kSibbaAliveNotOut[] = {
	{ 11290, kFensby, 0 }, { 11296, kMrsFensby, 0 },
};

// ---- keyword topics ----

const DialogueLineEntry kTopic490[] = {
	{ 10693, "PC", 2 }, { 10698, kFensby, 4 }, { 10703, "PC", 2 }, { 10707, kFensby, 4 },
};
const DialogueLineEntry kTopic492[] = {
	{ 10718, "PC", 0 }, { 10722, kFensby, 3 },
};
const DialogueLineEntry kTopic494[] = {
	{ 10734, "PC", 0 }, { 10739, kFensby, 0 }, { 10740, kFensby, 4 }, { 10741, kFensby, 4 }, { 10742, kFensby, 4 },
};
const DialogueLineEntry kTopic496[] = {
	{ 10770, kFensby, 4 }, { 10774, "PC", 0 }, { 10779, kFensby, 1 }, { 10786, "PC", 0 }, { 10790, kFensby, 4 },
};
const DialogueLineEntry kTopic499Closing[] = {
	{ 10828, kFensby, 0 }, { 10837, kFensby, 1 },
};
const DialogueLineEntry kTopic509[] = {
	{ 10891, "PC", 0 }, { 10914, kFensby, 1 },
};

const DialogueLineEntry kSibbaTopicOpening[] = {
	{ 11608, kFensby, 2 }, { 11616, kMrsFensby, 1 }, { 11621, kFensby, 4 },
};
const DialogueLineEntry kSibbaTopicMatches[] = {
	{ 11699, kFensby, 0 }, { 11704, kFensby, 0 }, { 11709, kFensby, 4 }, { 11714, kFensby, 2 },
};

const DialogueLineEntry kMenu537First[] = {
	{ 11771, kFensby, 2 }, { 11777, kFensby, 0 }, { 11782, "PC", 2 }, { 11786, kFensby, 0 },
};
const DialogueLineEntry kMenu538Second[] = {
	{ 11800, kFensby, 3 }, { 11804, "PC", 2 },
};
// Its last two entries, 11846 and 11850, are also played one by one in sibbaTopic when he has no
// menu to offer there.
const DialogueLineEntry kMenu537Second[] = {
	{ 11834, kFensby, 1 }, { 11838, "PC", 0 }, { 11842, kFensby, 0 }, { 11846, "PC", 2 }, { 11850, kFensby, 1 },
};

const DialogueLineEntry kLongTopicOpening[] = {
	{ 11519, kFensby, 0 }, { 11523, "PC", 0 }, { 11528, kFensby, 0 },
};
const DialogueLineEntry kLongTopicSecondAnswer[] = {
	{ 11545, kFensby, 4 }, { 11549, "PC", 2 }, { 11554, kFensby, 1 },
};
const DialogueLineEntry kLongTopicMiddle[] = {
	{ 11564, "PC", 0 }, { 11568, kFensby, 0 }, { 11573, "PC", 0 },
};
const DialogueLineEntry kLongTopicClosing[] = {
	{ 11577, kFensby, 0 }, { 11582, "PC", 0 },
};

// Each list groups response lines that lead to one and the same answer in keywordLoop. The lists
// for 524 and 516 lead to sibbaTopic and longTopic.
const int kTopics513[] = { 513, 514 };
const int kTopics524[] = { 524, 525, 526 };
const int kTopics534[] = { 534, 535, 536 };
const int kTopics516[] = { 516, 517, 518, 519, 520, 521, 522 };

const char *const kQuillanOptionText = "Mr. Quillan says you were out and/   about the night she disappeared.";
const char *const kMatchesOptionText = "I found one of our wedding match-/   books in the cemetary.";

// Returns the answer and hands the error back through e, so that a menu fits in one expression.
// The caller has to check e before it uses the answer. The value starts at 0, which none of the
// callers treats as an option, so a menu that sets nothing falls through to the path for no
// answer.
int menuChoice(Common::Error &e, const DialogueRuntime &runtime, int responseLine) {
	int choice = 0;
	e = runtime.runResponseMenu(responseLine, choice);
	return choice;
}

// Reads the flag at the moment of the call. Call::rosalindDeadAtEntry holds the value from the
// start of the talk instead, and the two can differ if the flag changes while lines are playing.
bool rosalindDead(const Script &script) {
	return script.getFlagValue("ROSALIND_IS_DEAD");
}

} // namespace

// Fills a printf-like line that comes from the game data, but only if its conversions are exactly
// the letters in expected, in that order. For example "%s-%2d %s" with expected "sds", texts "A"
// and "B" and number 3 gives "A- 3 B". The texts array needs an entry for each 's' and numbers one
// for each other letter, which is passed as an int; numbers may be null when there is none. On
// failure the function returns false and leaves out untouched.
bool formatDataMenuLine(const Common::String &format, const char *expected, const Common::String *texts,
                        const int *numbers, Common::String &out) {
	Common::String result;
	uint conversion = 0;
	uint nextText = 0;
	uint nextNumber = 0;
	const uint expectedCount = strlen(expected);
	for (uint i = 0; i < format.size(); i++) {
		if (format[i] != '%') {
			result += format[i];
			continue;
		}
		// A doubled percent sign is plain text: it yields one '%' and does not count as a
		// conversion.
		if (i + 1 < format.size() && format[i + 1] == '%') {
			result += '%';
			i++;
			continue;
		}
		// One conversion: flags, width, precision, then the conversion letter; no length
		// modifiers, no '*' and no positional arguments.
		// Width and precision are kept to two digits so that a line cannot ask for a huge text.
		uint j = i + 1;
		// The test for '\0' is needed because strchr also finds the terminator of its search
		// string, so an embedded zero would pass as a flag.
		while (j < format.size() && format[j] != '\0' && strchr("-+ #0", format[j]))
			j++;
		uint digits = 0;
		while (j < format.size() && Common::isDigit(format[j])) {
			j++;
			digits++;
		}
		if (j < format.size() && format[j] == '.') {
			j++;
			uint precision = 0;
			while (j < format.size() && Common::isDigit(format[j])) {
				j++;
				precision++;
			}
			// The longer of the two digit counts is tested below. "%5.12s" gives 2 and passes;
			// "%100d" gives 3 and is refused.
			digits = MAX(digits, precision);
		}
		// The order of these tests matters: the bounds of format and expected are checked before
		// either is indexed. A lone '%' at the end of the line puts j at the size and fails here,
		// as does a conversion beyond the expected ones.
		if (digits > 2 || j >= format.size() || conversion >= expectedCount || format[j] != expected[conversion])
			return false;
		// Copies one conversion, from the percent sign through its letter, and formats it alone
		// with one argument. Inserted text goes straight to the result and is not scanned again,
		// so a percent sign inside an option text stays as it is.
		const Common::String spec(format.c_str() + i, j - i + 1);
		if (format[j] == 's')
			result += Common::String::format(spec.c_str(), texts[nextText++].c_str());
		else
			result += Common::String::format(spec.c_str(), numbers[nextNumber++]);
		conversion++;
		i = j;
	}
	// Too few conversions also count as a failure; otherwise an argument such as the menu built so
	// far would silently vanish from the text.
	if (conversion != expectedCount)
		return false;
	out = result;
	return true;
}

// Every field returns to its default except topicSlot, which is carried over. The next call of
// handleDialogue sets it to -1 in any case.
void MrFensbyDialogueHandler::resetState() {
	const int slot = state.topicSlot;
	state = MrFensbyRoomDialogueState();
	state.topicSlot = slot;
}

// The order of these calls is the layout of the saved data. Moving, removing or inserting one
// shifts all the values after it, and existing saves would be read into the wrong fields.
void MrFensbyDialogueHandler::syncState(Common::Serializer &s) {
	const unsigned long last = 0xFFFFFFFFUL;
	syncDialogueBool(s, state.firstMeetingPending, 0, last);
	syncDialogueInt(s, state.lastGreetingDay, 0, last);
	syncDialogueBool(s, state.diggingScenePlayed, 0, last);
	syncDialogueInt(s, state.topicSlot, 0, last);
	syncDialogueBool(s, state.dayRemarkMade, 0, last);
	syncDialogueBool(s, state.sibbaKidnappedDiscussed, 0, last);
	syncDialogueBool(s, state.daySixSibbaDeadRemarked, 0, last);
	syncDialogueBool(s, state.sibbaFoundDeadDiscussed, 0, last);
	syncDialogueBool(s, state.daySixSibbaDiscussed, 0, last);
	syncDialogueBool(s, state.pibbleScratchedRemarked, 0, last);
	syncDialogueBool(s, state.barberPoleRemarked, 0, last);
	syncDialogueBool(s, state.boltOfClothRemarked, 0, last);
	syncDialogueBool(s, state.dinerBurnedRemarked, 0, last);
	syncDialogueBool(s, state.lodgeRemainsRemarked, 0, last);
	syncDialogueBool(s, state.jailEscapeRemarked, 0, last);
	syncDialogueBool(s, state.butcherRemarked, 0, last);
	syncDialogueBool(s, state.quillanRemarked, 0, last);
	syncDialogueBool(s, state.vennraHungRemarked, 0, last);
	syncDialogueBool(s, state.sibbaFoundAliveDiscussed, 0, last);
}

// Replaces the keyword topics of the running talk by those of a response line. All changes of
// topic go through here so that state.topicSlot, the saved copy, keeps step with the slot in call
// that keywordLoop hands to the menu.
void MrFensbyDialogueHandler::assignFensbyTopic(Call &call, int responseLine) {
	call.runtime.assignTopicBuffer(call.topicText, call.topicSlot, responseLine, kTopicLabel);
	state.topicSlot = call.topicSlot;
}

// The tests run from the strongest claim to the weakest and the first hit takes the whole talk.
// With the blade in the inventory, for instance, a presented object gets no answer, because
// fleshScene has already returned. Only when none applies do greeting, remarks and keywordLoop run
// in that order; the greeting may assign the first topics, which the loop then offers.
Common::Error MrFensbyDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                      DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	Call call = { runtime, shared, Common::String(), -1, 0, false };
	state.topicSlot = -1;
	// The day and Rosalind's death are noted once, so the greeting and the choice of menu in
	// kidnappingExchange rest on the situation at the start of the talk even if lines change it.
	call.entryDay = script.getCurrentStoryDayIndex();
	call.rosalindDeadAtEntry = rosalindDead(script);

	if (script.isObjectInInventory("QUORVAN_BLADE"))
		return fleshScene(call);
	if (script.getFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE"))
		return hallScene(call);
	if (script.getFlagValue("VARNHOLD_DIGGING"))
		return diggingScene(call);
	if (script.getFlagValue("VARNHOLD_DIGGING_SIBBA"))
		return cemeteryScene(call);
	if (!presentedObject.empty())
		return presentedObjectAnswer(call, presentedObject);
	if (script.getFlagValue("IF_TRY_TO_SEE_ROSALIND"))
		return runtime.playDialogueLineWithVariant(11032, kFensby, 3);

	QUORVAINE_DIALOGUE_TRY(greeting(call));
	QUORVAINE_DIALOGUE_TRY(remarks(call));
	return keywordLoop(call);
}

// The story flag is set before the first line and so survives an interruption, while
// MONSTERFY_FENSBY is queued only after the last line has played. Both menu answers, and no
// answer, lead to the same two closing lines. The handler keeps no record of this scene: it comes
// up at each talk while the blade is in the inventory.
Common::Error MrFensbyDialogueHandler::fleshScene(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	setStoryFlag(rt.startupScript(), "PC_TALKED_TO_FENSBY");
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFleshOpening));
	Common::Error e;
	const int choice = menuChoice(e, rt, 466);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12093, kFlesh, 4));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12098, kFlesh, 0));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12102, kFlesh, 0));
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12109, kFlesh, 4));
	rt.executeAndQueueAction("MONSTERFY_FENSBY");
	return kDone;
}

Common::Error MrFensbyDialogueHandler::hallScene(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	// Cleared first: the scene is not offered again even when it breaks off.
	script.setRuntimeFlagValue("ROSALIND_DEAD_IN_HALL_JUST_OUTSIDE", false);
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kHallScene));
	// Both flags are set after the lines but before the movie, so they hold even if the movie
	// breaks off. The second is the one that kidnappingExchange and foundDeadExchange read to
	// choose between their lines.
	sharedFlag(call.shared, kSharedFensbyHallDeathScenePlayed) = true;
	script.setRuntimeFlagValue(rosaMidgamePlayedFlag(script), true);
	// The movie starts from a black display; the palette stays as it is.
	Graphics::Screen *screen = rt.engine().getScreen();
	if (screen) {
		screen->fillRect(screen->getBounds(), 0);
		screen->update();
	}
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C001B.FST"));
	rt.executeAndQueueAction("STHLEXIT2B");
	return kDone;
}

Common::Error MrFensbyDialogueHandler::diggingScene(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	if (state.diggingScenePlayed)
		return rt.playDialogueLineWithVariant(11481, kFensby, 2);
	state.diggingScenePlayed = true;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueFst("GRAPHIC/FST/C016A.FST"));
	return playSequence(rt, kDiggingScene);
}

Common::Error MrFensbyDialogueHandler::cemeteryScene(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kCemeteryScene));
	// Reached only after the whole scene has played, so an interrupted one leaves this character's
	// state unchanged. The result is passed on in both cases, but it is marked as a state change
	// only if the call reports one.
	const bool changed = rt.startupScript().finalizeRuntimeNpcDeathOrMonsterfy("MR_FENSBY_CEM10", 0, false, -1, 2147483647);
	InteractionResult result;
	if (changed)
		result.stateChanged = true;
	rt.queueDialogueInteractionIfNeeded(result);
	return kDone;
}

Common::Error MrFensbyDialogueHandler::presentedObjectAnswer(Call &call, const Common::String &object) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	if (object.equalsIgnoreCase("MEAT")) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11391, kFensby, 1));
		const int choice = menuChoice(e, rt, 468);
		QUORVAINE_DIALOGUE_TRY(e);
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11402, kFensby, 1));
			// Only the first answer, once its line has played, puts the meat back to its initial
			// state; the second answer and no answer leave it alone.
			script.resetRuntimeObjectToInitialState("MEAT");
		} else if (choice == 2) {
			return rt.playDialogueLineWithVariant(11407, kFensby, 2);
		}
		return kDone;
	}

	// He has nothing for the ledgers: they get the refusal like any other object.
	switch (takeEvidence(script, call.shared, object, kEvidenceOrder, ARRAYSIZE(kEvidenceOrder))) {
	case kEvidenceCorpsePhoto:
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kCorpsePhoto));
		if (sharedFlag(call.shared, kSharedQuillanLateTopicHeard))
			return playSequence(rt, kCorpsePhotoLateTopic);
		return kDone;
	case kEvidencePhotoOfTwo: {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kPhotoOfTwo));
		const int choice = menuChoice(e, rt, 469);
		QUORVAINE_DIALOGUE_TRY(e);
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11466, kFensby));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11471, kFensby));
		else if (choice == 3)
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11476, kFensby));
		// Closes the exchange after any of the three answers, and also when there was none.
		return rt.playDialogueLine(11481, kFensby);
	}
	case kEvidenceBlackmail:
		return playSequence(rt, kBlackmail);
	case kEvidenceDeed:
		return playSequence(rt, kDeed);
	default:
		return rt.playDialogueLine(11385, kFensby);
	}
}

// Chooses between a first meeting, a repeat on the same day and a new day, with separate lines
// once Rosalind is dead. The first meeting needs her alive at entry; if she is dead it stays
// pending and the later cases apply. Only the first meeting assigns topics here, and only for
// answer 1 or 2, so after other greetings the keyword menu starts with the empty buffer and slot
// -1.
Common::Error MrFensbyDialogueHandler::greeting(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	if (state.firstMeetingPending && !call.rosalindDeadAtEntry) {
		// Marked as done before any line plays, so an interrupted first meeting is not repeated
		// and later talks that day get the short greeting.
		state.firstMeetingPending = false;
		state.lastGreetingDay = call.entryDay;
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10632, kFensby, 1));
		const int choice = menuChoice(e, rt, 471);
		QUORVAINE_DIALOGUE_TRY(e);
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFirstMeetingAnswer));
			sharedFlag(call.shared, kSharedFirstIntroductionDone) = true;
			if (sharedFlag(call.shared, kSharedMomMet))
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFirstMeetingMom));
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10672, kFensby, 1));
			// The flag is read afresh because the lines above have played since entry: 472 if she
			// is still alive, 473 if not.
			assignFensbyTopic(call, rosalindDead(script) ? 473 : 472);
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10682, kFensby, 1));
			assignFensbyTopic(call, rosalindDead(script) ? 475 : 474);
		}
		return kDone;
	}
	if (state.lastGreetingDay == call.entryDay) {
		if (call.rosalindDeadAtEntry)
			return rt.playDialogueLineWithVariant(10989, kFensby, 3);
		return rt.playDialogueLineWithVariant(10951, kFensby, 1);
	}
	if (call.rosalindDeadAtEntry)
		return rt.playDialogueLineWithVariant(11231, kFensby, 3);

	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10958, kFensby, 1));
	const int choice = menuChoice(e, rt, 476);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10968, kFensby, 1));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10972, kFensby, 4));
	const bool dayTwoToFive = script.getFlagValue("DAY_2") || script.getFlagValue("DAY_3") ||
	                          script.getFlagValue("DAY_4") || script.getFlagValue("DAY_5");
	// Made once in the whole game, on the first full greeting that falls on days two to five.
	if (dayTwoToFive && !state.dayRemarkMade) {
		state.dayRemarkMade = true;
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10981, kFensby, 3));
	}
	// Stored last, unlike in the first meeting: if this greeting breaks off, the next talk on the
	// same day gives it again in full.
	state.lastGreetingDay = script.getCurrentStoryDayIndex();
	return kDone;
}

// Goes through the story events in a fixed order and makes each remark once. No remark ends the
// method, so one talk can bring several in a row. The flags in state record what has been said;
// where the test is written out here, the flag is set before the line, so an interrupted remark is
// not made again.
Common::Error MrFensbyDialogueHandler::remarks(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;

	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.sibbaKidnappedDiscussed))
		QUORVAINE_DIALOGUE_TRY(kidnappingExchange(call));
	if (script.getFlagValue("DAY_6") && takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.daySixSibbaDeadRemarked))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11138, kFensby, 1));
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.sibbaFoundDeadDiscussed))
		QUORVAINE_DIALOGUE_TRY(foundDeadExchange(call));
	if (!state.daySixSibbaDiscussed && script.getFlagValue("DAY_6") &&
	    (script.getFlagValue("SIBBA") || script.getFlagValue("SIBBA_FOUND_DEAD"))) {
		state.daySixSibbaDiscussed = true;
		QUORVAINE_DIALOGUE_TRY(daySixExchange(call));
	}
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.pibbleScratchedRemarked))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11860, kFensby, 1));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleRemarked))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11873, kFensby, 1));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.boltOfClothRemarked))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11881, kFensby, 2));
	if (takeStoryEvent(script, "DINER_BURNED", state.dinerBurnedRemarked)) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11890, kFensby, 3));
		if (script.getFlagValue("SIBBA_KIDNAPED"))
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11895, kFensby, 0));
		else
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11900, kFensby, 3));
	}
	if (takeStoryEvent(script, "GOT_REMAINS_FOR_LODGE", state.lodgeRemainsRemarked)) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11906, kFensby));
		const int choice = menuChoice(e, rt, 487);
		QUORVAINE_DIALOGUE_TRY(e);
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11917, kFensby));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11921, kFensby));
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11925, kFensby));
	}
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", state.jailEscapeRemarked))
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11932, kFensby, 1));
	// These two deaths are read from the characters' death type and not from a story flag, so
	// takeStoryEvent does not fit and the once-only test is written out.
	if (!state.butcherRemarked && !script.isNamedNpcDeathTypeClear("BUTCHER")) {
		state.butcherRemarked = true;
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12018, kFensby, 1));
	}
	if (!state.quillanRemarked && !script.isNamedNpcDeathTypeClear("QUILLAN")) {
		state.quillanRemarked = true;
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(12040, kFensby));
	}
	if (takeStoryEvent(script, "VENNRA_HUNG", state.vennraHungRemarked)) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12047, kFensby, 3));
		if (script.getFlagValue("SIBBA_HUNG"))
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(12052, kFensby, 3));
	}
	return kDone;
}

// Menus 478 and 479 differ by whether Rosalind was dead at entry, but their answers are handled
// alike. Answer 1 leads on to menu 480; answer 2 depends on the midgame flag that hallScene also
// sets. No answer at either menu ends the exchange quietly, and the remaining remarks follow.
Common::Error MrFensbyDialogueHandler::kidnappingExchange(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11039, kFensby, 1));
	const int choice = menuChoice(e, rt, call.rosalindDeadAtEntry ? 479 : 478);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1) {
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kKidnapFirstAnswer));
		const int next = menuChoice(e, rt, 480);
		QUORVAINE_DIALOGUE_TRY(e);
		if (next == 1)
			return rt.playDialogueLine(11077, kFensby);
		if (next == 2) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11083, kFensby));
			menuChoice(e, rt, 481); // the answer leads to the same lines
			QUORVAINE_DIALOGUE_TRY(e);
			return playSequence(rt, kKidnapAfterMenu481);
		}
	} else if (choice == 2) {
		if (script.getFlagValue(rosaMidgamePlayedFlag(script)))
			return rt.playDialogueLineWithVariant(11129, kFensby, 3);
		return rt.playDialogueLine(11109, kFensby);
	}
	return kDone;
}

Common::Error MrFensbyDialogueHandler::foundDeadExchange(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFoundDeadOpening));
	if (script.getFlagValue(rosaMidgamePlayedFlag(script)))
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFoundDeadAfterMidgame));
	else
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kFoundDeadBeforeMidgame));
	const int choice = menuChoice(e, rt, 482);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1)
		return rt.playDialogueLineWithVariant(11186, kFensby, 3);
	if (choice == 2)
		return rt.playDialogueLine(11190, kFensby);
	return kDone;
}

Common::Error MrFensbyDialogueHandler::daySixExchange(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11197, kFensby, 1));
	const int choice = menuChoice(e, rt, 483);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1)
		return rt.playDialogueLineWithVariant(11208, kFensby, 1);
	if (choice != 2)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11217, kFensby));
	// The rest belongs to the case where Sibba was found alive. The flag is set before menu 484,
	// so leaving that menu without an answer still uses the topic up.
	if (!script.getFlagValue("SIBBA_FOUND_ALIVE") || state.sibbaFoundAliveDiscussed)
		return kDone;
	state.sibbaFoundAliveDiscussed = true;
	const int alive = menuChoice(e, rt, 484);
	QUORVAINE_DIALOGUE_TRY(e);
	if (alive == 2)
		return rt.playDialogueLine(11308, kFensby);
	if (alive != 1)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11241, kFensby, 2));
	sharedFlag(call.shared, kSharedFensbySibbaAliveTalkPlayed) = true;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kSibbaAliveTalk));
	const bool quillanSaidOut = sharedFlag(call.shared, kSharedQuillanSaidFensbyWasOut);
	// Answer 1 means something different in each menu, so its reply has to test quillanSaidOut
	// again. Answer 2 gets the same reply from MRS_FENSBY in both.
	const int answer = menuChoice(e, rt, quillanSaidOut ? 485 : 486);
	QUORVAINE_DIALOGUE_TRY(e);
	if (answer == 1) {
		if (quillanSaidOut)
			return rt.playDialogueLineWithVariant(11285, kFensby, 2);
		return playSequence(rt, kSibbaAliveNotOut);
	}
	if (answer == 2)
		return rt.playDialogueLineWithVariant(11300, kMrsFensby, 2);
	return kDone;
}

// Asks for a keyword, answers it and asks again until the farewell, a quit or an error. The tests
// form one chain in which the first match wins, and an answer may replace the topics offered next.
// While Rosalind is dead, several topics still match but get no reply, so the menu simply returns
// instead of the no-match line.
Common::Error MrFensbyDialogueHandler::keywordLoop(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	Common::String keyword;
	for (;;) {
		QUORVAINE_DIALOGUE_TRY(rt.runKeywordMenu(call.topicText, call.topicSlot, keyword));
		// His only farewell is his own line; an empty keyword normally earns the no-match line
		// like any other. A menu cut short by a quit request also yields an empty keyword, and
		// answering that forever would keep the game from quitting, so it ends the talk.
		if (keyword.empty() && Engine::shouldQuit())
			return kDone;
		if (rt.matchesResponseLine(keyword, 489))
			return kDone;

		// Read on every round, since the flag may change during the talk. After longer answers it
		// is read once more to pick the next topics.
		const bool dead = rosalindDead(script);
		if (rt.matchesResponseLine(keyword, 490)) {
			if (!dead) {
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic490));
				assignFensbyTopic(call, 491);
			}
		} else if (rt.matchesResponseLine(keyword, 492)) {
			if (!dead) {
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic492));
				assignFensbyTopic(call, 493);
			}
		} else if (rt.matchesResponseLine(keyword, 494)) {
			if (!dead) {
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic494));
				assignFensbyTopic(call, 495);
			}
		} else if (rt.matchesResponseLine(keyword, 496)) {
			if (sharedFlag(call.shared, kSharedDadMet))
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10765, kFensby));
			else if (script.getFlagValue("HEARD_DAD_MOAN"))
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10761, kFensby));
			else
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10760, kFensby));
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic496));
			assignFensbyTopic(call, rosalindDead(script) ? 498 : 497);
		} else if (rt.matchesResponseLine(keyword, 499)) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10801, kFensby, 1));
			const int choice = menuChoice(e, rt, 500);
			QUORVAINE_DIALOGUE_TRY(e);
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10812, kFensby, 2));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(10818, kFensby, 1));
			QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic499Closing));
			assignFensbyTopic(call, rosalindDead(script) ? 502 : 501);
		} else if (rt.matchesResponseLine(keyword, 503)) {
			if (!dead) {
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10846, kFensby));
				assignFensbyTopic(call, 504);
			}
		} else if (rt.matchesResponseLine(keyword, 505)) {
			if (!dead) {
				const int choice = menuChoice(e, rt, 506);
				QUORVAINE_DIALOGUE_TRY(e);
				if (choice == 1)
					QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10867, kFensby));
				else if (choice == 2)
					QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10876, kFensby));
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10881, kFensby));
				assignFensbyTopic(call, 507);
			}
		} else if (rt.matchesResponseLine(keyword, 509)) {
			if (!dead) {
				sharedFlag(call.shared, kSharedCommonTopicAsked) = true;
				QUORVAINE_DIALOGUE_TRY(playSequence(rt, kTopic509));
				assignFensbyTopic(call, 510);
			}
		} else if (rt.matchesResponseLine(keyword, 511)) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10927, kFensby));
			assignFensbyTopic(call, 512);
		} else if (rt.matchesAnyResponseLine(keyword, kTopics513, ARRAYSIZE(kTopics513))) {
			if (!dead) {
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(10939, kFensby));
				assignFensbyTopic(call, 515);
			}
		} else if (rt.matchesAnyResponseLine(keyword, kTopics524, ARRAYSIZE(kTopics524))) {
			QUORVAINE_DIALOGUE_TRY(sibbaTopic(call));
		} else if (rt.matchesResponseLine(keyword, 532)) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11731, kFensby));
			const int choice = menuChoice(e, rt, 533);
			QUORVAINE_DIALOGUE_TRY(e);
			if (choice == 1)
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11743, kFensby, 1));
			else if (choice == 2)
				QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11748, kFensby));
		} else if (rt.matchesAnyResponseLine(keyword, kTopics534, ARRAYSIZE(kTopics534))) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11759, kFensby, 4));
			QUORVAINE_DIALOGUE_TRY(menu537Exchange(call));
		} else if (rt.matchesResponseLine(keyword, 540)) {
			// This keyword gets no reply at all; the loop goes straight back to the menu.
			keyword.clear();
		} else if (!rt.matchesAnyResponseLine(keyword, kTopics516, ARRAYSIZE(kTopics516))) {
			// The test is negated, so this is the no-match line and the keywords 516 to 522 fall
			// to the last branch. A new topic has to be inserted before this test, or its keyword
			// would end here.
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11379, kFensby));
		} else {
			QUORVAINE_DIALOGUE_TRY(longTopic(call, keyword));
		}
	}
}

Common::Error MrFensbyDialogueHandler::sibbaTopic(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Script &script = rt.startupScript();
	Common::Error e;
	if (!script.getFlagValue("SIBBA_KIDNAPED") || script.getFlagValue("SIBBA_FOUND_ALIVE") ||
	    script.getFlagValue("SIBBA_FOUND_DEAD"))
		return rt.playDialogueLine(11225, kFensby);
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kSibbaTopicOpening));

	const bool quillanSaidOut = sharedFlag(call.shared, kSharedQuillanSaidFensbyWasOut);
	const bool carriesMatches = script.isObjectInInventory("WED_MATCHES");
	if (!quillanSaidOut && !carriesMatches) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11846, "PC", 2));
		return rt.playDialogueLineWithVariant(11850, kFensby, 1);
	}

	// The menu is built from response lines that carry the option texts' places; the first
	// option is always there, the other two only when their condition holds.
	const Text &text = rt.startupText();
	Common::String menuText = text.getDialogueResponseLine(527);
	// An option's number depends on which others are present. With both extras Quillan's is 2 and
	// the matches are 3; with the matches alone they are 2. A value of 0 means that the option is
	// not in the menu.
	int nextOption = 2;
	int quillanOption = 0;
	int matchesOption = 0;
	if (quillanSaidOut) {
		const Common::String args[] = { menuText, kQuillanOptionText };
		if (formatDataMenuLine(text.getDialogueResponseLine(528), "ss", args, nullptr, menuText)) {
			quillanOption = nextOption++;
		} else {
			warning("Quorvaine: response line 528 is not a menu line of the expected form; option left out");
		}
	}
	if (carriesMatches) {
		const Common::String args[] = { menuText, kMatchesOptionText };
		const int numbers[] = { nextOption };
		if (formatDataMenuLine(text.getDialogueResponseLine(530), "sds", args, numbers, menuText)) {
			matchesOption = nextOption;
		} else {
			warning("Quorvaine: response line 530 is not a menu line of the expected form; option left out");
		}
	}
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(rt.runResponseMenuText(menuText, choice));
	if (choice == 1)
		return rt.playDialogueLineWithVariant(11642, kFensby, 2);
	// The test for 0 is needed here and for the matches: without it, a menu that returns 0 for no
	// answer would select an option that was never offered.
	if (quillanOption != 0 && choice == quillanOption) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLine(11648, kFensby));
		// Without the extra menu he replies as if answer 1 had been given.
		int answer = 1;
		if (sharedFlag(call.shared, kSharedFensbySibbaAliveTalkPlayed)) {
			answer = menuChoice(e, rt, 531);
			QUORVAINE_DIALOGUE_TRY(e);
		}
		if (answer == 1)
			return rt.playDialogueLineWithVariant(11662, kFensby, 2);
		if (answer == 2) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11667, kFensby, 2));
			return rt.playDialogueLineWithVariant(11676, kMrsFensby, 1);
		}
		return kDone;
	}
	if (matchesOption != 0 && choice == matchesOption)
		return playSequence(rt, kSibbaTopicMatches);
	return kDone;
}

// A chain of menus in which each level goes on only for certain answers, and any other answer ends
// it without an error. Answer 2 at menu 537 closes at once; answer 1 and then answer 2 at menu 538
// lead to the loop below.
Common::Error MrFensbyDialogueHandler::menu537Exchange(Call &call) {
	const DialogueRuntime &rt = call.runtime;
	Common::Error e;
	const int choice = menuChoice(e, rt, 537);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 2)
		return playSequence(rt, kMenu537Second);
	if (choice != 1)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kMenu537First));
	const int next = menuChoice(e, rt, 538);
	QUORVAINE_DIALOGUE_TRY(e);
	if (next == 1)
		return rt.playDialogueLineWithVariant(11796, kFensby, 3);
	if (next != 2)
		return kDone;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kMenu538Second));
	for (;;) {
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11819, kFensby, 3));
		const int again = menuChoice(e, rt, 539);
		QUORVAINE_DIALOGUE_TRY(e);
		if (again == 1)
			continue;
		if (again == 2) {
			QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11823, kFensby, 3));
			return rt.playDialogueLineWithVariant(11828, "PC", 2);
		}
		return kDone;
	}
}

Common::Error MrFensbyDialogueHandler::longTopic(Call &call, Common::String &keyword) {
	const DialogueRuntime &rt = call.runtime;
	Common::Error e;
	if (rosalindDead(rt.startupScript()))
		return rt.playDialogueLine(11225, kFensby);
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kLongTopicOpening));
	const int choice = menuChoice(e, rt, 523);
	QUORVAINE_DIALOGUE_TRY(e);
	if (choice == 1)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11540, kFensby, 2));
	else if (choice == 2)
		QUORVAINE_DIALOGUE_TRY(playSequence(rt, kLongTopicSecondAnswer));
	else if (choice == 3)
		QUORVAINE_DIALOGUE_TRY(rt.playDialogueLineWithVariant(11560, kFensby, 1));
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kLongTopicMiddle));
	// Set between the two parts: a talk broken off before this point does not count as played, one
	// broken off during the closing lines does.
	sharedFlag(call.shared, kSharedFensbyLongTopicPlayed) = true;
	QUORVAINE_DIALOGUE_TRY(playSequence(rt, kLongTopicClosing));
	keyword.clear();
	return kDone;
}

NpcDialogueHandler *createMrFensbyDialogueHandler() {
	// As with the other factories, the caller takes over the new handler and has to delete it.
	return new MrFensbyDialogueHandler();
}

} // End of namespace Quorvaine
