#include "quon/festrel/festrel.h"

namespace Festrel {

namespace {

FestrelEngine::MainScript g_mainScript = nullptr;
void *g_mainScriptRefCon = nullptr;

} // End of anonymous namespace

FestrelEngine::FestrelEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Quon::QuonEngine(syst, gameDesc), _mainRan(false) {
	initCallbacks();
}

void FestrelEngine::setMainScript(MainScript script, void *refCon) {
	g_mainScript = script;
	g_mainScriptRefCon = refCon;
}

void FestrelEngine::initCallbacks() {
}

void FestrelEngine::quonMain() {
	_mainRan = true;
	if (g_mainScript)
		g_mainScript(*this, g_mainScriptRefCon);
}

} // End of namespace Festrel
