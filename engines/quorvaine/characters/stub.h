#ifndef QUORVAINE_CHARACTERS_STUB_H
#define QUORVAINE_CHARACTERS_STUB_H

#include "common/array.h"
#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Answers for a character that has a name in the game data but no conversation: it notes the
// click in the debug log and ends at once, changing nothing.
class StubNpcDialogueHandler : public NpcDialogueHandler {
public:
	explicit StubNpcDialogueHandler(const char *name);
	explicit StubNpcDialogueHandler(const Common::Array<Common::String> &names);

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const Common::Array<Common::String> &getNames() const { return names; }

private:
	Common::Array<Common::String> names;
};

} // End of namespace Quorvaine

#endif
