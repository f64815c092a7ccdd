#ifndef QUORVAINE_FLOW_H
#define QUORVAINE_FLOW_H

#include "common/array.h"
#include "common/error.h"
#include "common/str.h"

#include "common/events.h"
#include "common/rect.h"

#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/script/interaction_result.h"

namespace Quorvaine {

class QuorvaineEngine;
struct NpcRecord;
struct SceneState;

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

	Common::String takePendingDebugRoomChange(int &disc);

	void executeStartupAudioCommands(const Common::Array<AudioCommand> &commands);

	// The common event filter of every modal loop: mouse events update the mouse position;
	// the host's quit and return-to-launcher end the loop (true, no error).
	bool handleSystemEvent(const Common::Event &event, Common::Error &error);
	const Common::Point &getMousePos() const { return _mousePos; }
	Common::Point &mousePos() { return _mousePos; }

	// The cursor entity: made when missing; shown as the plain pointer at the mouse position.
	bool ensureCursorEntity();
	void resetCursorAnimationSequence();
	// Ticks the room's entities and moves the cursor; true when something visible changed.
	bool tickRuntimeEntities();

	// Requests that deeper code raises and the loop owning them takes.
	void requestNewGameRestart() { _pendingNewGameRestart = true; }
	bool hasPendingNewGameRestart() const { return _pendingNewGameRestart; }
	bool takePendingNewGameRestart() { return take(_pendingNewGameRestart); }
	void clearPendingNewGameRestart() { _pendingNewGameRestart = false; }
	void requestGameOverReturn();
	bool hasPendingGameOverReturn() const { return _pendingGameOverReturn; }
	bool takePendingGameOverReturn() { return take(_pendingGameOverReturn); }
	void clearPendingGameOverReturn() { _pendingGameOverReturn = false; }
	void requestMainMenuReturn();
	bool hasPendingMainMenuReturn() const { return _pendingMainMenuReturn; }
	bool takePendingMainMenuReturn() { return take(_pendingMainMenuReturn); }
	void clearPendingMainMenuReturn() { _pendingMainMenuReturn = false; }
	void requestCloseupParentRestart() { _pendingCloseupParentRestart = true; }
	bool hasPendingCloseupParentRestart() const { return _pendingCloseupParentRestart; }
	bool takePendingCloseupParentRestart() { return take(_pendingCloseupParentRestart); }
	void clearPendingCloseupParentRestart() { _pendingCloseupParentRestart = false; }

	// Modal screens of the parts the flow owns.
	Common::Error runMainMenu();
	Common::Error runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
	                          bool allowSave);
	Common::Error runHelpScreen(const unsigned char *palette, float brightness);
	Common::Error runRoomNpcDialogue(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
	                                 const ScriptExecutionContext &context, const NpcRecord &npc,
	                                 const Common::String &presentedObject);
	Common::Error showCdChangePrompt(int disc);
	Common::Error fadeInRoomScene(const unsigned char *palette, float targetScale);
	Common::Error fadePalette(const unsigned char *palette, float fromScale, float toScale);

	// Quick tips, the town map and the demo screens (flow_tips.cpp, flow_town_map.cpp,
	// flow_demo.cpp).
	Common::Error runQuickTips();
	Common::Error runQuickTipsOverlay(const SceneState &sceneState);
	Common::Error runTownMapSelector(const Common::String &mapEntrance, Common::String &destination);
	Common::Error runDemoIntroduction();
	Common::Error runDemoEnding();
	// Sets `target` to `exitTarget`, or to the entrance the player picks on the town map when
	// the exit names a map entrance.
	Common::Error resolveRoomTransitionTarget(const Common::String &exitTarget, Common::String &target);

	uint getQuickTipCount() const { return _quickTips.size(); }
	const Common::String &getQuickTip(uint index) const { return _quickTips[index]; }
	const Common::Array<Common::String> &getMenuItems() const { return _menuItems; }

	// Room loops nest for close-ups.
	Common::Error runRoomLoop(const Common::String &target);
	bool isNestedRoomLoop() const { return _roomLoopDepth > 1; }

	void prepareForNewGame();
	void resetRoomNpcDialogueState() { _dialogueSystem.resetRoomNpcDialogueState(); }
	bool hasRoomNpcHandler(const Common::String &npcName) const { return _dialogueSystem.hasRoomNpcHandler(npcName); }

	DialogueSystem &getDialogueSystem() { return _dialogueSystem; }
	MenuSystem &getMenuSystem() { return _menuSystem; }

	// The dialogue system's run-time state as saved games carry it (flow_dialogue.cpp). A failed
	// build leaves `blob` as it was; a failed load may have applied part of the state.
	bool buildDialogueSaveStateBlob(Common::Array<byte> &blob, uint32 version);
	bool loadDialogueSaveStateBlob(const Common::Array<byte> &blob, uint32 version);

private:
	static bool take(bool &flag) {
		const bool was = flag;
		flag = false;
		return was;
	}

	QuorvaineEngine &_engine;
	Common::Array<Common::String> _quickTips;
	Common::Array<Common::String> _menuItems;
	MenuTextConfig _menuTextConfig;
	Common::Point _mousePos;
	DialogueSystem _dialogueSystem;
	MenuSystem _menuSystem;
	bool _pendingNewGameRestart;
	bool _pendingGameOverReturn;
	bool _pendingMainMenuReturn;
	bool _pendingCloseupParentRestart;
	uint32 _roomLoopDepth;
	InteractionResult _debugInteraction;
	bool _hasDebugInteraction;
	InteractionResult _dialogueInteraction;
	bool _hasDialogueInteraction;
	Common::String _debugRoomName;
	int _debugRoomDisc;
};

} // End of namespace Quorvaine

#endif
