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

const Fuzz::EngineGame kGame = { writeGame, createEngine, 240, 120 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	writeEngineSeeds(kGame, seeds);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	runEngineInput(kGame, data, size);
}
