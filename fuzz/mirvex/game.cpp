// The whole engine on the DOS demo game (the intro, the walk to the surface and back, a death
// and a new game), one file of it replaced by the input, or a saved game loaded in the middle of
// the walk: a damaged one is refused with the game as it was.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "mirvex/detection.h"
#include "mirvex/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return MirvexFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Mirvex::MirvexMetaEngine meta;
	return host.createEngine(meta, &Mirvex::mirvexGameDescription(Mirvex::kEditionDOS)->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 1500, 600 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
