/*
 * Turns script results into effects on the room and fires the room's regions. A click or an
 * overlap with a region leads through activateRegion and runRegionInteraction to
 * handleInteractionResult, which either queues a way out of the room or goes on to
 * applySameSceneEffects. Dialogue, follow-up tags and continuation tags feed new results back into
 * handleInteractionResult, so these methods recurse and share _continuationDepth as their bound.
 * Ways out are reported through sceneChanged, the pending transition target and the flow's
 * menu-return request, and callers have to look at these as well as at the returned error.
 */
#include "quorvaine/room/interaction.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "quorvaine/flow.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Returned where a step reports failure only as false or as a missing value: a movie, a scene or
// inventory refresh, a dialogue backdrop, or a restart with no target name.
const Common::ErrorCode kRoomStepFailed = Common::kReadingFailed;

// The game flow's region tests: the player's rectangle touches the region's and its depth span
// reaches into [zMin, zMax]; the facing matches when the region asks for none or for this one.
bool playerOverlapsRegion(const Entity &player, const RegionRecord &region) {
	return doesPlayerOverlapRegion(player, region);
}

bool playerFacingMatchesRegion(int facing, const RegionRecord &region) {
	return doesPlayerFacingMatchRegion(facing, region);
}

// Returns a pointer into the given list, so it is valid only while that list is unchanged. Case is
// ignored and the first of several equal names wins. An empty name means nothing is pending and
// must not match a region that has no name.
const RegionRecord *findRegion(const Common::Array<RegionRecord> &regions, const Common::String &name) {
	if (name.empty())
		return nullptr;
	for (const RegionRecord &r : regions) {
		if (r.name.equalsIgnoreCase(name))
			return &r;
	}
	return nullptr;
}

} // End of anonymous namespace

// Text counts only when it has something to display, and a disc change only when its number is
// above 0. A result with just restartEntrance set gives false, while restartRoom alone gives true.
bool hasRoomEntryInteraction(const InteractionResult &r) {
	return !r.nextRoom.empty() || !r.music.empty() || !r.audioCommands.empty() || r.cdChangeDisc > 0 ||
	       !r.cutscene.empty() || !r.deathCutscene.empty() || r.returnToMainMenu || r.endDemo || r.exitCloseup ||
	       r.restartRoom || r.killPlayer || !r.moveBitmapToPlayerZ.empty() || r.playerGotoXZRequested ||
	       r.playerGotoZRequested || r.lightingMode != 0 || !r.text.displayText.empty() || !r.dialogueNpc.empty() ||
	       !r.afterDialogueTag.empty() || !r.continuationTag.empty() || r.stateChanged || r.currentRoomChanged;
}

// The pending name, target, flags and saved room state are references to the owner's variables, so
// writing them here is how a request reaches the room loop. closeupLoop is copied and stays fixed
// for the life of the object.
Interaction::Interaction(QuorvaineEngine &engine, Flow &flow, SceneState &sceneState, Player &player,
                         Common::String &pendingRegionName, Common::String &pendingTransitionTarget,
                         bool &pendingTransitionFlagA, bool &pendingTransitionFlagB, SaveRoomState &pendingSaveRoomState,
                         bool closeupLoop, InteractionCallbacks &callbacks)
	: _engine(engine), _flow(flow), _sceneState(sceneState), _player(player), _pendingRegionName(pendingRegionName),
	  _pendingTransitionTarget(pendingTransitionTarget), _pendingTransitionFlagA(pendingTransitionFlagA),
	  _pendingTransitionFlagB(pendingTransitionFlagB), _pendingSaveRoomState(pendingSaveRoomState),
	  _closeupLoop(closeupLoop), _callbacks(callbacks), 
	  _continuationDepth(0) {
}

// ---- regions ----

void Interaction::queueRegionInteraction(const RegionRecord &region, const Common::Point &point) {
	// The name is kept, not the record, because the region list may be rebuilt while the player
	// walks. It is looked up again on each pending-region check.
	_pendingRegionName = region.name;
	RoomPlayerState &state = _player.getState();
	// Without a player entity there is nothing to walk; the name stays pending, and
	// tryActivatePendingRegion also waits for an entity.
	if (!state.entity)
		return;
	const bool overlaps = playerOverlapsRegion(*state.entity, region);
	const RoomSetupState &setup = _sceneState.setup;
	if (_engine.isPathfindingDebugEnabled()) {
		const Common::Rect pr = state.entity->getScreenRect();
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding region click room='%s' mouse=(%d,%d) region='%s' bounds=(%d,%d)-(%d,%d) z=[%d,%d] start=%d cursor=%d desired_facing=%d player=(%d,%d,z=%.2f) player_rect=(%d,%d)-(%d,%d) overlaps=%d action='%s'",
		       setup.roomName.c_str(), point.x, point.y, region.name.c_str(), region.left, region.top, region.right + 1,
		       region.bottom + 1, region.zMin, region.zMax, region.enabled ? 1 : 0, region.clickable ? 1 : 0, region.facing,
		       state.x, state.y, state.z, pr.left, pr.top, pr.right, pr.bottom, overlaps ? 1 : 0, region.action.c_str());
	}
	// Already there and facing its way: it fires on the next pending-region check.
	if (overlaps && playerFacingMatchesRegion(state.facing, region))
		return;
	// Only the position is aimed for here. The turn towards the region's facing is started by
	// tryActivatePendingRegion once the player has arrived.
	const int x = Player::resolveRegionTargetX(setup, region, state);
	const float z = Player::resolveRegionTargetZ(region);
	_player.setRegionMoveTarget(setup, x, z);
	if (_engine.isPathfindingDebugEnabled())
		debugC(1, kPlayerDebugPathfinding, "Quorvaine: pathfinding region target room='%s' region='%s' target=(%d,%d,z=%.2f)",
		       setup.roomName.c_str(), region.name.c_str(), state.moveTargetX, state.moveTargetY, state.moveTargetZ);
}

// A missing script, or a region the script resolves to nothing, is no error: the room goes on, and
// neither the inventory nor the redraw flag is touched.
Common::Error Interaction::runRegionInteraction(const RegionRecord &region, InteractionInventory &inventory, bool &needsRedraw) {
	Script *script = _engine.getScript();
	if (!script)
		return Common::kNoError;
	InteractionResult result;
	if (!script->resolveRegionInteraction(region, result, _sceneState.executionContext()))
		return Common::kNoError;
	const RoomPlayerState &state = _player.getState();
	debugC(2, kRoomDebugRoom, "Quorvaine: region interaction room='%s' region='%s' action='%s' player=(%d,%d,z=%.2f) next_room='%s'",
	       _sceneState.setup.roomName.c_str(), region.name.c_str(), region.action.c_str(), state.x, state.y, state.z,
	       result.nextRoom.c_str());
	bool sceneChanged = false;
	// Passing stopPlayer as true cancels the walk and clears the pending region name, so the same
	// click does not fire again on the next check.
	const Common::Error e = handleInteractionResult(result, sceneChanged, Common::String(), true);
	if (e.getCode() != Common::kNoError)
		return e;
	// A menu return is not signalled by an error, so it needs its own test; the inventory of a
	// game being left is not refreshed.
	if (hasPendingMainMenuReturn())
		return Common::kNoError;
	// The commands may have changed what the player carries, so the refresh comes after the result
	// is applied and before the redraw is requested.
	if (!inventory.refresh())
		return kRoomStepFailed;
	needsRedraw = true;
	return Common::kNoError;
}

Common::Error Interaction::activateRegion(const RegionRecord &region, InteractionInventory &inventory, bool &needsRedraw) {
	// The region record lives in the scene's list, which the interaction may rebuild.
	const RegionRecord copy = region;
	_callbacks.stopPlayerRegionInteraction();
	return runRegionInteraction(copy, inventory, needsRedraw);
}

// Meant to be called repeatedly while a clicked region is pending. Each call either drops the
// request, waits for the player to arrive or turn, or fires the region.
Common::Error Interaction::tryActivatePendingRegion(InteractionInventory &inventory, bool &needsRedraw) {
	RoomPlayerState &state = _player.getState();
	if (_pendingRegionName.empty() || !state.entity)
		return Common::kNoError;
	const RegionRecord *region = findRegion(_sceneState.regions, _pendingRegionName);
	// A region that was removed or disabled while the player was on the way cancels the request
	// instead of leaving it pending for good.
	if (!region || !region->enabled) {
		_pendingRegionName.clear();
		return Common::kNoError;
	}
	if (!playerOverlapsRegion(*state.entity, *region))
		return Common::kNoError;
	if (!playerFacingMatchesRegion(state.facing, *region)) {
		// The turn starts only when the player stands still and is not turning yet; otherwise each
		// check would start the animation again. The name stays pending, so a later call fires the
		// region once the facing matches.
		if (!state.moveTargetActive && !state.turning && region->facing >= 0)
			_player.startTurnAnimation(region->facing);
		return Common::kNoError;
	}
	return activateRegion(*region, inventory, needsRedraw);
}

// Fires regions the player merely stands in, without a click. At most one fires per call, the
// first match in list order.
Common::Error Interaction::tryActivatePassiveRegion(InteractionInventory &inventory, bool &needsRedraw) {
	RoomPlayerState &state = _player.getState();
	if (!state.entity)
		return Common::kNoError;
	for (const RegionRecord &region : _sceneState.regions) {
		// Returning straight away also matters for the loop itself: the interaction may rebuild
		// the region list, which would leave the iteration pointing into old storage.
		if (region.enabled && playerOverlapsRegion(*state.entity, region) && playerFacingMatchesRegion(state.facing, region))
			return activateRegion(region, inventory, needsRedraw);
	}
	return Common::kNoError;
}

// Gives -1 when nothing is pending or the region is gone or disabled, the same value range
// tryActivatePendingRegion treats as asking for no turn.
int Interaction::getPendingRegionFacing() const {
	const RegionRecord *region = findRegion(_sceneState.regions, _pendingRegionName);
	return (region && region->enabled) ? region->facing : -1;
}

// ---- results ----

Common::Error Interaction::handleInteractionResult(const InteractionResult &result, bool &sceneChanged,
                                                   const Common::String &presentedObject, bool stopPlayer) {
	// Cleared first, so that a caller passing the same variable through several results sees the
	// outcome of the last one.
	sceneChanged = false;
	RoomPlayerState &playerState = _player.getState();
	preparePlayerForInteraction(playerState, stopPlayer);

	if (result.endDemo)
		return handleDemoEnding(sceneChanged);
	// The death movie is read only together with returnToMainMenu; a deathCutscene on its own
	// plays nothing here.
	if (result.returnToMainMenu)
		return handleMainMenuReturn(result.deathCutscene);

	// Remembered for runCloseupInteraction, which starts this track again after the close-up.
	Common::String music = _engine.getMusicPath();
	bool discChanged = false;
	if (result.cdChangeDisc > 0) {
		ResourceManager *resources = _engine.getResources();
		const int before = resources ? resources->getCurrentDisc() : 0;
		const Common::Error e = _callbacks.showCdChangePrompt(result.cdChangeDisc);
		// When a game was loaded during the prompt, the error is still kNoError and sceneChanged
		// is true, which drops the rest of the result without reporting a failure.
		if (e.getCode() != Common::kNoError || gameLoadedMeanwhile(sceneChanged))
			return e;
		const int after = resources ? resources->getCurrentDisc() : 0;
		// A change counts only if a disc was known before: from 1 to 3 gives true, from 1 to 1
		// gives false, and from 0 to 3 gives false.
		discChanged = before > 0 && after != before;
	}
	if (!result.music.empty()) {
		_engine.playMusic(result.music);
		// A track that failed to start leaves the old path remembered.
		music = _engine.getMusicPath();
	}
	_flow.executeStartupAudioCommands(result.audioCommands);
	if (result.stateChanged)
		_callbacks.syncGlobalTimerEntities(result.timerChanges);

	// From here on the branches exclude each other and the first match wins: a result with both
	// restartRoom and nextRoom restarts and ignores the next room.
	if (result.restartRoom)
		return queueImplicitRoomRestart(result, discChanged, sceneChanged);
	if (result.exitCloseup)
		return queueCloseupExit(sceneChanged);

	int kind = result.transitionKind;
	// A next room without a stated kind is taken as a close-up, so a real room change has to say
	// so.
	if (kind == InteractionResult::kTransitionNone && !result.nextRoom.empty())
		kind = InteractionResult::kTransitionCloseup;
	// Switching to disc 1 or 3 restarts the room by itself when the result names no next room and
	// changed no state. Disc 2 does not do this, and neither does a prompt that left the disc as
	// it was.
	if (discChanged && (result.cdChangeDisc == 1 || result.cdChangeDisc == 3) && result.nextRoom.empty() && !result.stateChanged)
		return queueImplicitRoomRestart(result, discChanged, sceneChanged);
	// Must run before the two branches below, because turning the kind into a room change is what
	// keeps close-up loops from nesting further.
	if (!result.nextRoom.empty() && kind != InteractionResult::kTransitionRoomChange && _flow.closeupTooDeep()) {
		warning("Quorvaine: close-up '%s' asked for %u close-ups deep; it is entered as a room change",
		        result.nextRoom.c_str(), _flow.getRoomLoopDepth());
		kind = InteractionResult::kTransitionRoomChange;
	}
	if (!result.nextRoom.empty() && kind == InteractionResult::kTransitionRoomChange)
		return queueRoomChange(result.nextRoom, sceneChanged);
	if (!result.nextRoom.empty())
		return runCloseupInteraction(result, discChanged, music, sceneChanged);

	if (result.currentRoomChanged) {
		// The cheaper update in place is tried first; the full rebuild runs only when that returns
		// false, and only the failure of both is an error.
		if (!_callbacks.applyCurrentRoomRuntimeMutationsInPlace(true) && !_callbacks.refreshCurrentScene(true))
			return kRoomStepFailed;
	}
	if (sceneChanged)
		return Common::kNoError;
	return applySameSceneEffects(result, playerState, sceneChanged, presentedObject, stopPlayer);
}

Common::Error Interaction::handleCombatInteraction(const InteractionResult &result, bool &sceneChanged) {
	bool changed = false;
	// stopPlayer is false, so a death elsewhere in the room does not interrupt the player's walk
	// or drop a clicked region.
	const Common::Error e = handleInteractionResult(result, changed, Common::String(), false);
	if (!hasPendingMainMenuReturn()) {
		Script *script = _engine.getScript();
		// Tested after the result is applied, since its commands can themselves take the last hit
		// points. It runs even when applying the result failed, but not when the game is already
		// returning to the menu.
		if (script && script->getPlayerCurrentHitPoints() <= 0) {
			_callbacks.stopPlayerRegionInteraction();
			_callbacks.startPlayerDefeatSequence("combat_interaction", Common::String(), 1);
		}
	}
	sceneChanged = true;
	return e;
}

// With stopPlayer set, both the walk and the pending region go, because a region left pending
// would fire later without its walk. Otherwise nothing changes and the state is only logged.
void Interaction::preparePlayerForInteraction(RoomPlayerState &playerState, bool stopPlayer) {
	if (stopPlayer) {
		_player.cancelMovement();
		_pendingRegionName.clear();
		return;
	}
	if (playerState.moveTargetActive || playerState.turning)
		debugC(2, kPlayerDebugActors,
		       "Quorvaine: background action preserving player movement room='%s' pos=(%d,%d,z=%.2f) target=(%d,%d,z=%.2f) region='%s' turning=%d",
		       _sceneState.setup.roomName.c_str(), playerState.x, playerState.y, playerState.z, playerState.moveTargetX,
		       playerState.moveTargetY, playerState.moveTargetZ, _pendingRegionName.c_str(), playerState.turning ? 1 : 0);
}

// An unknown character skips just the conversation: a queued result and the follow-up tag are
// still handled. presentedObject is passed on to the results that follow.
Common::Error Interaction::runScriptedDialogue(const Common::String &character, const Common::String &presentedObject,
                                              const Common::String &followUpTag, bool &roomChanged) {
	roomChanged = false;
	Script *script = _engine.getScript();
	if (!script)
		return Common::kNoError;
	const NpcRecord *npc = script->findRuntimeNpcRecord(character);
	if (npc) {
		// The conversation runs over the room as it was when it began.
		const NpcRecord record = *npc;
		IndexedBitmap backdrop;
		if (!_callbacks.captureDialogueBackdrop(backdrop))
			return kRoomStepFailed;
		const Common::Error e = _flow.runRoomNpcDialogue(backdrop, _sceneState.palette, _sceneState.brightness,
		                                                 _sceneState.executionContext(), record, presentedObject);
		if (e.getCode() != Common::kNoError)
			return e;
	} else {
		warning("Quorvaine: unresolved startup dialogue npc '%s' while processing room dialogue", character.c_str());
	}
	// What the conversation left for the room: only the last queued result counts. Both it and
	// the follow-up may lead to another conversation; they count as continuation passes, so a
	// town script whose dialogues call each other in a ring stops at the same limit.
	bool nested = false;
	InteractionResult queued;
	// Taken out of the queue before the limit is tested, so a result dropped at the limit does not
	// turn up after a later conversation.
	const bool hasQueued = _flow.takeQueuedDialogueInteraction(queued);
	// With a depth of 127 one more pass still runs and raises it to 128; at 128 the queued result
	// and the follow-up are dropped with a warning, and the room goes on.
	if ((hasQueued || !followUpTag.empty()) && _continuationDepth >= kMaxContinuationPasses) {
		warning("Quorvaine: dialogue chain for room '%s' exceeded continuation safety limit at npc '%s'",
		        _sceneState.setup.roomName.c_str(), character.c_str());
		return Common::kNoError;
	}
	// One pass covers both the queued result and the follow-up tag. There must be no return before
	// the matching decrement, or the depth would stay raised and later chains would stop early.
	_continuationDepth++;
	Common::Error e = Common::kNoError;
	if (hasQueued) {
		nested = queued.nestedActionHandled;
		e = handleInteractionResult(queued, roomChanged, presentedObject, true);
	}
	// The follow-up is skipped when the queued result failed, left the room or requested the menu,
	// or when it is marked as having handled a nested action already.
	if (e.getCode() == Common::kNoError && !hasPendingMainMenuReturn() && !roomChanged && !nested &&
	    !followUpTag.empty()) {
		InteractionResult next;
		if (script->executeActionTag(followUpTag, next, true, _sceneState.executionContext()))
			e = handleInteractionResult(next, roomChanged, presentedObject, true);
	}
	_continuationDepth--;
	if (e.getCode() != Common::kNoError || hasPendingMainMenuReturn())
		return e;
	_flow.resetCursorAnimationSequence();
	_callbacks.resetIdleState();
	return Common::kNoError;
}

// Leaves sceneChanged alone when no load is pending, so an earlier true is kept.
bool Interaction::gameLoadedMeanwhile(bool &sceneChanged) const {
	if (!_engine.hasPendingLoadedSaveRoomState())
		return false;
	sceneChanged = true;
	return true;
}

bool Interaction::hasPendingMainMenuReturn() const {
	return _flow.hasPendingMainMenuReturn();
}

bool Interaction::isGameOverReturn() const {
	return _flow.hasPendingGameOverReturn();
}

// sceneChanged is set only on success; after an error the caller has the error to act on.
Common::Error Interaction::handleDemoEnding(bool &sceneChanged) {
	const Common::Error e = _flow.runDemoEnding();
	if (e.getCode() != Common::kNoError)
		return e;
	sceneChanged = true;
	return Common::kNoError;
}

// Does not set sceneChanged: callers learn of the request through hasPendingMainMenuReturn. Music
// and sound stop first so that they do not play on under the movie.
Common::Error Interaction::handleMainMenuReturn(const Common::String &movie) {
	_engine.stopMusic();
	_engine.stopSound();
	if (!movie.empty()) {
		FstPlayer player(_engine);
		if (!player.play(movie))
			return kRoomStepFailed;
		// A game loaded during the death movie is played on, not the game-over menu.
		if (_engine.hasPendingLoadedSaveRoomState())
			return Common::kNoError;
	}
	// The name of the movie decides the menu: none leads to the main menu, any other to the
	// game-over menu.
	if (movie.empty())
		_flow.requestMainMenuReturn();
	else
		_flow.requestGameOverReturn();
	return Common::kNoError;
}

// The target is the first that applies: the given entrance, START after a real change to disc 3,
// the entrance the room was entered by, then the room's name. With restartEntrance empty, a change
// from disc 1 to 3 gives START; if disc 3 was already in, the scene's entrance is used.
Common::Error Interaction::queueImplicitRoomRestart(const InteractionResult &result, bool discChanged, bool &sceneChanged) {
	// An earlier transition and its saved room state are dropped first, so the restart does not
	// inherit a target or a position meant for another room.
	_pendingTransitionTarget.clear();
	_pendingTransitionFlagA = _pendingTransitionFlagB = false;
	RoomPendingTransition::clearSaveRoomState(_pendingSaveRoomState);
	const RoomSetupState &setup = _sceneState.setup;
	Common::String target;
	if (!result.restartEntrance.empty())
		target = result.restartEntrance;
	else if (discChanged && result.cdChangeDisc == 3)
		target = "START";
	else if (!setup.entranceName.empty())
		target = setup.entranceName;
	else
		target = setup.roomName;
	debugC(1, kRoomDebugRoom,
	       "Quorvaine: implicit room restart target='%s' explicit='%s' discChanged=%d cdChangeDisc=%d sceneEntrance='%s' sceneRoom='%s'",
	       target.c_str(), result.restartEntrance.c_str(), discChanged ? 1 : 0, result.cdChangeDisc,
	       setup.entranceName.c_str(), setup.roomName.c_str());
	if (target.empty())
		return kRoomStepFailed;
	_pendingTransitionTarget = target;
	// A restart somewhere else (the one given, or the start of the third disc) made inside a
	// close-up leaves the close-up as a room change does; a close-up that restarts itself stays one.
	const bool elsewhere = !result.restartEntrance.empty() || (discChanged && result.cdChangeDisc == 3);
	if (_closeupLoop && elsewhere)
		_flow.requestCloseupRoomChange(target);
	sceneChanged = true;
	return Common::kNoError;
}

// An empty resolved name means no destination was chosen: the player stays, and sceneChanged
// remains false.
Common::Error Interaction::queueRoomChange(const Common::String &name, bool &sceneChanged) {
	// An exit that names a town-map entrance leads where the player picks on the map.
	Common::String resolved;
	Common::Error e = _flow.resolveRoomTransitionTarget(name, resolved);
	if (e.getCode() != Common::kNoError)
		return e;
	if (resolved.empty())
		return Common::kNoError;
	// Runs only once the destination is known, so backing out has no exit effects, and before the
	// target is stored, so a failure here queues nothing.
	e = _callbacks.runRoomExitCommands();
	if (e.getCode() != Common::kNoError)
		return e;
	_pendingTransitionTarget = resolved;
	// Inside a close-up the pending target alone concerns the close-up's own loop; the flow is
	// told as well that this is a change of room.
	if (_closeupLoop)
		_flow.requestCloseupRoomChange(resolved);
	sceneChanged = true;
	return Common::kNoError;
}

Common::Error Interaction::runCloseupInteraction(const InteractionResult &result, bool discChanged,
                                                 const Common::String &musicToRestore, bool &sceneChanged) {
	(void)discChanged;
	const Common::Error e = _callbacks.runRoomExitCommands();
	if (e.getCode() != Common::kNoError)
		return e;
	// The nested room loop of the close-up belongs to the game flow; without it the close-up
	// is not shown and the room is refreshed as after one.
	debugC(1, kRoomDebugRoom, "Quorvaine: close-up room='%s' from room='%s' has no nested room loop",
	       result.nextRoom.c_str(), _sceneState.setup.roomName.c_str());
	if (!_callbacks.refreshCurrentScene(true))
		return kRoomStepFailed;
	// The refresh covers the scene only, so the room's sounds and its music are started again
	// separately. An empty path means that no music was playing, and silence is restored.
	_flow.executeStartupAudioCommands(_sceneState.setup.audioCommands);
	if (musicToRestore.empty())
		_engine.stopMusic();
	else
		_engine.playMusic(musicToRestore);
	sceneChanged = true;
	return Common::kNoError;
}

Common::Error Interaction::queueCloseupExit(bool &sceneChanged) {
	if (_closeupLoop) {
		// A marker instead of a room name: it asks the close-up's loop to end and go back to its
		// parent room.
		_pendingTransitionTarget = kExitCloseupPendingRoomChange;
		sceneChanged = true;
	} else {
		debugC(1, kRoomDebugRoom, "Quorvaine: EXIT_CLOSEUP ignored for room='%s' without parent room loop",
		       _sceneState.setup.roomName.c_str());
	}
	return Common::kNoError;
}

// Player and scene changes come first, then the steps that hold up the game (movie, text,
// conversation), and the continuation last. Each of those steps can end the method early, which
// drops what follows it.
Common::Error Interaction::applySameSceneEffects(const InteractionResult &result, RoomPlayerState &playerState,
                                                 bool &sceneChanged, const Common::String &presentedObject, bool stopPlayer) {
	(void)stopPlayer;
	if (result.killPlayer) {
		_callbacks.stopPlayerRegionInteraction();
		// A damage type of 0 or below means none was given, and 1 is used instead.
		_callbacks.startPlayerDefeatSequence("script_kill_player", Common::String(),
		                                     result.playerDeathDamageType > 0 ? result.playerDeathDamageType : 1);
	}
	// A request for both coordinates wins over one for z alone, which keeps the player's current
	// x.
	if (result.playerGotoXZRequested)
		_callbacks.applyPlayerGotoXZ(result.playerGotoX, result.playerGotoZ);
	else if (result.playerGotoZRequested)
		_callbacks.applyPlayerGotoXZ(playerState.x, result.playerGotoZ);
	if (!result.moveBitmapToPlayerZ.empty() && playerState.entity) {
		EntityManager *entities = _engine.getRuntimeEntities();
		Entity *e = entities ? entities->findSceneEntityByName(result.moveBitmapToPlayerZ) : nullptr;
		if (e) {
			// Only the depth changes: an entity at z 10 with the player at z 40 keeps its x and y
			// and moves to z 40. It is reinserted after the change, so the manager sees the new
			// depth.
			e->setPosition(e->getX(), e->getY(), playerState.entity->getZ());
			entities->reinsertSceneEntity(e);
		}
	}
	// 0 means no lighting command; other values are cast directly, so the script's numbers must
	// match StartupLightingCommand.
	if (result.lightingMode != 0) {
		const Common::Error e = _callbacks.applyLightingCommand((StartupLightingCommand)result.lightingMode);
		if (e.getCode() != Common::kNoError)
			return e;
	}
	if (!result.cutscene.empty()) {
		FstPlayer player(_engine);
		if (!player.play(result.cutscene))
			return kRoomStepFailed;
		if (gameLoadedMeanwhile(sceneChanged))
			return Common::kNoError;
	}
	if (!result.text.displayText.empty()) {
		const Common::Error e = _callbacks.runModalShowText(result.text);
		if (e.getCode() != Common::kNoError || gameLoadedMeanwhile(sceneChanged))
			return e;
	}
	if (!result.dialogueNpc.empty()) {
		// afterDialogueTag is used only here, so without a dialogue character it has no effect.
		const Common::Error e = runScriptedDialogue(result.dialogueNpc, presentedObject, result.afterDialogueTag, sceneChanged);
		if (e.getCode() != Common::kNoError)
			return e;
	}

	// Once a conversation has led out of the room, the continuation no longer applies to it and is
	// dropped.
	if (sceneChanged || result.continuationTag.empty())
		return Common::kNoError;
	Script *script = _engine.getScript();
	if (!script)
		return Common::kNoError;
	// The depth is shared with runScriptedDialogue, so a chain that alternates between dialogues
	// and continuation tags meets the same limit.
	if (_continuationDepth >= kMaxContinuationPasses) {
		warning("Quorvaine: continuation chain for room '%s' exceeded continuation safety limit at tag '%s'",
		        _sceneState.setup.roomName.c_str(), result.continuationTag.c_str());
		return Common::kNoError;
	}
	InteractionResult next;
	if (!script->executeActionTag(result.continuationTag, next, true, _sceneState.executionContext()))
		return Common::kNoError;
	_continuationDepth++;
	// stopPlayer is handed on unchanged, so the continuation of a background action does not stop
	// the player either. The depth is lowered before the error is returned, which keeps the count
	// balanced on failure.
	const Common::Error e = handleInteractionResult(next, sceneChanged, presentedObject, stopPlayer);
	_continuationDepth--;
	return e;
}

} // End of namespace Quorvaine
