#ifndef QUORVAINE_FLOW_H
#define QUORVAINE_FLOW_H

#include "common/array.h"
#include "common/error.h"
#include "common/str.h"

#include "common/events.h"
#include "common/rect.h"

#include "quorvaine/cheats.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/script/interaction_result.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class Entity;
class Flow;
class QuorvaineEngine;
class ResourceManager;
struct AnimRecord;
struct NpcRecord;
struct ObjectRecord;
struct RegionRecord;
struct RoomHoverState;
struct RoomSetupState;
struct SceneState;

// Installs `palette` scaled by `scale` times the engine's gamma factor (1.0 without an engine)
// as the screen's display palette; colour 0 stays black. The screen is not updated.
void setScaledPalette(Graphics::Screen &screen, const unsigned char *palette, float scale);
// Every palette fade of the game: steps of 0.1 from fromScale towards toScale (positions summed
// in double precision), each shown and held for Flow::kFadeStepTicks game-clock ticks, then the
// palette at exactly toScale. A quit stops it at the palette of the last step. The flow, when
// given, sees the events that arrive meanwhile.
void fadeScreenPalette(Flow *flow, Graphics::Screen &screen, const unsigned char *palette, float fromScale,
                       float toScale);
// True when the region asks for no facing (a negative one) or for exactly `facing`.
bool doesPlayerFacingMatchRegion(int facing, const RegionRecord &region);
// True when the entity's screen rectangle touches the region's (edges count) and its depth
// span meets the region's depth range. A region with no area is never overlapped.
bool doesPlayerOverlapRegion(const Entity &entity, const RegionRecord &region);
// Reads a whole BM picture; false when it cannot be loaded, holds 11 bytes or fewer, or does
// not decode.
bool loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out);
// The picture or palette of a full-screen page; false when it cannot be read, told naming the
// page and the file ("Quorvaine: unable to load the town map: its picture ... is missing or
// damaged"), which the error that stops the game then carries.
bool loadPagePicture(ResourceManager &resources, const Common::String &page, const Common::String &path,
                     IndexedBitmap &out);
bool loadPagePalette(ResourceManager &resources, const Common::String &page, const Common::String &path, byte *palette);
// The start-up room probe runs only when "quorvaine_debug_probe_startup_room" is set and true.
bool shouldRunStartupRoomProbe();
// One debug line naming the room, its palette file and the brightness.
void logScenePaletteSummary(const char *label, const SceneState &scene, float brightness);

// The game flow between start-up and quit: it owns the dialogue system, the inventory, the
// menu system, the cheats and the room runner, decides where play starts, runs the room loops
// (nested for close-ups), changes rooms behind palette fades and carries the requests by which
// deeper code asks for a main-menu return, a restart or a room change.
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

	// The whole game: the cursor, the parental gate, then the loaded save's room or a new game
	// from "START" (after the quick tips), and the main menu when the rooms ask for it. With a
	// run handler installed, the handler's result instead.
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
	// Whether a game was loaded (through the host's menu, which opens while events are polled)
	// over a room being played: a screen open over the room then closes, and the room loop sets
	// the loaded game up.
	bool hasGameLoadedOverRoom() const;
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
	// A room change made inside a close-up leaves every close-up open: each room loop beneath
	// ends, and the outermost one goes on to the target. Left to the close-up's loop, the new
	// room would run as a close-up over the room beneath, one more each time the player came
	// back to a close-up and changed room from it again, until the stack ran out.
	void requestCloseupRoomChange(const Common::String &target) { _pendingCloseupRoomChange = target; }
	bool hasPendingCloseupRoomChange() const { return !_pendingCloseupRoomChange.empty(); }
	const Common::String &getPendingCloseupRoomChange() const { return _pendingCloseupRoomChange; }
	void clearPendingCloseupRoomChange() { _pendingCloseupRoomChange.clear(); }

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
	Common::String getQuickTip(uint index) const { return _quickTips[index]; }
	const Common::Array<Common::String> &getMenuItems() const { return _menuItems; }

	// Room loops nest for close-ups.
	Common::Error runRoomLoop(const Common::String &target);
	bool isNestedRoomLoop() const { return _roomLoopDepth > 1; }
	uint32 getRoomLoopDepth() const { return _roomLoopDepth; }
	// Close-ups opened from close-ups nest at most this deep; a town whose close-ups open each
	// other in a ring would otherwise nest one more room loop at each click, until the stack ran
	// out. A close-up asked for deeper is entered as a room change.
	static const uint32 kMaxCloseupDepth = 16;
	bool closeupTooDeep() const { return _roomLoopDepth > kMaxCloseupDepth; }

	// ---- room set-up transitions ----
	// Fades the shown palette out (unless it is black already), hides the cursor, shows the
	// wait frame and starts the hold clock. Always code 0.
	Common::Error beginRoomSetupTransition();
	// Waits until the wait frame has been up for kRoomSetupHoldMillis. Always code 0.
	Common::Error waitForRoomSetupTransitionHold();
	static const uint32 kRoomSetupHoldMillis = 120;
	// Game-clock ticks one fade step is held.
	static const uint32 kFadeStepTicks = 4;
	// Waits for the end of one fade step begun at startTick; true when the host asked to quit.
	bool waitForPaletteFadeTick(uint32 startTick, Common::Error &error);
	// Drains the host's events through handleSystemEvent; true at a quit or return-to-launcher.
	bool pumpTransitionEvents(Common::Error &error);
	uint32 getTransitionStartMillis() const { return _transitionStartMillis; }

	// Creates the room's entities: regions, timers (a running timer of the same name is kept),
	// objects, animations, characters, monsters and, for a room entered at an entrance, the
	// player actor (the previous room's is reused). A blocked entrance spot moves the state's
	// spawn point. False without an entity manager.
	bool populateRoomSceneEntities(RoomSetupState &state, const Common::Array<ObjectRecord> &objects,
	                               const Common::Array<AnimRecord> &animations);
	// The diagnostic of a freshly set-up room (only logs; see shouldRunStartupRoomProbe).
	void logStartupRoomProbe(const SceneState &scene, const Common::String &target);
	// What lies under the flow's mouse position in the scene.
	RoomHoverState getRoomHoverState(const SceneState &scene);

	InventorySystem &getInventory() { return _inventory; }
	CheatSystem &getCheats() { return _cheats; }
	SceneRunner &getRoomRunner() { return _roomRunner; }

	void prepareForNewGame();
	void resetRoomNpcDialogueState() { _dialogueSystem.resetRoomNpcDialogueState(); }
	bool hasRoomNpcHandler(const Common::String &npcName) const { return _dialogueSystem.hasRoomNpcHandler(npcName); }

	DialogueSystem &getDialogueSystem() { return _dialogueSystem; }
	MenuSystem &getMenuSystem() { return _menuSystem; }

	// The dialogue system's run-time state as saved games carry it (flow_dialogue.cpp). A failed
	// build leaves `blob` as it was; a failed load may have applied part of the state.
	bool buildDialogueSaveStateBlob(Common::Array<byte> &blob, uint32 version);
	bool loadDialogueSaveStateBlob(const Common::Array<byte> &blob, uint32 version);
	// Whether the characters read the blob without error, tried on a dialogue state of its own.
	static bool canReadDialogueSaveStateBlob(QuorvaineEngine &engine, const Common::Array<byte> &blob, uint32 version);

private:
	static bool take(bool &flag) {
		const bool was = flag;
		flag = false;
		return was;
	}

	QuorvaineEngine &_engine;
	ResponseLines _quickTips;
	Common::Array<Common::String> _menuItems;
	MenuTextConfig _menuTextConfig;
	Common::Point _mousePos;
	DialogueSystem _dialogueSystem;
	InventorySystem _inventory;
	MenuSystem _menuSystem;
	CheatSystem _cheats;
	SceneRunner _roomRunner;
	bool _pendingNewGameRestart;
	bool _pendingGameOverReturn;
	bool _pendingMainMenuReturn;
	bool _pendingCloseupParentRestart;
	Common::String _pendingCloseupRoomChange;
	uint32 _roomLoopDepth;
	InteractionResult _debugInteraction;
	bool _hasDebugInteraction;
	InteractionResult _dialogueInteraction;
	bool _hasDialogueInteraction;
	Common::String _debugRoomName;
	int _debugRoomDisc;
	uint32 _transitionStartMillis;
};

} // End of namespace Quorvaine

#endif
