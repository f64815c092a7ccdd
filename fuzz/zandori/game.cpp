// The whole engine on the small played world (a conversation with the room's sprite, then the
// exit to the next room), one file of it replaced by the input. Saves are fuzzed by the
// payload target: a damaged payload is refused here with the engine's own code 17.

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

const Fuzz::EngineGame kGame = { writeGame, createEngine, 3000, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
