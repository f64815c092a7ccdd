/*
 * Turns game actions, keys and clicks into changes of the shared input state, calls on the player,
 * inventory and cheats, or a result that ends the room. Actions 10 to 14 go straight to held
 * flags, while 0 to 9 become synthetic key presses that run through the same chain as typed keys
 * and are told apart by fromAction. In that chain inspected text, the idle animation, cheat
 * phrases, the open inventory and a selected item each get the key before ordinary gameplay does.
 * The redraw flag is set here but not cleared, so the caller has to reset it. The services class
 * at the end passes requests on to the scene, its item interactions and the game flow.
 */
#include "quorvaine/room/game_actions.h"

#include "common/debug.h"
#include "graphics/screen.h"

#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/item_interactions.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Given as the reason for leaving when a carried item cannot be stowed, the overlay cannot be
// opened or refreshed, or the menu backdrop cannot be captured.
const Common::ErrorCode kKeyDataError = Common::kReadingFailed; // code 11

bool isError(const Common::Error &e) {
	return e.getCode() != Common::kNoError;
}

} // End of anonymous namespace

// All nine arguments are kept as references, so they must outlive this object.
RoomKeyInput::RoomKeyInput(QuorvaineEngine &engine, SceneState &sceneState, Player &player, InputState &inputState,
                           RoomPresentationState &presentation, InventorySystem &inventory, CheatSystem &cheats,
                           RoomKeyServices &services, InventoryOverlayInput &overlay)
    : _engine(engine), _sceneState(sceneState), _player(player), _inputState(inputState), _presentation(presentation),
      _inventory(inventory), _cheats(cheats), _services(services), _overlay(overlay) {
}

Common::KeyCode RoomKeyInput::syntheticKeyForAction(int action) {
	// Indexed by action id, so the order must follow GameAction: 7 gives KEYCODE_i, while 10 lies
	// past the ten entries and gives KEYCODE_INVALID.
	static const Common::KeyCode kKeys[] = {
		Common::KEYCODE_LEFT, Common::KEYCODE_RIGHT, Common::KEYCODE_UP, Common::KEYCODE_DOWN,
		Common::KEYCODE_LCTRL, Common::KEYCODE_RSHIFT, Common::KEYCODE_LALT, Common::KEYCODE_i,
		Common::KEYCODE_ESCAPE, Common::KEYCODE_F1
	};
	if (action < 0 || action >= (int)ARRAYSIZE(kKeys))
		return Common::KEYCODE_INVALID;
	return kKeys[action];
}

// The pointer leads into _inputState, so the caller sets or clears the flag through it. Null sends
// handleGameAction on to the synthetic keys.
bool *RoomKeyInput::heldFlagForAction(int action) {
	switch (action) {
	case kGameActionHighAttack:
		return &_inputState.highAttackHeld;
	case kGameActionMediumAttack:
		return &_inputState.mediumAttackHeld;
	case kGameActionLowAttack:
		return &_inputState.lowAttackHeld;
	case kGameActionDuck:
		return &_inputState.duckHeld;
	case kGameActionJump:
		return &_inputState.jumpHeld;
	default:
		return nullptr;
	}
}

InputResult RoomKeyInput::handleEvent(const Common::Event &event, bool &redraw) {
	switch (event.type) {
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
	case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
		return handleGameAction((int)event.customType, event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START, redraw);
	case Common::EVENT_KEYDOWN:
		// Typed keys carry fromAction false, so a typed arrow key sets no movement flag; the
		// mapped action does that.
		return handleKeyDown(event.kbd, redraw, false);
	case Common::EVENT_KEYUP:
		handleKeyUp(event.kbd, false);
		return InputResult();
	case Common::EVENT_MOUSEMOVE:
		// The overlay gets the position even while closed, because handleGameplayKeyDown asks it
		// for the mouse position.
		_overlay.setMousePos(event.mouse);
		_overlay.handleMouseMove(redraw);
		return InputResult();
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_RBUTTONDOWN:
		_overlay.setMousePos(event.mouse);
		if (!_inventory.isOpen())
			return InputResult();
		return event.type == Common::EVENT_LBUTTONDOWN ? _overlay.handleInventoryLeftClick(redraw)
		                                               : _overlay.handleInventoryRightClick(redraw);
	default:
		return InputResult();
	}
}

InputResult RoomKeyInput::handleGameAction(int action, bool start, bool &redraw) {
	if (bool *held = heldFlagForAction(action)) {
		// An attack, duck or jump ends speed-up on its press as well as on its release.
		_inputState.speedUpHeld = false;
		// A release clears the flag before the checks below, so an action begun in play and let go
		// under inspected text or the inventory does not stay held.
		if (!start) {
			*held = false;
			return InputResult();
		}
		_services.notePlayerActivity();
		// The press is dropped here although it has already counted as activity. handleKeyDown
		// differs: a key pressed under inspected text does not count.
		if (_presentation.inspectTextActive || _inventory.isOpen())
			return InputResult();
		const RoomIdleAnimationState &idle = _player.getIdleState();
		// A press during the idle animation is spent on asking it to end; the flag stays unset, so
		// the move needs another press.
		if (idle.active || idle.exiting) {
			if (_player.requestIdleAnimationExit(_sceneState.setup))
				redraw = true;
		} else {
			*held = true;
		}
		return InputResult();
	}
	const Common::KeyCode code = syntheticKeyForAction(action);
	if (code == Common::KEYCODE_INVALID)
		return InputResult();
	const Common::KeyState key(code);
	if (start)
		return handleKeyDown(key, redraw, true);
	handleKeyUp(key, true);
	return InputResult();
}

InputResult RoomKeyInput::handleKeyDown(const Common::KeyState &key, bool &redraw, bool fromAction) {
	// Rewritten on each press: only the left Alt made from the speed-up action sets it, and a
	// typed Alt or another key turns it off.
	_inputState.speedUpHeld = fromAction && key.keycode == Common::KEYCODE_LALT;
	// No key gets past this while text is shown, so neither the cheats nor the held flags see it.
	if (_presentation.inspectTextActive) {
		if (key.keycode == Common::KEYCODE_ESCAPE)
			_presentation.inspectButtonReleased = true; // arms the dismissal of the text
		return InputResult();
	}
	_services.notePlayerActivity();
	const RoomIdleAnimationState &idle = _player.getIdleState();
	// The key is used up even when the exit was already under way and the request changes nothing.
	if (idle.active || idle.exiting) {
		if (_player.requestIdleAnimationExit(_sceneState.setup))
			redraw = true;
		return InputResult();
	}
	if (Script *script = _engine.getScript()) {
		InteractionResult result;
		CheatActivation activation;
		// The cheats come before the inventory and gameplay, so phrases can also be typed with the
		// overlay open.
		const int match = _cheats.processKey(key, *script, _sceneState.executionContext(), result, activation);
		// Whatever is not kMatchNone uses the key up, including a complete match that activated
		// nothing.
		if (match != CheatSystem::kMatchNone) {
			if (match == CheatSystem::kMatchComplete && activation.activated)
				return applyCheatActivation(result, activation, redraw);
			return InputResult();
		}
	}
	if (_inventory.isOpen())
		return _overlay.handleInventoryKeyDown(key, redraw);
	if (!_inventory.hasSelection())
		return handleGameplayKeyDown(key, redraw, fromAction);
	// With an item selected, Escape only drops the selection; it takes another press to reach the
	// room menu. Typed and mapped keys count alike here, unlike in handleGameplayKeyDown.
	if (key.keycode == Common::KEYCODE_ESCAPE) {
		if (_inventory.clearSelection())
			redraw = true;
		return InputResult();
	}
	if (key.keycode == Common::KEYCODE_i) {
		// The selection is dropped before the overlay opens and is not restored if opening fails.
		if (_inventory.clearSelection())
			redraw = true;
		if (!_overlay.openInventoryOverlay())
			return InputResult::leaveRoom(kKeyDataError);
		redraw = true;
		return InputResult();
	}
	return handleGameplayKeyDown(key, redraw, fromAction);
}

InputResult RoomKeyInput::handleGameplayKeyDown(const Common::KeyState &key, bool &redraw, bool fromAction) {
	// These flags are set before the combat lock is tested, so a direction pressed during the lock
	// is already held when it ends. Help opens during the lock too.
	if (fromAction) {
		switch (key.keycode) {
		case Common::KEYCODE_LCTRL:
			_inputState.attackModifierHeld = true;
			break;
		case Common::KEYCODE_RSHIFT:
			_inputState.evadeModifierHeld = true;
			break;
		case Common::KEYCODE_LEFT:
			_inputState.moveLeftHeld = true;
			break;
		case Common::KEYCODE_RIGHT:
			_inputState.moveRightHeld = true;
			break;
		case Common::KEYCODE_UP:
			_inputState.moveUpHeld = true;
			break;
		case Common::KEYCODE_DOWN:
			_inputState.moveDownHeld = true;
			break;
		case Common::KEYCODE_F1:
			return openHelpScreen(redraw);
		default:
			break;
		}
	}
	if (_player.isCombatLocked())
		return InputResult();
	// No action maps to k, so this key is taken as typed, without the fromAction test.
	if (key.keycode == Common::KEYCODE_k && _engine.isCombatDebugEnabled()) {
		const Common::Error e = _services.killDebugActiveMonster(_overlay.getMousePos(), redraw);
		if (isError(e))
			return InputResult::leaveRoom(e);
		return InputResult();
	}
	// Only the mapped action opens the inventory or, below, the menu; a typed i or Escape that
	// gets this far does nothing.
	if (fromAction && key.keycode == Common::KEYCODE_i) {
		if (!_overlay.openInventoryOverlay())
			return InputResult::leaveRoom(kKeyDataError);
		redraw = true;
		return InputResult();
	}
	if (fromAction && key.keycode == Common::KEYCODE_ESCAPE)
		return openRoomMenu(redraw);
	if (key.keycode == Common::KEYCODE_RETURN || key.keycode == Common::KEYCODE_KP_ENTER) {
		// Enter leaves the room. The carried item is stowed before the exit commands run, and a
		// failure of either step becomes the reason for leaving.
		if (!_services.stowCarriedRoomItemToInventory())
			return InputResult::leaveRoom(kKeyDataError);
		const Common::Error e = _services.runRoomExitCommands();
		if (isError(e))
			return InputResult::leaveRoom(e);
		return InputResult::leaveRoom(Common::kNoError);
	}
	return InputResult();
}

void RoomKeyInput::handleKeyUp(const Common::KeyState &key, bool fromAction) {
	// Every release ends speed-up, typed ones included. The other flags are set only by actions,
	// so only action releases clear them, whatever the room is showing.
	_inputState.speedUpHeld = false;
	if (!fromAction)
		return;
	switch (key.keycode) {
	case Common::KEYCODE_LCTRL:
	case Common::KEYCODE_RCTRL:
		_inputState.attackModifierHeld = false;
		break;
	case Common::KEYCODE_RSHIFT:
		_inputState.evadeModifierHeld = false;
		break;
	case Common::KEYCODE_LEFT:
		_inputState.moveLeftHeld = false;
		break;
	case Common::KEYCODE_RIGHT:
		_inputState.moveRightHeld = false;
		break;
	case Common::KEYCODE_UP:
		_inputState.moveUpHeld = false;
		break;
	case Common::KEYCODE_DOWN:
		_inputState.moveDownHeld = false;
		break;
	default:
		break;
	}
}

InputResult RoomKeyInput::applyCheatActivation(InteractionResult &result, const CheatActivation &activation,
                                               bool &redraw) {
	if (activation.clearSelection && _inventory.clearSelection())
		redraw = true;
	// The overlay is refreshed only while open.
	if (activation.inventoryChanged && _inventory.isOpen() && !_inventory.refresh())
		return InputResult::leaveRoom(kKeyDataError);
	if (activation.interaction) {
		// The overlay is closed before the interaction is carried out, so its outcome does not
		// appear beneath an open inventory.
		if (_inventory.isOpen())
			_inventory.close();
		bool transitioned = false;
		const Common::Error e = _services.handleInteractionResult(result, transitioned);
		if (isError(e))
			return InputResult::leaveRoom(e);
		// A pending return to the main menu ends the room without an error; otherwise play goes on
		// with a redraw.
		if (_services.hasPendingMainMenuReturn())
			return InputResult::leaveRoom(Common::kNoError);
	}
	redraw = true;
	return InputResult();
}

InputResult RoomKeyInput::openHelpScreen(bool &redraw) {
	const Common::Error e = _services.runHelpScreen(_sceneState.palette, _sceneState.brightness);
	// Done before the error check. A release that did not reach handleKeyUp while the help screen
	// ran would otherwise leave its flag set.
	_inputState.clearHeldActions();
	if (isError(e))
		return InputResult::leaveRoom(e);
	if (!_services.stowCarriedRoomItemToInventory())
		return InputResult::leaveRoom(kKeyDataError);
	_inventory.clearSelection();
	redraw = true;
	return InputResult();
}

InputResult RoomKeyInput::openRoomMenu(bool &redraw) {
	if (_services.cancelPlayerAttackAnimation())
		redraw = true;
	// From here on the player's state is brought to rest: item stowed, held flags and pending
	// region cleared, movement cancelled. Only then is the save state captured, so that it follows
	// these changes.
	if (!_services.stowCarriedRoomItemToInventory())
		return InputResult::leaveRoom(kKeyDataError);
	_inputState.clearHeldActions();
	_services.clearPendingRegionInteraction();
	_player.cancelMovement();
	_services.captureCurrentSaveState();
	Graphics::Screen *screen = _engine.getScreen();
	// Without a screen there is no backdrop for the menu, so the room is left without an error.
	if (!screen)
		return InputResult::leaveRoom(Common::kNoError);
	// The scene is drawn again before the capture, so the backdrop shows the room after the steps
	// above and not the last frame.
	RoomPresentation::drawRoomScene(_engine, *screen, _sceneState, _sceneState.brightness);
	IndexedBitmap backdrop;
	if (!captureScreenBackdrop(*screen, backdrop))
		return InputResult::leaveRoom(kKeyDataError);
	// A room entered at a resolved entrance spawn may be saved from the menu.
	const Common::Error e =
	    _services.runRoomMenu(backdrop, _sceneState.palette, _sceneState.brightness, _sceneState.setup.hasEntrance);
	if (isError(e))
		return InputResult::leaveRoom(e);
	_services.resetCursorAnimationSequence();
	_services.resetIdleState();
	redraw = true;
	return InputResult();
}

// ---- SceneKeyServices ----

SceneKeyServices::SceneKeyServices(Scene &scene, ItemInteractions *items) : _scene(scene), _items(items) {
}

void SceneKeyServices::notePlayerActivity() {
	_scene.notePlayerActivity();
}

void SceneKeyServices::resetIdleState() {
	_scene.resetIdleState();
}

void SceneKeyServices::clearPendingRegionInteraction() {
	_scene.clearPendingRegionInteraction();
}

// True makes openRoomMenu ask for a redraw.
bool SceneKeyServices::cancelPlayerAttackAnimation() {
	return _scene.getPlayer().cancelAttackAnimation();
}

void SceneKeyServices::captureCurrentSaveState() {
	_scene.captureCurrentSaveState();
}

// An error returned here replaces kNoError as the reason with which Enter leaves the room.
Common::Error SceneKeyServices::runRoomExitCommands() {
	return _scene.runRoomExitCommands();
}

// Without item interactions this reports success; false would make the callers leave the room with
// kKeyDataError.
bool SceneKeyServices::stowCarriedRoomItemToInventory() {
	return !_items || _items->stowCarriedRoomItemToInventory();
}

// Without item interactions redraw is left as it was.
Common::Error SceneKeyServices::handleSelectedItemTargetInteraction(const ObjectRecord &target, bool &redraw) {
	if (!_items)
		return Common::kNoError;
	return _items->handleSelectedItemTargetInteraction(target, _scene.getInteraction(), redraw);
}

// The last two arguments are fixed here, so callers of the service cannot vary them.
Common::Error SceneKeyServices::handleInteractionResult(const InteractionResult &result, bool &transitioned) {
	return _scene.getInteraction().handleInteractionResult(result, transitioned, Common::String(), true);
}

bool SceneKeyServices::hasPendingMainMenuReturn() const {
	return _scene.hasPendingMainMenuReturn();
}

Common::Error SceneKeyServices::killDebugActiveMonster(const Common::Point &mouse, bool &redraw) {
	return _scene.killDebugActiveMonster(mouse, redraw);
}

Common::Error SceneKeyServices::runHelpScreen(const byte *palette, float brightness) {
	return _scene.getFlow().runHelpScreen(palette, brightness);
}

Common::Error SceneKeyServices::runRoomMenu(const IndexedBitmap &backdrop, const byte *palette, float brightness,
                                            bool allowSave) {
	return _scene.getFlow().runRoomMenu(backdrop, palette, brightness, allowSave);
}

void SceneKeyServices::resetCursorAnimationSequence() {
	_scene.getFlow().resetCursorAnimationSequence();
}

} // End of namespace Quorvaine
