#include "quorvaine/room/room_runner.h"

#include "common/debug.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/monster.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const Common::ErrorCode kRoomDataError = Common::kReadingFailed; // code 11

} // End of anonymous namespace

SceneRunner::SceneRunner(QuorvaineEngine &engine, InventorySystem &inventory, CheatSystem &cheats)
    : _engine(engine), _inventory(inventory), _cheats(cheats), _roomsEntered(0), _framesRun(0) {
}

bool SceneRunner::populateRoomSceneEntities(QuorvaineEngine &engine, SceneState &sceneState) {
	Flow *flow = engine.getFlow();
	return flow && flow->populateRoomSceneEntities(sceneState.setup, sceneState.objects, sceneState.anims);
}

Common::Error SceneRunner::runNestedRoomLoop(Flow &flow, const Common::String &target) {
	return flow.runRoomLoop(target);
}

Common::Error SceneRunner::runRoomLoop(Flow &flow, const Common::String &startTarget, bool startIsRoomName) {
	Common::String target = startTarget;
	bool targetIsRoomName = startIsRoomName;
	bool restoreSaved = false;
	SaveRoomState saved;
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (flow.hasPendingMainMenuReturn())
		return Common::kNoError;
	if (!script || !resources)
		return kRoomDataError;

	for (;;) {
		if (target.empty() || _engine.shouldQuit())
			return Common::kNoError;
		if (flow.hasPendingCloseupRoomChange() && flow.isNestedRoomLoop())
			return Common::kNoError;
		// The outermost loop has taken any room change made inside a close-up by now; one still
		// held was made as the close-up's exit commands ran under a load or a new game, and goes
		// with the game that was left (kept, the next close-up would end at once and lead to it).
		if (!flow.isNestedRoomLoop())
			flow.clearPendingCloseupRoomChange();
		bool entered = false;
		SceneState sceneState;
		RoomSetupState setup;
		// A game loaded inside a close-up is set up by the outermost room loop: left to this one,
		// its rooms would be close-ups over the room the game it replaced had open.
		if (_engine.hasPendingLoadedSaveRoomState() && flow.isNestedRoomLoop())
			return Common::kNoError;
		if (_engine.hasPendingLoadedSaveRoomState()) {
			const SaveRoomState loaded = _engine.getPendingLoadedSaveRoomState();
			if (EntityManager *manager = _engine.getRuntimeEntities())
				manager->clearSceneEntities(false);
			flow.resetRoomNpcDialogueState();
			if (_engine.hasPendingLoadedDialogueStateBlob()) {
				if (!flow.loadDialogueSaveStateBlob(_engine.getPendingLoadedDialogueStateBlob(),
				                                    _engine.getPendingLoadedDialogueStateBlobVersion()))
					return kRoomDataError;
				_engine.clearPendingLoadedDialogueStateBlob();
			}
			const int disc = (int)_engine.getPendingLoadedDisc();
			if (disc > 0 && !_engine.activateDisc(disc))
				return kRoomDataError;
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: applying pending loaded room state entrance='%s' room='%s' spawn=(%d,%d,%d) facing=%d music='%s'",
			       loaded.entranceName.c_str(), loaded.roomName.c_str(), loaded.x, loaded.y, loaded.z, loaded.facing,
			       loaded.musicPath.c_str());
			if (!script->materializeRoomState(loaded.entranceName, loaded.roomName, setup, *resources))
				return kRoomDataError;
			setup.entranceName = loaded.entranceName;
			setup.spawnX = loaded.x;
			setup.spawnY = loaded.y;
			setup.spawnZ = loaded.z;
			setup.spawnFacing = loaded.facing;
			setup.musicPath = loaded.musicPath;
			target = loaded.entranceName.empty() ? loaded.roomName : loaded.entranceName;
			_engine.clearPendingLoadedSaveRoomState();
		} else {
			const bool ok = targetIsRoomName ? script->resolveRoomSetupStateByRoomName(target, setup, *resources)
			                                 : script->resolveRoomSetupState(target, setup, *resources);
			if (!ok) {
				warning("Quorvaine: room target '%s' cannot be set up", target.c_str());
				return kRoomDataError;
			}
			entered = true;
		}
		targetIsRoomName = false;
		if (entered && restoreSaved && saved.valid) {
			setup.entranceName = saved.entranceName;
			setup.spawnX = saved.x;
			setup.spawnY = saved.y;
			setup.spawnZ = saved.z;
			setup.spawnFacing = saved.facing;
			if (!saved.musicPath.empty())
				setup.musicPath = saved.musicPath;
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: applying saved room restart state entrance='%s' room='%s' spawn=(%d,%d,%d) facing=%d music='%s'",
			       saved.entranceName.c_str(), saved.roomName.c_str(), saved.x, saved.y, saved.z, saved.facing,
			       saved.musicPath.c_str());
		}
		// The old room fades out and the wait frame shows while the new one is set up.
		Common::Error step = flow.beginRoomSetupTransition();
		if (step.getCode() != Common::kNoError)
			return step;
		// A game loaded through the host's menu during the fade takes over: the room set up next
		// is the loaded game's, and the one the old game was going to never runs its commands.
		if (_engine.hasPendingLoadedSaveRoomState())
			continue;
		if (MediaManager *media = _engine.getMedia())
			media->resetMoviePaletteState();
		if (!SceneEntities::loadRoomSceneResources(setup, *resources, sceneState))
			return kRoomDataError;

		// Fonts and art. A room that cannot be drawn ends the game with a data error.
		Graphics::Screen *screen = _engine.getScreen();
		Art *art = _engine.getArt();
		const Graphics::Font *gui = Graphics::FontManager::instance().getFontByUsage(Graphics::FontManager::kGUIFont);
		RoomViewResources view;
		view.art = art;
		view.promptFont = view.inspectFont = view.tooltipFont = const_cast<Graphics::Font *>(gui);
		Common::ScopedPtr<QuorvaineCftFont> promptFont;
		Common::ScopedPtr<QuorvaineCftFont> textFont;
		if (Text *text = _engine.getText()) {
			if (const CftFontResource *res = text->findFont("MEDFONT1")) {
				promptFont.reset(new QuorvaineCftFont(*res));
				if (promptFont->isValid()) {
					view.promptFont = promptFont.get();
					view.customPromptFont = true;
				}
			}
			if (const CftFontResource *res = text->findFont("TEXTFONT")) {
				textFont.reset(new QuorvaineCftFont(*res));
				if (textFont->isValid()) {
					view.inspectFont = view.tooltipFont = textFont.get();
					view.customTextFont = true;
				}
			}
		}
		if (!screen || !art || !gui || !view.promptFont || !view.inspectFont || !view.tooltipFont) {
			warning("Quorvaine: room '%s' has no screen, art or font to draw with", sceneState.setup.roomName.c_str());
			return kRoomDataError;
		}

		EntityManager *manager = _engine.getRuntimeEntities();
		if (!flow.populateRoomSceneEntities(sceneState.setup, sceneState.objects, sceneState.anims))
			return kRoomDataError;
		for (const MonsterRecord &monster : sceneState.setup.roomMonsters)
			if (Entity *e = manager->findSceneEntityByName(monster.name))
				Monster::applyAnimation(*e, monster);
		manager->pauseTimerCountdowns();
		flow.resetCursorAnimationSequence();
		flow.executeStartupAudioCommands(sceneState.setup.audioCommands);
		if (!sceneState.setup.musicPath.empty())
			_engine.playMusic(sceneState.setup.musicPath);

		Scene scene(_engine, flow, sceneState, manager, _inventory, _cheats, view, flow.isNestedRoomLoop());
		scene.setRoomRunner(this);
		debugC(1, kRoomDebugRoom, "Quorvaine: created room session room='%s'", sceneState.setup.roomName.c_str());
		_roomsEntered++;
		if (_roomHistory.size() >= kRoomHistoryLength)
			_roomHistory.remove_at(0);
		_roomHistory.push_back(sceneState.setup.roomName);
		scene.initializePlayerState();
		scene.resetIdleState();

		InteractionResult entryResult;
		bool hasEntry = false;
		if (entered) {
			if (!script->executeRoomEnterCommands(sceneState.setup.roomName, entryResult)) {
				manager->resumeTimerCountdowns();
				return kRoomDataError;
			}
			if (entryResult.stateChanged) {
				scene.syncGlobalTimerEntities(entryResult.timerChanges);
				if (!scene.applyCurrentRoomRuntimeMutationsInPlace(false) && !scene.refreshCurrentScene(true)) {
					manager->resumeTimerCountdowns();
					return kRoomDataError;
				}
				entryResult.stateChanged = false;
				entryResult.currentRoomChanged = false;
			}
			hasEntry = hasRoomEntryInteraction(entryResult);
		}
		step = flow.waitForRoomSetupTransitionHold();
		if (step.getCode() != Common::kNoError) {
			manager->resumeTimerCountdowns();
			return step;
		}
		// The room appears from black: drawn with a black palette, shown, then faded in to its
		// own palette and brightness while the timers still stand. A quit during the fade stops
		// it; the frame loop then sees the quit and leaves.
		logScenePaletteSummary("room setup initial palette", sceneState, 0.0f);
		RoomPresentation::drawRoomScene(_engine, *screen, sceneState, 0.0f);
		screen->makeAllDirty();
		screen->update();
		logScenePaletteSummary("room setup fade target", sceneState, sceneState.brightness);
		step = flow.fadeInRoomScene(sceneState.palette, sceneState.brightness);
		manager->resumeTimerCountdowns();
		if (step.getCode() != Common::kNoError)
			return step;
		if (entered) {
			if (hasEntry) {
				const InputResult r = scene.runRoomEntryInteraction(entryResult);
				if (r.leavesRoom)
					return r.error;
			}
			flow.resetCursorAnimationSequence();
			scene.resetIdleState();
		}

		InputResult framesResult;
		{
			ScopedDeferredLiveNpcDeathTransitions guard(script);
			framesResult = scene.runRoomFrames(target);
		}
		_framesRun += scene.getFramesRun();
		if (framesResult.leavesRoom)
			return framesResult.error;
		const RoomPendingTransition &next = scene.getPendingTransition();
		if (!next.target.empty())
			_engine.noteRoomExitUnderWay();
		target = next.target;
		targetIsRoomName = next.targetIsRoomName;
		restoreSaved = next.restoreSavedRoomState;
		saved = next.savedRoomState;
	}
}

} // End of namespace Quorvaine
