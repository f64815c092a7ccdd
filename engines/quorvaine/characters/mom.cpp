/*
 * Answers a presented object with one evidence reply, or else runs a conversation in three stages:
 * a greeting, comments on story events, and a keyword loop that lasts until a farewell, a closing
 * topic, an error or the end of keyword choice. The stages share one topic buffer, so a later
 * assignment replaces the list that an earlier stage chose. Keywords are looked up in a constant
 * table of response ids, lines and next topic lists, with a kind for answers that need code.
 * Once-only marks live in the saved state, while facts such as having met her go into the shared
 * dialogue state.
 */
#include "quorvaine/characters/mom.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "MOM";

// Expands to two initializers, a pointer and its element count, so one use fills two neighbouring
// fields of a row. The argument must be a real array: ARRAYSIZE cannot measure a pointer.
#define SEQ(a) a, ARRAYSIZE(a)

// ---- evidence ----
const DialogueLineEntry kLedgers[] = {
	{ 8992, "MOM", 2 }, { 8998, "PC", 2 }, { 9003, "MOM", 1 }, { 9009, "PC", 0 }, { 9013, "MOM", 1 }
};
const DialogueLineEntry kCorpsePhoto[] = { { 9019, "PC", 0 }, { 9023, "MOM", 1 }, { 9028, "PC", 0 }, { 9032, "MOM", 0 } };
const DialogueLineEntry kPhotoOfTwo[] = { { 9116, "MOM", 2 }, { 9120, "PC", 0 }, { 9125, "MOM", 0 } };

// ---- greeting ----
const DialogueLineEntry kIntroduction[] = {
	{ 7639, "MOM", 1 }, { 7644, "PC", 0 }, { 7648, "MOM", 2 }, { 7652, "PC", 2 }, { 7656, "MOM", 0 }, { 7661, "PC", 0 },
	{ 7665, "MOM", 1 }, { 7669, "PC", 2 }, { 7674, "MOM", 0 }, { 7684, "MOM", 0 }, { 7773, "PC", 0 }, { 7777, "MOM", 2 },
	{ 7782, "PC", 0 }, { 7787, "MOM", 3 }, { 7791, "PC", 2 }, { 7795, "MOM", 0 }
};

// ---- story-event comments ----
const DialogueLineEntry kRosaBeforeMovie[] = { { 8282, "MOM", 3 }, { 8286, "MOM", 1 } };
// Kept apart from the lines before it because movie C009.FST plays between the two tables.
const DialogueLineEntry kRosaAfterMovie[] = { { 8291, "PC", 3 }, { 8296, "MOM", 1 }, { 8301, "PC", 2 }, { 8305, "MOM", 0 } };
const DialogueLineEntry kTvStationOpening[] = { { 8736, "MOM", 2 }, { 8741, "PC", 0 }, { 8746, "MOM", 2 } };
// The station comment is cut into pieces where something other than speech happens: the
// BABY_SCREAM action comes between 8766 and 8782, and movie C010.FST between 8782 and 8818.
// Joining the tables would lose those points.
const DialogueLineEntry kTvStationScream[] = { { 8766, "MOM", 3 } };
const DialogueLineEntry kTvStationBeforeMovie[] = { { 8782, "MOM", 0 } };
// The ids do not rise steadily here (8818 stands before 8791), so sorting the table by id would
// change the order in which the lines are handed over for playback.
const DialogueLineEntry kTvStationAfterMovie[] = {
	{ 8818, "MOM", 1 }, { 8791, "MOM", 2 }, { 8822, "PC", 4 }, { 8827, "MOM", 1 },
	{ 8834, "PC", 3 }, { 8838, "MOM", 0 }, { 8842, "MOM", 2 }, { 8851, "MOM", 0 }
};
const DialogueLineEntry kBarberPole[] = { { 9211, "MOM", 1 }, { 9217, "MOM", 1 }, { 9229, "MOM", 2 } };
const DialogueLineEntry kClothShort[] = { { 9238, "MOM", 1 } };
const DialogueLineEntry kClothLong[] = { { 9248, "MOM", 1 }, { 9256, "PC", 0 }, { 9260, "MOM", 0 } };
const DialogueLineEntry kJailEscape[] = { { 9365, "MOM", 0 }, { 9371, "PC", 0 }, { 9375, "MOM", 0 } };
const DialogueLineEntry kKidnapChoice2[] = {
	{ 9448, "MOM", 0 }, { 9453, "MOM", 2 }, { 9459, "PC", 0 }, { 9463, "MOM", 2 }, { 9469, "PC", 0 }, { 9473, "MOM", 1 }
};
const DialogueLineEntry kFoundAlive[] = {
	{ 9477, "MOM", 0 }, { 9481, "PC", 0 }, { 9485, "MOM", 2 }, { 9489, "PC", 2 },
	{ 9493, "MOM", 2 }, { 9497, "PC", 2 }, { 9501, "MOM", 2 }
};
// This table and the next are alternatives for choice 1 of menu 270. Both open with 9514 and then
// part: 9539 follows when Rosalind's midgame scene has played, 9518 when it has not.
const DialogueLineEntry kFoundAliveAfterRosa[] = {
	{ 9514, "MOM", 2 }, { 9539, "MOM", 2 }, { 9545, "PC", 0 }, { 9549, "MOM", 2 }, { 9554, "PC", 2 }, { 9559, "MOM", 2 }
};
const DialogueLineEntry kFoundAliveBeforeRosa[] = { { 9514, "MOM", 2 }, { 9518, "MOM", 2 }, { 9524, "PC", 0 }, { 9528, "MOM", 2 } };
const DialogueLineEntry kQuillanGone[] = { { 9799, "MOM", 2 }, { 9803, "PC", 0 }, { 9807, "MOM", 3 } };
const DialogueLineEntry kTobbleAttacked[] = { { 9817, "MOM", 2 }, { 9823, "PC", 2 }, { 9827, "MOM", 0 } };
const DialogueLineEntry kRosalindDead[] = { { 8572, "MOM", 3 }, { 8576, "PC", 0 }, { 8580, "MOM", 2 } };
const DialogueLineEntry kDayFive[] = { { 8589, "MOM", 1 }, { 8594, "PC", 0 }, { 8599, "MOM", 1 } };
const DialogueLineEntry kDaySix[] = { { 8872, "MOM", 3 }, { 8881, "MOM", 3 } };

// ---- keyword topics ----
const DialogueLineEntry kTopic278[] = {
	{ 7704, "PC", 0 }, { 7709, "MOM", 1 }, { 7713, "PC", 0 }, { 7717, "MOM", 0 }, { 7721, "PC", 0 },
	{ 7725, "MOM", 0 }, { 7729, "PC", 0 }, { 7733, "MOM", 1 }, { 7738, "PC", 0 }, { 7742, "MOM", 0 }
};
const DialogueLineEntry kTopic281[] = { { 7751, "PC", 0 }, { 7755, "MOM", 0 }, { 7759, "PC", 0 }, { 7763, "MOM", 0 }, { 8089, "MOM", 2 } };
// Topic 285 is split in three because movie C008A.FST plays after the first part and the
// BABY_GURGLE action runs after the second.
const DialogueLineEntry kTopic285a[] = { { 7804, "PC", 4 }, { 7808, "MOM", 2 } };
const DialogueLineEntry kTopic285b[] = { { 7822, "MOM", 2 }, { 7828, "PC", 2 } };
const DialogueLineEntry kTopic285c[] = { { 7837, "MOM", 3 }, { 7843, "MOM", 3 } };
const DialogueLineEntry kTopic289[] = { { 7872, "PC", 0 }, { 7876, "MOM", 2 }, { 7881, "PC", 0 }, { 7885, "MOM", 2 } };
const DialogueLineEntry kTopic291[] = { { 7895, "PC", 0 }, { 7899, "MOM", 2 }, { 7905, "PC", 0 }, { 7909, "MOM", 2 } };
const DialogueLineEntry kTopic293[] = { { 7918, "PC", 2 }, { 7922, "MOM", 0 } };
const DialogueLineEntry kTopic299[] = {
	{ 7933, "PC", 0 }, { 7937, "MOM", 0 }, { 7943, "PC", 0 }, { 7947, "MOM", 0 }, { 8909, "PC", 2 }, { 8913, "MOM", 0 }
};
const DialogueLineEntry kTopic301[] = {
	{ 7956, "PC", 0 }, { 7960, "MOM", 0 }, { 7965, "PC", 0 }, { 7969, "MOM", 0 },
	{ 7976, "PC", 0 }, { 7980, "MOM", 2 }, { 7985, "PC", 2 }, { 7989, "MOM", 2 }
};
const DialogueLineEntry kTopic303[] = { { 8001, "PC", 4 }, { 8005, "MOM", 3 }, { 8011, "PC", 0 }, { 8015, "MOM", 2 } };
const DialogueLineEntry kTopic305[] = { { 8024, "PC", 0 }, { 8028, "MOM", 0 }, { 8035, "PC", 0 }, { 8040, "MOM", 0 } };
const DialogueLineEntry kTopic309[] = { { 8049, "PC", 0 }, { 8053, "MOM", 2 } };
const DialogueLineEntry kTopic311[] = { { 8063, "PC", 2 }, { 8068, "MOM", 3 }, { 8074, "PC", 2 }, { 8078, "MOM", 2 } };
const DialogueLineEntry kTopic314[] = { { 8099, "MOM", 0 } };
const DialogueLineEntry kTopic316[] = { { 8111, "PC", 4 }, { 8116, "MOM", 0 }, { 8121, "PC", 2 }, { 8125, "MOM", 0 } };
const DialogueLineEntry kTopic319[] = { { 8136, "PC", 0 }, { 8140, "MOM", 0 } };
// Played after kTopic319 and not in place of it, when HEARD_DAD_MOAN is set.
const DialogueLineEntry kTopic319Moan[] = { { 8147, "PC", 0 }, { 8152, "MOM", 0 } };
// Replaces the whole of topic 321, its menu included, once Rosalind's midgame scene has played.
const DialogueLineEntry kTopic321Late[] = { { 8532, "PC", 0 }, { 8538, "MOM", 0 } };
const DialogueLineEntry kTopic321[] = { { 8161, "PC", 0 }, { 8165, "MOM", 1 }, { 8171, "PC", 0 }, { 8175, "MOM", 1 } };
const DialogueLineEntry kTopic321Choice2[] = { { 8197, "MOM", 2 }, { 8202, "PC", 0 }, { 8206, "MOM", 0 } };
const DialogueLineEntry kTopic325[] = {
	{ 8215, "PC", 0 }, { 8219, "MOM", 1 }, { 8224, "PC", 0 }, { 8228, "MOM", 0 }, { 8233, "PC", 0 },
	{ 8237, "MOM", 0 }, { 8548, "PC", 0 }, { 8552, "MOM", 1 }, { 8557, "PC", 0 }, { 8561, "MOM", 0 }
};
const DialogueLineEntry kTopic330[] = { { 8246, "MOM", 0 }, { 8250, "PC", 0 }, { 8254, "MOM", 2 } };
const DialogueLineEntry kTopic331Choice1[] = { { 8339, "MOM", 0 } };
const DialogueLineEntry kTopic331Choice2[] = { { 8343, "MOM", 0 } };
const DialogueLineEntry kTopic331Second[] = { { 8348, "MOM", 1 } };
const DialogueLineEntry kTopic331Deeper[] = { { 8358, "MOM", 1 }, { 8363, "PC", 3 }, { 8368, "MOM", 2 } };
const DialogueLineEntry kTopic331DeeperChoice1[] = { { 8379, "MOM", 2 }, { 8383, "PC", 2 }, { 8388, "MOM", 1 } };
const DialogueLineEntry kTopic331DeeperChoice2[] = { { 8398, "MOM", 1 } };
const DialogueLineEntry kTopic331Other[] = {
	{ 8405, "MOM", 0 }, { 8410, "PC", 4 }, { 8415, "MOM", 0 }, { 8419, "PC", 3 }, { 8424, "MOM", 1 }
};
const DialogueLineEntry kTopic337[] = { { 8439, "PC", 0 }, { 8443, "MOM", 0 } };
const DialogueLineEntry kTopic337Choice1[] = { { 8454, "MOM", 0 }, { 8458, "PC", 0 }, { 8462, "MOM", 0 } };
const DialogueLineEntry kTopic337Choice2[] = { { 8468, "MOM", 1 }, { 8473, "PC", 0 }, { 8477, "MOM", 1 } };
const DialogueLineEntry kTopic341[] = { { 8485, "MOM", 1 }, { 8490, "PC", 0 }, { 8494, "MOM", 1 }, { 8500, "PC", 0 }, { 8504, "MOM", 1 } };
const DialogueLineEntry kTopic342[] = { { 8514, "MOM", 0 }, { 8519, "PC", 0 }, { 8523, "MOM", 0 } };
// Topic 347 has two answers. This one is used when the shared state says Quillan's keyword topic
// was heard, and the slashes table can follow it; otherwise kTopic347 plays alone.
const DialogueLineEntry kTopic347Heard[] = {
	{ 8611, "PC", 0 }, { 8616, "MOM", 1 }, { 8621, "PC", 0 }, { 8626, "MOM", 0 }, { 8631, "PC", 0 }, { 8636, "MOM", 1 }
};
const DialogueLineEntry kTopic347Slashes[] = { { 8644, "PC", 0 }, { 8650, "MOM", 2 }, { 8655, "PC", 0 }, { 8659, "MOM", 2 } };
const DialogueLineEntry kTopic347[] = { { 8669, "PC", 0 }, { 8674, "MOM", 0 } };
const DialogueLineEntry kTopic352[] = { { 8714, "PC", 0 }, { 8718, "MOM", 0 }, { 8722, "PC", 0 }, { 8726, "MOM", 0 } };
const DialogueLineEntry kTopic354[] = { { 8862, "MOM", 0 } };
const DialogueLineEntry kTopic365[] = { { 9878, "MOM", 0 }, { 9879, "MOM", 0 } };
const DialogueLineEntry kTopic368[] = { { 9916, "MOM", 2 } };

// How a keyword row is answered beyond its plain lines.
enum MomTopicKind {
	// Plays the row's own lines, or nothing when the row has none, as with 369.
	kPlain,
	kBabyMovies,    // 285: two movies around the baby's gurgle
	kWaspTopic,     // 289: records that the wasp woman's topic was heard, after the lines
	kDadTopic,      // 319: records the topic about Dad first; more when Dad was heard moaning
	kCommonTopic,   // 321
	kMidgameTopic,  // 331/332: only after Rosalind's midgame scene
	kMenuTopic,     // 337/338
	kDayFiveTopic,  // 347: only on story day 5
	kClosingTopic   // 366: ends the conversation with the farewell
};

// One answer in the keyword table. A row owns nothing: its pointers refer to the constant arrays
// above, which last as long as the program.
struct MomTopicRow {
	// Response line ids that lead to this row; a keyword that matches one of them is enough.
	const int *ids;
	uint idCount;
	MomTopicKind kind;
	// Read for the plain and wasp kinds. The other kinds name their tables in the switch of
	// runKeywordLoop, so their rows hold null and 0 here.
	const DialogueLineEntry *lines;
	uint lineCount;
	int nextTopic; // -1: the topic list stays
};

// The ids sit in named arrays because SEQ needs an array to measure. Where an array holds several
// ids, as k293 does with four, they all share one answer.
const int k278[] = { 278 };
const int k281[] = { 281 };
const int k285[] = { 285 };
const int k289[] = { 289 };
const int k291[] = { 291 };
const int k293[] = { 293, 294, 295, 296 };
const int k299[] = { 299 };
const int k301[] = { 301 };
const int k303[] = { 303 };
const int k305[] = { 305, 306, 307 };
const int k309[] = { 309 };
const int k311[] = { 311 };
const int k314[] = { 314 };
const int k316[] = { 316 };
const int k319[] = { 319 };
const int k321[] = { 321 };
const int k325[] = { 325, 326, 327 };
const int k330[] = { 330 };
const int k331[] = { 331, 332 };
const int k337[] = { 337, 338 };
const int k341[] = { 341 };
const int k342[] = { 342 };
const int k347[] = { 347 };
const int k352[] = { 352, 353 };
const int k354[] = { 354, 355 };
const int k365[] = { 365 };
const int k366[] = { 366 };
const int k368[] = { 368 };
const int k369[] = { 369 };

// Scanned from the top, and the first row that matches wins, so order matters if two rows could
// match the same keyword. After expansion the row for k293 reads: k293, 4, kPlain, kTopic293, 2,
// 298, which means four ids, two lines, then topic list 298.
const MomTopicRow kTopicRows[] = {
	{ SEQ(k278), kPlain, SEQ(kTopic278), 280 },
	{ SEQ(k281), kPlain, SEQ(kTopic281), 282 },
	{ SEQ(k285), kBabyMovies, nullptr, 0, 288 },
	{ SEQ(k289), kWaspTopic, SEQ(kTopic289), 290 },
	{ SEQ(k291), kPlain, SEQ(kTopic291), 292 },
	{ SEQ(k293), kPlain, SEQ(kTopic293), 298 },
	{ SEQ(k299), kPlain, SEQ(kTopic299), 300 },
	{ SEQ(k301), kPlain, SEQ(kTopic301), 302 },
	{ SEQ(k303), kPlain, SEQ(kTopic303), 304 },
	{ SEQ(k305), kPlain, SEQ(kTopic305), 308 },
	{ SEQ(k309), kPlain, SEQ(kTopic309), 310 },
	{ SEQ(k311), kPlain, SEQ(kTopic311), -1 },
	{ SEQ(k314), kPlain, SEQ(kTopic314), 315 },
	{ SEQ(k316), kPlain, SEQ(kTopic316), 318 },
	{ SEQ(k319), kDadTopic, nullptr, 0, 320 },
	{ SEQ(k321), kCommonTopic, nullptr, 0, -1 },
	{ SEQ(k325), kPlain, SEQ(kTopic325), 328 },
	{ SEQ(k330), kPlain, SEQ(kTopic330), -1 },
	{ SEQ(k331), kMidgameTopic, nullptr, 0, 336 },
	{ SEQ(k337), kMenuTopic, nullptr, 0, -1 },
	{ SEQ(k341), kPlain, SEQ(kTopic341), -1 },
	{ SEQ(k342), kPlain, SEQ(kTopic342), -1 },
	{ SEQ(k347), kDayFiveTopic, nullptr, 0, -1 },
	{ SEQ(k352), kPlain, SEQ(kTopic352), -1 },
	{ SEQ(k354), kPlain, SEQ(kTopic354), -1 },
	{ SEQ(k365), kPlain, SEQ(kTopic365), -1 },
	{ SEQ(k366), kClosingTopic, nullptr, 0, -1 },
	{ SEQ(k368), kPlain, SEQ(kTopic368), -1 },
	{ SEQ(k369), kPlain, nullptr, 0, -1 },
};

#undef SEQ

// Dead, marked for death or transformation, or unknown to the town script.
bool isGone(const Script &script, const char *npc) {
	// The script's test is true for a character who is still unharmed, so it is negated here.
	// playMomFarewell calls the script's test directly, with the opposite sense.
	return !script.isNamedNpcDeathTypeClear(npc);
}

Common::Error line(const DialogueRuntime &runtime, int id, const char *speaker, int variant) {
	return runtime.playDialogueLineWithVariant(id, speaker, variant);
}

// Runs a response menu and plays the lines of choice 1 or 2 (a null table plays nothing).
Common::Error runMenu(const DialogueRuntime &runtime, int menu, const DialogueLineEntry *first, uint firstCount,
                      const DialogueLineEntry *second, uint secondCount, int &choice) {
	// Cleared first so that a value from an earlier menu cannot linger, since callers pass the
	// same variable to several menus. The result stays with the caller, which may act on it
	// further: topic 337 moves to list 340 when it comes back as 2.
	choice = 0;
	QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(menu, choice));
	if (choice == 1 && first)
		return runtime.playDialogueEntrySequence(first, firstCount);
	if (choice == 2 && second)
		return runtime.playDialogueEntrySequence(second, secondCount);
	// Other choices, 0 among them, play nothing and count as success, so the caller carries on
	// with its next step.
	return Common::Error(Common::kNoError);
}

// Takes both counts from the array types, so callers cannot pass a wrong length. Because it binds
// to arrays, a null table has to go to the pointer overload instead.
template<uint N, uint M>
Common::Error runMenu(const DialogueRuntime &runtime, int menu, const DialogueLineEntry (&first)[N],
                      const DialogueLineEntry (&second)[M], int &choice) {
	return runMenu(runtime, menu, first, N, second, M, choice);
}

} // End of anonymous namespace

void MomDialogueHandler::syncState(Common::Serializer &s) {
	// The order of these calls is the layout of the saved data, for loading and saving alike.
	// Moving, inserting or removing one shifts the fields after it, and saves written with the
	// former order would then load into the wrong marks.
	syncDialogueBool(s, state.firstMeeting);
	syncDialogueBool(s, state.sameDayGreetingEnabled);
	syncDialogueBool(s, state.laterGreetingEnabled);
	// The one integer among the marks: the story day of the introduction, which playGreeting
	// compares with the current day.
	syncDialogueInt(s, state.firstMeetingDay);
	syncDialogueBool(s, state.rosaMidgameCommentPlayed);
	syncDialogueBool(s, state.dinerFireSibbaMissingCommentPlayed);
	syncDialogueBool(s, state.tvStationCommentPlayed);
	syncDialogueBool(s, state.pibbleScratchedCommentPlayed);
	syncDialogueBool(s, state.barberPoleCommentPlayed);
	syncDialogueBool(s, state.clothTakenCommentPlayed);
	syncDialogueBool(s, state.dinerFireSibbaAliveCommentPlayed);
	syncDialogueBool(s, state.jailEscapeCommentPlayed);
	syncDialogueBool(s, state.sibbaKidnapCommentPlayed);
	syncDialogueBool(s, state.sibbaFoundAliveCommentPlayed);
	syncDialogueBool(s, state.sibbaFoundDeadCommentPlayed);
	syncDialogueBool(s, state.butcherDeathCommentPlayed);
	syncDialogueBool(s, state.quillanDeathCommentPlayed);
	syncDialogueBool(s, state.waspWomanDeathCommentPlayed);
	syncDialogueBool(s, state.rosalindDeathCommentPlayed);
	syncDialogueBool(s, state.dayFiveCommentPlayed);
	syncDialogueBool(s, state.daySixCommentPlayed);
}

bool MomDialogueHandler::hasVisibleInventoryObject(const Script &script, const char *name) {
	return carriesVisibleObject(script, name);
}

// Maps a presented object to an evidence group and plays that group's reply. Unlike the other
// stages it does not touch the topic buffer or the comment marks.
Common::Error MomDialogueHandler::playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
                                               DialogueSharedState &shared) {
	// The groups offered to takeEvidence, in order. A new group needs an entry here as well as a
	// case below; without the case it would get the default reply.
	static const EvidenceGroup kOrder[] = { kEvidenceBlackmail, kEvidenceLedgers, kEvidenceCorpsePhoto,
		                                    kEvidencePhotoOfTwo, kEvidenceDeed };
	switch (takeEvidence(runtime.startupScript(), shared, presentedObject, kOrder, ARRAYSIZE(kOrder))) {
	case kEvidenceBlackmail:
		return line(runtime, 8983, kSpeaker, 1);
	case kEvidenceLedgers:
		return playSequence(runtime, kLedgers);
	case kEvidenceCorpsePhoto:
		return playSequence(runtime, kCorpsePhoto);
	case kEvidencePhotoOfTwo:
		return playSequence(runtime, kPhotoOfTwo);
	case kEvidenceDeed:
		return line(runtime, 9090, kSpeaker, 1);
	// An object that yields none of the groups above gets this general reply.
	default:
		return line(runtime, 9932, kSpeaker, 2);
	}
}

// Plays at most one of three greetings, tested from the most specific to the most general. If she
// was met on day 2, a second talk on day 2 gives 8263 and topic list 260, while a talk on day 3
// gives 8977 and leaves the topic buffer alone.
Common::Error MomDialogueHandler::playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
                                               const DialogueTopicBuffer &topics) {
	if (state.firstMeeting) {
		// The marks and the shared flag are written before the introduction plays, so an error
		// partway through does not make it start over in the next conversation. The topic list is
		// assigned only after the lines have succeeded.
		state.firstMeeting = false;
		state.sameDayGreetingEnabled = true;
		state.laterGreetingEnabled = true;
		state.firstMeetingDay = day;
		sharedFlag(shared, kSharedMomMet) = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kIntroduction));
		topics.assign(258);
	} else if (state.sameDayGreetingEnabled && state.firstMeetingDay == day) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 8263, kSpeaker, 0));
		topics.assign(260);
	} else if (state.laterGreetingEnabled) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 8977, kSpeaker, 1));
	}
	return Common::Error(Common::kNoError);
}

// Walks through the story events in a fixed order. The blocks are independent tests and not
// alternatives, so several comments can play in one conversation, and a playback error ends the
// walk with the later ones still unplayed.
Common::Error MomDialogueHandler::playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
                                                    const DialogueTopicBuffer &topics) {
	const Script &script = runtime.startupScript();
	// Fetches only the name of the flag. Its value is read afresh at each use below, in keeping
	// with the other conditions.
	const char *rosaFlag = rosaMidgamePlayedFlag(script);
	// Every condition is read when its row is reached: an action run by an earlier comment may
	// have changed the flags.
	const auto flag = [&script](const char *name) { return script.getFlagValue(name); };
	const auto vennraScene = [&shared]() { return sharedFlag(shared, kSharedVennraSuicideScenePlayed); };
	int choice = 0;

	if (takeStoryEvent(script, rosaFlag, state.rosaMidgameCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kRosaBeforeMovie));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C009.FST"));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kRosaAfterMovie));
		topics.assign(261);
	}
	// Written out by hand because takeStoryEvent is given a single flag name and this condition
	// joins three. The same goes for the other blocks that test and set their mark themselves;
	// they set it before the first line, so a failed line is not repeated.
	if (flag("DINER_BURNED") && (flag("SIBBA_KIDNAPED") || flag("SIBBA_FOUND_DEAD")) && !state.dinerFireSibbaMissingCommentPlayed) {
		state.dinerFireSibbaMissingCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9302, kSpeaker, 0));
		// The follow-up depends on the shared state at this moment. If the Vennra scene has not
		// played yet, the comment ends at 9302, and since its mark is already set, the follow-up
		// is not offered later.
		if (vennraScene()) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9309, kSpeaker, 1));
			static const DialogueLineEntry a[] = { { 9323, "MOM", 0 } }, b[] = { { 9327, "MOM", 1 } };
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 262, a, b, choice));
		}
	}
	if (takeStoryEvent(script, "BURNED_TV_STATION", state.tvStationCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStationOpening));
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(263, choice));
		// Only choice 1 adds a line; whatever is chosen, the scene goes on to the scream.
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(line(runtime, 8759, kSpeaker, 2));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStationScream));
		runtime.executeAndQueueAction("BABY_SCREAM");
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStationBeforeMovie));
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C010.FST"));
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTvStationAfterMovie));
	}
	if (takeStoryEvent(script, "SCRATCHED_PIBBLE", state.pibbleScratchedCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9203, kSpeaker, 1));
	if (takeStoryEvent(script, "BARBER_POLE_STOLEN", state.barberPoleCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBarberPole));
	if (takeStoryEvent(script, "BOLT_OF_CLOTH_TAKEN", state.clothTakenCommentPlayed)) {
		// The short version needs both men to be unharmed. If either one is gone, the longer
		// exchange plays instead.
		if (!isGone(script, "FIZZWICK") && !isGone(script, "FIREMAN2"))
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kClothShort));
		else
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kClothLong));
	}
	// Has its own mark, separate from the comment for a missing Sibba, so having heard that one
	// does not suppress this one.
	if (flag("DINER_BURNED") && flag("SIBBA_FOUND_ALIVE") && !state.dinerFireSibbaAliveCommentPlayed) {
		state.dinerFireSibbaAliveCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9268, kSpeaker, 0));
		if (vennraScene()) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9273, kSpeaker, 1));
			static const DialogueLineEntry a[] = { { 9288, "MOM", 0 } }, b[] = { { 9293, "MOM", 1 } };
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 265, a, b, choice));
		}
	}
	if (takeStoryEvent(script, "PC_ESCAPED_JAIL", state.jailEscapeCommentPlayed))
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kJailEscape));
	// Applies only while the outcome is open: as soon as Sibba has been found, dead or alive, the
	// kidnapping comment is passed over and one of the two blocks below takes its place.
	if (flag("SIBBA_KIDNAPED") && !flag("SIBBA_FOUND_DEAD") && !flag("SIBBA_FOUND_ALIVE") && !state.sibbaKidnapCommentPlayed) {
		state.sibbaKidnapCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9431, kSpeaker, 0));
		// Raised after 9431 has played, whereas the mark above is set before it. If that line
		// fails, the comment is used up but the shared state does not record the kidnapping as
		// heard.
		sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		static const DialogueLineEntry a[] = { { 9443, "MOM", 0 } };
		QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 269, a, kKidnapChoice2, choice));
	}
	if (takeStoryEvent(script, "SIBBA_FOUND_ALIVE", state.sibbaFoundAliveCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFoundAlive));
		static const DialogueLineEntry b[] = { { 9568, "MOM", 2 } };
		// Rosalind's midgame scene changes only the reply to choice 1; choice 2 leads to 9568
		// either way.
		if (flag(rosaFlag))
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 270, kFoundAliveAfterRosa, b, choice));
		else
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 270, kFoundAliveBeforeRosa, b, choice));
	}
	if (takeStoryEvent(script, "SIBBA_FOUND_DEAD", state.sibbaFoundDeadCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9590, kSpeaker, 0));
		// The player's answer depends on whether the purse is visibly carried: 9595 with it, 9600
		// without.
		QUORVAINE_DIALOGUE_TRY(line(runtime, hasVisibleInventoryObject(script, "S_PURSE") ? 9595 : 9600, "PC", 0));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9605, "PC", 3));
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9611, kSpeaker, 3));
		// Three more lines play through day 5. On day 5 the test holds and 9615, 9620 and 9624
		// follow; on day 6 they are skipped.
		if (day <= 5) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9615, kSpeaker, 3));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9620, "PC", 2));
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9624, kSpeaker, 1));
		}
		// Independent of the day test above, so the scene can end with this line on a late day
		// too. It needs both the fire and Vennra being gone.
		if (flag("DINER_BURNED") && isGone(script, "VENNRA"))
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9632, kSpeaker, 0));
	}
	// This condition has no story flag of its own; it asks for the character's fate. By the rule
	// of isGone, a butcher who is marked for death but not yet dead already brings the comment.
	if (isGone(script, "BUTCHER") && !state.butcherDeathCommentPlayed) {
		state.butcherDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9779, kSpeaker, 0));
	}
	if (isGone(script, "QUILLAN") && !state.quillanDeathCommentPlayed) {
		state.quillanDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kQuillanGone));
	}
	// Tobble's fate has no once-only mark: she comes back to it in every conversation.
	if (isGone(script, "TOBBLE")) {
		if (script.getFlagValue("TOBBLE_ATTACKED")) {
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTobbleAttacked));
		} else {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9836, kSpeaker, 0));
			static const DialogueLineEntry a[] = { { 9847, "MOM", 0 } };
			static const DialogueLineEntry b[] = { { 9851, "MOM", 2 }, { 9855, "MOM", 3 } };
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 273, a, b, choice));
		}
	}
	if (isGone(script, "WASP_WOMAN") && !state.waspWomanDeathCommentPlayed) {
		state.waspWomanDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(line(runtime, 9865, kSpeaker, 1));
	}
	// Left out when Rosalind's midgame scene has played, even though she is dead.
	if (script.getFlagValue("ROSALIND_IS_DEAD") && !flag(rosaFlag) && !state.rosalindDeathCommentPlayed) {
		state.rosalindDeathCommentPlayed = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kRosalindDead));
	}
	// The day comments test the day flags themselves, not the story day.
	if (takeStoryEvent(script, "DAY_5", state.dayFiveCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDayFive));
		static const DialogueLineEntry a[] = { { 8398, "MOM", 1 } }, b[] = { { 8705, "MOM", 0 } };
		QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 274, a, b, choice));
		topics.assign(275);
	}
	if (takeStoryEvent(script, "DAY_6", state.daySixCommentPlayed)) {
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kDaySix));
		// The last assignment of this pass wins. If the Rosalind, day 5 and day 6 comments all
		// play in one conversation, lists 261 and 275 are replaced and the keyword loop opens with
		// 276.
		topics.assign(276);
	}
	return Common::Error(Common::kNoError);
}

Common::Error MomDialogueHandler::playMomFarewell(DialogueRuntime &runtime) {
	const Script &script = runtime.startupScript();
	// Tested first, so while DAY_FLAG is clear Tobble's fate makes no difference to the farewell.
	if (!script.getFlagValue("DAY_FLAG"))
		return line(runtime, 9582, kSpeaker, 1);
	if (script.isNamedNpcDeathTypeClear("TOBBLE"))
		return line(runtime, 8273, kSpeaker, 1);
	// With DAY_FLAG set and Tobble gone, she lets the player leave without a word; this is a
	// normal end and not an error.
	return Common::Error(Common::kNoError);
}

// Repeats choose, look up, answer and change topics. The function returns when keyword choice
// stops, when the player says goodbye, after the closing topic, or when playback fails.
Common::Error MomDialogueHandler::runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
                                                 const DialogueTopicBuffer &topics) {
	Script &script = runtime.startupScript();
	for (;;) {
		Common::String keyword;
		Common::Error error;
		// A false result ends the conversation with whatever error holds, so stopping without a
		// failure and stopping because of one share this exit.
		if (!chooseKeyword(runtime, topics.text(), topics.index(), keyword, error))
			return error;
		// Comes before the table lookup, so a goodbye is not compared with the topic rows.
		if (isFarewell(runtime, keyword, kFarewellByeTopicText))
			return playMomFarewell(runtime);

		const MomTopicRow *row = nullptr;
		for (const MomTopicRow &candidate : kTopicRows) {
			// The two restricted kinds are skipped before matching. Their keywords then fall
			// through to later rows, and if none of those match the player gets the reply for an
			// unknown topic. The scene flag is read on each turn, but the day is the one passed
			// in.
			if (candidate.kind == kMidgameTopic && !script.getFlagValue(rosaMidgamePlayedFlag(script)))
				continue;
			if (candidate.kind == kDayFiveTopic && day != 5)
				continue;
			if (runtime.matchesAnyResponseLine(keyword, candidate.ids, candidate.idCount)) {
				row = &candidate;
				break;
			}
		}
		if (!row) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9926, kSpeaker, 1));
			// Goes back to choosing without reaching the assignment at the bottom, so the same
			// topic list is offered again.
			continue;
		}

		// Starts from the row's value, which a case may override: topic 321 sets 324 on its early
		// path, and 347 sets 348 when Quillan's topic was not heard.
		int next = row->nextTopic;
		int choice = 0;
		switch (row->kind) {
		case kPlain:
			// The row for 369 still counts as a match, so its keyword is met with silence and not
			// with 9926, and the topic list stays.
			if (row->lineCount) // 369 answers nothing
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueEntrySequence(row->lines, row->lineCount));
			break;
		case kBabyMovies:
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic285a));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C008A.FST"));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic285b));
			runtime.executeAndQueueAction("BABY_GURGLE");
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic285c));
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C008B.FST"));
			break;
		case kWaspTopic:
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueEntrySequence(row->lines, row->lineCount));
			// Recorded only once the lines have played; a playback error leaves the topic unheard.
			sharedFlag(shared, kSharedMomKeywordTopicHeard) = true;
			break;
		case kDadTopic:
			// Stored as a number through sharedValue, unlike the true or false facts. It is
			// written before the lines, so it stands even if playback fails.
			sharedValue(shared, kSharedMomDadTopicHeard) = 1;
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic319));
			if (script.getFlagValue("HEARD_DAD_MOAN"))
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic319Moan));
			break;
		case kCommonTopic:
			// The late answer leaves next at -1 and does not raise kSharedCommonTopicAsked. The
			// early one raises the flag first, then adds a menu and a new topic list.
			if (script.getFlagValue(rosaMidgamePlayedFlag(script))) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic321Late));
			} else {
				sharedFlag(shared, kSharedCommonTopicAsked) = true;
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic321));
				static const DialogueLineEntry a[] = { { 8190, "MOM", 1 } };
				QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 322, a, kTopic321Choice2, choice));
				next = 324;
			}
			break;
		case kMidgameTopic:
			QUORVAINE_DIALOGUE_TRY(line(runtime, 8326, kSpeaker, 0));
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 333, kTopic331Choice1, kTopic331Choice2, choice));
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic331Second));
			// Overwrites the choice from menu 333, which has done its work by then. This second
			// choice picks the branch: 1 leads to a further menu, 2 to a longer exchange, and
			// other values go straight on to topic list 336.
			QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(334, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic331Deeper));
				QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 335, kTopic331DeeperChoice1, kTopic331DeeperChoice2, choice));
			} else if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic331Other));
			}
			break;
		case kMenuTopic:
			QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic337));
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 339, kTopic337Choice1, kTopic337Choice2, choice));
			// The exchange that follows choice 2 opens list 340; after other choices the current
			// list stays.
			if (choice == 2)
				next = 340;
			break;
		case kDayFiveTopic:
			// This handler only reads the flag. When it is set, the longer exchange plays and the
			// topic list stays; when it is clear, the short one plays and list 348 opens.
			if (sharedFlag(shared, kSharedQuillanKeywordTopicHeard)) {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic347Heard));
				if (script.getFlagValue("IF_SAW_THE_SLASHES_ON_THE_BODY"))
					QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic347Slashes));
			} else {
				QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kTopic347));
				next = 348;
			}
			break;
		case kClosingTopic: {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 9891, kSpeaker, 0));
			static const DialogueLineEntry a[] = { { 9902, "MOM", 0 } }, b[] = { { 9907, "MOM", 2 } };
			QUORVAINE_DIALOGUE_TRY(runMenu(runtime, 367, a, b, choice));
			// Returns from inside the switch, so the farewell is the last thing played and no
			// topic list is assigned.
			return playMomFarewell(runtime);
		}
		}
		// Done after the answer has finished, so the new list first appears at the next keyword
		// choice. A value of -1 means no change.
		if (next >= 0)
			topics.assign(next);
	}
}

Common::Error MomDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                 DialogueSharedState &shared) {
	// Read once, before anything plays, and handed to all three stages, so they agree on the day
	// even if an action changes script flags along the way.
	const int day = runtime.startupScript().getCurrentStoryDayIndex();
	// The topic list belongs to this one conversation: text and slot are locals that start out
	// empty and at -1, so nothing carries over from the previous talk.
	Common::String topicText;
	int topicSlot = -1;
	DialogueTopicBuffer topics(runtime, topicText, topicSlot, "Mom topic buffer");

	// Presenting an object skips the greeting, the comments and the keyword loop. If it is the
	// first contact, firstMeeting stays set, and the introduction still plays when the player next
	// comes without an object.
	if (!presentedObject.empty())
		return playEvidence(runtime, presentedObject, shared);

	// The greeting must precede the event comments: both may assign topics, and a comment's list
	// is meant to replace the greeting's. After a first meeting with the day 5 comment due, list
	// 258 gives way to 275.
	QUORVAINE_DIALOGUE_TRY(playGreeting(runtime, shared, day, topics));
	QUORVAINE_DIALOGUE_TRY(playEventComments(runtime, shared, day, topics));
	return runKeywordLoop(runtime, shared, day, topics);
}

NpcDialogueHandler *createMomDialogueHandler() {
	return new MomDialogueHandler();
}

} // End of namespace Quorvaine
