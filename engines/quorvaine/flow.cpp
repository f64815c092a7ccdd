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
	: _engine(engine), _hasDebugInteraction(false), _hasDialogueInteraction(false), _debugRoomDisc(0) {
}

Flow::~Flow() {
}

void Flow::setRunHandler(RunHandler handler, void *refCon) {
	g_runHandler = handler;
	g_runHandlerRefCon = refCon;
}

bool Flow::load() {
	loadMenuTextConfig(_engine, _menuTextConfig);
	return true;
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

void Flow::executeStartupAudioCommands(const Common::Array<AudioCommand> &commands) {
	for (uint i = 0; i < commands.size(); i++)
		_engine.executeAudioCommand(commands[i]);
}

} // End of namespace Quorvaine
