#ifndef QUORVAINE_CHARACTERS_HANDLER_CONVENTIONS_H
#define QUORVAINE_CHARACTERS_HANDLER_CONVENTIONS_H

#include "common/error.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

// The steps that every character's conversation repeats: names for the shared conversation
// facts, the presented-evidence groups, the walk over story events and the steps of the keyword
// loop. Handlers keep their own tables and call these.

namespace Quorvaine {

class Script;

// Ends the enclosing function with the error when a dialogue operation failed.
#define QUORVAINE_DIALOGUE_TRY(expr)                                          \
	do {                                                                      \
		const Common::Error dialogueTryError_ = (expr);                       \
		if (dialogueTryError_.getCode() != Common::kNoError)                  \
			return dialogueTryError_;                                         \
	} while (0)

inline bool dialogueFailed(const Common::Error &e) { return e.getCode() != Common::kNoError; }

// Positions of the shared booleans in DialogueSharedState::flags.
enum SharedDialogueFlag {
	kSharedTamskLodgeAnswerHeard = 0,
	kSharedTamskButtonShown = 1,
	kSharedTamskButtonAnswerHeard = 2,
	kSharedFensbyHallDeathScenePlayed = 3,
	kSharedQuillanLateTopicHeard = 4,
	kSharedQuillanLateTopicFollowUp = 5,
	kSharedQuillanSlashesRemarkHeard = 6,
	kSharedPemmardDeedShown = 7,
	kSharedDadMet = 8,
	kSharedMomMet = 9,
	kSharedFirstIntroductionDone = 10,
	kSharedVennraSuicideScenePlayed = 11,
	kSharedRosalindTopicRemarkUnlocked = 13,
	kSharedSibbaKidnappingHeard = 14,
	kSharedCommonTopicAsked = 15,
	kSharedRosalindMeetingRemarkUnlocked = 16,
	kSharedMomKeywordTopicHeard = 17,
	kSharedQuillanKeywordTopicHeard = 18,
	kSharedQuillanSaidFensbyWasOut = 19,
	kSharedOakhurstAirRaidStoryHeard = 20,
	kSharedOrrickKidnappingTalkHeard = 22,
	kSharedFensbySibbaAliveTalkPlayed = 23,
	kSharedMrsFensbyKidnappingTalkHeard = 24,
	kSharedFensbyLongTopicPlayed = 25
};

// Positions of the shared integers in DialogueSharedState::values.
enum SharedDialogueValue {
	kSharedBlackmailEvidenceShown = 4,
	kSharedSheriffOwnsEvidenceShown = 5,
	kSharedLedgersShown = 6,
	kSharedCorpsePhotoShown = 7,
	kSharedOakhurstPemmardPhotoShown = 8,
	kSharedMomDadTopicHeard = 10,
	kSharedLodgeFirstTaskCompleted = 12
};

inline bool &sharedFlag(DialogueSharedState &shared, SharedDialogueFlag f) { return shared.flags[f]; }
inline int &sharedValue(DialogueSharedState &shared, SharedDialogueValue v) { return shared.values[v]; }
inline bool sharedValueSet(const DialogueSharedState &shared, SharedDialogueValue v) { return shared.values[v] != 0; }

// Story flags whose spelling differs between town script releases: the town script in use
// decides (see storyFlagName).
extern const char *const kFlagPhotoOfTwoShown;        // "SHOWN_PHOTO_OF_OAKHURST_PEMMA"
extern const char *const kFlagPhotoOfTwoShownShort;   // "SHOWN_PHOTO_OF_OAKHURST_PEM"
extern const char *const kFlagRosaMidgamePlayed;      // "ROSA_MIDGAME_PLAYED"
extern const char *const kFlagRosaMidgamePlayedLong;  // "ROSAL_MIDGAME_PLAYED"

// The spelling of a story flag that the loaded town script defines: `preferred` when it exists,
// else `alternative` when that exists; with neither, a warning and `preferred`.
const char *storyFlagName(const Script &script, const char *preferred, const char *alternative);
// The two flags above, resolved against the loaded town script.
const char *photoOfTwoShownFlag(const Script &script);
const char *rosaMidgamePlayedFlag(const Script &script);

// ---- presented evidence ----

enum EvidenceGroup {
	kEvidenceNone = -1,
	kEvidencePhotoOfTwo = 0, // the photo of Oakhurst and Pemmard together
	kEvidenceCorpsePhoto,    // the photo of the corpse in its casket
	kEvidenceLedgers,        // both ledgers (only once the player has both)
	kEvidenceBlackmail,      // the note or the checkbook
	kEvidenceDeed,           // the deed of the television station
	kEvidenceGroupCount
};

struct EvidenceGroupInfo {
	EvidenceGroup group;
	const char *const *objects; // object names (which photocopies count: see the table's comment)
	uint objectCount;
	const char *requiredFlag;   // must be set for the group to match; null when none
	SharedDialogueValue sharedValue;
	const char *shownFlag;      // the canonical spelling; see evidenceShownFlag
};

const EvidenceGroupInfo &evidenceGroupInfo(EvidenceGroup group);
// The flag that marks the group shown, in the town script's spelling.
const char *evidenceShownFlag(const Script &script, EvidenceGroup group);

// Whether `object` (ignoring case) is one of the group's objects and the group's condition holds.
bool evidenceMatches(const Script &script, EvidenceGroup group, const Common::String &object);
// The first group of `order` that `object` matches; kEvidenceNone when none does (or the
// object is empty).
EvidenceGroup findEvidenceGroup(const Script &script, const Common::String &object, const EvidenceGroup *order,
                                uint count);

enum EvidenceMarks {
	kEvidenceMarkNothing = 0,
	kEvidenceMarkSharedValue = 1,
	kEvidenceMarkFlag = 2,
	kEvidenceMarkBoth = 3
};
// Records that the group was shown: the shared integer becomes 1 and/or the flag true.
void markEvidenceShown(Script &script, DialogueSharedState &shared, EvidenceGroup group,
                       uint marks = kEvidenceMarkBoth);
// findEvidenceGroup, then markEvidenceShown on a match. Returns the group matched.
EvidenceGroup takeEvidence(Script &script, DialogueSharedState &shared, const Common::String &object,
                           const EvidenceGroup *order, uint count, uint marks = kEvidenceMarkBoth);

// ---- story events ----

// The condition of one story event: its flag is set, or (flag null) the story day is `storyDay`.
struct StoryEventCondition {
	const char *flag;
	int storyDay;
};
bool storyEventHolds(const Script &script, const StoryEventCondition &condition);

// When the event holds and has not been commented yet, marks it commented (before any line
// plays, so an interrupted comment is not offered again) and returns true.
bool takeStoryEvent(const Script &script, const StoryEventCondition &condition, bool &commented);
bool takeStoryEvent(const Script &script, const char *flag, bool &commented);
bool takeStoryDay(const Script &script, int storyDay, bool &commented);

// One row of a chain of comments that are plain lines.
struct StoryEventComment {
	StoryEventCondition condition;
	bool *commented;                 // the handler's own event-commented boolean
	const DialogueLineEntry *lines;
	uint lineCount;
	bool marksSibbaKidnappingHeard;  // sets the shared fact when the comment is taken
	const char *restorePortrait;     // shows this speaker (variant 0) after the lines; null: none
};
// Walks the rows in order and plays every comment whose event holds and that was not commented
// yet. Stops at, and returns, the first error.
Common::Error walkStoryEvents(const DialogueRuntime &runtime, DialogueSharedState &shared,
                              const StoryEventComment *rows, uint count);

// ---- keyword loop ----

enum KeywordMenuOutcome {
	kKeywordChosen,  // `keyword` holds the entry to handle
	kKeywordLeft,    // the menu was left without a choice: the conversation ends with code 0
	kKeywordFailed   // the menu failed: the conversation ends with `error`
};
// Runs one keyword menu over the topic list. With endOnEmpty false an empty keyword is
// reported as chosen, for the handlers that treat it like any other keyword.
KeywordMenuOutcome readKeyword(const DialogueRuntime &runtime, const Common::String &topicText, int topicSlot,
                               Common::String &keyword, Common::Error &error, bool endOnEmpty = true);
// readKeyword for the usual loop: true when a keyword was chosen; false when the conversation
// ends, `error` then holding how (no error when the menu was left).
bool chooseKeyword(const DialogueRuntime &runtime, const Common::String &topicText, int topicSlot,
                   Common::String &keyword, Common::Error &error, bool endOnEmpty = true);

enum FarewellTest {
	kFarewellByeTopicText = 1, // the keyword equals the generic farewell topic, ignoring case
	kFarewellByeSelected = 2   // the last menu ended on the generic farewell entry (clicked or Escape)
};
// Whether `keyword` is a farewell by the given tests (FarewellTest bits) or by one of the
// handler's own farewell response lines.
bool isFarewell(const DialogueRuntime &runtime, const Common::String &keyword, uint tests,
                const int *ownLines = nullptr, uint ownLineCount = 0);

// One plain row of a keyword table: the response lines it answers, the lines it plays and the
// topic list it assigns afterwards.
struct KeywordTopic {
	const int *responseLines;
	uint responseLineCount;
	const DialogueLineEntry *lines;
	uint lineCount;
	int nextTopic;              // response line assigned afterwards; -1 keeps the list
	const char *setsFlag;       // story flag set true before the lines; null: none
	int setsSharedFlag;         // SharedDialogueFlag set true before the lines; -1: none
};
// The first row whose response lines match `keyword`; null when none does.
const KeywordTopic *findKeywordTopic(const DialogueRuntime &runtime, const Common::String &keyword,
                                     const KeywordTopic *topics, uint count);
// Sets the row's flag and shared fact, plays its lines and, when they played, assigns its topic.
Common::Error playKeywordTopic(const DialogueRuntime &runtime, DialogueSharedState &shared,
                               const KeywordTopic &topic, const DialogueTopicBuffer &buffer);

// Plays a constant table of lines.
template<uint N>
inline Common::Error playSequence(const DialogueRuntime &runtime, const DialogueLineEntry (&entries)[N]) {
	return runtime.playDialogueEntrySequence(entries, N);
}

// Whether the keyword is one of a constant table of response lines.
template<uint N>
inline bool matchesAny(const DialogueRuntime &runtime, const Common::String &keyword, const int (&lines)[N]) {
	return runtime.matchesAnyResponseLine(keyword, lines, N);
}

// A line of the player character.
inline Common::Error pcLine(const DialogueRuntime &runtime, int lineId, int variant) {
	return runtime.playDialogueLineWithVariant(lineId, "PC", variant);
}

// Runs a response menu; `choice` is 0 unless an entry was chosen.
inline Common::Error chooseResponse(const DialogueRuntime &runtime, int menuLine, int &choice) {
	choice = 0;
	return runtime.runResponseMenu(menuLine, choice);
}

// Marks the character for death (or turning, by `damageType`) and hands the result to the room.
// The result is handed over even when nothing was marked (no record, or already dying); it then
// carries nothing.
void queueCharacterDeath(const DialogueRuntime &runtime, const char *name, int damageType = 0);

// Whether the player visibly carries an object of one of the names (ignoring case).
bool carriesVisibleObject(const Script &script, const char *const *names, uint count);
bool carriesVisibleObject(const Script &script, const char *name);

// Sets a story flag through the script (created when missing).
void setStoryFlag(Script &script, const char *flag, bool value = true);
// For a scene armed by a story flag: when the flag is set, clears it (before the scene plays,
// so a scene that breaks off is not offered again at the next click) and returns true.
bool takeArmedScene(Script &script, const char *flag);

} // End of namespace Quorvaine

#endif
