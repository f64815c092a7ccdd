#ifndef QUORVAINE_ROOM_ITEM_INTERACTIONS_H
#define QUORVAINE_ROOM_ITEM_INTERACTIONS_H

#include "common/error.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"

namespace Quorvaine {

class Entity;
class Interaction;
class InteractionCallbacks;
class InventorySystem;
class QuorvaineEngine;
class SceneEntities;
class Script;
struct SceneState;

// Debug channel of pickups and item use.
const uint32 kItemDebug = 0x80;

// Moves things between the room and the player's hands. A clicked pickup object either goes
// straight into the inventory or is carried: it vanishes from the room and hangs on the cursor
// until it is stowed or used. A pickup whose own action only shows a text (the town script's
// way of refusing it) is undone. Each room's scene owns one.
class ItemInteractions {
public:
	ItemInteractions(QuorvaineEngine &engine, SceneState &sceneState, SceneEntities &sceneEntities,
	                 InventorySystem &inventory, const Common::String &pendingTransitionTarget);

	bool hasCarriedRoomItem() const { return !_carriedItemName.empty(); }
	bool hasSelectedItem() const;
	// The carried item when there is one, else the inventory's selection.
	Common::String getSelectedItemName() const;
	const Common::String &getCarriedItemLabel() const { return _carriedItemLabel; }
	const IndexedBitmap &getCarriedItemBitmap() const { return _carriedItemBitmap; }

	void clearSelectedItem();
	void hideCarriedRoomItem();
	void clearCarriedRoomItem();
	void hideSceneObject(const Common::String &objectId, const Common::String *newOwner);
	bool stowCarriedRoomItemToInventory();

	bool shouldCancelDeniedPickup(const InteractionResult &result, bool sceneChanged) const;
	Common::Error restoreDeniedPickup(Script &script, const ObjectRecord &saved, bool clearCarried,
	                                  InteractionCallbacks &callbacks, bool &needsRedraw);
	Common::Error moveRoomItemDirectlyToInventory(const ObjectRecord &object, Interaction &interaction,
	                                              InteractionCallbacks &callbacks, bool &needsRedraw);
	Common::Error beginRoomItemCarry(const ObjectRecord &object, Interaction &interaction, InteractionCallbacks &callbacks,
	                                 bool &needsRedraw);
	Common::Error handleRoomItemPickup(const ObjectRecord &object, bool carry, Interaction &interaction,
	                                   InteractionCallbacks &callbacks, bool &needsRedraw);
	Common::Error handleSelectedItemTargetInteraction(const ObjectRecord &target, Interaction &interaction, bool &needsRedraw);
	Common::Error handleSelectedItemMiss(Interaction &interaction, bool &needsRedraw);
	Entity *findSelectedItemTarget(const Common::Point &cursor, bool anyClass);

	// The grumble tag of a random number 0..4.
	static const char *grumbleTag(uint number);

private:
	bool pickupIsFlowMenuReturn(Interaction &interaction) const;
	// Runs the action of an object just picked up (carried to be dropped, or straight into the
	// inventory). finished is set when the pickup ends with the action: an error, a return to
	// the flow menu, or a refusal that put the object back; the result is then the pickup's.
	Common::Error runPickupAction(Script &script, const ObjectRecord &object, const ObjectRecord &saved, bool carried,
	                              Interaction &interaction, InteractionCallbacks &callbacks, bool &needsRedraw,
	                              bool &finished);

	QuorvaineEngine &_engine;
	SceneState &_sceneState;
	SceneEntities &_sceneEntities;
	InventorySystem &_inventory;
	const Common::String &_pendingTransitionTarget;
	Common::String _carriedItemName;
	Common::String _carriedItemLabel;
	IndexedBitmap _carriedItemBitmap;
};

} // End of namespace Quorvaine

#endif
