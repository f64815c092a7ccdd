#ifndef QUORVAINE_ROOM_GAME_ACTIONS_H
#define QUORVAINE_ROOM_GAME_ACTIONS_H

#include "common/error.h"
#include "common/events.h"
#include "common/keyboard.h"

#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/inventory_overlay.h"

namespace Quorvaine {

class CheatSystem;
class Flow;
class ItemInteractions;
class Scene;
struct CheatActivation;

// The action ids of the gameplay key map "quorvaine-gameplay", delivered as custom engine
// action events. 0..9 become synthetic key presses marked as coming from an action; 10..14
// are held flags; higher ids do nothing.
enum GameAction {
	kGameActionLeft = 0,
	kGameActionRight = 1,
	kGameActionUp = 2,
	kGameActionDown = 3,
	kGameActionAttack = 4,
	kGameActionEvade = 5,
	kGameActionSpeedUp = 6,
	kGameActionInventory = 7,
	kGameActionMenu = 8,
	kGameActionHelp = 9,
	kGameActionHighAttack = 10,
	kGameActionMediumAttack = 11,
	kGameActionLowAttack = 12,
	kGameActionDuck = 13,
	kGameActionJump = 14
};

// The keyboard half of the room input: game actions, key presses and releases, the cheat
// phrases typed as letters, the help screen and the room menu. Inventory keys and clicks go to
// the overlay's input while it is open.
class RoomKeyInput {
public:
	RoomKeyInput(QuorvaineEngine &engine, SceneState &sceneState, Player &player, InputState &inputState,
	             RoomPresentationState &presentation, InventorySystem &inventory, CheatSystem &cheats,
	             RoomKeyServices &services, InventoryOverlayInput &overlay);

	// Routes custom action starts and ends, key presses and releases, mouse motion and, while
	// the overlay is open, its clicks. Other events do nothing.
	InputResult handleEvent(const Common::Event &event, bool &redraw);

	// The synthetic key of actions 0..9 (KEYCODE_INVALID for others).
	static Common::KeyCode syntheticKeyForAction(int action);

	InputResult handleGameAction(int action, bool start, bool &redraw);
	InputResult handleKeyDown(const Common::KeyState &key, bool &redraw, bool fromAction);
	InputResult handleGameplayKeyDown(const Common::KeyState &key, bool &redraw, bool fromAction);
	void handleKeyUp(const Common::KeyState &key, bool fromAction);
	InputResult applyCheatActivation(InteractionResult &result, const CheatActivation &activation, bool &redraw);
	InputResult openHelpScreen(bool &redraw);
	InputResult openRoomMenu(bool &redraw);

private:
	bool *heldFlagForAction(int action);

	QuorvaineEngine &_engine;
	SceneState &_sceneState;
	Player &_player;
	InputState &_inputState;
	RoomPresentationState &_presentation;
	InventorySystem &_inventory;
	CheatSystem &_cheats;
	RoomKeyServices &_services;
	InventoryOverlayInput &_overlay;
};

// The services over a running room's scene and its item interactions (which may be null: then
// nothing is ever carried and item-on-item use does nothing). The help screen and the room menu
// are the game flow's.
class SceneKeyServices : public RoomKeyServices {
public:
	SceneKeyServices(Scene &scene, ItemInteractions *items);

	void notePlayerActivity() override;
	void resetIdleState() override;
	void clearPendingRegionInteraction() override;
	bool cancelPlayerAttackAnimation() override;
	void captureCurrentSaveState() override;
	Common::Error runRoomExitCommands() override;
	bool stowCarriedRoomItemToInventory() override;
	Common::Error handleSelectedItemTargetInteraction(const ObjectRecord &target, bool &redraw) override;
	Common::Error handleInteractionResult(const InteractionResult &result, bool &transitioned) override;
	bool hasPendingMainMenuReturn() const override;
	Common::Error killDebugActiveMonster(const Common::Point &mouse, bool &redraw) override;
	Common::Error runHelpScreen(const byte *palette, float brightness) override;
	Common::Error runRoomMenu(const IndexedBitmap &backdrop, const byte *palette, float brightness,
	                          bool allowSave) override;
	void resetCursorAnimationSequence() override;

private:
	Scene &_scene;
	ItemInteractions *_items;
};

} // End of namespace Quorvaine

#endif
