#ifndef QUORVAINE_ROOM_INVENTORY_OVERLAY_H
#define QUORVAINE_ROOM_INVENTORY_OVERLAY_H

#include "common/error.h"
#include "common/keyboard.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/script/records.h"

namespace Quorvaine {

class InventorySystem;
class Player;
class QuorvaineEngine;
struct InventorySecondaryAction;
struct InventoryVisual;
struct MenuTextConfig;
struct SceneState;

// What the keyboard and inventory half of the room input asks of the running room and of the
// game flow. The room's scene answers most of it (see SceneKeyServices); tests give a fake.
class RoomKeyServices {
public:
	virtual ~RoomKeyServices() {}

	virtual void notePlayerActivity() = 0;
	virtual void resetIdleState() = 0;
	virtual void clearPendingRegionInteraction() = 0;
	// True when an attack animation was running.
	virtual bool cancelPlayerAttackAnimation() = 0;
	virtual void captureCurrentSaveState() = 0;
	virtual Common::Error runRoomExitCommands() = 0;
	// Puts an item carried over the room into the inventory; true when nothing was carried.
	virtual bool stowCarriedRoomItemToInventory() = 0;
	virtual Common::Error handleSelectedItemTargetInteraction(const ObjectRecord &target, bool &redraw) = 0;
	virtual Common::Error handleInteractionResult(const InteractionResult &result, bool &transitioned) = 0;
	virtual bool hasPendingMainMenuReturn() const = 0;
	virtual Common::Error killDebugActiveMonster(const Common::Point &mouse, bool &redraw) = 0;
	virtual Common::Error runHelpScreen(const byte *palette, float brightness) = 0;
	virtual Common::Error runRoomMenu(const IndexedBitmap &backdrop, const byte *palette, float brightness,
	                                  bool allowSave) = 0;
	virtual void resetCursorAnimationSequence() = 0;
};

// The inventory overlay's share of the room input: its clicks, keys and the dragging of a
// selected item out of it, the combat loadout switch with its status message and the
// secondary actions of held objects. Every operation sets redraw when the screen must be drawn
// again and returns an InputResult (the default one: the room goes on).
class InventoryOverlayInput {
public:
	// The area a dragged item must leave to be held over the room (right and bottom exclusive).
	static const Common::Rect kItemArea;

	InventoryOverlayInput(QuorvaineEngine &engine, SceneState &sceneState, Player &player, InputState &inputState,
	                      RoomPresentationState &presentation, InventorySystem &inventory, RoomKeyServices &services,
	                      const MenuTextConfig &texts);

	void setMousePos(const Common::Point &mouse) { _mouse = mouse; }
	const Common::Point &getMousePos() const { return _mouse; }

	InputResult handleInventoryKeyDown(const Common::KeyState &key, bool &redraw);
	// Dragging a selected item out of the item area closes the overlay; the selection stays.
	void handleMouseMove(bool &redraw);
	// Stops what the player does and opens the overlay; false when a carried item cannot be
	// stowed or the inventory cannot be read.
	bool openInventoryOverlay();
	InputResult handleInventoryLeftClick(bool &redraw);
	InputResult handleInventoryRightClick(bool &redraw);
	InputResult applyInventorySecondaryAction(const ObjectRecord &item, const InventorySecondaryAction &action,
	                                          bool &redraw);
	// A non-empty message shows in box "BOX1" for 75 game-clock ticks; an empty one removes it.
	void queueCombatLoadoutStatusMessage(const Common::String &message, bool &redraw);

private:
	void logClick(const char *side, const InventoryVisual *item) const;
	bool clearSelectionAndClose();

	QuorvaineEngine &_engine;
	SceneState &_sceneState;
	Player &_player;
	InputState &_inputState;
	RoomPresentationState &_presentation;
	InventorySystem &_inventory;
	RoomKeyServices &_services;
	const MenuTextConfig &_texts;
	Common::Point _mouse;
};

} // End of namespace Quorvaine

#endif
