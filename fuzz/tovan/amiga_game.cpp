// The whole engine on the planar-disk demo, one of its files (directory, volumes, "Info",
// "PREF") replaced by the input (or a fuzzed saved game loaded while it runs).

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/amiga_demo.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return TovanFixtures::writeAmigaDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Tovan::TovanMetaEngine meta;
	return host.createEngine(meta, Tovan::tovanGameDescription(Tovan::kEditionAmiga));
}

// The save is made, and a fuzzed one loaded, at frame 60, while the game shows a line and its
// script waits on it.
const Fuzz::EngineGame kGame = { writeGame, createEngine, 200, 60 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
