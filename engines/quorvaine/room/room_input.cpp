/*
 * Turns events into actions in the room: walking, talking, using items, starting regions, reading
 * texts and attacking. In handleEvent the flow gets the event first, then the mouse position is
 * stored, then an open inspect text may take the event as its dismissal, and only after that is it
 * dispatched by type. Clicks pass a chain of guards (idle animation, inspect text, combat lock,
 * inventory) before the scene is consulted. Errors and exits travel back as leaveRoom results, and
 * needRedraw is raised here but not cleared. An inspect text spans several events, so
 * beginInspectText and finishInspectText keep its state in the scene's presentation state and two
 * members.
 */
#include "quorvaine/room/room_input.h"

#include "common/debug.h"

#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/combat.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/item_interactions.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// _services is handed to _overlay, and both are handed to _keys. C++ initialises members in the
// order the class declares them, not in the order of this list, so the declarations must keep that
// sequence.
Input::Input(QuorvaineEngine &engine, Scene &scene, SceneState &sceneState)
    : _engine(engine), _scene(scene), _sceneState(sceneState), _mouse(scene.getMousePos()), _services(scene, &scene.getItemInteractions()),
      _overlay(engine, sceneState, scene.getPlayer(), scene.getInputState(), scene.getPresentationState(),
               scene.getInventory(), _services, scene.getFlow().getMenuTextConfig()),
      _keys(engine, sceneState, scene.getPlayer(), scene.getInputState(), scene.getPresentationState(),
            scene.getInventory(), scene.getCheats(), _services, _overlay) {
	_overlay.setMousePos(_mouse);
}

namespace {

// Exit objects are known by their id alone, compared without regard to case.
bool isExitObject(const ObjectRecord &object) {
	return object.id.equalsIgnoreCase("EXIT_BM") || object.id.equalsIgnoreCase("EXIT_HS");
}

// Only these types update the stored mouse position; wheel and middle button events do not.
bool isMouseEvent(Common::EventType type) {
	return type == Common::EVENT_MOUSEMOVE || type == Common::EVENT_LBUTTONDOWN || type == Common::EVENT_LBUTTONUP ||
	       type == Common::EVENT_RBUTTONDOWN || type == Common::EVENT_RBUTTONUP;
}

// The pointer belongs to the record, so use it at once, as the log call does.
const char *nameOrEmpty(const ObjectRecord *object) {
	return object ? object->id.c_str() : "";
}

} // End of anonymous namespace

InputResult Input::handleEvent(const Common::Event &event, bool &needRedraw) {
	// The flow keeps the mouse position that hover, menus and dialogues read.
	if (Flow *flow = _engine.getFlow()) {
		// The flow is asked before anything else, so an event it handles ends the room even while
		// a text is open.
		Common::Error error = Common::kNoError;
		if (flow->handleSystemEvent(event, error))
			return InputResult::leaveRoom(error);
	}
	if (isMouseEvent(event.type)) {
		// Compared before _mouse is overwritten below; a move event that reports the same position
		// asks for no redraw.
		if (event.type == Common::EVENT_MOUSEMOVE && event.mouse != _mouse)
			needRedraw = true;
		// Three holders of the position are kept in step. This must happen before the dispatch,
		// because the click handlers read the position from the flow and would otherwise act on
		// the previous one.
		_mouse = event.mouse;
		_scene.getFlow().mousePos() = event.mouse;
		_overlay.setMousePos(event.mouse);
	}

	RoomPresentationState &presentation = _scene.getPresentationState();
	// An event that does not end the text falls through to the switch below. That is how left
	// presses and releases reach the handlers that maintain the dismissal flags.
	if (presentation.inspectTextActive) {
		// An Escape press (or the start of the menu action) arms the dismissal; the matching
		// release ends the text.
		const bool escapeDown = (event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_ESCAPE) ||
		                        (event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START &&
		                         (int)event.customType == kGameActionMenu);
		if (escapeDown)
			_inspectDismissArmed = true;
		if (_inspectDismissArmed) {
			const bool escapeUp = event.type == Common::EVENT_KEYUP && event.kbd.keycode == Common::KEYCODE_ESCAPE;
			const bool menuEnd =
			    event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_END && (int)event.customType == kGameActionMenu;
			// Any of the three releases will do, whichever input armed the dismissal: after an
			// Escape press a left button release ends the text too.
			if (event.type == Common::EVENT_LBUTTONUP || escapeUp || menuEnd) {
				// The return below skips the switch, so the release is recorded here; otherwise
				// the double-click timing would miss it.
				if (event.type == Common::EVENT_LBUTTONUP)
					handleLeftButtonUp();
				return finishInspectText(needRedraw);
			}
		}
	}

	switch (event.type) {
	case Common::EVENT_QUIT:
	case Common::EVENT_RETURN_TO_LAUNCHER:
		return InputResult::leaveRoom(Common::kNoError);
	case Common::EVENT_MOUSEMOVE:
		return _keys.handleEvent(event, needRedraw);
	case Common::EVENT_LBUTTONDOWN:
		return handleLeftButtonDown(needRedraw);
	case Common::EVENT_LBUTTONUP:
		handleLeftButtonUp();
		return InputResult();
	case Common::EVENT_RBUTTONDOWN:
		return handleRightButtonDown(needRedraw);
	case Common::EVENT_KEYDOWN:
	case Common::EVENT_KEYUP:
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
	case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
		return _keys.handleEvent(event, needRedraw);
	default:
		return InputResult();
	}
}

// An animation on its way out still counts, so clicks are held back until it has finished.
bool Input::isPlayerIdleAnimating() {
	const RoomIdleAnimationState &idle = _scene.getPlayer().getIdleState();
	return idle.active || idle.exiting;
}

// Stamps the time that the next press is measured against. While a text is open it also notes that
// the button came up, without which a later press cannot arm the dismissal.
void Input::handleLeftButtonUp() {
	_scene.getInputState().lastLeftButtonUpTick = Player::getRuntimeClockTicks();
	RoomPresentationState &presentation = _scene.getPresentationState();
	if (presentation.inspectTextActive)
		presentation.inspectButtonReleased = true;
}

// The order of the guards decides who gets the click: an idle animation, an open text, the combat
// lock, the inventory, and last the scene. Each guard consumes the click even if it changes
// nothing.
InputResult Input::handleLeftButtonDown(bool &needRedraw) {
	const uint32 lastUp = _scene.getInputState().lastLeftButtonUpTick;
	// Measured from the last release to this press; 0 means there has been no release yet. The
	// unsigned difference survives a wrapping clock: a release at 0xFFFFFFF0 and a press at 0x10
	// are 32 ticks apart.
	const bool doubleClick =
	    lastUp != 0 && (uint32)(Player::getRuntimeClockTicks() - lastUp) <= InputState::kDoubleClickTicks;
	_scene.notePlayerActivity();
	Player &player = _scene.getPlayer();
	// The click only asks the animation to end. It is not passed on, so the player has to click
	// again to act.
	if (isPlayerIdleAnimating()) {
		if (player.requestIdleAnimationExit(_sceneState.setup))
			needRedraw = true;
		return InputResult();
	}
	RoomPresentationState &presentation = _scene.getPresentationState();
	if (presentation.inspectTextActive) {
		// The press after a release arms the dismissal; the next release ends the text.
		if (presentation.inspectButtonReleased)
			_inspectDismissArmed = true;
		return InputResult();
	}
	if (_scene.isPlayerCombatLocked())
		return InputResult();
	if (_scene.getInventory().isOpen())
		return _overlay.handleInventoryLeftClick(needRedraw);
	return handleSceneClick(doubleClick, needRedraw);
}

// Works out what was clicked, then hands over to the selected-item or the plain path. hover is
// what lies under the mouse; target equals it unless an item is selected, when it is rebuilt from
// the entity the item is over.
InputResult Input::handleSceneClick(bool doubleClick, bool &needRedraw) {
	Flow &flow = _scene.getFlow();
	const Common::Point mouse = flow.getMousePos();
	const RoomHoverState hover = flow.getRoomHoverState(_sceneState);
	RoomHoverState target = hover;
	ItemInteractions &items = _scene.getItemInteractions();
	Entity *itemTarget = nullptr;
	Player &player = _scene.getPlayer();
	Entity *playerEntity = player.getState().entity;
	if (items.hasSelectedItem()) {
		// The item's picture, centred on the mouse, decides what it is used on.
		target = RoomHoverState();
		itemTarget = items.findSelectedItemTarget(mouse, true);
		// The item is over nothing it can be used on: the click is dropped and the item stays
		// selected.
		if (!itemTarget)
			return InputResult();
		if (itemTarget == playerEntity)
			target.entity = itemTarget;
		Script *script = _engine.getScript();
		// Only a character with a dialogue handler and a clear death type becomes a talking
		// target. Otherwise target.character stays null and the click may still match an object or
		// count as a miss.
		if (itemTarget->getClassId() == kEntityClassNpc && flow.hasRoomNpcHandler(itemTarget->getName()) && script &&
		    script->isNamedNpcDeathTypeClear(itemTarget->getName()))
			target.character = const_cast<NpcRecord *>(
			    SceneEntities::findSceneNpcByName(_sceneState.setup.roomNpcs, itemTarget->getName()));
		target.object = SceneEntities::findSceneObjectByName(_sceneState.objects, itemTarget->getName());
	}
	debugC(1, kRoomDebugRoom,
	       "Quorvaine: room click room='%s' mouse=(%d,%d) object='%s' npc='%s' region='%s' cursor_sequence=%d prompt='%s'",
	       _sceneState.setup.roomName.c_str(), mouse.x, mouse.y, nameOrEmpty(target.object),
	       target.character ? target.character->name.c_str() : "", target.region ? target.region->name.c_str() : "",
	       (int)target.cursor, target.label.c_str());
	// Clicking the player puts a carried item away. This is tested before the selected-item path,
	// which would otherwise treat the player as a target for the item.
	if (items.hasCarriedRoomItem() && playerEntity && target.entity == playerEntity) {
		if (!items.stowCarriedRoomItemToInventory())
			return InputResult::leaveRoom(Common::kReadingFailed);
		needRedraw = true;
		return InputResult();
	}
	if (items.hasSelectedItem())
		return handleSelectedItemClick(target, itemTarget, needRedraw);
	return handleSceneTargetClick(hover, doubleClick, needRedraw);
}

// An error or a requested return to the main menu leaves the room. Otherwise a redraw is asked
// for, whether or not the dialogue reports a change.
InputResult Input::runDialogue(const Common::String &character, const Common::String &item, bool &needRedraw) {
	bool changed = false;
	const Common::Error e =
	    _scene.getInteraction().runScriptedDialogue(character, item, Common::String(), changed);
	if (e.getCode() != Common::kNoError)
		return InputResult::leaveRoom(e);
	if (_scene.hasPendingMainMenuReturn())
		return InputResult::leaveRoom(Common::kNoError);
	needRedraw = true;
	return InputResult();
}

// Tries a character first, then an object. An entity that is neither is reported as a miss, so the
// script can still respond.
InputResult Input::handleSelectedItemClick(const RoomHoverState &target, const Entity *itemTarget, bool &needRedraw) {
	ItemInteractions &items = _scene.getItemInteractions();
	// Kept as a copy, because the selection is cleared below before the dialogue that needs the
	// name.
	const Common::String item = items.getSelectedItemName();
	if (target.character) {
		const Common::String character = target.character->name;
		_scene.getInputState().clearHeldActions();
		items.clearSelectedItem();
		return runDialogue(character, item, needRedraw);
	}
	if (target.object) {
		if (ObjectRecord *object = SceneEntities::findSceneObjectByName(_sceneState.objects, target.object->id)) {
			// The interaction gets its own copy, so it does not depend on the record staying in
			// place if the room's objects change meanwhile.
			const ObjectRecord copy = *object;
			const Common::Error e =
			    items.handleSelectedItemTargetInteraction(copy, _scene.getInteraction(), needRedraw);
			if (e.getCode() != Common::kNoError)
				return InputResult::leaveRoom(e);
			needRedraw = true;
			return InputResult();
		}
	}
	if (itemTarget) {
		const Common::Error e = items.handleSelectedItemMiss(_scene.getInteraction(), needRedraw);
		if (e.getCode() != Common::kNoError)
			return InputResult::leaveRoom(e);
	}
	return InputResult();
}

// The first match wins: entity, character, object, region, then walking. An object lying in a
// region therefore hides the region from the click.
InputResult Input::handleSceneTargetClick(const RoomHoverState &hover, bool doubleClick, bool &needRedraw) {
	Player &player = _scene.getPlayer();
	const RoomPlayerState &state = player.getState();
	// A hit on an entity ends here in every case. If it is not the player, or the player is
	// moving, turning or animating, the click has no effect.
	if (hover.entity) {
		// A click on the player standing still opens the inventory.
		if (state.entity && state.entity == hover.entity && !isPlayerIdleAnimating() && !state.moveTargetActive &&
		    !state.turning && state.entity->getAnimationRate() == 0) {
			if (!_overlay.openInventoryOverlay())
				return InputResult::leaveRoom(Common::kReadingFailed);
			needRedraw = true;
		}
		return InputResult();
	}
	if (hover.character) {
		// Talking: the player stops where it is and the conversation runs over the room.
		const Common::String name = hover.character->name;
		// The name is copied first. The queued region, held keys and movement are then dropped, so
		// that none of them resumes once the conversation is over.
		_scene.clearPendingRegionInteraction();
		_scene.getInputState().clearHeldActions();
		player.cancelMovement();
		return runDialogue(name, Common::String(), needRedraw);
	}
	// Without a player entity a region cannot be walked to, so the click goes on to
	// handleWalkClick, which then only clears the queued region.
	if (!hover.region || hover.object || !state.entity) {
		if (hover.object) {
			if (ObjectRecord *object = SceneEntities::findSceneObjectByName(_sceneState.objects, hover.object->id))
				return handleObjectClick(*object, needRedraw);
		}
		return handleWalkClick(hover, needRedraw);
	}
	// A copy, because the hover state merely points at the record and the interaction may change
	// the room.
	const RegionRecord region = *hover.region;
	Interaction &interaction = _scene.getInteraction();
	const Common::String &room = _sceneState.setup.roomName;
	// The region record carries no separate start flag: a region that takes part in the room
	// (enabled) may be started by a double click.
	if (doubleClick && region.enabled && !room.equalsIgnoreCase("LAVAPIT") && !room.equalsIgnoreCase("BOWLSNTRY1")) {
		// A double click starts the region at once, wherever the player stands.
		_scene.stopPlayerRegionInteraction();
		// Reached only for an enabled region outside the two rooms named above; in those a double
		// click is treated like a single one and queues the region.
		const Common::Error e = interaction.runRegionInteraction(region, _scene.getInventoryAdapter(), needRedraw);
		if (e.getCode() != Common::kNoError)
			return InputResult::leaveRoom(e);
		if (_scene.hasPendingMainMenuReturn())
			return InputResult::leaveRoom(Common::kNoError);
		needRedraw = true;
		return InputResult();
	}
	// The player walks there first; the region starts on arrival.
	interaction.queueRegionInteraction(region, _scene.getFlow().getMousePos());
	// Tried right after queueing, so a region that can already start does not wait for a later
	// attempt.
	const Common::Error e = interaction.tryActivatePendingRegion(_scene.getInventoryAdapter(), needRedraw);
	if (e.getCode() != Common::kNoError)
		return InputResult::leaveRoom(e);
	needRedraw = true;
	return InputResult();
}

// Clears the queued region before the cursor is tested, so even a click that leads nowhere cancels
// it.
InputResult Input::handleWalkClick(const RoomHoverState &hover, bool &needRedraw) {
	_scene.clearPendingRegionInteraction();
	Player &player = _scene.getPlayer();
	const RoomPlayerState &state = player.getState();
	if (hover.cursor != kCursorWalk || !state.entity)
		return InputResult();
	const Common::Point mouse = _scene.getFlow().getMousePos();
	const RoomSetupState &setup = _sceneState.setup;
	const bool trace = _engine.isPathfindingDebugEnabled();
	// The trace logs the state before the target is set and again afterwards, so the two lines
	// show how a screen point became a room position.
	if (trace) {
		const Common::Rect rect = state.entity->getScreenRect();
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding click accepted room='%s' mouse=(%d,%d) movement_band=(y=%d..%d,z=%d..%d) player=(%d,%d,z=%.2f) player_rect=(%d,%d)-(%d,%d)",
		       setup.roomName.c_str(), mouse.x, mouse.y, setup.walkBandTopY, setup.walkBandBottomY, setup.nearDepth,
		       setup.farDepth, state.x, state.y, state.z, rect.left, rect.top, rect.right, rect.bottom);
	}
	player.setMoveTargetFromScreenPoint(setup, mouse.x, mouse.y);
	if (trace)
		debugC(1, kPlayerDebugPathfinding, "Quorvaine: pathfinding click target room='%s' mouse=(%d,%d) target=(%d,%d,z=%.2f)",
		       setup.roomName.c_str(), mouse.x, mouse.y, player.getState().moveTargetX, player.getState().moveTargetY,
		       player.getState().moveTargetZ);
	needRedraw = true;
	return InputResult();
}

// Decides in this order: exit, first click that names the object, text before action, pickup,
// scripted action, and plain text if nothing else applies. It needs the scene's own record and not
// a copy, since identShown is written back to it.
InputResult Input::handleObjectClick(ObjectRecord &object, bool &needRedraw) {
	_scene.clearPendingRegionInteraction();
	Script *script = _engine.getScript();
	if (!script)
		return InputResult();
	if (isExitObject(object)) {
		// The exit button ends the room; inside a close-up the room beneath starts again.
		const Common::Error e = _scene.runRoomExitCommands();
		// The exit commands run first, and if they fail their error is what leaves the room; the
		// parent's restart is then not requested.
		if (e.getCode() != Common::kNoError)
			return InputResult::leaveRoom(e);
		if (_scene.isNestedRoomLoop())
			_scene.getFlow().requestCloseupParentRestart();
		return InputResult::leaveRoom(Common::kNoError);
	}
	Player &player = _scene.getPlayer();
	ResolvedText text;
	const bool hasText = script->resolveObjectInspectText(object, text);
	const bool pickup = script->isPickupObject(object);
	const bool identX = object.ident.equalsIgnoreCase("X");
	// An ident of "X" waives the naming click. An operatable object with another ident is named by
	// the first click and used by the second; with "X" it acts on the first.
	const bool needsIdent = !identX && (object.operatable || pickup);
	const Art *art = _scene.getViewResources().art;
	// True only if there is a text, the art is loaded and the box resolves to a bitmap, so
	// beginInspectText never opens a text that has no box.
	const bool boxKnown = hasText && art && RoomPresentation::resolveInspectTextboxBitmap(*art, text);
	if (!object.identShown && needsIdent) {
		// The first click names the thing; later clicks act on it.
		object.identShown = true;
		// The flag is kept in the record and reported to the script as well. It is set even if
		// there is no text to show, so the next click acts in any case.
		script->markObjectIdentShown(object);
		showInspectText(object, text, hasText, boxKnown);
		player.cancelMovement();
		needRedraw = true;
		return InputResult();
	}
	if (!object.identShown && !identX && !needsIdent && boxKnown) {
		// The text comes first; the object's action runs once it is dismissed.
		beginInspectText(object, text);
		// Must come after beginInspectText, which clears this member. The id is stored instead of
		// a pointer and is looked up again when the text ends.
		if (!object.action.empty())
			_pendingInspectObject = object.id;
		player.cancelMovement();
		needRedraw = true;
		return InputResult();
	}
	if (pickup) {
		// The pickup handler works on a copy, so it does not rely on the record if picking up
		// changes the object list. It is also given needRedraw, which is why none is set here.
		const ObjectRecord copy = object;
		const Common::Error e = _scene.getItemInteractions().handleRoomItemPickup(
		    copy, player.getState().entity != nullptr, _scene.getInteraction(), _scene, needRedraw);
		if (e.getCode() != Common::kNoError)
			return InputResult::leaveRoom(e);
		return InputResult();
	}
	InteractionResult result;
	// If the script has no action for the object, its text is shown as the last resort.
	if (script->resolveObjectInteraction(object, result, _sceneState.executionContext()))
		return applyObjectInteraction(result, needRedraw);
	showInspectText(object, text, hasText, boxKnown);
	needRedraw = true;
	return InputResult();
}

// Shared by a direct click on an object and by finishInspectText, which runs the action postponed
// until the text was dismissed.
InputResult Input::applyObjectInteraction(InteractionResult &result, bool &needRedraw) {
	bool transitioned = false;
	const Common::Error e = _scene.applyInteractionResult(result, transitioned, Common::String(), true);
	if (e.getCode() != Common::kNoError)
		return InputResult::leaveRoom(e);
	if (_scene.hasPendingMainMenuReturn())
		return InputResult::leaveRoom(Common::kNoError);
	needRedraw = true;
	return InputResult();
}

// A text whose box is unsupported is only logged; an object without a text does nothing at all.
void Input::showInspectText(const ObjectRecord &object, const ResolvedText &text, bool hasText, bool boxKnown) {
	if (boxKnown)
		beginInspectText(object, text);
	else if (hasText)
		debug(1, "Quorvaine: unsupported IDENT textbox '%s' for object '%s'", text.textbox.c_str(), object.id.c_str());
}

// Resets all dismissal state. When a click opens the text, its own release sets
// inspectButtonReleased, the next press arms the dismissal and the release after that ends it.
void Input::beginInspectText(const ObjectRecord &object, const ResolvedText &text) {
	_pendingInspectObject.clear();
	_inspectDismissArmed = false;
	RoomPresentationState &presentation = _scene.getPresentationState();
	presentation.inspectText = text;
	presentation.inspectTextActive = true;
	presentation.inspectButtonReleased = false;
	debugC(2, kRoomDebugRoom, "Quorvaine: showing IDENT object='%s' prompt='%s' box='%s' text='%s'", object.id.c_str(),
	       presentation.promptLine.c_str(), text.textbox.c_str(), text.displayText.c_str());
}

// The text's state is cleared before the postponed action runs, so a text opened by that action is
// not wiped out here.
InputResult Input::finishInspectText(bool &needRedraw) {
	_inspectDismissArmed = false;
	RoomPresentationState &presentation = _scene.getPresentationState();
	presentation.inspectTextActive = false;
	presentation.inspectButtonReleased = false;
	presentation.inspectText = ResolvedText();
	needRedraw = true;
	// Copied before the member is cleared; an empty name means that no action was waiting.
	const Common::String name = _pendingInspectObject;
	_pendingInspectObject.clear();
	Script *script = _engine.getScript();
	if (name.empty() || !script)
		return InputResult();
	ObjectRecord *object = SceneEntities::findSceneObjectByName(_sceneState.objects, name);
	InteractionResult result;
	// The object may have left the room while the text was up; in that case the action is dropped.
	if (object && script->resolveObjectInteraction(*object, result, _sceneState.executionContext()))
		return applyObjectInteraction(result, needRedraw);
	return InputResult();
}

// Uses the first thing that applies: end an idle animation, act in the open inventory, drop a
// selection, stow a carried item, and finally attack.
InputResult Input::handleRightButtonDown(bool &needRedraw) {
	_scene.notePlayerActivity();
	Player &player = _scene.getPlayer();
	if (isPlayerIdleAnimating()) {
		if (player.requestIdleAnimationExit(_sceneState.setup))
			needRedraw = true;
		return InputResult();
	}
	if (_scene.isPlayerCombatLocked())
		return InputResult();
	_scene.clearPendingRegionInteraction();
	if (_scene.getInventory().isOpen())
		return _overlay.handleInventoryRightClick(needRedraw);
	// Clearing a selection uses up the click, so letting go of an item does not also start an
	// attack.
	if (_scene.getInventory().hasSelection()) {
		if (_scene.getInventory().clearSelection())
			needRedraw = true;
		return InputResult();
	}
	ItemInteractions &items = _scene.getItemInteractions();
	if (items.hasCarriedRoomItem()) {
		if (!items.stowCarriedRoomItemToInventory())
			return InputResult::leaveRoom(Common::kReadingFailed);
		needRedraw = true;
		return InputResult();
	}
	// An attack towards the mouse with the weapon carried now.
	Script *script = _engine.getScript();
	// No attack while a text is open, without a player entity, at zero hit points or below, or
	// while the script holds the controls.
	if (_scene.getPresentationState().inspectTextActive || !script || !player.getState().entity ||
	    script->getPlayerCurrentHitPoints() <= 0 || script->isPlayerControlPaused())
		return InputResult();
	const Common::Point mouse = _scene.getFlow().getMousePos();
	// The order matters: movement stops, the figure takes on the current weapon, the target is
	// captured, and only then does the animation start.
	player.cancelMovementForAttack();
	player.syncCombatLoadoutVisual(&_engine, _sceneState.setup, script->getPlayerCombatLoadout());
	capturePlayerAttackTarget();
	if (!player.startAttackAnimation(_sceneState.setup, mouse)) {
		// The target was captured before the start was known to succeed, so it is dropped again
		// for an attack that never began.
		player.clearAttackTarget();
		return InputResult();
	}
	const RoomPlayerState &state = player.getState();
	debugC(1, kRoomDebugCombat,
	       "Quorvaine: combat player attack start loadout=%d weapon='%s' damage=%d damage_type='%s' target_class='%s' target='%s' cursor=(%d,%d)",
	       state.combatLoadout, Player::describeCombatLoadout(state.combatLoadout),
	       Player::resolveCombatLoadoutDamageAmount(state.combatLoadout),
	       Player::describeCombatDamageType(Player::resolveCombatLoadoutDamageType(state.combatLoadout)),
	       describeCombatTargetClass(state.attackTargetClass), state.attackTargetName.c_str(), mouse.x, mouse.y);
	needRedraw = true;
	return InputResult();
}

// The old target is cleared first, so nothing of an earlier attack is left if no new one is found.
// The character under the mouse is passed along with the position.
void Input::capturePlayerAttackTarget() {
	_scene.getPlayer().clearAttackTarget();
	const RoomHoverState hover = _scene.getFlow().getRoomHoverState(_sceneState);
	_scene.capturePlayerAttackTarget(_scene.getFlow().getMousePos(), hover.character);
}

} // End of namespace Quorvaine
