#ifndef QUORVAINE_DIALOGUE_DIALOGUE_SYSTEM_H
#define QUORVAINE_DIALOGUE_DIALOGUE_SYSTEM_H

#include "common/array.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/serializer.h"
#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

class Flow;
class QuorvaineEngine;
struct IndexedBitmap;
struct NpcRecord;

// The registry of the character dialogue handlers, the state their conversations share, and the
// content of the saved dialogue state. The game flow owns it.
class DialogueSystem {
public:
	struct NpcHandlerRegistration {
		Common::ScopedPtr<NpcDialogueHandler> handler;
		Common::Array<const char *> names; // upper-case character names
	};

	DialogueSystem(QuorvaineEngine &engine, Common::Point &mousePos);

	// The handler of the first registration that has a name equal to `name` ignoring case.
	NpcDialogueHandler *findNpcHandler(const Common::String &name) const;
	bool hasRoomNpcHandler(const Common::String &name) const { return findNpcHandler(name) != nullptr; }

	// A new game: fresh shared state and every handler's state back to its start.
	void resetRoomNpcDialogueState();

	// The shared state, then each handler's own fields in registration order; after loading,
	// every handler may derive shared facts from the states just read.
	void syncRuntimeSaveState(Common::Serializer &s);

	// One conversation with a room character. Code 11 without script or text tables, with an
	// invalid backdrop or when the conversation screen cannot be set up; code 0 without a
	// conversation for a character without a handler or with a death pending.
	Common::Error runRoomNpcDialogue(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
	                                 const ScriptExecutionContext &context, const NpcRecord &npc,
	                                 const Common::String &presentedObject, Flow &flow);

	DialogueSharedState &getSharedState() { return _sharedState; }
	const Common::Array<NpcHandlerRegistration> &getRegistrations() const { return _registrations; }
	QuorvaineEngine &getEngine() const { return _engine; }
	Common::Point &getMousePos() const { return _mousePos; }

private:
	void registerNpcHandlers();

	QuorvaineEngine &_engine;
	Common::Point &_mousePos;
	DialogueSharedState _sharedState;
	Common::Array<NpcHandlerRegistration> _registrations;
};

} // End of namespace Quorvaine

#endif
