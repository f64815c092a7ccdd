#ifndef QUORVAINE_FLOW_H
#define QUORVAINE_FLOW_H

#include "common/array.h"
#include "common/error.h"
#include "common/str.h"

#include "quorvaine/menu_config.h"
#include "quorvaine/script/interaction_result.h"

namespace Quorvaine {

class QuorvaineEngine;

// The game flow between start-up and quit. This is its minimal form: it owns the menu-text
// configuration, the queued debug interaction and the pending debug room change, and its run
// keeps the host's event loop going until a quit. Rooms and menus hand their work to it later.
class Flow {
public:
	// What run does instead of its own loop; tests drive the flow through it.
	typedef Common::Error (*RunHandler)(Flow &flow, void *refCon);

	explicit Flow(QuorvaineEngine &engine);
	~Flow();

	// Reads "MENU.INI" into the menu-text configuration (its outcome does not count); true.
	bool load();
	const MenuTextConfig &getMenuTextConfig() const { return _menuTextConfig; }
	QuorvaineEngine &getEngine() const { return _engine; }

	// With a run handler installed, its result; otherwise polls host events and presents the
	// screen until the host asks to quit, then 0.
	Common::Error run();
	static void setRunHandler(RunHandler handler, void *refCon);

	// One debug interaction can wait; a second is refused until the first is taken.
	bool queueDebugInteraction(const InteractionResult &result);
	bool hasQueuedDebugInteraction() const { return _hasDebugInteraction; }
	bool takeQueuedDebugInteraction(InteractionResult &result);

	void queueDialogueInteraction(const InteractionResult &result);
	bool takeQueuedDialogueInteraction(InteractionResult &result);

	// False for an empty name or a disc outside 1..3; otherwise replaces any earlier request.
	bool requestDebugRoomChange(const Common::String &name, int disc);
	bool hasPendingDebugRoomChange() const { return !_debugRoomName.empty(); }
	const Common::String &getPendingDebugRoomName() const { return _debugRoomName; }
	int getPendingDebugRoomDisc() const { return _debugRoomDisc; }

	void executeStartupAudioCommands(const Common::Array<AudioCommand> &commands);

	// The dialogue system's run-time state as saved games carry it (flow_dialogue.cpp). Until the
	// dialogue system exists the state is an opaque byte array that tests set.
	bool buildDialogueSaveStateBlob(Common::Array<byte> &blob, uint32 version) const;
	bool loadDialogueSaveStateBlob(const Common::Array<byte> &blob, uint32 version);
	void setDialogueState(const Common::Array<byte> &state) { _dialogueState = state; }
	const Common::Array<byte> &getDialogueState() const { return _dialogueState; }

private:
	QuorvaineEngine &_engine;
	MenuTextConfig _menuTextConfig;
	InteractionResult _debugInteraction;
	bool _hasDebugInteraction;
	InteractionResult _dialogueInteraction;
	bool _hasDialogueInteraction;
	Common::String _debugRoomName;
	int _debugRoomDisc;
	Common::Array<byte> _dialogueState;
};

} // End of namespace Quorvaine

#endif
