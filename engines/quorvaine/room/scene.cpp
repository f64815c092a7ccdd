/*
 * Runs one entered room as a loop of passes: draw, poll events, tick entities, try regions, move
 * the player, fight monsters, fire timers. Whatever wants another room puts a target into
 * _pendingTransition, which the loop looks at between steps; an error or a menu return ends the
 * room loop instead. Redraw requests gather in one needRedraw flag that goes to the next pass's
 * draw. When script state changes the room, its records are read again and the scene is either
 * rebuilt whole or reconciled in place. The player state has to be initialized after the entities
 * are populated and before the frames run.
 */
#include "quorvaine/room/scene.h"

#include "common/clock.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/keymap.h"
#include "common/keymapper.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/interaction_rooms.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const Common::ErrorCode kRoomDataError = Common::kReadingFailed; // code 11

bool isError(const Common::Error &e) {
	return e.getCode() != Common::kNoError;
}

} // End of anonymous namespace

bool SceneInventoryAdapter::refresh() {
	return _inventory.refresh();
}

// The mouse starts at (320, 240), so the cursor entity has a position before the first event;
// after that pollRoomEvents() copies it from the Input. The runner starts as null and is set by
// setRoomRunner(), which SceneRunner calls before any result is applied.
Scene::Scene(QuorvaineEngine &engine, Flow &flow, SceneState &sceneState, EntityManager *entityManager,
             InventorySystem &inventory, CheatSystem &cheats, const RoomViewResources &resources, bool nestedRoomLoop)
    : _engine(engine), _flow(flow), _sceneState(sceneState), _entityManager(entityManager), _inventory(inventory),
      _inventoryAdapter(inventory), _entities(sceneState.setup, engine.getScript(), engine.getResources(), entityManager),
      _player(), _combatEffects(entityManager), _cheats(cheats), _resources(resources), _nestedRoomLoop(nestedRoomLoop),
      _interaction(engine, flow, sceneState, _player, _pendingRegionName, _pendingTransition.target,
                   _pendingTransition.targetIsRoomName, _pendingTransition.restoreSavedRoomState,
                   _pendingTransition.savedRoomState, nestedRoomLoop, *this),
      _combat(engine, sceneState, _player, entityManager, _combatEffects, &cheats, *this, _interaction),
      _mouse(320, 240), _runner(nullptr), _drawnFrames(0), _framesRun(0),
      _items(engine, sceneState, _entities, inventory, _pendingTransition.target) {
	(void)_cheats;
}

Scene::~Scene() {
}

bool Scene::hasPendingMainMenuReturn() const {
	return _flow.hasPendingMainMenuReturn();
}

Common::Error Scene::applyInteractionResult(const InteractionResult &result, bool &roomChanged,
                                            const Common::String &presentedObject, bool cancelWalk) {
	InteractionRooms rooms(_engine, _flow, *this, _runner);
	return rooms.handleInteractionResult(result, roomChanged, presentedObject, cancelWalk);
}

// ---- frame loop ----

InputResult Scene::runRoomFrames(const Common::String &roomName) {
	// The result has two meanings for the runner: leaveRoom() ends its room loop with the given
	// error, while a plain InputResult makes it read _pendingTransition and set up the next room.
	Input input(_engine, *this, _sceneState);
	bool needRedraw = true;
	if (!_inventory.refresh())
		return InputResult::leaveRoom(kRoomDataError);
	Graphics::FrameLimiter limiter(g_system, kFramesPerSecond, true);
	// Records the room as entered before the first pass, so the engine's save state already names
	// this room and not the one before it.
	captureCurrentSaveState();
	if (shouldRunStartupRoomProbe())
		_flow.logStartupRoomProbe(_sceneState, roomName);

	// The checks after a step: its error ends the room, a menu return ends it without error.
#define QUORVAINE_ROOM_CHECK(expr)                                   \
	do {                                                             \
		const Common::Error stepError = (expr);                      \
		if (isError(stepError))                                      \
			return InputResult::leaveRoom(stepError);                \
		if (hasPendingMainMenuReturn())                              \
			return InputResult::leaveRoom(Common::kNoError);         \
		if (!_pendingTransition.target.empty())                      \
			goto leave;                                              \
	} while (0)

	// The checks at the top also pick up what the last steps of the previous pass left behind,
	// such as a target set by a timer.
	while (!_engine.shouldQuit()) {
		if (hasPendingMainMenuReturn())
			return InputResult::leaveRoom(Common::kNoError);
		// A game begun anew inside a close-up is begun by the outermost room loop, as a loaded
		// one is set up there.
		if (_nestedRoomLoop && _flow.hasPendingNewGameRestart())
			return InputResult::leaveRoom(Common::kNoError);
		// This takes the request, so the nested check above has to come first: it only asks, and
		// leaves the request for the outermost loop to take.
		if (_flow.takePendingNewGameRestart()) {
			_flow.prepareForNewGame();
			_pendingTransition.clear();
			_pendingTransition.target = "START";
			goto leave;
		}
		// The target set here only gets the runner past its check for an empty target; the runner
		// then builds the room from the pending save state and works out the target again. With an
		// empty entrance and room name "X", the target is "X" and is marked as a room name.
		if (_engine.hasPendingLoadedSaveRoomState()) {
			const SaveRoomState &loaded = _engine.getPendingLoadedSaveRoomState();
			_pendingTransition.clear();
			_pendingTransition.target = loaded.entranceName;
			if (_pendingTransition.target.empty()) {
				_pendingTransition.target = loaded.roomName;
				_pendingTransition.targetIsRoomName = true;
			}
			goto leave;
		}
		// An item still carried goes into the inventory before the room ends. If it cannot be
		// stowed, the loop ends with code 11 instead of 0.
		if (_flow.hasPendingDebugRoomChange())
			return InputResult::leaveRoom(Common::Error(_items.stowCarriedRoomItemToInventory() ? Common::kNoError
			                                                                               : kRoomDataError));
		if (!_pendingTransition.target.empty())
			goto leave;

		{
			InteractionResult queued;
			if (_flow.takeQueuedDebugInteraction(queued)) {
				bool changed = false;
				QUORVAINE_ROOM_CHECK(applyInteractionResult(queued, changed, Common::String(), true));
				needRedraw = true;
			}
			// Drawing comes before polling, so the events of this pass meet the scene as the draw
			// left it. What the later steps change is drawn in the next pass.
			updateRoomInterface(needRedraw);
			InputResult drawn = drawRoomFrame(needRedraw);
			if (drawn.leavesRoom)
				return drawn;
			InputResult polled = pollRoomEvents(input, needRedraw);
			if (polled.leavesRoom)
				return polled;
			if (!_pendingTransition.target.empty())
				goto leave;
			// Back to the top of the loop, where the carried item is stowed before the room is
			// left.
			if (_flow.hasPendingDebugRoomChange())
				continue;
			// Taken after polling, so it sees the keys as this pass's events left them. It is not
			// taken again within the pass: hit points lost in the monster step below count from
			// the next pass on.
			const PlayerControlState control = preparePlayerControlState();
			advanceRuntimeEntities(needRedraw);
			QUORVAINE_ROOM_CHECK(tryActivatePendingRegion(needRedraw));
			// Unlike tryActivatePendingRegion(), the passive check does not look at the combat
			// lock itself, so the test belongs here. A target set by the pending region has
			// already left the loop by now, so no passive region runs in a room being left.
			if (!isPlayerCombatLocked())
				QUORVAINE_ROOM_CHECK(tryActivatePassiveRegion(needRedraw));
			if (!control.controlPaused) {
				// Contact is resolved before updatePlayerCombatAnimations() updates the attack's
				// state, so a hit is judged on the attack as it stood before that update.
				QUORVAINE_ROOM_CHECK(resolvePlayerAttackContact(needRedraw));
				updatePlayerCombatAnimations(needRedraw);
			}
			updatePlayerControls(control, needRedraw);
			{
				// Only an error ends the room at once here. A menu return or a new target waits
				// until the hit effects have been synced, which is why this step does not use the
				// check macro.
				const Common::Error combatError = updateRoomMonsterCombat(needRedraw);
				if (isError(combatError))
					return InputResult::leaveRoom(combatError);
			}
			syncCombatHitEffects(needRedraw);
			if (hasPendingMainMenuReturn())
				return InputResult::leaveRoom(Common::kNoError);
			if (!_pendingTransition.target.empty())
				goto leave;
			// A finished death animation queues the game over. The menu-return check comes
			// straight after, so no timer action runs once a return is pending.
			updatePlayerDeath(needRedraw);
			if (hasPendingMainMenuReturn())
				return InputResult::leaveRoom(Common::kNoError);
			pruneCombatEffects(needRedraw);
			InputResult timers = dispatchExpiredTimers(needRedraw);
			if (timers.leavesRoom)
				return timers;
			updateIdleAnimation(needRedraw);
			// Counts completed passes only: one cut short by a return, goto or continue is not
			// counted and skips the frame delay as well.
			_framesRun++;
			limiter.delayBeforeSwap();
			limiter.startFrame();
		}
	}
#undef QUORVAINE_ROOM_CHECK

// Also reached by falling out of the loop on a quit. A new local with an initializer must not be
// declared at function level between the first goto and this label, since C++ forbids jumping over
// it.
leave:
	debugC(2, kRoomDebugRoom, "Quorvaine: leaving room '%s' target='%s'", roomName.c_str(),
	       _pendingTransition.target.c_str());
	if (_engine.shouldQuit() || hasPendingMainMenuReturn() || _pendingTransition.target.empty())
		return InputResult::leaveRoom(Common::kNoError);
	// This target is a marker and not a room: it ends the close-up's loop without error and asks
	// the flow to restart the parent room.
	if (_pendingTransition.target == kExitCloseupPendingRoomChange) {
		_flow.requestCloseupParentRestart();
		return InputResult::leaveRoom(Common::kNoError);
	}
	return InputResult();
}

// Handles events until none is left, an event ends the room, or a game has been loaded. The
// gameplay keymap is on, and the default one off, only around each poll. Both are switched back
// before the event is handled, so anything handleEvent() runs that polls for itself does not
// inherit this setup.
InputResult Scene::pollRoomEvents(Input &input, bool &needRedraw) {
	Common::EventManager *events = g_system->getEventManager();
	Common::Keymapper *mapper = events ? events->getKeymapper() : nullptr;
	Common::Keymap *gameplay = mapper ? mapper->getKeymap("quorvaine-gameplay") : nullptr;
	Common::Keymap *defaults = mapper ? mapper->getKeymap("engine-default") : nullptr;
	const bool defaultsEnabled = defaults ? defaults->isEnabled() : false;
	for (;;) {
		if (gameplay)
			gameplay->setEnabled(true);
		if (gameplay && defaults)
			defaults->setEnabled(false);
		Common::Event event;
		const bool got = events && events->pollEvent(event);
		if (gameplay)
			gameplay->setEnabled(false);
		// The default map gets back the state read on entry, while the gameplay map is switched
		// off whatever it was before. Without a gameplay map the default one is left alone, so
		// keys still have a mapping.
		if (gameplay && defaults)
			defaults->setEnabled(defaultsEnabled);
		// The host's menu opens while the events are polled: a game loaded there takes over the
		// room loop, and the events after it were meant for the room it leaves.
		if (!got || _engine.hasPendingLoadedSaveRoomState())
			return InputResult();
		InputResult r = input.handleEvent(event, needRedraw);
		// Copied before the leave check, so the scene's position is current even when the event
		// ends the room.
		_mouse = input.getMousePos();
		// An event that leaves the room (a click on an exit, an item used) is followed by the
		// rest of this pass's events, among them perhaps the host's menu.
		if (!_pendingTransition.target.empty())
			_engine.noteRoomExitUnderWay();
		if (r.leavesRoom)
			return r;
	}
}

// Without a script the player counts as neither alive nor paused, so canControl is false. With hit
// points left and control paused, alive is true and canControl is false.
Scene::PlayerControlState Scene::preparePlayerControlState() {
	PlayerControlState control;
	Script *script = _engine.getScript();
	control.alive = script && script->getPlayerCurrentHitPoints() > 0;
	control.controlPaused = script && script->isPlayerControlPaused();
	control.canControl = control.alive && !control.controlPaused;
	_player.updateAnimationRate(!control.controlPaused && _inputState.speedUpHeld);
	const RoomPlayerState &state = _player.getState();
	const bool moving = _inputState.moveLeftHeld || _inputState.moveRightHeld || _inputState.moveUpHeld ||
	                    _inputState.moveDownHeld;
	// A dead player is stopped only while something is still going on. Stopping clears the held
	// directions, so this does not repeat in each pass unless a key is pressed again.
	if (!control.alive &&
	    (moving || state.moveTargetActive || state.turning || state.attacking || state.hitReacting)) {
		// Cleared here because stopPlayerRegionInteraction() resets only the four direction keys.
		_inputState.attackModifierHeld = false;
		stopPlayerRegionInteraction();
	}
	return control;
}

void Scene::advanceRuntimeEntities(bool &needRedraw) {
	if (_entityManager) {
		if (_entityManager->tickSceneEntities())
			needRedraw = true;
		if (_entityManager->syncCursorEntityPosition(_mouse))
			needRedraw = true;
	}
	// Runs after the tick, so the actors are placed for the frame the tick left them on. The
	// player's part is done even without an entity manager.
	syncAnimatedRoomActorPlacement();
}

Common::Error Scene::tryActivatePendingRegion(bool &needRedraw) {
	// A locked player keeps the pending region: nothing is cleared, and it is tried again in a
	// later pass.
	if (isPlayerCombatLocked())
		return Common::kNoError;
	return _interaction.tryActivatePendingRegion(_inventoryAdapter, needRedraw);
}

Common::Error Scene::tryActivatePassiveRegion(bool &needRedraw) {
	return _interaction.tryActivatePassiveRegion(_inventoryAdapter, needRedraw);
}

void Scene::updatePlayerCombatAnimations(bool &needRedraw) {
	if (_player.updateAttackAnimationState(&_engine))
		needRedraw = true;
	if (_player.updateHitAnimationState(&_engine, _sceneState.setup, _sceneState.objects, _sceneState.anims))
		needRedraw = true;
	if (_player.updateEvasiveAnimation(&_engine))
		needRedraw = true;
}

// Tries an attack first, then a turn, then a step. A held attack key blocks walking even when no
// attack starts, for instance while the repeat wait is still running.
void Scene::updatePlayerControls(const PlayerControlState &control, bool &needRedraw) {
	const RoomPlayerState &state = _player.getState();
	const InputState &keys = _inputState;
	// The medium attack strikes the way the player faces: facing 1 gives left and facing 2 gives
	// right. With another facing it sets neither, but anyAttack is still true.
	const bool left = (keys.attackModifierHeld && keys.moveLeftHeld) || (keys.mediumAttackHeld && state.facing == 1);
	const bool right = (keys.attackModifierHeld && keys.moveRightHeld) || (keys.mediumAttackHeld && state.facing == 2);
	const bool up = keys.highAttackHeld || (keys.attackModifierHeld && keys.moveUpHeld);
	const bool down = keys.lowAttackHeld || (keys.attackModifierHeld && keys.moveDownHeld);
	const bool anyAttack = left || right || up || down || keys.mediumAttackHeld;
	const RoomIdleAnimationState &idleState = _player.getIdleState();
	if (control.canControl && !state.attacking && !state.hitReacting && anyAttack && !idleState.active &&
	    !idleState.exiting) {
		const uint32 now = Player::getRuntimeClockTicks();
		// Zero means that no wait is set. An attack started at tick 1000 stores 1000 +
		// kKeyboardAttackRepeatTicks, so a key held down starts no further attack before that
		// tick.
		if (_inputState.nextKeyboardAttackTick == 0 || Common::timeReached(now, (uint32)_inputState.nextKeyboardAttackTick)) {
			// The target is captured before the animation starts.
			_combat.capturePlayerAttackTargetForKeyboard(left, right, up, down);
			if (_player.startKeyboardAttackAnimation(_sceneState.setup, left, right, up, down)) {
				_inputState.nextKeyboardAttackTick = (int32)(now + kKeyboardAttackRepeatTicks);
				notePlayerActivity();
				needRedraw = true;
			} else {
				// No attack began, so the captured target must not stay behind for a later one.
				// The repeat tick is left as it was, and a key still held tries again in the next
				// pass.
				_player.clearAttackTarget();
			}
		}
	}
	// The state is a reference to the player's live state, so whatever the attack code above
	// changed already counts in this test and in the one below.
	if (control.canControl && !state.attacking && !state.hitReacting && _player.updateTurnAnimationState())
		needRedraw = true;
	const RoomIdleAnimationState &idle = _player.getIdleState();
	if (!control.canControl || state.attacking || state.hitReacting || anyAttack || idle.active || idle.exiting)
		return;
	const int facing = _interaction.getPendingRegionFacing();
	const RoomSetupState &setup = _sceneState.setup;
	bool stepped = _player.stepKeyboardMovement(&_engine, setup, _sceneState.objects, _sceneState.anims,
	                                            _inputState.moveLeftHeld, _inputState.moveRightHeld,
	                                            _inputState.moveUpHeld, _inputState.moveDownHeld);
	// Held keys beat a walk begun with the mouse: the move target is stepped only when the keys
	// moved nothing. The pending region's facing goes to that walk alone.
	if (!stepped)
		stepped = _player.stepMoveTarget(&_engine, setup, _sceneState.objects, _sceneState.anims, facing);
	if (stepped) {
		notePlayerActivity();
		needRedraw = true;
	}
}

void Scene::syncCombatHitEffects(bool &needRedraw) {
	if (_combatEffects.syncCombatHitEffects())
		needRedraw = true;
}

void Scene::updatePlayerDeath(bool &needRedraw) {
	if (_player.updateDeathAnimationState()) {
		requestPlayerGameOver("combat_player_death_complete", Common::String());
		needRedraw = true;
	}
}

void Scene::pruneCombatEffects(bool &needRedraw) {
	if (_combatEffects.pruneCombatHitEffects())
		needRedraw = true;
	if (_combatEffects.pruneCombatDamagePopups())
		needRedraw = true;
}

InputResult Scene::dispatchExpiredTimers(bool &needRedraw) {
	Script *script = _engine.getScript();
	if (!_entityManager || !script)
		return InputResult();
	Common::Array<Common::String> names;
	if (!_entityManager->takeExpiredTimerNames(names) || names.empty())
		return InputResult();
	// Done once, ahead of the whole batch, so the first timer action already runs on the synced
	// state of the room.
	_entities.syncCurrentRoomRuntimeState(_sceneState.regions);
	for (const Common::String &name : names) {
		InteractionResult result;
		// A timer whose action does not run is skipped and does not end the room.
		if (!script->executeTimerAction(name, result, true, _sceneState.executionContext()))
			continue;
		debugC(2, kRoomDebugRoom, "Quorvaine: timer '%s' fired in room '%s'", name.c_str(),
		       _sceneState.setup.roomName.c_str());
		bool changed = false;
		// The last argument leaves the player's walk alone: a timer may fire in the middle of it.
		// Entry results and queued debug interactions pass true and cancel the walk.
		const Common::Error e = applyInteractionResult(result, changed, Common::String(), false);
		if (isError(e))
			return InputResult::leaveRoom(e);
		if (hasPendingMainMenuReturn())
			return InputResult::leaveRoom(Common::kNoError);
		needRedraw = true;
		// Once a timer has named the next room, the rest of the batch is not run. The plain result
		// lets this pass finish, and the top of the loop then leaves.
		if (!_pendingTransition.target.empty())
			break;
	}
	return InputResult();
}

void Scene::updateIdleAnimation(bool &needRedraw) {
	if (_player.updateIdleAnimation(_sceneState.setup))
		needRedraw = true;
}

// Refreshes the save state in each pass, so it is at most about one pass old while the room runs.
void Scene::updateRoomInterface(bool &needRedraw) {
	captureCurrentSaveState();
	if (_inventory.isOpen() && _inventory.refreshIfRuntimeStateChanged())
		needRedraw = true;
	RoomPresentationState &p = _presentationState;
	// An expiry tick of 0 means that the text has no time limit and stays until something else
	// removes it.
	if (!p.statusText.displayText.empty() && p.statusTextExpiryTick != 0 &&
	    Common::timeReached(getRuntimeClockTicks(), p.statusTextExpiryTick)) {
		p.statusText = ResolvedText();
		p.statusTextExpiryTick = 0;
		// The text can take the overlay with it. The flag is reset first, so it applies to this
		// one text only.
		if (p.closeInventoryWithStatusText) {
			p.closeInventoryWithStatusText = false;
			_inventory.close();
		}
		needRedraw = true;
	}
}

// ---- services ----

void Scene::captureCurrentSaveState() {
	// A room being left keeps the state it had: the next room's is taken once it is entered.
	if (!_pendingTransition.target.empty())
		return;
	// The placement is synced first because the position is read from the player state below.
	syncPlayerPlacement();
	_entities.syncCurrentRoomRuntimeState(_sceneState.regions);
	const RoomSetupState &setup = _sceneState.setup;
	const RoomPlayerState &state = _player.getState();
	SaveRoomState save;
	save.valid = true;
	save.entranceName = setup.entranceName;
	save.roomName = setup.roomName;
	save.x = state.x;
	save.y = state.y;
	// The cast cuts off any fraction, so 12.7 would be saved as 12.
	save.z = (int32)state.z;
	// A negative facing means none has been set yet, so the spawn facing is saved: facing -1 with
	// spawn facing 2 saves 2.
	save.facing = state.facing < 0 ? setup.spawnFacing : state.facing;
	save.disc = (int32)setup.discNumber;
	save.musicPath = _engine.getMusicPath();
	_engine.captureCurrentSaveRoomState(save);
}

// Does nothing once a menu return is pending, so several causes of death in one pass queue a
// single game over.
void Scene::requestPlayerGameOver(const char *reason, const Common::String &source) {
	if (hasPendingMainMenuReturn())
		return;
	Script *script = _engine.getScript();
	debugC(1, kRoomDebugCombat, "Quorvaine: player game over queued reason='%s' source='%s' hp=%d", reason ? reason : "",
	       source.c_str(), script ? (int)script->getPlayerCurrentHitPoints() : 0);
	_flow.requestGameOverReturn();
}

// With a death animation the game over is not queued here: updatePlayerDeath() does that when the
// animation is done. Without one it is queued at once. A player already dying is left alone, so a
// further hit does not restart the animation.
void Scene::startPlayerDefeatSequence(const char *reason, const Common::String &source, int damageType) {
	if (hasPendingMainMenuReturn() || _player.getState().dying)
		return;
	_player.cancelIdleAnimation();
	Script *script = _engine.getScript();
	const int hp = script ? (int)script->getPlayerCurrentHitPoints() : 0;
	if (_player.startDeathAnimation(damageType, _engine.isGoreEnabled())) {
		debugC(1, kRoomDebugCombat, "Quorvaine: player defeat started reason='%s' source='%s' damage_type=%d hp=%d",
		       reason ? reason : "", source.c_str(), damageType, hp);
		return;
	}
	debugC(1, kRoomDebugCombat, "Quorvaine: player defeat fallback reason='%s' source='%s' damage_type=%d hp=%d",
	       reason ? reason : "", source.c_str(), damageType, hp);
	requestPlayerGameOver(reason, source);
}

// A target set by the entry result is not reported to the runner. The plain result lets it go on
// to runRoomFrames(), whose first pass finds the target before drawing anything.
InputResult Scene::runRoomEntryInteraction(const InteractionResult &entryResult) {
	bool changed = false;
	const Common::Error e = applyInteractionResult(entryResult, changed, Common::String(), true);
	if (isError(e))
		return InputResult::leaveRoom(e);
	if (hasPendingMainMenuReturn())
		return InputResult::leaveRoom(Common::kNoError);
	return InputResult();
}

// The player's entity is looked up by name, so the scene must be populated before this call. The
// combat states are set up last, when the player is initialized.
void Scene::initializePlayerState() {
	Entity *entity = _entityManager ? _entityManager->findSceneEntityByName("PLAYER") : nullptr;
	Script *script = _engine.getScript();
	_player.initialize(_sceneState.setup, entity, script ? script->getPlayerCombatLoadout() : 0);
	_combat.initializeCombatStates();
}

// Drops the entity pointers held by the player and idle states, which would dangle once the
// entities are deleted. The idle flags go with them, so no idle animation goes on without its
// entity.
void Scene::forgetSceneEntities() {
	_player.getState().entity = nullptr;
	RoomIdleAnimationState &idle = _player.getIdleState();
	idle.idleEntity = nullptr;
	idle.active = idle.exiting = false;
}

void Scene::syncAnimatedRoomActorPlacement() {
	_player.syncAnimationPlacement();
	if (!_entityManager)
		return;
	const RoomSetupState &setup = _sceneState.setup;
	// Monster positions come from the room's records, not from the entities. A monster without an
	// entity is skipped.
	for (const MonsterRecord &monster : setup.roomMonsters) {
		Entity *e = _entityManager->findSceneEntityByName(monster.name);
		if (e)
			applyRoomActorPlacement(setup, *e, monster.x, monster.y, (float)monster.z, nullptr);
	}
}

// ---- InteractionCallbacks ----

bool Scene::refreshCurrentScene(bool preservePlayerPlacement) {
	// The full rebuild: fresh records, repopulated entities, reset combat and idle states. It
	// costs the player any pending region, which applyCurrentRoomRuntimeMutationsInPlace() leaves
	// alone.
	debugC(2, kRoomDebugRoom, "Quorvaine: refreshing room scene room='%s' preserve_player_placement=%d",
	       _sceneState.setup.roomName.c_str(), preservePlayerPlacement ? 1 : 0);
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (!script || !resources)
		return false;
	// Copied before the setup is replaced and put into the fresh one, so the room keeps the audio
	// commands it was entered with.
	const Common::Array<AudioCommand> audio = _sceneState.setup.audioCommands;
	RoomSetupState fresh;
	if (!script->materializeRoomState(_sceneState.setup.entranceName, _sceneState.setup.roomName, fresh, *resources))
		return false;
	fresh.audioCommands = audio;
	if (!_entities.loadSceneResources(fresh, _sceneState))
		return false;
	_combatEffects.clearHitEffects();
	if (_entityManager)
		_flow.populateRoomSceneEntities(_sceneState.setup, _sceneState.objects, _sceneState.anims);
	_entities.restoreRoomMonsterAnimations();
	// Has to follow the repopulation, because the player is bound again to entities of the new
	// scene.
	_player.rebindAfterSceneRefresh(&_engine, _sceneState.setup, _entityManager, preservePlayerPlacement);
	_combat.resetForSceneRefresh();
	_pendingRegionName.clear();
	resetIdleState();
	captureCurrentSaveState();
	return _inventory.refresh();
}

bool Scene::applyCurrentRoomRuntimeMutationsInPlace(bool preservePalette) {
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (!script || !resources)
		return false;
	// Palette and brightness are copied before the reconciling call gets the scene state, so the
	// values put back below are those from before the change.
	byte palette[kPaletteBytes];
	memcpy(palette, _sceneState.palette, kPaletteBytes);
	const float level = _sceneState.brightness;
	const Common::Array<AudioCommand> audio = _sceneState.setup.audioCommands;
	debugC(2, kRoomDebugRoom, "Quorvaine: reconciling room runtime mutations room='%s' preserve_palette=%d",
	       _sceneState.setup.roomName.c_str(), preservePalette ? 1 : 0);
	RoomSetupState fresh;
	if (!script->materializeRoomState(_sceneState.setup.entranceName, _sceneState.setup.roomName, fresh, *resources))
		return false;
	fresh.audioCommands = audio;
	SceneState freshScene;
	if (!_entities.loadSceneResources(fresh, freshScene))
		return false;
	// Needs the old and the new monster list side by side, so it runs before the setup is
	// replaced. The result is committed only after reconciling has succeeded and the new setup is
	// in place.
	Common::Array<MonsterCombatState> monsterStates =
	    _combat.prepareMonsterCombatStatesForSceneChange(_sceneState.setup.roomMonsters, fresh.roomMonsters);
	if (!_entities.reconcileSceneEntitiesInPlace(_sceneState, fresh, freshScene))
		return false;
	_sceneState.setup = fresh;
	_combat.commitMonsterCombatStatesForSceneChange(monsterStates);
	_sceneState.objects = freshScene.objects;
	_sceneState.anims = freshScene.anims;
	_sceneState.regions = freshScene.regions;
	if (preservePalette) {
		memcpy(_sceneState.palette, palette, kPaletteBytes);
		_sceneState.brightness = level;
	} else {
		// Takes the fresh palette and brightness. The runner asks for this on room entry, where
		// the scene has not been faded in yet and no visible palette would jump.
		memcpy(_sceneState.palette, freshScene.palette, kPaletteBytes);
		_sceneState.brightness = freshScene.brightness;
	}
	captureCurrentSaveState();
	return _inventory.refresh();
}

void Scene::syncGlobalTimerEntities(const Common::Array<TimerRecord> &timers) {
	_entities.syncGlobalTimerEntities(timers, false);
}

RoomPresentation Scene::makePresentation() {
	return RoomPresentation(_engine, _sceneState, _resources.art, _resources.inspectFont, _resources.customTextFont);
}

bool Scene::captureDialogueBackdrop(IndexedBitmap &out) {
	return makePresentation().captureDialogueBackdrop(out);
}

Common::Error Scene::showCdChangePrompt(int disc) {
	return _flow.showCdChangePrompt(disc);
}

Common::Error Scene::runRoomExitCommands() {
	Script *script = _engine.getScript();
	const Common::String &room = _sceneState.setup.roomName;
	InteractionResult result;
	if (!script || !script->executeRoomExitCommands(room, result))
		return kRoomDataError;
	// Each pass applies one result and then follows its continuation tag. If the exit commands
	// lead to tag A and A leads to B, pass 0 applies the exit result, pass 1 that of A and pass 2
	// that of B. The bound stops tags that lead back to each other.
	for (uint pass = 0; pass < kMaxExitCommandPasses; pass++) {
		// The disc is asked for before the music and the movie of the same result are played.
		if (result.cdChangeDisc > 0) {
			const Common::Error e = showCdChangePrompt(result.cdChangeDisc);
			if (isError(e))
				return e;
		}
		if (!result.music.empty())
			_engine.playMusic(result.music);
		_flow.executeStartupAudioCommands(result.audioCommands);
		if (result.stateChanged)
			_entities.syncGlobalTimerEntities(result.timerChanges, true);
		if (!result.cutscene.empty()) {
			FstPlayer player(_engine);
			if (!player.play(result.cutscene))
				return kRoomDataError;
			// A game loaded through the host's menu during the movie leaves the rest of the
			// chain to the game that was left.
			if (_engine.hasPendingLoadedSaveRoomState())
				return Common::kNoError;
		}
		if (!result.dialogueNpc.empty() || !result.afterDialogueTag.empty() || !result.text.displayText.empty() ||
		    result.lightingMode != 0 || result.playerGotoXZRequested || result.playerGotoZRequested)
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: room exit command for '%s' produced unsupported deferred output; preserving accumulated state",
			       room.c_str());
		if (result.continuationTag.empty())
			return Common::kNoError;
		// A new result for each tag, so nothing from the previous one, such as its movie, is
		// applied twice. A tag that does not run ends the chain without error, while failing exit
		// commands give code 11.
		InteractionResult next;
		if (!script->executeActionTag(result.continuationTag, next, false, _sceneState.executionContext()))
			return Common::kNoError;
		result = next;
	}
	// Reaching the bound is only logged: what was applied so far stays, and the caller sees
	// success.
	warning("Quorvaine: room exit command chain for '%s' exceeded continuation safety limit", room.c_str());
	return Common::kNoError;
}

Common::Error Scene::applyLightingCommand(StartupLightingCommand command) {
	return makePresentation().applyLightingCommand(command);
}

void Scene::applyPlayerGotoXZ(int x, int z) {
	_player.applyGotoXZ(_sceneState.setup, _entityManager, x, z);
	// A scripted move restarts the idle state, and the save state is captured at once so that it
	// holds the new position.
	resetIdleState();
	captureCurrentSaveState();
}

Common::Error Scene::runModalShowText(const ResolvedText &text) {
	return makePresentation().runModalShowText(text, _flow);
}

void Scene::resetIdleState() {
	_player.resetIdleState();
}

void Scene::notePlayerActivity() {
	_player.noteActivity();
}

// Stops what the player is doing and forgets the region being walked to. The held directions are
// cleared too, since otherwise the next pass would walk on from the same keys.
void Scene::stopPlayerRegionInteraction() {
	_inputState.moveLeftHeld = _inputState.moveRightHeld = _inputState.moveUpHeld = _inputState.moveDownHeld = false;
	_pendingRegionName.clear();
	_player.cancelAttackAnimation();
	_player.cancelMovement();
	const RoomPlayerState &state = _player.getState();
	// Set after attack and movement are cancelled, so the standing pose is the last one applied.
	// Without an entity or a known facing the pose is left as it is.
	if (state.entity && state.facing >= 0)
		_player.setIdleAnimation(state.facing);
	syncPlayerPlacement();
}

} // End of namespace Quorvaine
