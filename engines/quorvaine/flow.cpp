#include "quorvaine/flow.h"

#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"

#include "quorvaine/quorvaine.h"

namespace Quorvaine {

namespace {

Flow::RunHandler g_runHandler = nullptr;
void *g_runHandlerRefCon = nullptr;

// One pass of the idle loop: about 60 presented frames a second.
const uint kIdleFrameMillis = 16;

} // End of anonymous namespace

Flow::Flow(QuorvaineEngine &engine)
	: _engine(engine), _mousePos(320, 200), _dialogueSystem(engine, _mousePos),
	  _menuSystem(engine, _mousePos, _menuItems), _pendingNewGameRestart(false), _pendingGameOverReturn(false),
	  _pendingMainMenuReturn(false), _pendingCloseupParentRestart(false), _roomLoopDepth(0),
	  _hasDebugInteraction(false), _hasDialogueInteraction(false), _debugRoomDisc(0) {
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

	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	while (!Engine::shouldQuit()) {
		if (events) {
			Common::Event event;
			while (events->pollEvent(event)) {
			}
		}
		if (Engine::shouldQuit() || !g_system)
			break;
		g_system->updateScreen();
		g_system->delayMillis(kIdleFrameMillis);
	}
	return Common::kNoError;
}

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

bool Flow::requestDebugRoomChange(const Common::String &name, int disc) {
	if (name.empty() || disc < 1 || disc > 3)
		return false;
	_debugRoomName = name;
	_debugRoomDisc = disc;
	return true;
}

Common::String Flow::takePendingDebugRoomChange(int &disc) {
	const Common::String room = _debugRoomName;
	disc = _debugRoomDisc;
	_debugRoomName.clear();
	_debugRoomDisc = 0;
	return room;
}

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
	return false;
}

void Flow::resetCursorAnimationSequence() {
}

bool Flow::tickRuntimeEntities() {
	return false;
}

void Flow::requestMainMenuReturn() {
	_pendingMainMenuReturn = true;
}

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

Common::Error Flow::runHelpScreen(const unsigned char *palette, float brightness) {
	return _menuSystem.runHelpScreen(palette, brightness, *this);
}

Common::Error Flow::runRoomNpcDialogue(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
                                       const ScriptExecutionContext &context, const NpcRecord &npc,
                                       const Common::String &presentedObject) {
	_dialogueInteraction = InteractionResult();
	_hasDialogueInteraction = false;
	return _dialogueSystem.runRoomNpcDialogue(backdrop, palette, brightness, context, npc, presentedObject, *this);
}

Common::Error Flow::showCdChangePrompt(int disc) {
	(void)disc;
	return Common::Error(Common::kNoError);
}

Common::Error Flow::fadeInRoomScene(const unsigned char *palette, float targetScale) {
	(void)palette;
	(void)targetScale;
	return Common::Error(Common::kNoError);
}

Common::Error Flow::fadePalette(const unsigned char *palette, float fromScale, float toScale) {
	(void)palette;
	(void)fromScale;
	(void)toScale;
	return Common::Error(Common::kNoError);
}

Common::Error Flow::runRoomLoop(const Common::String &target) {
	(void)target;
	return Common::Error(Common::kNoError);
}

Common::Error Flow::resolveRoomTransitionTarget(const Common::String &exitTarget, Common::String &target) {
	target = exitTarget;
	return Common::Error(Common::kNoError);
}

void Flow::prepareForNewGame() {
	_pendingMainMenuReturn = false;
	_pendingGameOverReturn = false;
	_pendingNewGameRestart = false;
}

void Flow::executeStartupAudioCommands(const Common::Array<AudioCommand> &commands) {
	for (uint i = 0; i < commands.size(); i++)
		_engine.executeAudioCommand(commands[i]);
}

} // End of namespace Quorvaine
