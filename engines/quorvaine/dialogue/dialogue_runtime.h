#ifndef QUORVAINE_DIALOGUE_DIALOGUE_RUNTIME_H
#define QUORVAINE_DIALOGUE_DIALOGUE_RUNTIME_H

#include "common/error.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/interaction_result.h"

namespace Quorvaine {

class QuorvaineEngine;
class Script;
class Text;

// Facts that one character's conversation establishes and another's reads. The order of the
// fields is their order in the saved dialogue state.
struct DialogueSharedState {
	static const uint kFlagCount = 26;
	static const uint kValueCount = 14;

	bool flags[kFlagCount];
	int values[kValueCount];

	DialogueSharedState();
};

// Save helpers of every handler: outside [minVersion, maxVersion] nothing is read or written.
// A boolean is one byte (any non-zero byte loads as true), an integer a signed 32-bit
// little-endian number, a string what Serializer::syncString writes.
void syncDialogueBool(Common::Serializer &s, bool &value, unsigned long minVersion = 0,
                      unsigned long maxVersion = 0xFFFFFFFFUL);
void syncDialogueInt(Common::Serializer &s, int &value, unsigned long minVersion = 0,
                     unsigned long maxVersion = 0xFFFFFFFFUL);
void syncDialogueString(Common::Serializer &s, Common::String &value, unsigned long minVersion = 0,
                        unsigned long maxVersion = 0xFFFFFFFFUL);

// How the last keyword menu ended: a keyword typed by the player and confirmed, the menu left
// with Escape (which picks the farewell topic), the generic farewell chosen (clicked or Escape).
struct DialogueKeywordMenuSelectionState {
	bool typedKeyword = false;
	bool leftWithEscape = false;
	bool selectedGenericBye = false;
};

// One line of a scripted exchange: the line number, the speaker's head name ("PC" for the
// player) and which of the speaker's heads to show.
struct DialogueLineEntry {
	int lineId;
	const char *speaker;
	int headVariant;
};

// The presentation side of one conversation (the room's dialogue session implements it; tests
// record it).
class DialogueRuntimeCallbacks {
public:
	virtual ~DialogueRuntimeCallbacks() {}

	virtual Common::Error playDialogueLineWithVariant(int lineId, const Common::String &speaker, int headVariant) = 0;
	virtual Common::Error playDialogueLine(int lineId, const Common::String &speaker) = 0;
	virtual Common::Error playDialogueEntrySequence(const DialogueLineEntry *entries, unsigned int count) = 0;
	virtual Common::Error playDialogueFst(const Common::String &path) = 0;
	virtual Common::Error clearScreenToBlack() = 0;
	virtual Common::Error showCdChangePrompt(int disc) = 0;
	virtual Common::Error runKeywordMenu(const Common::String &keywords, int sourceLine, Common::String &selectedTopic,
	                                     DialogueKeywordMenuSelectionState &selection) = 0;
	virtual Common::Error runResponseMenu(int lineIndex, int &choice) = 0;
	virtual Common::Error runResponseMenuText(const Common::String &menuText, int &choice) = 0;
	virtual Common::Error runGameOverScreen() = 0;
	virtual void assignTopicBuffer(Common::String &text, int &index, int lineIndex, const char *label) = 0;
	virtual bool matchesResponseLine(const Common::String &text, int lineIndex) = 0;
	virtual bool matchesAnyResponseLine(const Common::String &text, const int *lineIndices, unsigned int count) = 0;
	virtual void queueDialogueInteractionIfNeeded(const InteractionResult &result) = 0;
	virtual void applyImmediateDialogueInteractionEffects(InteractionResult &result) = 0;
	virtual int getRandomNumber(int bound) = 0;
	virtual void setActiveSpeakerPortrait(const Common::String &speaker, int headVariant) = 0;
};

// The facade a character handler talks through for one conversation: presentation requests go
// to the callbacks, script requests to the script database.
class DialogueRuntime {
public:
	DialogueRuntime(QuorvaineEngine &engine, Script &script, Text &text, const ScriptExecutionContext &context,
	                const Common::String &genericByeTopic, DialogueRuntimeCallbacks &callbacks);
	// The runtime keeps its own copy of the room name that its script context points at.
	DialogueRuntime(const DialogueRuntime &) = delete;
	DialogueRuntime &operator=(const DialogueRuntime &) = delete;

	QuorvaineEngine &engine() const { return _owningEngine; }
	Script &startupScript() const { return _script; }
	// The engine's current text tables (a disc change in the conversation replaces them).
	Text &startupText() const;
	const Common::String &genericByeTopic() const { return _byeTopic; }
	Common::String currentRoomName() const;

	bool executeActionTag(const Common::String &tag, InteractionResult &result, bool flag) const;
	// Runs the tag; when it did anything, applies the effects that cannot wait (music, audio),
	// then queues the rest for the room.
	void executeAndQueueAction(const Common::String &tag) const;

	Common::Error runKeywordMenu(const Common::String &keywords, int sourceLine, Common::String &selectedTopic) const;
	bool lastKeywordSelectionWasGenericBye() const { return _keywordSelection.selectedGenericBye; }

	Common::Error playDialogueLine(int lineId, const Common::String &speaker) const;
	Common::Error playDialogueLineWithVariant(int lineId, const Common::String &speaker, int headVariant) const;
	Common::Error playDialogueEntrySequence(const DialogueLineEntry *entries, unsigned int count) const;
	Common::Error playDialogueFst(const Common::String &path) const;
	Common::Error clearScreenToBlack() const;
	Common::Error showCdChangePrompt(int disc) const;
	Common::Error runResponseMenu(int lineIndex, int &choice) const;
	Common::Error runResponseMenuText(const Common::String &menuText, int &choice) const;
	Common::Error runGameOverScreen() const;
	void assignTopicBuffer(Common::String &text, int &index, int lineIndex, const char *label) const;
	bool matchesResponseLine(const Common::String &text, int lineIndex) const;
	bool matchesAnyResponseLine(const Common::String &text, const int *lineIndices, unsigned int count) const;
	void queueDialogueInteractionIfNeeded(const InteractionResult &result) const;
	void applyImmediateDialogueInteractionEffects(InteractionResult &result) const;
	int getRandomNumber(int bound) const;
	void setActiveSpeakerPortrait(const Common::String &speaker, int headVariant) const;

private:
	QuorvaineEngine &_owningEngine;
	Script &_script;
	Text &_text;
	Common::String _contextRoom;
	ScriptExecutionContext _context;
	// A copy: callers may hand over a temporary.
	const Common::String _byeTopic;
	DialogueRuntimeCallbacks &_callbacks;
	mutable DialogueKeywordMenuSelectionState _keywordSelection;
};

// Binds a handler's topic text and index to the response line that fills them.
class DialogueTopicBuffer {
public:
	DialogueTopicBuffer(const DialogueRuntime &runtime, Common::String &text, int &index, const char *label)
	    : _runtime(runtime), _text(text), _index(index), _label(label) {}

	// The text becomes response line lineIndex and the index lineIndex.
	void assign(int lineIndex) const { _runtime.assignTopicBuffer(_text, _index, lineIndex, _label); }
	void clear() const {
		_text.clear();
		_index = -1;
	}
	const Common::String &text() const { return _text; }
	int index() const { return _index; }

private:
	const DialogueRuntime &_runtime;
	Common::String &_text;
	int &_index;
	const char *_label;
};

// The base of every character's dialogue handler. Handlers are created once with the dialogue
// system and keep their room state between conversations and across saves.
class NpcDialogueHandler {
public:
	virtual ~NpcDialogueHandler() {}
	virtual void resetState() {}
	virtual void syncState(Common::Serializer &s) { (void)s; }
	virtual void migrateSharedState(DialogueSharedState &shared) { (void)shared; }
	// Code 0 when the conversation ended normally, otherwise the first error a runtime operation
	// returned.
	virtual Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                                     DialogueSharedState &shared) = 0;
};

} // End of namespace Quorvaine

#endif
