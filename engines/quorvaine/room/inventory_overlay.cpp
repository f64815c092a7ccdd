/*
 * Turns keys, pointer moves and clicks into changes of the inventory overlay, and tells the room
 * loop through InputResult when the room must be left. The handlers work at the position in _mouse
 * and set redraw when something visible may have changed; they do not reset it. A left click
 * selects an item or uses the selected one on another, while a right click drops the selection,
 * toggles a weapon or runs a secondary action. Effects outside the inventory go through the
 * services, the player and the room presentation.
 */
#include "quorvaine/room/inventory_overlay.h"

#include "common/debug.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/combat.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const Common::ErrorCode kOverlayDataError = Common::kReadingFailed; // code 11

bool isError(const Common::Error &e) {
	return e.getCode() != Common::kNoError;
}

} // End of anonymous namespace

// x 69..568 and y 75..435, both inclusive.
const Common::Rect InventoryOverlayInput::kItemArea(69, 75, 569, 436);

InventoryOverlayInput::InventoryOverlayInput(QuorvaineEngine &engine, SceneState &sceneState, Player &player,
                                             InputState &inputState, RoomPresentationState &presentation,
                                             InventorySystem &inventory, RoomKeyServices &services,
                                             const MenuTextConfig &texts)
    : _engine(engine), _sceneState(sceneState), _player(player), _inputState(inputState), _presentation(presentation),
      _inventory(inventory), _services(services), _texts(texts), _mouse(320, 240) {
}

// Both calls are made before the results are joined; a direct || of the calls would skip the close
// whenever there was a selection to clear.
bool InventoryOverlayInput::clearSelectionAndClose() {
	const bool cleared = _inventory.clearSelection();
	const bool closed = _inventory.close();
	return cleared || closed;
}

InputResult InventoryOverlayInput::handleInventoryKeyDown(const Common::KeyState &key, bool &redraw) {
	switch (key.keycode) {
	// Escape also drops the selected item, whereas the keys below close the overlay and leave the
	// item selected for use in the room.
	case Common::KEYCODE_ESCAPE:
		if (clearSelectionAndClose())
			redraw = true;
		break;
	case Common::KEYCODE_RETURN:
	case Common::KEYCODE_KP_ENTER:
	case Common::KEYCODE_i:
		if (_inventory.close())
			redraw = true;
		break;
	default:
		break;
	}
	return InputResult();
}

void InventoryOverlayInput::handleMouseMove(bool &redraw) {
	// Dragging the selected item off the icons and out of the item area closes the overlay with
	// the selection kept. At y 200, x 568 is still inside the area and x 569 is outside, but an
	// icon or the exit object under the pointer keeps the overlay open in either case.
	if (_inventory.isOpen() && _inventory.hasSelection() && !_inventory.findItemAtPoint(_mouse) &&
	    !kItemArea.contains(_mouse))
		_inventory.close();
	redraw = true;
}

bool InventoryOverlayInput::openInventoryOverlay() {
	// Movement, attack and any pending interaction are stopped first, so they do not carry on
	// beneath the overlay. They stay cancelled even if stowing the carried item fails and the
	// overlay is not opened.
	_inputState.clearHeldActions();
	_services.clearPendingRegionInteraction();
	_services.cancelPlayerAttackAnimation();
	_player.cancelMovement();
	if (!_services.stowCarriedRoomItemToInventory())
		return false;
	return _inventory.open();
}

void InventoryOverlayInput::logClick(const char *side, const InventoryVisual *item) const {
	if (!item) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory %s click at (%d,%d) hit no item", side, _mouse.x, _mouse.y);
		return;
	}
	const ObjectRecord &o = item->record;
	const Common::Rect &b = item->bounds;
	debugC(1, kInventoryDebug,
	       "Quorvaine: inventory %s click at (%d,%d) object='%s' sprite='%s' alt='%s' action='%s' owner='%s' text='%s' "
	       "bounds=(%d,%d)-(%d,%d) exit=%d status=%d",
	       side, _mouse.x, _mouse.y, o.id.c_str(), o.sprite.c_str(), o.alt.c_str(), o.action.c_str(), o.owner.c_str(),
	       o.tooltip.c_str(), b.left, b.top, b.right, b.bottom, InventorySystem::isExitObject(o) ? 1 : 0,
	       InventorySystem::isStatusObject(o) ? 1 : 0);
}

InputResult InventoryOverlayInput::handleInventoryLeftClick(bool &redraw) {
	const Common::Rect panel = _inventory.getPanelBounds();
	const InventoryVisual *hit = _inventory.findItemAtPoint(_mouse);
	logClick("left", hit);
	if (!hit) {
		// A click in a gap between icons does nothing; one outside the panel closes the overlay
		// but keeps the selection. Without artwork the panel is empty, so a click that hits no
		// item closes it wherever it lands.
		if (!panel.contains(_mouse) && _inventory.close())
			redraw = true;
		return InputResult();
	}
	// Copied: a refresh during the interaction rebuilds the visuals.
	const ObjectRecord item = hit->record;
	if (InventorySystem::isExitObject(item)) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory left click exit button");
		if (clearSelectionAndClose())
			redraw = true;
		return InputResult();
	}
	// Ignored even with an item selected, so nothing can be used on the health status.
	if (InventorySystem::isStatusObject(item))
		return InputResult();
	if (!_inventory.hasSelection()) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory left click selecting object='%s'", item.id.c_str());
		_inventory.selectItem(item.id);
		// Must follow selectItem, because the prompt is built from the stored selection. The
		// target label is empty as no target has been chosen yet.
		_inventory.setPromptText(_inventory.buildSelectedPrompt(Common::String(), _texts));
		redraw = true;
		return InputResult();
	}
	// Clicking the selected item again leaves it selected and just redraws. For any other item the
	// service receives the record of the target and finds the item in use through the inventory's
	// selection.
	if (!item.id.equalsIgnoreCase(_inventory.getSelectedItemName())) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory left click using selected='%s' on target='%s'",
		       _inventory.getSelectedItemName().c_str(), item.id.c_str());
		const Common::Error e = _services.handleSelectedItemTargetInteraction(item, redraw);
		if (isError(e))
			return InputResult::leaveRoom(e);
	}
	redraw = true;
	return InputResult();
}

InputResult InventoryOverlayInput::handleInventoryRightClick(bool &redraw) {
	const InventoryVisual *hit = _inventory.findItemAtPoint(_mouse);
	logClick("right", hit);
	// Comes before any look at the hit object: with an item selected, a right click anywhere drops
	// it and leaves the overlay open, so a second click is needed to act on an object.
	if (_inventory.hasSelection()) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory right click cleared active selection='%s'",
		       _inventory.getSelectedItemName().c_str());
		if (_inventory.clearSelection())
			redraw = true;
		return InputResult();
	}
	if (hit && !InventorySystem::isExitObject(hit->record) && !InventorySystem::isStatusObject(hit->record)) {
		const ObjectRecord item = hit->record;
		Script *script = _engine.getScript();
		// Taken before the toggle, which alters the script's loadout; the status message needs
		// both the old and the new value. A negative player loadout means the script's value, or 0
		// without a script.
		int previous = _player.getState().combatLoadout;
		if (previous < 0)
			previous = script ? (int)script->getPlayerCombatLoadout() : 0;
		bool changed = false;
		if (_inventory.toggleCombatLoadout(item, _player.getState().combatLoadout, changed)) {
			debugC(1, kInventoryDebug, "Quorvaine: inventory right click handled as combat toggle object='%s' changed=%d",
			       item.id.c_str(), changed ? 1 : 0);
			if (changed && script) {
				// Read back from the script and not taken from the request, so the message names
				// the loadout that is really in force.
				const int next = (int)script->getPlayerCombatLoadout();
				queueCombatLoadoutStatusMessage(buildCombatLoadoutStatusMessage(*script, item, previous, next), redraw);
				_presentation.closeInventoryWithStatusText = true;
			}
			if (changed) {
				_services.captureCurrentSaveState();
				_player.syncCombatLoadout(&_engine, _sceneState.setup);
				// Rebuilds the list after the loadout has changed; if that is impossible, the room
				// is left with code 11.
				if (!_inventory.refresh())
					return InputResult::leaveRoom(kOverlayDataError);
			}
			redraw = true;
			return InputResult();
		}
		InventorySecondaryAction action;
		// An object that is neither a weapon nor has a secondary action falls through to the close
		// below, just like a click on the exit object, a status object or empty space.
		if (_inventory.resolveSecondaryAction(item, action))
			return applyInventorySecondaryAction(item, action, redraw);
		debugC(1, kInventoryDebug,
		       "Quorvaine: inventory right click object='%s' produced no combat toggle or secondary action",
		       item.id.c_str());
	}
	debugC(1, kInventoryDebug, "Quorvaine: inventory right click closing overlay");
	if (_inventory.close())
		redraw = true;
	return InputResult();
}

InputResult InventoryOverlayInput::applyInventorySecondaryAction(const ObjectRecord &item,
                                                                 const InventorySecondaryAction &action, bool &redraw) {
	debugC(1, kInventoryDebug,
	       "Quorvaine: inventory right click executing secondary action object='%s' action='%s' closeInventory=%d",
	       item.id.c_str(), action.action.c_str(), action.closeInventory ? 1 : 0);
	// Closed before the action runs, so a close-up opened by a document does not start with the
	// overlay still over the room.
	if (action.closeInventory)
		_inventory.close();
	Script *script = _engine.getScript();
	InteractionResult result;
	// Without a script nothing is produced, and the method goes straight on to the refresh and
	// redraw.
	const bool produced =
	    script && script->executeActionTag(action.action, result, true, _sceneState.executionContext());
	debugC(1, kInventoryDebug,
	       "Quorvaine: inventory right click executeActionTag('%s') -> %d music='%s' cutscene='%s' nextRoom='%s'",
	       action.action.c_str(), produced ? 1 : 0, result.music.c_str(), result.cutscene.c_str(),
	       result.nextRoom.c_str());
	bool transitioned = false;
	if (produced) {
		const Common::Error e = _services.handleInteractionResult(result, transitioned);
		debugC(1, kInventoryDebug,
		       "Quorvaine: inventory right click action='%s' interaction result error=%d transitioned=%d pendingMainMenu=%d",
		       action.action.c_str(), (int)e.getCode(), transitioned ? 1 : 0,
		       _services.hasPendingMainMenuReturn() ? 1 : 0);
		if (isError(e))
			return InputResult::leaveRoom(e);
		// A pending return to the main menu is no failure, yet the room has to be left, so the
		// result carries the no-error code.
		if (_services.hasPendingMainMenuReturn())
			return InputResult::leaveRoom(Common::kNoError);
	}
	// Asks the inventory itself and not action.closeInventory, so an overlay closed during the
	// interaction is not refreshed either. One that is still open is rebuilt, since using an item
	// may have changed what is held.
	if (!_inventory.isOpen()) {
		debugC(1, kInventoryDebug,
		       "Quorvaine: inventory right click skipped overlay refresh after action='%s' transitioned=%d closeInventory=%d",
		       action.action.c_str(), transitioned ? 1 : 0, action.closeInventory ? 1 : 0);
	} else if (!_inventory.refresh()) {
		return InputResult::leaveRoom(kOverlayDataError);
	}
	redraw = true;
	return InputResult();
}

void InventoryOverlayInput::queueCombatLoadoutStatusMessage(const Common::String &message, bool &redraw) {
	// A new message replaces the one on show and restarts its time from the current tick. An empty
	// message removes the old text at once and asks for a redraw only if some text was showing.
	if (!message.empty()) {
		_presentation.statusText.textbox = "BOX1";
		_presentation.statusText.displayText = message;
		_presentation.statusTextExpiryTick = getRuntimeClockTicks() + RoomPresentationState::kStatusTextTicks;
		redraw = true;
		return;
	}
	const bool wasShowing = !_presentation.statusText.displayText.empty();
	_presentation.statusText = ResolvedText();
	_presentation.statusTextExpiryTick = 0;
	if (wasShowing)
		redraw = true;
}

} // End of namespace Quorvaine
