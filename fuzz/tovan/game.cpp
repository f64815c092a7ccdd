// The whole engine on the demo game, one file of it replaced by the input (or a fuzzed saved
// game loaded while it runs).

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return TovanFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Tovan::TovanMetaEngine meta;
	return host.createEngine(meta, Tovan::tovanGameDescription());
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 300, 40 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	writeEngineSeeds(kGame, seeds);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	runEngineInput(kGame, data, size);
}
