/*
 * Runs a whole conversation with Brusk inside one call of handleDialogue(). A presented object
 * gets a single answer or a photo trade and ends the click; a plain click goes through greet(),
 * then tellRemarks() unless this was the first meeting, then a keyword loop around
 * answerKeyword(). The topic buffer is built over state.topicText and state.topicEntry, so the
 * topics a branch assigns feed the next keyword menu. Meeting days and remarks already made are
 * kept in state between clicks, while story flags and inventory belong to the script.
 */
#include "quorvaine/characters/brusk.h"

#include "common/util.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kBrusk = "BRUSK";
const char *const kReturnMovie = "GRAPHIC/FST/RANGSHOT.FST";

const DialogueLineEntry kLaterTalk1[] = {
	{ 2303, kBrusk, 0 }, { 2307, "PC", 0 }, { 2312, kBrusk, 0 }, { 2317, "PC", 4 }, { 2321, kBrusk, 0 },
};
const DialogueLineEntry kLaterTalk2[] = { { 2328, kBrusk, 0 }, { 2335, "PC", 0 }, { 2340, kBrusk, 0 } };

// In the remark tables the number is the response menu and the letter the answer: kMidgame205b
// plays after answer 2 of menu 205. Answers that need just one line have no table and are played
// directly in tellRemarks().
const DialogueLineEntry kMidgame204a[] = { { 2361, kBrusk, 0 }, { 2367, "MOM", 2 } };
const DialogueLineEntry kMidgame205a[] = { { 2394, kBrusk, 0 }, { 2401, "PC", 2 } };
const DialogueLineEntry kMidgame205b[] = { { 2405, kBrusk, 0 }, { 2411, "PC", 0 } };
const DialogueLineEntry kStationFire[] = {
	{ 2439, "PC", 0 }, { 2443, kBrusk, 0 }, { 2447, "PC", 0 }, { 2451, kBrusk, 0 },
	{ 2458, "MOM", 2 }, { 2463, kBrusk, 0 }, { 2470, kBrusk, 0 }, { 2474, kBrusk, 0 },
};
const DialogueLineEntry kBusted206a[] = { { 2492, kBrusk, 0 } };
const DialogueLineEntry kBusted206b[] = { { 2497, kBrusk, 0 }, { 2501, "PC", 0 }, { 2505, kBrusk, 0 } };
const DialogueLineEntry kKidnapped[] = {
	{ 2526, kBrusk, 0 }, { 2527, kBrusk, 0 }, { 2528, kBrusk, 0 }, { 2529, kBrusk, 0 }, { 2530, kBrusk, 0 },
};
const DialogueLineEntry kKidnapped207a[] = { { 2548, kBrusk, 0 }, { 2556, kBrusk, 0 } };
const DialogueLineEntry kFoundDead208b[] = { { 2598, kBrusk, 0 }, { 2603, kBrusk, 0 } };

const DialogueLineEntry kTopicFirst[] = {
	{ 1829, kBrusk, 0 }, { 1833, "PC", 0 }, { 1837, kBrusk, 0 }, { 1843, "PC", 0 },
	{ 1847, kBrusk, 0 }, { 1851, "PC", 0 }, { 1857, kBrusk, 0 }, { 1863, "MOM", 2 },
};
const DialogueLineEntry kTopic214[] = {
	{ 1871, "PC", 0 }, { 1875, kBrusk, 0 }, { 1880, "PC", 2 }, { 1885, kBrusk, 0 }, { 1889, "PC", 2 }, { 1893, kBrusk, 0 },
};
const DialogueLineEntry kTopic216[] = { { 1901, "PC", 0 }, { 1905, kBrusk, 0 } };
const DialogueLineEntry kTopic219[] = {
	{ 1915, "PC", 0 }, { 1919, kBrusk, 0 }, { 1924, "PC", 2 }, { 1928, kBrusk, 0 }, { 1934, "MOM", 2 }, { 1939, kBrusk, 0 },
};
const DialogueLineEntry kTopic225[] = {
	{ 1975, "PC", 0 }, { 1979, kBrusk, 0 }, { 1984, "PC", 0 }, { 1988, kBrusk, 0 }, { 1994, "PC", 0 }, { 1998, kBrusk, 0 },
};
const DialogueLineEntry kTopic227[] = {
	{ 2006, "PC", 0 }, { 2010, kBrusk, 0 }, { 2015, "PC", 0 }, { 2019, kBrusk, 0 }, { 2024, "PC", 4 }, { 2028, kBrusk, 0 },
};
// Here a and b are not answers but two halves of one reply, split so that a movie can play between
// them.
const DialogueLineEntry kTopic230a[] = { { 2044, "PC", 0 }, { 2049, kBrusk, 0 }, { 2053, "PC", 0 }, { 2057, kBrusk, 0 } };
const DialogueLineEntry kTopic230b[] = {
	{ 2066, kBrusk, 0 }, { 2070, "PC", 0 }, { 2074, kBrusk, 0 }, { 2078, "PC", 0 }, { 2084, kBrusk, 0 },
};
const DialogueLineEntry kTopic233[] = {
	{ 2093, "PC", 0 }, { 2097, kBrusk, 0 }, { 2101, "PC", 0 }, { 2105, kBrusk, 0 },
	{ 2109, "PC", 4 }, { 2114, kBrusk, 0 }, { 2120, kBrusk, 0 }, { 2124, kBrusk, 0 },
};
const DialogueLineEntry kTopic235[] = {
	{ 2147, "PC", 0 }, { 2151, kBrusk, 0 }, { 2155, "PC", 0 }, { 2159, kBrusk, 0 }, { 2163, "PC", 0 }, { 2167, kBrusk, 0 },
};
const DialogueLineEntry kTopic237[] = {
	{ 2177, "PC", 0 }, { 2181, kBrusk, 0 }, { 2186, "PC", 0 }, { 2191, kBrusk, 0 }, { 2196, "PC", 0 }, { 2200, kBrusk, 0 },
};
const DialogueLineEntry kTopic238[] = {
	{ 2208, kBrusk, 0 }, { 2213, "PC", 0 }, { 2217, kBrusk, 0 }, { 2223, "PC", 0 }, { 2227, kBrusk, 0 },
};
const DialogueLineEntry kTopic241[] = {
	{ 2239, kBrusk, 0 }, { 2245, "PC", 0 }, { 2249, kBrusk, 0 }, { 2255, "PC", 0 }, { 2259, kBrusk, 0 },
};

// Different keywords that share one reply: 216 and 217 both play kTopic216. The reply table is
// named after the first id of its group.
const int kTopics216[] = { 216, 217 };
const int kTopics219[] = { 219, 220 };
const int kTopics238[] = { 238, 239, 240 };

const EvidenceGroup kTradedPhotos[] = { kEvidenceCorpsePhoto, kEvidencePhotoOfTwo };

Common::Error ok() {
	return Common::Error(Common::kNoError);
}

Common::Error line(const DialogueRuntime &runtime, int lineId) {
	return runtime.playDialogueLine(lineId, kBrusk);
}

// Taken out of the inventory whether or not it is there.
void hidePresentedObject(const DialogueRuntime &runtime, const Common::String &object) {
	runtime.startupScript().setRuntimeObjectVisible("INVENTORY", object, false);
}

// The same day as the last meeting: the shot movie in the first days, a line afterwards.
Common::Error returnVisit(const DialogueRuntime &runtime, int today) {
	// Day 5 still gets the movie; day 6 is the first to get the line.
	if (today <= 5)
		return runtime.playDialogueFst(kReturnMovie);
	return line(runtime, 2274);
}

// A photo for one of his objects: the photo's line, then the trade menu.
Common::Error tradePhoto(const DialogueRuntime &runtime, const Common::String &object, int offerLine, int menu,
                         const char *gift) {
	QUORVAINE_DIALOGUE_TRY(line(runtime, offerLine));
	int choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(menu, choice));
	// Answer 1 completes the swap before the closing line plays, so an early exit from that line
	// cannot leave the trade half done. Answer 2 gets a line and any other answer gets silence; in
	// both cases the photo stays with the player and no gift is given.
	if (choice == 1) {
		runtime.startupScript().addRuntimeObjectToInventory(gift);
		hidePresentedObject(runtime, object);
		return line(runtime, 2654);
	}
	if (choice == 2)
		return line(runtime, 2658);
	return ok();
}

} // End of anonymous namespace

// A fresh struct brings back every starting value at once: first meeting pending, no meeting day
// valid, all remarks unmade, empty topic text and entry -1. A field added to the struct needs a
// default there to be covered.
void BruskDialogueHandler::resetState() {
	state = BruskRoomDialogueState();
}

// The order of these calls is the layout of the saved data, for loading as well as saving. Moving
// a field, or changing kRemarkCount, shifts everything after it.
void BruskDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeetingPending);
	syncDialogueBool(s, state.met);
	syncDialogueBool(s, state.laterTalkDone);
	syncDialogueBool(s, state.laterTalkPending);
	syncDialogueInt(s, state.meetingDay);
	for (uint i = 0; i < kRemarkCount; i++)
		syncDialogueBool(s, state.remarkMade[i]);
	syncDialogueString(s, state.topicText);
	syncDialogueInt(s, state.topicEntry);
}

// Picks one greeting from the stored meeting day and the two later-talk flags. spoke is set only
// by a first meeting and must come in as false; the caller uses it to hold the story remarks back
// until another click.
Common::Error BruskDialogueHandler::greet(const DialogueRuntime &runtime, const DialogueTopicBuffer &topics, int today,
                                          bool &spoke) {
	if (state.firstMeetingPending) {
		// The meeting is recorded before anything plays, so leaving in the middle of the lines
		// still counts as having met him and the introduction does not start again.
		state.meetingDay = today;
		state.met = true;
		state.laterTalkPending = true;
		state.firstMeetingPending = false;
		spoke = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 1795));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(199, choice));
		if (choice >= 1 && choice <= 3) {
			static const int kAnswers[] = { 1807, 1813, 1820 };
			QUORVAINE_DIALOGUE_TRY(line(runtime, kAnswers[choice - 1]));
			topics.assign(199 + choice);
		}
	}

	if (spoke || (state.met && state.meetingDay == today)) {
		// After a first meeting nothing more is said here.
		if (spoke)
			return ok();
		// A second click on the day of the last meeting arms the later talk again. Met on day 1,
		// he gives that talk on day 2; clicked once more on day 2 he gives it again on day 3, but
		// without that extra click day 3 is just a return visit.
		state.laterTalkPending = true;
		return returnVisit(runtime, today);
	}
	if (state.laterTalkPending) {
		// Moving meetingDay to today makes further clicks on this day take the same-day branch
		// above.
		state.meetingDay = today;
		state.met = true;
		state.laterTalkPending = false;
		state.laterTalkDone = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2293));
		// From day 4 on the talk is this one line; the menu and its two longer exchanges belong to
		// days up to 3.
		if (today > 3)
			return ok();
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(203, choice));
		if (choice == 1)
			return playSequence(runtime, kLaterTalk1);
		if (choice == 2)
			return playSequence(runtime, kLaterTalk2);
		return ok();
	}
	// Another day with no talk armed. meetingDay is left as it was, so this branch does not count
	// as a new meeting.
	if (state.laterTalkDone)
		return returnVisit(runtime, today);
	return ok();
}

// The checks are independent rather than a chain, so several events that happened since the last
// click are all remarked on in one go, in this fixed order. Each has its own slot in remarkMade,
// and the slot numbers are part of the saved state.
Common::Error BruskDialogueHandler::tellRemarks(const DialogueRuntime &runtime, DialogueSharedState &shared) {
	const Script &script = runtime.startupScript();
	int choice = 0;

	if (takeStoryEvent(script, rosaMidgamePlayedFlag(script), state.remarkMade[0])) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2348));
		// Cleared before every menu in this method, so that an answer given to an earlier menu
		// cannot be taken for an answer to this one.
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(204, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMidgame204a));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 2372));
		else if (choice == 3)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 2376));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2383));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(205, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMidgame205a));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kMidgame205b));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2417));
	}
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.remarkMade[1]))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kStationFire));
	if (takeStoryEvent(script, "BUSTED_ONCE", state.remarkMade[2])) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2481));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(206, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBusted206a));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBusted206b));
	}
	if (takeStoryEvent(script, "SIBBA_KIDNAPED", state.remarkMade[3])) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2517));
		// The player's reply is added only if the kidnapping was already heard of, as recorded in
		// the state shared between characters.
		if (sharedFlag(shared, kSharedSibbaKidnappingHeard))
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2522, "PC", 3));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnapped));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(207, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kKidnapped207a));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 2561));
	}
	if (takeStoryEvent(script, "SIBBA_FOUND_ALIVE", state.remarkMade[4]))
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2571));
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.remarkMade[5])) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 2581));
		choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(208, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 2592));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFoundDead208b));
	}
	return ok();
}

// Answers one keyword. The chain below takes the first match, so the order of its tests matters if
// a keyword fits more than one entry. Branches that assign no topics leave the previous list
// standing for the next menu. ended becomes true only for the farewell, which tells the caller to
// stop its loop.
Common::Error BruskDialogueHandler::answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
                                                  const Common::String &keyword, const DialogueTopicBuffer &topics,
                                                  bool european, bool &ended) {
	Script &script = runtime.startupScript();
	ended = false;

	// The European release lets three keywords advance the story; they do not answer anything
	// by themselves, so the table below still runs.
	if (european) {
		if (runtime.matchesResponseLine(keyword, 210))
			script.setRuntimeFlagValue("GOT_REMAINS_FOR_LODGE", true);
		if (runtime.matchesResponseLine(keyword, 211)) {
			script.setRuntimeFlagValue("GIVEN_PAPER_TODAY", true);
			script.addRuntimeObjectToInventory("COMPLETED_LODGE_APPLICATION");
		}
		// This keyword changes much at once: application and quest flags, two unlocked remarks in
		// the shared state, the day flags and three objects. The day flags move after
		// handleDialogue() has read the day, so a meetingDay stored earlier in this click keeps
		// the old value.
		if (runtime.matchesResponseLine(keyword, 212)) {
			script.setRuntimeFlagValue("GIVEN_PAPER_TODAY", true);
			script.setRuntimeFlagValue("JUST_GOT_MANHOLE_KEY", true);
			script.setRuntimeFlagValue("HAVE_COMPLETED_LODGE_APP", true);
			sharedFlag(shared, kSharedRosalindMeetingRemarkUnlocked) = true;
			sharedFlag(shared, kSharedRosalindTopicRemarkUnlocked) = true;
			script.setRuntimeFlagValue("QUEST_1", true);
			script.setRuntimeFlagValue("DAY_1", false);
			script.setRuntimeFlagValue("DAY_2", true);
			script.setRuntimeFlagValue("DAY_FLAG", true);
			script.addRuntimeObjectToInventory("MANKEY");
			script.addRuntimeObjectToInventory("ORALUBE");
			script.addRuntimeObjectToInventory("SHOVEL");
		}
	}

	// The opening topic sits under a different id in each release. In the European one 210 has
	// already served as a story keyword above, so it does not start this exchange and gets the
	// fallback line unless another entry matches it.
	if (runtime.matchesResponseLine(keyword, european ? 783 : 210)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopicFirst));
		// kTopicFirst is the one topic sequence that closes on another speaker, MOM, so Brusk's
		// portrait is put back before the next menu opens.
		runtime.setActiveSpeakerPortrait(kBrusk, 0);
		topics.assign(213);
	} else if (runtime.matchesResponseLine(keyword, 214)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic214));
		topics.assign(215);
	} else if (runtime.matchesAnyResponseLine(keyword, kTopics216, ARRAYSIZE(kTopics216))) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic216));
		topics.assign(218);
	} else if (runtime.matchesAnyResponseLine(keyword, kTopics219, ARRAYSIZE(kTopics219))) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic219));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(221, choice));
		// Any other answer adds no line and keeps the topics that were there before.
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1949, kBrusk, 0));
			topics.assign(222);
		} else if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1956, kBrusk, 0));
			topics.assign(223);
		}
	} else if (runtime.matchesResponseLine(keyword, 224)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(1965, kBrusk, 0));
	} else if (runtime.matchesResponseLine(keyword, 225)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic225));
		topics.assign(226);
	} else if (runtime.matchesResponseLine(keyword, 227)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic227));
		topics.assign(228);
	} else if (runtime.matchesResponseLine(keyword, 229)) {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2036, kBrusk, 0));
	} else if (runtime.matchesResponseLine(keyword, 230)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic230a));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C021.FST"));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic230b));
		topics.assign(232);
	} else if (runtime.matchesResponseLine(keyword, 233)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic233));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(234, choice));
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2134, kBrusk, 0));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2138, kBrusk, 0));
	} else if (runtime.matchesResponseLine(keyword, 235)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic235));
		topics.assign(236);
	} else if (runtime.matchesResponseLine(keyword, 237)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic237));
	} else if (runtime.matchesAnyResponseLine(keyword, kTopics238, ARRAYSIZE(kTopics238))) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic238));
	} else if (runtime.matchesResponseLine(keyword, 241)) {
		// Shared with the butcher, who sets the same flag for his keywords 627 and 628. It is set
		// before the lines, so the question counts as asked even if playback stops early.
		sharedFlag(shared, kSharedCommonTopicAsked) = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic241));
	} else if (runtime.matchesResponseLine(keyword, 242)) {
		// Set before the line plays, so the caller leaves the loop with this line's result whether
		// it succeeded or failed.
		ended = true;
		return runtime.playDialogueLineWithVariant(2268, kBrusk, 0);
	} else {
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(2610, kBrusk, 0));
	}
	return ok();
}

Common::Error BruskDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                   DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	const bool european = runtime.engine().isEuropeanRelease();
	const int today = script.getCurrentStoryDayIndex();
	// Every conversation starts with an empty topic list.
	const DialogueTopicBuffer topics(runtime, state.topicText, state.topicEntry, "Brusk topic buffer");
	// Clearing through the buffer also wipes whatever topic text a loaded game or the last click
	// left in state.
	topics.clear();

	if (!presentedObject.empty()) {
		// The evidence is marked as shown before the trade menu, so turning the trade down does
		// not undo it. Both trades end the click without reaching the keyword loop.
		const EvidenceGroup group = findEvidenceGroup(script, presentedObject, kTradedPhotos, ARRAYSIZE(kTradedPhotos));
		markEvidenceShown(script, shared, group);
		if (group == kEvidenceCorpsePhoto)
			return tradePhoto(runtime, presentedObject, 2622, 197, "BRACKEL");
		if (group == kEvidencePhotoOfTwo)
			return tradePhoto(runtime, presentedObject, 2643, 198, "ROBOT");
		return line(runtime, 2616);
	}

	bool spoke = false;
	QUORVAINE_DIALOGUE_TRY(greet(runtime, topics, today, spoke));
	if (!spoke)
		QUORVAINE_DIALOGUE_TRY(tellRemarks(runtime, shared));

	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false result ends the conversation, and error carries the outcome to return, be it a
		// normal end or a failure.
		if (!chooseKeyword(runtime, state.topicText, state.topicEntry, keyword, error))
			return error;
		bool ended = false;
		const Common::Error e = answerKeyword(runtime, shared, keyword, topics, european, ended);
		// A failure has to leave the loop too; otherwise the menu would open again after an answer
		// that could not be played.
		if (ended || dialogueFailed(e))
			return e;
	}
}

// The handler is allocated here and not kept, so the caller takes ownership.
NpcDialogueHandler *createBruskDialogueHandler() {
	return new BruskDialogueHandler();
}

} // End of namespace Quorvaine
