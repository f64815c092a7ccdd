/*
 * Each constructor runs its class's empty initCallbacks, and quonMain ends in the report of an
 * unsupported game.
 */
#include "quon/stubs.h"

namespace Dorvel {

DorvelEngine::DorvelEngine(OSystem *syst, const ADGameDescription *gameDesc) : Quon::QuonEngine(syst, gameDesc) {
	// During construction this reaches the class's own version, never a derived one.
	initCallbacks();
}

void DorvelEngine::quonMain() {
	Engine::errorUnsupportedGame("Not implemented yet");
}

void DorvelEngine::initCallbacks() {
}

} // End of namespace Dorvel

namespace Sabrik {

SabrikEngine::SabrikEngine(OSystem *syst, const ADGameDescription *gameDesc) : Quon::QuonEngine(syst, gameDesc) {
	initCallbacks();
}

void SabrikEngine::quonMain() {
	Engine::errorUnsupportedGame("Not implemented yet");
}

void SabrikEngine::initCallbacks() {
}

} // End of namespace Sabrik
