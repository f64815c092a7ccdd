/*
 * Holds the rules that character handlers share for evidence, one-time remarks, keyword menus and
 * a few script changes. Evidence is looked up in a table of object groups and recorded in the
 * shared dialogue state, in a script flag or in both. Remarks are taken by testing a condition and
 * setting the caller's boolean in one step. The menu helpers read a keyword, match it to a topic
 * and play that topic, and they report failures to the caller, who decides how the conversation
 * goes on.
 */
#include "quorvaine/characters/handler_conventions.h"

#include "common/textconsole.h"

#include "quorvaine/script/script.h"

namespace Quorvaine {

// The flags come in pairs of spellings, and storyFlagName settles which one the loaded script
// defines.
const char *const kFlagPhotoOfTwoShown = "SHOWN_PHOTO_OF_OAKHURST_PEMMA";
const char *const kFlagPhotoOfTwoShownShort = "SHOWN_PHOTO_OF_OAKHURST_PEM";
const char *const kFlagRosaMidgamePlayed = "ROSA_MIDGAME_PLAYED";
const char *const kFlagRosaMidgamePlayedLong = "ROSAL_MIDGAME_PLAYED";

namespace {

// The evidence groups. Each holds exactly the objects named here, and every character that
// tests a group tests these names and no others: a photocopy counts as the object it copies
// where it is named beside it (the casket photo, the note, the checkbook, the deed). The
// photocopy of the photo of Oakhurst and Pemmard is in no group, so no character takes it for
// the photo; it is an object of no group like any other.
const char *const kPhotoOfTwoObjects[] = { "PHOTO_OF_OAKHURST_PEMMARD" };
const char *const kCorpsePhotoObjects[] = { "CASKET_PHOTO", "CASKET_PHOTOCOPY" };
const char *const kLedgerObjects[] = { "LEDGER", "LEDGER2" };
const char *const kBlackmailObjects[] = { "NOTE", "NOTE_PHOTOCOPY", "CHECKBOOK", "CHECKBOOK_PHOTOCOPY" };
const char *const kDeedObjects[] = { "TV_DEED", "TV_DEED_PHOTOCOPY" };

// Supplies pointer and count together so the two cannot disagree; it needs a real array, as
// ARRAYSIZE does not work on a pointer.
#define OBJECTS(a) a, ARRAYSIZE(a)

// Rows are fetched with the group's enum value as index, so they must stand in enum order. A null
// third column means the group has no extra condition.
const EvidenceGroupInfo kEvidenceGroups[kEvidenceGroupCount] = {
	{ kEvidencePhotoOfTwo, OBJECTS(kPhotoOfTwoObjects), nullptr, kSharedOakhurstPemmardPhotoShown,
	  "SHOWN_PHOTO_OF_OAKHURST_PEMMA" },
	{ kEvidenceCorpsePhoto, OBJECTS(kCorpsePhotoObjects), nullptr, kSharedCorpsePhotoShown,
	  "SHOWN_PHOTO_OF_CORPSE_AROUN" },
	{ kEvidenceLedgers, OBJECTS(kLedgerObjects), "HAVE_BOTH_LEDGERS", kSharedLedgersShown,
	  "SHOWN_LEDGERS_TO_ANYONE_OTH" },
	{ kEvidenceBlackmail, OBJECTS(kBlackmailObjects), nullptr, kSharedBlackmailEvidenceShown,
	  "SHOWN_EVIDENCE_OF_BLACKMAIL" },
	{ kEvidenceDeed, OBJECTS(kDeedObjects), nullptr, kSharedSheriffOwnsEvidenceShown, "SHOWN_EVIDENCE_SHERIFF_OWNS" }
};

#undef OBJECTS

} // End of anonymous namespace

// The preferred name wins when both exist. If neither does, it is still returned after a warning,
// so the caller has a name to use.
const char *storyFlagName(const Script &script, const char *preferred, const char *alternative) {
	if (script.findRuntimeFlag(preferred))
		return preferred;
	if (alternative && script.findRuntimeFlag(alternative))
		return alternative;
	warning("Quorvaine: town script defines neither flag '%s' nor '%s'", preferred, alternative ? alternative : "");
	return preferred;
}

const char *photoOfTwoShownFlag(const Script &script) {
	return storyFlagName(script, kFlagPhotoOfTwoShown, kFlagPhotoOfTwoShownShort);
}

const char *rosaMidgamePlayedFlag(const Script &script) {
	return storyFlagName(script, kFlagRosaMidgamePlayed, kFlagRosaMidgamePlayedLong);
}

const EvidenceGroupInfo &evidenceGroupInfo(EvidenceGroup group) {
	assert(group >= 0 && group < kEvidenceGroupCount);
	return kEvidenceGroups[group];
}

// The photo group goes through the spelling lookup; the other groups use the name in their row
// unchanged.
const char *evidenceShownFlag(const Script &script, EvidenceGroup group) {
	if (group == kEvidencePhotoOfTwo)
		return photoOfTwoShownFlag(script);
	return evidenceGroupInfo(group).shownFlag;
}

// Invalid groups and empty objects simply do not match, so callers need not check first.
bool evidenceMatches(const Script &script, EvidenceGroup group, const Common::String &object) {
	if (group < 0 || group >= kEvidenceGroupCount || object.empty())
		return false;
	const EvidenceGroupInfo &info = kEvidenceGroups[group];
	bool named = false;
	for (uint i = 0; i < info.objectCount && !named; i++)
		named = object.equalsIgnoreCase(info.objects[i]);
	if (!named)
		return false;
	// Being named is not enough when a flag is required: LEDGER matches once HAVE_BOTH_LEDGERS is
	// set, while CHECKBOOK matches straight away.
	return !info.requiredFlag || script.getFlagValue(info.requiredFlag);
}

EvidenceGroup findEvidenceGroup(const Script &script, const Common::String &object, const EvidenceGroup *order,
                                uint count) {
	for (uint i = 0; i < count; i++) {
		if (evidenceMatches(script, order[i], object))
			return order[i];
	}
	return kEvidenceNone;
}

// The two marks are separate bits, so a caller can ask for the shared value, the script flag or
// both. A group outside the table is ignored.
void markEvidenceShown(Script &script, DialogueSharedState &shared, EvidenceGroup group, uint marks) {
	if (group < 0 || group >= kEvidenceGroupCount)
		return;
	if (marks & kEvidenceMarkSharedValue)
		sharedValue(shared, kEvidenceGroups[group].sharedValue) = 1;
	if (marks & kEvidenceMarkFlag)
		script.setRuntimeFlagValue(evidenceShownFlag(script, group), true);
}

// The result of the search is passed on unchecked; markEvidenceShown turns away a group outside
// its table.
EvidenceGroup takeEvidence(Script &script, DialogueSharedState &shared, const Common::String &object,
                           const EvidenceGroup *order, uint count, uint marks) {
	const EvidenceGroup group = findEvidenceGroup(script, object, order, count);
	markEvidenceShown(script, shared, group, marks);
	return group;
}

// A flag takes precedence over the day, so the 0 that the flag overload stores as storyDay is not
// looked at. Days are compared for equality: a remark for day 5 no longer holds on day 6.
bool storyEventHolds(const Script &script, const StoryEventCondition &condition) {
	if (condition.flag)
		return script.getFlagValue(condition.flag);
	return script.getCurrentStoryDayIndex() == condition.storyDay;
}

// The boolean changes only when the condition holds, so an event that has not happened yet can
// still be taken later.
bool takeStoryEvent(const Script &script, const StoryEventCondition &condition, bool &commented) {
	if (commented || !storyEventHolds(script, condition))
		return false;
	commented = true;
	return true;
}

bool takeStoryEvent(const Script &script, const char *flag, bool &commented) {
	const StoryEventCondition condition = { flag, 0 };
	return takeStoryEvent(script, condition, commented);
}

bool takeStoryDay(const Script &script, int storyDay, bool &commented) {
	const StoryEventCondition condition = { nullptr, storyDay };
	return takeStoryEvent(script, condition, commented);
}

// Rows are handled in table order and several can play in one call. A failing line stops the walk:
// its own row stays taken, while the rows after it are untouched. The commented pointer is
// dereferenced unchecked and must be set in each row.
Common::Error walkStoryEvents(const DialogueRuntime &runtime, DialogueSharedState &shared,
                              const StoryEventComment *rows, uint count) {
	const Script &script = runtime.startupScript();
	for (uint i = 0; i < count; i++) {
		const StoryEventComment &row = rows[i];
		if (!takeStoryEvent(script, row.condition, *row.commented))
			continue;
		if (row.marksSibbaKidnappingHeard)
			sharedFlag(shared, kSharedSibbaKidnappingHeard) = true;
		if (row.lines && row.lineCount)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueEntrySequence(row.lines, row.lineCount));
		if (row.restorePortrait)
			runtime.setActiveSpeakerPortrait(row.restorePortrait, 0);
	}
	return Common::Error(Common::kNoError);
}

// The keyword is cleared first so that an old one cannot pass for a new choice. With endOnEmpty
// false an empty keyword counts as chosen, and the caller has to handle it.
KeywordMenuOutcome readKeyword(const DialogueRuntime &runtime, const Common::String &topicText, int topicSlot,
                               Common::String &keyword, Common::Error &error, bool endOnEmpty) {
	keyword.clear();
	error = runtime.runKeywordMenu(topicText, topicSlot, keyword);
	if (dialogueFailed(error))
		return kKeywordFailed;
	if (endOnEmpty && keyword.empty())
		return kKeywordLeft;
	return kKeywordChosen;
}

// False covers both a failed menu and a player who left; the error tells them apart.
bool chooseKeyword(const DialogueRuntime &runtime, const Common::String &topicText, int topicSlot,
                   Common::String &keyword, Common::Error &error, bool endOnEmpty) {
	return readKeyword(runtime, topicText, topicSlot, keyword, error, endOnEmpty) == kKeywordChosen;
}

// The bits in tests govern the two generic checks, while the character's own lines are tried
// whenever they are given. The check for an empty keyword keeps it from equalling an empty bye
// topic.
bool isFarewell(const DialogueRuntime &runtime, const Common::String &keyword, uint tests, const int *ownLines,
                uint ownLineCount) {
	if ((tests & kFarewellByeTopicText) && !keyword.empty() && keyword.equalsIgnoreCase(runtime.genericByeTopic()))
		return true;
	if ((tests & kFarewellByeSelected) && runtime.lastKeywordSelectionWasGenericBye())
		return true;
	return ownLines && ownLineCount && runtime.matchesAnyResponseLine(keyword, ownLines, ownLineCount);
}

// The first matching row wins, so order matters where rows share a response line. The result
// points into the caller's array.
const KeywordTopic *findKeywordTopic(const DialogueRuntime &runtime, const Common::String &keyword,
                                     const KeywordTopic *topics, uint count) {
	for (uint i = 0; i < count; i++) {
		if (runtime.matchesAnyResponseLine(keyword, topics[i].responseLines, topics[i].responseLineCount))
			return &topics[i];
	}
	return nullptr;
}

// Flags are set before the lines, so they stand even if playback fails; the next topic is assigned
// only after the lines succeed. A negative nextTopic keeps the present topics.
Common::Error playKeywordTopic(const DialogueRuntime &runtime, DialogueSharedState &shared,
                               const KeywordTopic &topic, const DialogueTopicBuffer &buffer) {
	if (topic.setsFlag)
		runtime.startupScript().setRuntimeFlagValue(topic.setsFlag, true);
	if (topic.setsSharedFlag >= 0 && topic.setsSharedFlag < (int)DialogueSharedState::kFlagCount)
		shared.flags[topic.setsSharedFlag] = true;
	if (topic.lines && topic.lineCount)
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueEntrySequence(topic.lines, topic.lineCount));
	if (topic.nextTopic >= 0)
		buffer.assign(topic.nextTopic);
	return Common::Error(Common::kNoError);
}

void queueCharacterDeath(const DialogueRuntime &runtime, const char *name, int damageType) {
	// The change marks are set only if the script accepts the death, but the result is handed on
	// in both cases.
	InteractionResult result;
	if (runtime.startupScript().queueRuntimeNpcDeathOrMonsterfy(name, damageType)) {
		result.stateChanged = true;
		result.currentRoomChanged = true;
	}
	runtime.queueDialogueInteractionIfNeeded(result);
}

// One match among the names is enough, compared without regard to case; a count of 0 gives false.
bool carriesVisibleObject(const Script &script, const char *const *names, uint count) {
	Common::Array<ObjectRecord> carried;
	script.getVisibleInventoryObjects(carried);
	for (const ObjectRecord &object : carried) {
		for (uint i = 0; i < count; i++) {
			if (object.id.equalsIgnoreCase(names[i]))
				return true;
		}
	}
	return false;
}

bool carriesVisibleObject(const Script &script, const char *name) {
	// The address of the parameter serves as an array of one name, valid for the length of this
	// call.
	return carriesVisibleObject(script, &name, 1);
}

void setStoryFlag(Script &script, const char *flag, bool value) {
	script.setRuntimeFlagValue(flag, value);
}

// Clearing the flag on success makes the scene play once: a second call returns false until the
// script arms it again.
bool takeArmedScene(Script &script, const char *flag) {
	if (!script.getFlagValue(flag))
		return false;
	script.setRuntimeFlagValue(flag, false);
	return true;
}

} // End of namespace Quorvaine
