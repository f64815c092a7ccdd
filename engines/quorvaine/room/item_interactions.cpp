/*
 * Takes a clicked object out of the room, either onto the cursor or into the inventory, and uses
 * held things on targets. handleRoomItemPickup first lets the script refuse, then starts one of
 * the two kinds of pickup; both run the object's action through runPickupAction, which puts the
 * object back when the action turns out to be a refusal. That undo depends on a copy of the record
 * made before anything was hidden or moved. An item in hand and an inventory selection count as
 * one selected item, with the item in hand taking precedence.
 */
#include "quorvaine/room/item_interactions.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/record_ranges.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Ids that beginRoomItemCarry picks up without running their action, even when the record has one.
const char *const kCarryWithoutAction[] = { "SANDWICH", "SANDWICH2", "SYRINGE" };
// The same for moveRoomItemDirectlyToInventory. The lists are separate: a SYRINGE taken straight
// into the inventory still runs its action.
const char *const kDirectWithoutAction[] = { "ST_ASPRIN", "ST_COUGHM", "ST_VITAMN" };

// The array is taken by reference so that its length is deduced and a list can grow without a
// count to maintain. Case is ignored.
template<size_t N>
bool namedIn(const char *const (&names)[N], const Common::String &id) {
	for (const char *name : names)
		if (id.equalsIgnoreCase(name))
			return true;
	return false;
}

} // End of anonymous namespace

// The transition target is held by reference, so beginRoomItemCarry reads its value at the time of
// the pickup. The string must outlive this object.
ItemInteractions::ItemInteractions(QuorvaineEngine &engine, SceneState &sceneState, SceneEntities &sceneEntities,
                                   InventorySystem &inventory, const Common::String &pendingTransitionTarget)
	: _engine(engine), _sceneState(sceneState), _sceneEntities(sceneEntities), _inventory(inventory),
	  _pendingTransitionTarget(pendingTransitionTarget) {
}

// Numbers 3 and 4 both give GEN_RESP_1, so with five equally likely numbers that tag comes up
// twice in five. A number above 4 also ends on the last entry instead of reading past the table.
const char *ItemInteractions::grumbleTag(uint number) {
	static const char *const kGrumbles[5] = { "GEN_RESP_3", "GEN_RESP_2", "GEN_RESP_4", "GEN_RESP_1", "GEN_RESP_1" };
	return kGrumbles[number < 5 ? number : 4];
}

bool ItemInteractions::hasSelectedItem() const {
	return hasCarriedRoomItem() || _inventory.hasSelection();
}

Common::String ItemInteractions::getSelectedItemName() const {
	return hasCarriedRoomItem() ? _carriedItemName : _inventory.getSelectedItemName();
}

// Both have to go: if either stayed, hasSelectedItem would still report a selection.
void ItemInteractions::clearSelectedItem() {
	clearCarriedRoomItem();
	_inventory.clearSelection();
}

// The empty name is what says that nothing is carried. The room and the script's records are not
// touched, so what becomes of the object has to be settled by the caller.
void ItemInteractions::clearCarriedRoomItem() {
	_carriedItemName.clear();
	_carriedItemLabel.clear();
	_carriedItemBitmap = IndexedBitmap();
}

// Changes only the room's own list of records; the entity on screen has to be removed separately.
// A null newOwner keeps the owner, and an unknown id is ignored.
void ItemInteractions::hideSceneObject(const Common::String &objectId, const Common::String *newOwner) {
	ObjectRecord *object = SceneEntities::findSceneObjectByName(_sceneState.objects, objectId);
	if (!object)
		return;
	object->visible = false;
	object->runtimeVisible = false;
	if (newOwner)
		object->owner = *newOwner;
}

void ItemInteractions::hideCarriedRoomItem() {
	if (!hasCarriedRoomItem())
		return;
	// No new owner: an item in hand has left the room but does not belong to the inventory yet.
	hideSceneObject(_carriedItemName, nullptr);
	_sceneEntities.removeSceneEntityByName(_carriedItemName);
}

// Empty hands count as success, so callers need not ask first. The name is handed to the script
// before it is cleared, and the refresh comes last so that it follows the change of owner.
bool ItemInteractions::stowCarriedRoomItemToInventory() {
	if (!hasCarriedRoomItem())
		return true;
	if (Script *script = _engine.getScript())
		script->addRuntimeObjectToInventory(_carriedItemName);
	clearCarriedRoomItem();
	return _inventory.refresh();
}

// A refusal is a result that shows a text and does nothing else. A text together with a next room,
// a cutscene or a dialogue, for example, is no refusal. An effect newly added to InteractionResult
// needs a term here, or a pickup that shows a text and has that effect would be undone.
bool ItemInteractions::shouldCancelDeniedPickup(const InteractionResult &result, bool sceneChanged) const {
	return !sceneChanged && !result.stateChanged && !result.playerGotoXZRequested && !result.playerGotoZRequested &&
	       !result.returnToMainMenu && !result.endDemo && result.lightingMode == 0 && result.dialogueNpc.empty() &&
	       result.afterDialogueTag.empty() && result.continuationTag.empty() && result.nextRoom.empty() &&
	       result.cutscene.empty() && !result.text.displayText.empty();
}

Common::Error ItemInteractions::restoreDeniedPickup(Script &script, const ObjectRecord &saved, bool clearCarried,
                                                    InteractionCallbacks &callbacks, bool &needsRedraw) {
	// The script's record is put back before the room and the inventory are updated, so neither
	// update runs while the script still has the object as taken.
	script.syncRuntimeObjectRecord(saved);
	if (clearCarried)
		clearCarriedRoomItem();
	// The full scene refresh is the fallback and runs only when the update in place reports
	// failure. It takes both failing to make this an error.
	if (!callbacks.applyCurrentRoomRuntimeMutationsInPlace(true) && !callbacks.refreshCurrentScene(true))
		return Common::Error(Common::kReadingFailed);
	if (!_inventory.refresh())
		return Common::Error(Common::kReadingFailed);
	needsRedraw = true;
	return Common::Error(Common::kNoError);
}

// Asked after item uses as well as pickups. When it is true the callers return at once, without
// touching the room or the inventory again.
bool ItemInteractions::pickupIsFlowMenuReturn(Interaction &interaction) const {
	return interaction.hasPendingMainMenuReturn();
}

Common::Error ItemInteractions::handleRoomItemPickup(const ObjectRecord &object, bool carry, Interaction &interaction,
                                                     InteractionCallbacks &callbacks, bool &needsRedraw) {
	Script *script = _engine.getScript();
	if (!script)
		return Common::Error(Common::kReadingFailed);
	InteractionResult refusal;
	// Asked before anything is moved or hidden, so a refusal at this point leaves nothing to
	// restore.
	if (script->isPickupBlockedByAction(object, &refusal)) {
		bool sceneChanged = false;
		const Common::Error error = interaction.handleInteractionResult(refusal, sceneChanged, Common::String(), true);
		if (error.getCode() != Common::kNoError)
			return error;
		needsRedraw = true;
		return Common::Error(Common::kNoError);
	}
	return carry ? beginRoomItemCarry(object, interaction, callbacks, needsRedraw)
	             : moveRoomItemDirectlyToInventory(object, interaction, callbacks, needsRedraw);
}

Common::Error ItemInteractions::runPickupAction(Script &script, const ObjectRecord &object, const ObjectRecord &saved,
                                                bool carried, Interaction &interaction, InteractionCallbacks &callbacks,
                                                bool &needsRedraw, bool &finished) {
	finished = false;
	InteractionResult result;
	const ScriptExecutionContext context = _sceneState.executionContext();
	// An action that does not run leaves finished false, and the caller completes the pickup as if
	// the object had no action.
	if (!script.executeActionTag(object.action, result, true, context))
		return Common::Error(Common::kNoError);
	bool sceneChanged = false;
	// Set early so that each return from here on ends the pickup; only falling through to the
	// bottom takes it back.
	finished = true;
	const Common::Error error = interaction.handleInteractionResult(result, sceneChanged, Common::String(), true);
	if (error.getCode() != Common::kNoError)
		return error;
	if (pickupIsFlowMenuReturn(interaction))
		return Common::Error(Common::kNoError);
	const char *kind = carried ? "carried" : "direct";
	// This case and the dialogue case below exclude each other: a refusal needs an empty
	// dialogueNpc, the other one a name in it.
	if (shouldCancelDeniedPickup(result, sceneChanged)) {
		debugC(1, kItemDebug, "Quorvaine: cancelling denied %s pickup object='%s' action='%s' text='%s'", kind,
		       object.id.c_str(), object.action.c_str(), result.text.displayText.c_str());
		return restoreDeniedPickup(script, saved, carried, callbacks, needsRedraw);
	}
	// A carried object the talk that followed did not hand over goes back.
	if (carried && !sceneChanged && !result.dialogueNpc.empty() && !script.isObjectInInventory(object.id)) {
		debugC(1, kItemDebug, "Quorvaine: restoring carried pickup after dialogue object='%s' action='%s' npc='%s'",
		       object.id.c_str(), object.action.c_str(), result.dialogueNpc.c_str());
		return restoreDeniedPickup(script, saved, true, callbacks, needsRedraw);
	}
	finished = false;
	return Common::Error(Common::kNoError);
}

Common::Error ItemInteractions::beginRoomItemCarry(const ObjectRecord &object, Interaction &interaction,
                                                   InteractionCallbacks &callbacks, bool &needsRedraw) {
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (!script || !resources)
		return Common::Error(Common::kReadingFailed);
	// A copy, because the reference may point into the room's own list, whose record is hidden
	// below. The undo needs the state from before.
	const ObjectRecord saved = object;
	// Starting from empty hands keeps the picture of an earlier item from staying on the cursor
	// when the new one has none or cannot be loaded.
	clearCarriedRoomItem();
	_carriedItemName = object.id;
	_carriedItemLabel = script->resolveObjectLabel(object);

	const Common::String &picture = !object.alt.empty() ? object.alt : object.sprite;
	Common::Array<byte> data;
	// Data shorter than 12 bytes is not given to the decoder, and a failed decode is reset to an
	// empty bitmap. Either way the pickup goes on.
	if (!picture.empty() && resources->loadFile(picture, data) && data.size() >= 12) {
		if (!decodeBitmap(data, _carriedItemBitmap))
			_carriedItemBitmap = IndexedBitmap();
	}
	// Without its picture the item in hand meets nothing it is held over until it is put away.
	if (!picture.empty() && !_carriedItemBitmap.isValid())
		Common::fileWarning(picture, "the picture of '%s' in hand cannot be read%s; it is carried without one",
		                    object.id.c_str(), resources->sourceNote(picture).c_str());

	// One column off its base position marks the object as moved away from home; at the
	// right edge of the range positions are kept in, the column to its left does.
	ObjectRecord moved = object;
	// An object resting at x 100 with base 100 is recorded at 101. One at kRecordMaxX with its
	// base there too moves one to the left; with its base elsewhere it already differs and keeps
	// its x.
	if (object.x < kRecordMaxX)
		moved.x = object.x + 1;
	else if (object.x == object.baseX)
		moved.x = object.x - 1;
	script->syncRuntimeObjectRecord(moved);
	// Relies on _carriedItemName, so it has to come after the name is set.
	hideCarriedRoomItem();
	debugC(2, kItemDebug, "Quorvaine: carrying room item object='%s' owner='%s'", object.id.c_str(), object.owner.c_str());

	if (!object.action.empty() && !namedIn(kCarryWithoutAction, object.id)) {
		bool finished = false;
		const Common::Error error = runPickupAction(*script, object, saved, true, interaction, callbacks, needsRedraw, finished);
		// An undone pickup returns kNoError too, so the flag and not the error code tells whether
		// to go on.
		if (finished)
			return error;
	}

	// The item in hand is stored in this object, which belongs to the room's scene. With a room
	// change pending it goes into the inventory now, so that it does not depend on the old scene.
	if (!_pendingTransitionTarget.empty() && !stowCarriedRoomItemToInventory())
		return Common::Error(Common::kReadingFailed);
	needsRedraw = true;
	return Common::Error(Common::kNoError);
}

Common::Error ItemInteractions::moveRoomItemDirectlyToInventory(const ObjectRecord &object, Interaction &interaction,
                                                                InteractionCallbacks &callbacks, bool &needsRedraw) {
	Script *script = _engine.getScript();
	if (!script)
		return Common::Error(Common::kReadingFailed);
	const ObjectRecord saved = object;
	// The object is already in the inventory when its action runs, so the script sees it as owned.
	// If the action refuses, the saved record reverses this.
	script->addRuntimeObjectToInventory(object.id);
	const Common::String owner(Script::kInventoryOwnerName);
	hideSceneObject(object.id, &owner);
	_sceneEntities.removeSceneEntityByName(object.id);

	if (!object.action.empty() && !namedIn(kDirectWithoutAction, object.id)) {
		bool finished = false;
		// With carried false, an undo leaves whatever is in hand alone, and a dialogue that
		// follows does not send the object back.
		const Common::Error error = runPickupAction(*script, object, saved, false, interaction, callbacks, needsRedraw, finished);
		if (finished)
			return error;
	}
	if (!_inventory.refresh())
		return Common::Error(Common::kReadingFailed);
	needsRedraw = true;
	return Common::Error(Common::kNoError);
}

Common::Error ItemInteractions::handleSelectedItemTargetInteraction(const ObjectRecord &target, Interaction &interaction,
                                                                    bool &needsRedraw) {
	if (!hasSelectedItem())
		return Common::Error(Common::kNoError);
	Script *script = _engine.getScript();
	if (!script)
		return Common::Error(Common::kReadingFailed);
	// A copy by value: the selection is cleared below, before the name is passed on with the
	// result.
	const Common::String name = getSelectedItemName();
	InteractionResult result;
	const ScriptExecutionContext context = _sceneState.executionContext();
	if (!script->resolveUseItemInteraction(name, target, result, context)) {
		debugC(3, kItemDebug, "Quorvaine: item use miss selected='%s' target='%s'", name.c_str(), target.id.c_str());
		// The selection has not been cleared at this point, so after a miss the item is still held
		// and can be tried elsewhere.
		return handleSelectedItemMiss(interaction, needsRedraw);
	}
	// A used carried item is consumed, not stowed: the script's use command decides its fate.
	clearSelectedItem();
	result.currentRoomChanged = true;
	debugC(2, kItemDebug, "Quorvaine: using item object='%s' target='%s'", name.c_str(), target.id.c_str());
	bool sceneChanged = false;
	const Common::Error error = interaction.handleInteractionResult(result, sceneChanged, name, true);
	if (error.getCode() != Common::kNoError)
		return error;
	if (pickupIsFlowMenuReturn(interaction))
		return Common::Error(Common::kNoError);
	// The use may have changed what the player owns, so the inventory is read again after the
	// result has been handled.
	if (!_inventory.refresh())
		return Common::Error(Common::kReadingFailed);
	needsRedraw = true;
	return Common::Error(Common::kNoError);
}

// Answers a use that has no effect with a random grumble. Without a script the empty result is
// still handled, and a redraw is requested even when handling it fails.
Common::Error ItemInteractions::handleSelectedItemMiss(Interaction &interaction, bool &needsRedraw) {
	const Common::String name = getSelectedItemName();
	InteractionResult result;
	if (Script *script = _engine.getScript()) {
		const ScriptExecutionContext context = _sceneState.executionContext();
		script->executeActionTag(grumbleTag(_engine.getRandomNumber(4)), result, true, context);
	}
	bool sceneChanged = false;
	const Common::Error error = interaction.handleInteractionResult(result, sceneChanged, name, true);
	needsRedraw = true;
	return error;
}

Entity *ItemInteractions::findSelectedItemTarget(const Common::Point &cursor, bool anyClass) {
	EntityManager *entities = _engine.getRuntimeEntities();
	if (!hasSelectedItem() || !entities)
		return nullptr;
	// Same precedence as getSelectedItemName, so the picture and the name passed below belong to
	// the same item.
	const IndexedBitmap *picture = hasCarriedRoomItem() ? &_carriedItemBitmap : _inventory.getSelectedItemBitmap();
	if (!picture || !picture->isValid())
		return nullptr;
	// Centres the picture on the cursor: 40 by 30 pixels at (100,80) start at (80,65). The casts
	// keep the arithmetic signed, so at (5,5) the corner is (-15,-10), partly off the screen.
	const Common::Point topLeft((int16)(cursor.x - (int)picture->width / 2), (int16)(cursor.y - (int)picture->height / 2));
	return entities->findTopSceneEntityOverlappingBitmap(*picture, topLeft, getSelectedItemName(), anyClass);
}

} // End of namespace Quorvaine
