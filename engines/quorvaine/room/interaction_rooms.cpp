/*
 * Takes over script results that open a close-up and hands all others to the scene's Interaction.
 * handleInteractionResult does the work due before the room is left (player, disc prompt, music,
 * timers), then runCloseupInteraction runs the nested loop and reads the requests it left in Flow,
 * the scene and the engine. The order of those checks decides which request wins. The outcome
 * comes back as an error code plus roomChanged, with a restart or new target placed in the scene's
 * pending transition.
 */
#include "quorvaine/room/interaction_rooms.h"

#include "common/debug.h"

#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene.h"

namespace Quorvaine {

namespace {

const Common::ErrorCode kRoomDataError = Common::kReadingFailed; // code 11

} // End of anonymous namespace

InteractionRooms::InteractionRooms(QuorvaineEngine &engine, Flow &flow, Scene &scene, SceneRunner *runner)
    : _engine(engine), _flow(flow), _scene(scene), _runner(runner) {
}

bool InteractionRooms::isCloseupResult(const InteractionResult &result) {
	return !result.endDemo && !result.returnToMainMenu && !result.restartRoom && !result.exitCloseup &&
	       !result.nextRoom.empty() && result.transitionKind != InteractionResult::kTransitionRoomChange;
}

Common::Error InteractionRooms::handleInteractionResult(const InteractionResult &result, bool &roomChanged,
                                                        const Common::String &presentedObject, bool cancelWalk) {
	Interaction &interaction = _scene.getInteraction();
	// Without a runner, or when Flow reports the nesting too deep, even a close-up result takes
	// the interaction's own path.
	if (!_runner || !isCloseupResult(result) || _flow.closeupTooDeep())
		return interaction.handleInteractionResult(result, roomChanged, presentedObject, cancelWalk);

	// The same steps as the interaction takes before a room change.
	roomChanged = false;
	interaction.preparePlayerForInteraction(_scene.getPlayer().getState(), cancelWalk);
	bool discChanged = false;
	if (result.cdChangeDisc > 0) {
		ResourceManager *resources = _engine.getResources();
		const int before = resources ? resources->getCurrentDisc() : 0;
		const Common::Error e = _scene.showCdChangePrompt(result.cdChangeDisc);
		if (e.getCode() != Common::kNoError || _scene.getInteraction().gameLoadedMeanwhile(roomChanged))
			return e;
		// Compares the disc before and after the prompt: 1 then 2 counts as a change, while a disc
		// of 0 beforehand, as when there are no resources, never does.
		const int after = resources ? resources->getCurrentDisc() : 0;
		discChanged = before > 0 && after != before;
	}
	if (!result.music.empty())
		_engine.playMusic(result.music);
	// Read after the result's own music has started, so a room resumed in place gets that music
	// back and not the track before it.
	const Common::String music = _engine.getMusicPath();
	_flow.executeStartupAudioCommands(result.audioCommands);
	if (result.stateChanged)
		_scene.syncGlobalTimerEntities(result.timerChanges);
	return runCloseupInteraction(result, discChanged, music, roomChanged);
}

Common::Error InteractionRooms::runCloseupInteraction(const InteractionResult &result, bool discChanged,
                                                      const Common::String &musicPath, bool &roomChanged) {
	if (!_runner)
		return _scene.getInteraction().runCloseupInteraction(result, discChanged, musicPath, roomChanged);
	Common::Error e = _scene.runRoomExitCommands();
	if (e.getCode() != Common::kNoError)
		return e;
	const bool hadSnapshot = _engine.hasCurrentSaveRoomState();
	// A copy, because the nested loop may replace the engine's current state while it runs.
	const SaveRoomState snapshot = _engine.getCurrentSaveRoomState();

	debugC(1, kRoomDebugRoom, "Quorvaine: running close-up room='%s' from room='%s'", result.nextRoom.c_str(),
	       _scene.getSceneState().setup.roomName.c_str());
	// The error is held back until the pending requests have been looked at, so a request left by
	// the close-up wins over a failure of its loop.
	const Common::Error nested = _runner->runNestedRoomLoop(_flow, result.nextRoom);
	_scene.forgetSceneEntities();

	if (_scene.hasPendingMainMenuReturn())
		return Common::kNoError;
	// A game loaded or begun anew inside the close-up takes the place of the room beneath.
	if (_flow.hasPendingNewGameRestart() || _engine.hasPendingLoadedSaveRoomState()) {
		roomChanged = true;
		return Common::kNoError;
	}
	if (_flow.takePendingCloseupParentRestart()) {
		if (hadSnapshot && snapshot.valid)
			return queueSavedRoomRestart(snapshot, roomChanged);
		return _scene.getInteraction().queueImplicitRoomRestart(result, discChanged, roomChanged);
	}
	if (_flow.hasPendingDebugRoomChange()) {
		roomChanged = true;
		return Common::kNoError;
	}
	// A room change made in the close-up: this room leaves for it too (its exit commands ran
	// when the close-up opened), and the outermost room loop takes it.
	if (_flow.hasPendingCloseupRoomChange()) {
		RoomPendingTransition &pending = _scene.getMutablePendingTransition();
		pending.clear();
		pending.target = _flow.getPendingCloseupRoomChange();
		// With room R, close-up A on it and close-up B on A, a change asked for in B is left
		// pending by A, which is itself nested, and is cleared once R has copied the target.
		if (!_flow.isNestedRoomLoop())
			_flow.clearPendingCloseupRoomChange();
		roomChanged = true;
		return Common::kNoError;
	}
	// Unreadable close-up data does not end the game loop: code 11 falls through and the room
	// beneath is resumed.
	if (nested.getCode() != Common::kNoError && nested.getCode() != kRoomDataError)
		return nested;
	if (!_scene.refreshCurrentScene(true))
		return kRoomDataError;
	_flow.executeStartupAudioCommands(_scene.getSceneState().setup.audioCommands);
	if (!musicPath.empty())
		_engine.playMusic(musicPath);
	else
		_engine.stopMusic();
	roomChanged = true;
	return Common::kNoError;
}

Common::Error InteractionRooms::queueSavedRoomRestart(const SaveRoomState &saved, bool &roomChanged) {
	RoomPendingTransition &pending = _scene.getMutablePendingTransition();
	pending.clear();
	// Entrance 'DOOR' in room 'HALL' gives target 'DOOR' with targetIsRoomName false; an empty
	// entrance gives 'HALL' with it true. If both are empty, roomChanged is false and code 11 is
	// returned.
	pending.target = saved.entranceName.empty() ? saved.roomName : saved.entranceName;
	pending.targetIsRoomName = saved.entranceName.empty();
	pending.restoreSavedRoomState = !pending.target.empty();
	pending.savedRoomState = saved;
	debugC(1, kRoomDebugRoom,
	       "Quorvaine: queued saved room restart target='%s' room='%s' entrance='%s' spawn=(%d,%d,%d) facing=%d music='%s'",
	       pending.target.c_str(), saved.roomName.c_str(), saved.entranceName.c_str(), saved.x, saved.y, saved.z,
	       saved.facing, saved.musicPath.c_str());
	roomChanged = !pending.target.empty();
	return pending.target.empty() ? Common::Error(kRoomDataError) : Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
