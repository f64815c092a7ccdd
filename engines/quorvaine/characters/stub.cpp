/*
 * Stands in for characters without a conversation: a click, with or without an object, becomes one
 * level 1 debug message and a success result. The runtime and the shared state are left untouched,
 * and the first stored name labels the message.
 */
#include "quorvaine/characters/stub.h"

#include "common/debug.h"

#include "quorvaine/characters/character_factories.h"

namespace Quorvaine {

StubNpcDialogueHandler::StubNpcDialogueHandler(const char *name) {
	// A null name is stored as an empty string, so this constructor leaves exactly one entry.
	names.push_back(Common::String(name ? name : ""));
}

StubNpcDialogueHandler::StubNpcDialogueHandler(const Common::Array<Common::String> &list) : names(list) {
}

Common::Error StubNpcDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                     DialogueSharedState &shared) {
	(void)runtime;
	(void)shared;
	const Common::String name = names.empty() ? Common::String("<unknown>") : names[0];
	const Common::String item = presentedObject.empty() ? Common::String("<none>") : presentedObject;
	debug(1, "Quorvaine: stub NPC dialogue handler '%s' item='%s'", name.c_str(), item.c_str());
	return Common::Error(Common::kNoError);
}

NpcDialogueHandler *createStubNpcDialogueHandler() {
	return new StubNpcDialogueHandler("PTA_MOM");
}

} // End of namespace Quorvaine
