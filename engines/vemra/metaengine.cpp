/*
 * Gives the host the engine's name and builds a new VemraEngine for the game description passed
 * in.
 */
#include "vemra/metaengine.h"

#include "vemra/vemra.h"

namespace Vemra {

const char *VemraMetaEngine::getName() const {
	return "vemra";
}

Common::Error VemraMetaEngine::createInstance(OSystem *system, Engine **engine, const VemraGameDescription *description) const {
	*engine = new VemraEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Vemra
