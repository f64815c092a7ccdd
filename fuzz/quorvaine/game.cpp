// The whole engine on the demo game, one file of it replaced by the input (or a fuzzed saved
// game loaded while it runs).

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return QuorvaineFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Quorvaine::QuorvaineMetaEngine meta;
	return host.createEngine(meta, Quorvaine::quorvaineGameDescription());
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 160, 80 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
