/*
 * Drives the game from the password check and quick tips through the room loop to the main menu,
 * and ties together the menus, dialogue, cheats and room runner. Requests such as a return to the
 * menu or a debug room change are stored as pending state, which a later step takes and clears.
 * run() picks the first target, and the outermost runRoomLoop() starts the room runner again while
 * debug room changes are pending. prepareForNewGame() clears state that must not pass from one
 * game to the next.
 */
#include "quorvaine/flow.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/hover.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Shared by the whole program, not held per Flow: a handler set through one Flow replaces run()
// for all of them until it is set back to null.
Flow::RunHandler g_runHandler = nullptr;
void *g_runHandlerRefCon = nullptr;

// Answers the hover code's question about conversations from the dialogue system.
class DialogueHandlerLookup : public RoomNpcHandlerLookup {
public:
	explicit DialogueHandlerLookup(const Flow &flow) : _flow(flow) {}
	bool hasRoomNpcHandler(const Common::String &name) const override { return _flow.hasRoomNpcHandler(name); }

private:
	const Flow &_flow;
};

} // End of anonymous namespace

// The dialogue system keeps a reference to _mousePos, so the position stored by
// handleSystemEvent() reaches it without being passed on.
Flow::Flow(QuorvaineEngine &engine)
	: _engine(engine), _mousePos(320, 200), _dialogueSystem(engine, _mousePos), _inventory(engine),
	  _menuSystem(engine, _mousePos, _menuItems), _cheats(engine), _roomRunner(engine, _inventory, _cheats),
	  _pendingNewGameRestart(false), _pendingGameOverReturn(false), _pendingMainMenuReturn(false),
	  _pendingCloseupParentRestart(false), _roomLoopDepth(0), _hasDebugInteraction(false),
	  _hasDialogueInteraction(false), _debugRoomDisc(0), _transitionStartMillis(0) {
}

Flow::~Flow() {
}

void Flow::setRunHandler(RunHandler handler, void *refCon) {
	g_runHandler = handler;
	g_runHandlerRefCon = refCon;
}


Common::Error Flow::run() {
	if (g_runHandler)
		return g_runHandler(*this, g_runHandlerRefCon);

	if (!ensureCursorEntity())
		return Common::kReadingFailed;
	Common::Error e = _menuSystem.validateParentalPassword(*this);
	// Quitting during the password check also ends here, with the code still kNoError.
	if (e.getCode() != Common::kNoError || Engine::shouldQuit())
		return e;
	_pendingMainMenuReturn = false;
	_pendingGameOverReturn = false;
	_pendingNewGameRestart = false;
	_pendingCloseupParentRestart = false;
	_pendingCloseupRoomChange.clear();
	resetRoomNpcDialogueState();

	Common::String target = "START";
	// With a loaded game already waiting, the script reset, introduction and tips are skipped, so
	// the loaded state is not wiped before play.
	if (!_engine.hasPendingLoadedSaveRoomState()) {
		_engine.clearCurrentSaveRoomState();
		_engine.clearPendingLoadedDialogueStateBlob();
		Script *script = _engine.getScript();
		if (script)
			script->resetRuntimeState();
		if (_engine.isDemo()) {
			e = runDemoIntroduction();
			if (e.getCode() != Common::kNoError)
				return e;
		}
		e = runQuickTips();
		if (e.getCode() != Common::kNoError)
			return e;
		// A menu request left over from the introduction or tips is dropped, or the check after
		// the room loop would take it for one made during play.
		_pendingMainMenuReturn = false;
		// A game loaded through the host's menu during the introduction or the tips is played
		// as it was saved, not a new game.
		if (script && !_engine.hasPendingLoadedSaveRoomState())
			script->resetRuntimeState();
	}
	// Tested again because a game may have been loaded during the block above. A saved entrance
	// name is preferred, and the room name serves when it is empty.
	if (_engine.hasPendingLoadedSaveRoomState()) {
		const SaveRoomState &loaded = _engine.getPendingLoadedSaveRoomState();
		target = loaded.entranceName.empty() ? loaded.roomName : loaded.entranceName;
	}

	e = runRoomLoop(target);
	if (e.getCode() != Common::kNoError)
		return e;
	// The main menu follows only if the room loop ended with a request for it; any other normal
	// end finishes run().
	if (!takePendingMainMenuReturn())
		return Common::kNoError;
	_engine.stopMusic();
	_engine.stopSound();
	return runMainMenu();
}

// Refuses a second result while one is waiting, so the first is not lost. The caller learns this
// from the false return.
bool Flow::queueDebugInteraction(const InteractionResult &result) {
	if (_hasDebugInteraction)
		return false;
	_debugInteraction = result;
	_hasDebugInteraction = true;
	return true;
}

bool Flow::takeQueuedDebugInteraction(InteractionResult &result) {
	if (!_hasDebugInteraction)
		return false;
	result = _debugInteraction;
	_debugInteraction = InteractionResult();
	_hasDebugInteraction = false;
	return true;
}

// Unlike the debug queue, a new result replaces one that is still waiting.
void Flow::queueDialogueInteraction(const InteractionResult &result) {
	_dialogueInteraction = result;
	_hasDialogueInteraction = true;
}

bool Flow::takeQueuedDialogueInteraction(InteractionResult &result) {
	if (!_hasDialogueInteraction)
		return false;
	result = _dialogueInteraction;
	_dialogueInteraction = InteractionResult();
	_hasDialogueInteraction = false;
	return true;
}

// The disc must be 1 to 3. A rejected call, such as disc 0 or 4, leaves an earlier request in
// place, while an accepted one replaces it.
bool Flow::requestDebugRoomChange(const Common::String &name, int disc) {
	if (name.empty() || disc < 1 || disc > 3)
		return false;
	_debugRoomName = name;
	_debugRoomDisc = disc;
	return true;
}

// The name is copied before the fields are cleared. With nothing pending, the result is an empty
// name and disc 0.
Common::String Flow::takePendingDebugRoomChange(int &disc) {
	const Common::String room = _debugRoomName;
	disc = _debugRoomDisc;
	_debugRoomName.clear();
	_debugRoomDisc = 0;
	return room;
}

// True tells the caller to stop, with kNoError because quitting is not a failure. Mouse events
// only record the position and return false, so the caller can still act on the click; `error` is
// then left untouched.
bool Flow::handleSystemEvent(const Common::Event &event, Common::Error &error) {
	switch (event.type) {
	case Common::EVENT_MOUSEMOVE:
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_LBUTTONUP:
	case Common::EVENT_RBUTTONDOWN:
	case Common::EVENT_RBUTTONUP:
		_mousePos = event.mouse;
		return false;
	case Common::EVENT_QUIT:
	case Common::EVENT_RETURN_TO_LAUNCHER:
		error = Common::Error(Common::kNoError);
		return true;
	default:
		return false;
	}
}

bool Flow::ensureCursorEntity() {
	EntityManager *manager = _engine.getRuntimeEntities();
	if (!manager)
		return false;
	// An existing cursor is kept, so repeated calls do not spawn a second one.
	if (manager->getCursorEntity())
		return true;
	return manager->spawnCursorEntity(_mousePos) != nullptr;
}

void Flow::resetCursorAnimationSequence() {
	if (!ensureCursorEntity())
		return;
	EntityManager *manager = _engine.getRuntimeEntities();
	Entity *cursor = manager->getCursorEntity();
	if (!cursor)
		return;
	cursor->setVisible(true);
	cursor->setAnimationSequence(kCursorPointer);
	manager->syncCursorEntityPosition(_mousePos);
}

bool Flow::tickRuntimeEntities() {
	EntityManager *manager = _engine.getRuntimeEntities();
	if (!manager)
		return false;
	// Both calls are made before their results are joined. Written as one || expression, a scene
	// tick that returned true would skip the cursor update.
	const bool ticked = manager->tickSceneEntities();
	const bool moved = manager->syncCursorEntityPosition(_mousePos);
	return ticked || moved;
}

void Flow::requestMainMenuReturn() {
	_pendingMainMenuReturn = true;
	_engine.clearCurrentSaveRoomState();
}

// Game over is a menu return with one more flag, so code that checks only for the menu return
// still leaves the room.
void Flow::requestGameOverReturn() {
	requestMainMenuReturn();
	_pendingGameOverReturn = true;
}

Common::Error Flow::runMainMenu() {
	return _menuSystem.runMainMenu(*this);
}

Common::Error Flow::runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
                                bool allowSave) {
	return _menuSystem.runRoomMenu(backdrop, palette, brightness, *this, allowSave);
}

// Timer countdowns stand still while the help screen is open. The error is held until they have
// been resumed, so a failed screen does not leave them paused.
Common::Error Flow::runHelpScreen(const unsigned char *palette, float brightness) {
	EntityManager *manager = _engine.getRuntimeEntities();
	if (manager)
		manager->pauseTimerCountdowns();
	const Common::Error e = _menuSystem.runHelpScreen(palette, brightness, *this);
	if (manager)
		manager->resumeTimerCountdowns();
	debugC(1, kRoomDebugRoom, "Quorvaine: help screen close error=%d", (int)e.getCode());
	return e;
}

Common::Error Flow::runRoomNpcDialogue(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
                                       const ScriptExecutionContext &context, const NpcRecord &npc,
                                       const Common::String &presentedObject) {
	// Drops a result left from an earlier conversation, so that one found after this call was
	// queued during it.
	_dialogueInteraction = InteractionResult();
	_hasDialogueInteraction = false;
	return _dialogueSystem.runRoomNpcDialogue(backdrop, palette, brightness, context, npc, presentedObject, *this);
}

bool Flow::hasGameLoadedOverRoom() const {
	return _roomLoopDepth != 0 && _engine.hasPendingLoadedSaveRoomState();
}

// Runs rooms until the runner ends without a debug room change to follow. Calls can nest, and
// _roomLoopDepth counts them, so each return path has to lower it again.
Common::Error Flow::runRoomLoop(const Common::String &startTarget) {
	const bool nested = _roomLoopDepth != 0;
	Common::String target = startTarget;
	bool byRoomName = false;
	// Only the outermost loop clears the close-up's room change; a nested loop must leave a
	// waiting one alone.
	if (!nested)
		_pendingCloseupRoomChange.clear();
	_roomLoopDepth++;
	for (;;) {
		const Common::Error e = _roomRunner.runRoomLoop(*this, target, byRoomName);
		// A nested loop returns with the debug room change still pending, and the outermost loop
		// then takes it.
		if (e.getCode() != Common::kNoError || !hasPendingDebugRoomChange() || nested) {
			_roomLoopDepth--;
			return e;
		}
		int disc = 0;
		target = takePendingDebugRoomChange(disc);
		ResourceManager *resources = _engine.getResources();
		Script *script = _engine.getScript();
		if (!resources || !script) {
			_roomLoopDepth--;
			return Common::kReadingFailed;
		}
		// On the current disc nothing is reloaded. Otherwise the disc is activated first, and the
		// world is reloaded only if that succeeded.
		if (resources->getCurrentDisc() != disc &&
		    (!_engine.activateDisc(disc) || !script->reloadTownWorld(*resources))) {
			warning("Quorvaine: unable to prepare debug room '%s' on disc %d", target.c_str(), disc);
			_roomLoopDepth--;
			return Common::kReadingFailed;
		}
		debugC(1, kRoomDebugRoom, "Quorvaine: debug room change room='%s' disc=%d", target.c_str(), disc);
		// Debug requests hold room names, while the first target may be an entrance name, so the
		// runner is told which kind it gets.
		byRoomName = true;
	}
}

// The target starts as the exit itself and remains so unless the exit has a map entrance record;
// then the town map selector is given it to set.
Common::Error Flow::resolveRoomTransitionTarget(const Common::String &exitTarget, Common::String &target) {
	target = exitTarget;
	Script *script = _engine.getScript();
	if (script && !exitTarget.empty() && script->findMapEntranceRecord(exitTarget))
		return runTownMapSelector(exitTarget, target);
	return Common::kNoError;
}

void Flow::prepareForNewGame() {
	// A new game's play time counts from 0, as its saves show.
	_engine.setTotalPlayTime(0);
	_pendingMainMenuReturn = false;
	_pendingGameOverReturn = false;
	_pendingNewGameRestart = false;
	_debugRoomName.clear();
	_debugRoomDisc = 0;
	_debugInteraction = InteractionResult();
	_hasDebugInteraction = false;
	// A loaded room left pending here would make hasGameLoadedOverRoom() report a load inside the
	// new game's rooms.
	_engine.clearPendingLoadedSaveRoomState();
	_engine.clearPendingLoadedDialogueStateBlob();
	_engine.clearCurrentSaveRoomState();
	if (Script *script = _engine.getScript())
		script->resetRuntimeState();
	_cheats.reset();
	resetRoomNpcDialogueState();
}

RoomHoverState Flow::getRoomHoverState(const SceneState &scene) {
	// The lookup is a local object, so the pointer passed below is valid only during that call.
	const DialogueHandlerLookup lookup(*this);
	return Input::resolveRoomHoverState(_engine, scene.setup, scene.objects, scene.setup.roomNpcs, scene.regions,
	                                    _mousePos, _menuTextConfig, &lookup);
}

void Flow::executeStartupAudioCommands(const Common::Array<AudioCommand> &commands) {
	for (uint i = 0; i < commands.size(); i++)
		_engine.executeAudioCommand(commands[i]);
}

} // End of namespace Quorvaine
