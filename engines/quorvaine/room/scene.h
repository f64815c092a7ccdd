#ifndef QUORVAINE_ROOM_SCENE_H
#define QUORVAINE_ROOM_SCENE_H

#include "common/rect.h"
#include "common/str.h"

#include "quorvaine/room/combat.h"
#include "quorvaine/room/combat_effects.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/item_interactions.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"

namespace Quorvaine {

class CheatSystem;
class EntityManager;
class Flow;
class Input;
class InventorySystem;
class QuorvaineEngine;
class SceneRunner;

// Adapts the inventory system to what a region interaction needs of it.
class SceneInventoryAdapter : public InteractionInventory {
public:
	explicit SceneInventoryAdapter(InventorySystem &inventory) : _inventory(inventory) {}
	bool refresh() override;

private:
	InventorySystem &_inventory;
};

// One room while it runs: it owns the room's player, hit effects, held keys, the texts over the
// room, the pending transition and the interaction applier, and is the callbacks those call
// back into. The room runner builds one per room and runs its frame loop.
class Scene : public InteractionCallbacks {
public:
	// The player's control for one frame.
	struct PlayerControlState {
		bool alive = false;
		bool controlPaused = false;
		bool canControl = false;
	};

	// The frame rate of the room loop.
	static const uint kFramesPerSecond = 60;
	// Exit command chains stop after this many continuation passes.
	static const uint kMaxExitCommandPasses = 128;
	// Game-clock ticks between two keyboard attacks while an attack key is held.
	static const uint32 kKeyboardAttackRepeatTicks = 25;

	Scene(QuorvaineEngine &engine, Flow &flow, SceneState &sceneState, EntityManager *entityManager,
	      InventorySystem &inventory, CheatSystem &cheats, const RoomViewResources &resources, bool nestedRoomLoop);
	~Scene() override;

	// ---- frame loop ----
	// Plays the room until it must be left. Without leavesRoom the pending transition names
	// the next room; with it the error is handed up (code 0: a normal end).
	InputResult runRoomFrames(const Common::String &roomName);
	InputResult pollRoomEvents(Input &input, bool &needRedraw);
	PlayerControlState preparePlayerControlState();
	void advanceRuntimeEntities(bool &needRedraw);
	Common::Error tryActivatePendingRegion(bool &needRedraw);
	Common::Error tryActivatePassiveRegion(bool &needRedraw);
	Common::Error resolvePlayerAttackContact(bool &needRedraw) { return _combat.resolvePlayerAttackContact(needRedraw); }
	void updatePlayerCombatAnimations(bool &needRedraw);
	Common::Error updateRoomMonsterCombat(bool &needRedraw) { return _combat.updateRoomMonsterCombat(needRedraw); }
	// The combat debug key: fells the monster the player fights, or the one under the mouse.
	Common::Error killDebugActiveMonster(const Common::Point &point, bool &needRedraw) {
		return _combat.killDebugActiveMonster(point, needRedraw);
	}
	bool cancelPlayerAttackAnimation() { return _player.cancelAttackAnimation(); }
	void capturePlayerAttackTarget(const Common::Point &point, const NpcRecord *npc) {
		_combat.capturePlayerAttackTarget(point, npc);
	}
	void updatePlayerControls(const PlayerControlState &control, bool &needRedraw);
	void syncCombatHitEffects(bool &needRedraw);
	void updatePlayerDeath(bool &needRedraw);
	void pruneCombatEffects(bool &needRedraw);
	InputResult dispatchExpiredTimers(bool &needRedraw);
	void updateIdleAnimation(bool &needRedraw);
	void updateRoomInterface(bool &needRedraw);
	bool isPlayerCombatLocked() const { return _player.isCombatLocked(); }

	// ---- drawing ----
	// Draws when needRedraw is set and clears it; a missing screen leaves the room (code 11).
	InputResult drawRoomFrame(bool &needRedraw);
	// The mouse position the frame loop last saw.
	const Common::Point &getMousePos() const { return _mouse; }
	void setMousePos(const Common::Point &p) { _mouse = p; }

	// ---- InteractionCallbacks ----
	bool refreshCurrentScene(bool preservePlayerPlacement) override;
	bool applyCurrentRoomRuntimeMutationsInPlace(bool preservePalette) override;
	void syncGlobalTimerEntities(const Common::Array<TimerRecord> &timers) override;
	bool captureDialogueBackdrop(IndexedBitmap &out) override;
	Common::Error showCdChangePrompt(int disc) override;
	Common::Error runRoomExitCommands() override;
	Common::Error applyLightingCommand(StartupLightingCommand command) override;
	void applyPlayerGotoXZ(int x, int z) override;
	Common::Error runModalShowText(const ResolvedText &text) override;
	void resetIdleState() override;
	void notePlayerActivity() override;
	void stopPlayerRegionInteraction() override;
	void startPlayerDefeatSequence(const char *reason, const Common::String &source, int damageType) override;

	// ---- services ----
	void captureCurrentSaveState();
	void requestPlayerGameOver(const char *reason, const Common::String &source);
	InputResult runRoomEntryInteraction(const InteractionResult &entryResult);
	void initializePlayerState();
	void syncAnimatedRoomActorPlacement();
	void syncPlayerPlacement() { _player.syncAnimationPlacement(); }
	// A close-up's room loop replaced every scene entity: the player lets go of the ones it held
	// until the scene is refreshed or left.
	void forgetSceneEntities();
	const RoomPendingTransition &getPendingTransition() const { return _pendingTransition; }
	RoomPendingTransition &getMutablePendingTransition() { return _pendingTransition; }
	SceneState &getSceneState() { return _sceneState; }
	Flow &getFlow() { return _flow; }
	InventorySystem &getInventory() { return _inventory; }
	CheatSystem &getCheats() { return _cheats; }
	const RoomViewResources &getViewResources() const { return _resources; }
	// The runner that runs this room; close-ups run nested through it. Null: close-ups are
	// handled by the interaction alone.
	void setRoomRunner(SceneRunner *runner) { _runner = runner; }
	// Applies a script result: close-ups nest through the room runner, everything else goes
	// to the interaction.
	Common::Error applyInteractionResult(const InteractionResult &result, bool &roomChanged,
	                                     const Common::String &presentedObject, bool cancelWalk);
	Player &getPlayer() { return _player; }
	InputState &getInputState() { return _inputState; }
	RoomPresentationState &getPresentationState() { return _presentationState; }
	Interaction &getInteraction() { return _interaction; }
	Combat &getCombat() { return _combat; }
	SceneEntities &getEntities() { return _entities; }
	// Pickups carried on the cursor and items used on the room's objects.
	ItemInteractions &getItemInteractions() { return _items; }
	SceneInventoryAdapter &getInventoryAdapter() { return _inventoryAdapter; }
	void clearPendingRegionInteraction() { _pendingRegionName.clear(); }
	const Common::String &getPendingRegionName() const { return _pendingRegionName; }
	bool isNestedRoomLoop() const { return _nestedRoomLoop; }
	// The game-over return asked for by the death of the player or by the script.
	bool hasPendingMainMenuReturn() const;

	// The frames the loop has drawn since it started; a frame without a visible change draws
	// nothing.
	uint32 getDrawnFrameCount() const { return _drawnFrames; }
	// The passes of the frame loop since it started.
	uint32 getFramesRun() const { return _framesRun; }

private:
	void applyScenePalette(float level) const;
	// The room's presentation over this scene's state, art and inspect font.
	RoomPresentation makePresentation();

	QuorvaineEngine &_engine;
	Flow &_flow;
	SceneState &_sceneState;
	EntityManager *_entityManager;
	InventorySystem &_inventory;
	SceneInventoryAdapter _inventoryAdapter;
	SceneEntities _entities;
	Player _player;
	CombatEffects _combatEffects;
	InputState _inputState;
	Common::String _pendingRegionName;
	CheatSystem &_cheats;
	RoomViewResources _resources;
	bool _nestedRoomLoop;
	RoomPresentationState _presentationState;
	RoomPendingTransition _pendingTransition;
	Interaction _interaction;
	Combat _combat;
	Common::Point _mouse;
	SceneRunner *_runner;
	uint32 _drawnFrames;
	uint32 _framesRun;
	ItemInteractions _items;
};

} // End of namespace Quorvaine

#endif
