// The whole engine on the small played world (a conversation with the room's sprite, then the
// exit to the next room), one file of it replaced by the input, or a saved game loaded in the
// middle of it: a damaged one is refused with the engine's own code, kUnknownError.

#include "engine_target.h"
#include "fuzz.h"

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/play_world.h"
#include "zandori/detection.h"
#include "zandori/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return ZandoriFixtures::writePlayWorld(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Zandori::ZandoriMetaEngine meta;
	ConfMan.setBool("launched_before", true);
	return host.createEngine(meta, Zandori::zandoriGameDescription());
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 3000, 1000, Common::kUnknownError };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
