/*
 * Carries a character handler's requests to the rest of the game: script tags run on the Script
 * with the runtime's own room context, while presentation calls pass straight to the callbacks
 * object, whose errors come back unchanged. The runtime holds references to the engine, script,
 * text tables and callbacks, so these must outlive it. Its requests are const methods; the one
 * thing they change in the runtime itself is the remembered outcome of the last keyword menu. The
 * default shared state and the version-ranged save helpers for handlers are defined here too.
 */
#include "quorvaine/dialogue/dialogue_runtime.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

DialogueSharedState::DialogueSharedState() {
	for (uint i = 0; i < kFlagCount; i++)
		flags[i] = false;
	for (uint i = 0; i < kValueCount; i++)
		values[i] = 0;
	// Has to come after the loop, which would set it back to 0; a new state therefore differs from
	// all zeros in this one value.
	values[0] = 1;
}

void syncDialogueBool(Common::Serializer &s, bool &value, unsigned long minVersion, unsigned long maxVersion) {
	// Filled before the sync because the same call writes it when saving and overwrites it when
	// loading.
	byte b = value ? 1 : 0;
	s.syncAsByte(b, (Common::Serializer::Version)minVersion, (Common::Serializer::Version)maxVersion);
	// The value changes only on a load whose save version lies in the range; with minVersion 3, a
	// version 2 save leaves it as the caller set it.
	if (s.isLoading() && s.getVersion() >= minVersion && s.getVersion() <= maxVersion)
		value = b != 0;
}

void syncDialogueInt(Common::Serializer &s, int &value, unsigned long minVersion, unsigned long maxVersion) {
	// The copy gives the serializer a variable of fixed 32-bit width. When the version is out of
	// range the copy is left alone, so assigning it back changes nothing.
	int32 v = (int32)value;
	s.syncAsSint32LE(v, (Common::Serializer::Version)minVersion, (Common::Serializer::Version)maxVersion);
	value = (int)v;
}

void syncDialogueString(Common::Serializer &s, Common::String &value, unsigned long minVersion,
                        unsigned long maxVersion) {
	s.syncString(value, (Common::Serializer::Version)minVersion, (Common::Serializer::Version)maxVersion);
}

// The context is built from the member _contextRoom, not from the argument, so _contextRoom must
// stay declared before _context: members are initialised in declaration order.
DialogueRuntime::DialogueRuntime(QuorvaineEngine &engine, Script &script, Text &text,
                                 const ScriptExecutionContext &context, const Common::String &genericByeTopic,
                                 DialogueRuntimeCallbacks &callbacks)
    : _owningEngine(engine), _script(script), _text(text), _contextRoom(context.roomName()), _context(_contextRoom),
      _byeTopic(genericByeTopic), _callbacks(callbacks) {
}

// Looked up anew on each call, with the constructor's tables as the fallback when the engine has
// none; a reference kept across a disc change may name replaced tables.
Text &DialogueRuntime::startupText() const {
	Text *current = _owningEngine.getText();
	return current ? *current : _text;
}

Common::String DialogueRuntime::currentRoomName() const {
	return _contextRoom;
}

bool DialogueRuntime::executeActionTag(const Common::String &tag, InteractionResult &result, bool flag) const {
	return _script.executeActionTag(tag, result, flag, _context);
}

void DialogueRuntime::executeAndQueueAction(const Common::String &tag) const {
	InteractionResult result;
	if (!executeActionTag(tag, result, true))
		return;
	// This step gets the result by mutable reference and so runs first: whatever it alters is what
	// the next call queues.
	applyImmediateDialogueInteractionEffects(result);
	queueDialogueInteractionIfNeeded(result);
}

Common::Error DialogueRuntime::runKeywordMenu(const Common::String &keywords, int sourceLine,
                                              Common::String &selectedTopic) const {
	// Cleared before the menu runs, so that lastKeywordSelectionWasGenericBye never answers from
	// an earlier menu, even when this one ends with an error.
	_keywordSelection = DialogueKeywordMenuSelectionState();
	return _callbacks.runKeywordMenu(keywords, sourceLine, selectedTopic, _keywordSelection);
}

Common::Error DialogueRuntime::playDialogueLine(int lineId, const Common::String &speaker) const {
	return _callbacks.playDialogueLine(lineId, speaker);
}

Common::Error DialogueRuntime::playDialogueLineWithVariant(int lineId, const Common::String &speaker,
                                                           int headVariant) const {
	return _callbacks.playDialogueLineWithVariant(lineId, speaker, headVariant);
}

Common::Error DialogueRuntime::playDialogueEntrySequence(const DialogueLineEntry *entries, unsigned int count) const {
	return _callbacks.playDialogueEntrySequence(entries, count);
}

Common::Error DialogueRuntime::playDialogueFst(const Common::String &path) const {
	return _callbacks.playDialogueFst(path);
}

Common::Error DialogueRuntime::clearScreenToBlack() const {
	return _callbacks.clearScreenToBlack();
}

Common::Error DialogueRuntime::showCdChangePrompt(int disc) const {
	return _callbacks.showCdChangePrompt(disc);
}

Common::Error DialogueRuntime::runResponseMenu(int lineIndex, int &choice) const {
	return _callbacks.runResponseMenu(lineIndex, choice);
}

Common::Error DialogueRuntime::runResponseMenuText(const Common::String &menuText, int &choice) const {
	return _callbacks.runResponseMenuText(menuText, choice);
}

Common::Error DialogueRuntime::runGameOverScreen() const {
	return _callbacks.runGameOverScreen();
}

void DialogueRuntime::assignTopicBuffer(Common::String &text, int &index, int lineIndex, const char *label) const {
	_callbacks.assignTopicBuffer(text, index, lineIndex, label);
}

bool DialogueRuntime::matchesResponseLine(const Common::String &text, int lineIndex) const {
	return _callbacks.matchesResponseLine(text, lineIndex);
}

bool DialogueRuntime::matchesAnyResponseLine(const Common::String &text, const int *lineIndices,
                                             unsigned int count) const {
	return _callbacks.matchesAnyResponseLine(text, lineIndices, count);
}

void DialogueRuntime::queueDialogueInteractionIfNeeded(const InteractionResult &result) const {
	_callbacks.queueDialogueInteractionIfNeeded(result);
}

void DialogueRuntime::applyImmediateDialogueInteractionEffects(InteractionResult &result) const {
	_callbacks.applyImmediateDialogueInteractionEffects(result);
}

int DialogueRuntime::getRandomNumber(int bound) const {
	return _callbacks.getRandomNumber(bound);
}

void DialogueRuntime::setActiveSpeakerPortrait(const Common::String &speaker, int headVariant) const {
	_callbacks.setActiveSpeakerPortrait(speaker, headVariant);
}

} // End of namespace Quorvaine
